// Heads and drawdowns: the allocator, the reader (binary layer-array file
// or text file under array control records) and the table writer.  The
// allocator and the file forms of the reader are shared with the
// sensitivities; the reading of the coverage parameters file's first lines
// and the report of a binary search also serve the budget-term reader.
#include <algorithm>
#include <string>
#include <string_view>

#include "arrayio/readers.hpp"
#include "arrayio/search.hpp"
#include "converter/celltables/celltable.hpp"
#include "converter/celltables/coverages.hpp"
#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/gisout.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace celltables {

namespace {

// 10 blanks, the text as 48 characters in a 50-column field and the file
// name up to its first blank (its last 48 characters when longer) in a
// 30-column field: right-aligned, or its first 30 characters.
std::string file_message(std::string_view text, std::string_view name) {
    // A name longer than 48 characters is cut twice: one of 60 characters first keeps characters
    // 13 to 60, then prints the first 30 of those, characters 13 to 42. Short names are padded on
    // the left so that they end in the same column.
    std::string word = first_word(name);
    if (word.size() > 48) word = word.substr(word.size() - 48);
    word = word.size() > 30 ? word.substr(0, 30) : std::string(30 - word.size(), ' ') + word;
    return std::string(10, ' ') + "  " + padded(text, 48) + word;
}

// 10 blanks, the text right-aligned in 50 columns and the number in I30.
std::string count_line(std::string_view text, std::int64_t n) {
    // The cut to 50 characters must come before the padding: `50 - t.size()` is unsigned and would
    // wrap to a huge count for a longer text.
    std::string t(text.substr(0, 50));
    return std::string(10, ' ') + std::string(50 - t.size(), ' ') + t + int_field(n, 30);
}

}  // namespace

// The sign of `unit` selects the file form: negative is binary, positive is text and needs a
// control file, zero means that no file was named. The return value is 0 or 1; the space is
// reserved before any of these checks, so a call that fails has already passed through `reserve`.
int allocate_layer_table(const LayerTableTexts& texts, const std::string& name, int unit,
                         const std::string& control_name, int control_unit, int lu, std::int64_t lenx, int nlay,
                         int nrow, int ncol, std::int64_t& isum, std::int64_t& start) {
    write_blank_lines(lu, 3);
    gis::write_banner(lu, texts.package_title, "                 ALLOCATION MODULE ");
    const std::int64_t nrcl = cell_count(nlay, nrow, ncol);
    // This has to precede the report and the size check below, because both take `isum - 1` as the
    // words in use with this block included.
    start = reserve(isum, nrcl);

    write_rule(lu);
    write_text(lu, std::string(30, ' ') + texts.block_title);
    write_rule(lu);
    write_text(lu, std::string(30, ' ') + version_line());
    write_rule(lu, '*');

    // Each failing branch first prints its own message and then leaves through here, so the
    // termination line comes last.
    auto fail = [&] {
        gis::write_termination(lu, texts.word, gis::First::console);
        return 1;
    };
    if (unit < 0) {
        write_text(lu, file_message(texts.binary_file, name));
    } else if (unit == 0) {
        const std::string line = file_message(texts.need_file, name);
        write_text(platform::screen_unit, line);
        write_text(lu, line);
        return fail();
    } else {
        write_text(lu, file_message(texts.text_file, name));
        // A text file alone is not enough, since its layers are read under U2DREL control records;
        // the missing control file is reported here, before any reading starts.
        if (control_unit == 0) {
            const std::string line = std::string(10, ' ') + "  " + padded("NEED U2DREL CONTROL FILE FOR READING", 48);
            write_text(platform::screen_unit, line);
            write_text(lu, line);
            return fail();
        }
        write_text(lu, file_message(texts.control_file, control_name));
    }

    write_text(lu, count_line("ELEMENTS IN COMMON BLOCK ARRAY USED", nrcl));
    write_text(lu, count_line("ELEMENTS OF COMMON BLOCK ARRAY USED OUT OF", isum - 1));
    write_text(lu, count_line("TOTAL ELEMENTS OF COMMON BLOCK ARRAY", lenx));
    write_rule(lu);

    // `isum` is the index of the next free word, so the words in use are `isum - 1`. With `lenx`
    // 1000, an `isum` of 1001 fills the array exactly and passes, while 1002 fails. The test
    // stands after the three count lines so that the listing shows the figures in both cases.
    if (isum - 1 > lenx) {
        write_after_blank_lines(lu, 2,
                                "    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM " + int_field(isum - 1, 10) +
                                    " > LENX " + int_field(lenx, 10));
        write_after_blank_lines(platform::screen_unit, 2,
                                " Cell array must be dimensioned larger ISUM " + int_field(isum - 1, 10) +
                                    " > LENX " + int_field(lenx, 10));
        return fail();
    }
    return 0;
}

