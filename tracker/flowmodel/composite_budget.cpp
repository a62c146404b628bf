/*
 * Stores time steps of the flow field as blocks of equal size in a direct-access file and reads
 * them back. Record 1 holds the number of head layers and of stored steps; each block is a header
 * followed by rows of flows, IBOUND and heads. makehq writes a block and cbf_write_counts writes
 * record 1, and both must be in place before readhq or cbfhed, which find their block through
 * locate. Writer and readers share the same record arithmetic, so a change of layout has to be
 * made in all of them together. cbfsiz uses it to predict the file size.
 */
#include "tracker/flowmodel/composite_budget.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/binary.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/base/text_helpers.hpp"
#include "tracker/base/time_steps.hpp"

namespace tracker {

namespace {

using platform::Format;

struct Formats {
    Format exceed = Format::compile(
        "(1X,'COMPOSITE BUDGET FILE WILL EXCEED SIZE LIMIT OF ',I10,' BYTES.',/,"
        "1X,'SPECIFY A LARGER VALUE FOR <MAXSIZ> IN THE MAIN DATA FILE,',/,"
        "1X,'OR, INCREASE DEFAULT VALUE OF <MAXSIZ> IN MAIN PROGRAM',/)");
    Format size_kb = Format::compile("(1X,I10,' BYTES  (',F8.2,' Kb)')");
    Format size_mb = Format::compile("(1X,I10,' BYTES  (',F8.2,' Mb)')");
};

// The formats are compiled together at the first message and then shared by makehq and cbfsiz.
const Formats& formats() {
    static const Formats f;
    return f;
}

struct Grid {
    int ncol, nrow, nlay;
    std::size_t nodes() const {
        return static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow) *
               static_cast<std::size_t>(nlay);
    }
    // One row of NCOL values, four bytes each. In a head record this is also the offset of the
    // layer number behind the heads.
    std::size_t row_bytes() const { return 4 * static_cast<std::size_t>(ncol); }
};

// The size helpers convert these numbers to unsigned types, where a negative one would turn into a
// huge size, so anything below 1 is thrown out before they are used.
Grid checked_grid(int ncol, int nrow, int nlay) {
    if (ncol < 1 || nrow < 1 || nlay < 1) throw std::invalid_argument("grid sizes must be at least 1");
    return {ncol, nrow, nlay};
}

// Sets only a lower limit: a longer span is accepted, and its tail is not used. Callers run it
// before their first subspan, which does no checking of its own.
template <class T>
void need(std::span<T> values, std::size_t n, const char* what) {
    if (values.size() < n) throw std::invalid_argument(std::string(what) + " smaller than the grid");
}

// Record number of the header of block b.
std::int64_t header_record(std::int64_t b, std::int64_t nrec) { return (b - 1) * (nrec + 1) + 2; }

// Message lines to the screen and, when connected, the listing.
void tell_both(int iout, const std::string& lines) {
    auto& u = platform::units();
    u.write_lines(platform::screen_unit, lines);
    // The comparison with the screen unit keeps the message from appearing twice when the listing
    // is the screen.
    if (iout > 0 && iout != platform::screen_unit && u.is_connected(iout)) u.write_lines(iout, lines);
}


// A unit without a name is given as "on unit 50", for example, so the stop message still tells
// which file is meant.
std::string file_name(int unit) {
    std::string name = platform::units().inquire(unit).name;
    name.resize(static_cast<std::size_t>(chop(name)));
    if (name.empty()) name = "on unit " + std::to_string(unit);
    return name;
}

// Does not return, so code after a failed check can rely on the value having passed.
[[noreturn]] void refuse(int iout, const std::string& what, int unit) {
    tell_both(iout, " " + what + " IN COMPOSITE BUDGET FILE " + file_name(unit) + ". STOP.\n");
    platform::stop_run();
}

struct BlockHeader {
    int kper = 0, kstp = 0;
    float delt = 0.0f, totim = 0.0f;
    int nstp = 0;
};

// The 20 bytes are the five 4-byte words that makehq puts in a header, and they have to be taken
// in the same order. The rest of the record is not asked for.
BlockHeader read_header(int unit, std::int64_t rec) {
    std::array<std::byte, 20> b{};
    platform::units().read_direct(unit, rec, b);
    platform::RecordReader r(b);
    BlockHeader h;
    h.kper = r.i4();
    h.kstp = r.i4();
    h.delt = r.r4();
    h.totim = r.r4();
    h.nstp = r.i4();
    return h;
}

// The record number is passed by reference and moves on by one with each row, so a run of calls
// fills consecutive records and the order of the calls is the layout of the file.
template <class T>
void write_row(int unit, std::int64_t& rec, std::span<const T> row) {
    platform::units().write_direct(unit, rec++, std::as_bytes(row));
}

template <class T>
void read_row(int unit, std::int64_t& rec, std::span<T> row) {
    platform::units().read_direct(unit, rec++, std::as_writable_bytes(row));
}

// A flow or head that is not a finite number would make every path through
// its cell meaningless: the record is refused, naming its word.
void check_finite(std::span<const float> values, std::int64_t rec, int unit, int iout) {
    for (std::size_t n = 0; n < values.size(); ++n)
        if (!std::isfinite(values[n]))
            refuse(iout, "NON-FINITE VALUE IN WORD " + std::to_string(n + 1) + " OF RECORD " + std::to_string(rec),
                   unit);
}

void read_real_row(int unit, std::int64_t& rec, std::span<float> row, int iout) {
    // read_row moves rec on, so the number is kept beforehand to let a message name the record
    // that was read.
    const std::int64_t at = rec;
    read_row(unit, rec, row);
    check_finite(row, at, unit, iout);
}

// Where the block of the step asked for lies, after steps 1 to 6 of a
// stored-step read.  found is false when only the range was asked for or the
// step is not there (ierr set).
struct Located {
    bool found = false;
    int nh = 0;
    std::int64_t header = 0;
};

// Finds the block in steps that build on each other: record 1 gives the block length, the headers
// of the first and last block give the stored range, and the wanted step minus the first gives the
// block. In mode 0 it stops after the range, with delt and totim from the last block. In mode 2
// the step is worked out from kper and kstp; in other modes kstep is the input and kper and kstp
// are filled in. ierr becomes 1 for a step that is not stored and 2 for a header that names
// another step.
Located locate(const Grid& g, int unit, int& kstep, float& delt, float& totim, int& ierr,
               std::span<const std::int32_t> nstp, int nper, int& first, int& last, int& kper,
               int& kstp, int mode, int iout, bool counts_message_to_listing) {
    ierr = 0;
    Located where;
    std::array<std::int32_t, 2> counts{};
    try {
        platform::units().read_direct(unit, 1, std::as_writable_bytes(std::span<std::int32_t>(counts)));
    } catch (const platform::IoError&) {
        (void)counts_message_to_listing;  // the reason goes to the listing and the screen
        stop_reported(" ERROR READING COMPOSITE BUDGET FILE. STOP.\n", iout);
    }
    const int nh = counts[0];
    const int nb = counts[1];
    // Both counts feed the record arithmetic: a wrong number of head layers would shift each block
    // after the first, and a step count of 0 would give a record number before the first block.
    if (nh < 0 || nh > g.nlay)
        refuse(iout, "NUMBER OF HEAD LAYERS " + std::to_string(nh) + " OUTSIDE 0 TO " +
                         std::to_string(g.nlay), unit);
    if (nb < 1) refuse(iout, "NUMBER OF STORED TIME STEPS " + std::to_string(nb) + " BELOW 1", unit);
    where.nh = nh;
    const std::int64_t nrec = cbf_block_records(g.nrow, g.nlay, nh);

    BlockHeader h = read_header(unit, 2);
    getstp(h.kper, h.kstp, nstp, nper, iout, first);
    // With a single stored step this is the same header again, and first equals last.
    h = read_header(unit, header_record(nb, nrec));
    getstp(h.kper, h.kstp, nstp, nper, iout, last);
    delt = h.delt;
    totim = h.totim;
    if (first > last)
        refuse(iout, "FIRST STORED TIME STEP " + std::to_string(first) +
                         " COMES AFTER LAST STORED TIME STEP " + std::to_string(last), unit);
    if (mode == 0) return where;
    if (mode == 2) getstp(kper, kstp, nstp, nper, iout, kstep);
    // A file read with other steps per period than it was written with can
    // place a step beyond its last block: that step is not stored either.
    const std::int64_t b = static_cast<std::int64_t>(kstep) - first + 1;
    if (kstep < first || kstep > last || b > nb) {
        ierr = 1;
        return where;
    }
    const std::int64_t rec = header_record(b, nrec);
    h = read_header(unit, rec);
    delt = h.delt;
    totim = h.totim;
    // The block was found by counting, so its header is compared with the period and step asked
    // for before its data is used. A difference means that the step numbering of this run does not
    // match the file.
    if (mode == 2 && (h.kper != kper || h.kstp != kstp)) {
        ierr = 2;
        return where;
    }
    kper = h.kper;
    kstp = h.kstp;
    where.found = true;
    where.header = rec;
    return where;
}

// Reads the head records that start at record `rec`.
void read_heads(std::span<float> head, const Grid& g, int nh, int unit, std::int64_t rec, int iout) {
    // Only some layers have heads in the file. The others read as 0 and do not keep values from a
    // step read earlier.
    std::fill(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(g.nodes()), 0.0f);
    // One record holds NCOL heads and the layer number: NCOL+1 words, more
    // than a one-row, one-layer head array can take.
    std::vector<std::byte> words(4 * (static_cast<std::size_t>(g.ncol) + 1));
    for (int h = 0; h < nh; ++h) {
        for (int i = 1; i <= g.nrow; ++i) {
            platform::units().read_direct(unit, rec++, words);
            std::int32_t k = 0;
            std::memcpy(&k, words.data() + g.row_bytes(), 4);
            // The layer number picks the place in the head array, so it has to be checked before
            // the row is copied.
            if (k < 1 || k > g.nlay)
                refuse(iout, "HEAD LAYER NUMBER " + std::to_string(k) + " OUTSIDE 1 TO " +
                                 std::to_string(g.nlay), unit);
            float* row = head.data() + cell_at(1, i, k, g.ncol, g.nrow);
            std::memcpy(row, words.data(), g.row_bytes());
            // rec has already moved on to the next record, hence the minus one in the message.
            check_finite(std::span<const float>(row, static_cast<std::size_t>(g.ncol)), rec - 1, unit, iout);
        }
    }
}

}  // namespace

