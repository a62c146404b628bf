#pragma once
// The tracker's readers of the flow model's result files, reading forward
// from each file's current position: the cell-by-cell budget file (term by
// term, for the flow-field assembly of one time step) and the binary or
// formatted head file (layer by layer).
//
// The budget file is read as unformatted records; each call continues where
// the last one stopped.  A unit connected for stream access (a file without
// record markers, arrayio/framing.hpp) is read the same way, as the raw byte
// stream of the same fields.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tracker {

// Header text that rdbudg returns when the requested time step has no
// further budget term.
inline constexpr std::string_view end_data_text = "END DATA        ";

// The next budget term of time step kstp of stress period kper.  Returns its
// 16-character header text with the term's values in buff (NCOL x NROW x
// NLAY reals, column fastest), or end_data_text with buff all 0 when the next
// term in the file belongs to a later step or the file has ended; the term
// read ahead is then left for the next call.  Terms of earlier steps are
// passed over.  Messages go to the listing unit iout; an unreadable header or
// a header of another grid stops the run.
void rdbudg(std::span<float> buff, std::string& text, int ncol, int nrow, int nlay, int unit,
            int iout, int kper, int kstp);

// The values of one budget term header.
struct BudgetHeader {
    int kstp = 0, kper = 0;
    std::string text;  // 16 characters
    int nc = 0, nr = 0, nl = 0;
    int itype = 0;
    float delt = 0.0f, pertim = 0.0f, totim = 0.0f;
    int icode = 0;
};

// One term header into `h`.  ierr: 0 read, 1 end of file at the header, 2 the header
// record is unreadable, 3 the second header of a compact term is unreadable
// (an end of file inside it is a runtime-error report).  A full term gives
// itype 1 and icode 0; a compact term gives its layer count made positive,
// icode 1 and the type, step length and times of its second header.
void getbdh(int unit, BudgetHeader& h, int& ierr);

// The body of one term of record type itype (1 to 5) into buff as a full
// NCOL x NROW x NLAY array; of a list with auxiliary values (type 5) each
// entry's first value is taken.  A cell number or a layer number outside the
// grid, a negative list length, a number of values per entry below 1 or
// beyond the file, and a record type other than 1 to 5 stop the run with a
// message on iout naming the file and the value.
void getbdr(std::span<float> buff, int ncol, int nrow, int nlay, int itype, int unit, int iout);

// The values of one head-file layer header.
struct LayerHeader {
    int kstp = 0, kper = 0;
    float pertim = 0.0f, totim = 0.0f;
    int nc = 0, nr = 0, layer = 0;
};

// The next layer of the head file on `unit` (negative: the binary file on
// the unit's absolute value; positive: the formatted file) into buff (NCOL x
// NROW reals, row by row), its header into `h`.  `text` is the header text
// asked for; it must occur in the record's header text.  iend 1 when the file ended before a
// header, else 0.  A header of another NCOL or NROW, an unreadable header and a header without the
// text asked for stop the run with a message on iout.
void getlay(std::span<float> buff, LayerHeader& h, std::string_view text, int ncol, int nrow,
            int unit, int iout, int& iend);

}  // namespace tracker