// Adds only the progress line to `read_text_layers`, which does the work and supplies the result.
int read_layers_as_text(int lu, std::string_view term, const std::string& name, int unit,
                        const std::string& control_name, int control_unit, int nlay, int nrow, int ncol,
                        std::string_view title, std::span<float> values, std::string_view word) {
    console_then_listing(lu, {"      ..reading text formatted cell_by_cell " + std::string(term) + " terms "});
    return read_text_layers(lu, term, name, unit, control_name, control_unit, nlay, nrow, ncol, title, values, word);
}

// Opens both files, has `u2drel` fill `values` one layer at a time and closes them again. `values`
// must hold at least nlay*nrow*ncol words, because the layer views are cut from it without a check
// here.
int read_text_layers(int lu, std::string_view term, const std::string& name, int unit,
                     const std::string& control_name, int control_unit, int nlay, int nrow, int ncol,
                     std::string_view title, std::span<float> values, std::string_view word) {
    const std::string t(term);
    if (control_unit < 1) {
        console_then_listing(lu, {"      ..Can not read text formatted cell_by_cell " + t + " terms ",
                                  "      ....recorded in file " + first_word(name),
                                  "      ....on unit " + int_field(unit, 10),
                                  "      ..Need file containing U2DREL control lines for format of cell-by-cell " +
                                      t + " file"});
        close_file(name);
        write_reader_termination(lu, word);
        return 1;
    }
    // `open_existing` takes the unit and the name by non-const reference, so copies are passed.
    // From here on the copies are used for messages, reading and closing, since they hold whatever
    // the opening left in them.
    std::string control = control_name;
    int cunit = control_unit;
    std::string data = name;
    int dunit = unit;
    // The control file is tried first; when it fails, the data file is not tried at all.
    if (open_existing(cunit, control) != 0 || open_existing(dunit, data) != 0) {
        write_reader_termination(lu, word);
        return 1;
    }
    const std::string file_line = "      ....recorded in file " + first_word(data);
    const std::string unit_line = "      ....on unit " + int_field(dunit, 10);
    write_text(platform::screen_unit, file_line);
    write_text(platform::screen_unit, unit_line);
    write_text(platform::screen_unit, "      ..using control lines ");
    write_text(platform::screen_unit, "      ....recorded in file " + first_word(control));
    write_text(lu, file_line);
    write_text(lu, unit_line);
    write_text(lu, "      ..using control lines ");
    write_text(lu, "      ..recorded in file " + first_word(control));

    const std::size_t layer = static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol);
    // Layers lie one after another in `values`, layer k starting at index (k - 1)*nrow*ncol. With
    // 3 rows and 4 columns, layer 2 takes indices 12 to 23. The unit passed is the control file's,
    // not the data file's, so both files must stay open until the loop has ended.
    for (int k = 1; k <= nlay; ++k)
        arrayio::u2drel(values.subspan(static_cast<std::size_t>(k - 1) * layer, layer), title, nrow, ncol, k, cunit,
                        lu);

    if (close_file(data) != 0 || close_file(control) != 0) {
        write_reader_termination(lu, word);
        return 1;
    }
    return 0;
}

