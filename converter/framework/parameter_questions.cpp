/*
 * Runs question steps 5 to 22 of a text menu and leaves the answers in a shared MenuState.
 * run_value_step picks the step; most steps first write a neutral value and label, then decide
 * from the option, orientation or earlier answers whether to ask. ask shows the menu, deals with
 * quit, back and help, and converts the reply, so a numeric step sees just a number, a back or a
 * quit. Accepted numbers go to a parameter slot with a matching label. Steps are meant to run in
 * ascending order, because later ones replace labels and rely on values set earlier.
 */
#include "converter/framework/parameter_questions.hpp"

#include <cstdint>
#include <type_traits>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/text_lines.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter::pmt {

namespace {

using platform::Format;
constexpr int screen = platform::screen_unit;

// The format is compiled on the first call and then reused. Both read_answer and help_pause read
// through it; the edit descriptor has no width of its own, so the width comes from the argument
// they give to the reader.
const Format& fmt_answer() {
    static const Format f = Format::compile("(A)");
    return f;
}

// A text followed by an integer in 10 columns.
void say_int(std::string_view text, std::int64_t n) {
    // The number is right-aligned in its field, so 42 appears as eight blanks and then 42; the
    // texts passed in need no padding of their own.
    static const Format f = Format::compile("(A,I10)");
    platform::write_formatted(screen, f, text, n);
}

// A text followed by a real in 20 columns with 10 decimals, and a tail.
void say_fixed(std::string_view text, float v, std::string_view tail = "") {
    static const Format f = Format::compile("(A,F20.10,A)");
    platform::write_formatted(screen, f, text, v, tail);
}

// A text followed by a real in general form, 10 significant digits.
void say_general(std::string_view text, float v) {
    // General form suits values of unknown size, such as the heads entered in steps 21 and 22. A
    // value like 1E30 switches to an exponent and still fits in 20 columns, while the F20.10 used
    // by say_fixed leaves room for only a few digits before the point.
    static const Format f = Format::compile("(A,G20.10)");
    platform::write_formatted(screen, f, text, v);
}

// ---- menus and questions ----

using Lines = std::span<const std::string_view>;

// The screen text of one question: title lines (the first after
// `title_blanks` empty lines), the rule, the quit line, the choice lines and
// the prompt (after `prompt_blanks` empty lines).
struct Menu {
    int title_blanks;
    // The spans and the prompt only point at text owned elsewhere, so the arrays behind them must
    // outlive the Menu. The menus at namespace level point at static arrays; selection builds its
    // menu over a local array that lives as long as the call.
    Lines titles;
    Lines choices;
    int prompt_blanks;
    std::string_view prompt;
};

// Called again on every round of a question, so after help or a refused answer the user sees the
// whole menu and not just the prompt.
void show(const Menu& m) {
    // The empty lines belong to the first title only; the titles after it follow without a gap,
    // which keeps a multi-line title together.
    for (std::size_t k = 0; k < m.titles.size(); ++k)
        say_after(k == 0 ? m.title_blanks : 0, m.titles[k]);
    say_rule();
    say(" <cr> = Quit");
    for (std::string_view c : m.choices) say(c);
    say_after(m.prompt_blanks, m.prompt);
}

// Which answers go back and which show the help, tested before the number
// is read.
enum class Order {
    back_then_help,   // first character B/b goes back, then H/h helps
    help_then_back,   // first character H/h helps, then b/B goes back
    whole_help_back,  // the whole answer H/h helps, the whole answer b/B goes back
};

// Describes one numeric question for ask. It holds a reference to the menu, not a copy, so the
// menu must stay alive while the question is in use. The help function takes no arguments and
// returns nothing; after it the question is simply shown again.
struct Question {
    const Menu& menu;
    Order order;
    int error_blanks;
    std::string_view read_error;  // after a failed read or an unreadable number
    void (*help)();
    bool quiet_read_failure = false;  // a failed keyboard read shows the question again silently
};

// Outcome of ask. The value argument holds a usable answer only with number; with back or quit the
// step must leave through ended and store nothing from it.
enum class Asked { number, back, quit };

// Repeats the question until there is a number, a back or a quit. Checks of the number's range are
// left to the calling step, which calls ask again after a refusal. T is float or int and selects
// the reader.
template <class T>
Asked ask(const Question& q, T& value) {
    for (;;) {
        show(q.menu);
        std::string answer;
        const ReadResult rr = read_answer(answer);
        // End of input ends the question instead of repeating it; another round would find no
        // answer either and the loop would not finish.
        if (rr == ReadResult::ended) return Asked::quit;
        if (rr == ReadResult::failed) {
            if (!q.quiet_read_failure) say_after(q.error_blanks, q.read_error);
            continue;
        }
        // Pressing return alone is the quit answer promised by the menu. It has to be caught
        // before the number is read, because a blank line holds no number.
        if (blank_answer(answer)) return Asked::quit;
        const char c = first_char(answer);
        bool back, help;
        // Whole-answer matching accepts just the single letter with blanks after it. With the
        // reply "b2" this mode goes on to the number reader, while the two first-character modes
        // treat it as back.
        if (q.order == Order::whole_help_back) {
            back = answer_is(answer, 'b') || answer_is(answer, 'B');
            help = answer_is(answer, 'h') || answer_is(answer, 'H');
        } else {
            back = c == 'b' || c == 'B';
            help = c == 'h' || c == 'H';
        }
        // One reply cannot be both back and help, since both tests look at the same first
        // character. The two branches therefore differ in the order of their tests, not in the
        // outcome for a given reply.
        if (q.order == Order::help_then_back) {
            if (help) {
                q.help();
                continue;
            }
            if (back) return Asked::back;
        } else {
            if (back) return Asked::back;
            if (help) {
                q.help();
                continue;
            }
        }
        NumberRead nr;
        // The choice is made at compile time because the readers take different reference types: a
        // float cannot bind to the int reference of read_integer, nor an int to the float
        // reference of read_real.
        if constexpr (std::is_same_v<T, float>)
            nr = read_real(answer, value);
        else
            nr = read_integer(answer, value);
        if (nr == NumberRead::ended) return Asked::quit;
        // An unreadable number always gives the message, even when quiet_read_failure is set; that
        // flag silences only a failed keyboard read. The value argument is still unchanged here,
        // because the readers store only on success.
        if (nr == NumberRead::unreadable) {
            say_after(q.error_blanks, q.read_error);
            continue;
        }
        return Asked::number;
    }
}

// Turns an outcome without a number into the result of a step. Callers rule out number first; it
// would otherwise come out as quit.
StepEnd ended(Asked a) { return a == Asked::back ? StepEnd::back : StepEnd::quit; }

// ---- help pages ----

enum class PageEnd {
    continue_pause,  // "Continue?", then the pause
    pause_only,      // the pause without "Continue?"
    pause_continue,  // the pause, then "Continue?"
};

// One help screen. The page lists below mostly give only the lines and so take the default ending;
// a second member is written where the prompt comes in another order or is left out.
struct Page {
    Lines lines;
    PageEnd end = PageEnd::continue_pause;
};

// Shows the pages in order; after each page but the last an answer that
// begins with Q, q, N or n leaves the help.
void show_help(std::span<const Page> pages) {
    // Works through the pages in array order. Leaving early only ends the help: the caller returns
    // to its question loop and shows the menu again, so Q here does not quit the step.
    for (std::size_t k = 0; k < pages.size(); ++k) {
        for (std::string_view line : pages[k].lines) help_line(line);
        std::string reply;
        switch (pages[k].end) {
            case PageEnd::continue_pause:
                help_line("Continue?");
                reply = help_pause();
                break;
            case PageEnd::pause_only:
                reply = help_pause();
                break;
            // The reply has already been read when "Continue?" appears, so the text follows the
            // pause and does not prompt for it.
            case PageEnd::pause_continue:
                reply = help_pause();
                help_line("Continue?");
                break;
        }
        // The bound check comes first, so the reply after the last page is read but not examined.
        // With four pages the replies after pages one to three can leave; with a single page the
        // pause merely holds the screen.
        if (k + 1 < pages.size() && leaves_help(reply)) return;
    }
}

// ---- when each step asks ----

bool conversion_asked(const MenuState& s) {
    // Shared by the x-y and z conversion steps, so for a given state either both ask or neither
    // does. Option 4 asks only at orientation 0, option 6 only with a profile and option 7 only
    // without one; options 1, 2, 3, 5 and 8 ask regardless of orientation.
    switch (s.option) {
        case 1: case 2: case 3: case 5: case 8: return true;
        case 4: return s.orientation == 0;
        case 6: return s.profile();
        case 7: return !s.profile();
        default: return false;
    }
}

// Decides for rotation and both origins together. Option 6 is absent and so never asks: with
// option 6 and a profile the conversion steps ask, but rotation and origins keep their zero
// defaults.
bool placement_asked(const MenuState& s) {
    if (s.option >= 1 && s.option <= 5) return s.orientation == 0;
    if (s.option == 7 || s.option == 8) return !s.profile();
    return false;
}

// Options 6 to 8 are the ones for which stress_period and time_step have work to do; for the
// others both steps return before touching the state.
bool cell_values_option(const MenuState& s) { return s.option >= 6 && s.option <= 8; }

// ---- step 5, x-y conversion, and step 6, z conversion ----

constexpr std::string_view conversion_choices[] = {
    "    0 = None",
    "    1 = Feet to meters",
    "    2 = Meters to feet",
    "    User-specified multiplication factor",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
constexpr std::string_view xy_titles[] = {
    " X,Y coordinate conversion",
    "  Select option to convert from model units to GIS length units.",
    "   (Note: For vertical profile orientations, KORVELIN requires",
    "   coordinates in units of feet).",
};
constexpr std::string_view z_titles[] = {
    " Z coordinate conversion",
    "  Select option to convert from model units to GIS length units.",
    "   (Note: For vertical profile orientations, KORVELIN requires",
    "   coordinates in units of feet).",
};
// Both conversion menus share one list of choices, so a change to that list shows up in both
// questions. The meaning of 0, 1 and 2 is coded separately in xy_conversion and z_conversion and
// must be kept in step with it.
const Menu xy_menu{2, xy_titles, conversion_choices, 1, "    Enter option:"};
const Menu z_menu{2, z_titles, conversion_choices, 1, "    Enter option:"};

constexpr std::string_view xy_page1[] = {
    "",
    "KORVELIN needs to know how to translate",
    " the particle or cell x-y coordinates from the ",
    " PELTRAK system to the user specified system.",
    "Hint: The user should translate particle and ",
    " cell coordinates into feet to ensure proper",
    " scaling, when using a vertical orientation.",
};
constexpr std::string_view xy_page2[] = {
    "Response: =----->  0",
    " The x-y coordinates stay in the coordinate",
    " system of PELTRAK.",
};
constexpr std::string_view xy_page3[] = {
    "Response: =----->  1",
    " The x-y coordinates are converted from feet",
    " to meters.",
};
constexpr std::string_view xy_page4[] = {
    "Response: =----->  2",
    " The x-y coordinates are converted from meters",
    " to feet.",
};
// Each inner brace gives only the lines, so all four pages use the default ending of "Continue?"
// and then the pause. The array order is the order on screen.
constexpr Page xy_pages[] = {{xy_page1}, {xy_page2}, {xy_page3}, {xy_page4}};
void xy_help() { show_help(xy_pages); }

constexpr std::string_view z_page1[] = {
    "",
    "KORVELIN needs to know how to translate",
    " the particle or cell z coordinates from the ",
    " PELTRAK system to the user specified system.",
    "Hint: The user should translate particle and ",
    " cell coordinates into feet to ensure proper",
    " scaling, when using a vertical orientation.",
};
constexpr std::string_view z_page2[] = {
    "Response: =----->  0",
    " The z coordinates stay in the coordinate",
    " system of PELTRAK.",
};
constexpr std::string_view z_page3[] = {
    "Response: =----->  1",
    " The z coordinates are converted from feet",
    " to meters.",
};
constexpr std::string_view z_page4[] = {
    "Response: =----->  2",
    " The z coordinates are converted from meters",
    " to feet.",
};
constexpr Page z_pages[] = {{z_page1}, {z_page2}, {z_page3}, {z_page4}};
void z_help() { show_help(z_pages); }

// Multipliers applied to model coordinates: 100 feet become 30.48 meters with this one, and 100
// meters become 328 feet with the next.
constexpr float feet_to_meters = 0.3048f;
constexpr float meters_to_feet = 3.28f;

StepEnd xy_conversion(MenuState& s) {
    // The neutral multiplier and label are written before the decision to ask. A skipped step, a
    // back or a quit therefore leaves 1.0, and running the step a second time wipes out the
    // earlier answer.
    s.pmr().xy_multiplier() = 1.0f;
    s.set_label(3, "NO X-Y CONVERSION FACTOR USED");
    if (!conversion_asked(s)) return StepEnd::skipped;
    const Question q{xy_menu, Order::back_then_help, 2, " Error reading x,y conversion factor", xy_help};
    for (;;) {
        float v = 0.0f;
        const Asked a = ask(q, v);
        if (a != Asked::number) return ended(a);
        if (v == -999.0f) return StepEnd::quit;
        // The menu codes and free multipliers share one input, so 0, 1 and 2 are tested before
        // other values. An answer of 1 gives 0.3048 and not a factor of one, which is reached with
        // 0; an answer of 1.5 matches no code and is stored as it is.
        if (v == 0.0f) {
            s.pmr().xy_multiplier() = 1.0f;
            s.set_label(3, "NO X-Y COORDINATE CONVERSION FACTOR");
        } else if (v == 1.0f) {
            s.pmr().xy_multiplier() = feet_to_meters;
            s.set_label(3, "X-Y COORDINATES FROM FEET TO METERS");
        } else if (v == 2.0f) {
            s.pmr().xy_multiplier() = meters_to_feet;
            s.set_label(3, "X-Y COORDINATES FROM METERS TO FEET");
        } else if (v < 0.0f) {
            // The refusal has stored nothing, so the multiplier is still the 1.0 set on entry when
            // the question is shown again.
            say_after(2, " Negative multiplier not valid");
            continue;
        } else {
            s.pmr().xy_multiplier() = v;
            s.set_label(3, "USER SPECIFIED X-Y COORDINATE CONVERSION FACTOR");
        }
        return StepEnd::answered;
    }
}

StepEnd z_conversion(MenuState& s) {
    // The same defaults-first pattern as the x-y step, on the z multiplier and label 4. The two
    // multipliers are separate, so x-y can be converted while z stays in model units.
    s.pmr().z_multiplier() = 1.0f;
    s.set_label(4, "NO Z CONVERSION FACTOR USED");
    if (!conversion_asked(s)) return StepEnd::skipped;
    const Question q{z_menu, Order::back_then_help, 2, " Error reading z conversion factor", z_help};
    // There is no loop here because this step refuses no number; bad input is already repeated
    // inside ask.
    float v = 0.0f;
    const Asked a = ask(q, v);
    if (a != Asked::number) return ended(a);
    if (v == 0.0f) {
        s.pmr().z_multiplier() = 1.0f;
        s.set_label(4, "NO Z COORDINATE CONVERSION FACTOR");
    } else if (v == 1.0f) {
        s.pmr().z_multiplier() = feet_to_meters;
        s.set_label(4, "Z COORDINATES FROM FEET TO METERS");
    } else if (v == 2.0f) {
        s.pmr().z_multiplier() = meters_to_feet;
        s.set_label(4, "Z COORDINATES FROM METERS TO FEET");
    } else {
        s.pmr().z_multiplier() = v;
        s.set_label(4, "USER SPECIFIED Z COORDINATE CONVERSION FACTOR");
    }
    return StepEnd::answered;
}

// ---- step 7, rotation ----

constexpr std::string_view rotation_titles[] = {" Counterclockwise rotation angle around GRUNDEL origin"};
constexpr std::string_view rotation_choices[] = {
    "    0 = None",
    "    User-specified rotation angle",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
const Menu rotation_menu{2, rotation_titles, rotation_choices, 1, "   Enter clockwise rotation angle:"};
constexpr std::string_view rotation_page1[] = {
    "",
    "KORVELIN needs to know how to rotate",
    " the particle or cell coordinates around the",
    " origin of the GRUNDEL grid, in degrees.",
    "Hint: The user should rotate the coordinates to",
    " align them with the model grid system, when",
    " using a mapview orientation.",
};
constexpr std::string_view rotation_page2[] = {
    "Response: =----->  0",
    " The coordinates are not rotated.",
};
constexpr Page rotation_pages[] = {{rotation_page1}, {rotation_page2}};
void rotation_help() { show_help(rotation_pages); }

StepEnd rotation(MenuState& s) {
    // Zero degrees is both the default and the answer for no rotation, so a skipped step and an
    // answer of 0 leave the same value and the same label.
    s.pmr().rotation() = 0.0f;
    s.set_label(5, "NO ROTATION AROUND GRUNDEL ORIGIN");
    if (!placement_asked(s)) return StepEnd::skipped;
    const Question q{rotation_menu, Order::back_then_help, 2, " Error reading rotation angle", rotation_help};
    float v = 0.0f;
    const Asked a = ask(q, v);
    if (a != Asked::number) return ended(a);
    s.pmr().rotation() = v;
    // The number is stored with its sign and only the label depends on it: 15 is labeled
    // counterclockwise and -15 clockwise.
    if (v > 0.0f)
        s.set_label(5, "ANGLE COUNTERCLOCKWISE ROTATION AROUND GRUNDEL ORIGIN");
    else if (v < 0.0f)
        s.set_label(5, "ANGLE CLOCKWISE ROTATION AROUND GRUNDEL ORIGIN");
    else
        s.set_label(5, "NO ROTATION AROUND GRUNDEL ORIGIN");
    return StepEnd::answered;
}

// ---- steps 8 and 9, origin ----

constexpr std::string_view x_origin_titles[] = {" X-origin of GRUNDEL grid"};
constexpr std::string_view x_origin_choices[] = {
    "    0 = None",
    "    User-specified X-origin coordinate",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
const Menu x_origin_menu{2, x_origin_titles, x_origin_choices, 1, "   Enter x_origin:"};
constexpr std::string_view y_origin_titles[] = {" Y-origin of GRUNDEL grid"};
constexpr std::string_view y_origin_choices[] = {
    "    0 = None",
    "    User-specified Y-origin coordinate",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
const Menu y_origin_menu{1, y_origin_titles, y_origin_choices, 1, "   Enter y_origin: "};

constexpr std::string_view x_origin_page1[] = {
    "",
    "KORVELIN needs to know how to translate",
    " the particle or cell x coordinates.",
    "Hint: The user should translate the coordinates to",
    " align them with the model grid system, when",
    " using a mapview orientation.",
    "The x origin is the x coordinate of the upper left",
    " corner of the cell in row 1, column 1.",
};
constexpr std::string_view x_origin_page2[] = {
    "Response: =----->  0",
    " The x coordinates are not translated.",
};
constexpr Page x_origin_pages[] = {{x_origin_page1}, {x_origin_page2}};
void x_origin_help() { show_help(x_origin_pages); }

constexpr std::string_view y_origin_page1[] = {
    "",
    "KORVELIN needs to know how to translate",
    " the particle or cell y coordinates.",
    "Hint: The user should translate the coordinates to",
    " align them with the model grid system, when",
    " using a mapview orientation.",
    "The y origin is the y coordinate of the upper left",
    " corner of the cell in row 1, column 1.",
};
constexpr std::string_view y_origin_page2[] = {
    "Response: =----->  0",
    " The y coordinates are not translated.",
};
constexpr Page y_origin_pages[] = {{y_origin_page1}, {y_origin_page2}};
void y_origin_help() { show_help(y_origin_pages); }

// Steps 8 and 9 differ only in their texts and slot.
StepEnd origin(MenuState& s, int slot, std::string_view none_label, const Question& q, std::string_view label) {
    // The slot is cleared before the test, so an origin left over from an earlier pass cannot
    // survive a change to an option or orientation that no longer asks for one. Zero means no
    // shift.
    s.slot(slot) = 0.0f;
    s.set_label(slot, none_label);
    if (!placement_asked(s)) return StepEnd::skipped;
    float v = 0.0f;
    const Asked a = ask(q, v);
    if (a != Asked::number) return ended(a);
    // Any number is accepted, negative ones too, since an origin may lie on either side of zero.
    // An entered 0 gets the label of a given origin, unlike the none label of a skipped step.
    s.slot(slot) = v;
    s.set_label(slot, label);
    return StepEnd::answered;
}

// The question is built here and passed on by reference, which is sound because origin uses it
// only during the call. Slot and label line share the number 6; the y step uses 7 in the same way.
StepEnd x_origin(MenuState& s) {
    const Question q{x_origin_menu, Order::back_then_help, 0, " Error reading x origin value ", x_origin_help};
    return origin(s, 6, "NO X ORIGIN FOR GRUNDEL GRID", q, "X ORIGIN OF GRUNDEL GRID");
}

StepEnd y_origin(MenuState& s) {
    const Question q{y_origin_menu, Order::back_then_help, 2, " Error reading y origin value", y_origin_help};
    return origin(s, 7, "NO Y ORIGIN FOR GRUNDEL GRID", q, "Y ORIGIN OF GRUNDEL GRID");
}

// ---- steps 10 and 11, profile scales ----

constexpr std::string_view exaggeration_titles[] = {" Enter vertical exaggeration "};
constexpr std::string_view exaggeration_choices[] = {
    "    User-specified vertical exaggeration factor",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
const Menu exaggeration_menu{2, exaggeration_titles, exaggeration_choices, 2,
                             " Enter vertical exaggeration 1 foot = n feet:"};
constexpr std::string_view exaggeration_page[] = {
    "",
    "KORVELIN needs to know how to exaggerate",
    " the elevations of a vertical profile.",
    "Hint: The horizontal mapscale is used too, to get",
    " the exaggeration right in a vertical orientation.",
};
constexpr Page exaggeration_pages[] = {{exaggeration_page}};
void exaggeration_help() { show_help(exaggeration_pages); }

constexpr std::string_view mapscale_titles[] = {" Enter horizontal mapscale"};
constexpr std::string_view mapscale_choices[] = {
    "    User-specified horizontal mapscale",
    "    h = Help ",
    "    b = Back to Vertical Exaggeration menu",
};
const Menu mapscale_menu{2, mapscale_titles, mapscale_choices, 2, " Enter horizontal mapscale 1 foot = n feet:"};
constexpr std::string_view mapscale_page[] = {
    "",
    "KORVELIN needs to know how to scale",
    " the horizontal distances of a vertical profile.",
    "Hint: The user should convert the coordinates to",
    " feet for proper scaling in a vertical orientation.",
};
constexpr Page mapscale_pages[] = {{mapscale_page}};
void mapscale_help() { show_help(mapscale_pages); }

// Steps 10 and 11 share their checks: a negative value is refused, 0 means
// none (1.0).
StepEnd profile_scale(MenuState& s, int slot, const Question& q, std::string_view none_label,
                      std::string_view label, std::string_view confirmation) {
    // The callers have already written the default and checked for a profile, so this loop only
    // asks and checks. A back or quit leaves that default of 1.0 in place.
    for (;;) {
        float v = 0.0f;
        const Asked a = ask(q, v);
        if (a != Asked::number) return ended(a);
        if (v < 0.0f) {
            write_blank_lines(screen, 2);
            say_fixed(" Invalid response", v);
            continue;
        }
        // Zero would flatten the scaled direction, so it is turned into 1.0 before anything is
        // shown or stored. Entering 0 therefore confirms a scale of 1.0000000000 feet and puts 1.0
        // into the slot; entering 20 keeps 20 with the other label.
        if (v == 0.0f) {
            v = 1.0f;
            s.set_label(slot, none_label);
        } else {
            s.set_label(slot, label);
        }
        say_fixed(confirmation, v, " feet");
        s.slot(slot) = v;
        return StepEnd::answered;
    }
}

StepEnd exaggeration(MenuState& s) {
    // The factor is reset to 1.0 before the profile test, so a switch from a profile to a map view
    // also drops an old exaggeration. Slot 8 takes the accepted factor.
    s.pmr().exaggeration() = 1.0f;
    s.set_label(8, "NO VERTICAL EXAGGERATION");
    if (!s.profile()) return StepEnd::skipped;
    const Question q{exaggeration_menu, Order::back_then_help, 1, " Error in reading vertical exaggeration",
                     exaggeration_help};
    return profile_scale(s, 8, q, "NO VERTICAL EXAGGERATION", "VERTICAL EXAGGERATION",
                         " ...Vertical Scale 1 foot = ");
}

StepEnd mapscale(MenuState& s) {
    s.pmr().map_scale() = 1.0f;
    s.set_label(9, "NO HORIZONTAL MAPSCALE");
    if (!s.profile()) return StepEnd::skipped;
    const Question q{mapscale_menu, Order::back_then_help, 1, " Error in reading horizontal mapscale",
                     mapscale_help};
    return profile_scale(s, 9, q, "NO HORIZONTAL MAPSCALE", "HORIZONTAL MAPSCALE", " ...Horizontal Scale 1 foot = ");
}

// ---- step 12, selection ----

constexpr std::string_view selection_choices[] = {
    "    User-specified selection",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
constexpr std::string_view selection_page[] = {
    "",
    "KORVELIN needs to know what row, column, particle, layer or ibound value will be used.",
};
constexpr Page selection_pages[] = {{selection_page}};
void selection_help() { show_help(selection_pages); }

// The wording that changes with the orientation; the rest of the selection question is common to
// all of them.
struct SelectionText {
    std::string_view title;
    std::string_view label;
    std::string_view confirmation;
};
// The position in this table is the orientation minus one: orientation 1 is a row, 2 a column, 3 a
// particle, 4 a layer and 5 an ibound value. A new orientation needs an entry here, a wider range
// test in selection and, if it has an upper limit, a case in the bound.
constexpr SelectionText selection_text[] = {
    {" Enter number of row to view ", "ROW", " ...Row vertical profile using row "},
    {" Enter number of column to view ", "COLUMN", " ...Column vertical profile using column "},
    {" Enter number of particle-id to view ", "PARTICLE-ID", " ...Particle vertical profile using particle-id "},
    {" Enter number of model layer to view ", "LAYER", " ...Mapview using layer "},
    {" Enter number of model ibound value to view", "IBOUND VALUE", " ...Mapview using ibound = "},
};

StepEnd selection(MenuState& s) {
    // An orientation outside 1 to 5 needs no selection, so both copies go to zero and the label
    // says unused. The text table is indexed only after that range test.
    s.selection = 0;
    s.pmr().selection() = 0.0f;
    s.set_label(11, "UNUSED FOR MAPVIEW ORIENTATION");
    const int o = s.orientation;
    if (o < 1 || o > 5) return StepEnd::skipped;
    const SelectionText& t = selection_text[o - 1];
    s.set_label(11, t.label);
    // The menu's title span points at this one-element array and the question refers to the menu,
    // so all three must stay in this scope for as long as the loop runs.
    const std::string_view titles[] = {t.title};
    const Menu menu{1, titles, selection_choices, 1, "   Enter selection:"};
    Question q{menu, Order::back_then_help, 2,
               " Error row or column or layer or particle number or ibound value invalid", selection_help};
    // A failed keyboard read just brings the question back without a message here; the error text
    // is kept for answers that hold no readable number.
    q.quiet_read_failure = true;
    for (;;) {
        int n = 0;
        const Asked a = ask(q, n);
        if (a != Asked::number) return ended(a);
        s.pmr().selection() = static_cast<float>(n);
        // Rows, columns and layers have an upper limit from the grid; particle-ids and ibound
        // values get 0, which stands for no limit. A grid size that is itself 0 switches the check
        // off as well.
        const int bound = o == 1 ? s.nrow : o == 2 ? s.ncol : o == 4 ? s.nlay : 0;
        if (n <= 0) {
            say_after(1, " Invalid response must be greater than 0");
            continue;
        }
        // With 40 rows, 40 is accepted and 41 is refused with a message naming 40. Values below 1
        // never reach this test.
        if (bound > 0 && n > bound) {
            write_blank_lines(screen, 1);
            say_int(" Invalid response pick between 0 and ", bound);
            continue;
        }
        say_int(t.confirmation, n);
        // The integer copy changes only for an accepted number; until then it keeps the 0 set on
        // entry.
        s.selection = n;
        return StepEnd::answered;
    }
}

// ---- step 13, the value and label of line 12 ----

StepEnd line12(MenuState& s) {
    s.pmr().dimension_code() = 0.0f;
    // Label 1 is the starting text and stays for options and terms that have no text of their own
    // below. The copy is made now because contour_interval later overwrites label 1.
    s.set_label(12, s.label(1));
    say_int(" Modflg ", s.suboption);
    if (s.option == 6 || s.option == 7) {
        const int term = s.suboption;
        // Terms 1 and 2, head and drawdown, are two-dimensional. The flow terms 4 to 13 take their
        // names from the same table but are three-dimensional, so term 4 gives dimension 3 and a
        // label ending in STORAGE.
        if (term == 1 || term == 2) {
            s.dimension = 2;
            s.set_label(12, arrtxt(term));
        } else if (term == 3) {
            s.dimension = 3;
            s.set_label(12, "CELL-BY-CELL FLOW TERMS FROM BCF PACKAGE");
        } else if (term >= 4 && term <= 13) {
            s.dimension = 3;
            s.set_label(12, arrtxt(term));
        } else if (term == 14) {
            // Zero marks the dimension as not yet known. With option 6 the dimension step asks for
            // it next and replaces both the code and this label.
            s.dimension = 0;
            s.set_label(12, "MISCELLANEO TERM");
        } else if (term == 15) {
            s.dimension = 3;
            s.set_label(12, "SEGMENT AND REACH TERMS FROM STR PACKAGE");
            // Stream segments and reaches are tabled in map view only.
            s.orientation = 0;
            s.pmr().orientation() = 0.0f;
        } else if (term == 16) {
            // Only the dimension is set here; the label comes from sensitivity_name, once the user
            // has typed the parameter name.
            s.dimension = 2;
        }
        // The parameter record holds numbers as floats, so the integer dimension is mirrored here
        // for options 6 and 7. For other options the code stays at the 0 written on entry.
        s.pmr().dimension_code() = static_cast<float>(s.dimension);
    }
    say(" Message " + s.label(12));
    return StepEnd::answered;
}

// ---- step 14, dimension of a gridded array ----

constexpr std::string_view dimension_titles[] = {" Enter dimension of the gridded model data"};
constexpr std::string_view dimension_choices[] = {
    "    2 = Two-dimensional array",
    "    3 = Three-dimensional array",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
const Menu dimension_menu{2, dimension_titles, dimension_choices, 2, " Enter dimension of gridded data:"};
constexpr std::string_view dimension_page1[] = {
    "",
    "KORVELIN needs to know the format of the data",
    " array so the proper utility reading module",
    " will be used",
};
constexpr std::string_view dimension_page2[] = {
    "Response: =----->  2",
    " Two-dimensional data: one record per layer,",
    " each with its text header, as GRUNDEL writes",
    " heads and drawdowns.",
};
constexpr std::string_view dimension_page3[] = {
    "Response: =----->  3",
    " Three-dimensional data: one text header, then",
    " the values of all layers, as GRUNDEL writes",
    " budget terms.",
};
constexpr Page dimension_pages[] = {
    {dimension_page1, PageEnd::pause_only}, {dimension_page2}, {dimension_page3}};
void dimension_help() { show_help(dimension_pages); }

StepEnd dimension(MenuState& s) {
    // Only the miscellaneous term of option 6 needs the user to say how its data are laid out;
    // line12 derives the dimension of the named terms.
    if (!(s.option == 6 && s.suboption == 14)) return StepEnd::skipped;
    const Question q{dimension_menu, Order::help_then_back, 1, " Error in reading dimension of gridded data",
                     dimension_help};
    for (;;) {
        int d = 0;
        const Asked a = ask(q, d);
        if (a != Asked::number) return ended(a);
        if (d < 2 || d > 4) {
            write_blank_lines(screen, 2);
            say_int(" Invalid response", d);
            continue;
        }
        if (d == 2) {
            // The stored code is 1402 for two-dimensional data or 1403 for three-dimensional data,
            // not the plain 2 or 3 that line12 gives the named terms. Code that reads the
            // dimension has to accept both kinds.
            s.dimension = 1402;
            say(" ...2-D Data Array");
            s.set_label(12, "2-D DATA ARRAY");
        } else {
            s.dimension = 1403;
            say(" ...3-D Data Array");
            s.set_label(12, "3-D DATA ARRAY");
        }
        s.pmr().dimension_code() = static_cast<float>(s.dimension);
        return StepEnd::answered;
    }
}

// ---- step 15, vector scaling ----

constexpr std::string_view vector_titles[] = {" Enter scaling factor for length of flow vector"};
constexpr std::string_view vector_choices[] = {
    "    n > 0 - arithmetic scaling",
    "    n = 0 - no scaling",
    "    n < 0 - logarithmetic scaling",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
const Menu vector_menu{2, vector_titles, vector_choices, 2, " Enter scaling factor:"};
constexpr std::string_view vector_page[] = {
    "",
    "KORVELIN needs to know how to scale the length of flow vector",
    " A positive factor scales the lengths arithmetically,",
    " a negative one logarithmically with its magnitude",
    " as the factor; 0 leaves the lengths unscaled.",
};
constexpr Page vector_pages[] = {{vector_page}};
void vector_help() { show_help(vector_pages); }

StepEnd vector_scale(MenuState& s) {
    // A skip changes nothing, so label 12 keeps the text that line12 gave it.
    if (s.option != 8) return StepEnd::skipped;
    const Question q{vector_menu, Order::help_then_back, 1, " Error in reading scaling factor", vector_help};
    float v = 0.0f;
    const Asked a = ask(q, v);
    if (a != Asked::number) return ended(a);
    // The signed factor is stored unchanged and its sign carries the scaling mode: 2.5 means
    // arithmetic scaling and -2.5 logarithmic. A 0 is stored as 0, although message and label
    // speak of a factor of one, so a reader must treat 0 as unscaled.
    s.pmr().vector_scale() = v;
    if (v < 0.0f) {
        say_after(2, " Logarithmetic scaling for length of velocity vectors");
        s.set_label(12, "LOGARITHMETIC SCALING");
    } else if (v == 0.0f) {
        say_after(2, " Scaling factor set to one for length of velocity vectors");
        s.set_label(12, "SCALING FACTOR SET TO 1");
    } else {
        say_after(2, " Arithmetic scaling for length of velocity vectors");
        s.set_label(12, "ARITHMETIC SCALING");
    }
    return StepEnd::answered;
}

// ---- step 16, sensitivity parameter name ----

constexpr std::string_view sensitivity_titles[] = {
    " Enter parameter name of cell-by-cell one-percent sensitivities",
    "  output by Grundel 2000",
};
constexpr std::string_view sensitivity_choices[] = {
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
const Menu sensitivity_menu{2, sensitivity_titles, sensitivity_choices, 2, " Enter parameter name:"};
constexpr std::string_view sensitivity_page[] = {
    "",
    "KORVELIN needs to know the name of parameter of the sensitivity",
    " Its first 10 characters name the sensitivity array",
    " in the file written by GRUNDEL.",
};
constexpr Page sensitivity_pages[] = {{sensitivity_page}};

StepEnd sensitivity_name(MenuState& s) {
    // Applies to term 16 of options 6 and 7, for which line12 has set the dimension but no label
    // of its own. The answer is a name and not a number, so this step runs its own loop instead of
    // calling ask.
    if (!((s.option == 6 || s.option == 7) && s.suboption == 16)) return StepEnd::skipped;
    for (;;) {
        show(sensitivity_menu);
        std::string answer;
        const ReadResult rr = read_answer(answer);
        if (rr == ReadResult::ended) return StepEnd::quit;
        if (rr == ReadResult::failed) {
            say_after(1, " Error in reading parameter name");
            continue;
        }
        if (blank_answer(answer)) return StepEnd::quit;
        // A capital H counts as help only when it stands alone, so a name such as HK_1 can be
        // entered. A small h in first place shows the help whatever follows it.
        if (answer_is(answer, 'H') || first_char(answer) == 'h') {
            show_help(sensitivity_pages);
            continue;
        }
        s.pmr().dimension_code() = 2.0f;
        // The first ten characters of the padded answer are kept, including any blanks that fill
        // up a short name, so SENS. follows at a fixed column if the answer field is at least ten
        // wide.
        s.set_label(12, answer.substr(0, 10) + " SENS.");
        const char c = first_char(answer);
        if (c == 'b' || c == 'B') return StepEnd::back;
        return StepEnd::answered;
    }
}

// ---- step 17, contour interval ----

constexpr std::string_view contour_titles[] = {" Enter contour interval "};
constexpr std::string_view contour_choices[] = {
    "    User-specified contour interval",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
const Menu contour_menu{2, contour_titles, contour_choices, 2, " Enter contour interval:"};
constexpr std::string_view contour_page[] = {
    "",
    "KORVELIN needs to know what contour interval value will be used.",
    " The interval is in the units of the contoured values.",
};
constexpr Page contour_pages[] = {{contour_page}};
void contour_help() { show_help(contour_pages); }

StepEnd contour_interval(MenuState& s) {
    s.pmr().stress_period() = 0.0f;
    s.set_label(13, "NO CONTOUR INTERVAL OR GRUNDEL STRESS PERIOD");
    if (s.option != 7) return StepEnd::skipped;
    const Question q{contour_menu, Order::whole_help_back, 1, " Error in reading contour interval", contour_help};
    for (;;) {
        float v = 0.0f;
        const Asked a = ask(q, v);
        if (a != Asked::number) return ended(a);
        // An interval of zero or less could never step from one contour level to the next, so it
        // is refused and the question repeated.
        if (v <= 0.0f) {
            write_blank_lines(screen, 2);
            say_fixed(" Invalid response", v);
            continue;
        }
        say_fixed(" ...Contour interval = ", v);
        // The interval takes over the sub-option field of the parameter record, and label 1
        // changes with it. The chosen term itself remains in s.suboption, which other steps go on
        // testing.
        s.pmr().sub_option() = v;
        s.set_label(1, "CONTOUR INTERVAL");
        return StepEnd::answered;
    }
}

// ---- steps 18 to 20, stress period, sectors, time step ----

constexpr std::string_view period_titles[] = {" Enter stress period number for the cell-by-cell terms"};
constexpr std::string_view period_choices[] = {
    "    User-specified stress period",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
const Menu period_menu{2, period_titles, period_choices, 2, " Enter stress period number:"};
constexpr std::string_view period_page[] = {
    "",
    "KORVELIN needs to know stress period number for  the cell-by-cell terms",
    " The number selects the cell-by-cell terms that",
    " GRUNDEL wrote for that stress period; GRUNDEL",
    " writes them at the time steps its user chose.",
};
constexpr Page period_pages[] = {{period_page, PageEnd::pause_continue}};
void period_help() { show_help(period_pages); }

constexpr std::string_view sectors_titles[] = {" Enter number of sectors used to delineate zones of transport"};
constexpr std::string_view sectors_choices[] = {
    "    User-specified number of sectors",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
const Menu sectors_menu{2, sectors_titles, sectors_choices, 2, " Enter number of sectors:"};
constexpr std::string_view sectors_page[] = {
    "",
    "KORVELIN needs to know the number of equal arcs will be used.",
    " The number is used to compute the vertices of a",
    " polygon that stands for one time of travel of a",
    " time-series run of PELTRAK, from a point that",
    " represents a group of particles.",
    " Vary the number until the results are best.",
};
constexpr Page sectors_pages[] = {{sectors_page, PageEnd::pause_continue}};
void sectors_help() { show_help(sectors_pages); }

constexpr std::string_view step_titles[] = {" Enter GRUNDEL time step number for cell-by-cell terms"};
constexpr std::string_view step_choices[] = {
    "    User-specified time step",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
const Menu step_menu{2, step_titles, step_choices, 2, " Enter time step number:"};
constexpr std::string_view step_page[] = {
    "",
    "KORVELIN needs to know time step number for  the cell-by-cell terms",
    " The number selects the cell-by-cell terms that",
    " GRUNDEL wrote for that time step of the stress",
    " period; GRUNDEL writes them at the time steps",
    " its user chose.",
};
constexpr Page step_pages[] = {{step_page, PageEnd::pause_continue}};
void step_help() { show_help(step_pages); }

// Steps 18 to 20 share their answer: a whole number that goes to one field
// and one slot, with its confirmation and label.
struct CountStep {
    // A pointer to the int member of MenuState that receives the answer. It lets one function
    // serve the stress period, the sectors and the time step without a switch.
    int MenuState::*field;
    int slot;
    std::string_view confirmation;
    std::string_view label;
};

// Stores a count without asking or checking, so it also serves the steps that fill in a fixed 1.
// The confirmation is a separate argument because stress_period words it differently when the
// number was not asked for.
StepEnd take_count(MenuState& s, const CountStep& c, std::string_view confirmation, int n) {
    say_int(confirmation, n);
    // The member access in c.field binds before the pointer-to-member operator, so this assigns to
    // the field of s that c names.
    s.*c.field = n;
    // The slot holds a float copy of the integer, which is exact up to 16777216; the field above
    // keeps the integer itself.
    s.slot(c.slot) = static_cast<float>(n);
    s.set_label(c.slot, c.label);
    return StepEnd::answered;
}

// Asks until a number of at least `least` is given; a smaller one is
// refused and the question shown again.
StepEnd ask_count(MenuState& s, const Question& q, int least, const CountStep& c) {
    // With a least of 1, an answer of 0 is refused and asked again; with a least of 0 it is
    // accepted. There is no upper limit here, so 500 is taken even if the model has fewer periods.
    for (;;) {
        int n = 0;
        const Asked a = ask(q, n);
        if (a != Asked::number) return ended(a);
        if (n < least) {
            write_blank_lines(screen, 2);
            say_int(" Invalid response", n);
            continue;
        }
        return take_count(s, c, c.confirmation, n);
    }
}

constexpr CountStep period_step{&MenuState::stress_period, 13, " ...Stress period = ", "GRUNDEL STRESS PERIOD"};
constexpr CountStep sectors_step{&MenuState::sectors, 14, " ...Number of sectors = ",
                                 "NUMBER OF SECTORS FOR DELINEATING ZOT"};
constexpr CountStep time_step_step{&MenuState::time_step, 14, " ...GRUNDEL time step = ", "GRUNDEL TIME STEP"};

StepEnd stress_period(MenuState& s) {
    if (!cell_values_option(s)) return StepEnd::skipped;
    s.pmr().stress_period() = 0.0f;
    s.set_label(13, "NO GRUNDEL STRESS PERIOD");
    // Without at least one known stress period there is nothing to choose from, so period 1 is
    // taken and confirmed without a question. Otherwise the user may answer 0 or more.
    if (s.nper < 1) return take_count(s, period_step, " ...GRUNDEL stress period = ", 1);
    const Question q{period_menu, Order::whole_help_back, 1, " Error in reading stress period", period_help};
    return ask_count(s, q, 0, period_step);
}

StepEnd sector_count(MenuState& s) {
    // The reset runs for every option and also covers the time step, which shares slot 14.
    // time_step does no clearing of its own and depends on this step having run before it.
    s.pmr().time_step() = 0.0f;
    s.sectors = 0;
    s.time_step = 0;
    s.set_label(14, "NO SECTORS FOR DELINEATING ZONES OF TRANSPORT");
    if (s.option != 4) return StepEnd::skipped;
    const Question q{sectors_menu, Order::whole_help_back, 1, " Error in reading number of equal sectors",
                     sectors_help};
    // At least one sector is needed, so 0 is refused here, while the stress period and time step
    // questions allow it.
    return ask_count(s, q, 1, sectors_step);
}

StepEnd time_step(MenuState& s) {
    if (!cell_values_option(s)) return StepEnd::skipped;
    // A negative period count leaves the time step at the 0 set by sector_count and still counts
    // as answered. A count of 0 takes step 1 without asking, and only a positive count leads to
    // the question.
    if (s.nper < 0) return StepEnd::answered;
    if (s.nper == 0) return take_count(s, time_step_step, time_step_step.confirmation, 1);
    const Question q{step_menu, Order::whole_help_back, 1, " Error in reading GRUNDEL time step", step_help};
    return ask_count(s, q, 0, time_step_step);
}

// ---- steps 21 and 22, heads of no-flow and dry cells ----

constexpr std::string_view head_choices[] = {
    "    User-specified Hydraulic head",
    "    h = Help",
    "    b = Back to KORVELIN Orientation menu",
};
constexpr std::string_view noflow_titles[] = {" Enter GRUNDEL Hydraulic head assigned to noflow cells"};
constexpr std::string_view dry_titles[] = {" Enter GRUNDEL Hydraulic head assigned to dry cells"};
const Menu noflow_menu{2, noflow_titles, head_choices, 2, " Enter Hydraulic head:"};
const Menu dry_menu{2, dry_titles, head_choices, 2, " Enter Hydraulic head:"};
constexpr std::string_view noflow_page[] = {
    "",
    "KORVELIN needs to know the value for  the Hydraulic head assigned to noflow cells",
    " Cells whose value equals it are left out.",
};
constexpr std::string_view dry_page[] = {
    "",
    "KORVELIN needs to know the value for  the Hydraulic head assigned to dry cells",
    " Cells whose value equals it are left out.",
};
constexpr Page noflow_pages[] = {{noflow_page, PageEnd::pause_continue}};
constexpr Page dry_pages[] = {{dry_page, PageEnd::pause_continue}};
void noflow_help() { show_help(noflow_pages); }
void dry_help() { show_help(dry_pages); }

StepEnd head(MenuState& s, bool dry) {
    // The number serves as both label line and slot: 15 for no-flow cells and 16 for dry cells.
    // This step has no condition, so it asks for every option.
    const int line = dry ? 16 : 15;
    s.set_label(line, dry ? "HYDRAULIC HEAD ASSIGNED TO DRY CELLS" : "HYDRAULIC HEAD ASSIGNED TO NOFLOW CELLS");
    // Both menus are const objects of the same type, so the conditional yields a reference to one
    // of them and not a temporary copy. That matters because the question keeps only a reference.
    const Question q{dry ? dry_menu : noflow_menu, Order::whole_help_back, 1,
                     dry ? " Error in reading GRUNDEL Hydraulic head assigned to dry cells"
                         : " Error in reading GRUNDEL Hydraulic head assigned to noflow cells",
                     dry ? dry_help : noflow_help};
    float v = 0.0f;
    const Asked a = ask(q, v);
    if (a != Asked::number) return ended(a);
    say_general(dry ? " ...Hydraulic head assigned to dry cells = " : " ...Hydraulic head assigned to noflow cells = ",
                v);
    // The value is kept twice, in the slot and in the named member of the state. It is stored as
    // entered, without a range check, because such marker heads may be negative or very large.
    s.slot(line) = v;
    (dry ? s.dry_head : s.noflow_head) = v;
    return StepEnd::answered;
}

}  // namespace

// ---- state ----

MenuState::MenuState() {
    // Labels start as blanks at full width, so a line that no step has set still has the same
    // length as the others.
    for (std::string& l : labels) l.assign(label_width, ' ');
}

void MenuState::set_label(int line, std::string_view text) {
    labels[static_cast<std::size_t>(line - 1)] = padded(text, label_width);
}

// ---- the question protocol ----

ReadResult read_answer(std::string& answer) {
    // Reports its outcome by return value, so the question loops need no exception handling for
    // it. On success the answer is padded to the answer width, which the tests for blank and
    // single-letter answers allow for.
    try {
        platform::UnitLines keyboard(platform::keyboard_unit);
        platform::FormattedReader rd(fmt_answer(), keyboard);
        answer = padded(rd.a(answer_width), answer_width);
        rd.finish();
        return ReadResult::answered;
    } catch (const platform::EndOfFile&) {
        return ReadResult::ended;
    } catch (const platform::IoError&) {
        // A failed read leaves a blank answer instead of part of a line. Callers must look at the
        // result first, because a blank answer would otherwise be taken as quit.
        answer.assign(answer_width, ' ');
        return ReadResult::failed;
    }
}

// True for an empty string as well as for one made only of blanks. Only the space character
// counts, so a tab makes the answer non-blank.
bool blank_answer(std::string_view answer) { return answer.find_first_not_of(' ') == std::string_view::npos; }

// Compares the whole answer apart from trailing blanks: "b" and "b   " match b, while "b2" and "
// b" do not. Case matters, so callers test both letters. The empty check must come first, as it
// protects the access to the first character.
bool answer_is(std::string_view answer, char c) {
    return !answer.empty() && answer[0] == c && blank_answer(answer.substr(1));
}

// An empty answer gives a blank, so callers can compare the result without testing the length.
char first_char(std::string_view answer) { return answer.empty() ? ' ' : answer[0]; }

void say(std::string_view line) { write_text(screen, line); }

void say_after(int blank_lines, std::string_view line) { write_after_blank_lines(screen, blank_lines, line); }

void say_rule() { say(std::string(69, '-')); }

// Puts one blank in front of a text, which indents the help pages by a column; an empty text stays
// an empty line and does not become a line holding a blank.
void help_line(std::string_view text) {
    if (text.empty())
        say("");
    else {
        std::string line;
        line.reserve(text.size() + 1);
        line += ' ';
        line += text;
        say(line);
    }
}

// Holds the screen until a line is entered and hands the line back, so that show_help can decide
// whether to go on.
std::string help_pause() {
    platform::UnitLines keyboard(platform::keyboard_unit);
    platform::FormattedReader rd(fmt_answer(), keyboard);
    std::string reply = rd.a(answer_width);
    rd.finish();
    return reply;
}

// Only the first character counts, so "no" and "quit" leave as well. Return alone gives a blank
// and moves on to the next page.
bool leaves_help(std::string_view reply) {
    const char c = first_char(reply);
    return c == 'Q' || c == 'q' || c == 'N' || c == 'n';
}

// Reads one real from the answer text by list-directed rules, so the number may stand anywhere in
// the line. An empty source is reported apart from unreadable text, because ask quits on the first
// and repeats the question on the second.
NumberRead read_real(std::string_view answer, float& value) {
    try {
        platform::StringLines source(answer);
        platform::ListReader rd(source);
        // The number is read into a local variable and copied only on success, so a failed read
        // leaves the caller's value as it was.
        float v = 0.0f;
        if (!rd.r(v)) return NumberRead::unreadable;
        value = v;
        return NumberRead::value;
    } catch (const platform::EndOfFile&) {
        return NumberRead::ended;
    } catch (const platform::IoError&) {
        return NumberRead::unreadable;
    }
}

// The integer counterpart of read_real with the same three results. It goes through a 32-bit
// variable because that is the type the reader fills.
NumberRead read_integer(std::string_view answer, int& value) {
    try {
        platform::StringLines source(answer);
        platform::ListReader rd(source);
        std::int32_t v = 0;
        if (!rd.i(v)) return NumberRead::unreadable;
        value = v;
        return NumberRead::value;
    } catch (const platform::EndOfFile&) {
        return NumberRead::ended;
    } catch (const platform::IoError&) {
        return NumberRead::unreadable;
    }
}

// Maps a term number to its name: term 4 reads table[3], the storage text. Each name is 16
// characters wide with its blanks included, and terms without a name give an empty text. The view
// points into a static table and stays valid after the call.
std::string_view arrtxt(int term) {
    static constexpr std::string_view table[20] = {
        "            HEAD", "        DRAWDOWN", "", "         STORAGE", "   RIVER LEAKAGE",
        "        RECHARGE", "           WELLS", "          DRAINS", " HEAD DEP BOUNDS", "              ET",
        "  STREAM LEAKAGE", "STREAM FLOW OUT ", "INTERBED STORAGE", "MISCELLANEO TERM", "",
        "", "", "", "", "",
    };
    // The check keeps the index within the 20 entries, so an unknown term gives an empty text and
    // not a read outside the table.
    if (term < 1 || term > 20) return "";
    return table[term - 1];
}

// Maps a step number to its function and passes the result on unchanged; moving forward or back is
// up to the caller. Steps 21 and 22 are one function with a flag, and a number outside 5 to 22
// reports skipped without touching the state.
StepEnd run_value_step(int step, MenuState& s) {
    switch (step) {
        case 5: return xy_conversion(s);
        case 6: return z_conversion(s);
        case 7: return rotation(s);
        case 8: return x_origin(s);
        case 9: return y_origin(s);
        case 10: return exaggeration(s);
        case 11: return mapscale(s);
        case 12: return selection(s);
        case 13: return line12(s);
        case 14: return dimension(s);
        case 15: return vector_scale(s);
        case 16: return sensitivity_name(s);
        case 17: return contour_interval(s);
        case 18: return stress_period(s);
        case 19: return sector_count(s);
        case 20: return time_step(s);
        case 21: return head(s, false);
        case 22: return head(s, true);
        default: return StepEnd::skipped;
    }
}

}  // namespace converter::pmt
