#include "converter/framework/name_file.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "arrayio/framing.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::Format;
using platform::units;
constexpr int screen = platform::screen_unit;
constexpr int keyboard = platform::keyboard_unit;

constexpr std::size_t line_width = 128;
constexpr int max_lines = 100;

enum class UnitRule { as_written, positive, negative };
enum class Kind { refused, slot, data };

struct FileType {
    std::initializer_list<std::string_view> spellings;
    std::string_view description;
    Kind kind;
    Slot slot;
    UnitRule rule;
};

// Tested in this order; the first keyword one of whose spellings occurs in
// the type word wins, so every "-CONTROL", "(ASCII)" and "(BINARY)" form
// comes before its plain form.
const std::array<FileType, 28>& file_types() {
    using enum Slot;
    static const std::array<FileType, 28> t = {{
        {{"MAIN", "main", "Main"}, "", Kind::refused, dis, UnitRule::as_written},
        {{"BAS6", "bas6", "Bas6"}, "GRUNDEL 2000 BASIC", Kind::slot, bas6, UnitRule::as_written},
        {{"DIS", "Dis", "dis"}, "GRUNDEL Discretization File", Kind::slot, dis, UnitRule::as_written},
        {{"SENSIT-CONTROL", "Sensit-Control", "Sensit-control", "sensit-control"},
         "Sensitivity Terms Control Reco", Kind::slot, sensit_control, UnitRule::as_written},
        {{"SENSIT(ASCII)", "Sensit(Ascii)", "Sensit(ascii)", "sensit(ascii)"},
         "ASCII Cell-By-Cell Sensitivity", Kind::slot, sensit, UnitRule::positive},
        {{"SENSIT", "Sensit", "sensit"}, "Binary Cell-By-Cell Sensitivit", Kind::slot, sensit,
         UnitRule::negative},
        {{"BUDGET-CONTROL", "Budget-Control", "Budget-control", "budget-control"},
         "CBC Terms Control Records File", Kind::slot, budget_control, UnitRule::as_written},
        {{"BUDGET(ASCII)", "Budget(Ascii)", "Budget(ascii)", "budget(ascii)"},
         "ASCII Cell-By-Cell Flow Terms", Kind::slot, budget, UnitRule::positive},
        {{"BUDGET", "Budget", "budget"}, "Binary Cell-By-Cell Flow Terms", Kind::slot, budget,
         UnitRule::negative},
        {{"HEAD-CONTROL", "head-control", "Head-Control"}, "Head Control Records File", Kind::slot,
         head_control, UnitRule::as_written},
        {{"HEAD(BINARY)", "Head(Binary)", "Head(binary)", "head(binary)"},
         "Binary Cell-By-Cell Head Terms", Kind::slot, head, UnitRule::negative},
        {{"POR-CONTROL", "por-control", "Por-Control"}, "Porosity Control Records File", Kind::slot,
         por_control, UnitRule::as_written},
        {{"POR", "por", "Por"}, "ASCII Cell-By-Cell Porosity Te", Kind::slot, por, UnitRule::positive},
        {{"HEAD", "head", "Head"}, "ASCII Cell-By-Cell Head Terms", Kind::slot, head, UnitRule::positive},
        {{"DRAWDOWN-CONTROL", "drawdown-control", "Drawdown-Control"}, "Drawdown Control Records File",
         Kind::slot, drawdown_control, UnitRule::as_written},
        {{"DRAWDOWN(BINARY)", "drawdown(binary)", "Drawdown(Binary)"}, "Binary Cell-By-Cell Drawdown T",
         Kind::slot, drawdown, UnitRule::negative},
        {{"DRAWDOWN", "drawdown", "Drawdown"}, "ASCII Cell-By-Cell Drawdown Te", Kind::slot, drawdown,
         UnitRule::positive},
        {{"CONTOUR-DATA(BINARY)", "contour-data(binary)", "Contour-Data(Binary)"},
         "Contour 2D or 3D Terms File", Kind::slot, contour_data, UnitRule::negative},
        {{"CONTOUR-DATA", "contour-data", "Contour-Data"}, "Contour 2D or 3D Terms File", Kind::slot,
         contour_data, UnitRule::as_written},
        {{"CONTOUR-CONTROL", "contour-control", "Contour-Control"}, "Contour Control Records File",
         Kind::slot, contour_control, UnitRule::as_written},
        {{"ARRAY-CONTROL", "array-control", "Array-Control"}, "Miscellaneous Control Records", Kind::slot,
         array_control, UnitRule::as_written},
        {{"ARRAY(BINARY)", "array(binary)", "Array(Binary)"}, "Miscellaneous Gridded Terms Fi", Kind::slot,
         array, UnitRule::negative},
        {{"ARRAY", "array", "Array"}, "Miscellaneous Gridded Terms Fi", Kind::slot, array,
         UnitRule::positive},
        {{"STREAM", "stream", "Stream"}, "Streamflow-Routing Terms File", Kind::slot, stream,
         UnitRule::positive},
        {{"DATA", "data", "Data"}, "Data File", Kind::data, dis, UnitRule::positive},
        {{"PATHLINE", "pathline", "Pathline"}, "Pathline File", Kind::slot, pathline, UnitRule::as_written},
        {{"ENDPOINT", "endpoint", "Endpoint"}, "Endpoint File", Kind::slot, endpoint, UnitRule::as_written},
        {{"TIME-SERIES", "time-series", "Time-Series"}, "Time-Series File", Kind::slot, time_series,
         UnitRule::as_written},
    }};
    return t;
}

