// Array input and listing echo on a 1000 x 1000 layer, each beside a plain
// baseline doing the same work in the same binary:
//   u2drel "(FREE)" and "(10F8.2)"  vs  the same text parsed with std::from_chars
//   ulaprw print code 12            vs  the same values printed with snprintf "%12.4E"
//   u2drel "(BINARY)" through an OPEN/CLOSE record, so that every read opens
//   the file and tells its framing from its first bytes, on the layer with
//   record markers and as a raw stream  vs  fopen and fread of the same bytes
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "arrayio/listing.hpp"
#include "arrayio/readers.hpp"
#include "platform/units.hpp"

namespace {

using platform::Access;
using platform::Form;
using platform::OpenRequest;
using platform::Status;
using platform::units;

// The text file puts 10 values on a line, so ncol has to stay a multiple of 10 for each row to end
// with a line break.
constexpr int ncol = 1000;
constexpr int nrow = 1000;
constexpr int control_unit = 10;
constexpr int listing_unit = 20;
// The EXTERNAL control records written by BenchFiles carry this number as literal text, so a
// change here needs the same change there.
constexpr int data_unit = 30;

const std::string title = "    TOP LAYER ELEVATIONS";

// The working files, made once in a temp dir and removed at exit.
struct BenchFiles {
    // Holds the data, control and output files alike; the destructor deletes it with everything in
    // it.
    std::filesystem::path dir;
    std::string data;      // 1000 rows of 1000 values, 10 a line in F8.2 fields
    std::string free_ctl;  // control records
    std::string fixed_ctl;
    std::string marked_bin, raw_bin;  // the layer's header and values, binary
    std::string marked_ctl, raw_ctl;
    // Row-major, with value (i, j) at i * ncol + j; the reference that the read benchmarks compare
    // with.
    std::vector<float> values;

