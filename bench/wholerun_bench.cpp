// Whole runs of peltrak on generated models, each beside its baseline
// measured in the same pass:
//
//   steady 1000 x 1000 x 1 and 300 x 300 x 3 models, 100000 particles, in
//   endpoint mode (paths to the grid edge) and in compact PATHLINE mode
//   (paths stopped after a tracking time), each beside the bare crossing
//   arithmetic for as many crossings as the run made (counted from its
//   ENDPOINT file: the flow goes east, north and up everywhere, so a path
//   visits |dJ| + |dI| + |dK| + 1 cells);
//
//   the paths of the PATHLINE runs in endpoint mode ("stopped"): the run
//   without the PATHLINE records, so that the difference is their cost;
//
//   a transient 300 x 300 x 3 model of 20 stored steps: the run that builds
//   the composite budget file, less the same run reading the finished file,
//   beside a plain read of the flow model's files and a plain write of as
//   many bytes as the composite budget file holds.
//
// Every run is a child process (the peltrak program of this build); its
// time is the processor time of the child (user and system, from
// getrusage), and its peak memory the child's maximum resident set.  The
// baselines are timed by the processor time of this process.  On a shared,
// loaded machine processor times move much less than elapsed times, which
// include the waits for a processor.  Run it pinned to one core, e.g.
// `taskset -c 2 ./wholerun_bench`; options:
//   --repetitions N   runs of every case, each beside its baseline (default 5);
//                     the ratio shown is the median of the runs' ratios
//   --dir DIR         where the models are written (default: a new folder
//                     under the temporary directory, removed at the end)
//   --only NAME       run only the cases whose name contains NAME
//   --peltrak PATH    run this peltrak program instead of this build's
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrayio/resultfiles.hpp"
#include "crossing_arithmetic.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/flow_field.hpp"

#ifndef PELTRAK_PATH
#error "PELTRAK_PATH must name the peltrak program"
#endif

