// Format engine throughput against plain std::snprintf / std::from_chars on
// the same data: the listing echo of a layer array, reading an array with
// "(10F8.2)" and list-directed, and one small record per statement (a
// pathline record: an integer, five reals in 1P,E12.5 and two integers)
// written to a text file unit.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/units.hpp"

namespace {

// Records from a vector, without copying it first.
class VectorLines final : public platform::LineSource {
public:
    // Keeps a reference, so the vector must outlive this object and must not be a temporary.
    explicit VectorLines(const std::vector<std::string>& v) : v_(v) {}
    bool next(std::string& line) override {
        // At the end the caller's line is left untouched. The position only moves forward, so
        // reading the lines again takes a new VectorLines.
        if (i_ >= v_.size()) return false;
        line = v_[i_++];
        return true;
    }
    std::string describe() const override { return "vector"; }

private:
    const std::vector<std::string>& v_;
    std::size_t i_ = 0;
};

// f82_lines puts 10 values on a line, so a row of 1000 is exactly 100 lines and the whole array
// 10,000. The readers rely on rows starting at a line start.
constexpr int ncol = 1000;
constexpr int nrow = 100;

// The fixed seed gives the same values on each call, so the benchmarks that call this work on
// equal data. Magnitudes reach nearly 1E7, which f82_lines has to allow for.
std::vector<float> values() {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> mant(-9.99f, 9.99f);
    std::uniform_int_distribution<int> ex(-6, 6);
    std::vector<float> v(static_cast<std::size_t>(ncol) * nrow);
    for (auto& x : v) x = mant(gen) * std::pow(10.0f, static_cast<float>(ex(gen)));
    return v;
}

// Compiles the format once, outside the timed loop, and formats each row as a statement of its own
// with a new writer.
void BM_EchoWrite(benchmark::State& state) {
    auto v = values();
    // The first line takes the row number and 10 values. The colon ends output there if no values
    // are left. Otherwise, by the Fortran rule of format reversion, the last group,
    // (5X,10(1X,G11.4)), repeats on a new line each time: 990 further values make 99 more lines.
    auto f = platform::Format::compile("(1H0,I3,2X,1P,G11.4,9(1X,G11.4),:,/,(5X,10(1X,G11.4)))");
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int r = 0; r < nrow; ++r) {
            platform::FormattedWriter w(f);
            w.i(r + 1);
            w.r(std::span<const float>(v.data() + static_cast<std::size_t>(r) * ncol, ncol));
            std::string s = w.finish();
            bytes += s.size();
            benchmark::DoNotOptimize(s.data());
        }
    }
    // Counts values, not rows, 100,000 per iteration, so that the rate can be set beside that of
    // BM_SnprintfE.
    state.SetItemsProcessed(state.iterations() * ncol * nrow);
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_EchoWrite)->Unit(benchmark::kMillisecond);

