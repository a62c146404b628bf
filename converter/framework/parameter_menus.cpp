/*
 * Asks the user, step by step, which GIS output to create and then writes the answers to the
 * coverage parameters file. pelpmt drives steps 1 to 22: run_step sends the first four to the
 * menus here and the rest to run_value_step, and the StepEnd that comes back decides whether the
 * sequence moves on, moves back or stops. The steps share one MenuState, where a choice is kept as
 * an int, as a real in the coverage parameters and as the label of its output line; the copies
 * must be set together. write_parameters runs only once step 22 is passed.
 */
#include "converter/framework/parameter_menus.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/framework/parameters_file.hpp"
#include "converter/framework/parameter_questions.hpp"
#include "converter/framework/master_array.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using namespace pmt;
using Lines = std::span<const std::string_view>;
constexpr int screen = platform::screen_unit;

// What a help menu ends in.
enum class HelpEnd { menu, quit };

// Adds no closing line, so that a page with its own "Continue?" at the end, such as
// tracking_help_lines, can be shown with it. The pages of the other help menus have no such line
// and go through help_page_paused.
void help_page(Lines lines) {
    for (std::string_view line : lines) help_line(line);
}

// A help page closed by "Continue?" and the pause.
void help_page_paused(Lines lines) {
    help_page(lines);
    help_line("Continue?");
    help_pause();
}

// Below a menu's title: the rule, the quit line, the lines `body` writes and
// the prompt; then the answer is read.
template <class Body>
ReadResult menu_answer(std::string_view quit_line, std::string_view prompt, std::string& answer, Body body) {
    // The title is the caller's job and comes before this call. The result has to be tested before
    // the answer is trusted: callers treat ended as the end of the whole program run and failed as
    // a reason to ask again or leave the help menu.
    say_rule();
    say(quit_line);
    body();
    say_after(1, prompt);
    return read_answer(answer);
}

// Shared by the help menus that loop: after it they show their own menu again instead of returning
// to the menu that called them.
void invalid_help_response() {
    say("");
    say(" =-----> Invalid Response <-----=");
    say("");
}

// ---- step 1, coverage option ----

struct OptionChoice {
    // Lower case only: option_menu compares it with the first character of the answer as typed,
    // without folding case, so "p" selects pathlines and "P" is an invalid response.
    char letter;
    // The number that the later steps branch on: 2 opens the tracking menu and skips the
    // orientation menu, 6 and 7 open the cell-by-cell term menu, and write_parameters picks its
    // number formats by it.
    int option;
    std::string_view confirmation;
    std::string_view label;  // empty: set by the tracking-mode menu
};
// The letters differ from one another, so the order of the rows does not affect a match. The texts
// shown to the user are in separate tables: a new option needs a row here, a line in
// option_menu_lines and option_help_lines, and a page in option_page.
constexpr OptionChoice option_choices[] = {
    {'p', 1, " ...Pathline GIS output selected", "PATHLINE GIS OUTPUT"},
    {'e', 2, " ...Endpoint GIS output selected", ""},
    {'t', 3, " ...Time series GIS output selected", "TIME-SERIES GIS OUTPUT"},
    {'z', 4, " ...Zone_of_transport GIS output selected", "ZONES_OF_TRANSPORT GIS OUTPUT"},
    {'g', 5, " ...Model grid GIS output selected", "MODEL GRID GIS OUTPUT"},
    {'i', 6, " ...Cell values GIS output selected", "CELL VALUES OUTPUT"},
    {'c', 7, " ...Contour GIS output selected", "CONTOUR GIS OUTPUT"},
    {'v', 8, " ...Velocity vectors GIS output selected", "VELOCITY VECTORS GIS OUTPUT"},
};

constexpr std::string_view option_menu_lines[] = {
    "    p = Pathline output",
    "    e = Endpoint output",
    "    t = Times-series output",
    "    z = Zones of transport output",
    "    g = Model grid output",
    "    c = Contour output",
    "    v = Velocity vectors output",
    "    i = Cell values output (includes sensitivity terms)",
    "    h = Help",
};
constexpr std::string_view option_help_lines[] = {
    "    p = Pathline output",
    "    e = Endpoint output",
    "    t = Times-series output",
    "    z = Zones of Transport output",
    "    g = Model grid output",
    "    c = Contour output",
    "    v = Velocity vectors output",
    "    i = Cell values output (includes sensitivity terms",
    "    q = Quit help",
};