namespace {

namespace fs = std::filesystem;

constexpr float kDx = 10.0f, kDz = 10.0f, kPorosity = 0.25f;
constexpr int kParticles = 100000;
constexpr int kWorkUnit = 60;

// The program run (--peltrak names another build's, to compare two builds).
std::string peltrak_path = PELTRAK_PATH;

// ---------------------------------------------------------------------------
// The generated models

struct ModelSpec {
    std::string name;
    int ncol, nrow, nlay;
    int steps;  // 0: steady
    int particles = kParticles;
};

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void open_binary(const fs::path& path) {
    platform::OpenRequest req;
    req.name = path.string();
    req.status = platform::Status::replace;
    req.form = platform::Form::unformatted;
    req.access = platform::Access::sequential;
    platform::units().open(kWorkUnit, req);
}

// Face flows in the flow model's signs (right face from J to J+1, front
// face from I to I+1, lower face from K to K+1).  The flow goes east,
// north (towards row 1) and up, and every second face carries 1.5 times the
// flow, so that the velocity varies across every cell and every crossing
// takes a logarithm and an exponential.
struct Flows {
    std::vector<float> right, front, lower, zero;
};

Flows make_flows(const ModelSpec& m) {
    const std::size_t nodes = static_cast<std::size_t>(m.ncol) * m.nrow * m.nlay;
    Flows f;
    f.right.resize(nodes);
    f.front.resize(nodes);
    f.lower.resize(nodes);
    f.zero.assign(nodes, 0.0f);
    for (int k = 1; k <= m.nlay; ++k)
        for (int i = 1; i <= m.nrow; ++i)
            for (int j = 1; j <= m.ncol; ++j) {
                const std::size_t n = tracker::cell_at(j, i, k, m.ncol, m.nrow);
                f.right[n] = j % 2 == 0 ? 3.0f : 2.0f;
                f.front[n] = i % 2 == 0 ? -1.5f : -1.0f;
                f.lower[n] = k == m.nlay ? 0.0f : (k % 2 == 0 ? -0.003f : -0.002f);
            }
    return f;
}

std::string main_data(const ModelSpec& m) {
    std::ostringstream s;
    const bool transient = m.steps > 0;
    s << m.ncol << ' ' << m.nrow << ' ' << m.nlay << " 0 1 " << (transient ? 1 : 0)
      << " 2000000000 999.0 -999.0\n";
    s << "WHOLE-RUN BENCHMARK MODEL COMPACT\n";
    for (int k = 1; k <= m.nlay; ++k) s << (transient && k == 1 ? "1 " : "0 ");
    s << "\n";
    s << "CONSTANT " << kDx << "\nCONSTANT " << kDx << "\n";
    s << "CONSTANT " << kDz << "\n";
    s << kDz * static_cast<float>(m.nlay - 1) << "\n";  // the bottom of layer 1
    for (int k = 1; k <= m.nlay; ++k) s << "CONSTANT 1\n";
    for (int k = 1; k <= m.nlay; ++k) s << "CONSTANT " << kPorosity << "\n";
    if (transient) {
        s << "0.0\n";
        s << 10.0f * static_cast<float>(m.steps) << ' ' << m.steps << " 1.0\n";
        s << "1 1 1 " << m.steps << "\n";
    }
    return s.str();
}

// The heads: in an unconfined layer 1 (transient model) halfway up the
// layer; elsewhere their value does not matter.
float head_of(const ModelSpec& m, int k) {
    return kDz * static_cast<float>(m.nlay - k) + 0.5f * kDz;
}

void write_model_files(const fs::path& dir, const ModelSpec& m) {
    const Flows f = make_flows(m);
    const int steps = m.steps > 0 ? m.steps : 1;
    const std::size_t layer = static_cast<std::size_t>(m.ncol) * m.nrow;
    open_binary(dir / "model.hds");
    for (int s = 1; s <= steps; ++s)
        for (int k = 1; k <= m.nlay; ++k) {
            const std::vector<float> heads(layer, head_of(m, k));
            arrayio::ulasav(heads, "            HEAD", s, 1, 10.0f * s, 10.0f * s, m.ncol, m.nrow, k,
                            kWorkUnit);
        }
    platform::units().close(kWorkUnit);
    open_binary(dir / "model.cbc");
    for (int s = 1; s <= steps; ++s) {
        if (m.steps > 0) arrayio::ubudsv(s, 1, "         STORAGE", kWorkUnit, f.zero, m.ncol, m.nrow, m.nlay, 0);
        arrayio::ubudsv(s, 1, "   CONSTANT HEAD", kWorkUnit, f.zero, m.ncol, m.nrow, m.nlay, 0);
        arrayio::ubudsv(s, 1, "FLOW RIGHT FACE ", kWorkUnit, f.right, m.ncol, m.nrow, m.nlay, 0);
        arrayio::ubudsv(s, 1, "FLOW FRONT FACE ", kWorkUnit, f.front, m.ncol, m.nrow, m.nlay, 0);
        if (m.nlay > 1)
            arrayio::ubudsv(s, 1, "FLOW LOWER FACE ", kWorkUnit, f.lower, m.ncol, m.nrow, m.nlay, 0);
    }
    platform::units().close(kWorkUnit);
    write_text(dir / "main.dat", main_data(m));
    std::string nam =
        "LIST            11  summary.pel\n"
        "MAIN            10  main.dat\n"
        "BUDGET          50  model.cbc\n"
        "HEAD(BINARY)    51  model.hds\n"
        "ENDPOINT        21  endpoint.txt\n"
        "PATHLINE        22  pathline.txt\n"
        "LOCATIONS       23  startloc.dat\n";
    if (m.steps > 0) nam += "CBF             24  model.cbf\n";
    write_text(dir / "run.nam", nam);

    // Starting locations spread over the grid by a fixed pseudo-random
    // sequence; the transient run takes the first 1000 of them.
    std::string loc;
    std::uint64_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
    };
    const int count = m.particles;
    for (int p = 0; p < count; ++p) {
        const int j = 1 + next(m.ncol), i = 1 + next(m.nrow), k = 1 + next(m.nlay);
        loc += std::to_string(j) + ' ' + std::to_string(i) + ' ' + std::to_string(k) +
               " 0.5 0.5 0.5\n";
    }
    write_text(dir / "startloc.dat", loc);
}

