// Cell crossings per second of flolin on a 200 x 200 x 10 grid, beside a
// baseline loop that does only the arithmetic of one crossing (three exit
// times with their logarithms and one exponential move) on the same data.
//
//   BM_Baseline            arithmetic only, per crossing
//   BM_Flolin/uniform      uniform flow, no PATHLINE output
//   BM_Flolin/linear       face flows alternating by face (a logarithm and an
//                          exponential per axis in every cell)
//   BM_FlolinPathline      uniform flow, PATHLINE records in compact text
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "crossing_arithmetic.hpp"
#include "platform/units.hpp"
#include "tracker/engine/cell_tracking.hpp"
#include "tracker/flowmodel/flow_field.hpp"

namespace {

constexpr int NCOL = 200, NROW = 200, NLAY = 10;
constexpr float DX = 10.0f, DZ = 10.0f, POR = 0.25f;
constexpr int kParticles = 100;
constexpr int kPathlineUnit = 92;

struct Field {
    std::vector<std::int32_t> laycon, ncon, ibound, start;
    std::vector<float> ztop, zbot, xf, yf, delr, delc, por, head, qx, qy, qz, qss, qsto;
    std::vector<tracker::CellFlow> velocities;
    tracker::GridGeometry g;
    tracker::FlowFieldView f;