constexpr std::string_view option_page_p[] = {
    "Response: =----->  p",
    " A line coverage is created from the pathlines of",
    " the PATHLINE file written by PELTRAK.  The name",
    " file must list that file under the word PATHLINE.",
};
constexpr std::string_view option_page_e[] = {
    "Response: =----->  e",
    " A point coverage is created from the starting and",
    " ending locations of the particles of the ENDPOINT",
    " file written by PELTRAK.  The name file must list",
    " that file under the word ENDPOINT.",
};
constexpr std::string_view option_page_t[] = {
    "Response: =----->  t",
    " A point coverage is created from the time-series",
    " locations of the particles of the time-series file",
    " written by PELTRAK.  The name file must list that",
    " file under the word TIME-SERIES.",
};
constexpr std::string_view option_page_z[] = {
    "Response: =----->  z",
    " Two coverages are created from the time-series and",
    " ENDPOINT files of a backward-tracking run of PELTRAK:",
    " polygons of the zones of transport for the chosen",
    " orientation, and a point coverage of the polygon",
    " vertices that carries the characteristics of the",
    " particles they come from.  The name file must list",
    " both files, under the words TIME-SERIES and ENDPOINT.",
};
constexpr std::string_view option_page_g[] = {
    "Response: =----->  g",
    " A polygon coverage of the model grid is created in",
    " map view or along a row, a column or a particle path.",
    " The particle-path view needs the PATHLINE file and",
    " also creates a pathline coverage.",
};
constexpr std::string_view option_page_c[] = {
    "Response: =----->  c",
    " A contour coverage is created from a file written by",
    " GRUNDEL or any file formatted alike, together with a",
    " format-control file (CONTOUR-CONTROL) that the layer",
    " or three-dimensional array readers use.",
};
constexpr std::string_view option_page_v[] = {
    "Response: =----->  v",
    " A line coverage of flow directions is created from",
    " the cell-by-cell flow terms (BUDGET, or BUDGET(ASCII)",
    " with a BUDGET-CONTROL format-control file) and the",
    " heads (HEAD or HEAD(BINARY), with HEAD-CONTROL for HEAD).",
};
constexpr std::string_view option_page_i[] = {
    "Response: =----->  i",
    " Info files of cell-by-cell terms are created (HEAD or",
    " HEAD(BINARY) for heads, BUDGET for the terms of the",
    " other packages, HEAD-CONTROL for a text head file).",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};

// Returns a view of a static table, so it stays valid after the call. An unknown letter, upper
// case included, gives an empty view, which option_help takes as an invalid response.
Lines option_page(char letter) {
    switch (letter) {
        case 'p': return option_page_p;
        case 'e': return option_page_e;
        case 't': return option_page_t;
        case 'z': return option_page_z;
        case 'g': return option_page_g;
        case 'c': return option_page_c;
        case 'v': return option_page_v;
        case 'i': return option_page_i;
        default: return {};
    }
}

// Shows at most one page per call: after a page, a blank answer or q it returns to the option
// menu, which is then written afresh. Only a failed read or an invalid response asks for another
// help letter.
HelpEnd option_help() {
    for (;;) {
        say_after(2, " Help for selecting an option for creating a coverage or info file(s)");
        std::string answer;
        const ReadResult rr = menu_answer(" <cr> = Quit ", "    Enter help letter:", answer, [&] {
            for (std::string_view line : option_help_lines) say(line);
        });
        // The end of the input is passed up as quit, not as a return to the menu: the option menu
        // would otherwise try to read again from an input that has ended.
        if (rr == ReadResult::ended) return HelpEnd::quit;
        if (rr == ReadResult::failed) {
            say_after(2, " Error reading KORVELIN option");
            continue;
        }
        if (blank_answer(answer)) return HelpEnd::menu;
        if (answer_is(answer, 'Q') || answer_is(answer, 'q')) {
            say_after(2, " Quiting help menu");
            return HelpEnd::menu;
        }
        say("");
        help_line("KORVELIN needs to know what type of GIS output will be created.");
        say("");
        // The letter must stand alone: "p" finds its page, while "path" has more text after the
        // first character, gets the empty view and is reported as invalid. The blank test above
        // comes first because substr(1) throws on an empty string.
        const Lines page = blank_answer(answer.substr(1)) ? option_page(answer[0]) : Lines{};
        if (!page.empty()) {
            help_page_paused(page);
            return HelpEnd::menu;
        }
        invalid_help_response();
    }
}

// Loops until an option is chosen or the user quits. It never returns back or skipped, so step 1
// is the floor of the sequence and a backward move cannot go below it.
StepEnd option_menu(MenuState& s) {
    for (;;) {
        say_after(2, " Select an option for creating a coverage or info file(s)");
        std::string answer;
        const ReadResult rr = menu_answer(" <cr> = Quit ", "    Enter option:", answer, [&] {
            for (std::string_view line : option_menu_lines) say(line);
        });
        if (rr == ReadResult::ended) return StepEnd::quit;
        if (rr == ReadResult::failed) {
            say_after(2, " Error reading option");
            continue;
        }
        if (blank_answer(answer)) return StepEnd::quit;
        if (answer_is(answer, 'H') || answer_is(answer, 'h')) {
            if (option_help() == HelpEnd::quit) return StepEnd::quit;
            continue;
        }
        // Only the first character counts here, unlike in the help menu: "path" selects pathline
        // output just as "p" does.
        const char c = first_char(answer);
        for (const OptionChoice& choice : option_choices) {
            if (choice.letter != c) continue;
            say(choice.confirmation);
            s.option = choice.option;
            // The real copy goes into the coverage parameters, while the menus and
            // write_parameters test the int in s.option. Both are set here so that they cannot
            // disagree.
            s.pmr().option() = static_cast<float>(choice.option);
            // Endpoint output has no label of its own, since it depends on the tracking mode. Its
            // line keeps the "NO COVERAGE" that run_step set at the start of step 1 until
            // tracking_menu replaces it.
            if (!choice.label.empty()) s.set_label(2, choice.label);
            s.pmr().sub_option() = 0.0f;
            s.set_label(1, "NO PELTRAK TRACKING OPTION NEEDED");
            s.suboption = 0;
            return StepEnd::answered;
        }
        say_after(2, " Invalid response try again");
    }
}

// ---- step 2, tracking mode (option 2) ----