std::string question(const std::string& label, const std::string& answer) {
    return "@RESPONSE: HELP LABEL = " + label + "\n" + answer + "\n";
}

// Response file of a steady run: mode 1 endpoints, 2 pathline; a stop time
// of 0 for none.
std::string steady_responses(int mode, float stop_time) {
    std::string s = "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)] BATCH SILENT\n";
    s += question("4.2.1", "run.nam");
    if (stop_time > 0.0f) {
        s += question("2.1.41", "y");
        s += question("2.1.30", std::to_string(stop_time) + " 1.0");
    } else {
        s += question("2.1.41", "n");
    }
    s += question("2.1.6", std::to_string(mode));
    if (mode == 2) s += question("2.1.43", "n");
    s += question("2.1.9", "1");
    s += question("2.1.10", "1");
    s += question("2.1.11", "1");
    s += question("2.1.45", "n");
    s += question("3.1.4", "n");
    s += question("3.1.2", "n");
    s += question("3.1.3", "n");
    return s;
}

// Response file of the transient run: 1 builds the composite budget file,
// 2 reads the one built before.
std::string transient_responses(int flow_option) {
    std::string s = "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)] BATCH SILENT\n";
    s += question("4.2.1", "run.nam");
    s += question("2.1.2A", "1");
    s += question("2.1.2", "1 1");
    s += question("2.1.32", "0.0");
    s += question("2.1.42", "y");
    s += question("2.1.33", "5.0 1.0");
    s += question("2.1.3", std::to_string(flow_option));
    s += question("2.1.6", "1");
    s += question("2.1.9", "1");
    s += question("2.1.10", "1");
    s += question("2.1.11", "1");
    s += question("2.1.45", "n");
    s += question("3.1.4", "n");
    s += question("3.1.2", "n");
    s += question("3.1.3", "n");
    return s;
}

// ---------------------------------------------------------------------------
// Runs and measurements

struct RunResult {
    double seconds = 0;  // processor time
    double elapsed = 0;
    long peak_kb = 0;
};

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); }

// Processor time of this process so far.
double cpu_now() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

RunResult run_peltrak(const fs::path& dir, const std::string& responses) {
    std::cout.flush();
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        std::FILE* null = std::freopen("/dev/null", "r", stdin);
        (void)null;
        null = std::freopen("screen.txt", "w", stdout);
        ::execl(peltrak_path.c_str(), peltrak_path.c_str(), responses.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage ru{};
    if (::wait4(pid, &status, 0, &ru) != pid) throw std::runtime_error("wait4 failed");
    const auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("peltrak " + responses + " in " + dir.string() + " failed");
    return {seconds_of(ru.ru_utime) + seconds_of(ru.ru_stime),
            std::chrono::duration<double>(t1 - t0).count(), ru.ru_maxrss};
}

// Cells visited by all paths of a compact ENDPOINT file: the flow goes
// east, north and up, so a path visits |dJ| + |dI| + |dK| + 1 cells.
std::int64_t crossings_of(const fs::path& endpoint, const ModelSpec& m) {
    std::ifstream in(endpoint);
    std::string line;
    std::getline(in, line);  // header
    std::int64_t total = 0, records = 0;
    const std::int64_t layer = static_cast<std::int64_t>(m.ncol) * m.nrow;
    auto decode = [&](std::int64_t c, int& j, int& i, int& k) {
        k = static_cast<int>((c - 1) / layer) + 1;
        const std::int64_t r = c - (k - 1) * layer;
        i = static_cast<int>((r - 1) / m.ncol) + 1;
        j = static_cast<int>(r - (i - 1) * m.ncol);
    };
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::int64_t zone = 0, final_cell = 0, start_cell = 0;
        double skip = 0;
        w >> zone >> final_cell;
        for (int n = 0; n < 7; ++n) w >> skip;
        w >> start_cell;
        if (!w) throw std::runtime_error("unreadable ENDPOINT record: " + line);
        int jf, iff, kf, js, is, ks;
        decode(final_cell, jf, iff, kf);
        decode(start_cell, js, is, ks);
        total += std::abs(jf - js) + std::abs(iff - is) + std::abs(kf - ks) + 1;
        ++records;
    }
    if (records == 0) throw std::runtime_error("no ENDPOINT records in " + endpoint.string());
    return total;
}

