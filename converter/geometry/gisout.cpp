/*
 * Produces the text that a GIS reads to build a coverage: item definitions, comma-separated
 * attribute records, generate files of points, lines and polygons, and the command script that
 * loads them. A caller opens its files with create_new, passes the resulting units to the writers,
 * and closes the files by name. Polygon and line writers end each feature with END, but the END
 * that closes a generate file is the caller's to write. Formats are compiled on first use and kept
 * in function-level statics, so repeated records reuse them. Vertices can be given as numbers or
 * as text edited beforehand, and both routes use the same style widths.
 */
#include "converter/geometry/gisout.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "converter/framework/fileservice.hpp"
#include "converter/framework/item_files.hpp"
#include "converter/framework/text_lines.hpp"
#include "platform/format.hpp"
#include "platform/units.hpp"

namespace converter::gis {

namespace {

using platform::Format;

using platform::cached_format;
using platform::format_record;

std::string cut_word(std::string_view text) { return first_word(text); }

// The compiled formats of the generate-file lines of one style: the
// polygon ID line (also a point), the line-feature ID line, a vertex, and
// the ID line followed by any number of vertices in one statement (the
// vertex group repeats by format reversion, one record per vertex).
struct GenerateFormats {
    Format id_xy, id, vertex, polygon, id_text, coordinate;
    // The line-feature ID line and a vertex through record layouts.
    platform::RecordLayout id_layout;
    CommaFields vertex_fields;
};

// Builds the format texts of one style from its two numbers. For an ID width of 10 and 6 decimals,
// id_xy becomes (I10,',',F20.6,',',F20.6).
GenerateFormats make_generate_formats(GenerateStyle style) {
    std::string i = "I";
    i.append(std::to_string(style.id_width));
    std::string f = "F20.";
    f.append(std::to_string(style.decimals));
    const std::string pair = f + ",',',"  + f;
    const auto compile = [](std::initializer_list<std::string_view> parts) {
        std::string text;
        for (std::string_view p : parts) text.append(p);
        return Format::compile(text);
    };
    // The values are matched to the members of GenerateFormats by position, so this list must
    // follow the declaration order. In the polygon format the slash ends the ID line, and the
    // inner parentheses are the group that reversion returns to; without them the ID field would
    // be used again for the second vertex.
    return {compile({"(", i, ",',',", pair, ")"}),
            compile({"(", i, ")"}),
            compile({"(", pair, ")"}),
            compile({"(", i, ",',',", pair, ",/,(", pair, "))"}),
            compile({"(", i, ",',',A)"}),
            compile({"(", f, ")"}),
            platform::RecordLayout::compile("(" + i + ")"),
            CommaFields({{f, 2}}, false)};
}

// The formats of a style, compiled once per run: the two styles in use are
// found without a search.
const GenerateFormats& generate_formats(GenerateStyle style) {
    const auto same = [](GenerateStyle a, GenerateStyle b) {
        return a.id_width == b.id_width && a.decimals == b.decimals;
    };
    static const GenerateFormats fine = make_generate_formats(fine_style);
    static const GenerateFormats grid = make_generate_formats(grid_style);
    if (same(style, fine_style)) return fine;
    if (same(style, grid_style)) return grid;
    // A map keeps its elements in place when others are added, so the references returned earlier
    // stay valid.
    static std::map<std::pair<int, int>, GenerateFormats> others;
    const std::pair<int, int> key{style.id_width, style.decimals};
    auto it = others.find(key);
    if (it == others.end()) it = others.emplace(key, make_generate_formats(style)).first;
    return it->second;
}

// "(Iw,',')" for an attribute field of width w, compiled once per width.
const Format& integer_field_format(int width) {
    // Filled as new widths turn up. Callers get a reference into the map, which later insertions
    // do not disturb.
    static std::map<int, Format> formats;
    auto it = formats.find(width);
    if (it == formats.end())
        it = formats.emplace(width, Format::compile(std::string("(I").append(std::to_string(width)).append(",',')")))
                 .first;
    return it->second;
}

}  // namespace

// ---- Digit-count width, SEQNUM, ROWCOL ----------------------------------

int digit_width(std::int64_t n) {
    // Values below 10, zero and negatives included, count as one digit, and everything above 999
    // gives 4.
    if (n < 10) return 1;
    if (n <= 99) return 2;
    if (n <= 999) return 3;
    return 4;
}

// Finds the smallest exponent e from `from` to `to` for which x times 10 to the power e is at
// least 1. For x = 0.004 and from = 0 the products are 0.004, 0.04, 0.4 and 4, so the result is 3.
// When none reaches 1, as for zero or a negative x, the result is to + 1.
int power_to_reach_one(float x, int from, int to) {
    double power = 1.0;
    for (int e = 0; e < from; ++e) power *= 10.0;
    for (int e = from; e <= to; ++e) {
        // The product is rounded to float before the test. The float nearest 0.01 lies slightly
        // below it, so in double its product with 100 is just under 1; rounding makes it 1 and
        // gives exponent 2 instead of 3.
        if (static_cast<float>(power * static_cast<double>(x)) >= 1.0f) return e;
        power *= 10.0;
    }
    return to + 1;
}

// Numbers the cells row by row from 1: with 20 columns, row 3 and column 5 give 2*20 + 5 = 45.
std::int64_t seqnum(std::int64_t row, std::int64_t column, std::int64_t ncol) { return (row - 1) * ncol + column; }

// Shifts the row left by as many digits as the column count has, then adds the column. With 120
// columns the scale is 1000, so row 7 and column 45 give 7045.
std::int64_t rowcol_number(std::int64_t row, std::int64_t column, std::int64_t ncol) {
    std::int64_t scale = 1;
    for (int k = 0; k < digit_width(ncol); ++k) scale *= 10;
    return row * scale + column;
}

// Keeps the last digits of the right-justified number, as many as the widest row and column need
// together. With 50 rows and 120 columns that is 5 characters, so 7045 comes out with one leading
// blank and all cells of a grid have texts of equal length.
std::string rowcol(std::int64_t row, std::int64_t column, std::int64_t nrow, std::int64_t ncol) {
    static const Format i10 = Format::compile("(I10)");
    const std::string text = format_record(i10, rowcol_number(row, column, ncol));
    const std::size_t n = static_cast<std::size_t>(digit_width(nrow) + digit_width(ncol));
    return text.substr(text.size() - n);
}

// Up to these limits the combined number has at most 8 digits, 99999999, which fits a 32-bit
// integer.
bool rowcol_as_integer(std::int64_t nrow, std::int64_t ncol) { return nrow <= 9999 && ncol <= 9999; }

// ---- Listing banner, console lines, termination line ---------------------

void write_line(int unit, std::string_view text) { write_text(unit, text); }

void write_banner(int lu, std::string_view package_title, std::string_view module_title) {
    const std::string lead(30, ' ');
    write_rule(lu);
    write_text(lu, lead + std::string(package_title));
    write_rule(lu);
    write_text(lu, lead + version_line());
    write_rule(lu, '*');
    write_rule(lu);
    write_text(lu, lead + std::string(module_title));
    write_rule(lu, '=');
    write_blank_lines(lu, 3);
}

// The whole block goes to the console before the listing gets its first line; the two are not
// interleaved.
void write_console_then_listing(int lu, std::span<const std::string> lines) {
    for (int unit : {platform::screen_unit, lu})
        for (const std::string& line : lines) write_text(unit, line);
}

// `first` only chooses which of the two units is written first; both get the same line.
void write_termination(int lu, std::string_view word, First first) {
    const std::string line = " Abnormal termination of " + std::string(word);
    const int a = first == First::console ? platform::screen_unit : lu;
    const int b = first == First::console ? lu : platform::screen_unit;
    write_after_blank_lines(a, 2, line);
    write_after_blank_lines(b, 2, line);
}

// ---- Output file convention -----------------------------------------------

int create_new(OutputFile& file) {
    // An existing file of this name is deleted before the open, so nothing of its content can
    // remain. A failed delete stops the creation.
    if (delete_file(file.name) != 0) return 1;
    int unit = file.unit;
    int kind = 2;
    int prompt = 1;
    if (open_file(unit, file.name, kind, prompt) != 0) return 1;
    // The unit is stored back after the open, so callers should write to file.unit and not to the
    // number they started with.
    file.unit = unit;
    return 0;
}

int create_new(int unit, std::string_view name) {
    OutputFile file{std::string(name), unit};
    return create_new(file);
}

// Stops at the first failure; the files ahead of it in the span are open by then.
int create_new(std::span<OutputFile> files) {
    for (OutputFile& f : files)
        if (create_new(f) != 0) return 1;
    return 0;
}

int close(const OutputFile& file) { return close_file(file.name); }

int remove(const OutputFile& file) { return delete_file(file.name); }

// ---- Item definitions -------------------------------------------------------

std::string user_id_name(std::string_view coverage) {
    // The item definition and the joinitem command both take the name from here, which keeps them
    // identical. The limit of 16 characters is the width to which item_definition_line pads names.
    std::string name = cut_word(coverage) + "-id";
    if (name.size() > 16) name.resize(16);
    return name;
}

Item user_id_item(std::string_view coverage) { return Item{user_id_name(coverage), 'B', 4, 5, 0}; }

// With `full_name` the name keeps its blanks up to 16 characters, otherwise it is cut at its first
// word. Width, output width and decimals each have a two-character field, so they must stay below
// 100.
std::string item_definition_line(const Item& item, bool full_name) {
    static const Format f = Format::compile("(A,',',I2,',',I2,',',A1,',',I2,',,,,,,,,,,')");
    const std::string name = full_name ? padded(item.name, 16) : cut_word(padded(item.name, 16));
    return format_record(f, name, item.width, item.output, std::string(1, item.type), item.decimals);
}

void write_item_definitions(int unit, std::span<const Item> items, bool full_name) {
    for (const Item& item : items) write_text(unit, item_definition_line(item, full_name));
}

int write_item_file(OutputFile& file, std::span<const Item> items, int first, int last) {
    // Owns the one-character texts that type_views points into. It is sized at the start, because
    // a growing vector could move its strings and leave the views dangling.
    std::vector<std::string> types(items.size());
    std::vector<std::string_view> names, type_views;
    std::vector<int> decimals, outputs, widths;
    for (std::size_t k = 0; k < items.size(); ++k) {
        types[k] = std::string(1, items[k].type);
        names.emplace_back(items[k].name);
        decimals.push_back(items[k].decimals);
        outputs.push_back(items[k].output);
        widths.push_back(items[k].width);
    }
    for (const std::string& t : types) type_views.emplace_back(t);
    return item_files(file.name, file.unit, first, last, static_cast<int>(items.size()), decimals, names, outputs,
                      type_views, widths);
}

// ---- Attribute data records ----------------------------------------------

AttributeRecord& AttributeRecord::i(std::int64_t value, int width) {
    // Appends the field and its comma: 42 at width 5 adds three blanks, 42 and a comma. Every
    // field brings its own comma, so a finished record also ends with one.
    text_ += format_record(integer_field_format(width), value);
    return *this;
}

// Wraps the descriptor into a complete format, such as (F16.3,','), and looks that text up in the
// format cache.
AttributeRecord& AttributeRecord::r(double value, std::string_view descriptor) {
    std::string text = "(";
    text.append(descriptor).append(",',')");
    text_ += format_record(cached_format(text), value);
    return *this;
}

AttributeRecord& AttributeRecord::a(std::string_view text, int width) {
    // A width of zero or less adds the text at its own length, without padding.
    text_ += (width > 0 ? padded(text, static_cast<std::size_t>(width)) : std::string(text)) + ",";
    return *this;
}

// The text is not cleared by writing, so a new record needs a new object.
void AttributeRecord::write(int unit) const { write_text(unit, text_); }

// Replaces each quoted comma in the layout by an A field, so that (I5,',',F8.2) becomes
// (I5,A,F8.2). The caller then has to pass a comma as a text item at each of those places.
Format comma_record_format(std::string_view layout) {
    std::string text;
    for (std::size_t k = 0; k < layout.size();) {
        if (layout.substr(k, 3) == "','") {
            text.push_back('A');
            k += 3;
        } else {
            text.push_back(layout[k++]);
        }
    }
    return Format::compile(text);
}

namespace {

// "(d1,1X,d2,1X,...)": the fields of the runs one column apart.
platform::RecordLayout spaced_layout(std::span<const CommaFields::Run> runs) {
    // Two fields of F20.6 give (F20.6,1X,F20.6). The blank column from 1X reserves the place that
    // append_to later overwrites with a comma.
    std::string text = "(";
    for (const CommaFields::Run& run : runs)
        for (int k = 0; k < run.count; ++k) {
            if (text.size() > 1) text.append(",1X,");
            text.append(run.descriptor);
        }
    return platform::RecordLayout::compile(text.append(")"));
}

}  // namespace

// Works out where the commas belong by adding up field widths, each taken from a layout compiled
// for that one descriptor. For two fields of width 20 the comma falls at offset 20, the second
// field starts at 21 and the record is 41 wide, or 42 with a last comma.
CommaFields::CommaFields(std::span<const Run> runs, bool last_comma)
    : layout_(spaced_layout(runs)), last_comma_(last_comma) {
    std::size_t at = 0;
    for (const Run& run : runs) {
        std::string one = "(";
        const std::size_t w = platform::RecordLayout::compile(one.append(run.descriptor).append(")")).width();
        for (int k = 0; k < run.count; ++k) {
            if (at > 0) commas_.push_back(at++);
            at += w;
        }
    }
    width_ = layout_.width() + (last_comma ? 1 : 0);
}

void CommaLine::append_to(std::string& out) {
    const std::string_view text = line_.text();
    // The line text carries one end-of-line character beyond the layout width. A different length
    // means that the record is incomplete, and the check comes before `out` is changed.
    if (text.size() != f_.layout_.width() + 1)
        throw std::logic_error("a comma record written with fewer items than its fields");
    const std::size_t base = out.size();
    out.append(text.data(), text.size() - 1);
    // The comma offsets count from the start of this record, so they are shifted by whatever `out`
    // already held.
    for (std::size_t c : f_.commas_) out[base + c] = ',';
    if (f_.last_comma_) out.push_back(',');
}

// Sets up a table of edited numbers for 0 to count - 1, limited to 131072 entries to bound its
// memory; a negative count gives an empty table. The texts themselves are made on demand in
// append.
IntegerTexts::IntegerTexts(std::string_view descriptor, std::int64_t count)
    : layout_(platform::RecordLayout::compile(std::string("(").append(descriptor).append(")"))),
      texts_(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, std::int64_t(1) << 17))) {}