constexpr std::string_view tracking_help_lines[] = {
    "",
    "PELTRAK can be run using two tracking modes.",
    "",
    "Response: =----->  s",
    " Starting locations of a forward-tracking run, whose",
    " particles move with the ground-water flow toward",
    " discharge points.",
    "Response: =----->  f",
    " Final locations of a forward-tracking run.",
    "Response: =----->  e",
    " Final locations of a backward-tracking run, whose",
    " particles move against the ground-water flow toward",
    " recharge points.",
    "Continue?",
};

// Applies to endpoint output only; for every other option it is skipped before anything is
// changed. The answer sets both the suboption and the coverage label that option_menu left open.
StepEnd tracking_menu(MenuState& s) {
    if (s.option != 2) return StepEnd::skipped;
    // Resets the suboption before asking, so that a user who comes here a second time and then
    // goes back to the options does not leave the former tracking mode behind.
    s.pmr().sub_option() = 0.0f;
    s.set_label(1, "NO PELTRAK TRACKING OPTION NEEDED");
    s.suboption = 0;
    for (;;) {
        say_after(2, " Select an option for creating a point coverage of ");
        say("  starting or final particle locations");
        std::string answer;
        const ReadResult rr = menu_answer(" <cr> = Quit", "    Enter tracking option:", answer, [&] {
            say("    s = Mapview of starting locations (forward tracking)");
            say("    f = Mapview of final locations (forward tracking)");
            say("    e = Mapview of final locations (backward tracking)");
            say("    h = Help");
            say("    b = Back to KORVELIN Options menu");
        });
        if (rr == ReadResult::ended) return StepEnd::quit;
        if (rr == ReadResult::failed) {
            say_after(2, " Error reading tracking option");
            continue;
        }
        if (blank_answer(answer)) return StepEnd::quit;
        if (answer_is(answer, 'B') || answer_is(answer, 'b')) return StepEnd::back;
        if (answer_is(answer, 'H') || answer_is(answer, 'h')) {
            // Uses help_page and a separate pause because this page already ends in "Continue?";
            // help_page_paused would write that line twice.
            help_page(tracking_help_lines);
            help_pause();
            continue;
        }
        int mode = 0;
        std::string_view label1, label2;
        switch (first_char(answer)) {
            // An answer that begins with a blank but has text after it gets past the blank test
            // above; it ends the sequence as an empty answer does.
            case ' ': return StepEnd::quit;
            case 's': case 'S':
                mode = 1;
                label1 = "FORWARD TRACKING FOR PELTRAK";
                label2 = "STARTING PARTICLE COVERAGE (FORWARD TRACKING)";
                break;
            case 'f': case 'F':
                mode = 2;
                label1 = "FORWARD TRACKING FOR PELTRAK";
                label2 = "FINAL PARTICLE COVERAGE (FORWARD TRACKING)";
                break;
            case 'e': case 'E':
                mode = 3;
                label1 = "BACKWARD TRACKING FOR PELTRAK";
                label2 = "FINAL PARTICLE COVERAGE (BACKWARD TRACKING)";
                break;
            default:
                say_after(2, " Unavailable choice");
                continue;
        }
        // Reached only from the s, f and e cases: the others return or repeat the loop. So mode is
        // 1, 2 or 3 here, and both labels are set.
        s.suboption = mode;
        s.pmr().sub_option() = static_cast<float>(mode);
        s.set_label(1, label1);
        s.set_label(2, label2);
        return StepEnd::answered;
    }
}

// ---- step 3, cell-by-cell term (options 6 and 7) ----

struct Term {
    std::string_view code;  // lower case
    // The number stored as the suboption. It is not the row position: seg is 15 but stands before
    // ibs, 13, and arr, 14. Code that tests a term, such as the tests for 3 and 14, must use this
    // number and not an index.
    int term;
    std::string_view menu_line;
    // Kept apart from menu_line because the wording differs for some terms, for example bcf, riv
    // and arr.
    std::string_view help_menu_line;
    std::string_view confirmation;
    std::string_view label;
    Lines page;
};