const FileType* match(std::string_view type_word) {
    for (const FileType& t : file_types())
        for (std::string_view s : t.spellings)
            if (type_word.find(s) != std::string_view::npos) return &t;
    return nullptr;
}

bool separator(char c) { return c == ' ' || c == ',' || c == '\''; }

// The next word of the line from position `pos` (0-based): it starts at the
// first character that is not a blank, comma or apostrophe and ends before
// the next one.  Empty when there is none.
std::string_view next_word(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && separator(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !separator(line[pos])) ++pos;
    return line.substr(start, pos - start);
}

// A unit word: an optionally signed integer that fits in 32 bits.
std::optional<int> unit_number(std::string_view word) {
    std::size_t k = 0;
    bool negative = false;
    if (k < word.size() && (word[k] == '+' || word[k] == '-')) negative = word[k++] == '-';
    if (k == word.size()) return std::nullopt;
    std::int64_t v = 0;
    for (; k < word.size(); ++k) {
        if (word[k] < '0' || word[k] > '9') return std::nullopt;
        v = v * 10 + (word[k] - '0');
        if (v > 2147483648LL) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return std::nullopt;
    return static_cast<int>(v);
}

// Why a name-file entry may not use the unit |unit|: the converter's own
// name file and listing (80, 81), the keyboard and the screen (5, 6), and
// the units it connects itself later in a run (60 for the coverage
// parameters file and the sensitivity reader, 90 to 99 for the coverage
// files, command scripts and array files).  An entry on one of them would
// be overwritten, read from the keyboard or closed under the user.  Empty
// for a unit the name file may use.
std::string_view reserved_unit(int magnitude) {
    if (magnitude == 80 || magnitude == 81)
        return " Units 80 and 81 are reserved for the KORVELIN name file and listing";
    if (magnitude == keyboard || magnitude == screen)
        return " Units 5 and 6 are reserved for the keyboard and the screen";
    if (magnitude == 60 || (magnitude >= 90 && magnitude <= 99))
        return " Units 60 and 90 to 99 are reserved for files that KORVELIN opens itself";
    return {};
}

void write_banner(int lu) {
    write_module_banner(lu, "FILE READER MODULE", 47, 1, 3);
}

void write_table_head(int lu) {
    write_blank_lines(lu, 2);
    write_text(lu, std::string(41, ' ') + "KORVELIN NAME FILE LIST");
    write_rule(lu);
    write_text(lu, std::string(25, ' ') + "  PACKAGES" + std::string(40, ' ') + "  FILENAME" + "   LOGICAL");
    write_text(lu, std::string(85, ' ') + "      UNIT");
    write_text(lu, std::string(85, ' ') + "    NUMBER");
    write_rule(lu);
}

void write_entry(int lu, std::string_view description, std::string_view file_name, int unit) {
    static const Format f = Format::compile("(10X,A,A,I5)");
    std::string shown(file_name);
    if (shown.size() > 50) shown = shown.substr(shown.size() - 50);
    shown = std::string(50 - shown.size(), ' ') + shown;
    platform::write_formatted(lu, f, padded(description, 30), shown, unit);
}

// One entry of the name file: its type word (at most 30 characters), its
// unit as written and its file name (at most 80 characters).
struct Entry {
    std::string type;
    int value = 0;
    std::string file_name;
};

// The words of an entry line (blank padded, its last character blanked).
// Empty, or the message of the first word missing or unreadable.
std::string_view read_entry(const std::string& line, Entry& e) {
    std::size_t pos = 0;
    std::string_view type_word = next_word(line, pos);
    if (type_word.empty()) return " Unable to read type of data file in file ";
    if (type_word.size() > 30) type_word = type_word.substr(0, 30);
    e.type = std::string(type_word);

    const std::string_view unit_word = next_word(line, pos);
    const std::optional<int> written = unit_number(unit_word);
    if (unit_word.empty() || !written) return " Unable to read unit number in file ";
    e.value = *written;

    std::string_view name_word = next_word(line, pos);
    if (name_word.empty()) return " Unable to file name in file ";
    if (name_word.size() > 80) name_word = name_word.substr(0, 80);
    e.file_name = std::string(name_word);
    return {};
}

// Takes an entry: refuses the main data file's type, stores a file of a
// slot with the unit its type asks for, lists the entry, refuses a reserved
// unit and opens a data file (or a file of no known type) now.  False after
// the messages; the caller closes the name file.
bool take_entry(int lu, Entry& e, FileSlots& slots) {
    const std::string& type = e.type;
    std::string& file_name = e.file_name;
    const FileType* t = match(type);
    if (t && t->kind == Kind::refused) {
        static const std::string refusal = " KORVELIN 2000 uses file types of GRUNDEL 2000";
        write_after_blank_lines(screen, 2, refusal);
        write_after_blank_lines(lu, 2, refusal);
        return false;
    }

    // |unit| of a 32-bit value: -2147483648 has no positive form and is
    // kept as written (it opens as an unformatted file on the same
    // number it could never name; the open then fails cleanly).
    const int value = e.value;
    const int magnitude = value == INT32_MIN ? value : std::abs(value);
    int stored = value;
    if (t) {
        if (t->rule == UnitRule::positive) stored = magnitude;
        if (t->rule == UnitRule::negative) stored = -magnitude;
    }
    const bool open_now = !t || t->kind == Kind::data;
    if (!open_now) {
        FileSlot& s = slots[t->slot];
        s.name = file_name;
        s.unit = stored;
    }

    write_entry(lu, t ? t->description : std::string_view(type), file_name,
                t && t->kind == Kind::data ? stored : value);

    if (const std::string_view why = reserved_unit(magnitude); !why.empty()) {
        static const Format f = Format::compile("(//,' File ',A,' is being opened on unit number ',I10,/,A)");
        platform::write_formatted(screen, f, first_word(file_name), value, why);
        return false;
    }

    if (open_now) {
        int unit = stored, k = 1, p = 1;
        if (open_file(unit, file_name, k, p) != 0) return false;
        // An unformatted array file is the flow model's, with record
        // markers or as a raw stream: the file tells which.
        if (stored < 0) arrayio::use_detected_framing(unit);
    }
    return true;
}

}  // namespace

