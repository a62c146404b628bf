// The ENDPOINT, PATHLINE and TIME-SERIES writers, checked byte for byte
// against hand-checked expected files (text forms) and hand-built byte
// sequences (unformatted form).
#include "tracker/engine/particle_files.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

using testing_support::read_file;

// The name and release text is 44 characters long, so the padded title adds 36 blanks. Header line
// lengths checked further down depend on these 44 characters; changing the text changes them and
// the first line of the expected files.
const std::string kVersion = "PELTRAK Version 3.00 (V3, Release 2, 6-2000)";
// The version text as the driver hands it on: 80 characters, blank-padded.
const std::string kTitle = kVersion + std::string(80 - kVersion.size(), ' ');

// The three units differ because one test keeps an ENDPOINT, a PATHLINE and a TIME-SERIES file
// open at the same time.
constexpr int kEndpointUnit = 93;
constexpr int kPathlineUnit = 92;
constexpr int kTimeSeriesUnit = 94;

// PK_TEST_DATA is a string macro supplied by the build and names the directory of the expected
// files.
std::string expected(const std::string& name) {
    return read_file(std::string(PK_TEST_DATA) + "/" + name);
}

// getline drops the newline and yields no extra empty line after a final one. Where a file starts
// with a header, entry 0 is that header and the records start at entry 1.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Splits on runs of white space, so two fields that touch come out as one word. That is how a
// caller can tell that a line has lost the blank between two numbers.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Status replace discards what an earlier pass left under the same name, so a loop can reuse one
// file name for every case.
void open_text(int unit, const std::string& name) {
    platform::units().open(unit, {name, platform::Status::replace, platform::Form::formatted,
                                  platform::Access::sequential});
}

void open_binary(int unit, const std::string& name) {
    platform::units().open(unit, {name, platform::Status::replace, platform::Form::unformatted,
                                  platform::Access::sequential});
}

// The unit is closed before the file is read, so the comparison sees the finished file and the
// unit is free for the next open.
std::string close_and_read(int unit, const std::string& name) {
    platform::units().close(unit);
    return read_file(name);
}

// The arguments of one ENDPOINT record.
struct Endpoint {
    // The records below are positional lists, so the order of these fields matters. Here xs, ys
    // and zsl come before js, is and ks, the reverse of what writep takes; write_endpoint regroups
    // them. The underscore in if_ avoids the C++ keyword.
    int final_zone, jf, if_, kf;
    float xf, yf, zfl, zf, tf, xs, ys, zsl;
    int js, is, ks, start_zone, start_step, ipcode;
    float release_time;
};

// Regroups the flat record into the nested arguments of writep. The rows come before the columns
// in the first group; swapping them would change the compact and unformatted cell numbers but not
// the full text form.
void write_endpoint(int format, const Endpoint& e, int nrow, int ncol) {
    tracker::writep({kEndpointUnit, format, nrow, ncol},
                    {e.final_zone, {e.jf, e.if_, e.kf, e.xf, e.yf, e.zfl, e.zf}, e.tf,
                     {e.js, e.is, e.ks, e.xs, e.ys, e.zsl}, e.start_zone, e.start_step, e.ipcode,
                     e.release_time});
}

// A particle stopped in a weak-sink cell of zone 3 (tracking IBOUND -3000).
const Endpoint kStopped{tracker::particle_zone(-3000), 12, 7, 2, 1234.5f, 678.25f, 0.5f, -12.5f,
                        36525.0f, 100.0f, 0.001f, -0.25f, 1, 2, 3, 1, 12, 121, 0.0f};
// Zone, column, row, start step and status word too wide for their fields.
const Endpoint kOverflowing{1000, 10000, 7, 2, 1234.5f, 678.25f, 0.5f, -12.5f, 36525.0f,
                            100.0f, 0.001f, -0.25f, 1, 10000, 3, 999, 100000, 1000000, 5.0f};