std::int64_t cbf_record_length(int ncol) {
    // A block header holds five words: a grid of fewer than four columns
    // needs records longer than its rows.
    return 4 * std::max<std::int64_t>(static_cast<std::int64_t>(ncol) + 1, 5);
}

// Counts the records after a header. For 2 rows, 3 layers and 1 head layer, qx takes 6, qy 9, qz
// 8, the sources, storage and IBOUND 6 each, and heads 2, which makes 43 and agrees with 2 x (18 +
// 1 + 1) + 3.
std::int64_t cbf_block_records(int nrow, int nlay, int nh) {
    return static_cast<std::int64_t>(nrow) * (6 * static_cast<std::int64_t>(nlay) + nh + 1) + nlay;
}

// Each step adds its header, and the counts record comes on top. With 10 columns and 43 records
// per block, two steps take 44 x (44 x 2 + 1) = 3916 bytes.
std::int64_t cbf_file_bytes(int ncol, int nrow, int nlay, int nh, std::int64_t steps) {
    const std::int64_t nrec = cbf_block_records(nrow, nlay, nh);
    return cbf_record_length(ncol) * ((nrec + 1) * steps + 1);
}

// A layer counts if its LAYCON is not zero, the same test by which makehq decides to write its
// heads. The two have to agree, or blocks would not have the computed length.
int cbf_head_layers(std::span<const std::int32_t> laycon, int nlay) {
    need(laycon, static_cast<std::size_t>(nlay < 0 ? 0 : nlay), "LAYCON");
    int nh = 0;
    for (int k = 0; k < nlay; ++k)
        if (laycon[static_cast<std::size_t>(k)] != 0) ++nh;
    return nh;
}

