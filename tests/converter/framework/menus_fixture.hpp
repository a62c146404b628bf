/*
 * Drives pelpmt without a terminal and supplies the texts its output is compared with.
 * MenusTest::run hooks string streams up as keyboard and screen, calls pelpmt and gathers the
 * outcome in a MenuRun. The constants and menu functions give exact texts, trailing blanks and
 * line ends included, which a test joins in the order of the dialogue. pline builds a line of the
 * written file, and file_line, file_value and file_label take such a line apart again. The string
 * constants are initialised in the order they stand, so a text must come after the pieces it uses.
 */
#pragma once
// Runs the coverage-parameter menus on typed answers and keeps what they
// showed, what they wrote and the parameters they left; with the screen texts
// of the menus as the user sees them, so that tests can assemble the expected
// screen of a whole dialogue.
#include <array>
#include <sstream>
#include <string>

#include "converter/framework/parameter_menus.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace menus_test {

struct MenuRun {
    // Holds -1 until run stores the value pelpmt returns.
    int status = -1;
    std::string screen;
    std::string listing;
    // The same name is the default path of file_line, so the two have to change together or the
    // line helpers look at another file.
    std::string name = "korvelin.out";
    // Starts as thirty zeros; run sets element 16 before the call, and the tests see whatever the
    // array holds afterwards.
    std::array<float, 30> covpmr{};
};

class MenusTest : public testing_support::TempDirTest {
protected:
    // The three sizes differ from one another, so a mix-up of rows, columns and layers can show in
    // the results. run reads them when it is called, so a test that needs another grid sets them
    // first.
    int nrow = 5, ncol = 4, nlay = 3;

    // The keys are the whole typed input, with a line end after every answer. A bare line end is
    // the <cr> that the menus offer for quitting.
    MenuRun run(const std::string& keys, int nper = 1) {
        MenuRun r;
        std::istringstream keyboard(keys);
        std::ostringstream screen;
        auto& u = platform::units();
        u.attach_keyboard(&keyboard);
        u.attach_screen(&screen);
        // The streams end with this call, also when the run stops.
        struct Detach {
            // Locals are destroyed in reverse order, and this object is declared after both
            // streams. The units therefore let go of the streams while these still exist, whether
            // the function returns or is left by an exception.
            ~Detach() {
                platform::units().attach_keyboard(nullptr);
                platform::units().attach_screen(nullptr);
            }
        } detach;
        platform::OpenRequest listing;
        listing.name = "korvelin.list";
        listing.status = platform::Status::replace;
        u.open(81, listing);
        // The period count reaches pelpmt through the parameter array and not as an argument, so
        // it has to be in place before the call. It is stored as a float like the other elements.
        r.covpmr[16] = static_cast<float>(nper);
        r.status = converter::pelpmt(81, r.name, 30, nrow, ncol, nlay, r.covpmr);
        // The order matters from here on: the listing is closed and the units are flushed before
        // the screen text and the listing file are read, so that no output still held back is
        // missed.
        u.close(81);
        u.flush_all();
        r.screen = screen.str();
        r.listing = testing_support::read_file("korvelin.list");
        return r;
    }
};

// One line of the coverage parameters file: the value field of 15 columns,
// a blank and the label blank-padded to 80.
inline std::string pline(const std::string& value15, const std::string& label) {
    std::string l = label;
    // resize pads a short label with blanks but also cuts one longer than 80. The value is not
    // padded, so the caller passes exactly 15 characters; the line then has 15 + 1 + 80 = 96
    // characters before its line end.
    l.resize(80, ' ');
    return value15 + " " + l + "\n";
}

// Gives n line ends, and an empty string for 0. A negative n would turn into a huge unsigned
// length, so n must not be below 0.
inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }

// Stands near the top because the menu constants below copy it while they are initialised. It
// brings its own line end, so the text after it starts on a new line.
const std::string RULE = std::string(69, '-') + "\n";

// ---- the menus of the first four steps ----

const std::string OPTION_MENU =
    "\n\n"
    " Select an option for creating a coverage or info file(s)\n" +
    RULE +
    " <cr> = Quit \n"
    "    p = Pathline output\n"
    "    e = Endpoint output\n"
    "    t = Times-series output\n"
    "    z = Zones of transport output\n"
    "    g = Model grid output\n"
    "    c = Contour output\n"
    "    v = Velocity vectors output\n"
    "    i = Cell values output (includes sensitivity terms)\n"
    "    h = Help\n"
    "\n"
    "    Enter option:\n";

