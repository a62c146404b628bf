#include "converter/particles/particle_records.hpp"

#include <utility>

#include "arrayio/resultfiles.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter::particles {

namespace {

constexpr int console = platform::screen_unit;

ReaderStyle make_style(ParticleFile file, int length, FormSource source, std::vector<std::string> words,
                       std::string word, bool endpoint_messages) {
    ReaderStyle s;
    s.file = file;
    s.header_length = length;
    s.source = source;
    s.version_words = std::move(words);
    s.file_word = word;
    if (endpoint_messages) {
        s.premature_text = " Premature end-of-file error in " + word + " file";
        s.close_on_premature = true;
        s.errors_to_listing = false;
    } else {
        s.premature_text = " Premature end-of-line error in " + word + " file";
    }
    return s;
}

const std::vector<std::string>& detect_words() {
    static const std::vector<std::string> w{"Version 3.", "Version 4."};
    return w;
}

bool holds(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Reads one line as text, cut or padded to `length` characters.
enum class LineRead { ok, end, error };
LineRead read_header_line(int unit, int length, std::string& out) {
    std::string line;
    try {
        if (!platform::units().try_read_line(unit, line)) return LineRead::end;
    } catch (const platform::EndOfFile&) {
        return LineRead::end;
    } catch (const platform::RunStop&) {
        return LineRead::error;
    }
    out = padded(line, static_cast<std::size_t>(length > 0 ? length : 0));
    return LineRead::ok;
}

// A compact cell number into row, column and layer; a number below 1 (or a
// grid without cells) gives indices 0, outside every grid.
void decode_cell(std::int32_t cell, int nrow, int ncol, std::int32_t& row, std::int32_t& column,
                 std::int32_t& layer) {
    row = column = layer = 0;
    if (cell < 1 || nrow < 1 || ncol < 1) return;
    int i = 0, j = 0, k = 0;
    arrayio::nd2ijk(cell, i, j, k, nrow, ncol);
    row = i;
    column = j;
    layer = k;
}

// The list-directed READ of one record of a text particle file from `src`
// into the working record `v`, which becomes `rec` when the whole record is
// read: the first field, then `rest` (which ends with the reader's finish).
// A record that the end of the file cuts short after its first field is
// damaged, not the end of the data; so is any value the reader refuses.
template <class Record, class Field, class Wrong, class Rest>
ReadStatus read_listed_record(platform::LineSource& src, Record& v, Record& rec, Field Record::*first,
                              Wrong&& wrong_format, Rest&& rest) {
    bool started = false;
    try {
        platform::ListReader in(src);
        in.i(v.*first);
        started = true;
        rest(in, v);
    } catch (const platform::EndOfFile&) {
        return started ? wrong_format() : ReadStatus::end;
    } catch (const platform::RunStop&) {
        return wrong_format();
    }
    rec = v;
    return ReadStatus::record;
}

// One record read from the unit.
template <class Record, class Field, class Wrong, class Rest>
ReadStatus read_text_record(int unit, Record& rec, Field Record::*first, Wrong&& wrong_format, Rest&& rest) {
    Record v;
    platform::UnitLines src(unit);
    return read_listed_record(src, v, rec, first, wrong_format, rest);
}

// The records of a unit, the first of them one already read: a READ that
// begins on a record read ahead takes its records as it would from the unit.
class ReadAhead final : public platform::LineSource {
public:
    ReadAhead(const std::string& first, int unit) : first_(first), unit_(unit) {}
    bool next(std::string& line) override {
        if (!taken_) {
            taken_ = true;
            line = first_;
            return true;
        }
        return platform::units().try_read_line(unit_, line);
    }
    std::string describe() const override { return platform::UnitLines(unit_).describe(); }

private:
    const std::string& first_;
    int unit_;
    bool taken_ = false;
};

// read_text_record for records that are mostly lines of plain numbers: the
// record's first line is read ahead and `plain` takes the values from it
// when it can (true); otherwise the line is read again, as the first line
// of the record, by the list-directed READ of `rest`.
template <class Record, class Field, class Wrong, class Plain, class Rest>
ReadStatus read_plain_record(int unit, std::string& line, Record& rec, Field Record::*first, Wrong&& wrong_format,
                             Plain&& plain, Rest&& rest) {
    Record v;
    try {
        if (!platform::units().try_read_line(unit, line)) return ReadStatus::end;
        if (plain(std::string_view(line), v)) {
            rec = v;
            return ReadStatus::record;
        }
    } catch (const platform::EndOfFile&) {
        return ReadStatus::end;
    } catch (const platform::RunStop&) {
        return wrong_format();
    }
    ReadAhead src(line, unit);
    return read_listed_record(src, v, rec, first, wrong_format, rest);
}

}  // namespace

ReaderStyle pellns_style() {
    return make_style(ParticleFile::pathline, 400, FormSource::detect, detect_words(), "Pathline", false);
}
ReaderStyle pelprt_style() {
    return make_style(ParticleFile::pathline, 400, FormSource::header_once, {"Version 3.00"}, "Pathline", false);
}
ReaderStyle pelend_style() {
    return make_style(ParticleFile::endpoint, 80, FormSource::detect, detect_words(), "Endpoint", true);
}
ReaderStyle peltim_style() {
    return make_style(ParticleFile::timeseries, 300, FormSource::detect, detect_words(), "Timeseries", false);
}
// The readers of the zones of transport tell the record form on the
// console only; the merge names the tracker version of the time series.
ReaderStyle zotrp1_endpoint_style() {
    ReaderStyle s =
        make_style(ParticleFile::endpoint, 300, FormSource::format_code, {"Version 3.00"}, "Endpoint", false);
    s.form_to_listing = false;
    return s;
}
ReaderStyle zotrp1_timeseries_style() {
    ReaderStyle s =
        make_style(ParticleFile::timeseries, 300, FormSource::format_code, {"Version 3.00"}, "Timeseries", false);
    s.standard_text = "       ..Using standard text format for PELTRAK version 3.0 ";
    s.form_to_listing = false;
    return s;
}
ReaderStyle pelzot_style() {
    ReaderStyle s = make_style(ParticleFile::timeseries, 300, FormSource::format_code, {}, "Timeseries", false);
    s.form_to_listing = false;
    return s;
}

bool file_listed(int lu, int unit, const ReaderStyle& style) {
    if (unit >= 1) return true;
    switch (style.file) {
    case ParticleFile::pathline:
        write_text(console, "      .No pathline file listed in PELTRAK name file");
        break;
    case ParticleFile::timeseries:
        write_text(console, "      .No time-series file listed in PELTRAK name file");
        break;
    case ParticleFile::endpoint:
        write_text(console, "      .No endpoint listed in PELTRAK name file");
        write_text(lu, "      .No endpoint file listed in PELTRAK name file");
        break;
    }
    return false;
}

bool cell_in_grid(std::int32_t column, std::int32_t row, std::int32_t layer, int ncol, int nrow, int nlay) {
    return column >= 1 && column <= ncol && row >= 1 && row <= nrow && layer >= 1 && layer <= nlay;
}

void report_read_error(int lu, const ReaderStyle& style, const std::string& text) {
    write_after_blank_lines(console, 2, text);
    if (style.errors_to_listing) write_after_blank_lines(lu, 2, text);
}

ParticleReader::ParticleReader(int lu, ReaderStyle style, int nrow, int ncol, int format_code)
    : lu_(lu), style_(std::move(style)), nrow_(nrow), ncol_(ncol), format_code_(format_code) {}

ParticleReader::~ParticleReader() = default;

int ParticleReader::open_again() {
    if (close_file(name_) != 0) return 1;
    open_ = false;
    int kind = 1, prompt = 1;
    if (open_file(unit_, name_, kind, prompt) != 0) return 1;
    open_ = true;
    return 0;
}

namespace {

// The reference time of a particle file's header: the value after "TREF="
// up to the closing parenthesis (or the header's length), read
// list-directed into `tref`; `tref` is left alone when the header has none.
void header_tref(const std::string& header, int length, float& tref) {
    const std::size_t p = header.find("TREF=");
    if (p == std::string::npos) return;
    const std::string rest = padded(header.substr(p + 5), static_cast<std::size_t>(length));
    const std::size_t close_at = rest.find(')');
    const std::size_t q = close_at == std::string::npos ? static_cast<std::size_t>(length) : close_at + 1;
    platform::StringLines text(rest.substr(0, q > 0 ? q - 1 : 0));
    platform::ListReader in(text);
    float value = 0.0f;
    in.r(value);
    tref = value;
}

}  // namespace

int ParticleReader::open(std::string& name, int unit) {
    name_ = name;
    unit_ = unit;
    form_ = RecordForm::full;
    tref_ = 0.0f;
    header_.clear();
    const std::string& word = style_.file_word;
    const int length = style_.header_length;

    auto form_line = [&](const std::string& line) {
        write_text(console, line);
        if (style_.form_to_listing) write_text(lu_, line);
    };
    auto form_message = [&] {
        if (form_ == RecordForm::compact)
            form_line("        Using compact text format");
        else if (form_ == RecordForm::unformatted)
            form_line("        Using binary text format");
        else
            form_line(style_.standard_text);
    };
    // Header-line failures: the file is closed after a read error, and left
    // open at its end unless the style closes it.
    auto header_failed = [&](LineRead r) {
        if (r == LineRead::end) {
            report_read_error(lu_, style_, style_.premature_text);
            if (style_.close_on_premature) close();
        } else {
            report_read_error(lu_, style_, " Unable to read first line from " + word + " file");
            close();
        }
        name = name_;
        return 1;
    };

    if (style_.source == FormSource::format_code) {
        form_ = format_code_ == 1 ? RecordForm::compact
              : format_code_ == 2 ? RecordForm::unformatted
                                  : RecordForm::full;
        form_message();
        if (form_ == RecordForm::unformatted) {
            // The tracker's unformatted files carry no mark by which they
            // could be told from another file, so they are not read.
            write_text(console, "      .Format of particle records is not in binary format ");
            return 1;
        }
    }

    int kind = 1, prompt = 1;
    if (open_file(unit_, name_, kind, prompt) != 0) {
        name = name_;
        return 1;
    }
    open_ = true;
    name = name_;

    if (style_.source == FormSource::detect) {
        std::string first;
        const LineRead r = read_header_line(unit_, length, first);
        if (r != LineRead::ok) return header_failed(r);
        if (holds(first, "(COMPACT)")) form_ = RecordForm::compact;
        const int status = open_again();
        name = name_;
        if (status != 0) return 1;
        form_message();
    }

    const LineRead r = read_header_line(unit_, length, header_);
    if (r != LineRead::ok) return header_failed(r);
    const bool compact_mark = holds(header_, "(COMPACT)");
    if (style_.source == FormSource::header_once) {
        form_ = compact_mark ? RecordForm::compact : RecordForm::full;
        form_message();
    }

    header_tref(header_, length, tref_);

    if (form_ == RecordForm::full && !style_.version_words.empty()) {
        bool versioned = false;
        for (const std::string& v : style_.version_words) versioned = versioned || holds(header_, v.c_str());
        if (!versioned) {
            form_line("      .Format of particle records is not in PELTRAK version 3.0 text format ");
            form_line("      ..Using standard text format for PELTRAK version 2.0 ");
            form_ = RecordForm::version2;
            const int status = open_again();
            name = name_;
            if (status != 0) return 1;
        }
    }

    if (form_ == RecordForm::compact && !compact_mark) {
        write_text(console, "      .Format of particle records is not in compact format ");
        return 1;
    }
    return 0;
}

int ParticleReader::close() {
    if (!open_) return 0;
    open_ = false;
    return close_file(name_);
}

ReadStatus ParticleReader::wrong_format() {
    report_read_error(lu_, style_, " Wrong format in " + style_.file_word + " file");
    close();
    return ReadStatus::failed;
}

ReadStatus ParticleReader::next(PathlineRecord& rec) {
    if (!open_) return ReadStatus::end;
    const auto rest = [&](platform::ListReader& in, PathlineRecord& v) {
        in.r(v.x);
        in.r(v.y);
        in.r(v.local_z);
        in.r(v.z);
        in.r(v.time);
        if (form_ == RecordForm::compact) {
            std::int32_t cell = 0;
            in.i(cell);
            in.i(v.step);
            decode_cell(cell, nrow_, ncol_, v.row, v.column, v.layer);
        } else {
            in.i(v.column);
            in.i(v.row);
            in.i(v.layer);
            if (form_ != RecordForm::version2) in.i(v.step);
        }
        in.finish();
    };
    // The usual record: the particle number, five reals and the integers
    // of the form, plain numbers on one line.
    const auto plain = [&](std::string_view text, PathlineRecord& v) {
        std::int32_t n[5];
        float x[5];
        const std::string_view kinds = form_ == RecordForm::compact    ? "irrrrrii"
                                     : form_ == RecordForm::version2 ? "irrrrriii"
                                                                      : "irrrrriiii";
        if (!platform::read_plain_numbers(text, kinds, n, x)) return false;
        v.particle = n[0];
        v.x = x[0];
        v.y = x[1];
        v.local_z = x[2];
        v.z = x[3];
        v.time = x[4];
        if (form_ == RecordForm::compact) {
            v.step = n[2];
            decode_cell(n[1], nrow_, ncol_, v.row, v.column, v.layer);
        } else {
            v.column = n[1];
            v.row = n[2];
            v.layer = n[3];
            if (form_ != RecordForm::version2) v.step = n[4];
        }
        return true;
    };
    return read_plain_record(unit_, line_, rec, &PathlineRecord::particle, [this] { return wrong_format(); }, plain,
                             rest);
}

ReadStatus ParticleReader::next(EndpointRecord& rec) {
    if (!open_) return ReadStatus::end;
    const auto rest = [&](platform::ListReader& in, EndpointRecord& v) {
        if (form_ == RecordForm::compact) {
            std::int32_t final_cell = 0, start_cell = 0;
            in.i(final_cell);
            in.r(v.final_x);
            in.r(v.final_y);
            in.r(v.final_local_z);
            in.r(v.final_time);
            in.r(v.start_x);
            in.r(v.start_y);
            in.r(v.start_local_z);
            in.i(start_cell);
            in.i(v.start_zone);
            in.i(v.start_step);
            in.i(v.ipcode);
            in.r(v.release_time);
            in.finish();
            v.has_final_z = false;
            decode_cell(final_cell, nrow_, ncol_, v.final_row, v.final_column, v.final_layer);
            decode_cell(start_cell, nrow_, ncol_, v.start_row, v.start_column, v.start_layer);
        } else {
            in.i(v.final_column);
            in.i(v.final_row);
            in.i(v.final_layer);
            in.r(v.final_x);
            in.r(v.final_y);
            in.r(v.final_z);
            in.r(v.final_local_z);
            in.r(v.final_time);
            in.r(v.start_x);
            in.r(v.start_y);
            in.r(v.start_local_z);
            in.i(v.start_column);
            in.i(v.start_row);
            in.i(v.start_layer);
            in.i(v.start_zone);
            if (form_ != RecordForm::version2) {
                in.i(v.start_step);
                in.i(v.ipcode);
                in.r(v.release_time);
            }
            in.finish();
        }
    };
    return read_text_record(unit_, rec, &EndpointRecord::final_zone, [this] { return wrong_format(); }, rest);
}

ReadStatus ParticleReader::next(TimeSeriesRecord& rec) {
    if (!open_) return ReadStatus::end;
    const auto rest = [&](platform::ListReader& in, TimeSeriesRecord& v) {
        in.i(v.particle);
        if (form_ == RecordForm::compact) {
            std::int32_t cell = 0;
            in.i(cell);
            decode_cell(cell, nrow_, ncol_, v.row, v.column, v.layer);
        } else {
            in.i(v.column);
            in.i(v.row);
            in.i(v.layer);
        }
        in.r(v.x);
        in.r(v.y);
        in.r(v.z);
        in.r(v.local_z);
        in.r(v.time);
        if (form_ != RecordForm::version2) in.i(v.step);
        in.finish();
    };
    return read_text_record(unit_, rec, &TimeSeriesRecord::time_point, [this] { return wrong_format(); }, rest);
}

}  // namespace converter::particles
