// The starting-locations reader on an arbitrary file (a locations file or,
// by its first line, an ENDPOINT file).  A steady run on a 4 x 3 x 2 grid
// with uniform layers and a confining bed, room for 8 particles; byte 0
// selects the tracking direction (bit 0) and dries one cell (bit 1).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/units.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/engine/starting_locations.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/run_state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int sel = data[0];
    constexpr int ncol = 4, nrow = 3, nlay = 2, npart = 8;
    constexpr int listing = 97, locations = 96, scratch = 95, cbf = 90;
    constexpr float hnoflo = 999.0f, hdry = -888.0f;
    fuzz::fresh_run();
    fuzz::write_file("locs.dat", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    // A fresh run that leaves the master array alone: clearing it (these
    // readers do not use it) would cost most of the time of a run.
    tracker::RunContext run(tracker::MasterArray::as_left);
    auto& d = run.idat1;
    d.ncol = ncol;
    d.nrow = nrow;
    d.nlay = nlay;
    d.ncbl = 1;
    d.igrid = 1;
    d.nzdim = nlay;
    d.npartmax = npart;
    d.iuloc = locations;
    d.iulist = listing;
    d.iuscr = scratch;
    d.iucbf = cbf;
    d.isteady = 1;
    d.nper = 1;
    auto& u = platform::units();
    u.open(listing, {"summary.pel", platform::Status::replace});
    u.open(locations, {"locs.dat", platform::Status::old_file});
    tracker::ParticleScratch records;

    const std::vector<float> xf{10, 20, 30, 40}, yf{30, 20, 10}, ztop{100, 40}, zbot{50, 0};
    const std::vector<std::int32_t> laycon{0, 0}, ncon{1, 0};
    std::vector<float> head(ncol * nrow * nlay, 75.0f);
    tracker::GridGeometry grid;
    grid.IGRID = d.igrid;
    grid.NCOL = d.ncol;
    grid.NROW = d.nrow;
    grid.NLAY = d.nlay;
    grid.NLAYCB = d.nlay + d.ncbl;
    grid.LENZ = d.nzdim;
    grid.LAYCON = laycon;
    grid.NCON = ncon;
    grid.ZTOP = ztop;
    grid.ZBOT = zbot;
    grid.XF = xf;
    grid.YF = yf;
    if (sel & 2) head[5] = hdry;
    std::vector<float> perlen{2.0f}, tsmult{1.0f};
    std::vector<std::int32_t> nstp{2};
    std::vector<std::int32_t> jp(npart), ip(npart), kp(npart), cell(npart);
    std::vector<float> xp(npart), yp(npart), zp(npart), zlp(npart), slot(npart);
    tracker::ParticleArrays particles{xp, yp, zp, zlp, slot, jp, ip, kp, cell};
    fuzz::guarded([&] {
        int count = 0;
        tracker::LocationOptions options;
        options.direction = sel & 1;
        options.NPARTMAX = d.npartmax;
        options.steady = d.isteady;
        options.steps = {perlen, nstp, tsmult, d.nper};
        options.locations_unit = locations;
        options.listing_unit = listing;
        options.cbf_unit = d.iucbf;
        tracker::read_starting_locations(count, options, grid, {head, hnoflo, hdry}, particles,
                                         records);
    });
    return 0;
}