constexpr std::string_view page_hed[] = {
    "Response: =-----> hed",
    " Heads written by the Basic Package of GRUNDEL.",
    " The name file lists the file under HEAD or",
    " HEAD(BINARY); a text file also needs its",
    " format-control file under HEAD-CONTROL, read by u2drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_ddn[] = {
    "Response: =-----> ddn",
    " Drawdowns written by the Basic Package of GRUNDEL.",
    " The name file lists the file under DRAWDOWN or",
    " DRAWDOWN(BINARY); a text file also needs its",
    " format-control file under DRAWDOWN-CONTROL, read by u2drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_bcf[] = {
    "Response: =-----> bcf",
    " Flows through the right, front and lower cell faces",
    " written by the Block-Centered-Flow Package of GRUNDEL.",
    " The name file lists the file under BUDGET or",
    " BUDGET(ASCII); a text file also needs its",
    " format-control file under BUDGET-CONTROL, read by u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_sto[] = {
    "Response: =-----> sto",
    " Storage terms written by the Block-Centered-Flow",
    " Package of GRUNDEL.",
    " The name file lists the file under BUDGET or",
    " BUDGET(ASCII); a text file also needs its",
    " format-control file under BUDGET-CONTROL, read by u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_riv[] = {
    "Response: =-----> riv",
    " River leakage written by the River Package of GRUNDEL.",
    " The name file lists the file under BUDGET or",
    " BUDGET(ASCII); a text file also needs its",
    " format-control file under BUDGET-CONTROL, read by u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_rch[] = {
    "Response: =-----> rch",
    " Recharge written by the Recharge Package of GRUNDEL.",
    " The name file lists the file under BUDGET or",
    " BUDGET(ASCII); a text file also needs its",
    " format-control file under BUDGET-CONTROL, read by u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_wel[] = {
    "Response: =-----> wel",
    " Well flows written by the Well Package of GRUNDEL.",
    " The name file lists the file under BUDGET or",
    " BUDGET(ASCII); a text file also needs its",
    " format-control file under BUDGET-CONTROL, read by u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_drn[] = {
    "Response: =-----> drn",
    " Drain flows written by the Drain Package of GRUNDEL.",
    " The name file lists the file under BUDGET or",
    " BUDGET(ASCII); a text file also needs its",
    " format-control file under BUDGET-CONTROL, read by u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_ghb[] = {
    "Response: =-----> ghb",
    " Flows of the general-head boundaries written by the",
    " General Head Boundary Package of GRUNDEL.",
    " The name file lists the file under BUDGET or",
    " BUDGET(ASCII); a text file also needs its",
    " format-control file under BUDGET-CONTROL, read by u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_evt[] = {
    "Response: =-----> evt",
    " Evapotranspiration written by the Evapotranspiration",
    " Package of GRUNDEL.",
    " The name file lists the file under BUDGET or",
    " BUDGET(ASCII); a text file also needs its",
    " format-control file under BUDGET-CONTROL, read by u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_str[] = {
    "Response: =-----> str",
    " Cumulative stream leakage written by the",
    " Streamflow-Routing Package of GRUNDEL.",
    " The name file lists the file under BUDGET or",
    " BUDGET(ASCII); a text file also needs its",
    " format-control file under BUDGET-CONTROL, read by u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_flo[] = {
    "Response: =-----> flo",
    " Cumulative streamflow written by the",
    " Streamflow-Routing Package of GRUNDEL.",
    " The name file lists the file under BUDGET or",
    " BUDGET(ASCII); a text file also needs its",
    " format-control file under BUDGET-CONTROL, read by u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_seg[] = {
    "Response: =-----> seg",
    " The terms of each stream segment and reach of the",
    " Streamflow-Routing Package, from the listing file of",
    " GRUNDEL, which the name file lists under STREAM.",
    " Only a map view can be given for these terms; their",
    " table is then linked to the cell coverage.",
};
constexpr std::string_view page_ibs[] = {
    "Response: =-----> ibs",
    " Interbed storage written by the Interbed-Storage",
    " Package of GRUNDEL.",
    " The name file lists the file under BUDGET or",
    " BUDGET(ASCII); a text file also needs its",
    " format-control file under BUDGET-CONTROL, read by u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_arr[] = {
    "Response: =-----> arr",
    " Any array gridded like the model, NROW by NCOL.",
    " The name file lists the file under ARRAY or",
    " ARRAY(BINARY); a text file also needs its",
    " format-control file under ARRAY-CONTROL, read by u2drel",
    " or u3drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};
constexpr std::string_view page_sen[] = {
    "Response: =-----> sen",
    " Sensitivities of one parameter written by GRUNDEL 2000.",
    " The name file lists the file under SENSIT or",
    " SENSIT(ASCII); a text file also needs its",
    " format-control file under SENSIT-CONTROL, read by u2drel.",
    " In a vertical profile orientation the values become",
    " attributes of the cross-section cell coverage.",
};

// The row order is the order in which the term menu and its help list the terms. Rows can be moved
// without changing what is stored, since the number comes from the term field. A code must be
// unique and have three lower case letters, because term_of compares exactly three characters.
constexpr Term terms[] = {
    {"hed", 1, "  hed = Head terms from Basic Package", "  hed = Head terms from Basic Package",
     " ...Cell-by-cell head terms from Basic Package", "CELL-BY-CELL HEAD TERMS FROM BAS PACKAGE", page_hed},
    {"ddn", 2, "  ddn = Drawdown terms from Basic Package", "  ddn = Drawdown terms from Basic Package",
     " ...Cell-by-cell drawdown terms from Basic Package", "CELL-BY-CELL DRAWDOWN TERMS FROM BAS PACKAGE",
     page_ddn},
    {"bcf", 3, "  bcf = Flow terms through cell faces from Block-Centered-Flow Package",
     "  bcf = Terms for flow through cell faces from Block-Centered-Flow Package",
     " ...Cell face flow terms from Block-Centered-Flow Package", "CELL-BY-CELL FLOW TERMS FROM BCF PACKAGE",
     page_bcf},
    {"sto", 4, "  sto = Storage terms from Block-Centered-Flow Package",
     "  sto = Storage terms from Block-Centered-Flow Package", " ...Storage terms from Block-Centered-Flow Package",
     "CELL-BY-CELL STORAGE TERMS FROM BCF PACKAGE", page_sto},
    {"riv", 5, "  riv = Flow terms from River Package", "  riv = Flow terms from River Package [leakage]",
     " ...Cell-by-cell terms from River Package", "CELL-BY-CELL FLOW TERMS FROM RIVER PACKAGE", page_riv},
    {"rch", 6, "  rch = Flow terms from Recharge Package", "  rch = Flow terms from Recharge Package",
     " ...Cell-by-cell terms from Recharge Package", "CELL-BY-CELL FLOW TERMS FROM RECHARGE PACKAGE", page_rch},
    {"wel", 7, "  wel = Flow terms from Well Package", "  wel = Flow terms from Well Package",
     " ...Cell-by-cell terms from Well Package", "CELL-BY-CELL FLOW TERMS FROM WELL PACKAGE", page_wel},
    {"drn", 8, "  drn = Flow terms from Drain Package", "  drn = Flow terms from Drain Package",
     " ...Cell-by-cell terms from Drain Package", "CELL-BY-CELL FLOW TERMS FROM DRAIN PACKAGE", page_drn},
    {"ghb", 9, "  ghb = Flow terms from General Head Boundary Package",
     "  ghb = Flow terms from General Head Boundary Package",
     " ...Cell-by-cell terms from General Head Boundary Package", "CELL-BY-CELL FLOW TERMS FROM GHB PACKAGE",
     page_ghb},
    {"evt", 10, "  evt = Flow terms from Evapotranspiration Package",
     "  evt = Flow terms from Evapotranspiration Package",
     " ...Cell-by-cell terms from Evapotranspiration Package", "CELL-BY-CELL FLOW TERMS FROM EVT PACKAGE",
     page_evt},
    {"str", 11, "  str = Flow terms from Streamflow-Routing Package",
     "  str = Flow terms from Streamflow-Routing Package", " ...Cell-by-cell terms from Streamflow-Routing Package",
     "CELL-BY-CELL FLOW TERMS FROM STR PACKAGE", page_str},
    {"flo", 12, "  flo = Streamflow terms from Streamflow-Routing Package [flow]",
     "  flo = Streamflow terms from Streamflow-Routing Package [flow]",
     " ...Streamflow terms from Streamflow-Routing Package", "CELL-BY-CELL STREAMFLOW TERMS FROM STR PACKAGE",
     page_flo},
    {"seg", 15, "  seg = Streamflow terms by Segment and Reach from Streamflow-Routing Package",
     "  seg = Streamflow terms by Segment and Reach from Streamflow-Routing Package",
     " ...Segment and Reach terms from Streamflow-Routing Package", "SEGMENT AND REACH TERMS FROM STR PACKAGE",
     page_seg},
    {"ibs", 13, "  ibs = Storage terms from Interbed-Storage Package",
     "  ibs = Storage terms from Interbed-Storage Package",
     " ...Interbed-Storage terms from Interbed-Storage Package", "CELL-BY-CELL STORAGE TERMS FROM IBS PACKAGE",
     page_ibs},
    {"arr", 14, "  arr = Data array gridded like those of GRUNDEL",
     "  arr = Miscellaneous model data that are  gridded like the areal grid of GRUNDEL",
     " ...Gridded array formatted like those of GRUNDEL", "GRIDDED ARRAY LIKE THOSE OF GRUNDEL", page_arr},
    {"sen", 16, "  sen = Sensitivity terms from GRUNDEL 2000", "  sen = Sensitivity terms from GRUNDEL 2000",
     " ...Sensitivity terms from Grundel 2000", "CELL-BY-CELL SENSITIVITY TERMS FROM GRUNDEL 2000", page_sen},
};

// Shifts every character by the distance between the cases, with no test: 'h' (104) gives 104 - 97
// + 65 = 72, 'H'. It holds only for the letters a to z, which is what the codes in terms consist
// of.
std::string upper(std::string_view code) {
    std::string u(code);
    for (char& c : u) c = static_cast<char>(c - 'a' + 'A');
    return u;
}

// The term whose code the first three characters of the answer spell, all
// lower case or (when allowed) all upper case; nullptr for none.
const Term* term_of(std::string_view answer, bool arr_upper_allowed) {
    // Characters after the third are ignored, so "hed2" still finds hed, while "heads" gives "hea"
    // and finds nothing. An answer shorter than three characters cannot match. Mixed case such as
    // "Hed" does not match either, as it equals neither the lower nor the upper case spelling.
    const std::string_view three = answer.substr(0, 3);
    for (const Term& t : terms) {
        if (three == t.code) return &t;
        // The flag concerns term 14 alone: when it is false, "ARR" is refused while "arr" and the
        // upper case forms of the other codes are still found.
        if (three == upper(t.code) && (arr_upper_allowed || t.term != 14)) return &t;
    }
    return nullptr;
}

// Like option_help, returns to the calling menu after one page and reports the end of the input as
// quit. It changes no choice: the term is selected only in term_menu.
HelpEnd term_help() {
    for (;;) {
        say_after(2, " Help for selecting of cell-by-cell terms from GRUNDEL packages");
        std::string answer;
        const ReadResult rr = menu_answer(" <cr> = Quit help", "    Enter help selection:", answer, [&] {
            for (const Term& t : terms) say(t.help_menu_line);
            say("    q = Quit help");
        });
        if (rr == ReadResult::ended) return HelpEnd::quit;
        if (rr == ReadResult::answered && first_char(answer) == ' ') return HelpEnd::menu;
        if (rr == ReadResult::failed) {
            say_after(2, " Error reading help option");
            continue;
        }
        const char c = first_char(answer);
        // Testing just the first letter is enough because no term code begins with q. A code that
        // did would have to be tested for before this line.
        if (c == 'Q' || c == 'q') {
            help_line("Continue?");
            help_pause();
            return HelpEnd::menu;
        }
        // The flag is false, so the page for arr is found only by its lower case spelling;
        // term_menu passes true.
        if (const Term* t = term_of(answer, false)) {
            help_page_paused(t->page);
            return HelpEnd::menu;
        }
        invalid_help_response();
    }
}

// Applies to cell values (option 6) and contours (option 7). For other options it is skipped
// before the state is touched, so a tracking mode just set by step 2 survives this step.
StepEnd term_menu(MenuState& s) {
    if (s.option != 6 && s.option != 7) return StepEnd::skipped;
    for (;;) {
        say_after(2, " Select the cell-by-cell terms from GRUNDEL ");
        std::string answer;
        const ReadResult rr = menu_answer(" <cr> = Quit", "    Enter cell-by-cell term selection:", answer, [&] {
            for (const Term& t : terms)
                if (!(s.option == 7 && t.term == 3)) say(t.menu_line);
            say("    h = Help");
            say("    b = Back to KORVELIN Options menu");
        });
        if (rr == ReadResult::ended) return StepEnd::quit;
        if (rr == ReadResult::failed) {
            say_after(2, " Error reading tracking option");
            continue;
        }
        if (blank_answer(answer)) return StepEnd::quit;
        if (answer_is(answer, 'B') || answer_is(answer, 'b')) return StepEnd::back;
        // Help needs an h followed by two blanks. A test of the first letter alone would also
        // catch "hed" and "HED", and head terms could then not be selected.
        if (answer.compare(0, 3, "H  ") == 0 || answer.compare(0, 3, "h  ") == 0) {
            if (term_help() == HelpEnd::quit) return StepEnd::quit;
            continue;
        }
        // Text after a leading blank does not count: the answer ends the sequence, just as a fully
        // blank one does above.
        if (first_char(answer) == ' ') return StepEnd::quit;
        if (const Term* t = term_of(answer, true)) {
            s.suboption = t->term;
            s.pmr().sub_option() = static_cast<float>(t->term);
            say(t->confirmation);
            s.set_label(1, t->label);
            return StepEnd::answered;
        }
        say_after(2, " Error Unavailable choice");
    }
}

// ---- step 4, orientation ----

struct OrientationChoice {
    char letter;  // lower case
    // The stored number, again not the row position: row is 1 but stands fifth. The values up to 3
    // are the map view and the three vertical profiles, those above 3 the layer, ibound and
    // uppermost-cell map views; back_target relies on that split.
    int orientation;
    std::string_view confirmation;
    std::string_view label;
    std::string_view help_menu_line;
    Lines page;
};

constexpr std::string_view page_m[] = {
    "Response: =----->  m",
    " A map view of the x-y plane of the model grid.",
    " For cell-by-cell terms an info file is created with",
    " the values of the cells of all layers.",
};
constexpr std::string_view page_l[] = {
    "Response: =----->  l",
    " A map view of one model layer; KORVELIN will ask",
    " for the layer.",
};
constexpr std::string_view page_i[] = {
    "Response: =----->  i",
    " A map view of the cells with one ibound value;",
    " KORVELIN will ask for the ibound value.",
};
constexpr std::string_view page_u[] = {
    "Response: =----->  u",
    " A map view of the uppermost active cell of each",
    " column of the model grid.",
};
constexpr std::string_view page_r[] = {
    "Response: =----->  r",
    " A vertical profile along a row of the model grid;",
    " KORVELIN will ask for the row.",
};
constexpr std::string_view page_c[] = {
    "Response: =----->  c",
    " A vertical profile along a column of the model grid;",
    " KORVELIN will ask for the column.",
};
constexpr std::string_view page_p[] = {
    "Response: =----->  p",
    " A vertical profile along the path of one particle",
    " of the PATHLINE file, which the name file must list;",
    " KORVELIN will ask for the particle number.",
};

// The row order matters: orientation_lines picks rows by index, with 1, 2 and 3 for the layer,
// ibound and uppermost-cell views and 4, 5 and 6 for row, column and particle path. Moving or
// inserting a row makes that menu show the wrong lines unless the indices there are changed too.
constexpr OrientationChoice orientations[] = {
    {'m', 0, " ...Map view orientation", "MAPVIEW ORIENTATION", "    m = Mapview", page_m},
    {'l', 4, " ...Model layer orientation", "MODEL LAYER MAPVIEW ORIENTATION",
     "    l = Mapview of a user-specified model layer", page_l},
    {'i', 5, " ...Model ibound value orientation", "MODEL IBOUND VALUE MAPVIEW ORIENTATION",
     "    i = Mapview of a user-specified model ibound value ", page_i},
    {'u', 6, " ...Model all ibound values orientation", "MODEL ACTIVE IBOUND VALUES MAPVIEW ORIENTATION",
     "    u = Mapview of uppermost active cells", page_u},
    {'r', 1, " ...Row vertical profile orientation", "ROW TRAVERSE ORIENTATION",
     "    r = Vertical profile view along a row", page_r},
    {'c', 2, " ...Column vertical profile orientation", "COLUMN TRAVERSE ORIENTATION",
     "    c = Vertical profile view along a column ", page_c},
    {'p', 3, " ...Particle vertical profile orientation", "PARTICLE PATHLINE ORIENTATION",
     "    p = Vertical profile view along a user-specified particle path", page_p},
};

const OrientationChoice* orientation_of(char c) {
    // Folds upper case to lower so that both match the table: 'R' (82) gives 82 - 65 + 97 = 114,
    // 'r'. Other characters pass unchanged and, if not in the table, lead to nullptr.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const OrientationChoice& o : orientations)
        if (o.letter == c) return &o;
    return nullptr;
}

// The orientation lines that the menu shows for the coverage option.
void orientation_lines(int option) {
    // The lines shown by option are: 1 and 5 give m, r, c, p; 3 and 4 give m, r, c; 6 gives all
    // seven, with its own wording for m; 7 and 8 give l, i, u, r, c. Option 2 is left out because
    // orientation_menu skips it before the lines are written.
    const bool map_layers = option >= 6;
    if (option >= 1 && option <= 5) say("    m = Mapview");
    if (option == 6) say("    m = Mapview, characteristics for all layers will be generated");
    if (map_layers) {
        say(orientations[1].help_menu_line);
        say(orientations[2].help_menu_line);
        say(orientations[3].help_menu_line);
    }
    say(orientations[4].help_menu_line);
    say(orientations[5].help_menu_line);
    if (option == 1 || option == 5 || option == 6) say(orientations[6].help_menu_line);
}

// Lists all seven orientations whatever the coverage option, so it can show more lines than the
// menu it was called from.
HelpEnd orientation_help() {
    for (;;) {
        say_after(2, " Help for selecting an orientation");
        say_after(2, "  for the KORVELIN GIS output");
        std::string answer;
        const ReadResult rr = menu_answer(" <cr> = Quit help", "    Enter help selection:", answer, [&] {
            for (const OrientationChoice& o : orientations) say(o.help_menu_line);
        });
        if (rr == ReadResult::ended) return HelpEnd::quit;
        const char c = first_char(answer);
        if (rr == ReadResult::answered && (c == ' ' || c == 'Q' || c == 'q')) return HelpEnd::menu;
        // Unlike the other help menus, a failed read leaves the help here; the orientation menu is
        // then written again and reads a new answer.
        if (rr == ReadResult::failed) {
            say_after(2, " Error reading orientation type");
            return HelpEnd::menu;
        }
        say("");
        help_line("KORVELIN needs to know what type of orientation will be used.");
        say("");
        if (const OrientationChoice* o = orientation_of(c)) {
            help_page_paused(o->page);
            return HelpEnd::menu;
        }
        invalid_help_response();
    }
}

StepEnd orientation_menu(MenuState& s) {
    // The map view is set before the option is tested, so that endpoint output, which skips this
    // menu, still ends up with orientation 0 and a matching label. It also replaces the "NO
    // ORIENTATION" label from step 1.
    s.orientation = 0;
    s.pmr().orientation() = 0.0f;
    s.set_label(10, "MAPVIEW ORIENTATION");
    // Skipped works in both directions: going forward the sequence passes on to step 5, going back
    // it falls through step 3 to the tracking menu.
    if (s.option == 2) return StepEnd::skipped;
    for (;;) {
        say_after(2, " Select an orientation for the KORVELIN GIS output");
        std::string answer;
        const ReadResult rr = menu_answer(" <cr> = Quit", "    Select an orientation:", answer, [&] {
            orientation_lines(s.option);
            say("    h = Help");
            say("    b = Back to KORVELIN Options menu");
        });
        if (rr == ReadResult::ended) return StepEnd::quit;
        if (rr == ReadResult::failed) {
            say_after(2, " Error reading orientation type");
            continue;
        }
        if (blank_answer(answer)) return StepEnd::quit;
        const char c = first_char(answer);
        // The first letter is enough for b and h because no orientation letter is either of them.
        // A new orientation must avoid these two letters, or it would never be reached.
        if (c == 'B' || c == 'b') return StepEnd::back;
        if (c == 'H' || c == 'h') {
            if (orientation_help() == HelpEnd::quit) return StepEnd::quit;
            continue;
        }
        if (c == ' ') return StepEnd::quit;
        if (const OrientationChoice* o = orientation_of(c)) {
            // The later steps use this value too: at step 12 it decides where a back answer leads.
            s.orientation = o->orientation;
            s.pmr().orientation() = static_cast<float>(o->orientation);
            say(o->confirmation);
            s.set_label(10, o->label);
            return StepEnd::answered;
        }
        say_after(2, " Invalid response try again");
    }
}

// ---- the sequence ----

// Where a back answer from `step` goes.  Step 4 stands for the tracking-mode
// menu under option 2: step 4 does not apply there and passes the back
// answer on.
int back_target(int step, const MenuState& s) {
    // The result is a step to try, not always one that asks: if that step is skipped, pelpmt keeps
    // moving down until one applies. Steps 2 to 4 all return to the option menu, whose restart
    // clears the earlier choice.
    switch (step) {
        case 2: case 3: case 4: return 1;
        case 5: return 4;
        case 6: return 5;
        case 7: return 6;
        case 8: return 7;
        case 9: return 8;
        case 10: return 6;
        case 11: return 10;
        // A map view or vertical profile (0 to 3) goes back to step 11, a layer, ibound or
        // uppermost-cell view (4 to 6) to step 9. For example, orientation 5 gives 9.
        case 12: return s.orientation <= 3 ? 11 : 9;
        // Serves steps 13 to 22, which all return to the orientation. Step 1 does not get here, as
        // option_menu has no back answer.
        default: return 4;
    }
}

StepEnd run_step(int step, MenuState& s, std::span<float> covpmr) {
    switch (step) {
        case 1:
            // Start of the sequence.
            s.pmr().option() = 0.0f;
            s.set_label(2, "NO COVERAGE");
            s.pmr().orientation() = 0.0f;
            s.set_label(10, "NO ORIENTATION");
            // whole truncates toward zero and gives 0 for NaN, and the clamp then keeps the value
            // within int, so any real in the slot converts without overflow: 12.9 gives 12 and
            // 1.0E12 gives INT32_MAX.
            s.nper = static_cast<int>(std::clamp<std::int64_t>(whole(pmr(covpmr).nper()), INT32_MIN, INT32_MAX));
            return option_menu(s);
        case 2: return tracking_menu(s);
        case 3: return term_menu(s);
        case 4: return orientation_menu(s);
        default: return run_value_step(step, s);
    }
}

// The common end of every failure and of a quit; its 1 is what pelpmt returns.
int terminate() {
    say_after(2, " Abnormal Terminal of Pel_Pmt_Subroutine");
    return 1;
}

int quit() {
    say_after(2, " Quitting Korvelin now...");
    return terminate();
}

// Step 23: the coverage parameters file, line n carrying slot n.
int write_parameters(std::string& name, const MenuState& s) {
    // All three formats use a field of 15 characters and one blank, so the label starts in column
    // 17 whichever format a line uses. They are compiled once, on the first call.
    static const platform::Format as_integer = platform::Format::compile("(I15,1X,A80)");
    static const platform::Format as_fixed = platform::Format::compile("(F15.5,1X,A80)");
    static const platform::Format as_general = platform::Format::compile("(G15.5,1X,A80)");

    say_after(2, " Writing coverage parameters now...");
    // Removes the file of an earlier run first. As this is the first place where the file is
    // touched, a user who quits during the questions keeps the earlier one.
    if (delete_file(name) != 0) return terminate();
    int unit = parameters_unit, kind = 2, prompt = 1;
    if (open_file(unit, name, kind, prompt) != 0) return terminate();
    const bool cell_values = s.option == 6 || s.option == 7;
    // Each of the three writers takes the line number and looks up the label by it, so a value and
    // its label cannot come from different lines. The calls below must run in line order, since
    // each one just adds the next record.
    auto integer = [&](int line, std::int64_t v) { platform::write_formatted(unit, as_integer, v, s.label(line)); };
    auto fixed = [&](int line, float v) { platform::write_formatted(unit, as_fixed, v, s.label(line)); };
    auto general = [&](int line, float v) { platform::write_formatted(unit, as_general, v, s.label(line)); };
    // Entered only after the open has succeeded, so the handler has a connected unit to close and
    // delete.
    try {
        if (s.option == 7)
            fixed(1, pmr(s.covpmr).sub_option());
        else
            integer(1, s.suboption);
        integer(2, s.option);
        for (int line = 3; line <= 9; ++line) fixed(line, s.covpmr[static_cast<std::size_t>(line - 1)]);
        integer(10, s.orientation);
        integer(11, s.selection);
        if (cell_values)
            integer(12, s.dimension);
        else
            fixed(12, pmr(s.covpmr).dimension_code());
        if (s.option >= 6 && s.option <= 8)
            integer(13, s.stress_period);
        else
            fixed(13, pmr(s.covpmr).stress_period());
        // One line serves two purposes: zones of transport (option 4) put the number of sectors
        // here, all other options the time step.
        integer(14, s.option == 4 ? s.sectors : s.time_step);
        // These two heads can be very large. In Fortran's G15.5 editing 1.0E30 comes out in
        // exponent form, 0.10000E+31, where F15.5 would fill the field with asterisks.
        general(15, s.noflow_head);
        general(16, s.dry_head);
    } catch (const platform::IoError&) {
        // A file that could not be written in full is not left behind.
        say_after(2, " Unable to write coverage parameters file " + first_word(name));
        platform::units().close_and_delete(unit);
        return terminate();
    }
    // A failed close counts as a failure of the whole step, although every line was written
    // without an error.
    if (close_file(name) != 0) return terminate();
    return 0;
}

}  // namespace