// Writes one step as block number block, counted from 1. All sizes and the file limit are checked
// before the first write, so a refused step leaves no partial block. Record 1 is not touched here;
// cbf_write_counts has to supply it before the file can be read.
void makehq(const FlowField& f, std::span<const std::int32_t> laycon, int block, int unit, int kper,
            int kstp, float delt, float totim, int nstp_of_period, std::int64_t maxsiz, int iout) {
    const int ncol = f.ncol, nrow = f.nrow, nlay = f.nlay;
    const std::span<const float> qx = f.qx, qy = f.qy, qz = f.qz, qss = f.qss, qsto = f.qsto,
                                 head = f.head;
    const std::span<const std::int32_t> ibound = f.ibound;
    const Grid g = checked_grid(ncol, nrow, nlay);
    if (block < 1) throw std::invalid_argument("block numbers start at 1");
    need(qx, qx_size(ncol, nrow, nlay), "QX");
    need(qy, qy_size(ncol, nrow, nlay), "QY");
    need(qz, qz_size(ncol, nrow, nlay), "QZ");
    need(qss, g.nodes(), "source/sink array");
    need(qsto, g.nodes(), "storage array");
    need(head, g.nodes(), "head array");
    need(ibound, g.nodes(), "IBOUND");
    const int nh = cbf_head_layers(laycon, nlay);
    const std::int64_t nrec = cbf_block_records(nrow, nlay, nh);
    const std::int64_t first_rec = header_record(block, nrec);
    const std::int64_t last_rec = first_rec + nrec;
    // The last record number times the record length equals cbf_file_bytes for this many steps, so
    // a limit that cbfsiz raised to its own estimate is enough for the whole run.
    if (cbf_record_length(ncol) * last_rec > maxsiz) {
        tell_both(iout, platform::format_text(formats().exceed, maxsiz));
        platform::units().close(unit);
        platform::stop_run();
    }

    auto& u = platform::units();
    platform::RecordBuilder hb;
    hb.i4(kper).i4(kstp).r4(delt).r4(totim).i4(nstp_of_period);
    u.write_direct(unit, first_rec, hb.bytes());
    std::int64_t rec = first_rec + 1;
    const auto cols = static_cast<std::size_t>(ncol);
    // Each direction has one more face than it has cells: qx gets an extra word per row, qy an
    // extra row per layer and qz an extra layer.
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i) write_row(unit, rec, qx.subspan(qx_at(1, i, k, ncol, nrow), cols + 1));
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow + 1; ++i) write_row(unit, rec, qy.subspan(qy_at(1, i, k, ncol, nrow), cols));
    for (int k = 1; k <= nlay + 1; ++k)
        for (int i = 1; i <= nrow; ++i) write_row(unit, rec, qz.subspan(qz_at(1, i, k, ncol, nrow), cols));
    for (std::span<const float> a : {qss, qsto})
        for (int k = 1; k <= nlay; ++k)
            for (int i = 1; i <= nrow; ++i) write_row(unit, rec, a.subspan(cell_at(1, i, k, ncol, nrow), cols));
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i) write_row(unit, rec, ibound.subspan(cell_at(1, i, k, ncol, nrow), cols));
    platform::RecordBuilder rb;
    for (int k = 1; k <= nlay; ++k) {
        if (laycon[static_cast<std::size_t>(k - 1)] == 0) continue;
        for (int i = 1; i <= nrow; ++i) {
            rb.clear();
            // The layer number follows the heads in the record because layers with LAYCON 0 are
            // left out, and a reader could not tell from the position which layer a row belongs
            // to.
            rb.r4s(head.subspan(cell_at(1, i, k, ncol, nrow), cols)).i4(k);
            u.write_direct(unit, rec++, rb.bytes());
        }
    }
}

