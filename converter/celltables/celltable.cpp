/*
 * Builds the pieces that cell-value table output for a model grid is assembled from: checks of
 * orientation and selection, the walk over profile cells, item definitions, comma-separated
 * records, listing lines and the command script. An orientation and selection pair, the View,
 * decides which branch most of these helpers take, and check_view has to pass before the selection
 * is used to index a row, column, layer or path. Output follows an order: open_table creates the
 * files and leaves the data file open for records, and write_command_script later reuses the unit
 * of the closed item-definition file. Formats are compiled once per layout and kept in
 * function-local statics.
 */
#include "converter/celltables/celltable.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter::celltables {

namespace {

using platform::Format;

using platform::format_record;

// Used for numbers inside heading and progress texts; the value is right-aligned in ten columns,
// so 7 is preceded by nine blanks.
std::string i10(std::int64_t n) {
    static const Format f = Format::compile("(I10)");
    return format_record(f, n);
}

// A format text put together from pieces.
Format compile_parts(std::initializer_list<std::string_view> parts) {
    std::string text;
    // The pieces are joined before compiling, so a view of a temporary string is good enough as an
    // argument: it lives until the calling expression ends.
    for (std::string_view p : parts) text.append(p);
    return Format::compile(text);
}

// "(Iw)" compiled once per width.
const Format& integer_format(int width) {
    // A std::map keeps its nodes in place, so a reference returned earlier stays valid when
    // another width is added.
    static std::map<int, Format> formats;
    auto it = formats.find(width);
    if (it == formats.end()) it = formats.emplace(width, compile_parts({"(I", std::to_string(width), ")"})).first;
    return it->second;
}

// Formats of a few run-time layouts, found by their key without building a
// text: the tables of one run use only a handful.
template <class Key>
class LayoutFormats {
public:
    // Linear search by key equality; `make` runs only on a miss, so a hit costs neither text
    // building nor compiling. The key must hold everything the format depends on, otherwise two
    // layouts would share one format.
    template <class Make>
    const Format& get(const Key& key, Make&& make) {
        for (const auto& e : entries_)
            if (e.first == key) return e.second;
        entries_.emplace_back(key, make());
        return entries_.back().second;
    }

private:
    // Has to be a container that does not move its elements on growth: get() hands out references,
    // and emplace_back on a deque keeps them valid where a vector could not.
    std::deque<std::pair<Key, Format>> entries_;
};

// "(descriptor)" for a real field.
const Format& real_format(std::string_view descriptor) {
    static LayoutFormats<std::string> formats;
    // The descriptor is copied into the key because the cached entry outlives the caller's view.
    return formats.get(std::string(descriptor), [&] { return compile_parts({"(", descriptor, ")"}); });
}

// The map-view record: SEQNUM, ROWCOL (an integer of its width where that
// gives its text, otherwise a text), ROW, COLUMN, the extra integers and the
// values, every field followed by a comma; the last group takes 200 values
// a line and starts a new line for each further group.
struct MapLayout {
    // ROWCOL, ROW and COLUMN with their commas passed as one text.
    static constexpr int fields_as_text = -1;
    std::string descriptor;
    int rowcol_width = 0;  // 0: ROWCOL is passed as text
    std::size_t extras = 0;
    bool operator==(const MapLayout&) const = default;
};

// Puts the format text together from the layout. With F16.3, a ROWCOL width of 5 and two extras it
// becomes (I10,',',I5,',',2(I10,','),2(I10,','),200(F16.3,',')). With fields_as_text it becomes
// (I10,',',A,2(I10,','),200(F16.3,',')).
const Format& map_record_format(const MapLayout& layout) {
    static LayoutFormats<MapLayout> formats;
    return formats.get(layout, [&] {
        std::string middle = "A,',',2(I10,','),";
        if (layout.rowcol_width > 0)
            middle = std::string("I").append(std::to_string(layout.rowcol_width)).append(",',',2(I10,','),");
        // The passed text already ends its three fields with commas, so this form has a bare A.
        // The value is -1, so the width test above has left `middle` at its default.
        if (layout.rowcol_width == MapLayout::fields_as_text) middle = "A,";
        std::string extras;
        // Without extras the group is left out altogether, since a repeat count of 0 is not valid
        // in a format.
        if (layout.extras > 0) extras.append(std::to_string(layout.extras)).append("(I10,','),");
        std::string text;
        for (std::string_view part : {std::string_view("(I10,',',"), std::string_view(middle), std::string_view(extras),
                                      std::string_view("200("), std::string_view(layout.descriptor),
                                      std::string_view(",','))")})
            text.append(part);
        return gis::comma_record_format(text);
    });
}

// A profile record on one line: N and up to 100 values.
constexpr std::size_t profile_values_per_line = 100;

const Format& profile_record_format(std::string_view descriptor) {
    static LayoutFormats<std::string> formats;
    return formats.get(std::string(descriptor), [&] {
        // The 100 repeats profile_values_per_line as text; change both together, because
        // write_profile_record uses the constant to decide whether this format fits.
        std::string text = "(I10,',',100(";
        text.append(descriptor).append(",','))");
        return gis::comma_record_format(text);
    });
}

}  // namespace

