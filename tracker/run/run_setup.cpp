/*
 * Carries the set-up dialogue from the main data file to particles that are ready to track. datin
 * fixes the order: file headers first, then the questions, then the bulk of the main data, the
 * reference time, the flows, the starting locations and last the zone edits. Answers collect in
 * RunOptions, which later steps read to choose files, flow source and starting-location routine.
 * The order matters because the output files need the particle format, a transient reference time
 * needs the time tables, and the flows need the reference step.
 */
#include "tracker/run/run_setup.hpp"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrayio/readers.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/main_data.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/base/text_helpers.hpp"
#include "tracker/base/time_steps.hpp"

namespace tracker {
namespace {

using platform::Format;

// The word is fetched anew at each call, so at_keyboard reports the input state of that moment.
int keyinp_word(const Dialogue& dlg, int word) {
    int v = 0;
    dlg.gparam(word, v);
    return v;
}

// 1 while the answers come from the keyboard.
bool at_keyboard(const Dialogue& dlg) { return keyinp_word(dlg, ki_interactive) == 1; }

void prompt_lines(Dialogue& dlg, std::span<const std::string_view> lines) {
    for (std::string_view l : lines) dlg.pkrmpt(l);
}

// Callers pass limit 3 together with a real minimum and maximum, and limit 1 where only the
// minimum is meaningful and the maximum is given as 0, as for zone numbers.
int ask_int(Dialogue& dlg, std::span<const std::string_view> prompt, int limit, int minimum,
            int maximum, std::string_view label) {
    prompt_lines(dlg, prompt);
    std::int32_t v = 0;
    dlg.geti(1, std::span(&v, 1), limit, minimum, maximum, label);
    return v;
}

// Both uses ask for a fraction, with limit 3 and the range 0 to 1.
float ask_real(Dialogue& dlg, std::span<const std::string_view> prompt, int limit, float minimum,
               float maximum, std::string_view label) {
    prompt_lines(dlg, prompt);
    float v = 0.0f;
    dlg.getr(1, std::span(&v, 1), limit, minimum, maximum, label);
    return v;
}

// A value and its time conversion factor; the run uses their product.
float ask_time(Dialogue& dlg, std::string_view prompt, std::string_view label) {
    dlg.pkrmpt(prompt);
    std::array<float, 2> v{};
    dlg.getr(2, v, 0, 0.0f, 0.0f, label);
    // An answer of 10 with the factor 365.25 is kept as 3652.5; the two parts are not stored
    // separately.
    return v[0] * v[1];
}

// Only an answer of exactly 1 counts as yes.
bool ask_yes(Dialogue& dlg, std::string_view prompt, std::string_view label) {
    int answer = 0;
    dlg.yesno(prompt, answer, label);
    return answer == 1;
}

// An empty string counts as blank too, because no character other than a blank is found in it.
bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Removes trailing blanks only. Names from the name file are padded to 80 characters, so a slot
// that was never given a name comes out empty, which the callers take as "no name".
std::string trimmed(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// Reads the first line of a package file (up to 132 characters) and its
// words: codes 2 (integer) or 3 (real), one per word.
void first_line_words(int iout, int unit, std::span<const int> codes, std::span<int> ints,
                      std::span<float> reals) {
    std::string line = platform::units().read_line(unit);
    if (line.size() > 132) line.resize(132);
    // The text is one character longer than the longest line kept, because the word reader blanks
    // the last character it scans; without the spare blank a full line of 132 characters would
    // lose its end.
    line.resize(133, ' ');
    int icol = 1;
    for (std::size_t w = 0; w < codes.size(); ++w) {
        int istart = 0, istop = 0, n = 0;
        float r = 0.0f;
        // icol carries the scan position from one word to the next, so the codes must follow the
        // order of the words on the line. Both ints and reals are filled for each word, and the
        // caller picks the one that matches the code; both spans must be at least as long as
        // codes.
        arrayio::urword(line, icol, istart, istop, codes[w], n, r, iout, unit);
        ints[w] = n;
        reals[w] = r;
    }
}

// A unit number above zero in iunit marks a package whose file is present. Each such file moves
// past its first line here, even where none of the words is kept, as for the wells.
void package_first_lines(int iout, Idat2& idat2, RunArrays& a) {
    const Iunit& iu = a.iunit;
    std::array<int, 7> n{};
    std::array<float, 7> r{};
    static constexpr std::array<int, 3> three_ints{2, 2, 2};
    static constexpr std::array<int, 1> one_int{2};
    static constexpr std::array<int, 7> stream{2, 3, 3, 3, 3, 3, 2};
    if (iu[ft_rch] > 0) {
        first_line_words(iout, iu[ft_rch], three_ints, n, r);
        // The first word goes to slot 2 and the third to slot 0; evapotranspiration below uses
        // slots 3 and 1 in the same way, so the two packages do not overwrite each other.
        idat2.values[2] = n[0];
        idat2.values[0] = n[2];
    }
    if (iu[ft_wel] > 0) first_line_words(iout, iu[ft_wel], one_int, n, r);
    if (iu[ft_evt] > 0) {
        first_line_words(iout, iu[ft_evt], three_ints, n, r);
        idat2.values[3] = n[0];
        idat2.values[1] = n[2];
    }
    for (FileType t : {ft_riv, ft_drn, ft_ghb})
        if (iu[t] > 0) first_line_words(iout, iu[t], one_int, n, r);
    if (iu[ft_str] > 0) {
        first_line_words(iout, iu[ft_str], stream, n, r);
        // The stream control values are the last four words of the STR list.
        if (a.lists.str.size() < 4)
            throw std::invalid_argument("datin: the STR list has no room for its control values");
        // Words 2 to 5 of the line, the reals r[1] to r[4], go to the end of the list. With a list
        // of 20 words, base is 16 and elements 16 to 19 are filled.
        const std::size_t base = a.lists.str.size() - 4;
        for (std::size_t v = 0; v < 4; ++v) a.lists.str[base + v] = r[v + 1];
    }
}

// Opens a file whose name comes from the name file, or else is asked (not
// recorded) and recorded once it is open, so that a replay gets the name
// that worked.
void open_named_or_asked(Dialogue& dlg, const Idat1& d, const Dfnams& dfnams, int unit,
                         Deferred slot, std::string_view prompt, std::string_view label, int kind) {
    const int iout = d.iulist;
    const int batch = at_keyboard(dlg) ? 0 : 1;
    std::string name = trimmed(dfnams[slot]);
    // A name given in the name file wins: nothing is asked, and nothing is recorded for a replay.
    if (!name.empty()) {
        opnfil(unit, name, kind, iout, batch);
        return;
    }
    dlg.pkrmpt(prompt);
    dlg.getstr(name, -1, label);
    opnfil(unit, name, kind, iout, batch);
    dlg.putstr(name);
}

// A steady run gets fixed values and leaves early. A transient run gets either a stress period and
// time step or a simulation time; the missing half is worked out by reference_time once the time
// tables are read. In both cases stop_time keeps its default from RunOptions unless the user asks
// for a limit.
void reference_and_stop_time(Idat1& d, const Dfnams& dfnams, Dialogue& dlg, RunOptions& o) {
    if (d.isteady == 1) {
        // This changes the run's own idat1, so later steps that read nper from it see a single
        // stress period.
        d.nper = 1;
        o.flow_option = 1;
        o.ref_kper = 1;
        o.ref_kstp = 1;
        o.tref = 0.0f;
        o.t0 = 0.0f;
        if (ask_yes(dlg, "DO YOU WANT TO STOP COMPUTING PATHS AFTER A SPECIFIED LENGTH OF TIME ?",
                    "2.1.41"))
            o.stop_time = ask_time(
                dlg, "ENTER: MAXIMUM TRACKING TIME & TIME UNITS CONVERSION FACTOR", "2.1.30");
        return;
    }

    static constexpr std::array<std::string_view, 4> q3{
        "DEFINE A REFERENCE TIME FOR RELEASING PARTICLES ...", "  SELECT AN OPTION:",
        "     1 = SPECIFY BY ENTERING A STRESS PERIOD AND TIME STEP",
        "     2 = SPECIFY BY ENTERING A VALUE OF SIMULATION TIME"};
    const int option = ask_int(dlg, q3, 3, 1, 2, "2.1.2A");
    if (option == 2) {
        o.tref =
            ask_time(dlg, "  ENTER: REFERENCE TIME  &  TIME UNITS CONVERSION FACTOR", "2.1.31");
        // Zeros mark the period and step as not known yet; reference_time tests for values of at
        // least 1 to tell which way the user chose.
        o.ref_kper = 0;
        o.ref_kstp = 0;
    } else {
        // A stress period or time step below 1 would leave the reference
        // time undefined: such answers are asked again.
        static constexpr std::array<std::string_view, 1> q5{"  ENTER: STRESS PERIOD & TIME STEP"};
        std::array<std::int32_t, 2> ps{};
        dlg.ask_checked(q5, 2, ps, "2.1.2", [](std::span<std::int32_t> v) -> std::string {
            if (v[0] < 1) return "STRESS PERIOD = " + std::to_string(v[0]) + " IS BELOW 1";
            if (v[1] < 1) return "TIME STEP = " + std::to_string(v[1]) + " IS BELOW 1";
            return {};
        });
        o.ref_kper = ps[0];
        o.ref_kstp = ps[1];
        static constexpr std::array<std::string_view, 2> q6{
            "  ENTER: RELATIVE TIME WITHIN TIME STEP", "         (VALUE FROM 0 TO 1)"};
        o.ref_relative = ask_real(dlg, q6, 3, 0.0f, 1.0f, "2.1.32");
    }
    if (ask_yes(dlg, "STOP COMPUTING PATHS AT A SPECIFIED VALUE OF TRACKING TIME ?", "2.1.42"))
        o.stop_time =
            ask_time(dlg, "ENTER: MAXIMUM TRACKING TIME & TIME UNITS CONVERSION FACTOR", "2.1.33");
    static constexpr std::array<std::string_view, 4> q9{
        "SPECIFY AN OPTION FOR READING HEAD AND FLOW RATE DATA:",
        "  1 = READ STANDARD GRUNDEL UNFORMATTED FILES & GENERATE A",
        "      COMPOSITE BUDGET FILE", "  2 = READ FROM AN EXISTING COMPOSITE BUDGET FILE"};
    // Answer 1 becomes flow option 3 and answer 2 stays 2, because option 1 already stands for the
    // steady run set above.
    o.flow_option = ask_int(dlg, q9, 3, 1, 2, "2.1.3") == 1 ? 3 : 2;
    o.cbf_name = dfnams[Deferred::cbf];
    // A name from the name file suppresses the question. The file is not opened here; its name is
    // kept, cut to 80 characters, and passed on when the flows are loaded.
    if (blank(o.cbf_name)) {
        dlg.pkrmpt("ENTER A NAME FOR THE COMPOSITE BUDGET FILE (CBF):");
        dlg.getstr(o.cbf_name, 0, "2.1.36");
    }
    o.cbf_name = trimmed(o.cbf_name);
    if (o.cbf_name.size() > 80) o.cbf_name.resize(80);
}

void run_options(const Idat1& d, const Dfnams& dfnams, Dialogue& dlg, RunOptions& o) {
    static constexpr std::array<std::string_view, 4> q11{
        "SELECT THE OUTPUT MODE:", "    1 = ENDPOINTS", "    2 = PATHLINE", "    3 = TIME SERIES"};
    // The answer is stored less one: 0 is endpoints, 1 is pathline and 2 is time series. The later
    // tests on output_mode use these values, not the numbers shown in the menu.
    o.output_mode = ask_int(dlg, q11, 3, 1, 3, "2.1.6") - 1;
    // Time points are always on for time series, a choice for pathlines, and off for endpoints.
    o.tp_flag = 0;
    if (o.output_mode == 2) o.tp_flag = 1;
    if (o.output_mode == 1)
        o.tp_flag =
            ask_yes(dlg, "DO YOU WANT TO COMPUTE LOCATIONS AT SPECIFIC POINTS IN TIME ?", "2.1.43")
                ? 1
                : 0;
    if (o.tp_flag == 1) {
        static constexpr std::array<std::string_view, 3> q13{
            "HOW SHOULD POINTS IN TIME BE SPECIFIED ?", "    1 = WITH A CONSTANT TIME INTERVAL",
            "    2 = VALUES OF TIME POINTS ARE READ FROM A FILE"};
        // Stored less one as well: 0 means a constant interval, which needs the interval and a
        // maximum count, and 1 means the points come from a file.
        o.tp_mode = ask_int(dlg, q13, 3, 1, 2, "2.1.7") - 1;
        if (o.tp_mode == 1) {
            open_named_or_asked(dlg, d, dfnams, d.iutime, Deferred::time,
                                "ENTER THE NAME OF THE DATA FILE:", "2.1.38", 1);
        } else {
            o.tp_interval =
                ask_time(dlg, "ENTER: TIME INTERVAL & TIME UNITS CONVERSION FACTOR", "2.1.34");
            static constexpr std::array<std::string_view, 1> q16{
                "ENTER THE MAXIMUM NUMBER OF TIME POINTS ALLOWED"};
            o.tp_max = ask_int(dlg, q16, 1, 0, 0, "2.1.8");
        }
    }

    static constexpr std::array<std::string_view, 3> q17{
        "HOW ARE STARTING LOCATIONS TO BE ENTERED?", "    1 = FROM AN EXISTING DATA FILE",
        "    2 = ARRAYS OF PARTICLES WILL BE GENERATED INTERNALLY"};
    // This answer is kept as typed, 1 or 2, unlike the menu answers around it that are lowered by
    // one.
    o.start_option = ask_int(dlg, q17, 3, 1, 2, "2.1.9");
    o.store = 0;
    if (o.start_option == 1) {
        open_named_or_asked(dlg, d, dfnams, d.iuloc, Deferred::locations,
                            "ENTER NAME OF DATA FILE CONTAINING STARTING LOCATIONS:", "2.1.39", 1);
    } else if (ask_yes(dlg,
                       "DO YOU WANT TO STORE INTERNALLY-GENERATED STARTING LOCATIONS ON DISK ?",
                       "2.1.44")) {
        // The unit for starting locations serves one purpose per run: reading an existing file in
        // the branch above, or storing generated locations here. The name is recorded only after
        // opnfil has returned.
        o.store = 1;
        dlg.pkrmpt("ENTER A FILE NAME:");
        std::string name;
        dlg.getstr(name, -1, "2.1.40");
        int unit = d.iuloc;
        opnfil(unit, name, 2, d.iulist, at_keyboard(dlg) ? 0 : 1);
        dlg.putstr(name);
    }

    static constexpr std::array<std::string_view, 3> q21{
        "IN WHICH DIRECTION SHOULD PARTICLES BE TRACKED?",
        "    1 = FORWARD IN THE DIRECTION OF FLOW", "    2 = BACKWARDS TOWARD RECHARGE LOCATIONS"};
    // 0 is forward and 1 is backward.
    o.direction = ask_int(dlg, q21, 3, 1, 2, "2.1.10") - 1;

    static constexpr std::array<std::string_view, 4> q22{
        "HOW SHOULD PARTICLES BE TREATED WHEN THEY ENTER CELLS WITH INTERNAL SINKS ?",
        "    1 = PASS THROUGH WEAK SINK CELLS", "    2 = STOP AT WEAK SINK CELLS",
        "    3 = STOP AT WEAK SINK CELLS THAT EXCEED A SPECIFIED STRENGTH"};
    // 0 passes through weak sinks, 1 stops at them, and 2 compares with a strength that is asked
    // next.
    o.weak_sink_option = ask_int(dlg, q22, 3, 1, 3, "2.1.11") - 1;
    o.weak_sink_strength = 0.99f;
    if (o.weak_sink_option == 2) {
        static constexpr std::array<std::string_view, 3> q23{
            "ENTER A NUMBER BETWEEN 0 AND 1:",
            "    (0.0 => NONE OF THE INFLOW TO THE CELL IS DISCHARGED TO INTERNAL SINKS)",
            "    (1.0 => ALL INFLOW TO THE CELL IS DISCHARGED TO INTERNAL SINKS)"};
        o.weak_sink_strength = ask_real(dlg, q23, 3, 0.0f, 1.0f, "2.1.35");
        // The strength never exceeds 0.99, which is also the value used when none is asked: an
        // answer of 1.0 becomes 0.99, while 0.5 stays as it is.
        if (o.weak_sink_strength >= 0.99f) o.weak_sink_strength = 0.99f;
    }

    // Zero means that no stopping zone is set. It cannot be confused with a real choice, since
    // zone numbers are asked with a minimum of 2, and datin uses it to decide whether to offer the
    // zone edits.
    o.stop_zone = 0;
    o.endpoint_filter = 0;
    if (ask_yes(dlg, "DO YOU WANT TO STOP PARTICLES WHENEVER THEY ENTER ONE SPECIFIC ZONE ?",
                "2.1.45")) {
        static constexpr std::array<std::string_view, 1> q25{
            "ENTER THE ZONE NUMBER (MUST BE > 1):"};
        o.stop_zone = ask_int(dlg, q25, 1, 2, 0, "2.1.12");
        if (o.output_mode == 0) {
            static const Format zone_line = Format::compile("(8X,'TERMINATING IN ZONE ',I3)");
            std::string last = platform::format_text(zone_line, o.stop_zone);
            // The formatted line may end in a line break, which must go before the text serves as
            // one prompt line.
            if (!last.empty() && last.back() == '\n') last.pop_back();
            // Unlike the other menus this one is built at each call, because its last line holds
            // the zone number. It only views the text in last, which must live until the question
            // has been asked.
            const std::array<std::string_view, 4> q26{
                "SPECIFY WHICH ENDPOINTS TO RECORD:",
                "   1 = ENDPOINT DATA RECORDED FOR ALL PARTICLES",
                "   2 = ENDPOINT DATA RECORDED ONLY FOR PARTICLES", last};
            o.endpoint_filter = ask_int(dlg, q26, 3, 1, 2, "2.1.13") - 1;
        }
    }
}

// ENDPOINT always, PATHLINE in output mode 1, TIME-SERIES in mode 2; each
// existing-or-new, unformatted for format 2.
void open_particle_files(const Idat1& d, const Dfnams& dfnams, const Dialogue& dlg,
                         const RunOptions& o) {
    struct File {
        FileType type;
        Deferred slot;
        int unit;
        bool wanted;
    };
    const std::array<File, 3> files{{{ft_endpoint, Deferred::endpoint, d.iuend, true},
                                     {ft_pathline, Deferred::pathline, d.iupath, o.output_mode == 1},
                                     {ft_timeseries, Deferred::timeseries, d.iutser,
                                      o.output_mode == 2}}};
    // Names come from the name file or the defaults and are never asked. Both the default name and
    // the sign of the unit depend on particle_format, so this must run after mdopts has set it.
    for (const File& f : files) {
        if (!f.wanted) continue;
        std::string name = trimmed(dfnams[f.slot]);
        if (name.empty()) name = particle_file_default_name(f.type, o.particle_format);
        // A negative unit number asks opnfil for an unformatted file: unit 12 is passed as -12 in
        // format 2.
        int unit = o.particle_format == 2 ? -f.unit : f.unit;
        opnfil(unit, name, 4, d.iulist, at_keyboard(dlg) ? 0 : 1);
    }
}

// Completes the half of the reference time that the user did not give. From a period and step it
// gets the absolute time through getabt; from an absolute time it gets the period and step through
// getps. Both need the time tables, so mdread must have run.
void reference_time(const Idat1& d, const RunArrays& a, RunOptions& o) {
    if (o.ref_kper >= 1 && o.ref_kstp >= 1) {
        // A step outside the time tables is reported when the flows are
        // loaded; TREF keeps its value until then.
        int error = 0;
        float t = o.tref;
        getabt(a.steps, o.ref_relative, o.t0, t, o.ref_kper, o.ref_kstp, error);
        if (error == 0) o.tref = t;
    } else {
        // The entered simulation time goes into getps through ref_relative, so tref itself stays
        // unchanged for the report below, where ref_relative is printed as the time within the
        // step.
        o.ref_relative = o.tref;
        int error = 0;
        getps(a.steps.perlen, a.steps.nstp, a.steps.tsmult, d.nper, o.ref_relative, o.t0,
              o.ref_kper, o.ref_kstp, error);
        // Here an error ends the run at once, because no period and step are available for loading
        // the flows.
        if (error != 0) {
            stop_reported("SPECIFIED STARTING TIME IS OUT OF RANGE. STOP. ", d.iulist);
        }
    }
    // Lines of blanks are written as one blank.
    static const Format f = Format::compile(
        "(' '/' REFERENCE TIME DATA:'/5X,'STRESS PERIOD =',I4/5X,'TIME STEP =',I4/"
        "5X,'RELATIVE TIME WITHIN TIME STEP = ',F7.5/5X,'ABSOLUTE REFERENCE TIME = ',E13.5/' ')");
    if (d.iulist > 0 && platform::units().is_connected(d.iulist))
        platform::write_formatted(d.iulist, f, o.ref_kper, o.ref_kstp, o.ref_relative, o.tref);
}

// The services are supplied by the caller of datin. An unset one is a programming error, so it
// throws instead of stopping the run with a message to the user.
void load_flow_field(RunContext& run, RunArrays& a, const RunOptions& o, const DatinServices& s) {
    if (!s.load_flows) throw std::logic_error("datin: no flow loading connected");
    s.load_flows(run, a, o.ref_kper, o.ref_kstp, o.flow_option, o.cbf_name);
}

void scratch_file(const Idat1& d, const DatinServices& s) {
    // The record length must divide the particle record evenly. If a record had 64 bytes, 4 would
    // pass and 24 would stop the run with remainder 16. Testing for values below 1 first keeps a
    // zero length from reaching the remainder.
    if (d.irecl != 1 && (d.irecl < 1 || particle_record_bytes % d.irecl != 0)) {
        stop_reported("RECORD LENGTH NOT EQUAL TO EVEN MULTIPLE OF 2. STOP.", d.iulist);
    }
    if (!s.open_scratch) throw std::logic_error("datin: no particle scratch file connected");
    s.open_scratch(d.iuscr);
}

void starting_locations(RunContext& run, RunArrays& a, RunOptions& o, const DatinServices& s) {
    // The count starts at zero before the chosen routine runs, and that routine receives the
    // options so that it can update them.
    o.particle_count = 0;
    const auto& hook = o.start_option == 1 ? s.read_locations : s.generate_locations;
    if (!hook) throw std::logic_error("datin: no starting-location routine connected");
    hook(run, a, o);
}

void zone_edits(const Idat1& d, Dialogue& dlg, RunArrays& a) {
    const int ncol = d.ncol, nrow = d.nrow, nlay = d.nlay;
    auto zone_at = [&](int j, int i, int k) -> std::int32_t& {
        // Indices start at 1, and J runs fastest, then I, then K. With 10 columns and 5 rows, J =
        // 3, I = 2, K = 2 gives (1 * 5 + 1) * 10 + 2 = 62.
        return a.zone[(static_cast<std::size_t>(k - 1) * nrow + (i - 1)) * ncol + (j - 1)];
    };
    // All bounds are inclusive, so equal bounds select a single cell. Cells whose code is 0 keep
    // it, and as new codes are asked with a minimum of 1, an edit neither revives such a cell nor
    // makes a new one.
    auto set_box = [&](int j1, int j2, int i1, int i2, int k1, int k2, int code) {
        for (int k = k1; k <= k2; ++k)
            for (int i = i1; i <= i2; ++i)
                for (int j = j1; j <= j2; ++j)
                    if (zone_at(j, i, k) != 0) zone_at(j, i, k) = code;
    };
    static constexpr std::array<std::string_view, 1> new_code{"ENTER THE NEW ZONE CODE:"};
    if (!ask_yes(dlg, "DO YOU WANT TO CHANGE ANY OF THE ZONE CODES IN THE IBOUND ARRAY ?",
                 "2.1.54"))
        return;
    // Each change is applied before the next is asked, so where two regions overlap the later code
    // wins.
    do {
        static constexpr std::array<std::string_view, 4> kinds{
            "WHAT TYPE OF CHANGE DO YOU WANT TO MAKE ?", "   1 = CHANGE AN ENTIRE LAYER",
            "   2 = CHANGE AN INDIVIDUAL CELL", "   3 = CHANGE ALL CELLS IN A SUBREGION OF THE GRID"};
        const int kind = ask_int(dlg, kinds, 3, 1, 3, "2.1.23");
        if (kind == 1) {
            static constexpr std::array<std::string_view, 1> q{"ENTER THE LAYER NUMBER:"};
            const int k = ask_int(dlg, q, 3, 1, nlay, "2.1.24");
            const int code = ask_int(dlg, new_code, 1, 1, 0, "2.1.25");
            set_box(1, ncol, 1, nrow, k, k, code);
        } else if (kind == 2) {
            static constexpr std::array<std::string_view, 1> q{"ENTER THE CELL INDICES:  J  I  K"};
            std::array<std::int32_t, 3> c{};
            // The axes are checked in the order J, I, K, and the message names the first one
            // outside the grid; an empty text accepts the answer.
            dlg.ask_checked(q, 3, c, "2.1.26", [&](std::span<std::int32_t> v) -> std::string {
                if (v[0] < 1 || v[0] > ncol) return outside_grid("J", v[0], 1, ncol);
                if (v[1] < 1 || v[1] > nrow) return outside_grid("I", v[1], 1, nrow);
                if (v[2] < 1 || v[2] > nlay) return outside_grid("K", v[2], 1, nlay);
                return {};
            });
            const int code = ask_int(dlg, new_code, 1, 1, 0, "2.1.27");
            set_box(c[0], c[0], c[1], c[1], c[2], c[2], code);
        } else {
            static constexpr std::array<std::string_view, 2> q{
                "DEFINE THE SUBREGION BY ENTERING THE MINIMUM AND MAXIMUM J,I,K COORDINATES.",
                "  ENTER:  MINIMUM J, MAXIMUM J, MINIMUM I, MAXIMUM I, MINIMUM K, MAXIMUM K"};
            std::array<std::int32_t, 6> b{};
            dlg.ask_checked(q, 6, b, "2.1.28", [&](std::span<std::int32_t> v) -> std::string {
                // A maximum outside the grid means the whole extent.
                const std::array<int, 3> size{ncol, nrow, nlay};
                static constexpr std::array<const char*, 3> names{"MINIMUM J", "MINIMUM I",
                                                                  "MINIMUM K"};
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    // Each axis holds its minimum at 2 * axis and its maximum right after it. The
                    // maximum is corrected in place through v: with 20 columns, a maximum J of 0
                    // or 25 becomes 20. A minimum outside the grid is refused instead.
                    std::int32_t& hi = v[2 * axis + 1];
                    if (hi < 1 || hi > size[axis]) hi = size[axis];
                    const std::int32_t lo = v[2 * axis];
                    if (lo < 1 || lo > size[axis])
                        return outside_grid(names[axis], lo, 1, size[axis]);
                }
                return {};
            });
            const int code = ask_int(dlg, new_code, 1, 1, 0, "2.1.29");
            set_box(b[0], b[1], b[2], b[3], b[4], b[5], code);
        }
    } while (ask_yes(dlg, "DO YOU WANT TO CHANGE SOME MORE ZONE CODES ?", "2.1.55"));
}

}  // namespace

// Format 2 adds an ending, so pathlines go to "pathline" or "pathline.bin". Types other than the
// three particle outputs throw.
std::string particle_file_default_name(FileType type, int format) {
    std::string name;
    switch (type) {
        case ft_endpoint: name = "endpoint"; break;
        case ft_pathline: name = "pathline"; break;
        case ft_timeseries: name = "timesers"; break;
        default: throw std::invalid_argument("not a particle output file type");
    }
    if (format == 2) name += ".bin";
    return name;
}

void datin(RunContext& run, RunArrays& a, RunOptions& o, const DatinServices& services) {
    Dialogue& dlg = run.dialogue;
    Idat1& d = run.idat1;
    const int iout = d.iulist;
    // Clears whatever the caller left in the options, so that questions which are skipped leave
    // their defaults.
    o = RunOptions{};

    mdhead(d, iout);
    package_first_lines(iout, run.idat2, a);
    reference_and_stop_time(d, run.dfnams, dlg, o);
    run_options(d, run.dfnams, dlg, o);
    if (d.ibatch == 0)
        platform::units().write_line(platform::screen_unit, "READING AND PROCESSING INPUT DATA...");

    // Must come before the output files are opened and before mdread, since it supplies the
    // particle format for the former and the cross-section flag for the latter.
    mdopts(d.iumain, iout, d.nrow, o.xsection, o.particle_format);
    open_particle_files(d, run.dfnams, dlg, o);

    // These are the run's own views gathered for one call, so what mdread stores through them is
    // at once visible in a.
    MainDataArrays m{a.laycon, a.ncon, a.delr, a.delc,   a.xf,   a.yf,       a.delz,
                     a.delzcb, a.ztop, a.zbot, a.ibound, a.zone, a.porosity, a.steps};
    float t0 = 0.0f;
    mdread(d, d.iumain, iout, o.xsection, m, t0);
    // A steady run keeps the zero times set earlier, and the t0 from mdread is not used.
    if (d.isteady != 1) {
        o.t0 = t0;
        reference_time(d, a, o);
    }

    // The flows are loaded for the reference period and step, which are settled only now.
    load_flow_field(run, a, o, services);
    scratch_file(d, services);
    starting_locations(run, a, o, services);
    // Only a run with a stopping zone is offered the edits. They come last, so the flow loading
    // and the starting locations have already run with the zone codes as read.
    if (o.stop_zone != 0) zone_edits(d, dlg, a);
}

}  // namespace tracker