void BM_SnprintfE(benchmark::State& state) {
    auto v = values();
    for (auto _ : state) {
        for (int r = 0; r < nrow; ++r) {
            std::string s;
            // 1000 values of 12 characters and 100 line breaks come to 12,100, within the 12,256
            // reserved, so the string does not grow while it is filled.
            s.reserve(static_cast<std::size_t>(ncol) * 12 + 256);
            char buf[32];
            for (int c = 0; c < ncol; ++c) {
                int n = std::snprintf(buf, sizeof buf, "%12.4E", static_cast<double>(v[static_cast<std::size_t>(r) * ncol + c]));
                s.append(buf, static_cast<std::size_t>(n));
                if (c % 10 == 9) s.push_back('\n');
            }
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * ncol * nrow);
}
BENCHMARK(BM_SnprintfE)->Unit(benchmark::kMillisecond);

// Returns the values as text, 10 to a line. The default has 8-column fields without separators;
// the list and from_chars benchmarks pass " %8.2f", because a value that fills its field, such as
// -9999.00, would otherwise run into the one before it.
std::vector<std::string> f82_lines(const char* fmt = "%8.2f") {
    auto v = values();
    std::vector<std::string> lines;
    char buf[32];
    std::string line;
    for (std::size_t k = 0; k < v.size(); ++k) {
        double x = static_cast<double>(v[k]);
        // Only numbers that fit 8 columns are kept: 99999.00 and -9999.00 just do. A value such as
        // 250000.00 needs 9 and would shift every later field on its line.
        if (x > 99999 || x < -9999) x = 123.45;
        std::snprintf(buf, sizeof buf, fmt, x);
        line += buf;
        // Only full lines are stored, which loses nothing because the value count is a multiple of
        // 10.
        if (k % 10 == 9) {
            lines.push_back(line);
            line.clear();
        }
    }
    return lines;
}

void BM_ReadF82(benchmark::State& state) {
    auto lines = f82_lines();
    auto f = platform::Format::compile("(10F8.2)");
    std::vector<float> out(ncol);
    for (auto _ : state) {
        // A new source for each iteration starts again at the first line. Within the iteration all
        // rows share it, so each reader goes on where the last one stopped.
        VectorLines src(lines);
        for (int r = 0; r < nrow; ++r) {
            // One reader stands for one READ statement. The format covers 10 values, so it is used
            // 100 times, with a new line each time, to fill out.
            platform::FormattedReader rd(f, src);
            rd.r(std::span<float>(out));
            rd.finish();
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * ncol * nrow);
}
BENCHMARK(BM_ReadF82)->Unit(benchmark::kMillisecond);

void BM_ReadList(benchmark::State& state) {
    auto lines = f82_lines(" %8.2f");
    std::vector<float> out(ncol);
    for (auto _ : state) {
        VectorLines src(lines);
        for (int r = 0; r < nrow; ++r) {
            // No format is involved: the reader takes blank-separated values across as many lines
            // as it needs, 100 for a row.
            platform::ListReader rd(src);
            rd.r(std::span<float>(out));
            rd.finish();
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * ncol * nrow);
}
BENCHMARK(BM_ReadList)->Unit(benchmark::kMillisecond);

// The baseline: the same lines copied out of a source and scanned with from_chars.
void BM_FromChars(benchmark::State& state) {
    auto lines = f82_lines(" %8.2f");
    std::vector<float> out(ncol);
    for (auto _ : state) {
        std::size_t li = 0;
        std::string line;
        for (int r = 0; r < nrow; ++r) {
            for (int c = 0; c < ncol; c += 10) {
                line = lines[li++];
                const char* p = line.data();
                const char* e = p + line.size();
                for (int k = 0; k < 10; ++k) {
                    while (p < e && *p == ' ') ++p;
                    // Leading blanks must be gone before this call, as from_chars does not skip
                    // them; res.ptr then marks where the next field begins.
                    auto res = std::from_chars(p, e, out[static_cast<std::size_t>(c + k)]);
                    p = res.ptr;
                }
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * ncol * nrow);
}
BENCHMARK(BM_FromChars)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// One pathline record per WRITE statement.

struct Record {
    int particle;
    float x, y, zl, z, t;
    std::int64_t cell;
    int step;
};

// Records as a tracking run writes them: coordinates of a few thousand
// length units, a local z in [0, 1], times growing over many decades.
std::vector<Record> records() {
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> coord(0.0f, 2000.0f), unit(0.0f, 1.0f), lt(-2.0f, 6.0f);
    // The size has to be a power of two, because the benchmarks wrap their index with & (size -
    // 1): with 4096 records, k = 4096 gives 0 again.
    std::vector<Record> v(4096);
    int n = 0;
    for (auto& r : v) {
        ++n;
        // Braces evaluate their elements left to right, so the random draws come in a fixed order.
        // The first record has particle 2, cell 399963 and step 1; the last has cell 248448, so
        // the integers fit their I7 fields.
        r = Record{n % 1000 + 1, coord(gen),        coord(gen), unit(gen), 100.0f * unit(gen),
                   std::pow(10.0f, lt(gen)), 400000 - n * 37, n % 500};
    }
    return v;
}

constexpr int kRecordUnit = 93;
// A record is 88 characters and a line end, so the file stays below 2 MB however many iterations
// run.
constexpr int kRecordsPerFile = 20000;  // the file is rewound after so many records

std::string record_path(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void BM_PathlineWrite(benchmark::State& state) {
    const auto recs = records();
    const auto path = record_path("format_bench_pathline.txt");
    platform::units().open(kRecordUnit, {path, platform::Status::replace, platform::Form::formatted,
                                         platform::Access::sequential});
    // 1P puts one digit before the decimal point, as %E does: 12345 becomes 1.23450E+04, not
    // 0.12345E+05. Being static, the format is compiled once even if the benchmark function is
    // called several times.
    static const auto f = platform::Format::compile("(I7,5(1X,1P,E12.5),1X,I7,1X,I7)");
    std::size_t k = 0;
    int in_file = 0;
    for (auto _ : state) {
        const Record& r = recs[k++ & (recs.size() - 1)];
        // The arguments must match the format in order and kind: an integer, five reals, two
        // integers.
        platform::write_formatted(kRecordUnit, f, r.particle, r.x, r.y, r.zl, r.z, r.t, r.cell, r.step);
        if (++in_file == kRecordsPerFile) {
            // Later records overwrite the file from its start.
            platform::units().rewind(kRecordUnit);
            in_file = 0;
        }
    }
    platform::units().close(kRecordUnit);
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathlineWrite);

// The same record as text only, without a unit.
void BM_PathlineText(benchmark::State& state) {
    const auto recs = records();
    static const auto f = platform::Format::compile("(I7,5(1X,1P,E12.5),1X,I7,1X,I7)");
    std::size_t k = 0;
    for (auto _ : state) {
        const Record& r = recs[k++ & (recs.size() - 1)];
        // Builds a string for each record, which leaves the cost of the unit out of the
        // measurement.
        std::string s = platform::format_text(f, r.particle, r.x, r.y, r.zl, r.z, r.t, r.cell, r.step);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathlineText);

// The same record through its record layout, written to a text unit.
void BM_PathlineLayout(benchmark::State& state) {
    const auto recs = records();
    const auto path = record_path("format_bench_layout.txt");
    platform::units().open(kRecordUnit, {path, platform::Status::replace, platform::Form::formatted,
                                         platform::Access::sequential});
    static const auto layout = platform::RecordLayout::compile("(I7,5(1X,1P,E12.5),1X,I7,1X,I7)");
    std::size_t k = 0;
    int in_file = 0;
    for (auto _ : state) {
        const Record& r = recs[k++ & (recs.size() - 1)];
        // The calls follow the order of the edits in the layout, one call per value, and write
        // comes last to send the finished line to the unit.
        platform::RecordLine(layout).i(r.particle).r(r.x).r(r.y).r(r.zl).r(r.z).r(r.t).i(r.cell).i(r.step).write(kRecordUnit);
        if (++in_file == kRecordsPerFile) {
            platform::units().rewind(kRecordUnit);
            in_file = 0;
        }
    }
    platform::units().close(kRecordUnit);
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathlineLayout);

// The same record through its layout, as text only: the cost of the edits.
void BM_PathlineLayoutText(benchmark::State& state) {
    const auto recs = records();
    static const auto layout = platform::RecordLayout::compile("(I7,5(1X,1P,E12.5),1X,I7,1X,I7)");
    std::size_t k = 0;
    for (auto _ : state) {
        const Record& r = recs[k++ & (recs.size() - 1)];
        platform::RecordLine line(layout);
        line.i(r.particle).r(r.x).r(r.y).r(r.zl).r(r.z).r(r.t).i(r.cell).i(r.step);
        // Reads the finished line from the object instead of writing it, so no unit is opened
        // here.
        benchmark::DoNotOptimize(line.text().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathlineLayoutText);

// The baseline: the same line by std::snprintf and std::fwrite.
void BM_PathlineSnprintf(benchmark::State& state) {
    const auto recs = records();
    const auto path = record_path("format_bench_pathline_c.txt");
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        state.SkipWithError("cannot create the record file");
        return;
    }
    std::size_t k = 0;
    int in_file = 0;
    // A record needs 88 characters, a line break and the closing null, 90 in all.
    char line[160];
    for (auto _ : state) {
        const Record& r = recs[k++ & (recs.size() - 1)];
        // %12.5E gives the same digits before and after the point as 1P,E12.5. The cell is cast
        // because %lld needs a long long, which std::int64_t is not on every platform.
        const int n = std::snprintf(line, sizeof line, "%7d %12.5E %12.5E %12.5E %12.5E %12.5E %7lld %7d\n",
                                    r.particle, static_cast<double>(r.x), static_cast<double>(r.y),
                                    static_cast<double>(r.zl), static_cast<double>(r.z),
                                    static_cast<double>(r.t), static_cast<long long>(r.cell), r.step);
        std::fwrite(line, 1, static_cast<std::size_t>(n), out);
        if (++in_file == kRecordsPerFile) {
            std::rewind(out);
            in_file = 0;
        }
    }
    std::fclose(out);
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathlineSnprintf);

}  // namespace

BENCHMARK_MAIN();