    // Fills values and the text file in one loop, then writes the binary files from values, so the
    // write_binary calls must come after that loop.
    BenchFiles() {
        dir = std::filesystem::temp_directory_path() / "pk_arrayio_bench";
        std::filesystem::create_directories(dir);
        data = (dir / "layer.txt").string();
        free_ctl = (dir / "free.ctl").string();
        fixed_ctl = (dir / "fixed.ctl").string();
        values.resize(static_cast<std::size_t>(ncol) * nrow);
        std::FILE* f = std::fopen(data.c_str(), "w");
        for (int i = 0; i < nrow; ++i)
            for (int j = 0; j < ncol; ++j) {
                // Values from -999.99 to 999.99 with two decimals.
                const int hundredths = ((i * 7919 + j * 104729) % 199999) - 99999;
                // Both operands are exact in a float, so the quotient is the float nearest to the
                // two-decimal number. Parsing the printed text yields that same float, which lets
                // the benchmarks compare with != and no tolerance.
                const float v = static_cast<float>(hundredths) / 100.0f;
                values[static_cast<std::size_t>(i) * ncol + j] = v;
                // The widest value, -999.99, takes 7 of the 8 columns, so a blank precedes every
                // number and one file serves both fixed-column and blank-separated reading.
                std::fprintf(f, "%8.2f%s", static_cast<double>(v), j % 10 == 9 ? "\n" : "");
            }
        std::fclose(f);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a unit opens it.
        std::ofstream(free_ctl) << "EXTERNAL 30 1.0 (FREE) -1\n";
        std::ofstream(fixed_ctl) << "EXTERNAL 30 1.0 (10F8.2) -1\n";
        marked_bin = (dir / "layer.bin").string();
        raw_bin = (dir / "layer.raw").string();
        marked_ctl = (dir / "marked.ctl").string();
        raw_ctl = (dir / "raw.ctl").string();
        write_binary(marked_bin, true);
        write_binary(raw_bin, false);
        // The record names the data file itself, so read_binary_layer opens no data unit.
        std::ofstream(marked_ctl) << "OPEN/CLOSE " << marked_bin << " 1.0 (BINARY) -1\n";
        std::ofstream(raw_ctl) << "OPEN/CLOSE " << raw_bin << " 1.0 (BINARY) -1\n";
    }
    // Writes the layer as a 44-byte header and the values. With markers, each of the two records
    // has its byte length before and after it, as in Fortran sequential unformatted files:
    // 4,000,060 bytes in all against 4,000,044 without.
    void write_binary(const std::string& name, bool markers) const {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        // Copies the bytes as they lie in memory, so the file has the byte order of the machine
        // running the benchmark.
        auto i4 = [&](std::int32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto r4 = [&](float v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        // 44 = two integers and two reals (16) + 16 characters of text + three integers (12). If
        // the header fields change, this number, the closing marker and the buffer in
        // BM_BaselineFread must follow.
        if (markers) i4(44);
        i4(1), i4(1), r4(1.0f), r4(1.0f);
        out << "            HEAD";
        i4(ncol), i4(nrow), i4(1);
        if (markers) i4(44);
        const auto bytes = static_cast<std::int32_t>(values.size() * 4);
        if (markers) i4(bytes);
        out.write(reinterpret_cast<const char*>(values.data()), bytes);
        if (markers) i4(bytes);
    }
    // With an error_code, a failed removal is not thrown as a filesystem_error, which would end
    // the program if it left a destructor.
    ~BenchFiles() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Built on the first call and destroyed at program exit. The benchmarks call it ahead of their
// timed loops, so making the files is not measured.
BenchFiles& files() {
    static BenchFiles f;
    return f;
}

// Opens the units once, outside the timed loop, then reads the whole layer in each iteration. The
// comparison comes after the loop, so it costs no measured time and checks the last read.
void read_layer(benchmark::State& state, const std::string& control) {
    BenchFiles& f = files();
    units().open(control_unit, {control, Status::old_file, Form::formatted, Access::sequential, 0});
    units().open(data_unit, {f.data, Status::old_file, Form::formatted, Access::sequential, 0});
    units().open(listing_unit, {(f.dir / "listing.txt").string(), Status::replace, Form::formatted,
                                Access::sequential, 0});
    std::vector<float> a(static_cast<std::size_t>(ncol) * nrow);
    for (auto _ : state) {
        // The control file holds one record and the data file one layer, so without both rewinds a
        // second iteration would start at the end of each.
        units().rewind(control_unit);
        units().rewind(data_unit);
        arrayio::u2drel(a, title, nrow, ncol, 1, control_unit, listing_unit);
        benchmark::DoNotOptimize(a.data());
    }
    if (a != f.values) state.SkipWithError("values read differ from the values written");
    units().close(control_unit);
    units().close(data_unit);
    units().close(listing_unit);
}

void BM_U2drelFree(benchmark::State& state) { read_layer(state, files().free_ctl); }
void BM_U2drelRowFormat(benchmark::State& state) { read_layer(state, files().fixed_ctl); }

// Baseline of both reads: the same lines, split at blanks and converted with
// std::from_chars.
void BM_BaselineFromChars(benchmark::State& state) {
    BenchFiles& f = files();
    std::vector<float> a(static_cast<std::size_t>(ncol) * nrow);
    std::string line;
    for (auto _ : state) {
        // Opening the file anew takes the place of a rewind, and its cost is part of the measured
        // time.
        std::ifstream in(f.data);
        std::size_t k = 0;
        while (std::getline(in, line) && k < a.size()) {
            const char* p = line.data();
            const char* end = p + line.size();
            while (p < end) {
                while (p < end && (*p == ' ' || *p == ',')) ++p;
                if (p == end) break;
                float v = 0.0f;
                // from_chars does not skip leading blanks, hence the loop above. It returns in
                // r.ptr the first character it did not use, where the search for the next value
                // starts.
                auto r = std::from_chars(p, end, v);
                if (r.ec != std::errc()) break;
                a[k++] = v;
                p = r.ptr;
            }
        }
        benchmark::DoNotOptimize(a.data());
    }
    if (a != f.values) state.SkipWithError("values parsed differ from the values written");
}

void read_binary_layer(benchmark::State& state, const std::string& control) {
    BenchFiles& f = files();
    arrayio::set_nunopn(91);
    units().open(control_unit, {control, Status::old_file, Form::formatted, Access::sequential, 0});
    units().open(listing_unit, {(f.dir / "listing.txt").string(), Status::replace, Form::formatted,
                                Access::sequential, 0});
    std::vector<float> a(static_cast<std::size_t>(ncol) * nrow);
    for (auto _ : state) {
        units().rewind(control_unit);
        // Anything written to the listing in one iteration is overwritten by the next instead of
        // making the file longer.
        units().rewind(listing_unit);
        arrayio::u2drel(a, title, nrow, ncol, 1, control_unit, listing_unit);
        benchmark::DoNotOptimize(a.data());
    }
    if (a != f.values) state.SkipWithError("values read differ from the values written");
    units().close(control_unit);
    units().close(listing_unit);
}

void BM_U2drelBinaryMarked(benchmark::State& state) { read_binary_layer(state, files().marked_ctl); }
void BM_U2drelBinaryRaw(benchmark::State& state) { read_binary_layer(state, files().raw_ctl); }

// Baseline of the binary reads: open the raw file, read the header and the
// values with fread, close it.
void BM_BaselineFread(benchmark::State& state) {
    BenchFiles& f = files();
    std::vector<float> a(static_cast<std::size_t>(ncol) * nrow);
    // Must equal the header size that write_binary produces without markers, or the values would
    // be read from the wrong offset.
    char header[44];
    for (auto _ : state) {
        std::FILE* in = std::fopen(f.raw_bin.c_str(), "rb");
        // The operands of || run left to right, so the header is consumed before the values. fread
        // counts whole items: bytes in the first call, floats in the second.
        if (std::fread(header, 1, sizeof header, in) != sizeof header ||
            std::fread(a.data(), 4, a.size(), in) != a.size())
            state.SkipWithError("short read");
        std::fclose(in);
        benchmark::DoNotOptimize(a.data());
    }
    if (a != f.values) state.SkipWithError("values read differ from the values written");
}

void BM_UlaprwCode12(benchmark::State& state) {
    BenchFiles& f = files();
    units().open(listing_unit, {(f.dir / "echo.txt").string(), Status::replace, Form::formatted,
                                Access::sequential, 0});
    for (auto _ : state) {
        // Keeps the file at the size of one echo however many iterations run.
        units().rewind(listing_unit);
        arrayio::ulaprw(f.values, "            HEAD", 0, 0, ncol, nrow, 0, 12, listing_unit);
    }
    units().close(listing_unit);
}

// Baseline of the echo: the same rows (row number, 10 values a line) with
// snprintf "%12.4E", written with stdio.
void BM_BaselineSnprintf(benchmark::State& state) {
    BenchFiles& f = files();
    const std::string name = (f.dir / "echo_baseline.txt").string();
    char buf[32];
    std::string line;
    for (auto _ : state) {
        std::FILE* out = std::fopen(name.c_str(), "w");
        for (int i = 0; i < nrow; ++i) {
            line.clear();
            // Row 1 gives "0  1 " and row 1000 gives "01000 ", one character longer.
            std::snprintf(buf, sizeof buf, "0%3d ", i + 1);
            line += buf;
            for (int j = 0; j < ncol; ++j) {
                // Breaks before values 11, 21 and so on up to 991, which makes 100 lines a row; j
                // > 0 keeps the first ten values beside the row number.
                if (j > 0 && j % 10 == 0) {
                    line += '\n';
                    line += "    ";
                }
                std::snprintf(buf, sizeof buf, "%12.4E",
                              static_cast<double>(f.values[static_cast<std::size_t>(i) * ncol + j]));
                line += buf;
            }
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), out);
        }
        std::fclose(out);
    }
}

// Registration only records the functions. The working files are made when the first selected
// benchmark runs.
BENCHMARK(BM_U2drelFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_U2drelRowFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineFromChars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_U2drelBinaryMarked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_U2drelBinaryRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineFread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UlaprwCode12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineSnprintf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