// Chooses the reading path by the sign of `unit`, as `allocate_layer_table` does: negative
// searches a binary file for the given stress period and time step, zero fails, positive goes to
// the text reader. `kper` and `kstp` are used for the binary form only.
int read_layer_file(const LayerFileTexts& texts, int lu, const std::string& name, int unit,
                    const std::string& control_name, int control_unit, int nlay, int nrow, int ncol, int kper,
                    int kstp, std::span<float> values) {
    const std::string file = first_word(name);
    if (unit < 0) {
        console_then_listing(lu, {texts.binary_lead});
        console_then_listing(lu, {"      ..recorded in file " + file, "      ..on unit " + int_field(-unit, 10)});
        int found = 0;
        // The binary reader gets the file's name, not its unit, and reports through `found` how
        // far the search got. `first` requires `values` to be at least as long as the grid has
        // cells, so a caller must check the size beforehand, as `hedrp1` does with `need_cells`.
        arrayio::read_ulasav(name, texts.label, kper, kstp,
                             values.first(static_cast<std::size_t>(cell_count(nlay, nrow, ncol))), found,
                             {ncol, nrow, nlay});
        const LayerSearch got = report_layer_search(lu, found, nlay, texts.term, file);
        if (got == LayerSearch::every_layer)
            write_binary_loaded(lu, "", texts.label + " FOR " + int_field(nlay, 10) + " LAYERS ", unit);
        // An incomplete search counts as success only when the caller set `partial_ok`. With 2 of
        // 3 layers found, the warning is printed either way, but without that flag the file is
        // closed and the result is 1.
        if (got == LayerSearch::every_layer || (got == LayerSearch::some_layers && texts.partial_ok)) return 0;
        close_file(name);
        write_reader_termination(lu, texts.word);
        return 1;
    }
    if (unit == 0) {
        console_then_listing(lu, {"      ..No file containing cell_by_cell " + texts.term +
                                  " terms specified in KORVELIN name file"});
        write_reader_termination(lu, texts.word);
        return 1;
    }
    return read_layers_as_text(lu, texts.term, name, unit, control_name, control_unit, nlay, nrow, ncol, texts.title,
                               values, texts.word);
}

namespace {

// Shared by both `need_cells` overloads, since only the length matters and not the element type.
// The size is cast to the signed 64-bit type to compare like with like; a span longer than the
// grid passes.
void need_words(std::size_t words, int nlay, int nrow, int ncol, std::string_view what) {
    if (static_cast<std::int64_t>(words) < cell_count(nlay, nrow, ncol))
        platform::bad_value("The " + std::string(what) + " array holds fewer words than the grid has cells");
}

}  // namespace

void need_cells(std::span<const float> values, int nlay, int nrow, int ncol, std::string_view what) {
    need_words(values.size(), nlay, nrow, ncol, what);
}

void need_cells(std::span<const std::int32_t> values, int nlay, int nrow, int ncol, std::string_view what) {
    need_words(values.size(), nlay, nrow, ncol, what);
}

// `unit` and `name` are references so that the caller continues with the values `open_file` leaves
// in them. The result is `open_file`'s own, and callers take any nonzero value as failure.
int open_existing(int& unit, std::string& name) {
    int kind = 1;
    int prompt = 1;
    return open_file(unit, name, kind, prompt);
}

// `lines` counts the lines read completely and is valid for every outcome, so a caller can tell
// how far the reading came. Asking for 3 lines of a file that has 2 gives `ended` with `lines` at
// 2. Each line overwrites `text`, so after `read` it holds the last one; a count of 0 leaves it
// untouched.
LeadingLines read_leading_lines(int unit, int count, std::string& text, int& lines) {
    auto& units = platform::units();
    lines = 0;
    try {
        while (lines < count) {
            if (!units.try_read_line(unit, text)) return LeadingLines::ended;
            ++lines;
        }
    } catch (const platform::IoError&) {
        // A platform I/O error becomes a return value, so callers handle it next to the end of
        // file; other exceptions pass through.
        return LeadingLines::failed;
    }
    return LeadingLines::read;
}

// Turns the count from the binary search into one of three results. With 3 layers, 3 gives
// `every_layer`, 0 to 2 give `some_layers`, and a negative count or one above 3 gives `not_found`.
// A count of 0 therefore belongs to `some_layers`. A complete search prints nothing here; the
// caller reports it with `write_binary_loaded`.
LayerSearch report_layer_search(int lu, int found, int nlay, std::string_view term, std::string_view file) {
    if (found == nlay) return LayerSearch::every_layer;
    const std::string t(term);
    const std::string f(file);
    if (found >= 0 && found < nlay) {
        console_then_listing(lu, {"      ....Warning:Did not find cell_by_cell " + t + " terms for every layer",
                                  "      .        or for proper stress period or time step", "      .  in file " + f});
        return LayerSearch::some_layers;
    }
    console_then_listing(lu, {"      ....Did not find cell_by_cell " + t + " terms in file " + f});
    return LayerSearch::not_found;
}