// Converts by cases because casting a double outside the int range is undefined. A float widens to
// double exactly, so the comparisons are exact: 2.9 gives 2, -0.5 gives 0 and 3e9 gives
// 2147483647.
int int_of(float v) {
    const double d = static_cast<double>(v);
    // Only a NaN differs from itself; it would also pass both range tests below and reach the
    // cast.
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int constant.
    if (d <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

void need_parameters(std::span<const float> covpmr) {
    if (covpmr.size() < 16) platform::bad_value("The cell-value tables need 16 coverage parameters");
}

// ---- Orientation and selection ---------------------------------------------

View view_of(std::span<const float> covpmr) {
    View v;
    // Short spans leave the defaults, so with fewer than 10 parameters the view is orientation 0,
    // the map of all layers. need_parameters is the separate check that insists on 16.
    if (covpmr.size() >= 10) v.o = int_of(pmr(covpmr).orientation());
    if (covpmr.size() >= 11) v.s = int_of(pmr(covpmr).selection());
    return v;
}

// The cases do not return after fail(); they rely on bad_value ending the run. In the path case
// the loop would otherwise read pairs beyond the end of rwcl.
void check_view(View view, int nlay, int nrow, int ncol, std::span<const std::int32_t> rwcl) {
    auto fail = [&](const std::string& what, int limit) {
        platform::bad_value("The cell-value table cannot use the selection " + std::to_string(view.s) + ": " + what +
                            " 1 to " + std::to_string(limit));
    };
    if (nlay < 1 || nrow < 1 || ncol < 1)
        platform::bad_value("The cell-value table cannot be written for a grid of " + std::to_string(nlay) +
                            " layers, " + std::to_string(nrow) + " rows and " + std::to_string(ncol) + " columns");
    switch (view.o) {
        case 1:
            if (view.s < 1 || view.s > nrow) fail("the rows of the grid are", nrow);
            break;
        case 2:
            if (view.s < 1 || view.s > ncol) fail("the columns of the grid are", ncol);
            break;
        case 3: {
            // Multiplied in 64 bits, because the product of two valid int dimensions can exceed
            // the int range.
            const std::int64_t cells = static_cast<std::int64_t>(nrow) * ncol;
            // The negative test comes first, so the casts to size_t see only counts of 0 or more.
            // Each path cell takes two entries: 3 cells need at least 6 values in rwcl. A count of
            // 0 is accepted and gives an empty profile.
            if (view.s < 0 || view.s > cells || static_cast<std::size_t>(2) * static_cast<std::size_t>(view.s) > rwcl.size())
                fail("the particle path may hold", static_cast<int>(cells));
            for (int p = 0; p < view.s; ++p) {
                // The pairs hold the column first and the row second, the reverse of the member
                // order in Cell.
                const int j = rwcl[2 * static_cast<std::size_t>(p)];
                const int i = rwcl[2 * static_cast<std::size_t>(p) + 1];
                if (j < 1 || j > ncol || i < 1 || i > nrow)
                    platform::bad_value("The particle path cell " + std::to_string(p + 1) + " (column " +
                                        std::to_string(j) + ", row " + std::to_string(i) +
                                        ") lies outside the grid");
            }
            break;
        }
        case 4:
            if (view.s < 1 || view.s > nlay) fail("the layers of the grid are", nlay);
            break;
        // No limit applies to these views: 0 and 6 do not use the selection, and for 5 it is an
        // IBOUND value, which may be any integer.
        case 0:
        case 5:
        case 6:
            break;
        default:
            platform::bad_value("The cell-value table cannot be written in orientation " + std::to_string(view.o) +
                                ": the orientations are 0 to 6");
    }
}

// ---- Profile cells and confining beds ----------------------------------------

std::vector<Cell> profile_cells(View view, int nrow, int ncol, std::span<const std::int32_t> rwcl) {
    // Stays empty in map view, so walk_profile then makes no visit and returns 0. For a path, rwcl
    // {4, 2, 5, 2} with s = 2 gives row 2, column 4 and then row 2, column 5. Repeated pairs are
    // kept, and their cells are numbered again on each visit.
    std::vector<Cell> cells;
    if (view.o == 1) {
        for (int j = 1; j <= ncol; ++j) cells.push_back({view.s, j});
    } else if (view.o == 2) {
        for (int i = 1; i <= nrow; ++i) cells.push_back({i, view.s});
    } else if (view.o == 3) {
        for (int p = 0; p < view.s; ++p)
            cells.push_back({rwcl[2 * static_cast<std::size_t>(p) + 1], rwcl[2 * static_cast<std::size_t>(p)]});
    }
    return cells;
}

// Gives beds numbers that cannot be mistaken for layers: of 5 layers, the bed below layer 2 is 92;
// of 12 layers, the bed below layer 3 is 903. With 9 layers the codes end at 99, with 99 layers at
// 999.
int bed_code(int k, int nlay) {
    if (nlay <= 9) return k + 90;
    if (nlay <= 99) return k + 900;
    return k + 9000;
}

// Numbers active cells and beds in one sequence. Take two cells, three layers, a bed below layer 1
// and layer 2 inactive: the first cell gives active 1, bed 2, inactive (still 2), active 3; the
// second goes on with 4 to 6, and 6 is returned. Records written from the callbacks keep this
// order.
std::int64_t walk_profile(View view, int nlay, int nrow, int ncol, std::span<const std::int32_t> rwcl,
                          std::span<const std::int32_t> ibound, std::span<const std::int32_t> laycon,
                          const ProfileVisit& inactive, const ProfileVisit& active, const ProfileVisit& bed) {
    std::int64_t n = 0;
    for (const Cell& c : profile_cells(view, nrow, ncol, rwcl)) {
        for (int k = 1; k <= nlay; ++k) {
            if (ibound[cell_index(c.column, c.row, k, nrow, ncol)] == 0) {
                // An inactive cell takes no number and its bed is skipped too; the callback
                // receives the last number handed out, 0 if there is none yet.
                inactive(c, k, n);
                continue;
            }
            ++n;
            active(c, k, n);
            // The bed follows its own layer directly, so its number is one above that of the
            // active cell.
            if (has_bed(laycon, k)) {
                ++n;
                bed(c, k, n);
            }
        }
    }
    return n;
}

// ---- Listing frame ------------------------------------------------------------

void write_writer_banner(int lu, std::string_view package_title) {
    write_blank_lines(lu, 3);
    gis::write_banner(lu, package_title, "                  GIS OUTPUT MODULE ");
}

std::string orientation_heading(View view) {
    switch (view.o) {
        case 0: return " CELLS CONDITIONS MAPVIEW FOR ALL LAYERS";
        case 1: return " CELLS CONDITIONS ALONG ROW DIRECTION";
        case 2: return " CELLS CONDITIONS ALONG COLUMN DIRECTION";
        case 3: return " CELLS CONDITIONS ALONG PARTICLE DIRECTION";
        case 4: return " CELLS CONDITIONS MAPVIEW FOR LAYER " + i10(view.s);
        case 5: return " CELLS CONDITIONS MAPVIEW FOR IBOUND " + i10(view.s);
        // Also reached by any value outside 0 to 5; after check_view that can only be 6.
        default: return " CELLS CONDITIONS MAPVIEW FOR UPPER MOST ACTIVE CELL";
    }
}

std::string orientation_progress_tail(View view, int nlay) {
    switch (view.o) {
        case 0: return "for all layers " + i10(nlay);
        case 1: return "along row " + i10(view.s) + " now...";
        case 2: return "along column " + i10(view.s) + " now...";
        case 3: return "along particle " + i10(view.s) + " now...";
        case 4: return "for layer " + i10(view.s);
        case 5: return "for ibound value " + i10(view.s) + " now...";
        default: return "for uppermost active cell...";
    }
}

std::string orientation_progress(View view, std::string_view lead, int nlay) {
    return std::string(lead) + orientation_progress_tail(view, nlay);
}

void console_then_listing(int lu, std::initializer_list<std::string> lines) {
    // The unit is the outer loop, so the console gets the whole block before the listing gets its
    // first line.
    for (int unit : {platform::screen_unit, lu})
        for (const std::string& line : lines) write_text(unit, line);
}

void write_class_line(int lu, std::string_view text, std::initializer_list<std::int64_t> numbers) {
    // One statement for the usual few numbers; the format holds 20.
    static const Format f = Format::compile("(10X,A,20I10)");
    // The length test matters because padded() also cuts: a text longer than 30 would lose its
    // end. It is written in full instead and pushes the numbers to the right.
    const std::string lead = text.size() < 30 ? padded(text, 30) : std::string(text);
    if (numbers.size() <= 20) {
        platform::FormattedWriter w(f);
        w.a(lead);
        for (std::int64_t n : numbers) w.i(n);
        w.write(lu);
        return;
    }
    // With more than 20 numbers the format would run out and start a new line, so the text is
    // built by hand and stays on one line with the same I10 columns.
    std::string line = std::string(10, ' ') + lead;
    for (std::int64_t n : numbers) line += i10(n);
    write_text(lu, line);
}

void write_no_value_line(int lu, int i, int j, bool uppermost_view) {
    // "   NONE   " is ten characters wide, the width of an I10 field, which keeps the columns in
    // line with write_class_line.
    write_text(lu, std::string(10, ' ') + padded("INACTIVE CELL", 30) + int_field(i, 10) + int_field(j, 10) +
                       "   NONE   " + (uppermost_view ? int_field(0, 10) : std::string("   NONE   ")));
}

void write_other_ibound_line(int lu, int selected, int i, int j) {
    // "IBOUND != ", the selected value and ten blanks make 30 characters, the width of the padded
    // class text, so row and column fall under those of the other lines. The two -999 fields fill
    // the columns that hold NONE for an inactive cell.
    write_text(lu, std::string(10, ' ') + "IBOUND != " + int_field(selected, 10) + std::string(10, ' ') +
                       int_field(i, 10) + int_field(j, 10) + int_field(-999, 10) + int_field(-999, 10));
}

// The two counters belong to the caller and add up over its cells; each call raises exactly one of
// them, matching the line it lists.
void list_unmatched_cell(int lu, int selected, int i, int j, bool other, std::int64_t& inactive,
                         std::int64_t& other_ibound) {
    if (!other) {
        ++inactive;
        write_no_value_line(lu, i, j, false);
    } else {
        ++other_ibound;
        write_other_ibound_line(lu, selected, i, j);
    }
}

// Scans from layer 1 downwards and stops at the first nonzero IBOUND, so negative values count as
// active. A result of 0 must not be passed to cell_index, where layers start at 1.
int uppermost_active(std::span<const std::int32_t> ibound, int j, int i, int nrow, int ncol, int nlay) {
    for (int k = 1; k <= nlay; ++k)
        if (ibound[cell_index(j, i, k, nrow, ncol)] != 0) return k;
    return 0;
}

void write_table_end(int lu) {
    write_rule(lu);
    write_blank_lines(lu, 3);
}

// ---- Output files ---------------------------------------------------------------

void rename_for_map_view(gis::OutputFile& data, View view, std::string_view coverage) {
    // Must happen before the file is created and before the table commands are written, since both
    // take the name from this structure. A profile keeps the name the caller gave.
    if (!view.profile()) data.name = first_word(coverage);
}

// ---- Items ----------------------------------------------------------------------

std::string layer_item_name(int k) { return "LAYER_" + std::to_string(k); }

// The order of the items has to match the order in which write_map_record and write_profile_record
// put out their fields. For map view the widths follow the grid: with 3 columns for rows and 2 for
// columns, SEQNUM and ROWCOL are 5 wide, ROW 3 and COLUMN 2.
std::vector<gis::Item> table_items(View view, std::string_view coverage, int nlay, int nrow, int ncol,
                                   std::string_view value_item, int decimals) {
    std::vector<gis::Item> items;
    const std::string value_name(value_item);
    if (view.profile()) {
        items.push_back(gis::user_id_item(coverage));
        items.push_back({value_name, 'F', 8, 16, decimals});
        // A profile record holds only the running number, which serves as the user identifier, and
        // the value.
        return items;
    }
    const int dr = gis::digit_width(nrow);
    const int dc = gis::digit_width(ncol);
    const int dl = gis::digit_width(nlay);
    items.push_back({"SEQNUM", 'I', dr + dc, dr + dc, 0});
    items.push_back({"ROWCOL", 'C', dr + dc, dr + dc, 0});
    items.push_back({"ROW", 'I', dr, dr, 0});
    items.push_back({"COLUMN", 'I', dc, dc, 0});
    switch (view.o) {
        case 0:
            for (int k = 1; k <= nlay; ++k) items.push_back({layer_item_name(k), 'F', 8, 16, decimals});
            break;
        case 4:
            items.push_back({layer_item_name(view.s), 'F', 8, 16, decimals});
            break;
        case 5:
            items.push_back({"IBOUND", 'I', 10, 10, 0});
            items.push_back({value_name, 'F', 8, 16, decimals});
            break;
        case 6:
            items.push_back({"LAYER", 'I', dl, dl, 0});
            items.push_back({"IBOUND", 'I', 10, 10, 0});
            items.push_back({value_name, 'F', 8, 16, decimals});
            break;
        default:
            break;
    }
    return items;
}

int write_items_and_close(const gis::OutputFile& file, std::span<const gis::Item> items) {
    gis::write_item_definitions(file.unit, items, true);
    return gis::close(file);
}

// ---- Records --------------------------------------------------------------------

void write_map_record(int unit, int row, int column, int nrow, int ncol, std::initializer_list<std::int64_t> extra,
                      std::span<const float> values, std::string_view descriptor, MapTexts* texts) {
    const std::int64_t seqnum = gis::seqnum(row, column, ncol);
    // The prepared texts are preferred when the grid allows them; otherwise the fields are edited
    // one by one below, even if `texts` was passed.
    if (texts && texts->has_record_fields()) {
        // The number of extras is part of the layout, so the format always has as many I10 fields
        // as the loop below supplies.
        gis::CommaRecord w(map_record_format({std::string(descriptor), MapLayout::fields_as_text, extra.size()}));
        w.i(seqnum).a(texts->record_fields(row, column), false);
        for (std::int64_t e : extra) w.i(e);
        for (float v : values) w.r(static_cast<double>(v));
        w.write(unit);
        return;
    }
    // Decides both the format and the call that fills it: a width above 0 selects an integer field
    // and 0 a text field, so the branch below must use the same flag.
    const bool whole = gis::rowcol_as_integer(nrow, ncol);
    const int width = whole ? gis::digit_width(nrow) + gis::digit_width(ncol) : 0;
    gis::CommaRecord w(map_record_format({std::string(descriptor), width, extra.size()}));
    w.i(seqnum);
    if (whole)
        w.i(gis::rowcol_number(row, column, ncol));
    else
        w.a(gis::rowcol(row, column, nrow, ncol));
    w.i(row).i(column);
    for (std::int64_t e : extra) w.i(e);
    for (float v : values) w.r(static_cast<double>(v));
    w.write(unit);
}

void write_profile_record(int unit, std::int64_t n, std::span<const float> values, std::string_view descriptor) {
    // Up to 100 values fit the compiled one-line format; a longer list is built field by field,
    // with the descriptor applied to each value.
    if (values.size() <= profile_values_per_line) {
        gis::CommaRecord w(profile_record_format(descriptor));
        w.i(n);
        for (float v : values) w.r(static_cast<double>(v));
        w.write(unit);
        return;
    }
    gis::AttributeRecord rec;
    rec.i(n);
    for (float v : values) rec.r(static_cast<double>(v), descriptor);
    rec.write(unit);
}

// ---- Command script ---------------------------------------------------------------

int begin_command_script(gis::OutputFile& command, View view, int copy_unit) {
    if (gis::create_new(command) != 0) return 1;
    if (!view.profile()) return 0;
    std::string name = "arccrs";
    // Copies are passed to open_file because the service may change the name and the unit;
    // reading, closing and deleting then use the values it left.
    int unit = copy_unit;
    int kind = 1;
    int prompt = 1;
    if (open_file(unit, name, kind, prompt) != 0) return 1;
    std::string line;
    while (platform::units().try_read_line(unit, line)) write_text(command.unit, padded(line, 128));
    // The source is closed before it is deleted, and only after its last line has been copied.
    if (close_file(name) != 0) return 1;
    if (delete_file(name) != 0) return 1;
    return 0;
}

// A profile needs its two commands in this order: `tables` builds the data table that `joinitem`
// then joins to the .pat file. That file is given as both input and output, so the values are
// added to it under its own name. For coverage "sec1" it is "sec1.pat".
void write_table_commands(int unit, View view, std::string_view coverage, std::string_view items_name,
                          std::string_view data_name) {
    if (!view.profile()) {
        gis::write_command(unit, "tables", {items_name, data_name});
        return;
    }
    gis::write_command(unit, "tables", {items_name, data_name, "kill"});
    const std::string pat = first_word(coverage) + ".pat";
    gis::write_command(unit, "joinitem", {pat, data_name, pat, gis::user_id_name(coverage), "thick", "linear"});
}

// ---- The table's file sequence ---------------------------------------------------

int open_table(TableFiles& files, View view, std::string_view coverage, std::span<const gis::Item> items) {
    // Comes first so that create_new works on the final data file name.
    rename_for_map_view(files.data, view, coverage);
    if (gis::create_new(files.items) != 0) return 1;
    if (gis::create_new(files.data) != 0) return 1;
    // Only the item-definition file is closed here; the data file stays open for the caller's
    // records.
    return write_items_and_close(files.items, items);
}

// Call after open_table: that frees the item-definition unit, on which `arccrs` is read, and
// settles the data file name that goes into the commands.
int write_command_script(TableFiles& files, View view, std::string_view coverage) {
    if (begin_command_script(files.command, view, files.items.unit) != 0) return 1;
    write_table_commands(files.command.unit, view, coverage, files.items.name, files.data.name);
    return gis::close(files.command);
}

// ---- Text fields --------------------------------------------------------------

std::string int_field(std::int64_t value, int width) { return format_record(integer_format(width), value); }

std::string real_field(double value, std::string_view descriptor) {
    return format_record(real_format(descriptor), value);
}

namespace {
// With `zeros` the descriptor takes the form Iw.w, which fills with leading zeros: width 3 gives
// I3.3 and writes 7 as 007, while I3 writes it with two blanks.
std::string integer_descriptor(int width, bool zeros) {
    std::string d = "I";
    d.append(std::to_string(width));
    if (zeros) d.append(".").append(std::to_string(width));
    return d;
}
}  // namespace

// whole_ is declared first in the class and so is set before the two ROWCOL parts read it. The
// sizes are one above the largest index because rows, columns and layers count from 1. On a grid
// too large for an integer ROWCOL, the two parts get size 0 and record_fields must not be used.
MapTexts::MapTexts(int nlay, int nrow, int ncol)
    : whole_(gis::rowcol_as_integer(nrow, ncol)),
      i10_("I10", std::max({nlay, nrow, ncol}) + std::int64_t(1)),
      row_part_(integer_descriptor(gis::digit_width(nrow), false), whole_ ? nrow + std::int64_t(1) : 0),
      column_part_(integer_descriptor(gis::digit_width(ncol), true), whole_ ? ncol + std::int64_t(1) : 0) {}

// With widths 3 and 2, row 5 and column 7 start the text with "  507,": the row is blank-filled
// and the column zero-filled, so the two cannot run together ambiguously. Both numbers follow in
// I10, each with its comma.
std::string_view MapTexts::record_fields(int row, int column) {
    line_.clear();
    row_part_.append(line_, row);
    column_part_.append(line_, column);
    line_.push_back(',');
    i10_.append(line_, row);
    line_.push_back(',');
    i10_.append(line_, column);
    line_.push_back(',');
    return line_;
}

std::string_view MapTexts::listing_fields(std::initializer_list<std::int64_t> numbers) {
    // Shares its buffer with record_fields, so a call to either one invalidates the view returned
    // by the other.
    line_.clear();
    for (std::int64_t n : numbers) i10_.append(line_, n);
    return line_;
}

// ---- Allocators and readers ----------------------------------------------------

namespace {
// Far above any real array size, yet low enough that the sum of two capped values still fits in 64
// bits; reserve depends on this.
constexpr std::int64_t word_cap = 1000000000000000;
std::int64_t times(std::int64_t a, std::int64_t b) {
    if (a <= 0 || b <= 0) return 0;
    // Compares by division so that the product is never formed when it would pass the cap: for
    // 10^9 times 10^9, the cap divided by b is 10^6, which a exceeds, so the cap is returned.
    return a > word_cap / b ? word_cap : a * b;
}
}  // namespace

std::int64_t cell_count(int nlay, int nrow, int ncol) { return times(times(nlay, nrow), ncol); }

// ISUM is the next free position, counted from 1: starting at 1, a request for 60000 words returns
// 1 and leaves 60001. The sum is capped instead of wrapping, so an oversized request still shows
// up as too large in write_index_listing.
std::int64_t reserve(std::int64_t& isum, std::int64_t words) {
    const std::int64_t start = isum;
    isum = isum + words > word_cap ? word_cap : isum + words;
    return start;
}

void write_reader_termination(int lu, std::string_view word) {
    const std::string line = " Abnormal Termination of " + std::string(word);
    write_after_blank_lines(platform::screen_unit, 2, line);
    write_after_blank_lines(lu, 2, line);
}

int write_index_listing(int lu, std::initializer_list<IndexEntry> entries, std::int64_t used,
                        std::string_view used_text, std::int64_t isum, std::int64_t lenx, std::string_view word) {
    write_blank_lines(lu, 2);
    write_text(lu, "1" + std::string(38, ' ') + "COMMON BLOCK INDEX LISTING");
    write_rule(lu);
    for (const IndexEntry& e : entries) write_value_line(lu, e.label, e.value, e.tag);
    write_rule(lu);
    write_text(lu, std::string(10, ' ') + int_field(used, 8) + std::string(used_text));
    // One less than ISUM, because ISUM points to the next free element: 60001 means 60000 elements
    // in use.
    write_text(lu, std::string(10, ' ') + int_field(isum - 1, 8) + " ELEMENTS OF COMMON BLOCK ARRAY USED OUT OF " +
                       int_field(lenx, 8));
    // An exact fit passes, since only a last used element beyond LENX is an error. The result of 1
    // only reports it; stopping is left to the caller.
    if (isum - 1 > lenx) {
        const std::string numbers = int_field(isum - 1, 10) + " > LENX " + int_field(lenx, 10);
        const std::string termination = " Abnormal termination of " + std::string(word);
        write_after_blank_lines(lu, 2, "    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM " + numbers);
        write_after_blank_lines(lu, 2, termination);
        write_after_blank_lines(platform::screen_unit, 2, " Cell array must be dimensioned larger ISUM " + numbers);
        write_after_blank_lines(platform::screen_unit, 2, termination);
        return 1;
    }
    return 0;
}

}  // namespace converter::celltables
