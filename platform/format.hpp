#pragma once
// FORTRAN 77 formatted input and output.
//
// A format text such as "(1X,2I5,1P,2E15.6,1X,A)" is compiled once into a
// Format and then reused for every statement (every row, every record).
// FormattedWriter carries out one WRITE statement: items are fed in order,
// the format's edit descriptors are applied with repeat counts, nested
// groups, "/", ":" and format reversion, and finish() yields the records.
// FormattedReader carries out one READ statement against a LineSource, and
// ListReader one list-directed ("free") READ statement.
//
// Errors: a format text that cannot be compiled, an unreadable value and the
// end of the input are runtime-error reports (BadValue, EndOfFile).
//
// Edit descriptors: Iw[.m], Fw.d, Ew.d[Ee], Dw.d, Gw.d[Ee], Lw, A[w], nX,
// Tn, TLn, TRn, nH and quoted literals ('' inside for one quote), "/", ":",
// kP, BN, BZ, S, SP, SS, repeat counts and nested groups.  Blanks outside
// literals and the case of letters do not matter; commas between items may
// be left out; text after the closing parenthesis is ignored.
//
// Output: numbers are rounded from their exact binary value (an exact tie
// goes to the even digit).  A value too wide for its field fills it with
// asterisks; the zero before the point is left out when only that makes the
// value fit.  A negative value keeps its minus sign when it rounds to zero,
// negative zero included.  G editing: when N rounded to d significant digits
// lies in [0.1, 10^d) the value is written as F(w-n).(d-k) plus n blanks
// (n = 4, or e+2 for Gw.dEe; no scale factor), otherwise as kPEw.d; zero
// takes the E form.  An exponent beyond 99 drops the letter (0.1234+101).
// X and T only move the position: blanks are written only where a later
// field or literal needs them.
//
// Input: blanks in a numeric field are ignored (BZ: zeros, except the
// blanks that pad a short record); an all-blank field reads as zero; F, E, D
// and G accept an exponent (1.5E3, 1.5D3, 1.5+3) and without a point take d
// implied decimals.  A field that runs past the end of the record holds the
// characters that are there, padded with blanks.  An integer item may also
// be edited with G (as I); other mismatches of item and descriptor are
// BadValue reports.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class Format {
public:
    // Compiles a format; the text includes its outer parentheses.
    static Format compile(std::string_view text);
    // As compile, but returns nothing (and the reason in *error) for a bad text.
    static std::optional<Format> try_compile(std::string_view text, std::string* error = nullptr);
    const std::string& text() const;

    struct Program;  // the compiled form, private to the engine
    const Program& program() const { return *program_; }

private:
    explicit Format(std::shared_ptr<const Program> p) : program_(std::move(p)) {}
    std::shared_ptr<const Program> program_;
};

// Where a READ statement takes its records from.  Each formatted or
// list-directed READ starts on a new record.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next record (without its end of line); false at the end of input.
    virtual bool next(std::string& line) = 0;
    // Names the source in messages, e.g. "unit 12".
    virtual std::string describe() const = 0;
};

// Records from a connected sequential text unit.
class UnitLines final : public LineSource {
public:
    explicit UnitLines(int unit) : unit_(unit) {}
    bool next(std::string& line) override;
    std::string describe() const override;

private:
    int unit_;
};

// Records from memory (an internal file): one string per record.
class StringLines final : public LineSource {
public:
    explicit StringLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    explicit StringLines(std::string_view one_line) : lines_{std::string(one_line)} {}
    bool next(std::string& line) override;
    std::string describe() const override { return "internal file"; }

private:
    std::vector<std::string> lines_;
    std::size_t pos_ = 0;
};

// One formatted WRITE statement.
class FormattedWriter {
public:
    explicit FormattedWriter(const Format& format);
    ~FormattedWriter();
    FormattedWriter(const FormattedWriter&) = delete;
    FormattedWriter& operator=(const FormattedWriter&) = delete;

    FormattedWriter& i(std::int64_t value);
    FormattedWriter& r(double value);  // a REAL item is passed as its exact double value
    FormattedWriter& a(std::string_view value);
    FormattedWriter& l(bool value);
    FormattedWriter& r(std::span<const float> values);
    FormattedWriter& i(std::span<const std::int32_t> values);

    // Ends the statement: the records it wrote, each followed by '\n'.
    std::string finish();
    // Ends the statement and writes its records to a sequential text unit.
    void write(int unit);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// One formatted READ statement.
class FormattedReader {
public:
    FormattedReader(const Format& format, LineSource& source);
    ~FormattedReader();
    FormattedReader(const FormattedReader&) = delete;
    FormattedReader& operator=(const FormattedReader&) = delete;