// Never released: final time -1.0E30, status -2, start step 0, the start
// position as final position.
const Endpoint kNotReleased{1, 5, 6, 1, 10.0f, 20.0f, 0.5f, 1.0e30f, -1.0e30f, 10.0f, 20.0f,
                            0.5f, 5, 6, 1, 1, 0, -2, 86400.0f};
// The compact form has one cell number in place of column, row and layer, so the indices stay
// inside the 10 by 20 grid here (cells 332 and 421). Only the two zones, the start step and the
// status word are too wide.
const Endpoint kCompactOverflowing{1000, 12, 7, 2, 1234.5f, 678.25f, 0.5f, -12.5f, 36525.0f,
                                   100.0f, 0.001f, -0.25f, 1, 2, 3, 1000, 100000, 1000000, 5.0f};

// The local zl stands before the global z here, while TimeSeries below has them the other way
// round. Positional lists for the two types are therefore not interchangeable.
struct Pathline {
    int particle;
    float x, y, zl, z, t;
    int j, i, k, step;
};

void write_pathline(int format, const Pathline& p, int nrow, int ncol) {
    tracker::writpl({kPathlineUnit, format, nrow, ncol},
                    p.particle, {p.j, p.i, p.k, p.x, p.y, p.zl, p.z}, p.t, p.step);
}

// With z before zl, the list "-12.5f, 0.5f" means the same point as "0.5f, -12.5f" in a Pathline.
// The writer call below puts zl first again, as the shared position argument of the record writers
// expects.
struct TimeSeries {
    int index, particle, j, i, k;
    float x, y, z, zl, t;
    int step;
};

void write_timeseries(int format, const TimeSeries& r, int nrow, int ncol) {
    tracker::writts({kTimeSeriesUnit, format, nrow, ncol},
                    r.index, r.particle, {r.j, r.i, r.k, r.x, r.y, r.zl, r.z}, r.t, r.step);
}

// Hand-built unformatted records: four-byte little-endian fields between
// two length markers.
class Bytes {
public:
    // Goes through an unsigned value so that shifting a negative number is well defined, and takes
    // the low byte first whatever the host byte order. For example 332, which is 0x14C, becomes 4C
    // 01 00 00.
    Bytes& i4(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int s = 0; s < 32; s += 8) s_.push_back(static_cast<char>((u >> s) & 0xff));
        return *this;
    }
    // Copies the bit pattern of the float instead of converting its value, then lets i4 put the
    // bytes in order. The casts between signed and unsigned keep all 32 bits.
    Bytes& r4(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return i4(static_cast<std::int32_t>(u));
    }
    // Appends the characters alone, with no length and no terminator. Padding is up to the caller,
    // and zero bytes inside a string object survive.
    Bytes& text(const std::string& t) {
        s_ += t;
        return *this;
    }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

// The length comes from the caller rather than from the body, so that a test states the record
// size itself. Both markers hold the length of the body without the markers: a body of 84 bytes
// takes 92 bytes in the file.
std::string marked(const Bytes& body, std::int32_t length) {
    Bytes out;
    out.i4(length).text(body.str()).i4(length);
    return out.str();
}

using ParticleFiles = testing_support::TempDirTest;

// ---------------------------------------------------------------- headers

