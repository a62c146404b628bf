/*
 * Fills the flow arrays by one of three flow-data options, from the flow model's own head and
 * budget files or from a composite budget file. hqdata picks the path: it opens an existing
 * composite file, or read_flow_model_steps walks the time steps; for options 2 and 3
 * read_reference_step then loads the step the tracker starts from. Within a walked step the order
 * matters: rsetib restores IBOUND from the zones, load_heads reads the heads and switches dry
 * cells off, and flows works on the result. With option 3, makehq then writes the step if it lies
 * in the stored range.
 */
#include "tracker/flowmodel/heads_and_flows.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "arrayio/readers.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/result_readers.hpp"
#include "tracker/flowmodel/composite_budget.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/flowmodel/flow_assembly.hpp"
#include "tracker/flowmodel/main_data.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/base/time_steps.hpp"

namespace tracker {
namespace {

// What the head reader looks for in each header: "HEAD" left-aligned, so
// that it is found both inside the binary file's 16-character header text
// and in the header word of a formatted file.
constexpr const char* head_text = "HEAD            ";

// Stops the run with `text` on the listing and the screen.
[[noreturn]] void stop_on_screen(const Idat1& d, std::string_view text) {
    stop_reported(text, d.iulist);
}

// The heads of stored step (kper, kstp) from the head file, into `head`.
void load_heads(const Idat1& d, FlowModelArrays& a, int kper, int kstp) {
    // The caller must have run rsetib for this step first: from here on cells are only switched
    // off, so a cell that was dry in the step before would otherwise stay inactive.
    const int ncol = d.ncol, nrow = d.nrow, nlay = d.nlay, iout = d.iulist;
    auto& u = platform::units();
    // Layers the file does not supply, or that a transient run skips, end with head 0 instead of
    // the heads of the step loaded before.
    for (float& h : a.head) h = 0.0f;
    const int formatted = a.iunit[ft_head];
    const int binary = a.iunit[ft_headbin];
    if (formatted > 0 && binary > 0) {
        stop_reported(" CANNOT SPECIFIY BOTH FORMATTED AND UNFORMATTED HEAD FILES. STOP", iout);
    }
    // The sign carries the file type to getlay and hedfmt: a binary file on unit 30 becomes -30, a
    // formatted one stays 30. With neither file given the unit is 0 and no heads are read.
    const int unit = binary > 0 ? -binary : formatted;
    if (unit != 0) {
        u.write_line(iout, " ");
        u.write_line(iout, " ---------------");
        int xsection = 0;
        // Only a one-row model can be stored as a cross section. hedfmt rewinds the file, so for
        // such a model the search for each step begins at the first record.
        if (nrow == 1) hedfmt(xsection, unit, iout, unit < 0 ? -unit : unit);
        static const auto f_read = platform::Format::compile(
            "(' HEADS WERE READ FOR LAYER',I4,', STRESS PERIOD',I4,' TIME STEP',I5)");
        const std::size_t layer_size = static_cast<std::size_t>(ncol) * nrow;
        LayerHeader h;
        int &ks = h.kstp, &kp = h.kper, &layer = h.layer;
        int iend = 0;
        if (xsection == 1) {
            // One record holds every layer of the single row, one row of the
            // record per layer.  The record of this step is searched for, so
            // that each stored step gets its own heads.
            for (;;) {
                // NLAY stands where the row count goes, because each row of this record is a
                // layer. With NCOL 5, column 3 of layer 2 lies at buff offset 1*5 + 2 = 7.
                getlay(a.buff, h, head_text, ncol, nlay, unit, iout, iend);
                if (iend == 1) break;
                if (kp != kper || ks != kstp) continue;
                for (int k = 1; k <= nlay; ++k) {
                    for (int j = 1; j <= ncol; ++j)
                        a.head[cell_at(j, 1, k, ncol, nrow)] =
                            a.buff[static_cast<std::size_t>(k - 1) * ncol + (j - 1)];
                    if (a.laycon[static_cast<std::size_t>(k - 1)] > 0)
                        modibn(a.head, a.hdry, a.hnoflo, a.ibound, k, ncol, nrow, nlay);
                }
                break;
            }
        } else {
            const bool steady = d.isteady == 1;
            // The next head layer wanted in a transient run: a layer whose
            // LAYCON is not 0, above `after` in number; 0 when there is none.
            auto next_wanted = [&](int after) {
                // With LAYCON 1, 0, 3 the layers wanted are 1 and then 3; after 3 the result is 0,
                // which ends the reading.
                for (int k = after + 1; k <= nlay; ++k)
                    if (a.laycon[static_cast<std::size_t>(k - 1)] != 0) return k;
                return 0;
            };
            // A steady run takes every valid layer of the step and reads on to the end of the
            // file, so it needs no wanted layer.
            int wanted = steady ? 0 : next_wanted(0);
            if (steady || wanted != 0) {
                for (;;) {
                    getlay(a.buff, h, head_text, ncol, nrow, unit, iout, iend);
                    if (iend == 1) break;
                    if (kp != kper || ks != kstp) continue;
                    // The layer number comes from the file and indexes head and laycon below, so a
                    // number outside the grid is skipped.
                    if (layer < 1 || layer > nlay) continue;
                    // Wanted layers are matched in ascending order. A record of a higher layer met
                    // before the wanted one is passed over and not returned to in this loop.
                    if (!steady && layer != wanted) continue;
                    platform::write_formatted(iout, f_read, layer, kp, ks);
                    const std::size_t off = static_cast<std::size_t>(layer - 1) * layer_size;
                    for (std::size_t n = 0; n < layer_size; ++n) a.head[off + n] = a.buff[n];
                    // Must follow the copy into head, because modibn compares the heads just
                    // stored with the dry and no-flow markers.
                    if (a.laycon[static_cast<std::size_t>(layer - 1)] > 0)
                        modibn(a.head, a.hdry, a.hnoflo, a.ibound, layer, ncol, nrow, nlay);
                    if (!steady) {
                        wanted = next_wanted(layer);
                        // Leaving here, before another header is read, keeps the next time step's
                        // records unread for the next call.
                        if (wanted == 0) break;
                    }
                }
            }
        }
    }
    const std::size_t zsize = d.igrid == 1 ? static_cast<std::size_t>(nlay)
                                           : static_cast<std::size_t>(ncol) * nrow * nlay;
    // Without elevations for the whole grid the thickness test is left out, as it would index past
    // the spans.
    if (a.ztop.size() >= zsize && a.zbot.size() >= zsize) {
        const int thin = dry_thin_cells(a, a.laycon, a.ztop, a.zbot, d.igrid, a.hdry);
        static const auto f_thin = platform::Format::compile(
            "(1X,I8,' ACTIVE CELLS HAVE NO SATURATED THICKNESS AND ARE TAKEN AS DRY')");
        if (thin > 0) platform::write_formatted(iout, f_thin, thin);
    }
    u.write_line(iout, " HEADS HAVE BEEN READ");
}

}  // namespace

void rsetib(std::span<std::int32_t> ibound, std::span<const std::int32_t> zone, int ncol,
            int nrow, int nlay) {
    const std::size_t nodes = static_cast<std::size_t>(ncol) * nrow * nlay;
    for (std::size_t n = 0; n < nodes; ++n) {
        // A zone code says whether the cell may be active at all, so a cell that went dry in an
        // earlier step gets a new chance here. Zone 7 with IBOUND 0 gives 1; zone 0 gives 0.
        if (ibound[n] < 0) ibound[n] = -1;
        else ibound[n] = zone[n] != 0 ? 1 : 0;
    }
}

int dry_thin_cells(const FlowField& f, std::span<const std::int32_t> laycon,
                   std::span<const float> ztop, std::span<const float> zbot, int igrid,
                   float hdry) {
    const std::span<float> head = f.head;
    const std::span<std::int32_t> ibound = f.ibound;
    const int ncol = f.ncol, nrow = f.nrow, nlay = f.nlay;
    const std::size_t layer_cells = static_cast<std::size_t>(ncol) * nrow;
    int count = 0;
    for (int k = 1; k <= nlay; ++k) {
        const int code = laycon[static_cast<std::size_t>(k - 1)];
        // Layers with LAYCON 0 or below are not tested; their saturated top does not follow the
        // head.
        if (code <= 0) continue;
        for (std::size_t c = 0; c < layer_cells; ++c) {
            const std::size_t n = layer_cells * static_cast<std::size_t>(k - 1) + c;
            // Cells already switched off, by modibn for instance, are passed over, so the returned
            // count holds only newly dried cells.
            if (ibound[n] == 0) continue;
            const std::size_t zi = igrid == 1 ? static_cast<std::size_t>(k - 1) : n;
            // For LAYCON 3, head 12, top 10 and bottom 4 the saturated top is 10. For LAYCON 1 it
            // is the head, 12, and ZTOP is not used.
            const float top = code == 1 || head[n] < ztop[zi] ? head[n] : ztop[zi];
            // A top equal to the bottom also counts as dry, since a thickness of 0 cannot carry
            // tracking.
            if (top > zbot[zi]) continue;
            ibound[n] = 0;
            head[n] = hdry;
            ++count;
        }
    }
    return count;
}

void modibn(std::span<const float> head, float hdry, float hnoflo,
            std::span<std::int32_t> ibound, int layer, int ncol, int nrow, int nlay) {
    if (layer < 1 || layer > nlay) return;
    for (int i = 1; i <= nrow; ++i)
        for (int j = 1; j <= ncol; ++j) {
            const std::size_t n = cell_at(j, i, layer, ncol, nrow);
            // The markers are compared exactly, without a tolerance, so a head merely close to
            // HDRY or HNOFLO leaves the cell active.
            if (head[n] == hdry || head[n] == hnoflo) ibound[n] = 0;
        }
}

void hedfmt(int& xsection, int head_unit, int iout, int abs_unit) {
    xsection = 0;
    auto& u = platform::units();
    int layer = 0;
    if (head_unit < 0) {
        // The binary header is 44 bytes: two 4-byte integers, two 4-byte reals, 16 characters and
        // three 4-byte integers. The layer number is the last of them, at offset 40.
        std::array<std::byte, 44> header{};
        u.read_record(abs_unit, header);
        std::int32_t v = 0;
        std::memcpy(&v, header.data() + 40, 4);
        layer = v;
    } else {
        std::string line = u.read_line(abs_unit);
        if (line.size() > 132) line.resize(132);
        // The extra blank in column 133 ends a word that runs up to column 132.
        line.resize(133, ' ');
        int icol = 1, istart = 0, istop = 0, n = 0;
        float r = 0.0f;
        // Time step, stress period, time in period, total time, header
        // text, columns, rows, layer.
        const std::array<int, 8> codes{2, 2, 3, 3, 0, 2, 2, 2};
        // The words are taken in order and icol carries the position from one to the next. The
        // layer is the last integer converted, so n holds it after the loop.
        for (const int code : codes)
            arrayio::urword(line, icol, istart, istop, code, n, r, iout, abs_unit);
        layer = n;
    }
    if (layer < 0) xsection = 1;
    // The heads themselves are still to be read, so the first record has to be available again.
    u.rewind(abs_unit);
}

namespace {

// Option 2: the existing composite budget file, opened on d.iucbf.
void open_existing_cbf(const Idat1& d, const std::string& name, std::int64_t reclen) {
    const int iout = d.iulist;
    auto& u = platform::units();
    platform::OpenRequest req;
    req.name = name;
    req.status = platform::Status::old_file;
    req.form = platform::Form::unformatted;
    req.access = platform::Access::direct;
    req.record_length = reclen;
    // An empty name is refused before any attempt to open it; an empty name also results when
    // cbf_name begins with a blank.
    if (name.empty() || u.try_open(d.iucbf, req) != 0) {
        stop_on_screen(d, " ERROR OPENING COMPOSITE BUDGET FILE.\n    FILE DOES NOT EXIST. STOP.");
    }
    const std::string hyphens(61, '-');
    u.write_line(iout, hyphens);
    u.write_line(iout, "FLOW AND HEAD DATA WILL BE READ FROM COMPOSITE BUDGET FILE...");
    u.write_line(iout, hyphens);
}

// Option 3: the new composite budget file for the stored range first..last,
// after its size is checked against the byte limit `maxsiz` (which grows to
// the size asked for when that is larger).
void open_new_cbf(const Idat1& d, std::int64_t& maxsiz, const FlowModelArrays& a, int first,
                  int last, const std::string& name, std::int64_t reclen) {
    const int ncol = d.ncol, nrow = d.nrow, nlay = d.nlay, iout = d.iulist;
    auto& u = platform::units();
    // cbfsiz works on a copy, so the run's own limit changes only after the size has been
    // accepted.
    std::int64_t limit = maxsiz;
    int stop = 0;
    cbfsiz(first, last, a.laycon, nrow, ncol, nlay, limit, stop, iout);
    if (stop != 0) stop_on_screen(d, " RUN STOPPED. COMPOSITE BUDGET FILE SIZE TOO LARGE.");
    if (limit > maxsiz) maxsiz = limit;
    platform::OpenRequest req;
    req.name = name;
    req.status = platform::Status::unknown;
    req.form = platform::Form::unformatted;
    req.access = platform::Access::direct;
    req.record_length = reclen;
    if (name.empty() || u.try_open(d.iucbf, req) != 0)
        stop_on_screen(d, " ERROR OPENING COMPOSITE BUDGET FILE.");
}

// Options 1 and 3: every time step of the flow model's run assembled in
// time order; option 3 writes the stored ones into the composite budget file.
void read_flow_model_steps(RunContext& run, FlowModelArrays& a, int option, const std::string& name,
                           std::int64_t reclen) {
    const Idat1& d = run.idat1;
    const Idat2& options = run.idat2;
    const int ncol = d.ncol, nrow = d.nrow, nlay = d.nlay, iout = d.iulist;
    // Option 1 has one steady step and needs no time tables, hence a single period here and the
    // placeholder step lengths below.
    const int periods = option == 3 ? d.nper : 1;
    const bool transient = d.isteady == 0;
    int first = 0, last = 0;
    // Takes record 12 from the current position of the main data file, so mdread must have read
    // everything before it.
    if (transient) mdrange(d.iumain, iout, a.steps.nstp, d.nper, first, last);
    // Comes before the first step because it may raise run.maxsiz, which makehq is given for each
    // stored step.
    if (option == 3) open_new_cbf(d, run.maxsiz, a, first, last, name, reclen);

    FlowSettings f;
    f.ncol = ncol;
    f.nrow = nrow;
    f.nlay = nlay;
    f.iout = iout;
    f.silent = d.isilent;
    f.irchfc = options.values[0];
    f.ievtfc = options.values[1];
    f.nrchop = options.values[2];
    f.steady = d.isteady;

    int etmsg = 1;
    int blocks = 0;
    int kstep = 0;
    float total = 0.0f;
    for (int p = 1; p <= periods; ++p) {
        const std::size_t pp = static_cast<std::size_t>(p - 1);
        const int steps = transient ? a.steps.nstp[pp] : 1;
        StepLengths lengths =
            option == 3 ? StepLengths(a.steps.perlen[pp], a.steps.nstp[pp], a.steps.tsmult[pp])
                        : StepLengths(0.0f, 1, 1.0f);
        for (int s = 1; s <= steps; ++s) {
            rsetib(a.ibound, a.zone, ncol, nrow, nlay);
            bool stored = true;
            // The cumulative step of (p, s), counted along.
            ++kstep;
            // With NSTP 3 and 2, period 2 step 1 has kstep 4. A stored range of 2 to 4 then leaves
            // out steps 1 and 5.
            if (transient) stored = first <= kstep && kstep <= last;
            if (stored) load_heads(d, a, p, s);
            // Called for steps outside the range too, with the stored flag 0; only the loading of
            // heads is skipped for them.
            flows(a, f, p, s, s == 1 ? 1 : 0, stored ? 1 : 0, etmsg);
            if (option == 3) {
                const float delt = lengths.next();
                // Skipped steps add their length as well, so the total written with a stored step
                // is the time since the start of the first period.
                total = total + delt;
                if (stored) {
                    ++blocks;
                    makehq(a, a.laycon, blocks, d.iucbf, p, s, delt, total, a.steps.nstp[pp],
                           run.maxsiz, iout);
                }
            }
        }
    }
    // The number of blocks is known only after the last step, so the counts are written at the
    // end.
    if (option == 3)
        cbf_write_counts(d.iucbf, cbf_head_layers(a.laycon, nlay), blocks);
}

// Options 2 and 3: the reference step read back from the composite budget file.
void read_reference_step(const Idat1& d, FlowModelArrays& a, int kper, int kstp) {
    const int iout = d.iulist;
    int kstep = 0;
    // The composite file is searched by cumulative step number, so period and step are converted
    // first. Period 2, step 1 after a period of 3 steps is step 4.
    getstp(kper, kstp, a.steps.nstp, d.nper, iout, kstep);
    int ierr = 0, first = 0, last = 0, p = kper, s = kstp;
    float delt = 0.0f, totim = 0.0f;
    readhq(a, d.iucbf, kstep, delt, totim, ierr, a.steps.nstp, d.nper, first, last, p, s, 1, iout);
    if (ierr == 1) stop_on_screen(d, "TIME STEP NOT PRESENT IN COMPOSITE BUDGET FILE. STOP.");
    if (ierr == 2) stop_on_screen(d, "TIME STEP INCONSISTENCY IN COMPOSITE BUDGET FILE. STOP.");
}

}  // namespace

void hqdata(RunContext& run, FlowModelArrays& a, int kper, int kstp, int option,
            std::string_view cbf_name) {
    const Idat1& d = run.idat1;
    const std::int64_t reclen = cbf_record_length(d.ncol);
    std::string name(cbf_name);
    // A blank-padded name is cut at its first blank, so a name containing blanks cannot be used.
    if (const auto blank = name.find(' '); blank != std::string::npos) name.resize(blank);

    if (option == 2)
        open_existing_cbf(d, name, reclen);
    else
        read_flow_model_steps(run, a, option, name, reclen);
    // After option 3 the arrays still hold the last step walked, so the reference step has to be
    // read back over it. Option 1 keeps its single step as loaded.
    if (option == 2 || option == 3) read_reference_step(d, a, kper, kstp);
}

}  // namespace tracker