int pelfls(int lu, std::string& name_file, int& name_unit, FileSlots& slots) {
    for (FileSlot& s : slots.slot) s = FileSlot{};
    write_banner(lu);

    name_unit = name_file_unit;
    int kind = 1, prompt = 1;
    if (open_file(name_unit, name_file, kind, prompt) != 0) {
        write_after_blank_lines(screen, 2, " Abnormal Termination of Pelfls_Subroutine");
        return 1;
    }

    auto fail = [&](std::string_view screen_line, bool also_listing) {
        const std::string line = std::string(screen_line) + first_word(name_file);
        if (!screen_line.empty()) {
            write_after_blank_lines(screen, 2, line);
            if (also_listing) write_after_blank_lines(lu, 2, line);
        }
        close_file(name_file);
        write_after_blank_lines(screen, 2, " Abnormal Termination of Pelfls_Subroutine");
        return 1;
    };

    write_table_head(lu);

    std::string line;
    for (int n = 0; n < max_lines; ++n) {
        try {
            if (!units().try_read_line(name_unit, line)) break;
        } catch (const platform::IoError&) {
            return fail(" Unable to read from file ", true);
        }
        line = padded(line, line_width);
        if (line[0] == '#' || line.find_first_not_of(' ') == std::string::npos) continue;
        line[line_width - 1] = ' ';

        Entry entry;
        if (const std::string_view unreadable = read_entry(line, entry); !unreadable.empty())
            return fail(unreadable, false);
        if (!take_entry(lu, entry, slots)) return fail("", false);
    }

    write_rule(lu);

    if (slots[Slot::bas6].unit <= 0) {
        write_text(lu, std::string(10, ' ') + "******* MISSING GRUNDEL BASIC FILE ********");
        return fail(" End-of-file; Missing filenames in file ", false);
    }
    if (slots[Slot::dis].unit <= 0) {
        write_text(lu, std::string(10, ' ') + "******* MISSING GRUNDEL DISCRETIZATION FILE ********");
        return fail(" End-of-file; Missing filenames in file ", false);
    }

    if (close_file(name_file) != 0) {
        write_after_blank_lines(screen, 2, " Abnormal Termination of Pelfls_Subroutine");
        return 1;
    }
    return 0;
}

}  // namespace converter