// Close to OPTION_MENU but not derivable from it: the title, the capital in "Transport", the end
// of the i line and the q line differ. A change to one menu does not carry over to the other.
const std::string OPTION_HELP_MENU =
    "\n\n"
    " Help for selecting an option for creating a coverage or info file(s)\n" +
    RULE +
    " <cr> = Quit \n"
    "    p = Pathline output\n"
    "    e = Endpoint output\n"
    "    t = Times-series output\n"
    "    z = Zones of Transport output\n"
    "    g = Model grid output\n"
    "    c = Contour output\n"
    "    v = Velocity vectors output\n"
    "    i = Cell values output (includes sensitivity terms\n"
    "    q = Quit help\n"
    "\n"
    "    Enter help letter:\n";

const std::string TRACKING_MENU =
    "\n\n"
    " Select an option for creating a point coverage of \n"
    "  starting or final particle locations\n" +
    RULE +
    " <cr> = Quit\n"
    "    s = Mapview of starting locations (forward tracking)\n"
    "    f = Mapview of final locations (forward tracking)\n"
    "    e = Mapview of final locations (backward tracking)\n"
    "    h = Help\n"
    "    b = Back to KORVELIN Options menu\n"
    "\n"
    "    Enter tracking option:\n";

// The line end belongs to the optional bcf piece, so with false the line disappears without
// leaving an empty one behind.
inline std::string term_menu(bool with_bcf) {
    return "\n\n"
           " Select the cell-by-cell terms from GRUNDEL \n" +
           RULE +
           " <cr> = Quit\n"
           "  hed = Head terms from Basic Package\n"
           "  ddn = Drawdown terms from Basic Package\n" +
           std::string(with_bcf ? "  bcf = Flow terms through cell faces from Block-Centered-Flow Package\n" : "") +
           "  sto = Storage terms from Block-Centered-Flow Package\n"
           "  riv = Flow terms from River Package\n"
           "  rch = Flow terms from Recharge Package\n"
           "  wel = Flow terms from Well Package\n"
           "  drn = Flow terms from Drain Package\n"
           "  ghb = Flow terms from General Head Boundary Package\n"
           "  evt = Flow terms from Evapotranspiration Package\n"
           "  str = Flow terms from Streamflow-Routing Package\n"
           "  flo = Streamflow terms from Streamflow-Routing Package [flow]\n"
           "  seg = Streamflow terms by Segment and Reach from Streamflow-Routing Package\n"
           "  ibs = Storage terms from Interbed-Storage Package\n"
           "  arr = Data array gridded like those of GRUNDEL\n"
           "  sen = Sensitivity terms from GRUNDEL 2000\n"
           "    h = Help\n"
           "    b = Back to KORVELIN Options menu\n"
           "\n"
           "    Enter cell-by-cell term selection:\n";
}

// Several descriptions differ from those in term_menu, for example "[leakage]" on the riv line and
// the wording for bcf and arr, so the two lists are kept as separate texts. The bcf line is
// unconditional here.
const std::string TERM_HELP_MENU =
    "\n\n"
    " Help for selecting of cell-by-cell terms from GRUNDEL packages\n" +
    RULE +
    " <cr> = Quit help\n"
    "  hed = Head terms from Basic Package\n"
    "  ddn = Drawdown terms from Basic Package\n"
    "  bcf = Terms for flow through cell faces from Block-Centered-Flow Package\n"
    "  sto = Storage terms from Block-Centered-Flow Package\n"
    "  riv = Flow terms from River Package [leakage]\n"
    "  rch = Flow terms from Recharge Package\n"
    "  wel = Flow terms from Well Package\n"
    "  drn = Flow terms from Drain Package\n"
    "  ghb = Flow terms from General Head Boundary Package\n"
    "  evt = Flow terms from Evapotranspiration Package\n"
    "  str = Flow terms from Streamflow-Routing Package\n"
    "  flo = Streamflow terms from Streamflow-Routing Package [flow]\n"
    "  seg = Streamflow terms by Segment and Reach from Streamflow-Routing Package\n"
    "  ibs = Storage terms from Interbed-Storage Package\n"
    "  arr = Miscellaneous model data that are  gridded like the areal grid of GRUNDEL\n"
    "  sen = Sensitivity terms from GRUNDEL 2000\n"
    "    q = Quit help\n"
    "\n"
    "    Enter help selection:\n";

// The orientation menu: `lines` are the orientation lines the option shows.
inline std::string orientation_menu(const std::string& lines) {
    // The lines are inserted as they are, so each must end with its own line end, as the O_
    // constants below do. Passing O_M + O_R, for instance, puts the m and r choices between the
    // quit line and the help line.
    return "\n\n"
           " Select an orientation for the KORVELIN GIS output\n" +
           RULE + " <cr> = Quit\n" + lines +
           "    h = Help\n"
           "    b = Back to KORVELIN Options menu\n"
           "\n"
           "    Select an orientation:\n";
}
const std::string O_M = "    m = Mapview\n";
// Uses the same key as O_M with a longer text. The orientation help menu is built with O_M, not
// with this line.
const std::string O_M6 = "    m = Mapview, characteristics for all layers will be generated\n";
const std::string O_L = "    l = Mapview of a user-specified model layer\n";
const std::string O_I = "    i = Mapview of a user-specified model ibound value \n";
const std::string O_U = "    u = Mapview of uppermost active cells\n";
const std::string O_R = "    r = Vertical profile view along a row\n";
const std::string O_C = "    c = Vertical profile view along a column \n";
const std::string O_P = "    p = Vertical profile view along a user-specified particle path\n";