void IntegerTexts::append(std::string& line, std::int64_t n) {
    const auto edited = [&] {
        platform::RecordLine field(layout_);
        field.i(n);
        const std::string_view text = field.text();
        return std::string(text.substr(0, text.size() - 1));
    };
    // Numbers outside the table are edited afresh on each call, so they give the same text without
    // being stored.
    if (n < 0 || n >= static_cast<std::int64_t>(texts_.size())) {
        line += edited();
        return;
    }
    std::string& t = texts_[static_cast<std::size_t>(n)];
    // An empty entry means that the number has not been edited yet; the first use fills it and
    // later ones copy it.
    if (t.empty()) t = edited();
    line.append(t.data(), t.size());
}

// ---- Generate file ----------------------------------------------------------

void write_polygon_id(int unit, std::int64_t id, double x, double y, GenerateStyle style) {
    platform::write_formatted(unit, generate_formats(style).id_xy, id, x, y);
}

void write_line_id(int unit, std::int64_t id, GenerateStyle style) {
    platform::write_formatted(unit, generate_formats(style).id, id);
}

void write_vertex(int unit, double x, double y, GenerateStyle style) {
    platform::write_formatted(unit, generate_formats(style).vertex, x, y);
}

void write_point(int unit, std::int64_t id, double x, double y, GenerateStyle style) {
    write_polygon_id(unit, id, x, y, style);
}

