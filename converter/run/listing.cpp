/*
 * Writes the listing's account of a run: first the argument list with the coverage and file names,
 * then the sixteen coverage parameters with a description of each. pellst takes the option,
 * orientation, selection, sub-option and dimension from COVPMR as whole numbers and passes them to
 * helpers that choose the wording. The same parameter can mean different things under different
 * options, so the texts depend on the option as well as on the value. The line helpers at the top
 * hold the column layout, and each parameter line ends with its COVPMR index.
 */
#include "converter/run/listing.hpp"

#include <stdexcept>
#include <string_view>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/framework/master_array.hpp"
#include "platform/format.hpp"

namespace converter {

namespace {

using platform::Format;

constexpr std::size_t text_length = 256;

// Two blanks and 48 columns of text follow the 10 skipped columns, so the 30-character name starts
// in column 61.
void argument_line(int lu, std::string_view description, std::string_view name) {
    static const Format f = Format::compile("(10X,A,A)");
    platform::write_formatted(lu, f, "  " + padded(description, 48), argument_name(name));
}

std::string tag(int slot) { return " COVPMR(" + std::to_string(slot) + ")"; }

// The value ends in column 82: 10 skipped, 47 of text, 10 skipped and 15 for the number.
// fixed_line and general_line use the same widths, which keeps the values of the list aligned.
void int_line(int lu, std::string_view d, std::int64_t v, int slot) {
    static const Format f = Format::compile("(10X,A,10X,I15,A)");
    platform::write_formatted(lu, f, padded(d, 47), v, tag(slot));
}
void fixed_line(int lu, std::string_view d, float v, int slot) {
    static const Format f = Format::compile("(10X,A,10X,F15.5,A)");
    platform::write_formatted(lu, f, padded(d, 47), v, tag(slot));
}
void general_line(int lu, std::string_view d, float v, int slot) {
    static const Format f = Format::compile("(10X,A,10X,G15.6,A)");
    platform::write_formatted(lu, f, padded(d, 47), v, tag(slot));
}
// A line whose description and blanks fill `width` columns before the value.
void wide_int_line(int lu, std::string_view d, std::size_t width, std::int64_t v, int slot) {
    // No gap is skipped before the value here, so `width` has to include it. Descriptions of 48 to
    // 50 characters, too long for the 47 columns of int_line, go through this form.
    static const Format f = Format::compile("(10X,A,I15,A)");
    platform::write_formatted(lu, f, padded(d, width), v, tag(slot));
}

// The views refer to string literals, so they remain valid after the TermText that carried them is
// gone.
struct TermText {
    std::string_view description;
    Slot data;
    std::string_view control_label;
    Slot control;
};

// Maps the term code of the cell-value option to its wording and its two name-file slots. Codes 3
// to 13 all read the budget file and differ only in the description. Code 15 takes its data from
// the stream slot but still uses the cell-by-cell control file. The default is reached only by
// codes above 15, because those of 1 and below have returned already.
TermText term_text(std::int64_t code) {
    constexpr std::string_view cbc = "KORVELIN CELL-BY-CELL CONTROL FILE";
    if (code <= 1) return {"HEAD TERM INFO FILE", Slot::head, "KORVELIN HEAD CONTROL FILE NAME", Slot::head_control};
    switch (code) {
        case 2:
            return {"DRAWDOWN TERM INFO FILE", Slot::drawdown, "KORVELIN DRAWDOWN CONTROL FILE NAME",
                    Slot::drawdown_control};
        case 3: return {"BCF CELL-BY-CELL TERMS INFO FILE", Slot::budget, cbc, Slot::budget_control};
        case 4: return {"BCF STORAGE TERM INFO FILE", Slot::budget, cbc, Slot::budget_control};
        case 5: return {"RIVER TERM INFO FILE", Slot::budget, cbc, Slot::budget_control};
        case 6: return {"RECHARGE TERM INFO FILE", Slot::budget, cbc, Slot::budget_control};
        case 7: return {"WELL TERM INFO FILE", Slot::budget, cbc, Slot::budget_control};
        case 8: return {"DRAIN TERM INFO FILE", Slot::budget, cbc, Slot::budget_control};
        case 9: return {"GHB FLOW TERM INFO FILE", Slot::budget, cbc, Slot::budget_control};
        case 10: return {"EVT TERM INFO FILE", Slot::budget, cbc, Slot::budget_control};
        case 11: return {"STREAM LEAKAGE TERM INFO FILE", Slot::budget, cbc, Slot::budget_control};
        case 12: return {"STREAM FLOW TERM INFO FILE", Slot::budget, cbc, Slot::budget_control};
        case 13: return {"INTERBED-STORAGE TERM INFO FILE", Slot::budget, cbc, Slot::budget_control};
        case 14:
            return {"MISCELLANEOUS TERM INFO FILE", Slot::array, "KORVELIN MISCELLANEOUS CONTROL FILE NAME",
                    Slot::array_control};
        case 15: return {"STREAM SEGMENT/REACH TERM INFO FILE", Slot::stream, cbc, Slot::budget_control};
        default: return {"CELL-BY-CELL TERM INFO FILE", Slot::budget, cbc, Slot::budget_control};
    }
}

}  // namespace

// Fits a file name into exactly 30 characters, using only the part before the first blank. A name
// of 12 characters gets 18 blanks in front. One of 60 is first reduced to its last 48, characters
// 13 to 60, and then to the first 30 of those, characters 13 to 42.
std::string argument_name(std::string_view name) {
    // The name as a blank-padded text of 256 characters.
    const std::string text = padded(name, text_length);
    std::string part;
    const std::size_t b = text.find(' ');
    if (b == std::string::npos) {
        part = text.substr(0, 48);
    } else {
        part = text.substr(0, b);
        if (part.size() > 48) part = part.substr(part.size() - 48);
    }
    // Short names are pushed to the right edge of the field; an empty name becomes 30 blanks.
    if (part.size() < 30) return std::string(30 - part.size(), ' ') + part;
    return part.substr(0, 30);
}

namespace {

// What the argument list names as the coverage and its input data file by
// the option (the cell-value option by its term code).
struct CoverageKind {
    // Both texts stay NONE for an option above 8. kind only views a literal, while data owns a
    // copy of the slot's name.
    std::string_view kind = "NONE";
    std::string data = "NONE";
};

CoverageKind coverage_kind(std::int64_t option, std::int64_t orientation, std::int64_t sub, const FileSlots& slots,
                           const std::string& coverage) {
    auto name = [&](Slot s) -> const std::string& { return slots[s].name; };
    CoverageKind c;
    std::string_view& kind = c.kind;
    std::string& data = c.data;
    // An option below 1 takes the pathline wording too, with the particle form chosen by
    // orientation 3.
    if (option <= 1) {
        kind = orientation == 3 ? "SINGLE PARTICLE PATHLINE COVERAGE" : "PATHLINE COVERAGE";
        data = name(Slot::pathline);
    } else if (option == 2) {
        kind = sub <= 1 ? "STARTING ENDPOINT COVERAGE" : "FINAL ENDPOINT COVERAGE";
        data = name(Slot::endpoint);
    } else if (option == 3) {
        kind = "TIME-SERIES COVERAGE";
        data = name(Slot::time_series);
    } else if (option == 4) {
        kind = "ZONES OF TRANSPORT AREA COVERAGE";
        // Zones of transport are drawn from the same TIME-SERIES slot as option 3, not from a slot
        // of their own.
        data = name(Slot::time_series);
    } else if (option == 5) {
        kind = orientation == 1   ? "ROW MODEL GRID COVERAGE"
               : orientation == 2 ? "COLUMN MODEL GRID COVERAGE"
               : orientation == 3 ? "PARTICLE PATHLINE MODEL GRID COVERAGE"
                                  : "MAPVIEW MODEL GRID COVERAGE";
        data = name(Slot::bas6);
    } else if (option == 6) {
        const TermText t = term_text(sub);
        // Keeping this view past the end of the block is fine because description points at a
        // literal, not into t.
        kind = t.description;
        data = name(t.data);
    } else if (option == 7) {
        kind = "CONTOUR COVERAGE";
        data = name(Slot::contour_data);
    } else if (option == 8) {
        kind = "FLOW VECTOR COVERAGE";
        // Flow vectors have no single data file in the list, so the coverage's own name stands in
        // its place.
        data = coverage;
    }
    return c;
}

// The argument list: the coverage, the cross section, the model files, the
// parameters file, the option's control files, the input data file and the
// listing.
void write_argument_list(const std::string& ln, int lu, const std::string& coverage,
                         const std::string& parameters_file, const FileSlots& slots, std::int64_t option,
                         std::int64_t orientation, std::int64_t sub) {
    auto name = [&](Slot s) -> const std::string& { return slots[s].name; };
    write_blank_lines(lu, 2);
    write_text(lu, std::string(42, ' ') + "KORVELIN ARGUMENT LIST");
    write_rule(lu);

    const CoverageKind c = coverage_kind(option, orientation, sub, slots, coverage);
    argument_line(lu, c.kind, coverage);
    // Only orientations 1 to 3 have a cross section: a coverage named plume is listed with plumeXS
    // under orientation 2 and with NONE under orientation 4.
    argument_line(lu, "CROSS-SECTION COVERAGE NAME",
                  orientation >= 1 && orientation <= 3 ? first_word(coverage) + "XS" : std::string("NONE"));
    argument_line(lu, "GRUNDEL DISCRETIZATION FILE NAME", name(Slot::dis));
    argument_line(lu, "GRUNDEL BASIC FILE NAME", name(Slot::bas6));
    argument_line(lu, "COVERAGE PARAMETERS FILE NAME", parameters_file);
    // The control-file lines appear only for options 6, 7 and 8, so the length of the argument
    // list varies with the option.
    if (option == 6) {
        const TermText t = term_text(sub);
        argument_line(lu, t.control_label, name(t.control));
    }
    if (option == 7) argument_line(lu, "KORVELIN CONTOUR CONTROL FILE NAME", name(Slot::contour_control));
    if (option == 8) {
        argument_line(lu, "KORVELIN POROSITY FILE NAME", name(Slot::por));
        argument_line(lu, "KORVELIN POROSITY CONTROL FILE NAME", name(Slot::por_control));
    }
    argument_line(lu, "KORVELIN INPUT DATA FILE NAME", c.data);
    argument_line(lu, "KORVELIN LISTING FILE NAME", ln);
    write_rule(lu);
}

// Coverage parameters 1 and 2: the tracking direction (not for the
// cell-value and contour options) and the coverage of the option.
void write_option_lines(int lu, std::int64_t option, std::int64_t orientation, std::int64_t sub) {
    // Parameter 1 is a tracking code only for the other options. Under option 6 it is the term
    // code, and under option 7 the contour interval, which write_array_and_time_lines prints
    // instead.
    if (option != 6 && option != 7)
        int_line(lu, sub <= 2 ? "PELTRAK WAS RUN IN THE FORWARD MODE" : "PELTRAK WAS RUN IN THE BACKWARD MODE", sub, 1);

    switch (option) {
        case 1: int_line(lu, "PATHLINE COVERAGE", option, 2); break;
        case 2:
            // Codes 1 and 2 are the two ends of a forward run and 3 the end of a backward one; a
            // code above 3 adds no line for parameter 2.
            if (sub <= 1)
                wide_int_line(lu, "MAPVIEW STARTING POINT COVERAGE (FORWARD TRACKING)", 56, option, 2);
            else if (sub == 2)
                wide_int_line(lu, "MAPVIEW ENDING POINT COVERAGE (FORWARD TRACKING)", 56, option, 2);
            else if (sub == 3)
                wide_int_line(lu, "MAPVIEW ENDING POINT COVERAGE (BACKWARD TRACKING)", 58, option, 2);
            break;
        case 3: int_line(lu, "TIME-SERIES POINT COVERAGE", option, 2); break;
        case 4: int_line(lu, "ZONES OF TRANSPORT COVERAGE (BACKWARD TRACKING)", option, 2); break;
        case 5:
            int_line(lu,
                     orientation == 1   ? "VERTICAL ROW PROFILE COVERAGE"
                     : orientation == 2 ? "VERTICAL COLUMN PROFILE COVERAGE"
                     : orientation == 3 ? "PARTICLE PATHLINE PROFILE COVERAGE"
                                        : "MODEL CELLS COVERAGE (MAPVIEW)",
                     option, 2);
            break;
        case 6: int_line(lu, "CELL-BY-CELL TERM INFO FILE", option, 2); break;
        case 7: int_line(lu, "CONTOUR LINE COVERAGE", option, 2); break;
        case 8: int_line(lu, "FLOW VECTOR LINE COVERAGE", option, 2); break;
        // Reached by options below 1 and above 8; the number itself is still printed.
        default: int_line(lu, "NO COVERAGE FOR THIS OPTION", option, 2); break;
    }
}

// Coverage parameters 10 and 11: the orientation and its selection.
void write_orientation_lines(int lu, std::int64_t orientation, std::int64_t selection) {
    // Both tables are indexed by the same clamped orientation, so they must keep the same order
    // and seven entries each.
    static const std::string_view orientation_text[] = {
        "MAPVIEW ORIENTATION",
        "ROW ORIENTATION",
        "COLUMN ORIENTATION",
        "SINGLE PARTICLE ORIENTATION",
        "USER SPECIFIED LAYER IN MAPVIEW ORIENTATION",
        "USER SPECIFIED IBOUND IN MAPVIEW ORIENTATION",
        "UPPERMOST ACTIVE LAYER IN MAPVIEW ORIENTATION",
    };
    static const std::string_view selection_text[] = {
        "MAPVIEW ORIENTATION (IRWCL NOT USED)",
        "VERTICAL PROFILE ALONG ROW",
        "VERTICAL PROFILE ALONG COLUMN",
        "VERTICAL PROFILE ALONG SINGLE PARTICLE PATH",
        "MAPVIEW ORIENTATION OF LAYER",
        "MAPVIEW ORIENTATION OF IBOUND",
        "MAPVIEW ORIENTATION OF UPPERMOST ACTIVE LAYER",
    };
    // Clamps the index only: orientation 9 picks the texts of entry 6 and -1 those of entry 0,
    // while the line still prints 9 or -1.
    const std::size_t o = orientation <= 0 ? 0 : orientation >= 6 ? 6 : static_cast<std::size_t>(orientation);
    // Has 52 columns of text and a 10-column number where int_line has 47 and 15, so the value
    // still ends in column 82.
    static const Format f_orientation = Format::compile("(10X,A,10X,I10,A)");
    platform::write_formatted(lu, f_orientation, padded(orientation_text[o], 52), orientation, tag(10));
    // The wording follows the orientation, not the selection, since the same selection number can
    // stand for a row, a column, a particle or a layer.
    int_line(lu, selection_text[o], selection, 11);
}

// Coverage parameters 12 to 16: the array dimension or vector scaling, the
// stress period and time step (or what the option uses them for), and the
// no-flow and dry heads.
void write_array_and_time_lines(int lu, std::span<const float> covpmr, std::int64_t option, std::int64_t dimension) {
    // Options 6 and 7 print the code reduced to its last two digits by pellst; the others print it
    // in full, or as a real number for option 8. A vector scale of exactly 0 is listed as
    // arithmetic.
    if (option == 7)
        int_line(lu, dimension <= 2 ? "TWO-DIMENSIONAL ARRAY" : "THREE-DIMENSIONAL ARRAY", dimension, 12);
    else if (option == 8)
        general_line(lu,
                     pmr(covpmr).vector_scale() < 0.0f ? "VELOCITY VECTOR SCALING (LOGARITHMIC)"
                                                       : "VELOCITY VECTOR SCALING (ARITHMETIC)",
                     pmr(covpmr).dimension_code(), 12);
    else
        int_line(lu, "DIMENSION OF GRIDDED ARRAY", option == 6 ? dimension : whole(pmr(covpmr).dimension_code()), 12);

    // Stands between parameters 12 and 13 but carries index 1, filling in for the line that
    // write_option_lines leaves out for contours.
    if (option == 7) fixed_line(lu, "CONTOUR INTERVAL", pmr(covpmr).sub_option(), 1);

    // Options 6 and up list parameter 13 as a whole stress period; below that its raw value is
    // printed and marked as not used.
    if (option >= 6)
        int_line(lu, "GRUNDEL STRESS PERIOD", whole(pmr(covpmr).stress_period()), 13);
    else
        fixed_line(lu, "CONTOUR INTERVAL (NOT USED)", pmr(covpmr).stress_period(), 13);

    // For options other than 4 that lie below 6, a literal 0 is printed, not the stored value.
    if (option == 4)
        int_line(lu, "NUMBER OF EQUAL ARCS", whole(pmr(covpmr).time_step()), 14);
    else if (option >= 6)
        int_line(lu, "GRUNDEL TIME STEP", whole(pmr(covpmr).time_step()), 14);
    else
        int_line(lu, "NUMBER OF EQUAL ARCS (NOT USED)", 0, 14);

    // The G form turns to an exponent for large values. A marker head such as 1.0E30 would
    // overflow the 15 columns of fixed_line and come out as asterisks.
    general_line(lu, "HYDRAULIC HEAD ASSIGNED TO NOFLOW CELLS", pmr(covpmr).noflow_head(), 15);
    general_line(lu, "HYDRAULIC HEAD ASSIGNED TO DRY CELLS", pmr(covpmr).dry_head(), 16);
}

}  // namespace

int pellst(const std::string& ln, int lu, const std::string& coverage, const std::string& parameters_file,
           const FileSlots& slots, std::span<const float> covpmr) {
    // Parameter 16 is the highest one listed. Checking before the first write means that a short
    // array throws without leaving a partial listing.
    if (covpmr.size() < 16) throw std::invalid_argument("pellst needs the coverage parameters");
    const std::int64_t option = whole(pmr(covpmr).option());
    const std::int64_t orientation = whole(pmr(covpmr).orientation());
    const std::int64_t selection = whole(pmr(covpmr).selection());
    const std::int64_t sub = whole(pmr(covpmr).sub_option());
    // Drops everything above the last two digits: a code of 103 becomes 3 and is listed as
    // three-dimensional for contours, while 102 becomes 2 and is listed as two-dimensional.
    const std::int64_t dimension = whole(pmr(covpmr).dimension_code()) % 100;

    write_module_banner(lu, "LISTING MODULE", 50, 0, 3);

    write_argument_list(ln, lu, coverage, parameters_file, slots, option, orientation, sub);

    // The coverage parameters list.
    write_blank_lines(lu, 2);
    write_text(lu, std::string(36, ' ') + "KORVELIN COVERAGE PARAMETERS LIST");
    write_rule(lu);

    // From here the calls follow the parameter numbers: 1 and 2, then 3 to 9 one by one, 10 and
    // 11, and 12 to 16. A new line belongs at the place of its index.
    write_option_lines(lu, option, orientation, sub);
    fixed_line(lu, "MULTIPLIER FACTOR X AND Y DIRECTION", pmr(covpmr).xy_multiplier(), 3);
    fixed_line(lu, "MULTIPLIER FACTOR Z DIRECTION", pmr(covpmr).z_multiplier(), 4);
    fixed_line(lu, "ANGLE OF ROTATION (COUNTERCLOCKWISE DIRECTION)", pmr(covpmr).rotation(), 5);
    fixed_line(lu, "X ORIGIN IN REAL-WORLD COORDINATES", pmr(covpmr).origin_x(), 6);
    fixed_line(lu, "Y ORIGIN IN REAL-WORLD COORDINATES", pmr(covpmr).origin_y(), 7);
    fixed_line(lu, "VERTICAL EXAGGERATION", pmr(covpmr).exaggeration(), 8);
    fixed_line(lu, "HORIZONTAL MAPSCALE (1:XXXXXXXXX)", pmr(covpmr).map_scale(), 9);
    write_orientation_lines(lu, orientation, selection);
    write_array_and_time_lines(lu, covpmr, option, dimension);

    write_rule(lu);
    write_blank_lines(lu, 2);
    // The result is always 0; a span that is too short is reported by the exception, not by a
    // return code.
    return 0;
}

}  // namespace converter
