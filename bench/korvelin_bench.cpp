// Whole coverages of the converter, each beside a plain write of the same
// bytes measured in the same iterations:
//
//   BM_GridCoverage      the model-grid polygon coverage of a 1000 x 1000 grid
//   BM_HeadsTable        the map-view heads table of the same grid (all
//                        layers, one layer) with its listing
//   BM_PathlineCoverage  the pathline coverage of 100000 particles, three
//                        records each, read from a full-text PATHLINE file
//
// Each iteration runs the coverage in a scratch working directory and then
// writes, into a directory beside it, every file that the coverage wrote
// (the listing included), line by line with fwrite from a copy in memory.
// Before each of the two the file system is synced (untimed), so that
// neither waits for the disk to take what the other wrote.
// Times are CPU times of the running thread, user and system, so that a
// loaded machine does not add the waits for a CPU.  The time of an
// iteration is the coverage's; the counter `plain_ms` is the mean time of
// the plain writes and `ratio` the coverage time over the plain time, both
// taken in the same iterations so that the ratio holds while the machine's
// speed drifts.  `MB` is the bytes written per iteration.
//
// Run pinned to one core, e.g. taskset -c 2 ./korvelin_bench
// --benchmark_repetitions=3.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/celltables/coverages.hpp"
#include "converter/geometry/coverages.hpp"
#include "converter/particles/coverages.hpp"
#include "platform/units.hpp"