// `loaded` completes the progress line on both outputs, while `heading` and the unit go to the
// listing only. The unit is printed as given, so `read_layer_file`'s negative unit keeps its sign.
void write_binary_loaded(int lu, std::string_view loaded, std::string_view heading, int unit) {
    console_then_listing(lu, {"      .....loaded cell_by_cell terms " + std::string(loaded)});
    write_text(lu, " ");
    write_blank_lines(lu, 2);
    write_text(lu, std::string(11, ' ') + std::string(heading));
    write_text(lu, "  READING BINARY ON UNIT " + int_field(unit, 4));
}

}  // namespace celltables

using namespace celltables;

namespace {

// Built on the first call and shared by `hedall`, `hedrp1` and `pelhed`, so all three print the
// same package title. The texts are matched to the fields by position, so their order must follow
// the declaration of `LayerTableTexts`.
const LayerTableTexts& head_texts() {
    static const LayerTableTexts t{"          CELL-BY-CELL HEAD/DRAWDOWN TERMS PACKAGE",
                                   "          CELL-BY-CELL HEAD PACKAGE",
                                   "CELL-BY-CELL HEAD FILE [BINARY FORMAT]",
                                   "NEED CELL-BY-CELL HEAD/DRAWDOWN FILE",
                                   "CELL-BY-CELL HEAD FILE [ASCII FORMAT]",
                                   "U2DREL CONTROL FILE FOR HEADS",
                                   "Hedall_Subroutine"};
    return t;
}

// Calls `pmr` without a check of its own; callers run `need_parameters` on the same span first.
int term_code(std::span<const float> covpmr) { return int_of(pmr(covpmr).term_code()); }

}  // namespace

int hedall(const std::string& name, int unit, const std::string& control_name, int control_unit, int lu,
           std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lchead) {
    return allocate_layer_table(head_texts(), name, unit, control_name, control_unit, lu, lenx, nlay, nrow, ncol,
                                isum, lchead);
}

int hedrp1(int lu, const std::string& name, int unit, const std::string& control_name, int control_unit,
           const ModelGrid& model, std::span<float> covpmr, std::span<float> head) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    // Both checks come before anything is read: the parameters are used a few lines below, and
    // `read_layer_file` cuts its views from `head` on the assumption that it is large enough.
    need_parameters(covpmr);
    need_cells(head, nlay, nrow, ncol, "head");
    write_blank_lines(lu, 5);
    gis::write_banner(lu, head_texts().package_title, "                  READ/PREPARE MODULE ");

    const int kper = int_of(pmr(covpmr).stress_period());
    const int kstp = int_of(pmr(covpmr).time_step());
    // Any code below 2 selects heads, and 2 or more selects drawdowns.
    const bool heads = term_code(covpmr) < 2;
    const std::string term = heads ? "head" : "drawdown";
    // The leading blanks are part of the label that is searched for: both strings are 16
    // characters long, the width of the text field in MODFLOW's binary layer-array headers.
    const std::string header = heads ? "            HEAD" : "        DRAWDOWN";

    console_then_listing(lu, {"      .Reading " + term + " cell_by_cell " + term + " terms "});
    // The final `false` is `partial_ok`: a head or drawdown file that lacks a layer for the
    // requested period and step makes the reading fail.
    const LayerFileTexts texts{term, header, "      ..reading unformatted cell_by_cell " + term + " terms ",
                               " COMPUTED HYDRAULIC HEAD", "Hedrp1_Subroutine", false};
    return read_layer_file(texts, lu, name, unit, control_name, control_unit, nlay, nrow, ncol, kper, kstp, head);
}

