/*
 * Carries one run of the converter from its start-up names to a finished coverage and then stops
 * the process. A single KorvelinRun gathers the results step by step: names first, then file
 * slots, grid sizes and parameters, so each step relies on the ones before it. The listing is
 * opened ahead of everything else because the later steps report on it. Errors do not travel back
 * up as return values; the step that meets one calls a function that never returns. Which ending
 * is called decides whether the command scripts stay on disk.
 */
#include "converter/run/main_program.hpp"

#include <array>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/discretization.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/framework/parameters_file.hpp"
#include "converter/framework/parameter_menus.hpp"
#include "converter/framework/master_array.hpp"
#include "converter/run/coverage_run.hpp"
#include "converter/run/listing.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::units;
constexpr int screen = platform::screen_unit;
constexpr int keyboard = platform::keyboard_unit;
// Differs from listing unit 81, which is already open while the command file is read.
constexpr int command_unit = 80;

// Shared by the listing and the screen banner. Both pad each line to 80 columns before closing it
// with "*C", so new text has to fit that width.
const std::array<std::string_view, 6> notice = {
    "  KORVELIN turns the files of a GRUNDEL model and the particle files of PELTRAK",
    "  into the source files of GIS coverages: GENERATE geometry, attribute tables,",
    "  item definitions and GIS command scripts.",
    "",
    "  Lengths are in model units unless the coverage parameters scale them.",
    "  This program is provided as is, without warranty of any kind.",
};

// Needs `lu` to be open already. The same banner is written twice because the two outputs differ
// in indentation and rule width.
void write_banner(int lu) {
    const std::string l10(10, ' ');
    // The four frame marks come on top of `n`: 80 fill characters give a line of 84, the same
    // width as a notice line padded to 80, and 75 give 79, or 80 columns with the leading blank
    // used on the screen.
    auto framed = [](char c, std::size_t n) { return "C*" + std::string(n, c) + "*C"; };
    // Listing.
    write_text(lu, "0" + l10 + std::string(85, '*'));
    write_text(lu, std::string(40, ' ') + "TALVERN ");
    write_rule(lu);
    write_text(lu, std::string(35, ' ') + "KORVELIN 2000 -- GRUNDEL/PELTRAK GIS PACKAGE");
    write_rule(lu);
    write_text(lu, std::string(40, ' ') + version_line());
    write_rule(lu, '*');
    write_text(lu, l10 + framed('=', 80));
    write_text(lu, l10 + framed(':', 80));
    for (std::string_view n : notice) write_text(lu, l10 + "C*" + padded(n, 80) + "*C");
    write_text(lu, l10 + framed(' ', 80));
    write_text(lu, l10 + framed(':', 80));
    write_text(lu, l10 + framed('=', 80));
    // Screen.
    write_text(screen, " " + std::string(79, '*'));
    write_text(screen, std::string(30, ' ') + "TALVERN ");
    write_text(screen, " " + std::string(79, '-'));
    write_text(screen, std::string(21, ' ') + "KORVELIN 2000 -- GRUNDEL/PELTRAK GIS PACKAGE");
    write_text(screen, " " + std::string(79, '-'));
    write_text(screen, std::string(30, ' ') + version_line());
    write_text(screen, " " + std::string(79, '-'));
    write_text(screen, " " + framed('=', 75));
    write_text(screen, " " + framed(':', 75));
    for (std::string_view n : notice) write_text(screen, " C*" + padded(n, 80) + "*C");
    write_text(screen, " " + framed(':', 75));
    write_text(screen, " " + framed(':', 75));
    write_text(screen, " " + framed('=', 75));
}

// Path A: the abnormal end that leaves the command scripts in place.
[[noreturn]] void abnormal_end() {
    static const std::string line = " Abnormal Termination of Korvelin_Program";
    write_after_blank_lines(screen, 2, line);
    // A failure can come before the listing is open, for instance when its own re-creation fails,
    // and then only the screen gets the message.
    if (units().is_connected(listing_unit)) write_after_blank_lines(listing_unit, 2, line);
    platform::stop_run();
}

// Path B: a called routine failed; the command scripts are deleted first.
[[noreturn]] void failed() {
    // The second script is deleted only if deleting the first returned 0; the run stops in either
    // case.
    if (delete_file(command_file) == 0) delete_file(section_script);
    abnormal_end();
}

// The normal end: the listing is closed and the run stops.  A listing whose
// last lines could not be written (a full disk, a file-size limit) is a
// failed step like any other: after the file service's own lines the run
// ends abnormally.
[[noreturn]] void normal_end() {
    if (close_file(listing_name) != 0) failed();
    platform::stop_run();
}

// Reports a start-up error on the screen and, if `lu` is connected, on the listing too. It does
// not end the run; the caller picks the ending that suits its path.
void both(int lu, std::string_view line) {
    write_after_blank_lines(screen, 2, line);
    if (units().is_connected(lu)) write_after_blank_lines(lu, 2, line);
}