    // Flow towards +x and +y (towards row 1), twice as fast along x.  With
    // `linear` every second face carries 1.5 times the flow, so that the
    // velocity varies across every cell.
    explicit Field(bool linear) {
        laycon.assign(NLAY, 0);
        ncon.assign(NLAY, 0);
        for (int k = 0; k < NLAY; ++k) {
            ztop.push_back(100.0f - DZ * k);
            zbot.push_back(100.0f - DZ * (k + 1));
        }
        delr.assign(NCOL, DX);
        delc.assign(NROW, DX);
        for (int j = 0; j < NCOL; ++j) xf.push_back(DX * (j + 1));
        for (int i = 0; i < NROW; ++i) yf.push_back(DX * (NROW - i));
        const std::size_t nodes = static_cast<std::size_t>(NCOL) * NROW * NLAY;
        ibound.assign(nodes, 1);
        head.assign(nodes, 0.0f);
        por.assign(nodes, POR);
        qss.assign(nodes, 0.0f);
        qsto.assign(nodes, 0.0f);
        qx.assign(tracker::qx_size(NCOL, NROW, NLAY), 0.0f);
        qy.assign(tracker::qy_size(NCOL, NROW, NLAY), 0.0f);
        qz.assign(tracker::qz_size(NCOL, NROW, NLAY), 0.0f);
        for (int k = 1; k <= NLAY; ++k)
            for (int i = 1; i <= NROW; ++i)
                for (int j = 1; j <= NCOL + 1; ++j)
                    qx[tracker::qx_at(j, i, k, NCOL, NROW)] = (linear && j % 2 == 0) ? 3.0f : 2.0f;
        for (int k = 1; k <= NLAY; ++k)
            for (int i = 1; i <= NROW + 1; ++i)
                for (int j = 1; j <= NCOL; ++j)
                    qy[tracker::qy_at(j, i, k, NCOL, NROW)] = (linear && i % 2 == 0) ? 1.5f : 1.0f;
        if (linear) {
            // A slight upward flow that varies from bottom to top of each cell.
            for (int k = 1; k <= NLAY + 1; ++k)
                for (int i = 1; i <= NROW; ++i)
                    for (int j = 1; j <= NCOL; ++j)
                        qz[tracker::qz_at(j, i, k, NCOL, NROW)] = k % 2 == 0 ? 0.002f : 0.003f;
        }
        start.assign(kParticles, 0);
        g.IGRID = 1;
        g.NCOL = NCOL;
        g.NROW = NROW;
        g.NLAY = NLAY;
        g.NLAYCB = NLAY;
        g.LENZ = NLAY;
        g.LAYCON = laycon;
        g.NCON = ncon;
        g.ZBOT = zbot;
        g.ZTOP = ztop;
        g.XF = xf;
        g.YF = yf;
        g.DELR = delr;
        g.DELC = delc;
        g.POROSITY = por;
        f.IBOUND = ibound;
        f.HEAD = head;
        f.QX = qx;
        f.QY = qy;
        f.QZ = qz;
        f.QSS = qss;
        f.QSTO = qsto;
        f.HDRY = -1.0E20f;
        // As a run does once per time step.
        tracker::face_velocities(g, f, velocities);
        f.CELLS = velocities;
    }
};

// Start positions: column 1, spread over the rows and layers.
tracker::ParticleState start_of(int n) {
    tracker::ParticleState p;
    p.particle = n + 1;
    p.J = 1;
    p.I = NROW - (n * 37) % NROW;
    p.K = 1 + n % NLAY;
    p.x = 0.5f * DX;
    p.y = DX * static_cast<float>(NROW - p.I) + 0.3f * DX;
    p.zl = 0.5f;
    return p;
}

// Cells a particle visited (it moves monotonically towards +x and +y).
std::int64_t cells_visited(const tracker::ParticleState& s, const tracker::ParticleState& e) {
    return (e.J - s.J) + (s.I - e.I) + std::abs(e.K - s.K) + 1;
}

void run_flolin(benchmark::State& state, const Field& field, const tracker::TrackOptions& o) {
    std::vector<std::int32_t> start(kParticles, 0);
    std::int64_t crossings = 0;
    for (auto _ : state) {
        if (o.output_mode == 1) platform::units().rewind(kPathlineUnit);
        for (int n = 0; n < kParticles; ++n) {
            tracker::ParticleState p = start_of(n);
            const tracker::ParticleState s = p;
            const int r = tracker::flolin(p, 1.0E29f, field.g, field.f, o, start);
            benchmark::DoNotOptimize(r);
            crossings += cells_visited(s, p);
        }
    }
    state.counters["crossings"] =
        benchmark::Counter(static_cast<double>(crossings), benchmark::Counter::kIsRate);
    state.counters["per_particle"] =
        static_cast<double>(crossings) / (static_cast<double>(state.iterations()) * kParticles);
}

tracker::TrackOptions options() {
    tracker::TrackOptions o;
    o.steady = 1;
    o.pathline_unit = kPathlineUnit;
    o.listing_unit = 97;
    return o;
}

void BM_Flolin(benchmark::State& state) {
    static const Field uniform(false), linear(true);
    run_flolin(state, state.range(0) == 0 ? uniform : linear, options());
}
BENCHMARK(BM_Flolin)->Arg(0)->Arg(1)->ArgNames({"linear"});

void BM_FlolinPathline(benchmark::State& state) {
    static const Field uniform(false);
    const auto path = std::filesystem::temp_directory_path() / "flolin_bench_pathline.txt";
    platform::units().open(kPathlineUnit, {path.string(), platform::Status::replace,
                                           platform::Form::formatted,
                                           platform::Access::sequential});
    tracker::TrackOptions o = options();
    o.output_mode = 1;
    o.particle_format = 1;
    run_flolin(state, uniform, o);
    platform::units().close(kPathlineUnit);
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_FlolinPathline);

// The arithmetic of one crossing per cell along the same paths: the face
// velocities of the cell from the same arrays (the high face taken 1.5 times
// larger so that every axis has a gradient), three exit times with their
// logarithms, the smallest, and one exponential move.
void BM_Baseline(benchmark::State& state) {
    static const Field field(false);
    bench_support::CrossingGrid grid;
    grid.ncol = NCOL;
    grid.nrow = NROW;
    grid.nlay = NLAY;
    grid.dx = DX;
    grid.dz = DZ;
    grid.porosity = POR;
    grid.qx = field.qx;
    grid.qy = field.qy;
    grid.qz = field.qz;
    grid.xf = field.xf;
    grid.yf = field.yf;
    std::int64_t crossings = 0;
    for (auto _ : state) {
        for (int n = 0; n < kParticles; ++n) {
            const tracker::ParticleState p = start_of(n);
            crossings += bench_support::walk_crossings(grid, p.J, p.I, p.K, p.x, p.y, 0.5f * DZ,
                                                       INT64_MAX);
        }
    }
    state.counters["crossings"] =
        benchmark::Counter(static_cast<double>(crossings), benchmark::Counter::kIsRate);
    state.counters["per_particle"] =
        static_cast<double>(crossings) / (static_cast<double>(state.iterations()) * kParticles);
}
BENCHMARK(BM_Baseline);

}  // namespace

BENCHMARK_MAIN();