namespace {

// The class of a head cell, in the order the writer tests them.
enum class HeadClass { inactive, dry, noflow, out_of_range, reportable };

struct HeadRules {
    float noflow = 0;
    float dry = 0;
    // The order decides when several tests would match. An IBOUND of 0 wins whatever the value is,
    // and a value equal to both markers counts as dry. The markers come before the range test
    // because they may lie outside it: with a no-flow head of 1.0E30, that value is `noflow`, not
    // `out_of_range`.
    HeadClass classify(std::int32_t ibound, float h) const {
        if (ibound == 0) return HeadClass::inactive;
        // Markers are compared exactly, so the parameters must give the same float that the model
        // wrote; a value that is merely close goes on to the range test.
        if (h == dry) return HeadClass::dry;
        if (h == noflow) return HeadClass::noflow;
        // The limits themselves are accepted: 1.0E8 is still reportable.
        if (h < -1.0E8f || h > 1.0E8f) return HeadClass::out_of_range;
        return HeadClass::reportable;
    }
};

// The meaning of `cells` depends on the orientation. In a profile it is the last record number, in
// the all-layers view the number of reportable layer values, and in the IBOUND view the number of
// map positions that gave a record. `beds` grows in profiles only.
struct HeadCounts {
    std::int64_t cells = 0;
    std::int64_t inactive = 0;
    std::int64_t dry = 0;
    std::int64_t noflow = 0;
    std::int64_t out_of_range = 0;
    std::int64_t beds = 0;
};

// Lists a dry, no-flow or out-of-range cell and counts it in its class.
void list_omitted(int lu, HeadClass c, HeadCounts& counts, int i, int j, int k, std::int64_t ib) {
    // `inactive` and `reportable` fall through to the default without effect; the cell writers
    // deal with these two themselves, because their listing lines differ between the views.
    switch (c) {
        case HeadClass::dry:
            ++counts.dry;
            write_class_line(lu, "DRY CELL", {i, j, k, ib});
            break;
        case HeadClass::noflow:
            ++counts.noflow;
            write_class_line(lu, "NOFLOW CELL", {i, j, k, ib});
            break;
        case HeadClass::out_of_range:
            ++counts.out_of_range;
            write_class_line(lu, "HEAD EXCEEDED MAXIMUM HEAD", {i, j, k, ib});
            break;
        default:
            break;
    }
}

// 20 blanks, the value F20.6 and row, column, layer, IBOUND (I10 each).
void list_value(int lu, float v, int i, int j, int k, std::int64_t ib, MapTexts& texts) {
    // The format is compiled once, on the first call, since this runs for each reportable cell.
    static const platform::Format f = platform::Format::compile("(20X,F20.6,A)");
    platform::write_formatted(lu, f, v, texts.listing_fields({i, j, k, ib}));
}

// The value is widened before the sign changes, because -2147483648 has no positive counterpart in
// 32 bits. MODFLOW marks constant-head cells with a negative IBOUND, so -2 and 2 are treated as
// the same zone.
std::int64_t magnitude(std::int32_t ib) { return ib < 0 ? -static_cast<std::int64_t>(ib) : ib; }

// The head is limited to the cell. With top 100 and bottom 80, a head of 110 gives 20, a head of
// 95 gives 15, and a head of 80 or below gives 0.
float saturated_thickness(float h, float top, float bottom) {
    if (h >= top) return top - bottom;
    if (h > bottom) return h - bottom;
    return 0.0f;
}

// What the head table's cell writers share: the grid, the arrays, the data
// file, the listing and the counts they add to.  Held by reference so the
// cell loops index the caller's arrays directly.
struct HeadTable {
    // The reference members and spans must outlive this object, so `pelhed` declares the rules,
    // texts and counts first. The writers take it as const and can still add to `counts`, since
    // const does not reach through a reference member.
    int lu = 0;
    int nlay = 0, nrow = 0, ncol = 0;
    View view;
    const HeadRules& rules;
    std::span<const std::int32_t> ibound;
    std::span<const float> ztop, zbot, head;
    int out = 0;
    MapTexts& texts;
    HeadCounts& counts;
    // The arguments are column, row, layer, whereas the cell writers take row before column.
    // Swapping them would still compile and address the wrong cell.
    std::size_t at(int j, int i, int k) const { return cell_index(j, i, k, nrow, ncol); }
};

// The listing's table heading: the title, the orientation and the column
// names between rules.
void write_head_heading(int lu, View view, const std::string& title) {
    write_blank_lines(lu, 3);
    write_text(lu, std::string(10, ' ') + title);
    write_text(lu, std::string(40, ' ') + orientation_heading(view));
    write_rule(lu);
    write_text(lu, std::string(10, ' ') + "    CELL VALUE                " + "       ROW" + "    COLUMN" + "     LAYER" +
                       "    IBOUND");
    write_rule(lu);
}

// A profile: one record per active cell (an omitted value as the no-flow
// head) and per confining bed; the cell count is the last record number.
void write_head_profile(const HeadTable& t, float noflow, std::span<const std::int32_t> rwcl,
                        std::span<const std::int32_t> laycon) {
    const int lu = t.lu;
    HeadCounts& counts = t.counts;
    // `walk_profile` takes three handlers, for inactive cells, active cells and confining beds,
    // and passes the record number `n` to them. The inactive handler ignores the number because it
    // writes no record.
    const std::int64_t last = walk_profile(
        t.view, t.nlay, t.nrow, t.ncol, rwcl, t.ibound, laycon,
        [&](const Cell& c, int k, std::int64_t) {
            ++counts.inactive;
            write_class_line(lu, "IBOUND = 0", {c.row, c.column, k, 0});
        },
        [&](const Cell& c, int k, std::int64_t n) {
            const std::size_t x = t.at(c.column, c.row, k);
            const std::int64_t ib = magnitude(t.ibound[x]);
            float v = t.head[x];
            // The signed IBOUND is classified, while its magnitude `ib` is only listed.
            const HeadClass hc = t.rules.classify(t.ibound[x], v);
            if (hc != HeadClass::reportable) {
                list_omitted(lu, hc, counts, c.row, c.column, k, ib);
                // The value is replaced instead of skipping the cell, since a skipped cell would
                // leave number `n` out of the data file. Such a cell is listed twice: once by its
                // class and once with the no-flow head.
                v = noflow;
            }
            const float values[] = {v};
            write_profile_record(t.out, n, values);
            static const platform::Format line = platform::Format::compile("(10X,F20.6,10X,4I10)");
            platform::write_formatted(lu, line, v, c.row, c.column, k, ib);
        },
        [&](const Cell& c, int k, std::int64_t n) {
            // A bed has no head of its own, so it gets the no-flow head, and the listing shows
            // `bed_code` where cells show IBOUND.
            const float values[] = {noflow};
            write_profile_record(t.out, n, values);
            ++counts.beds;
            write_class_line(lu, "CONFINING LAYER CELL", {c.row, c.column, k, bed_code(k, t.nlay)});
        });
    // This total includes omitted cells and beds: 10 active cells, 2 of them dry, and 3 beds give
    // 13 cells, with 2 also under `dry` and 3 under `beds`.
    counts.cells = last;
}

// Map view of all layers: every layer listed, one record of all layers when
// any layer has a reportable value.
void write_all_layers_cell(const HeadTable& t, int i, int j, std::vector<float>& column_values) {
    const int lu = t.lu;
    bool any = false;
    for (int k = 1; k <= t.nlay; ++k) {
        const std::size_t x = t.at(j, i, k);
        const float v = t.head[x];
        // Values are stored before they are classified, so the record carries dry, no-flow and
        // inactive layers with their raw values. Every element is overwritten for each map
        // position, so nothing remains from the previous one in the shared buffer.
        column_values[static_cast<std::size_t>(k - 1)] = v;
        const std::int64_t ib = magnitude(t.ibound[x]);
        const HeadClass hc = t.rules.classify(t.ibound[x], v);
        if (hc == HeadClass::inactive) {
            ++t.counts.inactive;
            write_class_line(lu, padded("INACTIVE CELL", 30) + padded("IBOUND = 0", 30), {i, j, k, ib});
        } else if (hc == HeadClass::reportable) {
            any = true;
            // Counts layer values, not records: two reportable layers at one position add 2 here
            // but give a single record.
            ++t.counts.cells;
            list_value(lu, v, i, j, k, ib, t.texts);
        } else {
            list_omitted(lu, hc, t.counts, i, j, k, ib);
        }
    }
    if (any) write_map_record(t.out, i, j, t.nrow, t.ncol, {}, column_values, "F16.3", &t.texts);
}

// Map view of the selected layer: a record for a reportable value.
void write_layer_cell(const HeadTable& t, int i, int j) {
    const int lu = t.lu;
    // The layer number comes from the view and is used as an index straight away; `pelhed` calls
    // `check_view` before any writer runs.
    const int k = t.view.s;
    const std::size_t x = t.at(j, i, k);
    const float v = t.head[x];
    // The sign is kept in this view, so a cell with IBOUND -1 is listed as -1, where the other
    // views show 1.
    const std::int64_t ib = t.ibound[x];
    const HeadClass hc = t.rules.classify(t.ibound[x], v);
    if (hc == HeadClass::inactive) {
        ++t.counts.inactive;
        static const platform::Format line = platform::Format::compile("(10X,'IBOUND = 0',20X,3I10,F10.3)");
        platform::write_formatted(lu, line, i, j, k, v);
    } else if (hc == HeadClass::reportable) {
        ++t.counts.cells;
        list_value(lu, v, i, j, k, ib, t.texts);
        const float values[] = {v};
        write_map_record(t.out, i, j, t.nrow, t.ncol, {}, values, "F16.3", &t.texts);
    } else {
        list_omitted(lu, hc, t.counts, i, j, k, ib);
    }
}

// Map view of one IBOUND value: the layers of that value averaged by their
// saturated thickness.
void write_ibound_cell(const HeadTable& t, int i, int j) {
    // Takes the thickness-weighted mean over the matching layers. With top 100, bottom 80 and head
    // 95, a layer counts 15; with top 80, bottom 50 and head 90, the next counts 30. The result is
    // (15*95 + 30*90)/45, about 91.67.
    float thick = 0.0f;
    float weighted = 0.0f;
    for (int k = 1; k <= t.nlay; ++k) {
        const std::size_t x = t.at(j, i, k);
        const std::int64_t ib = magnitude(t.ibound[x]);
        // The magnitude is compared, so constant-head cells of the selected zone take part in the
        // average.
        if (ib != t.view.s) continue;
        const float v = t.head[x];
        // A matching cell is never classed inactive here:
        // only its value decides.
        const HeadClass hc = t.rules.classify(1, v);
        if (hc != HeadClass::reportable) {
            list_omitted(t.lu, hc, t.counts, i, j, k, ib);
            continue;
        }
        const float b = saturated_thickness(v, t.ztop[x], t.zbot[x]);
        thick += b;
        weighted += b * v;
    }
    // Guards the division and decides whether there is a record: none is written when no layer
    // matches, when all matching values were omitted, or when every head lies at or below its cell
    // bottom.
    if (thick > 0.0f) {
        ++t.counts.cells;
        const float values[] = {weighted / thick};
        write_map_record(t.out, i, j, t.nrow, t.ncol, {t.view.s}, values, "F16.3", &t.texts);
    }
}

// Map view of the uppermost cell: the first layer from the top with a
// reportable value gives the record.
void write_uppermost_cell(const HeadTable& t, int i, int j) {
    const int lu = t.lu;
    ++t.counts.cells;
    for (int k = 1; k <= t.nlay; ++k) {
        const std::size_t x = t.at(j, i, k);
        const float v = t.head[x];
        const std::int64_t ib = magnitude(t.ibound[x]);
        const HeadClass hc = t.rules.classify(t.ibound[x], v);
        if (hc == HeadClass::inactive) {
            write_class_line(lu, "INACTIVE CELL", {i, j, k, ib});
        } else if (hc == HeadClass::reportable) {
            const float values[] = {v};
            // The record also carries the layer it came from and its IBOUND magnitude, since the
            // layer can differ from one position to the next.
            write_map_record(t.out, i, j, t.nrow, t.ncol, {k, ib}, values, "F16.3", &t.texts);
            static const platform::Format line = platform::Format::compile("(10X,'HEAD ',F25.6,4I10)");
            platform::write_formatted(lu, line, v, i, j, k, ib);
            // Layers below the first reportable one are neither listed nor counted. If layer 1 is
            // dry and layer 2 reportable, layer 1 is listed as dry, layer 2 gives the record and
            // layer 3 is not looked at.
            break;
        } else {
            list_omitted(lu, hc, t.counts, i, j, k, ib);
        }
    }
}

// Map view: the cells row by row, each by the orientation's writer.
void write_head_map(const HeadTable& t) {
    // Allocated once for the whole map and lent to `write_all_layers_cell`; the other writers do
    // not use it.
    std::vector<float> column_values(static_cast<std::size_t>(t.nlay));
    for (int i = 1; i <= t.nrow; ++i) {
        for (int j = 1; j <= t.ncol; ++j) {
            // Profiles do not get here, because `pelhed` sends them to `write_head_profile`. Any
            // map orientation other than 0, 4 or 5 is treated as the uppermost-cell view.
            if (t.view.o == 0) write_all_layers_cell(t, i, j, column_values);
            else if (t.view.o == 4) write_layer_cell(t, i, j);
            else if (t.view.o == 5) write_ibound_cell(t, i, j);
            else write_uppermost_cell(t, i, j);
        }
    }
}

// The counts by class, on the console (with the orientation) and in the
// listing.
void write_head_summary(int lu, const std::string& term, const std::string& coverage, const HeadCounts& counts,
                        View view) {
    const std::string lead = "      .";
    // The lines are built once and then written to both outputs, so the console and the listing
    // cannot differ in their figures.
    const std::string summary[] = {
        "      .Cell-by-cell " + term + " term file " + first_word(coverage) + " consists of ",
        lead + int_field(counts.cells, 10) + " cells",
        lead + int_field(counts.inactive, 10) + " cells were ommited (ibound = 0)",
        lead + int_field(counts.dry, 10) + " cells were ommited (dry)",
        lead + int_field(counts.noflow, 10) + " cells were ommited (noflow)",
        lead + int_field(counts.out_of_range, 10) + " cells were ommited (head exceed maximum)",
        lead + int_field(counts.beds, 10) + " cells were in confining layer"};
    for (const std::string& line : summary) write_text(platform::screen_unit, line);
    write_text(platform::screen_unit, lead + int_field(view.o, 10) + " IVIEW ");
    for (const std::string& line : summary) write_text(lu, line);
}

}  // namespace