// The bare arithmetic of `crossings` crossings, on a one-layer grid of
// the same cells.
double arithmetic_seconds(std::int64_t crossings) {
    constexpr int n = 1000;
    static const std::vector<float> qx(tracker::qx_size(n, n, 1), 2.0f),
        qy(tracker::qy_size(n, n, 1), 1.0f), qz(tracker::qz_size(n, n, 1), 0.0f);
    static const std::vector<float> xf = [] {
        std::vector<float> v(n);
        for (int j = 0; j < n; ++j) v[static_cast<std::size_t>(j)] = kDx * static_cast<float>(j + 1);
        return v;
    }();
    static const std::vector<float> yf = [] {
        std::vector<float> v(n);
        for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = kDx * static_cast<float>(n - i);
        return v;
    }();
    bench_support::CrossingGrid g;
    g.ncol = g.nrow = n;
    g.nlay = 1;
    g.dx = kDx;
    g.dz = kDz;
    g.porosity = kPorosity;
    g.qx = qx;
    g.qy = qy;
    g.qz = qz;
    g.xf = xf;
    g.yf = yf;
    const double t0 = cpu_now();
    std::int64_t done = 0;
    int p = 0;
    while (done < crossings) {
        // Paths from the south-west part of the grid, as long as the grid allows.
        const int j = 1 + (p * 7) % 300, i = n - (p * 13) % 300;
        ++p;
        done += bench_support::walk_crossings(g, j, i, 1, kDx * (static_cast<float>(j) - 0.5f),
                                              kDx * (static_cast<float>(n - i) + 0.5f), 0.5f * kDz,
                                              crossings - done);
    }
    return cpu_now() - t0;
}

// A plain read of the files and a plain write of `bytes` bytes.
double plain_copy_seconds(const std::vector<fs::path>& inputs, std::int64_t bytes, const fs::path& out) {
    std::vector<char> buffer(1 << 16);
    const double t0 = cpu_now();
    std::int64_t sum = 0;
    for (const fs::path& p : inputs) {
        std::FILE* f = std::fopen(p.c_str(), "rb");
        if (!f) throw std::runtime_error("cannot read " + p.string());
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
            sum += static_cast<unsigned char>(buffer[got - 1]);
        std::fclose(f);
    }
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + out.string());
    buffer[0] = static_cast<char>(sum);
    for (std::int64_t left = bytes; left > 0;) {
        const std::size_t k = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
        if (std::fwrite(buffer.data(), 1, k, f) != k) throw std::runtime_error("cannot write " + out.string());
        left -= static_cast<std::int64_t>(k);
    }
    std::fclose(f);
    const double s = cpu_now() - t0;
    fs::remove(out);
    return s;
}

struct Stats {
    std::vector<double> v;
    double mean() const {
        double s = 0;
        for (double x : v) s += x;
        return v.empty() ? 0 : s / static_cast<double>(v.size());
    }
    double median() const {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        if (s.empty()) return 0;
        return s.size() % 2 ? s[s.size() / 2] : 0.5 * (s[s.size() / 2 - 1] + s[s.size() / 2]);
    }
    double sd() const {
        if (v.size() < 2) return 0;
        const double m = mean();
        double s = 0;
        for (double x : v) s += (x - m) * (x - m);
        return std::sqrt(s / static_cast<double>(v.size() - 1));
    }
};