namespace {

namespace fs = std::filesystem;

// The CPU time of this thread, user and system (the kernel's copy of the
// bytes into the file cache included): on a loaded machine it does not
// count the time the thread waits for a CPU.
double cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kListing = 81;
constexpr int kGrid = 1000;
constexpr int kParticles = 100000;
constexpr int kRecordsPerParticle = 3;

// The screen lines of the coverages go nowhere.
class NullBuffer final : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
NullBuffer null_buffer;
std::ostream null_screen(&null_buffer);

struct OutputFile {
    std::string name;
    std::string text;
};

// The scratch directories: `run` where the coverages write, `plain` where
// the baseline writes; `inputs` are files of `run` that are not output.
struct Workplace {
    fs::path root, run, plain;
    Workplace() {
        root = fs::temp_directory_path() / ("korvelin_bench_" + std::to_string(::getpid()));
        run = root / "run";
        plain = root / "plain";
        fs::create_directories(run);
        fs::create_directories(plain);
        fs::current_path(run);
    }
    ~Workplace() {
        std::error_code ec;
        fs::current_path(root.parent_path(), ec);
        fs::remove_all(root, ec);
    }
};

Workplace& workplace() {
    static Workplace w;
    return w;
}

// Removes every file of the run directory but the inputs.
void clear_outputs(const std::vector<std::string>& inputs) {
    for (const auto& e : fs::directory_iterator(workplace().run)) {
        const std::string name = e.path().filename().string();
        bool keep = false;
        for (const std::string& in : inputs) keep = keep || name == in;
        if (!keep) fs::remove(e.path());
    }
}

// What a coverage needs: `prepare` sets its arrays up untimed, `run` writes
// it and returns its status.
struct Coverage {
    std::function<void()> prepare;
    std::function<int()> run;
};

// Runs one coverage with the listing open on unit 81: its time in seconds.
double run_coverage(const std::vector<std::string>& inputs, const Coverage& fn) {
    clear_outputs(inputs);
    fn.prepare();
    ::sync();
    auto& units = platform::units();
    units.attach_screen(&null_screen);
    const double t0 = cpu_seconds();
    platform::OpenRequest rq;
    rq.name = "korvelin.list";
    rq.status = platform::Status::replace;
    units.open(kListing, rq);
    const int status = fn.run();
    units.close_all();
    const double s = cpu_seconds() - t0;
    units.attach_screen(nullptr);
    if (status != 0) throw std::runtime_error("the coverage failed");
    return s;
}

// Every output file of the last run, read back into memory.
std::vector<OutputFile> collect_outputs(const std::vector<std::string>& inputs) {
    std::vector<OutputFile> files;
    for (const auto& e : fs::directory_iterator(workplace().run)) {
        const std::string name = e.path().filename().string();
        bool input = false;
        for (const std::string& in : inputs) input = input || name == in;
        if (input) continue;
        std::ifstream f(e.path(), std::ios::binary);
        files.push_back({name, std::string(std::istreambuf_iterator<char>(f), {})});
    }
    return files;
}

// The baseline: the same files written line by line with fwrite.
double plain_write(const std::vector<OutputFile>& files) {
    for (const auto& e : fs::directory_iterator(workplace().plain)) fs::remove(e.path());
    ::sync();
    const double t0 = cpu_seconds();
    for (const OutputFile& of : files) {
        const fs::path p = workplace().plain / of.name;
        std::FILE* f = std::fopen(p.c_str(), "w");
        if (!f) throw std::runtime_error("cannot create " + p.string());
        const char* s = of.text.data();
        const char* end = s + of.text.size();
        while (s < end) {
            const char* nl = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
            const char* stop = nl ? nl + 1 : end;
            std::fwrite(s, 1, static_cast<std::size_t>(stop - s), f);
            s = stop;
        }
        std::fclose(f);
    }
    return cpu_seconds() - t0;
}

std::size_t bytes_of(const std::vector<OutputFile>& files) {
    std::size_t n = 0;
    for (const OutputFile& f : files) n += f.text.size();
    return n;
}

// Times the coverage and the plain write of its files in every iteration.
void measure(benchmark::State& state, const std::vector<std::string>& inputs, const Coverage& fn) {
    run_coverage(inputs, fn);
    const std::vector<OutputFile> files = collect_outputs(inputs);
    double coverage = 0, plain = 0;
    for (auto _ : state) {
        const double c = run_coverage(inputs, fn);
        const double p = plain_write(files);
        coverage += c;
        plain += p;
        state.SetIterationTime(c);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plain / n * 1e3;
    state.counters["ratio"] = coverage / plain;
    state.counters["MB"] = static_cast<double>(bytes_of(files)) / 1e6;
}

// Cell widths that vary from column to column and row to row, DELR then DELC.
std::vector<float> widths(int nrow, int ncol) {
    std::vector<float> delx;
    for (int j = 0; j < ncol; ++j) delx.push_back(10.0f + static_cast<float>(j % 7) * 2.5f);
    for (int i = 0; i < nrow; ++i) delx.push_back(12.0f + static_cast<float>(i % 5) * 1.25f);
    return delx;
}

// Every 31st cell inactive.
std::vector<std::int32_t> ibound_of(std::size_t cells) {
    std::vector<std::int32_t> ib(cells, 1);
    for (std::size_t c = 0; c < cells; c += 31) ib[c] = 0;
    return ib;
}

void BM_GridCoverage(benchmark::State& state) {
    const int n = kGrid;
    std::vector<float> delx = widths(n, n);
    std::vector<std::int32_t> ibound = ibound_of(static_cast<std::size_t>(n) * n);
    std::vector<float> covpmr;
    const auto prepare = [&] {
        covpmr.assign(30, 0.0f);
        converter::pmr(std::span<float>(covpmr)).xy_multiplier() = 1.0f;
        converter::pmr(std::span<float>(covpmr)).origin_x() = 5000.0f;
        converter::pmr(std::span<float>(covpmr)).origin_y() = 8000.0f;
    };
    measure(state, {}, {prepare, [&] {
                            const converter::ModelGrid grid{.nlay = 1, .nrow = n, .ncol = n, .delx = delx,
                                                            .ibound = ibound};
                            return converter::pelgrd(kListing, "grid", grid, covpmr);
                        }});
}
BENCHMARK(BM_GridCoverage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_HeadsTable(benchmark::State& state) {
    const int n = kGrid;
    const std::size_t cells = static_cast<std::size_t>(n) * n;
    std::vector<std::int32_t> ibound = ibound_of(cells);
    std::vector<float> head(cells), ztop(cells, 100.0f), zbot(cells, 0.0f);
    for (std::size_t c = 0; c < cells; ++c)
        head[c] = 60.0f + 20.0f * std::sin(static_cast<float>(c % 997) * 0.01f) + static_cast<float>(c % 13) * 0.137f;
    for (std::size_t c = 5; c < cells; c += 97) head[c] = -999.0f;  // dry
    std::vector<std::int32_t> laycon{0}, rwcl;
    std::vector<float> covpmr;
    const auto prepare = [&] {
        covpmr.assign(30, 0.0f);
        converter::pmr(std::span<float>(covpmr)).sub_option() = 1.0f;  // heads
        converter::pmr(std::span<float>(covpmr)).noflow_head() = 999.0f;
        converter::pmr(std::span<float>(covpmr)).dry_head() = -999.0f;
    };
    measure(state, {}, {prepare, [&] {
                            const converter::ModelGrid grid{.nlay = 1, .nrow = n, .ncol = n, .laycon = laycon,
                                                            .ibound = ibound, .zbot = zbot, .ztop = ztop};
                            return converter::pelhed(kListing, "heads", grid, covpmr, rwcl, head);
                        }});
}
BENCHMARK(BM_HeadsTable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// A full-text PATHLINE file: every particle starts somewhere in the grid and
// moves east through three records.
void write_pathline_file(const fs::path& p, int nrow, int ncol, const std::vector<float>& delx) {
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::fprintf(f, "@ [ PELTRAK Version 3.00 (V3, Release 2, 6-2000) (TREF=   0.000000E+00 ) ]\n");
    float xlen = 0, ylen = 0;
    for (int j = 0; j < ncol; ++j) xlen += delx[static_cast<std::size_t>(j)];
    for (int i = 0; i < nrow; ++i) ylen += delx[static_cast<std::size_t>(ncol + i)];
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int p = 1; p <= kParticles; ++p) {
        float x = next() * xlen * 0.5f, y = next() * ylen, z = 5.0f + next() * 40.0f, t = 0.0f;
        for (int r = 0; r < kRecordsPerParticle; ++r) {
            int j = 1;
            for (float e = delx[0]; j < ncol && e < x; ++j) e += delx[static_cast<std::size_t>(j)];
            int i = nrow;
            for (float e = delx[static_cast<std::size_t>(ncol + nrow - 1)]; i > 1 && e < y; --i)
                e += delx[static_cast<std::size_t>(ncol + i - 2)];
            std::fprintf(f, "%7d %12.5E %12.5E %12.5E %12.5E %12.5E %4d %4d %4d %7d\n", p, x, y, next(), z, t, j, i,
                         1, 1);
            x += 5.0f + next() * 100.0f;
            y += (next() - 0.5f) * 10.0f;
            if (y < 0.0f) y = 0.0f;
            if (y > ylen) y = ylen;
            z -= next();
            t += 100.0f + next() * 1000.0f;
        }
    }
    std::fclose(f);
}

void BM_PathlineCoverage(benchmark::State& state) {
    const int nrow = 100, ncol = 100;
    std::vector<float> delx = widths(nrow, ncol);
    std::vector<std::int32_t> ibound = ibound_of(static_cast<std::size_t>(nrow) * ncol);
    write_pathline_file(workplace().run / "pathline.txt", nrow, ncol, delx);
    std::vector<float> atrb(static_cast<std::size_t>(kParticles) * 70);
    std::vector<float> covpmr;
    const auto prepare = [&] {
        // The table starts as the master array does: all zero.
        std::fill(atrb.begin(), atrb.end(), 0.0f);
        covpmr.assign(30, 0.0f);
        converter::pmr(std::span<float>(covpmr)).xy_multiplier() = 1.0f;
        converter::pmr(std::span<float>(covpmr)).z_multiplier() = 1.0f;
        converter::pmr(std::span<float>(covpmr)).origin_x() = 5000.0f;
        converter::pmr(std::span<float>(covpmr)).origin_y() = 8000.0f;
    };
    measure(state, {"pathline.txt"}, {prepare, [&] {
                                          const converter::ModelGrid grid{.nlay = 1, .nrow = nrow, .ncol = ncol,
                                                                          .delx = delx, .ibound = ibound};
                                          return converter::pellns(kListing, "pathline.txt", 20, "plines", 70, 30,
                                                                   kParticles, grid, covpmr, atrb);
                                      }});
}
BENCHMARK(BM_PathlineCoverage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    workplace();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