void write_end(int unit) { write_text(unit, "END"); }

// The ring is written as given, so the caller has to repeat the first point at the end. An empty
// ring takes the plain ID format, which has no slash to start a second record.
void write_polygon(int unit, std::int64_t id, Point label, std::span<const Point> ring, GenerateStyle style) {
    if (ring.empty()) {
        write_polygon_id(unit, id, label.x, label.y, style);
    } else {
        // The ID line and the vertices in one statement.
        platform::FormattedWriter w(generate_formats(style).polygon);
        w.i(id).r(label.x).r(label.y);
        for (const Point& p : ring) w.r(p.x).r(p.y);
        w.write(unit);
    }
    write_end(unit);
}

// Yields "x,y" without an end of line, the form expected by the writers that take vertices as
// text; they add the line ends themselves.
void append_vertex_text(std::string& out, double x, double y, GenerateStyle style) {
    CommaLine w(generate_formats(style).vertex_fields);
    w.r(x).r(y);
    w.append_to(out);
}

std::string vertex_text(double x, double y, GenerateStyle style) {
    std::string text;
    append_vertex_text(text, x, y, style);
    return text;
}

std::string coordinate_text(double v, GenerateStyle style) {
    return format_record(generate_formats(style).coordinate, v);
}

namespace {

// The lines in `head` (each with its end of line), the vertex lines and
// "END", appended to `lines`.
void append_vertices_and_end(std::string& lines, std::span<const std::string_view> vertices,
                             std::string_view head = {}) {
    // Counts the exact final length, with 4 characters for END and its line end and one line end
    // per vertex, so the appends need no further allocation.
    std::size_t n = lines.size() + head.size() + 4;
    for (std::string_view v : vertices) n += v.size() + 1;
    lines.reserve(n);
    lines.append(head);
    for (std::string_view v : vertices) lines.append(v).push_back('\n');
    lines.append("END\n");
}

// The same lines in one write.
void write_vertices_and_end(int unit, std::span<const std::string_view> vertices) {
    std::string lines;
    append_vertices_and_end(lines, vertices);
    platform::units().write_lines(unit, lines);
}

}  // namespace