// nh has to be the number of head layers the blocks were written with, and nb the number of
// blocks, since locate computes all positions from them.
void cbf_write_counts(int unit, int nh, int nb) {
    platform::RecordBuilder b;
    b.i4(nh).i4(nb);
    platform::units().write_direct(unit, 1, b.bytes());
}

// Fills the whole flow field from one stored step. If locate finds no block, whether because only
// the range was wanted or because ierr is set, the arrays keep their contents. The loops repeat
// the order of makehq row for row; rec has no other guide than this order.
void readhq(const FlowField& f, int unit, int& kstep, float& delt, float& totim, int& ierr,
            std::span<const std::int32_t> nstp, int nper, int& first, int& last, int& kper,
            int& kstp, int mode, int iout) {
    const int ncol = f.ncol, nrow = f.nrow, nlay = f.nlay;
    const std::span<float> qx = f.qx, qy = f.qy, qz = f.qz, qss = f.qss, qsto = f.qsto,
                           head = f.head;
    const std::span<std::int32_t> ibound = f.ibound;
    const Grid g = checked_grid(ncol, nrow, nlay);
    need(qx, qx_size(ncol, nrow, nlay), "QX");
    need(qy, qy_size(ncol, nrow, nlay), "QY");
    need(qz, qz_size(ncol, nrow, nlay), "QZ");
    need(qss, g.nodes(), "source/sink array");
    need(qsto, g.nodes(), "storage array");
    need(head, g.nodes(), "head array");
    need(ibound, g.nodes(), "IBOUND");
    const Located where = locate(g, unit, kstep, delt, totim, ierr, nstp, nper, first, last, kper,
                                 kstp, mode, iout, false);
    if (!where.found) return;
    std::int64_t rec = where.header + 1;
    const auto cols = static_cast<std::size_t>(ncol);
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i)
            read_real_row(unit, rec, qx.subspan(qx_at(1, i, k, ncol, nrow), cols + 1), iout);
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow + 1; ++i)
            read_real_row(unit, rec, qy.subspan(qy_at(1, i, k, ncol, nrow), cols), iout);
    for (int k = 1; k <= nlay + 1; ++k)
        for (int i = 1; i <= nrow; ++i)
            read_real_row(unit, rec, qz.subspan(qz_at(1, i, k, ncol, nrow), cols), iout);
    for (std::span<float> a : {qss, qsto})
        for (int k = 1; k <= nlay; ++k)
            for (int i = 1; i <= nrow; ++i)
                read_real_row(unit, rec, a.subspan(cell_at(1, i, k, ncol, nrow), cols), iout);
    // IBOUND holds integers, so these rows do not go through the check for finite numbers.
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i) read_row(unit, rec, ibound.subspan(cell_at(1, i, k, ncol, nrow), cols));
    read_heads(head, g, where.nh, unit, rec, iout);
}