// Quotes only the first word of `name`, since a console answer may hold more text behind it. The
// caller still has to end the run.
void refuse_coverage_name(int lu, std::string_view name) {
    both(lu, " Coverage name " + first_word(name) +
                 " may hold only letters, digits, '_' and '-', and may not begin with '-'");
}

// One keyboard answer, cut to 256 characters; false at the end of input or
// on a read error.
bool answer(std::string& text) {
    try {
        if (!units().try_read_line(keyboard, text)) return false;
    } catch (const platform::IoError&) {
        // A read error looks the same as end of input to the callers, which end the run on either.
        return false;
    }
    // The size test matters because resize would lengthen a shorter answer with null characters.
    if (text.size() > name_length) text.resize(name_length);
    return true;
}

bool exists(const std::string& name) { return units().inquire(name).exists; }

// The start-up names from the command string file, which is then deleted.
void names_from_command_file(KorvelinRun& run) {
    write_text(screen, " .Parsing Korvelin argument string...");
    std::string file(command_file);
    int unit = command_unit, kind = 1, prompt = 1;
    if (open_file(unit, file, kind, prompt) != 0) failed();
    std::string record;
    // Two flags keep a read error apart from an empty file. Both end in failed(), but the message
    // names the cause.
    bool got = false, unreadable = false;
    try {
        got = units().try_read_line(unit, record);
    } catch (const platform::IoError&) {
        unreadable = true;
    }
    if (unreadable || !got) {
        both(run.lu, (unreadable ? std::string(" Unable to read Korvelin command string from file ")
                                 : std::string(" End-of-file; Missing Korvelin command string in file ")) +
                         first_word(file));
        failed();
    }
    // The file goes before its text is checked, so a refused command string is not picked up
    // again: the next start finds no command file and asks on the console.
    if (close_file(file) != 0 || delete_file(file) != 0) failed();

    StartNames names;
    // The three refusals need no break because failed() never returns. The run's fields are set
    // only after `ok`.
    switch (split_command_string(record, names)) {
        case CommandString::ok: break;
        case CommandString::blank:
            both(run.lu, " Missing Korvelin command string in file " + first_word(file));
            failed();
        case CommandString::no_separator:
            both(run.lu, " Unable to read Korvelin command string from file " + first_word(file));
            failed();
        case CommandString::bad_coverage:
            refuse_coverage_name(run.lu, names.coverage);
            failed();
    }
    run.coverage = names.coverage;
    run.name_file = names.name_file;
    run.parameters_file = names.parameters_file;
    run.parameters_flag = names.parameters_flag;
}

// The start-up names from the three console questions.
void names_from_console(KorvelinRun& run) {
    std::string text;
    write_text(screen, " Enter the name of the GIS output that will  be created by KORVELIN");
    // An answer that starts with a blank counts as no answer. Console errors end through
    // abnormal_end, which leaves existing command scripts alone, while errors in the command file
    // go through failed().
    if (!answer(text) || text.empty() || text[0] == ' ') abnormal_end();
    if (!valid_coverage_name(first_word(text))) {
        refuse_coverage_name(run.lu, text);
        abnormal_end();
    }
    run.coverage = first_word(text);

    // Only a name that does not exist is asked for again; an empty answer or the end of input
    // stops the run.
    for (;;) {
        write_text(screen, " Enter the name of the KORVELIN NAME file");
        if (!answer(text) || text.empty() || text[0] == ' ') abnormal_end();
        if (exists(text)) break;
        write_text(screen, " KORVELIN NAME file " + first_word(text) + " " + " does not exist");
    }
    // The whole answer is kept, so a name typed here may contain blanks, whereas in a command
    // string the first blank ends it.
    run.name_file = trimmed(text);

    for (;;) {
        write_text(screen, " Enter the name of the optional KORVELIN batch file");
        if (!answer(text)) abnormal_end();
        // Here an empty answer is a valid choice: it selects the menus, with flag 0. Only the end
        // of input or a read error stops the run.
        if (text.empty() || text[0] == ' ') {
            run.parameters_file = std::string(menus_parameters_file);
            run.parameters_flag = 0;
            return;
        }
        if (exists(text)) break;
        write_text(screen, " KORVELIN BATCH file " + first_word(text) + " " + " does not exist");
    }
    run.parameters_file = trimmed(text);
    run.parameters_flag = 1;
}

}  // namespace