void write_polygon(int unit, std::int64_t id, Point label, std::span<const std::string_view> ring,
                   GenerateStyle style) {
    write_polygon_id(unit, id, label.x, label.y, style);
    write_vertices_and_end(unit, ring);
}

// Here the label is already edited, for instance by vertex_text, and goes into the ID line
// unchanged.
void write_polygon(int unit, std::int64_t id, std::string_view label, std::span<const std::string_view> ring,
                   GenerateStyle style) {
    platform::write_formatted(unit, generate_formats(style).id_text, id, label);
    write_vertices_and_end(unit, ring);
}

void write_line_feature(int unit, std::int64_t id, std::span<const std::string_view> vertices,
                        GenerateStyle style) {
    std::string lines;
    append_line_feature(lines, id, vertices, style);
    platform::units().write_lines(unit, lines);
}

// Adds the complete feature to a buffer instead of writing it, so a caller can gather several
// features and send them in one write.
void append_line_feature(std::string& out, std::int64_t id, std::span<const std::string_view> vertices,
                         GenerateStyle style) {
    // The ID line through its record layout.
    platform::RecordLine line(generate_formats(style).id_layout);
    line.i(id);
    // The head is a view into `line` and already includes its end of line, so `line` must live
    // until this call returns.
    append_vertices_and_end(out, vertices, line.text());
}