    std::int32_t i();
    float r();
    double d();
    std::string a(std::size_t length);  // a CHARACTER*length item
    bool l();
    void r(std::span<float> values);
    void i(std::span<std::int32_t> values);
    // Ends the statement (skips the rest of the current record).
    void finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// One list-directed READ statement: values separated by blanks or commas,
// across as many records as needed, with repeat counts (r*value, r* for r
// null values).  A null value or an item after "/" leaves the variable
// unchanged; the item functions then return false.
class ListReader {
public:
    explicit ListReader(LineSource& source);
    ~ListReader();
    ListReader(const ListReader&) = delete;
    ListReader& operator=(const ListReader&) = delete;

    bool i(std::int32_t& value);
    bool r(float& value);
    bool d(double& value);
    bool a(std::string& value);
    void r(std::span<float> values);
    void i(std::span<std::int32_t> values);
    void finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// A list-directed READ of one record whose items are all plain numbers,
// for files of such records: `kinds` names the items in order ('i' an
// INTEGER, 'r' a REAL), whose values go in order to `ints` and `reals`
// (each large enough for its items).  When every item is found in `line`
// as a plain number (an optional sign, digits, a point, an exponent with E
// or e, at most 9 digits for an integer and few enough for a real that its
// value is one rounded operation), separated by blanks, the values are
// stored and the result is true; what follows the last item is skipped,
// as a ListReader skips it.  The values are then those that a ListReader
// reading the same record gives.  Otherwise nothing is stored and the
// result is false: the caller reads the record with a ListReader (which
// may go on to further records, take nulls, repeat counts and other
// forms, or report a bad value).
bool read_plain_numbers(std::string_view line, std::string_view kinds, std::int32_t* ints, float* reals);

// Convenience: one WRITE of the given items, returned as text or written to
// a unit.  Integers go to i(), floating values to r(), strings to a(), bools
// to l(), spans of float / int32 element by element.
namespace detail {
template <class T>
void put(FormattedWriter& w, const T& v) {
    if constexpr (std::is_same_v<T, bool>) w.l(v);
    else if constexpr (std::is_integral_v<T>) w.i(static_cast<std::int64_t>(v));
    else if constexpr (std::is_floating_point_v<T>) w.r(static_cast<double>(v));
    else if constexpr (std::is_convertible_v<const T&, std::string_view>) w.a(std::string_view(v));
    else if constexpr (std::is_convertible_v<const T&, std::span<const float>>) w.r(std::span<const float>(v));
    else w.i(std::span<const std::int32_t>(v));
}
}  // namespace detail

template <class... T>
std::string format_text(const Format& f, const T&... items) {
    FormattedWriter w(f);
    (detail::put(w, items), ...);
    return w.finish();
}

// One WRITE of a single record, returned without its end of line.
template <class... T>
std::string format_record(const Format& f, const T&... items) {
    std::string s = format_text(f, items...);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// A fixed record layout: a format of numeric fields (I, F, E, D, G) with
// only X, TR, P, S, SP, SS, BN, BZ, ":" and groups between them, and no
// more items than its first pass takes, compiled once.  Each record is
// written field by field straight into a line buffer by the engine's own
// edit routines, with the characters that a FormattedWriter with the same
// format gives for the same items (and the same reports for an item of the
// wrong kind), without walking the format.  Files of fixed records (the
// particle files) are written through layouts.
class RecordLayout {
public:
    // Compiles the format; a text that is not such a layout is a BadValue report.
    static RecordLayout compile(std::string_view text);
    const Format& format() const { return format_; }
    // Characters of a record with every field written.
    std::size_t width() const;

    struct Field;  // where each field goes and how it is edited

private:
    friend class RecordLine;
    RecordLayout(Format f, std::shared_ptr<const std::vector<Field>> fields, std::size_t width)
        : format_(std::move(f)), fields_(std::move(fields)), width_(width) {}
    Format format_;
    std::shared_ptr<const std::vector<Field>> fields_;
    std::size_t width_;
};

// One record through a layout: items in order, then text() or write().
class RecordLine {
public:
    explicit RecordLine(const RecordLayout& layout);
    RecordLine(const RecordLine&) = delete;
    RecordLine& operator=(const RecordLine&) = delete;

    RecordLine& i(std::int64_t value);
    RecordLine& r(double value);  // a REAL item is passed as its exact double value
    // The record with its end of line.
    std::string_view text();
    // Writes the record to a sequential text unit.
    void write(int unit);

private:
    char* field_start();
    RecordLine& i_general(std::int64_t value);
    RecordLine& r_general(double value);
    const RecordLayout& layout_;
    const RecordLayout::Field* fields_;  // the layout's fields
    std::size_t nfields_;
    std::size_t next_ = 0;  // the next field
    std::size_t end_ = 0;   // characters written so far (up to the last field)
    std::string big_;       // a record too long for small_
    char* buf_;
    char small_[256];
};

// A format built from text at run time (e.g. a descriptor chosen by the
// data), compiled on first use and kept for the rest of the run.
const Format& cached_format(const std::string& text);

template <class... T>
void write_formatted(int unit, const Format& f, const T&... items) {
    FormattedWriter w(f);
    (detail::put(w, items), ...);
    w.write(unit);
}

}  // namespace platform
