#pragma once
// The word reader and the array readers driven by array control records.
// On a bad control record or a bad number they write their message to the
// listing unit and stop the run; input-layer errors (end of file, an
// unreadable value, a missing OPEN/CLOSE file, a short binary record) are
// runtime-error reports.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace arrayio {

// The unit on which an OPEN/CLOSE array file is opened for its one read:
// each program sets its own at start-up.  It is kept in the unit table with
// the program's other unit choices.
void set_nunopn(int unit);
int nunopn();

// Finds the next word of `line` from position `icol` (1-based); see the
// conversion codes 0 (find), 1 (upper-case in the line), 2 (integer),
// 3 (real).  The line's last character is set to a blank.
void urword(std::string& line, int& icol, int& istart, int& istop, int ncode, int& n, float& r,
            int iout, int in);

// The words of one input line, taken one after another with urword.  The
// line is the next line of unit `in`, blank padded to `width` characters
// and one blank more, so that a word ending in the last column is kept
// whole.  A word that is not a number stops the run as urword does.
class LineWords {
public:
    LineWords(int in, std::size_t width, int iout);
    int integer();
    float real();

private:
    std::string line_;
    int in_;
    int iout_;
    int icol_ = 1, istart_ = 0, istop_ = 0;
};

void u1drel(std::span<float> values, std::string_view title, int n, int in, int iout);
void u2drel(std::span<float> values, std::string_view title, int nrow, int ncol, int layer, int in,
            int iout);
void u2dint(std::span<std::int32_t> values, std::string_view title, int nrow, int ncol, int layer,
            int in, int iout);
void u3drel(std::span<float> values, std::string_view title, int nrow, int ncol, int nlay, int in,
            int iout);

}  // namespace arrayio
