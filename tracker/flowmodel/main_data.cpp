/*
 * Reads the main data file record by record into the grid, zone, porosity and time arrays, and
 * stops the run on values the tracker could not work with. mdread calls one reader per group of
 * records, and these share the read position of the input unit, so their order is the order of the
 * file. Later readers also use what earlier ones stored: the layer codes decide which elevations
 * are present, and the numbered confining beds decide where bed porosity goes. mdrange reads the
 * stored step range that follows the time tables.
 */
#include "tracker/flowmodel/main_data.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

#include "arrayio/readers.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/base/text_helpers.hpp"
#include "tracker/base/time_steps.hpp"

namespace tracker {

namespace {

using platform::Format;
using platform::units;
using platform::write_formatted;

// The formats are function-local statics, so each is compiled once, on first use.
const Format& fmt_text() {
    static const Format f = Format::compile("(1X,A)");
    return f;
}
const Format& fmt_bare() {
    static const Format f = Format::compile("(A)");
    return f;
}
// Prints up to 25 codes per line; 30 layers take one line of 25 and one of 5.
const Format& fmt_codes() {
    static const Format f = Format::compile("(25I3)");
    return f;
}

void text_line(int iout, std::string_view text) { write_formatted(iout, fmt_text(), text); }
void two_blanks(int iout) { write_formatted(iout, fmt_bare(), "  "); }

// The argument must be at least 1, as 0 would wrap to a huge offset. at(nlay + 1) equals nlay and
// serves as an element count in calls to first().
std::size_t at(int one_based) { return static_cast<std::size_t>(one_based - 1); }

[[noreturn]] void stop_listing(int iout, std::initializer_list<std::string_view> lines) {
    std::string text;
    for (auto l : lines) text += platform::format_text(fmt_text(), l);
    stop_reported(text, iout);
}

// A width or thickness that must be above 0 (this also refuses a value that
// is not a number).
bool positive(float v) { return v > 0.0f; }

// DELR or DELC: the index of the first width that is not above 0, or 0.
int first_nonpositive(std::span<const float> widths, int n) {
    // The index returned is 1-based, which leaves 0 free to mean that all widths are good and lets
    // the message name the column or row directly.
    for (int k = 1; k <= n; ++k)
        if (!positive(widths[static_cast<std::size_t>(k - 1)])) return k;
    return 0;
}

[[noreturn]] void refuse_width(int iout, std::string_view what, int index, float value) {
    static const Format f = Format::compile("(1X,A,I5,' IS',1PE13.5,'; IT MUST BE ABOVE 0. STOP.')");
    stop_reported(platform::format_text(f, what, index, value), iout);
}

[[noreturn]] void refuse_cell(int iout, std::string_view what, int k, int j, int i, float value) {
    static const Format f = Format::compile(
        "(1X,A,I5,' IN ACTIVE CELL (J,I) = (',I5,',',I5,') IS',1PE13.5,"
        "'; IT MUST BE ABOVE 0. STOP.')");
    stop_reported(platform::format_text(f, what, k, j, i, value), iout);
}

// Every cell with IBOUND not 0 needs a layer of positive thickness and a
// positive porosity, and so does the confining bed under it: a width, a
// thickness or a porosity of 0 would divide the velocities by 0.  Inactive
// cells (pinched out, say) may have any values.  The thickness of a layer
// with LAYCON 1 and cell elevations is its saturated thickness, known only
// from the heads (where it is checked).
void check_active_cells(const Idat1& d, int iout, const MainDataArrays& a) {
    const int ncol = d.ncol, nrow = d.nrow, nlay = d.nlay;
    const bool uniform = d.igrid == 1;
    const std::size_t layer_cells = static_cast<std::size_t>(ncol) * nrow;
    for (int k = 1; k <= nlay; ++k) {
        // This is the bed number given by read_layer_codes, not the flag from the file, so the
        // check has to come after the renumbering.
        const int bed = a.ncon[at(k)];
        for (int i = 1; i <= nrow; ++i) {
            for (int j = 1; j <= ncol; ++j) {
                const std::size_t c = static_cast<std::size_t>(i - 1) * ncol + (j - 1);
                const std::size_t n = layer_cells * at(k) + c;
                // IBOUND has been reduced to -1, 0 or 1 by now; fixed cells with -1 are checked
                // like active ones.
                if (a.ibound[n] == 0) continue;
                // Uniform grids hold one elevation per layer, others one per cell.
                const std::size_t zi = uniform ? at(k) : n;
                if (uniform) {
                    // Uniform layers are judged by the DELZ that was read, whatever their LAYCON.
                    if (!positive(a.delz[at(k)])) refuse_cell(iout, "DELZ OF LAYER", k, j, i, a.delz[at(k)]);
                } else if (a.laycon[at(k)] != 1 && !positive(a.ztop[zi] - a.zbot[zi])) {
                    refuse_cell(iout, "THICKNESS OF LAYER", k, j, i, a.ztop[zi] - a.zbot[zi]);
                }
                if (!positive(a.porosity[n])) refuse_cell(iout, "POROSITY OF LAYER", k, j, i, a.porosity[n]);
                if (bed == 0) continue;
                // Bed porosities follow those of all layers: with NLAY 3, bed 2 is layer 5 of the
                // porosity array, at an offset of 4 times the cells per layer.
                const float bed_porosity = a.porosity[layer_cells * at(nlay + bed) + c];
                if (!positive(bed_porosity))
                    refuse_cell(iout, "POROSITY OF THE CONFINING BED UNDER LAYER", k, j, i, bed_porosity);
                // A bed's thickness is the gap to the layer below, so under the last layer only
                // its porosity can be checked.
                if (k == nlay) continue;
                if (uniform) {
                    if (!positive(a.delzcb[at(k)]))
                        refuse_cell(iout, "DELZCB UNDER LAYER", k, j, i, a.delzcb[at(k)]);
                } else if (a.laycon[at(k + 1)] != 1) {
                    // Bottom 20 over a top of 15 gives a bed of 5; a top of 20 gives 0 and is
                    // refused. A lower layer with LAYCON 1 is left out because no ZTOP is read for
                    // it.
                    const float t = a.zbot[n] - a.ztop[n + layer_cells];
                    if (!positive(t))
                        refuse_cell(iout, "THICKNESS OF THE CONFINING BED UNDER LAYER", k, j, i, t);
                }
            }
        }
    }
}

void need(std::size_t have, std::int64_t want, const char* what) {
    // The wanted size is signed and 64 bits wide, so a negative size is caught before the cast
    // would turn it into a huge one.
    if (want < 0 || have < static_cast<std::size_t>(want))
        throw std::out_of_range(std::string("main data file: array too small for ") + what);
}

// An array title: 24 characters, left-aligned.
std::string title24(std::string_view text) {
    std::string t(text);
    t.resize(24, ' ');
    return t;
}

void write_codes(int iout, std::span<const std::int32_t> codes) {
    // An empty list still gets its own blank line in the listing.
    if (codes.empty()) {
        units().write_line(iout, "");
        return;
    }
    write_formatted(iout, fmt_codes(), codes);
}

}  // namespace

void mdhead(const Idat1& d, int iout) {
    static const Format f1 =
        Format::compile("(I5,' COLUMNS',I5,' ROWS',I5,' LAYERS',I5,' CONFINING LAYERS')");
    static const Format f2 = Format::compile("(' IGRID (GRID TYPE CODE) IS',I2)");
    two_blanks(iout);
    write_formatted(iout, f1, d.ncol, d.nrow, d.nlay, d.ncbl);
    write_formatted(iout, f2, d.igrid);
}

void mdopts(int in, int iout, int nrow, int& xsection, int& format) {
    std::string line = units().read_line(in);
    // Sets the line to exactly 132 columns; a word beyond column 132 is not seen.
    line.resize(132, ' ');
    // Upper case first, so that the option words are found however they are typed.
    upcase(line);
    xsection = line.find("XSECTION") != std::string::npos ? 1 : 0;
    format = 0;
    if (line.find("COMPACT") != std::string::npos) format = 1;
    // Tested after COMPACT, so BINARY wins when a line holds both words.
    if (line.find("BINARY") != std::string::npos) format = 2;
    // read_ibound depends on this stop: it reads a cross section as NLAY rows of NCOL values,
    // which matches the array layout only with one row.
    if (xsection == 1 && nrow > 1)
        stop_listing(iout, {"<XSECTION> WAS SPECIFIED FOR A MODEL WITH MORE THAN 1 ROW. STOP."});
}

namespace {

// Every array mdread fills must hold the grid that idat1 describes.
void check_array_sizes(const Idat1& d, const MainDataArrays& a) {
    const int ncol = d.ncol, nrow = d.nrow, nlay = d.nlay, ncbl = d.ncbl;
    // Widened to 64 bits before multiplying: 2000 by 2000 by 600 cells is 2.4 thousand million,
    // more than a 32-bit int holds.
    const std::int64_t layer_cells = std::int64_t{ncol} * nrow;
    const std::int64_t nodes = layer_cells * nlay;
    const bool uniform = d.igrid == 1;
    need(a.laycon.size(), nlay, "LAYCON");
    need(a.ncon.size(), nlay, "NCON");
    need(a.delz.size(), nlay, "DELZ");
    need(a.delzcb.size(), nlay, "DELZCB");
    need(a.delr.size(), ncol, "DELR");
    need(a.xf.size(), ncol, "the column faces");
    need(a.delc.size(), nrow, "DELC");
    need(a.yf.size(), nrow, "the row faces");
    // A uniform grid needs only NLAY elevations, any other grid one for each cell.
    need(a.ztop.size(), uniform ? nlay : nodes, "ZTOP");
    need(a.zbot.size(), uniform ? nlay : nodes, "ZBOT");
    need(a.ibound.size(), nodes, "IBOUND");
    need(a.zone.size(), nodes, "the zone array");
    need(a.porosity.size(), layer_cells * (nlay + ncbl), "the porosity");
    // A steady run reads no time tables, so their arrays may be empty.
    if (d.isteady == 0) {
        need(a.steps.perlen.size(), d.nper, "the period lengths");
        need(a.steps.nstp.size(), d.nper, "the step counts");
        need(a.steps.tsmult.size(), d.nper, "the step multipliers");
    }
}

void read_layer_codes(const Idat1& d, int in, int iout, MainDataArrays& a) {
    const int nlay = d.nlay, ncbl = d.ncbl;
    // Record 3: layer type codes.
    ureadi(a.laycon, nlay, in, iout);
    two_blanks(iout);
    text_line(iout, "LAYCON (LAYER TYPE CODES):");
    write_codes(iout, a.laycon.first(at(nlay + 1)));

    // Record 4: confining-bed flags, renumbered into bed indices.
    two_blanks(iout);
    // With no beds the file has no NCON record, so nothing is read and the codes are set to 0
    // here.
    if (ncbl < 1) {
        for (int k = 1; k <= nlay; ++k) a.ncon[at(k)] = 0;
        text_line(iout, "NO CONFINING LAYERS.  NCON = 0 FOR ALL LAYERS.");
    } else {
        ureadi(a.ncon, nlay, in, iout);
        text_line(iout, "NCON (CONFINING LAYER CODES):");
        // Listed before the renumbering, so the listing shows the flags as they stand in the file.
        write_codes(iout, a.ncon.first(at(nlay + 1)));
        int beds = 0;
        // Each flag that is not 0 becomes a running bed number from the top down: flags 1, 0, 1
        // become 1, 0, 2.
        for (int k = 1; k <= nlay; ++k)
            if (a.ncon[at(k)] != 0) a.ncon[at(k)] = ++beds;
        // The porosity array holds NCBL bed layers; more flagged beds would
        // address layers beyond it.
        if (beds > ncbl) {
            // Fewer flagged beds than NCBL are accepted; the spare porosity layers are then not
            // filled by read_porosity.
            static const Format f = Format::compile(
                "(1X,'NCON FLAGS',I5,' CONFINING BEDS BUT RECORD 1 GIVES NCBL =',I5,'. STOP.')");
            stop_reported(platform::format_text(f, beds, ncbl), iout);
        }
    }
}

void read_cell_widths(const Idat1& d, int in, int iout, MainDataArrays& a) {
    const int ncol = d.ncol, nrow = d.nrow;
    // Records 5 and 6, and the face tables.
    arrayio::u1drel(a.delr, title24("DELR"), ncol, in, iout);
    // Checked before the faces are summed, so the face coordinates are built from positive widths
    // only.
    if (const int j = first_nonpositive(a.delr, ncol); j != 0)
        refuse_width(iout, "DELR OF COLUMN", j, a.delr[at(j)]);
    arrayio::u1drel(a.delc, title24("DELC"), nrow, in, iout);
    if (const int i = first_nonpositive(a.delc, nrow); i != 0)
        refuse_width(iout, "DELC OF ROW", i, a.delc[at(i)]);
    // The faces are running sums from x = 0 at the left edge: widths 10, 20, 30 give 10, 30, 60.
    a.xf[0] = a.delr[0];
    for (int j = 2; j <= ncol; ++j) a.xf[at(j)] = a.xf[at(j - 1)] + a.delr[at(j)];
    // y grows from the last row towards the first, so the sum runs backwards. DELC 5, 5, 10 gives
    // faces 20, 15, 10 for rows 1 to 3.
    a.yf[at(nrow)] = a.delc[at(nrow)];
    for (int i = nrow - 1; i >= 1; --i) a.yf[at(i)] = a.yf[at(i + 1)] + a.delc[at(i)];
}

void read_elevations(const Idat1& d, int in, int iout, MainDataArrays& a) {
    const int ncol = d.ncol, nrow = d.nrow, nlay = d.nlay, ncbl = d.ncbl;
    const std::int64_t layer_cells = std::int64_t{ncol} * nrow;
    const bool uniform = d.igrid == 1;
    // Record 7: uniform layers (7a to 7c) or cell elevations (7d).
    if (uniform) {
        arrayio::u1drel(a.delz, title24("DELZ (Z SPACING)"), nlay, in, iout);
        // Without beds DELZCB is set to 0, because the elevation loop below subtracts it for every
        // layer.
        if (ncbl >= 1)
            arrayio::u1drel(a.delzcb, title24("DELZCB (CB THICKNESS)"), nlay, in, iout);
        else
            for (int k = 1; k <= nlay; ++k) a.delzcb[at(k)] = 0.0f;
        arrayio::LineWords w(in, 132, iout);
        const float bottom = w.real();
        static const Format f = Format::compile("(' BOTTOM ELEVATION OF LAYER 1 IS',E13.5)");
        two_blanks(iout);
        write_formatted(iout, f, bottom);
        // Only the bottom of layer 1 is given; the other elevations follow downwards. Bottom 100,
        // DELZ 10 and 20 and a bed of 5 give layer 1 from 110 to 100 and layer 2 from 95 to 75.
        a.zbot[0] = bottom;
        a.ztop[0] = bottom + a.delz[0];
        for (int k = 2; k <= nlay; ++k) {
            // Uses the bottom of the layer above, so the layers must be worked from 2 downwards.
            a.ztop[at(k)] = a.zbot[at(k - 1)] - a.delzcb[at(k - 1)];
            a.zbot[at(k)] = a.ztop[at(k)] - a.delz[at(k)];
        }
    } else {
        for (int k = 1; k <= nlay; ++k) {
            const std::size_t off = static_cast<std::size_t>(layer_cells) * at(k);
            // The file holds no ZTOP array for a layer with LAYCON 1, whose saturated top is the
            // head. Reading one would take the layer's ZBOT data instead.
            if (a.laycon[at(k)] != 1)
                arrayio::u2drel(a.ztop.subspan(off), title24("ZTOP (TOP ELEVATION)"), nrow, ncol, k, in,
                                iout);
            arrayio::u2drel(a.zbot.subspan(off), title24("ZBOT (BOTTOM ELEVATION)"), nrow, ncol, k, in,
                            iout);
        }
    }
}

void read_ibound(const Idat1& d, int in, int iout, int xsection, MainDataArrays& a) {
    const int ncol = d.ncol, nrow = d.nrow, nlay = d.nlay;
    const std::int64_t layer_cells = std::int64_t{ncol} * nrow;
    const std::int64_t nodes = layer_cells * nlay;
    // Record 8: IBOUND, then the zone array and the tracking IBOUND.
    if (xsection == 1) {
        // One array covers all layers of the single row; with NROW 1 its NLAY rows fall exactly on
        // the layers of IBOUND.
        arrayio::u2dint(a.ibound, title24("IBOUND"), nlay, ncol, -1, in, iout);
    } else {
        for (int k = 1; k <= nlay; ++k)
            arrayio::u2dint(a.ibound.subspan(static_cast<std::size_t>(layer_cells) * at(k)),
                            title24("IBOUND"), nrow, ncol, k, in, iout);
    }
    // The whole grid is checked before any value is changed. The limit also means that -v below
    // cannot overflow.
    for (std::int64_t n = 0; n < nodes; ++n) {
        const std::int32_t v = a.ibound[static_cast<std::size_t>(n)];
        if (v > 999 || v < -999)
            stop_listing(iout,
                         {"PELTRAK requires the absolute value of IBOUND to be < 1000", "Stop."});
    }
    for (int k = 1; k <= nlay; ++k) {
        for (std::int64_t c = 0; c < layer_cells; ++c) {
            const std::size_t n = static_cast<std::size_t>(layer_cells * (k - 1) + c);
            const std::int32_t v = a.ibound[n];
            // The magnitude becomes the zone and the sign the activity: -5 gives zone 5 with
            // IBOUND -1, and 5 gives zone 5 with IBOUND 1.
            if (v < 0) {
                a.zone[n] = -v;
                a.ibound[n] = -1;
            } else if (v > 0) {
                a.zone[n] = v;
                a.ibound[n] = 1;
            } else {
                // An inactive cell in a layer with LAYCON above 0 gets zone 1 so that rsetib can
                // make it active for a time step; load_heads switches it off again if its head
                // says it is dry. In other layers zone 0 keeps it inactive.
                a.zone[n] = a.laycon[at(k)] > 0 ? 1 : 0;
            }
        }
    }
}

void read_porosity(const Idat1& d, int in, int iout, MainDataArrays& a) {
    const int ncol = d.ncol, nrow = d.nrow, nlay = d.nlay;
    const std::int64_t layer_cells = std::int64_t{ncol} * nrow;
    // Record 9: porosity of each layer, then of its confining bed.
    for (int k = 1; k <= nlay; ++k) {
        arrayio::u2drel(a.porosity.subspan(static_cast<std::size_t>(layer_cells) * at(k)),
                        title24("POROSITY"), nrow, ncol, k, in, iout);
        // In the file a bed's porosity comes directly after that of its layer, while in the array
        // the beds lie behind all layers.
        const int bed = a.ncon[at(k)];
        if (bed != 0)
            arrayio::u2drel(
                a.porosity.subspan(static_cast<std::size_t>(layer_cells) * at(nlay + bed)),
                title24("CONFINING BED POROSITY"), nrow, ncol, k, in, iout);
    }
}

void read_time_tables(const Idat1& d, int in, int iout, MainDataArrays& a, float& t0) {
    // Records 10 and 11: the time tables of a transient run.
    {
        arrayio::LineWords w(in, 132, iout);
        t0 = w.real();
    }
    static const Format f_t0 = Format::compile("(/' TIME AT BEGINNING OF SIMULATION = ',E14.6)");
    write_formatted(iout, f_t0, t0);
    static const Format f_per = Format::compile(
        "(' PERIOD',I4,':  LENGTH = ',E14.6,'  STEPS =',I4,'  EXPANSION FACTOR =',F6.3)");
    // A 64-bit sum, so large step counts cannot overflow it before the limit is tested.
    std::int64_t steps = 0;
    for (int p = 1; p <= d.nper; ++p) {
        arrayio::LineWords w(in, 132, iout);
        a.steps.perlen[at(p)] = w.real();
        a.steps.nstp[at(p)] = w.integer();
        a.steps.tsmult[at(p)] = w.real();
        write_formatted(iout, f_per, p, a.steps.perlen[at(p)], a.steps.nstp[at(p)],
                        a.steps.tsmult[at(p)]);
        // A period needs at least one step: its steps are what the flow
        // model stored and what every later step count refers to.
        if (a.steps.nstp[at(p)] < 1) {
            // Stopping here also protects the code that uses the counts later, such as the summary
            // loop and the clamping in mdrange.
            static const Format f = Format::compile(
                "(1X,'STRESS PERIOD',I4,' HAS',I11,' TIME STEPS; AT LEAST 1 IS NEEDED. STOP.')");
            stop_reported(platform::format_text(f, p, a.steps.nstp[at(p)]), iout);
        }
        // The run cannot hold more steps than a particle record can number;
        // refused before the time-step summary or any flow is written.
        steps += a.steps.nstp[at(p)];
        if (steps > max_time_steps) {
            static const Format f = Format::compile(
                "(1X,'STRESS PERIODS 1 TO',I6,' HOLD',I11,' TIME STEPS; A RUN HOLDS AT MOST',I6,"
                "'. STOP.')");
            stop_reported(platform::format_text(f, p, steps, max_time_steps), iout);
        }
    }
    text_line(iout, "TIME STEP SUMMARY:");
    static const Format f_step =
        Format::compile("(' PERIOD',I4,' STEP',I4,': DELT =',E14.6,' TIME AT END OF STEP =',E14.6)");
    // The summary starts from t0, whereas read_flow_model_steps adds up its total from 0.
    float time = t0;
    for (int p = 1; p <= d.nper; ++p) {
        // A new StepLengths is made for each period, and next() must be called once per step in
        // order, because it hands out the lengths one after another.
        StepLengths lengths(a.steps.perlen[at(p)], a.steps.nstp[at(p)], a.steps.tsmult[at(p)]);
        for (int s = 1; s <= a.steps.nstp[at(p)]; ++s) {
            const float delt = lengths.next();
            time += delt;
            write_formatted(iout, f_step, p, s, delt, time);
        }
    }
    text_line(iout, "");
}

}  // namespace

void mdread(const Idat1& d, int in, int iout, int xsection, MainDataArrays& a, float& t0) {
    // Comes first because the readers index and cut the spans without checking them again.
    check_array_sizes(d, a);
    // A steady run returns without reading a start time, so it leaves t0 at 0.
    t0 = 0.0f;
    read_layer_codes(d, in, iout, a);
    read_cell_widths(d, in, iout, a);
    read_elevations(d, in, iout, a);
    read_ibound(d, in, iout, xsection, a);
    read_porosity(d, in, iout, a);
    // Needs bed numbers, elevations, IBOUND and porosity together, so it can run only after the
    // last of them is read.
    check_active_cells(d, iout, a);
    if (d.isteady != 0) return;
    read_time_tables(d, in, iout, a, t0);
}

void mdrange(int in, int iout, std::span<const std::int32_t> nstp, int nper, int& first,
             int& last) {
    arrayio::LineWords w(in, 80, iout);
    const int p1 = w.integer();
    const int s1 = w.integer();
    int p2 = w.integer();
    int s2 = w.integer();
    // Clamping looks up nstp by period, so it is done only when the table holds all NPER periods.
    if (nper >= 1 && static_cast<std::size_t>(nper) <= nstp.size()) {
        if (p2 > nper) {
            // An end beyond the last period means the end of the run, whatever step was given.
            // With NSTP 10 and 5, an end of period 9 step 99 becomes period 2 step 5.
            p2 = nper;
            s2 = nstp[at(nper)];
        } else if (p2 >= 1 && s2 > nstp[at(p2)]) {
            // With the same table, period 1 step 50 becomes period 1 step 10. The start of the
            // range is not clamped.
            s2 = nstp[at(p2)];
        }
    }
    // A stress period or time step below 1 names no step of the run.
    if (p1 < 1 || s1 < 1 || p2 < 1 || s2 < 1) {
        stop_reported(" ERROR COMPUTING TIME STEP NUMBER IN ROUTINE <GETSTP>. STOP.", iout);
    }
    // Turns the two pairs into cumulative step numbers: with NSTP 10 and 5, period 1 step 3 is 3
    // and period 2 step 5 is 15. read_flow_model_steps compares its own step count with these.
    getstp(p1, s1, nstp, nper, iout, first);
    getstp(p2, s2, nstp, nper, iout, last);
}

}  // namespace tracker
