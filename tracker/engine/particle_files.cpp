// Writers of the ENDPOINT, PATHLINE and TIME-SERIES particle files.
//
// Text records are written through record layouts of the format engine,
// compiled once.  Field widths: integers right-aligned in their Iw field, reals as
// 1P,E12.5 (d.dddddE+xx); every field after the first is preceded by one
// blank.  Unformatted records are one length-marked record each.
#include "tracker/engine/particle_files.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/binary.hpp"
#include "platform/format.hpp"
#include "platform/units.hpp"

namespace tracker {

namespace {

// Values of the format argument. filhdr also relies on their order: it treats a value above
// unformatted as a file without a header.
constexpr int full_text = 0;
constexpr int compact_text = 1;
constexpr int unformatted = 2;

constexpr std::size_t version_text_width = 80;

// The layouts of the text records.
constexpr std::string_view full_endpoint_text =
    "(I3,3(1X,I4),8(1X,1P,E12.5),3(1X,I4),1X,I3,1X,I5,1X,I6,1X,1P,E12.5)";
// The cell number has a fixed I7 field here, unlike in the compact ENDPOINT layout, whose cell
// fields are sized for each record.
constexpr std::string_view compact_timeseries_text = "(I4,1X,I7,1X,I7,5(1X,1P,E12.5),1X,I7)";
constexpr std::string_view full_timeseries_text = "(I4,1X,I7,3(1X,I4),5(1X,1P,E12.5),1X,I7)";
// The layouts fix the order in which the writers must append values. Both PATHLINE layouts are
// filled with local z before global z, while the TIME-SERIES ones take global z first.
constexpr std::string_view compact_pathline_text = "(I7,5(1X,1P,E12.5),1X,I7,1X,I7)";
constexpr std::string_view full_pathline_text = "(I7,5(1X,1P,E12.5),3(1X,I4),1X,I7)";

// (K-1)*NROW*NCOL + (I-1)*NCOL + J, formed in 64 bits so that odd indices
// cannot overflow while it is computed.
std::int64_t cell_number(int j, int i, int k, int nrow, int ncol) {
    // With 10 rows and 20 columns, cell J=3, I=2, K=2 gives 1*200 + 1*20 + 3 = 223. Cell (1, 1, 1)
    // is number 1, not 0.
    const std::int64_t rows = nrow;
    const std::int64_t cols = ncol;
    return (static_cast<std::int64_t>(k) - 1) * rows * cols +
           (static_cast<std::int64_t>(i) - 1) * cols + j;
}

// Columns an integer takes when written without padding.
int digits_width(std::int64_t v) { return static_cast<int>(std::to_string(v).size()); }

// The width of a compact ENDPOINT cell-number field: 6 columns, or more when
// the number needs them, so that a large grid never turns a cell number
// into asterisks (the restart reader and the converter split the line into
// words, which the leading blank of every field keeps apart).
int cell_field_width(std::int64_t cell) {
    // Cell 42 keeps the usual 6 columns, while cell 1234567 gets 7. A minus sign counts as a
    // column too.
    const int w = digits_width(cell);
    return w > 6 ? w : 6;
}

// The version text up to its last non-blank character (at most 80 columns).
std::string_view trimmed_title(std::string_view title) {
    // The cut comes before the trim, so blanks that end up last because of the cut are dropped as
    // well. The result is a view into the caller's characters, valid only as long as they are, and
    // an all-blank title gives an empty view.
    if (title.size() > version_text_width) title = title.substr(0, version_text_width);
    const auto last = title.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : title.substr(0, last + 1);
}

// Returns the compact ENDPOINT layout for a pair of cell-field widths, compiling it the first time
// the pair is asked for. The reference stays valid for the rest of the run, because adding entries
// to a std::map does not move the existing ones.
const platform::RecordLayout& compact_endpoint_layout(int cell_width_final, int cell_width_start) {
    static std::map<std::pair<int, int>, platform::RecordLayout> layouts;
    const auto key = std::make_pair(cell_width_final, cell_width_start);
    auto it = layouts.find(key);
    if (it == layouts.end()) {
        // Only the two cell-number fields vary. Widths 6 and 7 give I6 for the final cell and I7
        // for the start cell, and the other fields stay as they are.
        const std::string text = "(I3,1X,I" + std::to_string(cell_width_final) +
                                 ",7(1X,1P,E12.5),1X,I" + std::to_string(cell_width_start) +
                                 ",1X,I3,1X,I5,1X,I6,1X,1P,E12.5)";
        it = layouts.emplace(key, platform::RecordLayout::compile(text)).first;
    }
    return it->second;
}

}  // namespace

// Starts a particle file by rewinding its unit and writing one header that carries the title and
// the reference time. It must come before the first record, since a later call would move the unit
// back to the beginning.
void filhdr(int unit, std::string_view title, int format, float tref) {
    platform::units().rewind(unit);
    // The unit has been rewound by now even when no header is written.
    if (format > unformatted) return;
    if (format == unformatted) {
        platform::RecordBuilder rec;
        rec.text(title, version_text_width).r4(tref);
        platform::units().write_record(unit, rec.bytes());
        return;
    }
    static const platform::Format header = platform::Format::compile("(A,E15.6,A)");
    // For title V1 the line begins "@ [ V1(COMPACT)(TREF=" in compact text and "@ [ V1 (TREF=" in
    // full text; the time and the closing bracket follow.
    std::string lead = "@ [ ";
    lead += trimmed_title(title);
    lead += format == compact_text ? "(COMPACT)" : " ";
    lead += "(TREF=";
    platform::write_formatted(unit, header, lead, tref, " ) ]");
}

// Writes one ENDPOINT record in the form chosen by file.format. The compact and unformatted forms
// replace each J, I, K triple by one cell number and leave out the final global z, which only the
// full text carries.
void writep(const ParticleFile& file, const EndpointRecord& record) {
    const int unit = file.unit, format = file.format, nrow = file.nrow, ncol = file.ncol;
    const ParticlePoint& f = record.final_point;
    const ParticlePoint& s = record.start_point;
    const int final_zone = record.final_zone, jf = f.j, if_ = f.i, kf = f.k;
    const float xf = f.x, yf = f.y, zfl = f.zl, zf = f.z, tf = record.final_time;
    const float xs = s.x, ys = s.y, zsl = s.zl;
    const int js = s.j, is = s.i, ks = s.k;
    const int start_zone = record.start_zone, start_step = record.start_step;
    const int ipcode = record.ipcode;
    const float release_time = record.release_time;
    // Any format value other than these two falls through to the full text at the end.
    if (format == compact_text || format == unformatted) {
        const std::int64_t final_cell = cell_number(jf, if_, kf, nrow, ncol);
        const std::int64_t start_cell = cell_number(js, is, ks, nrow, ncol);
        if (format == unformatted) {
            platform::RecordBuilder rec;
            // The values are packed in the same order as in the compact text. Cell numbers are
            // narrowed to four bytes here, so a reader must expect 32-bit integers.
            rec.i4(final_zone)
                .i4(static_cast<std::int32_t>(final_cell))
                .r4(xf)
                .r4(yf)
                .r4(zfl)
                .r4(tf)
                .r4(xs)
                .r4(ys)
                .r4(zsl)
                .i4(static_cast<std::int32_t>(start_cell))
                .i4(start_zone)
                .i4(start_step)
                .i4(ipcode)
                .r4(release_time);
            platform::units().write_record(unit, rec.bytes());
            return;
        }
        // Holding the 6 by 6 layout in a static spares the map lookup for records whose cell
        // numbers fit the usual width.
        static const platform::RecordLayout& usual = compact_endpoint_layout(6, 6);
        const int wf = cell_field_width(final_cell);
        const int ws = cell_field_width(start_cell);
        const platform::RecordLayout& layout =
            (wf == 6 && ws == 6) ? usual : compact_endpoint_layout(wf, ws);
        platform::RecordLine(layout)
            .i(final_zone)
            .i(final_cell)
            .r(xf)
            .r(yf)
            .r(zfl)
            .r(tf)
            .r(xs)
            .r(ys)
            .r(zsl)
            .i(start_cell)
            .i(start_zone)
            .i(start_step)
            .i(ipcode)
            .r(release_time)
            .write(unit);
        return;
    }
    static const platform::RecordLayout full = platform::RecordLayout::compile(full_endpoint_text);
    // The calls must follow full_endpoint_text field by field: zone, three indices, eight reals,
    // three indices, then the zone, step, status and release time. Final global z stands before
    // local z here.
    platform::RecordLine(full)
        .i(final_zone)
        .i(jf)
        .i(if_)
        .i(kf)
        .r(xf)
        .r(yf)
        .r(zf)
        .r(zfl)
        .r(tf)
        .r(xs)
        .r(ys)
        .r(zsl)
        .i(js)
        .i(is)
        .i(ks)
        .i(start_zone)
        .i(start_step)
        .i(ipcode)
        .r(release_time)
        .write(unit);
}

// Writes one TIME-SERIES record. The format is chosen as in writep, with a single cell number in
// place of J, I, K for compact text and unformatted output.
void writts(const ParticleFile& file, int time_point, int particle, const ParticlePoint& at, float t,
            int step) {
    const int unit = file.unit, format = file.format, nrow = file.nrow, ncol = file.ncol;
    const int j = at.j, i = at.i, k = at.k;
    const float x = at.x, y = at.y, z = at.z, zl = at.zl;
    if (format == compact_text || format == unformatted) {
        const std::int64_t cell = cell_number(j, i, k, nrow, ncol);
        if (format == unformatted) {
            platform::RecordBuilder rec;
            // Four-byte values in the order of the compact text, so the two forms differ in
            // encoding but not in field sequence.
            rec.i4(time_point)
                .i4(particle)
                .i4(static_cast<std::int32_t>(cell))
                .r4(x)
                .r4(y)
                .r4(z)
                .r4(zl)
                .r4(t)
                .i4(step);
            platform::units().write_record(unit, rec.bytes());
            return;
        }
        static const platform::RecordLayout compact =
            platform::RecordLayout::compile(compact_timeseries_text);
        platform::RecordLine(compact)
            .i(time_point)
            .i(particle)
            .i(cell)
            .r(x)
            .r(y)
            .r(z)
            .r(zl)
            .r(t)
            .i(step)
            .write(unit);
        return;
    }
    static const platform::RecordLayout full = platform::RecordLayout::compile(full_timeseries_text);
    platform::RecordLine(full)
        .i(time_point)
        .i(particle)
        .i(j)
        .i(i)
        .i(k)
        .r(x)
        .r(y)
        .r(z)
        .r(zl)
        .r(t)
        .i(step)
        .write(unit);
}

// Writes one PATHLINE record. Unlike in writts, the position and time come before the cell, so a
// reader cannot share one field order between the two files.
void writpl(const ParticleFile& file, int particle, const ParticlePoint& at, float t, int step) {
    const int unit = file.unit, format = file.format, nrow = file.nrow, ncol = file.ncol;
    const int j = at.j, i = at.i, k = at.k;
    const float x = at.x, y = at.y, zl = at.zl, z = at.z;
    if (format == compact_text || format == unformatted) {
        const std::int64_t cell = cell_number(j, i, k, nrow, ncol);
        if (format == unformatted) {
            platform::RecordBuilder rec;
            // Local z precedes global z, and the cell number comes after the time.
            rec.i4(particle)
                .r4(x)
                .r4(y)
                .r4(zl)
                .r4(z)
                .r4(t)
                .i4(static_cast<std::int32_t>(cell))
                .i4(step);
            platform::units().write_record(unit, rec.bytes());
            return;
        }
        static const platform::RecordLayout compact =
            platform::RecordLayout::compile(compact_pathline_text);
        platform::RecordLine(compact).i(particle).r(x).r(y).r(zl).r(z).r(t).i(cell).i(step).write(unit);
        return;
    }
    static const platform::RecordLayout full = platform::RecordLayout::compile(full_pathline_text);
    platform::RecordLine(full)
        .i(particle)
        .r(x)
        .r(y)
        .r(zl)
        .r(z)
        .r(t)
        .i(j)
        .i(i)
        .i(k)
        .i(step)
        .write(unit);
}

// Examples: -5 gives 5, 999 stays 999, 1000 gives 1 and -12034 gives 12.
int particle_zone(int ibound) {
    // The negation is done in long long because the most negative int has no positive counterpart
    // in int.
    const long long code = ibound < 0 ? -static_cast<long long>(ibound) : ibound;
    return static_cast<int>(code > 999 ? code / 1000 : code);
}

}  // namespace tracker