// The title is in two halves with two empty lines between them. The choices reuse the O_
// constants, so an edit to one of those changes this help text as well as the menus built from it.
const std::string ORIENTATION_HELP_MENU =
    "\n\n"
    " Help for selecting an orientation\n"
    "\n\n"
    "  for the KORVELIN GIS output\n" +
    RULE + " <cr> = Quit help\n" + O_M + O_L + O_I + O_U + O_R + O_C + O_P +
    "\n"
    "    Enter help selection:\n";

// ---- the value questions ----

inline std::string conversion_menu(const std::string& title) {
    // The title carries its leading blank but no line end, which is added here. Everything below
    // the title is common to the X,Y and the Z question.
    return "\n\n" + title + "\n" +
           "  Select option to convert from model units to GIS length units.\n"
           "   (Note: For vertical profile orientations, KORVELIN requires\n"
           "   coordinates in units of feet).\n" +
           RULE +
           " <cr> = Quit\n"
           "    0 = None\n"
           "    1 = Feet to meters\n"
           "    2 = Meters to feet\n"
           "    User-specified multiplication factor\n"
           "    h = Help\n"
           "    b = Back to KORVELIN Orientation menu\n"
           "\n"
           "    Enter option:\n";
}
const std::string XY_MENU = conversion_menu(" X,Y coordinate conversion");
const std::string Z_MENU = conversion_menu(" Z coordinate conversion");

const std::string ROTATION_MENU =
    "\n\n"
    " Counterclockwise rotation angle around GRUNDEL origin\n" +
    RULE +
    " <cr> = Quit\n"
    "    0 = None\n"
    "    User-specified rotation angle\n"
    "    h = Help\n"
    "    b = Back to KORVELIN Orientation menu\n"
    "\n"
    "   Enter clockwise rotation angle:\n";

const std::string X_ORIGIN_MENU =
    "\n\n"
    " X-origin of GRUNDEL grid\n" +
    RULE +
    " <cr> = Quit\n"
    "    0 = None\n"
    "    User-specified X-origin coordinate\n"
    "    h = Help\n"
    "    b = Back to KORVELIN Orientation menu\n"
    "\n"
    "   Enter x_origin:\n";

// Opens with one line end where the X-origin menu has two, and its prompt ends with a blank.
// Comparisons of whole screens depend on both.
const std::string Y_ORIGIN_MENU =
    "\n"
    " Y-origin of GRUNDEL grid\n" +
    RULE +
    " <cr> = Quit\n"
    "    0 = None\n"
    "    User-specified Y-origin coordinate\n"
    "    h = Help\n"
    "    b = Back to KORVELIN Orientation menu\n"
    "\n"
    "   Enter y_origin: \n";

const std::string EXAGGERATION_MENU =
    "\n\n"
    " Enter vertical exaggeration \n" +
    RULE +
    " <cr> = Quit\n"
    "    User-specified vertical exaggeration factor\n"
    "    h = Help\n"
    "    b = Back to KORVELIN Orientation menu\n"
    "\n\n"
    " Enter vertical exaggeration 1 foot = n feet:\n";

// Its b line leads back to the Vertical Exaggeration menu and not to the Orientation menu, and its
// h line ends with a blank. For these reasons plain_question cannot produce this text.
const std::string MAPSCALE_MENU =
    "\n\n"
    " Enter horizontal mapscale\n" +
    RULE +
    " <cr> = Quit\n"
    "    User-specified horizontal mapscale\n"
    "    h = Help \n"
    "    b = Back to Vertical Exaggeration menu\n"
    "\n\n"
    " Enter horizontal mapscale 1 foot = n feet:\n";

// Differs from plain_question in its spacing: one line end before the title instead of two, and
// one empty line before the prompt instead of two. The choice and the prompt are fixed.
inline std::string selection_menu(const std::string& title) {
    return "\n" + title + "\n" + RULE +
           " <cr> = Quit\n"
           "    User-specified selection\n"
           "    h = Help\n"
           "    b = Back to KORVELIN Orientation menu\n"
           "\n"
           "   Enter selection:\n";
}

const std::string DIMENSION_MENU =
    "\n\n"
    " Enter dimension of the gridded model data\n" +
    RULE +
    " <cr> = Quit\n"
    "    2 = Two-dimensional array\n"
    "    3 = Three-dimensional array\n"
    "    h = Help\n"
    "    b = Back to KORVELIN Orientation menu\n"
    "\n\n"
    " Enter dimension of gridded data:\n";