TEST_F(ParticleFiles, TextHeadersCarryVersionFormAndReferenceTime) {
    struct Case {
        int format;
        float tref;
        std::string line;
    };
    // The reference time takes 15 columns whatever its sign, so -0.5 has one leading blank fewer
    // than 1234.5. The compact form puts its marker where the full form has a single blank.
    const std::vector<Case> cases = {
        {0, 1234.5f,
         "@ [ PELTRAK Version 3.00 (V3, Release 2, 6-2000) (TREF=   0.123450E+04 ) ]"},
        {0, 0.0f, "@ [ PELTRAK Version 3.00 (V3, Release 2, 6-2000) (TREF=   0.000000E+00 ) ]"},
        {1, -0.5f,
         "@ [ PELTRAK Version 3.00 (V3, Release 2, 6-2000)(COMPACT)(TREF=  -0.500000E+00 ) ]"},
        {1, 3.0e20f,
         "@ [ PELTRAK Version 3.00 (V3, Release 2, 6-2000)(COMPACT)(TREF=   0.300000E+21 ) ]"},
        // Any negative format counts as text, in the full form.
        {-1, 1234.5f,
         "@ [ PELTRAK Version 3.00 (V3, Release 2, 6-2000) (TREF=   0.123450E+04 ) ]"},
        {-7, 1234.5f,
         "@ [ PELTRAK Version 3.00 (V3, Release 2, 6-2000) (TREF=   0.123450E+04 ) ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        open_text(kEndpointUnit, "endpoint");
        tracker::filhdr(kEndpointUnit, kTitle, c.format, c.tref);
        const std::string got = close_and_read(kEndpointUnit, "endpoint");
        EXPECT_EQ(got, c.line + "\n");
        // Full form: 4 for the opening, 44 for the version text, 7 up to the equals sign, 15 for
        // the number and 4 for the closing make 74. The compact form has 15 instead of 7 before
        // the number, which makes 82.
        EXPECT_EQ(c.line.size(), c.format == 1 ? 82u : 74u);
    }
}

TEST_F(ParticleFiles, HeaderTakesVersionTextUpToItsLastNonBlank) {
    struct Case {
        std::string title;
        std::string line;
    };
    // Trailing blanks go but blanks inside the text stay. An all-blank title leaves nothing
    // between the opening and the blank before the parenthesis, hence the two blanks in a row in
    // that line.
    const std::vector<Case> cases = {
        {"My run  A", "@ [ My run  A (TREF=   0.100000E+01 ) ]"},
        {"My run  A   ", "@ [ My run  A (TREF=   0.100000E+01 ) ]"},
        {std::string(80, ' '), "@ [  (TREF=   0.100000E+01 ) ]"},
        // Only the first 80 characters are the version text.
        {std::string(80, 'V') + "XYZ", "@ [ " + std::string(80, 'V') + " (TREF=   0.100000E+01 ) ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        open_text(kPathlineUnit, "pathline");
        tracker::filhdr(kPathlineUnit, c.title, 0, 1.0f);
        EXPECT_EQ(close_and_read(kPathlineUnit, "pathline"), c.line + "\n");
    }
}

// The short kVersion is passed here while the expected body holds the padded kTitle, so the writer
// itself has to fill the text up to 80 characters. With the four-byte reference time that makes
// 84.
TEST_F(ParticleFiles, UnformattedHeaderIsOneRecordOf84Bytes) {
    open_binary(kTimeSeriesUnit, "timesers.bin");
    tracker::filhdr(kTimeSeriesUnit, kVersion, 2, 1234.5f);
    const std::string got = close_and_read(kTimeSeriesUnit, "timesers.bin");
    Bytes body;
    body.text(kTitle).r4(1234.5f);
    ASSERT_EQ(body.str().size(), 84u);
    EXPECT_EQ(got, marked(body, 84));
    // 1234.5 is 0x449A5000.
    EXPECT_EQ(got.substr(84, 4), std::string("\x00\x50\x9a\x44", 4));
}

// Formats above 2 leave the file empty, whereas negative ones get the full text header. The record
// writers treat both groups alike and write full text, as the last file test shows.
TEST_F(ParticleFiles, HeaderOfAnUnknownFormatWritesNothing) {
    for (int format : {3, 4, 100}) {
        SCOPED_TRACE(format);
        open_text(kEndpointUnit, "endpoint");
        tracker::filhdr(kEndpointUnit, kTitle, format, 1.0f);
        EXPECT_EQ(close_and_read(kEndpointUnit, "endpoint"), "");
    }
}

// A second header must leave nothing of the first header or of the record after it. Rewinding a
// sequential file and writing one record makes that record the last one, which is checked for a
// text file and for an unformatted one.
TEST_F(ParticleFiles, HeaderRewindsTheFileFirst) {
    open_text(kEndpointUnit, "endpoint");
    tracker::filhdr(kEndpointUnit, kTitle, 0, 1234.5f);
    write_endpoint(0, kStopped, 10, 20);
    tracker::filhdr(kEndpointUnit, kTitle, 1, -0.5f);
    // The compact expected file was made with the same title and the same reference time of -0.5,
    // so its first line can serve here.
    EXPECT_EQ(close_and_read(kEndpointUnit, "endpoint"),
              lines_of(expected("endpoint_compact.txt"))[0] + "\n");

    open_binary(kEndpointUnit, "endpoint.bin");
    tracker::filhdr(kEndpointUnit, kTitle, 2, 1.0f);
    write_endpoint(2, kStopped, 10, 20);
    tracker::filhdr(kEndpointUnit, kTitle, 2, 2.0f);
    Bytes body;
    body.text(kTitle).r4(2.0f);
    EXPECT_EQ(close_and_read(kEndpointUnit, "endpoint.bin"), marked(body, 84));
}

// --------------------------------------------------------------- ENDPOINT

TEST_F(ParticleFiles, FullEndpointFile) {
    open_text(kEndpointUnit, "endpoint");
    tracker::filhdr(kEndpointUnit, kTitle, 0, 1234.5f);
    // The records must be written in the order of the expected file: an ordinary one, one with
    // values too wide for their fields, and one that was not released.
    for (const auto& e : {kStopped, kOverflowing, kNotReleased}) write_endpoint(0, e, 10, 20);
    const std::string got = close_and_read(kEndpointUnit, "endpoint");
    EXPECT_EQ(got, expected("endpoint_full.txt"));
    // Starts at 1 to skip the header. The record with the too wide values has to be 167 long like
    // the others, so an overflowing field may not push the later columns to the right.
    for (std::size_t n = 1; n < lines_of(got).size(); ++n)
        EXPECT_EQ(lines_of(got)[n].size(), 167u);
}

// Uses its own overflowing record because the compact line has no column, row or layer fields. All
// three records must come out 138 long, the overflowing one included.
TEST_F(ParticleFiles, CompactEndpointFile) {
    open_text(kEndpointUnit, "endpoint");
    tracker::filhdr(kEndpointUnit, kTitle, 1, -0.5f);
    for (const auto& e : {kStopped, kCompactOverflowing, kNotReleased}) write_endpoint(1, e, 10, 20);
    const std::string got = close_and_read(kEndpointUnit, "endpoint");
    EXPECT_EQ(got, expected("endpoint_compact.txt"));
    for (std::size_t n = 1; n < lines_of(got).size(); ++n)
        EXPECT_EQ(lines_of(got)[n].size(), 138u);
}

// A compact cell number that does not fit in six columns is written in the
// width it needs, after its one blank, so the words of the line stay apart
// and a reader that splits words still finds the cell numbers and the
// status word where it expects them.
TEST_F(ParticleFiles, CompactEndpointCellNumbersOfLargeGridsStayReadable) {
    struct Case {
        int jf, if_, kf, js, is, ks, nrow, ncol;
        std::string final_cell, start_cell;
    };
    // A cell number is (layer-1)*rows*columns + (row-1)*columns + column. Column 1000, row 1000,
    // layer 3 of a 1000 by 1000 grid gives 2000000 + 999000 + 1000 = 3000000. The last case gives
    // 2100000000, still below the 32-bit limit of 2147483647.
    const std::vector<Case> cases = {
        {1000, 1000, 3, 999, 1000, 1, 1000, 1000, "3000000", "999999"},
        {999, 1000, 1, 1, 1, 2, 1000, 1000, "999999", "1000001"},
        {10000, 10000, 21, 1, 1, 1, 10000, 10000, "2100000000", "1"},
    };
    open_text(kEndpointUnit, "endpoint");
    for (const auto& c : cases) {
        // Starts from the ordinary record and changes only the six indices, so the other words
        // keep known values that can be looked up by position below.
        Endpoint e = kStopped;
        e.jf = c.jf;
        e.if_ = c.if_;
        e.kf = c.kf;
        e.js = c.js;
        e.is = c.is;
        e.ks = c.ks;
        write_endpoint(1, e, c.nrow, c.ncol);
    }
    const std::string got = close_and_read(kEndpointUnit, "endpoint");
    EXPECT_EQ(got, expected("endpoint_compact_large_grid.txt"));
    const auto lines = lines_of(got);
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const auto w = words_of(lines[n]);
        // The 14 words are zone, cell, three coordinates and time of the end point, three
        // coordinates and cell of the start, then start zone, start step, status word and release
        // time. A cell number that ran into its neighbour would give 13.
        ASSERT_EQ(w.size(), 14u) << lines[n];
        EXPECT_EQ(w[1], cases[n].final_cell);
        EXPECT_EQ(w[2], "1.23450E+03");
        EXPECT_EQ(w[4], "5.00000E-01");
        EXPECT_EQ(w[9], cases[n].start_cell);
        EXPECT_EQ(w[12], "121");
    }
}

// Fourteen fields of four bytes make 56. The global z of the final point is not among them, so the
// -12.5 of kStopped does not appear in the expected bytes.
TEST_F(ParticleFiles, UnformattedEndpointRecordsAre56Bytes) {
    open_binary(kEndpointUnit, "endpoint.bin");
    tracker::filhdr(kEndpointUnit, kTitle, 2, 1234.5f);
    write_endpoint(2, kStopped, 10, 20);
    write_endpoint(2, kNotReleased, 10, 20);
    const std::string got = close_and_read(kEndpointUnit, "endpoint.bin");

    Bytes header, stopped, not_released;
    header.text(kTitle).r4(1234.5f);
    // With 10 rows and 20 columns the final cell is 200 + 6*20 + 12 = 332 and the start cell is
    // 400 + 20 + 1 = 421.
    stopped.i4(3).i4(332).r4(1234.5f).r4(678.25f).r4(0.5f).r4(36525.0f).r4(100.0f).r4(0.001f)
        .r4(-0.25f).i4(421).i4(1).i4(12).i4(121).r4(0.0f);
    not_released.i4(1).i4(105).r4(10.0f).r4(20.0f).r4(0.5f).r4(-1.0e30f).r4(10.0f).r4(20.0f)
        .r4(0.5f).i4(105).i4(1).i4(0).i4(-2).r4(86400.0f);
    ASSERT_EQ(stopped.str().size(), 56u);
    EXPECT_EQ(got, marked(header, 84) + marked(stopped, 56) + marked(not_released, 56));
}

// --------------------------------------------------------------- PATHLINE

const std::vector<Pathline> kPathFull = {
    // The point at the end of an interval that ended at a time point, then
    // the same point at the start of the next interval.
    {1, 1234.5f, 678.25f, 0.5f, -12.5f, -36525.0f, 12, 7, 2, 3},
    {1, 1234.5f, 678.25f, 0.5f, -12.5f, 36525.0f, 12, 7, 2, 3},
    {10000000, 2.0f / 3.0f, 1.0e30f, -1.0f, 99999.5f, -1.0e30f, 10000, 10000, 10000, 10000000},
    {9999999, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 9999, 9999, 9999, 9999999},
};

// The third record has indices of 10000 and numbers of 10000000, the fourth has 9999 and 9999999,
// one digit fewer. Both must give lines of 95 characters.
TEST_F(ParticleFiles, FullPathlineFile) {
    open_text(kPathlineUnit, "pathline");
    tracker::filhdr(kPathlineUnit, kTitle, 0, 0.0f);
    for (const auto& p : kPathFull) write_pathline(0, p, 10, 20);
    const std::string got = close_and_read(kPathlineUnit, "pathline");
    EXPECT_EQ(got, expected("pathline_full.txt"));
    for (std::size_t n = 1; n < lines_of(got).size(); ++n) EXPECT_EQ(lines_of(got)[n].size(), 95u);
}

// The wide records of the full form are not reused: in a 10 by 20 grid their indices give cell
// 2209780, only seven digits. Layers 11 and 10 of a 1000 by 1000 grid give 10000001 and 9999999,
// either side of the step from seven to eight digits.
TEST_F(ParticleFiles, CompactPathlineFile) {
    open_text(kPathlineUnit, "pathline");
    tracker::filhdr(kPathlineUnit, kTitle, 1, 0.0f);
    write_pathline(1, kPathFull[0], 10, 20);                                        // cell 332
    write_pathline(1, {10000000, 2.0f / 3.0f, 1.0e30f, -1.0f, 99999.5f, -1.0e30f, 1, 1, 11,
                       10000000}, 1000, 1000);                                      // cell 10000001
    write_pathline(1, {9999999, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 999, 1000, 10, 9999999}, 1000,
                   1000);                                                           // cell 9999999
    const std::string got = close_and_read(kPathlineUnit, "pathline");
    EXPECT_EQ(got, expected("pathline_compact.txt"));
    for (std::size_t n = 1; n < lines_of(got).size(); ++n) EXPECT_EQ(lines_of(got)[n].size(), 88u);
}

// Eight fields of four bytes make 32. The cell number comes after the coordinates and the time
// here, not in second place as in an ENDPOINT record, and the negative time keeps its sign.
TEST_F(ParticleFiles, UnformattedPathlineRecordsAre32Bytes) {
    open_binary(kPathlineUnit, "pathline.bin");
    write_pathline(2, kPathFull[0], 10, 20);
    Bytes rec;
    rec.i4(1).r4(1234.5f).r4(678.25f).r4(0.5f).r4(-12.5f).r4(-36525.0f).i4(332).i4(3);
    ASSERT_EQ(rec.str().size(), 32u);
    EXPECT_EQ(close_and_read(kPathlineUnit, "pathline.bin"), marked(rec, 32));
}

// ------------------------------------------------------------ TIME-SERIES

TEST_F(ParticleFiles, FullTimeSeriesFile) {
    open_text(kTimeSeriesUnit, "timesers");
    tracker::filhdr(kTimeSeriesUnit, kTitle, 0, 1234.5f);
    write_timeseries(0, {0, 5, 12, 7, 2, 1234.5f, 678.25f, -12.5f, 0.5f, 0.0f, 1}, 10, 20);
    // Too wide in index, particle, cell indices and step; the next record is one digit shorter in
    // each of them. The line length must not differ between the two.
    write_timeseries(0, {10000, 10000000, 10000, 10000, 10000, 2.0f / 3.0f, 1.0e30f, 99999.5f,
                         -1.0f, 36525.0f, 10000000}, 10, 20);
    write_timeseries(0, {9999, 9999999, 9999, 9999, 9999, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 9999999},
                     10, 20);
    const std::string got = close_and_read(kTimeSeriesUnit, "timesers");
    EXPECT_EQ(got, expected("timeseries_full.txt"));
    for (std::size_t n = 1; n < lines_of(got).size(); ++n)
        EXPECT_EQ(lines_of(got)[n].size(), 100u);
}

TEST_F(ParticleFiles, CompactTimeSeriesFile) {
    open_text(kTimeSeriesUnit, "timesers");
    tracker::filhdr(kTimeSeriesUnit, kTitle, 1, 1234.5f);
    write_timeseries(1, {0, 5, 12, 7, 2, 1234.5f, 678.25f, -12.5f, 0.5f, 0.0f, 1}, 10, 20);
    // Column 1, row 1, layer 11 of a 1000 by 1000 grid is cell 10000001, and the next record is
    // cell 9999999. The grid size is passed with each record, so one file can mix grids.
    write_timeseries(1, {10000, 10000000, 1, 1, 11, 2.0f / 3.0f, 1.0e30f, 99999.5f, -1.0f,
                         36525.0f, 10000000}, 1000, 1000);
    write_timeseries(1, {9999, 9999999, 999, 1000, 10, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 9999999},
                     1000, 1000);
    const std::string got = close_and_read(kTimeSeriesUnit, "timesers");
    EXPECT_EQ(got, expected("timeseries_compact.txt"));
    for (std::size_t n = 1; n < lines_of(got).size(); ++n) EXPECT_EQ(lines_of(got)[n].size(), 93u);
}

// Nine fields of four bytes make 36. The cell number is third, and the global z comes before the
// local one, the reverse of a PATHLINE record.
TEST_F(ParticleFiles, UnformattedTimeSeriesRecordsAre36Bytes) {
    open_binary(kTimeSeriesUnit, "timesers.bin");
    write_timeseries(2, {4, 5, 12, 7, 2, 1234.5f, 678.25f, -12.5f, 0.5f, 1.0e30f, 1}, 10, 20);
    Bytes rec;
    rec.i4(4).i4(5).i4(332).r4(1234.5f).r4(678.25f).r4(-12.5f).r4(0.5f).r4(1.0e30f).i4(1);
    ASSERT_EQ(rec.str().size(), 36u);
    EXPECT_EQ(close_and_read(kTimeSeriesUnit, "timesers.bin"), marked(rec, 36));
}

// ------------------------------------------------------- other formats

TEST_F(ParticleFiles, RecordWritersUseFullTextForAnyOtherFormat) {
    // Covers a negative format, the first one after the known ones and a large one. No header is
    // written, so each file holds just its record.
    for (int format : {-1, 3, 99}) {
        SCOPED_TRACE(format);
        open_text(kEndpointUnit, "endpoint");
        open_text(kPathlineUnit, "pathline");
        open_text(kTimeSeriesUnit, "timesers");
        write_endpoint(format, kStopped, 10, 20);
        write_pathline(format, kPathFull[0], 10, 20);
        write_timeseries(format, {0, 5, 12, 7, 2, 1234.5f, 678.25f, -12.5f, 0.5f, 0.0f, 1}, 10,
                         20);
        // Entry 1 of the full expected file is the first record after the header, which was
        // written from the same values as here.
        EXPECT_EQ(close_and_read(kEndpointUnit, "endpoint"),
                  lines_of(expected("endpoint_full.txt"))[1] + "\n");
        EXPECT_EQ(close_and_read(kPathlineUnit, "pathline"),
                  lines_of(expected("pathline_full.txt"))[1] + "\n");
        EXPECT_EQ(close_and_read(kTimeSeriesUnit, "timesers"),
                  lines_of(expected("timeseries_full.txt"))[1] + "\n");
    }
}

// ------------------------------------------------------------ zone codes

TEST(ParticleZone, WeakSinkCellsReportTheirZoneCode) {
    struct Case {
        int ibound, zone;
    };
    // The sign is dropped first. Below 1000 the code is the zone itself, from 1000 on it is the
    // code divided by 1000 without the remainder: -3000 and 3999 both give 3, and -1000 gives 1.
    const Case cases[] = {{3, 3},       {-3, 3},   {0, 0},      {999, 999}, {-999, 999},
                          {1000, 1},    {3000, 3}, {-3000, 3},  {3999, 3},  {999000, 999},
                          {-1, 1},      {-1000, 1}};
    for (const auto& c : cases) EXPECT_EQ(tracker::particle_zone(c.ibound), c.zone) << c.ibound;
}

}  // namespace