// Returns 0 when the parameters file is complete, or 1 after a quit or a failed delete, open,
// write or close. Too small a parameter array throws instead, before anything is written.
int pelpmt(int lu, std::string& name, int maxpmr, int nrow, int ncol, int nlay, std::span<float> covpmr) {
    if (maxpmr < 17 || covpmr.size() < static_cast<std::size_t>(maxpmr))
        throw std::invalid_argument("pelpmt needs the coverage parameters");
    write_module_banner(lu, "MENUING MODULE", 50, 2, 2);

    MenuState s;
    // A view, not a copy: the menus write into the caller's array as the answers arrive. After a
    // quit that array therefore holds the choices made so far, though no file was written.
    s.covpmr = covpmr.first(static_cast<std::size_t>(maxpmr));
    s.nrow = nrow;
    s.ncol = ncol;
    s.nlay = nlay;

    int step = 1;
    // Remembers the direction of travel, which a skipped step cannot know by itself.
    bool backing = false;
    // The answer to step 22, or skipping it while moving forward, raises step to 23 and ends the
    // loop; the only other way out is a quit.
    while (step <= 22) {
        switch (run_step(step, s, covpmr)) {
            case StepEnd::quit: return quit();
            case StepEnd::back:
                // The flag stays set until a step is answered, so a row of skipped steps is
                // crossed backward as a whole.
                step = back_target(step, s);
                backing = true;
                break;
            case StepEnd::skipped:
                // With option 2, a back answer at step 5 leads to 4, which is skipped to 3, which
                // is skipped to 2, where the tracking menu asks again. If a skip always moved
                // forward, step 4 would lead straight back to 5 and the user could not get out.
                step = backing ? step - 1 : step + 1;
                break;
            case StepEnd::answered:
                // From here on skipped steps are passed forward again: after a new tracking mode,
                // steps 3 and 4 are skipped and step 5 follows.
                backing = false;
                ++step;
                break;
        }
    }
    return write_parameters(name, s);
}

}  // namespace converter