// Reads only the heads of a step, going through the same search as readhq and then jumping over
// the flows and IBOUND. delt and totim are needed for the call to locate and are not passed on.
void cbfhed(std::span<float> head, int ncol, int nrow, int nlay, int unit, int& kstep, int& ierr,
            std::span<const std::int32_t> nstp, int nper, int& first, int& last, int& kper,
            int& kstp, int mode, int iout) {
    const Grid g = checked_grid(ncol, nrow, nlay);
    need(head, g.nodes(), "head array");
    float delt = 0.0f, totim = 0.0f;
    const Located where = locate(g, unit, kstep, delt, totim, ierr, nstp, nper, first, last, kper,
                                 kstp, mode, iout, true);
    if (!where.found) return;
    // This is the block length without its head records. With 2 rows and 3 layers it is 36 + 2 + 3
    // = 41, so for a header in record 2 the heads start in record 44.
    const std::int64_t skip = 6 * static_cast<std::int64_t>(nlay) * nrow + nrow + nlay;
    read_heads(head, g, where.nh, unit, where.header + 1 + skip, iout);
}

// Compares the predicted size of the file with maxsiz and asks the user only if it is larger.
// Choosing to go on raises maxsiz to the predicted size, which lets makehq pass its own limit
// check; otherwise stop comes back as 1 and the caller has to act on it.
void cbfsiz(int first, int last, std::span<const std::int32_t> laycon, int nrow, int ncol,
            int nlay, std::int64_t& maxsiz, int& stop, int iout) {
    checked_grid(ncol, nrow, nlay);
    if (first > last) {
        tell_both(iout, " FIRST TIME STEP TO STORE (" + std::to_string(first) +
                            ") COMES AFTER THE LAST (" + std::to_string(last) + "). STOP.\n");
        platform::stop_run();
    }
    const int nh = cbf_head_layers(laycon, nlay);
    // Both ends are stored, so steps 5 to 9 make 5. The subtraction is done in 64 bits.
    const std::int64_t steps = static_cast<std::int64_t>(last) - first + 1;
    const std::int64_t bytes = cbf_file_bytes(ncol, nrow, nlay, nh, steps);
    stop = 0;
    if (bytes <= maxsiz) return;
    const float kilobytes = static_cast<float>(bytes) / 1024.0f;
    const float megabytes = kilobytes / 1024.0f;
    auto& u = platform::units();
    std::string text = " THIS RUN WILL GENERATE A COMPOSITE BUDGET FILE THAT CONTAINS:\n";
    // Sizes under 500 Kb are shown in Kb and larger ones in Mb: 600,000 bytes are 585.94 Kb and
    // appear as 0.57 Mb.
    text += kilobytes < 500.0f ? platform::format_text(formats().size_kb, bytes, kilobytes)
                               : platform::format_text(formats().size_mb, bytes, megabytes);
    text += " \n";
    text += "  YOU CAN CONTINUE OR STOP NOW.\n";
    text += "  SELECT AN OPTION:\n";
    text += "       1 = CONTINUE\n";
    text += "       2 = STOP NOW, DO NOT GENERATE THE FILE\n";
    u.write_lines(platform::screen_unit, text);
    // The answer comes from the keyboard itself, never from a response file.
    std::int32_t answer = 0;
    platform::UnitLines keyboard(platform::keyboard_unit);
    platform::ListReader rd(keyboard);
    rd.i(answer);
    rd.finish();
    // Only 1 goes on. Any other number leads to a stop and leaves maxsiz as it was.
    if (answer == 1) {
        maxsiz = bytes;
        stop = 0;
    } else {
        stop = 1;
    }
}

}  // namespace tracker
