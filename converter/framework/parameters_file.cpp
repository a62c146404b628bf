#include "converter/framework/parameters_file.hpp"

#include <cmath>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

constexpr int screen = platform::screen_unit;

enum class Outcome { value, end_of_file, bad };

// One free-format read: the first value found from the next line on; the
// rest of that line is skipped.
template <class T>
Outcome read_value(int unit, T& v) {
    // A new source and reader for each value make it start on a fresh line, and finish() drops
    // whatever follows the value there, so trailing remarks in the file do no harm.
    try {
        platform::UnitLines source(unit);
        platform::ListReader rd(source);
        if constexpr (std::is_same_v<T, float>)
            rd.r(v);
        else
            rd.i(v);
        rd.finish();
        return Outcome::value;
    } catch (const platform::EndOfFile&) {
        return Outcome::end_of_file;
    } catch (const platform::IoError&) {
        return Outcome::bad;
    }
}

std::string label_of(int line, int option) {
    switch (line) {
        case 1: return "1st line -->PELTRAK Tracking Mode";
        case 2: return "2nd line -->KORVELIN Options";
        case 10: return "10th line -->KORVELIN orientation";
        case 11: return "11th line -->Row,Column,layer,etc";
        case 12: return option == 8 ? "12th line -->Velocity vector scaling" : "12th line -->Array dimension";
        case 13: return "13th line -->GRUNDEL stress period";
        case 14: return option == 4 ? "14th line -->Number of arcs" : "14th line -->GRUNDEL time step";
        case 15: return "15th line -->Head value for noflow cells";
        case 16: return "16th line -->Head value for dry cells";
        default: {
            std::string s = "COVPMR";
            s += line < 10 ? " " : "";
            s += std::to_string(line);
            return s;
        }
    }
}

// Returns 1 so that a caller can print the message and fail in one return statement.
int terminate() {
    write_after_blank_lines(screen, 2, " Abnormal Termination of Pelpmr_Subroutine");
    return 1;
}

}  // namespace

int orientation0_layer(int selection, int nlay) { return selection >= 1 && selection <= nlay ? selection : 1; }

std::string line12_header(const std::string& line12) {
    // Padding to 32 first keeps substr within bounds: a line shorter than 17 columns gives 16
    // blanks instead of an exception.
    const std::string header = padded(line12, 32).substr(16, 16);
    if (header == "  STREAM FLOWOUT") return "STREAM FLOW OUT ";
    return header;
}

int pelpmr(int lu, std::string& name, std::span<float> covpmr) {
    // A short span is a caller's error and throws before a file is opened; faults in the file
    // itself are reported and returned as 1.
    if (covpmr.size() < 16) throw std::invalid_argument("pelpmr needs the coverage parameters");
    write_module_banner(lu, "BATCH FILE MODULE", 49, 0, 3);

    int unit = parameters_unit, kind = 1, prompt = 1;
    if (open_file(unit, name, kind, prompt) != 0) return terminate();

    int option = 0;
    // Reads the value of one line; false ends the routine (the result then
    // is in `status`).
    int status = 0;
    auto read = [&](int line, auto& v) -> bool {
        const Outcome o = read_value(unit, v);
        if (o == Outcome::value) return true;
        if (o == Outcome::end_of_file && line > 12) {
            status = close_file(name) == 0 ? 0 : terminate();
            return false;
        }
        const std::string label = padded(label_of(line, option), 80);
        const std::string msg = o == Outcome::end_of_file
                                    ? " End-of-file; Unable to find " + label + " in file " + first_word(name)
                                    : " Unable to read " + label + " from file " + first_word(name);
        write_after_blank_lines(screen, 2, msg);
        write_after_blank_lines(lu, 2, msg);
        // The result of this close is not needed, since the status is 1 either way.
        close_file(name);
        status = terminate();
        return false;
    };
    const CoverageParameters p = pmr(covpmr);
    // A coverage option or an orientation that names nothing the converter
    // can make ends the run, rather than a run that makes nothing.
    auto out_of_range = [&](std::string_view what, int value, std::string_view range) {
        std::string msg = " ";
        msg.append(what).append(" ").append(std::to_string(value)).append(" read from file ");
        msg.append(first_word(name)).append(" lies outside ").append(range);
        write_after_blank_lines(screen, 2, msg);
        write_after_blank_lines(lu, 2, msg);
        close_file(name);
        return terminate();
    };

    float first = 0.0f;
    if (!read(1, first)) return status;
    if (!read(2, option)) return status;
    // The test comes before the first store, so a refused option leaves covpmr untouched.
    if (option < 1 || option > 8) return out_of_range("Coverage option", option, "1 to 8");
    pmr(covpmr).option() = static_cast<float>(option);
    pmr(covpmr).sub_option() = option == 7 ? first : std::trunc(first);

    for (int k = 3; k <= 9; ++k) {
        float v = 0.0f;
        if (!read(k, v)) return status;
        p.slot(k) = v;
    }
    // Zero or negative values in these four slots become 1, so -2 gives 1 while 0.5 stays. Slots 5
    // to 7 may keep zero or a negative value.
    for (int k : {3, 4, 8, 9})
        if (p.slot(k) <= 0.0f) p.slot(k) = 1.0f;

    for (int k : {10, 11}) {
        int v = 0;
        if (!read(k, v)) return status;
        if (k == 10 && (v < 0 || v > 6)) return out_of_range("Orientation", v, "0 to 6");
        p.slot(k) = static_cast<float>(v);
    }

    float v12 = 0.0f;
    if (!read(12, v12)) return status;
    // Option 8 uses this line as a scaling factor and keeps its fraction: 0.5 stays 0.5 there but
    // is cut to 0 for other options.
    pmr(covpmr).dimension_code() = option == 8 ? v12 : std::trunc(v12);

    float v13 = 0.0f;
    if (!read(13, v13)) return status;
    pmr(covpmr).stress_period() = std::trunc(v13);
    int v14 = 0;
    if (!read(14, v14)) return status;
    pmr(covpmr).time_step() = static_cast<float>(v14);
    for (int k : {15, 16}) {
        float v = 0.0f;
        if (!read(k, v)) return status;
        p.slot(k) = v;
    }

    // A failed close gives 1 even though the slots have been filled by now.
    if (close_file(name) != 0) return terminate();
    return 0;
}

}  // namespace converter