// Compares with explicit character ranges, so the result does not depend on the locale and
// accented letters are refused. "a-1" passes; "-a" and the empty name do not.
bool valid_coverage_name(std::string_view name) {
    if (name.empty() || name[0] == '-') return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

// Cuts words off the front of `s` one at a time. "grid korvelin.nam grid.pmr" gives these three
// names and flag 1; without the last word the flag is 0. On a result other than `ok`, `names` may
// be partly filled and should not be used.
CommandString split_command_string(std::string_view record, StartNames& names) {
    // Padding puts a blank behind the last word of any shorter record, so the searches below find
    // an end for it.
    std::string s = padded(record, command_length);
    const std::size_t start = s.find_first_not_of(' ');
    if (start == std::string::npos) return CommandString::blank;
    s = s.substr(start);

    const std::size_t p = s.find(' ');
    if (p == std::string::npos) return CommandString::no_separator;
    // `p` is the length of the first word: 11 characters are kept whole, while a word of 12 is cut
    // to its first 11.
    names.coverage = s.substr(0, p + 1 <= 12 ? p : 11);
    // Continues behind the full word, not behind the shortened name, so the dropped characters do
    // not end up in the name-file name.
    s = s.substr(p + 1);
    if (!valid_coverage_name(names.coverage)) return CommandString::bad_coverage;

    const std::size_t q = s.find(' ');
    names.name_file = s.substr(0, q);
    s = q == std::string::npos ? std::string() : s.substr(q + 1);

    const std::size_t r = s.find(' ');
    // With no third word, the padding puts a blank at position 0. A word that runs to the end of
    // the string without a blank is treated as absent too.
    if (s.empty() || r == 0 || r == std::string::npos) {
        names.parameters_file = std::string(menus_parameters_file);
        names.parameters_flag = 0;
        return CommandString::ok;
    }
    names.parameters_file = s.substr(0, r);
    names.parameters_flag = 1;
    if (names.parameters_file == "#") {
        names.parameters_file = std::string(menus_parameters_file);
        names.parameters_flag = 0;
    }
    return CommandString::ok;
}

int korvelin_program(int, char**) {
    MasterArray xcmn;
    return korvelin_program(xcmn);
}

// There is no return statement because each path ends in a call that does not return.
int korvelin_program(MasterArray& xcmn) {
    KorvelinRun run;

    // 1. The listing file, re-created.
    {
        int unit = run.lu, kind = 2, prompt = 1;
        if (delete_file(run.ln) != 0 || open_file(unit, run.ln, kind, prompt) != 0) failed();
        // Later steps write through run.lu, so it takes the unit number as open_file left it.
        run.lu = unit;
    }
    // 2. Banner.
    write_banner(run.lu);

    // 3. Start-up names.
    if (exists(std::string(command_file)))
        names_from_command_file(run);
    else
        names_from_console(run);

    // 4. Name file.
    write_text(screen, " ..Reading KORVELIN Name file " + first_word(run.name_file));
    if (pelfls(run.lu, run.name_file, run.name_unit, run.slots) != 0) failed();

    // 5. Discretization pre-read.
    write_text(screen, " ...Reading discretization file ");
    FileSlot& dis = run.slots[Slot::dis];
    // Supplies the grid sizes and the period count, which the steps below need, so it has to come
    // before them.
    if (dispre(run.lu, dis.name, dis.unit, run.nlay, run.nrow, run.ncol, run.nper, run.itmuni, run.lenuni,
               run.ncbl) != 0)
        failed();

    // 6. Head of the work array.
    xcmn.isum = LCCVPR + MAXPMR;
    std::span<float> cov = xcmn.covpmr();
    // Stored before the parameters are obtained, so the reader and the menus both receive an array
    // that already holds the period count.
    pmr(cov).nper() = static_cast<float>(run.nper);

    // 7. Coverage parameters.
    if (run.parameters_flag == 1) {
        write_text(screen, " ....Reading coverage parameters...");
        if (pelpmr(run.lu, run.parameters_file, cov) != 0) failed();
    } else {
        write_text(screen, " ....Prompting for coverage parameters...");
        // Unlike the file reader, the menus are also given the grid sizes.
        if (pelpmt(run.lu, run.parameters_file, MAXPMR, run.nrow, run.ncol, run.nlay, cov) != 0)
            failed();
    }
    run.term = whole(pmr(cov).term_code());
    run.option = whole(pmr(cov).option());
    run.orientation = whole(pmr(cov).orientation());

    // 8. Listing of arguments and parameters.
    if (pellst(run.ln, run.lu, run.coverage, run.parameters_file, run.slots, cov) != 0) failed();

    // 9. The coverage run: allocation, grid arrays, the option's readers and creators.
    const CoverageRequest request{run.ln,     run.lu,          run.coverage, run.parameters_file, run.slots,
                                  run.option, run.orientation, run.term,     run.nlay,            run.nrow,
                                  run.ncol,   run.ncbl,        run.nper};
    // A refusal keeps the command scripts; any status other than done or refused deletes them.
    switch (run_coverage(xcmn, request)) {
        case coverage_done: break;
        case coverage_refused: abnormal_end();
        default: failed();
    }

    // 10. Normal end.
    normal_end();
}

}  // namespace converter