int pelhed(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr,
           std::span<const std::int32_t> rwcl, std::span<float> head) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<std::int32_t> ibound = model.ibound, laycon = model.laycon;
    const std::span<float> ztop = model.ztop, zbot = model.zbot;
    const std::string word = "Pelhed_Subroutine";
    const std::string package = head_texts().package_title;
    write_writer_banner(lu, package);

    // The parameters are checked first because `view_of` reads them. The view and array sizes are
    // then checked before any file is opened, since the cell writers index the arrays without
    // bounds checks.
    need_parameters(covpmr);
    const View view = view_of(covpmr);
    check_view(view, nlay, nrow, ncol, rwcl);
    need_cells(head, nlay, nrow, ncol, "head");
    need_cells(ztop, nlay, nrow, ncol, "cell top");
    need_cells(zbot, nlay, nrow, ncol, "cell bottom");
    need_cells(ibound, nlay, nrow, ncol, "IBOUND");

    const HeadRules rules{pmr(covpmr).noflow_head(), pmr(covpmr).dry_head()};
    const bool heads = term_code(covpmr) == 1;
    const std::string term = heads ? "head" : "drawdown";
    const std::string value_item = heads ? "HEDTRM" : "DDNTRM";
    const std::string title = heads ? " CELL-BY-CELL HEAD VALUES " : " CELL-BY-CELL DRAWDOWN VALUES ";
    console_then_listing(lu, {"      .Processing cell-by-cell " + term + " terms from Basic Package "});

    auto fail = [&] {
        gis::write_termination(lu, word, gis::First::console);
        return 1;
    };
    TableFiles files{{"headitems", 91}, {"headitem", 92}, {"arccmd", 93}};
    const std::vector<gis::Item> items = table_items(view, coverage, nlay, nrow, ncol, value_item, 3);
    if (open_table(files, view, coverage, items) != 0) return fail();

    console_then_listing(lu, {orientation_progress(view, "      .Processing cell-by-cell terms ", nlay)});
    write_head_heading(lu, view, title);

    // `counts` and `texts` must be declared before `table`, which refers to them. The table is
    // built after `open_table` has succeeded, because it copies the data file's unit at that
    // moment.
    HeadCounts counts;
    MapTexts texts(nlay, nrow, ncol);
    const HeadTable table{lu, nlay, nrow, ncol, view, rules, ibound, ztop, zbot, head, files.data.unit, texts, counts};
    if (view.profile()) write_head_profile(table, pmr(covpmr).noflow_head(), rwcl, laycon);
    else write_head_map(table);

    write_table_end(lu);
    // The data file is closed before the summary and the command script are written, so a failed
    // close ends the run with neither of them.
    if (gis::close(files.data) != 0) return fail();

    write_head_summary(lu, term, coverage, counts, view);

    // The script comes last, when the table it belongs to is complete; a failure here still
    // returns 1 although the data file and the summary have been written.
    if (write_command_script(files, view, coverage) != 0) return fail();
    return 0;
}

}  // namespace converter