const std::string VECTOR_MENU =
    "\n\n"
    " Enter scaling factor for length of flow vector\n" +
    RULE +
    " <cr> = Quit\n"
    "    n > 0 - arithmetic scaling\n"
    "    n = 0 - no scaling\n"
    "    n < 0 - logarithmetic scaling\n"
    "    h = Help\n"
    "    b = Back to KORVELIN Orientation menu\n"
    "\n\n"
    " Enter scaling factor:\n";

// Has no choice line between the quit line and the help line. plain_question with an empty choice
// would leave an empty line there, so it cannot stand in for this text.
const std::string SENSITIVITY_MENU =
    "\n\n"
    " Enter parameter name of cell-by-cell one-percent sensitivities\n"
    "  output by Grundel 2000\n" +
    RULE +
    " <cr> = Quit\n"
    "    h = Help\n"
    "    b = Back to KORVELIN Orientation menu\n"
    "\n\n"
    " Enter parameter name:\n";

// The questions of steps 17 to 22 share one shape.
inline std::string plain_question(const std::string& title, const std::string& choice, const std::string& prompt) {
    // None of the three arguments brings a final line end; all are added here. A blank at the end
    // of an argument stays in the text, as in the title of CONTOUR_MENU.
    return "\n\n" + title + "\n" + RULE + " <cr> = Quit\n" + choice + "\n" +
           "    h = Help\n"
           "    b = Back to KORVELIN Orientation menu\n"
           "\n\n" +
           prompt + "\n";
}
const std::string CONTOUR_MENU =
    plain_question(" Enter contour interval ", "    User-specified contour interval", " Enter contour interval:");
const std::string PERIOD_MENU = plain_question(" Enter stress period number for the cell-by-cell terms",
                                               "    User-specified stress period", " Enter stress period number:");
const std::string SECTORS_MENU =
    plain_question(" Enter number of sectors used to delineate zones of transport",
                   "    User-specified number of sectors", " Enter number of sectors:");
const std::string STEP_MENU = plain_question(" Enter GRUNDEL time step number for cell-by-cell terms",
                                             "    User-specified time step", " Enter time step number:");
// Shares its choice and prompt with DRY_MENU, so the title alone tells the two questions apart on
// a screen.
const std::string NOFLOW_MENU = plain_question(" Enter GRUNDEL Hydraulic head assigned to noflow cells",
                                               "    User-specified Hydraulic head", " Enter Hydraulic head:");
const std::string DRY_MENU = plain_question(" Enter GRUNDEL Hydraulic head assigned to dry cells",
                                            "    User-specified Hydraulic head", " Enter Hydraulic head:");

// Step 13's two lines: the sub-option and label 12.
inline std::string modflg(const std::string& i10, const std::string& label12) {
    // The label is padded or cut to 80 columns, while i10 goes in unchanged and has to arrive at
    // its full width. The second line thus has 9 + 80 = 89 characters before its line end.
    std::string l = label12;
    l.resize(80, ' ');
    return " Modflg " + i10 + "\n Message " + l + "\n";
}

const std::string QUIT = "\n\n Quitting Korvelin now...\n\n\n Abnormal Terminal of Pel_Pmt_Subroutine\n";
const std::string WRITING = "\n\n Writing coverage parameters now...\n";

}  // namespace menus_test

namespace menus_test {

// Line n (1-based) of the written coverage parameters file, without its end
// of line ("" when there is no such line).
inline std::string file_line(int n, const std::string& path = "korvelin.out") {
    // The file is read afresh on every call, so the result reflects its present contents. An empty
    // line also gives "", which cannot be told from a line that does not exist.
    std::istringstream in(testing_support::read_file(path));
    std::string line;
    for (int k = 1; std::getline(in, line); ++k)
        if (k == n) return line;
    return "";
}
// Its value field (columns 1-15) and its label without trailing blanks.
inline std::string file_value(int n) { return file_line(n).substr(0, 15); }
inline std::string file_label(int n) {
    const std::string l = file_line(n);
    // A line of up to 16 characters ends before the label begins. Without this check substr would
    // throw for a line shorter than 16.
    if (l.size() <= 16) return "";
    // Index 16 is column 17: the value takes 15 columns and the separating blank one, as in pline.
    std::string s = l.substr(16);
    // For a label of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased. For "ab  " the last other character is at 1 and erasing starts at 2.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Counts the times `part` occurs in `text`.
inline int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    // The search resumes one character after the last hit, so overlapping matches count: "aa"
    // occurs twice in "aaa". An empty part matches at every position and gives the length of the
    // text plus one.
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

}  // namespace menus_test