void write_line_feature(int unit, std::int64_t id, std::span<const Point> vertices, GenerateStyle style) {
    write_line_id(unit, id, style);
    if (!vertices.empty()) {
        // The vertex format repeats by reversion: one record per vertex.
        platform::FormattedWriter w(generate_formats(style).vertex);
        for (const Point& p : vertices) w.r(p.x).r(p.y);
        w.write(unit);
    }
    write_end(unit);
}

// ---- GIS command script -----------------------------------------------------

void write_command(int unit, std::string_view command, std::initializer_list<std::string_view> operands) {
    // The command and each operand are cut to their first word, which strips the padding from
    // blank-padded names but also means that an operand cannot contain blanks.
    std::string line = cut_word(command);
    for (std::string_view op : operands) line.append(" ").append(cut_word(op));
    write_text(unit, line);
}

// The tolerance is passed twice, once for each of the two F20 fields. The number of decimals is
// part of the format text, so each count has its own cached format; a very small tolerance needs
// enough decimals or it prints as zero.
void write_clean(int unit, std::string_view coverage, double tolerance, int decimals) {
    const std::string d = std::to_string(decimals);
    const Format& f = cached_format("(A,1X,A,1X,'#',2(1X,F20." + d + "),1X,A)");
    platform::write_formatted(unit, f, std::string("clean"), cut_word(coverage), tolerance, tolerance,
                              std::string("poly"));
}

}  // namespace converter::gis