std::string fixed(double v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

std::int64_t file_bytes(const fs::path& p) { return static_cast<std::int64_t>(fs::file_size(p)); }

double load_average() {
    double l[3] = {0, 0, 0};
    return ::getloadavg(l, 3) > 0 ? l[0] : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 5;
    std::string only;
    fs::path base;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--repetitions" && a + 1 < argc) repetitions = std::max(1, std::atoi(argv[++a]));
        else if (arg == "--only" && a + 1 < argc) only = argv[++a];
        else if (arg == "--dir" && a + 1 < argc) base = argv[++a];
        else if (arg == "--peltrak" && a + 1 < argc) peltrak_path = argv[++a];
        else {
            std::cerr << "usage: wholerun_bench [--repetitions N] [--dir DIR] [--only NAME] [--peltrak PATH]\n";
            return 2;
        }
    }
    const bool own_dir = base.empty();
    if (own_dir) base = fs::temp_directory_path() / ("peltrak_wholerun_" + std::to_string(::getpid()));
    fs::create_directories(base);
    std::cout << "peltrak: " << peltrak_path << "\nmodels in " << base.string()
              << "\nload average at start: " << fixed(load_average(), 1) << "\n\n";

    const std::vector<ModelSpec> steady = {{"steady_1000x1000x1", 1000, 1000, 1, 0},
                                           {"steady_300x300x3", 300, 300, 3, 0}};
    const ModelSpec transient{"transient_300x300x3", 300, 300, 3, 20, 1000};
    const ModelSpec most{"steady_300x300x3_500000", 300, 300, 3, 0, 500000};
    auto wanted = [&](const std::string& name) { return only.empty() || name.find(only) != std::string::npos; };

    std::cout << "| case | cells | model files (MB) | crossings | run (s) | elapsed (s) | arithmetic (s) | "
                 "ratio | ns/crossing | peak memory (MB) |\n|---|---|---|---|---|---|---|---|---|---|\n";
    for (const ModelSpec& m : steady) {
        const fs::path dir = base / m.name;
        if (!wanted(m.name + " endpoint") && !wanted(m.name + " pathline")) continue;
        fs::create_directories(dir);
        write_model_files(dir, m);
        // Stopped after 2500 days, a path crosses about 36 cells.
        write_text(dir / "endpoint.rsp", steady_responses(1, 0.0f));
        write_text(dir / "pathline.rsp", steady_responses(2, 2500.0f));
        // The same paths without PATHLINE records: what the records cost.
        write_text(dir / "stopped.rsp", steady_responses(1, 2500.0f));
        const double model_mb =
            static_cast<double>(file_bytes(dir / "model.cbc") + file_bytes(dir / "model.hds") +
                                file_bytes(dir / "main.dat") + file_bytes(dir / "startloc.dat")) / 1e6;
        const std::int64_t cells = static_cast<std::int64_t>(m.ncol) * m.nrow * m.nlay;
        for (const std::string mode : {"endpoint", "pathline", "stopped"}) {
            const std::string name = m.name + " " + mode;
            if (!wanted(name)) continue;
            Stats run, elapsed, base_t, ratio;
            long peak = 0;
            std::int64_t crossings = 0;
            for (int r = 0; r < repetitions; ++r) {
                const RunResult rr = run_peltrak(dir, mode + ".rsp");
                crossings = crossings_of(dir / "endpoint.txt", m);
                const double b = arithmetic_seconds(crossings);
                run.v.push_back(rr.seconds);
                elapsed.v.push_back(rr.elapsed);
                base_t.v.push_back(b);
                ratio.v.push_back(rr.seconds / b);
                peak = std::max(peak, rr.peak_kb);
            }
            std::cout << "| " << name << " | " << cells << " | " << fixed(model_mb, 1) << " | "
                      << crossings << " | " << fixed(run.mean(), 3) << " ± " << fixed(run.sd(), 3)
                      << " | " << fixed(elapsed.mean(), 3) << " | " << fixed(base_t.mean(), 3) << " ± "
                      << fixed(base_t.sd(), 3) << " | " << fixed(ratio.median(), 2) << " (" << fixed(ratio.v.empty() ? 0 : *std::min_element(ratio.v.begin(), ratio.v.end()), 2) << "-" << fixed(ratio.v.empty() ? 0 : *std::max_element(ratio.v.begin(), ratio.v.end()), 2) << ") | "
                      << fixed(1e9 * run.mean() / static_cast<double>(crossings), 1) << " | "
                      << fixed(static_cast<double>(peak) / 1024.0, 1) << " |" << std::endl;
            if (mode == "pathline") fs::remove(dir / "pathline.txt");
        }
    }

    if (wanted(most.name)) {
        // The most particles a run takes: the memory it needs.
        const fs::path dir = base / most.name;
        fs::create_directories(dir);
        write_model_files(dir, most);
        write_text(dir / "endpoint.rsp", steady_responses(1, 1000.0f));
        const RunResult rr = run_peltrak(dir, "endpoint.rsp");
        std::cout << "\n| case | cells | particles | run (s) | peak memory (MB) |\n|---|---|---|---|---|\n"
                  << "| " << most.name << " endpoint, stopped after 1000 days | "
                  << static_cast<std::int64_t>(most.ncol) * most.nrow * most.nlay << " | "
                  << most.particles << " | " << fixed(rr.seconds, 3) << " | "
                  << fixed(static_cast<double>(rr.peak_kb) / 1024.0, 1) << " |" << std::endl;
    }

    if (wanted(transient.name)) {
        const fs::path dir = base / transient.name;
        fs::create_directories(dir);
        write_model_files(dir, transient);
        write_text(dir / "build.rsp", transient_responses(1));
        write_text(dir / "read.rsp", transient_responses(2));
        const std::vector<fs::path> inputs{dir / "model.cbc", dir / "model.hds"};
        const std::int64_t in_bytes = file_bytes(inputs[0]) + file_bytes(inputs[1]);
        Stats build, read, cbf, plain, ratio;
        long peak = 0;
        std::int64_t cbf_bytes = 0;
        for (int r = 0; r < repetitions; ++r) {
            fs::remove(dir / "model.cbf");
            const RunResult b = run_peltrak(dir, "build.rsp");
            cbf_bytes = file_bytes(dir / "model.cbf");
            const RunResult rd = run_peltrak(dir, "read.rsp");
            const double p = plain_copy_seconds(inputs, cbf_bytes, dir / "plain.out");
            build.v.push_back(b.seconds);
            read.v.push_back(rd.seconds);
            cbf.v.push_back(b.seconds - rd.seconds);
            plain.v.push_back(p);
            ratio.v.push_back((b.seconds - rd.seconds) / p);
            peak = std::max(peak, b.peak_kb);
        }
        std::cout << "\n| case | cells | input read (MB) | CBF written (MB) | build run (s) | run "
                     "reading the CBF (s) | CBF build (s) | plain read+write (s) | ratio | peak "
                     "memory (MB) |\n|---|---|---|---|---|---|---|---|---|---|\n";
        std::cout << "| " << transient.name << ", " << transient.steps << " steps | "
                  << static_cast<std::int64_t>(transient.ncol) * transient.nrow * transient.nlay
                  << " | " << fixed(static_cast<double>(in_bytes) / 1e6, 1) << " | "
                  << fixed(static_cast<double>(cbf_bytes) / 1e6, 1) << " | " << fixed(build.mean(), 3)
                  << " ± " << fixed(build.sd(), 3) << " | " << fixed(read.mean(), 3) << " ± "
                  << fixed(read.sd(), 3) << " | " << fixed(cbf.mean(), 3) << " ± "
                  << fixed(cbf.sd(), 3) << " | " << fixed(plain.mean(), 3) << " ± "
                  << fixed(plain.sd(), 3) << " | " << fixed(ratio.median(), 2) << " ("
                  << fixed(*std::min_element(ratio.v.begin(), ratio.v.end()), 2) << "-"
                  << fixed(*std::max_element(ratio.v.begin(), ratio.v.end()), 2) << ") | " << fixed(static_cast<double>(peak) / 1024.0, 1)
                  << " |" << std::endl;
    }
    std::cout << "\nload average at end: " << fixed(load_average(), 1) << "\n";
    if (own_dir) fs::remove_all(base);
    return 0;
}
