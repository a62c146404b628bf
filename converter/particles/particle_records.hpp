#pragma once
// Reading the particle files of the tracker (PATHLINE, ENDPOINT, TIME-SERIES)
// for the particle coverages: the check that a file is listed, the opening,
// the header line with its record form and reference time TREF, the version-2
// layout, and the records in every text form, with cell numbers decoded.
//
// The readers of the coverages differ in the length of the header text they
// keep, in where they take the record form from, in the version words they
// look for and in where their messages go; a ReaderStyle holds these
// differences, and one factory per reader gives its style.
//
// Messages are written by the reader itself; the caller writes its own
// termination line after a failure (status 1).
#include <cstdint>
#include <string>
#include <vector>

namespace converter::particles {

enum class ParticleFile { pathline, endpoint, timeseries };

// Record form of a file: 0 full text, 1 compact text, 2 unformatted,
// 9 version-2 text (no header line).
enum class RecordForm : int { full = 0, compact = 1, unformatted = 2, version2 = 9 };

// Where a reader takes the record form from.
enum class FormSource {
    detect,       // reads the first line once to find "(COMPACT)", then again as header
    header_once,  // reads the header line once and takes the form from it
    format_code,  // the particle-file format code (INT(COVPMR(26))/100)
};

struct ReaderStyle {
    ParticleFile file = ParticleFile::pathline;
    int header_length = 400;                 // L: characters of the header line kept
    FormSource source = FormSource::detect;
    std::vector<std::string> version_words;  // empty: no version-2 check at all
    std::string file_word;                   // "Pathline", "Endpoint", "Timeseries"
    std::string premature_text;              // message at the end of file in the header line
    bool close_on_premature = false;         // close the file after that message
    bool errors_to_listing = true;           // read errors also go to the listing
    // The console line of the full-text form, and whether the form lines
    // (this one and those of the version-2 layout) also go to the listing.
    std::string standard_text = "       ..Using standard text format";
    bool form_to_listing = true;
};

// The styles of the six readers.
ReaderStyle pellns_style();
ReaderStyle pelprt_style();
ReaderStyle pelend_style();
ReaderStyle peltim_style();
ReaderStyle zotrp1_endpoint_style();
ReaderStyle zotrp1_timeseries_style();
ReaderStyle pelzot_style();

// One PATHLINE record; a compact cell number is already decoded and the
// version-2 layout leaves `step` 0.
struct PathlineRecord {
    std::int32_t particle = 0;
    float x = 0, y = 0, local_z = 0, z = 0, time = 0;
    std::int32_t column = 0, row = 0, layer = 0, step = 0;
};

// One ENDPOINT record.  The compact form has no final global z (`has_final_z`
// false, `final_z` 0); version 2 leaves the start step, IPCODE and the
// release time 0.
struct EndpointRecord {
    std::int32_t final_zone = 0, final_column = 0, final_row = 0, final_layer = 0;
    float final_x = 0, final_y = 0, final_z = 0, final_local_z = 0, final_time = 0;
    float start_x = 0, start_y = 0, start_local_z = 0;
    std::int32_t start_column = 0, start_row = 0, start_layer = 0, start_zone = 0;
    std::int32_t start_step = 0, ipcode = 0;
    float release_time = 0;
    bool has_final_z = true;
};

// One TIME-SERIES record; version 2 leaves `step` 0.
struct TimeSeriesRecord {
    std::int32_t time_point = 0, particle = 0;
    std::int32_t column = 0, row = 0, layer = 0;
    float x = 0, y = 0, z = 0, local_z = 0, time = 0;
    std::int32_t step = 0;
};

enum class ReadStatus { record, end, failed };

// Writes the "no ... file listed" message(s) of the reader's file and returns
// false when `unit` is below 1; true otherwise.
bool file_listed(int lu, int unit, const ReaderStyle& style);

// True when (column, row, layer) lies inside the grid.
bool cell_in_grid(std::int32_t column, std::int32_t row, std::int32_t layer, int ncol, int nrow, int nlay);

// Two empty lines and the text, on the console and, when the style says so,
// on the listing: for a reader's own record rejections.
void report_read_error(int lu, const ReaderStyle& style, const std::string& text);

class ParticleReader {
public:
    // nrow and ncol decode compact cell numbers; format_code is used only
    // by styles with FormSource::format_code.
    ParticleReader(int lu, ReaderStyle style, int nrow, int ncol, int format_code = 0);
    ~ParticleReader();
    ParticleReader(const ParticleReader&) = delete;
    ParticleReader& operator=(const ParticleReader&) = delete;

    // Opens the file (existing, prompt flag 1), finds the record form, reads
    // the header line and TREF, and makes the first record the next to read.
    // `name` may be replaced by the file service's prompt.  0, or 1 after the
    // messages.  The caller checks file_listed first.
    int open(std::string& name, int unit);

    // The next record: ReadStatus::record, ::end at the end of the file, or
    // ::failed after " Wrong format in <word> file" (the file is closed).
    ReadStatus next(PathlineRecord& rec);
    ReadStatus next(EndpointRecord& rec);
    ReadStatus next(TimeSeriesRecord& rec);

    // Closes the file by its name: 0 or 1.
    int close();

    RecordForm form() const { return form_; }
    float tref() const { return tref_; }
    const std::string& header() const { return header_; }  // L characters, blank padded
    int unit() const { return unit_; }
    const std::string& name() const { return name_; }

private:
    int lu_;
    ReaderStyle style_;
    int nrow_, ncol_, format_code_;
    RecordForm form_ = RecordForm::full;
    float tref_ = 0.0f;
    std::string header_;
    std::string name_;
    std::string line_;  // a record read ahead
    int unit_ = 0;
    bool open_ = false;

    int open_again();
    ReadStatus wrong_format();
};

}  // namespace converter::particles
