#pragma once
// The GIS output set that every coverage creator shares: the listing banner,
// the termination line, the output file convention (delete, create new,
// close), item-definition lines, attribute data records, generate-file
// features, command-script lines, the digit-count width, SEQNUM and ROWCOL.
// Every line goes out through the format engine.
//
// A creator's item-definition file can be written here with the names in
// all 16 characters (write_item_definitions) or, with the names cut at their
// first blank, by the framework's item_files (converter/framework/
// item_files.hpp); write_item_file hands an Item table to item_files.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format.hpp"

namespace converter::gis {

// ---- Digit-count width, SEQNUM, ROWCOL ----------------------------------

// d(n): 1 below 10, 2 up to 99, 3 up to 999, otherwise 4 (never more).
int digit_width(std::int64_t n);

// The first e of from..to for which the exact power 10^e times x, rounded
// to single precision, is 1 or more; to + 1 when there is none.  Decimals
// are chosen this way from single-precision values, so that 0.01 (stored
// as 0.0099999998) counts as the hundredth it stands for.
int power_to_reach_one(float x, int from, int to);

// The map-view sequence number of cell (row, column): (row-1)*ncol + column.
std::int64_t seqnum(std::int64_t row, std::int64_t column, std::int64_t ncol);

// ROWCOL of cell (row, column): row*10^d(ncol) + column written I10, of
// which the last d(nrow)+d(ncol) characters are kept.  The column always
// takes d(ncol) digits with leading zeros; the row is right-aligned.
std::string rowcol(std::int64_t row, std::int64_t column, std::int64_t nrow, std::int64_t ncol);

// The number whose I10 text ROWCOL cuts: row*10^d(ncol) + column.
std::int64_t rowcol_number(std::int64_t row, std::int64_t column, std::int64_t ncol);

// True when no row and no column has more digits than its width (NROW and
// NCOL up to 9999): ROWCOL is then rowcol_number written as an integer of
// d(nrow)+d(ncol) columns, and a record can edit it as such.
bool rowcol_as_integer(std::int64_t nrow, std::int64_t ncol);

// ---- Listing banner, console lines, termination line ---------------------

// The nine banner records on the listing: a rule; the package title after
// 30 blanks; a rule; the version line after 30 blanks; a rule of "*"; a
// rule; the module title after 30 blanks; a rule of "="; three empty lines.
void write_banner(int lu, std::string_view package_title, std::string_view module_title);

// One line on a unit (an empty text gives an empty record).
void write_line(int unit, std::string_view text);

// The same lines first on the console, then on the listing unit.
void write_console_then_listing(int lu, std::span<const std::string> lines);

// Which unit gets the termination line first.
enum class First { console, listing };

// Two empty lines and " Abnormal termination of " + word, on the console
// and on the listing unit, in the order given.
void write_termination(int lu, std::string_view word, First first = First::console);

// ---- Output file convention -----------------------------------------------

// One entry of a creator's output file table: a fixed name (the file
// service may replace it when it asks for another name) and a unit.
struct OutputFile {
    std::string name;
    int unit = 0;
};

// Deletes the file and creates it new on its unit (kind 2, prompt flag 1).
// 0, or 1 after the file service's own messages.
int create_new(OutputFile& file);
// create_new for a fixed name on a unit, where the caller keeps neither a
// replaced name nor the unit: 0, or 1 after the file service's messages.
int create_new(int unit, std::string_view name);
// Does create_new for every file in table order; stops at the first failure.
int create_new(std::span<OutputFile> files);
// Closes the file by its name: 0 or 1.
int close(const OutputFile& file);
// Deletes the file by its name: 0 or 1.
int remove(const OutputFile& file);

// ---- Item definitions -------------------------------------------------------

struct Item {
    std::string name;  // up to 16 characters
    char type = 'I';   // B, C, I, F or N
    int width = 0;
    int output = 0;
    int decimals = 0;
};

// The user-identifier item name of a coverage: the name up to its first
// blank followed by "-id", cut to 16 characters.
std::string user_id_name(std::string_view coverage);

// The user-identifier item: user_id_name, type B, width 4, output 5.
Item user_id_item(std::string_view coverage);

// One item-definition line: the name (all 16 characters when `full_name`,
// otherwise cut at its first blank), ",", width I2, ",", output width I2,
// ",", the type letter, ",", decimals I2, and ten commas.
std::string item_definition_line(const Item& item, bool full_name);

// Writes one item-definition line per item on the unit.
void write_item_definitions(int unit, std::span<const Item> items, bool full_name);

// Hands the items first..last (1-based) to the framework's item_files,
// which deletes, creates, writes (names cut at the first blank) and closes
// the file: 0, or 1 after its own termination line.
int write_item_file(OutputFile& file, std::span<const Item> items, int first, int last);

// ---- Attribute data records ----------------------------------------------

// One attribute data record: every field is written in its own width and
// followed by a comma, the last field included.
class AttributeRecord {
public:
    // An integer as Iw.
    AttributeRecord& i(std::int64_t value, int width = 10);
    // A real under a descriptor such as "F16.3", "G16.6", "1PE15.6".
    AttributeRecord& r(double value, std::string_view descriptor);
    // A text in `width` columns (blank padded or cut); width 0: as it is.
    AttributeRecord& a(std::string_view text, int width = 0);
    const std::string& text() const { return text_; }
    void write(int unit) const;

private:
    std::string text_;
};

// The same records written through one compiled format per layout.  The
// layout is given as the record's format with its commas as quoted
// literals, e.g. "(6(I10,','),6(G16.6,','),1(G16.3,','))"; each "','"
// becomes a text item that CommaRecord fills, so that the engine follows
// the format's unrolled first pass rather than walking it for each field.
platform::Format comma_record_format(std::string_view layout);

// One record of a comma_record_format: every field is followed by its
// comma unless `comma` is false (a last field that has none).
class CommaRecord {
public:
    explicit CommaRecord(const platform::Format& format) : w_(format) {}
    CommaRecord& i(std::int64_t value, bool comma = true) {
        w_.i(value);
        if (comma) w_.a(",");
        return *this;
    }
    CommaRecord& r(double value, bool comma = true) {
        w_.r(value);
        if (comma) w_.a(",");
        return *this;
    }
    CommaRecord& a(std::string_view text, bool comma = true) {
        w_.a(text);
        if (comma) w_.a(",");
        return *this;
    }
    void write(int unit) { w_.write(unit); }
    std::string finish() { return w_.finish(); }

private:
    platform::FormattedWriter w_;
};

// The same records through a record layout of the format engine, for
// records of numeric fields written very often: the fields are laid out
// one column apart and the commas go into those columns, so that no field
// walks a format.  The text is that of a CommaRecord with the same fields.
class CommaFields {
public:
    // `count` fields of one descriptor, e.g. {"G16.6", 6}.
    struct Run {
        std::string_view descriptor;
        int count = 1;
    };
    // Every field is followed by a comma, the last one only when
    // `last_comma` is true.
    explicit CommaFields(std::span<const Run> runs, bool last_comma = true);
    explicit CommaFields(std::initializer_list<Run> runs, bool last_comma = true)
        : CommaFields(std::span<const Run>(runs.begin(), runs.size()), last_comma) {}
    // Characters of the record, its commas included.
    std::size_t width() const { return width_; }

private:
    friend class CommaLine;
    platform::RecordLayout layout_;
    std::vector<std::size_t> commas_;  // columns of the commas between fields
    bool last_comma_;
    std::size_t width_;
};

// One record of CommaFields: items in order, then append_to.
class CommaLine {
public:
    explicit CommaLine(const CommaFields& fields) : f_(fields), line_(fields.layout_) {}
    CommaLine& i(std::int64_t value) {
        line_.i(value);
        return *this;
    }
    CommaLine& r(double value) {
        line_.r(value);
        return *this;
    }
    // Appends the record (every field written), without an end of line.
    void append_to(std::string& out);

private:
    const CommaFields& f_;
    platform::RecordLine line_;
};

// The texts of the integers 0 to count-1 (count at most 2^17) under one
// integer descriptor ("I10", "I3.3"), each edited the first time it is
// asked for; other integers are edited each time.
class IntegerTexts {
public:
    IntegerTexts(std::string_view descriptor, std::int64_t count);
    void append(std::string& line, std::int64_t n);

private:
    platform::RecordLayout layout_;
    std::vector<std::string> texts_;  // empty: not edited yet
};

// ---- Generate file ----------------------------------------------------------

// Field widths of the generate-file numbers: the feature number in Iw, the
// coordinates in F20.d.
struct GenerateStyle {
    int id_width = 10;
    int decimals = 10;
};
inline constexpr GenerateStyle fine_style{10, 10};  // most coverages
inline constexpr GenerateStyle grid_style{10, 5};   // the model-grid coverage

struct Point {
    double x = 0;
    double y = 0;
};

// Polygon ID line: number, label x, label y separated by commas.
void write_polygon_id(int unit, std::int64_t id, double x, double y, GenerateStyle style = fine_style);
// Line feature ID line: the number alone.
void write_line_id(int unit, std::int64_t id, GenerateStyle style = fine_style);
// One vertex line "x,y".
void write_vertex(int unit, double x, double y, GenerateStyle style = fine_style);
// One point of a point file: "number,x,y".
void write_point(int unit, std::int64_t id, double x, double y, GenerateStyle style = fine_style);
// The "END" line that ends a feature and, once more, the file.
void write_end(int unit);

// A whole polygon: ID line with the label point, the vertices as given (the
// caller repeats the first vertex at the end to close the ring), "END".
void write_polygon(int unit, std::int64_t id, Point label, std::span<const Point> ring,
                   GenerateStyle style = fine_style);
// The text of a vertex line "x,y" without its end of line.
std::string vertex_text(double x, double y, GenerateStyle style = fine_style);
// The same text appended to `out`.
void append_vertex_text(std::string& out, double x, double y, GenerateStyle style = fine_style);
// The text of one coordinate of a vertex line (F20.d): a vertex line is
// the texts of x and y joined by a comma.
std::string coordinate_text(double v, GenerateStyle style = fine_style);
// A whole polygon from the texts of its vertex lines (vertex_text), for a
// creator that meets each vertex more than once and edits it only once;
// the label point also as the text of its vertex line.
void write_polygon(int unit, std::int64_t id, Point label, std::span<const std::string_view> ring,
                   GenerateStyle style = fine_style);
void write_polygon(int unit, std::int64_t id, std::string_view label, std::span<const std::string_view> ring,
                   GenerateStyle style = fine_style);
// A whole line feature from the texts of its vertex lines.
void write_line_feature(int unit, std::int64_t id, std::span<const std::string_view> vertices,
                        GenerateStyle style = fine_style);
// Its lines (each with its end of line) appended to `out`.
void append_line_feature(std::string& out, std::int64_t id, std::span<const std::string_view> vertices,
                         GenerateStyle style = fine_style);
// A whole line feature: ID line, the vertices, "END".
void write_line_feature(int unit, std::int64_t id, std::span<const Point> vertices,
                        GenerateStyle style = fine_style);

// ---- GIS command script -----------------------------------------------------

// A command line: the command word and its operands, each up to its first
// blank, separated by one blank ("create cov", "generate cov file polygon").
void write_command(int unit, std::string_view command, std::initializer_list<std::string_view> operands);

// "clean <cov> # t t poly" with t written F20.d after one blank, twice.
void write_clean(int unit, std::string_view coverage, double tolerance, int decimals = 10);

}  // namespace converter::gis
