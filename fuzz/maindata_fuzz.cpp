// The main data file after record 1 (options line, records 3 to 12) on
// arbitrary text.  Byte 0 selects the grid: bit 0 uniform layers (IGRID 1),
// bit 1 a confining bed under layer 1, bit 2 a steady run, bit 3 one row
// (a cross section may then be asked for).  3 columns, 2 rows, 2 layers,
// 2 stress periods.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/main_data.hpp"
#include "tracker/base/run_state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int sel = data[0];
    fuzz::fresh_run();
    fuzz::write_file("main.dat", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    constexpr int in = 10, listing = 97;
    // A fresh run that leaves the master array alone: clearing it (these
    // readers do not use it) would cost most of the time of a run.
    tracker::RunContext run(tracker::MasterArray::as_left);
    tracker::Idat1& d = run.idat1;
    d.ncol = 3;
    d.nrow = (sel & 8) ? 1 : 2;
    d.nlay = 2;
    d.ncbl = (sel & 2) ? 1 : 0;
    d.igrid = (sel & 1) ? 1 : 0;
    d.nlaycb = d.nlay + d.ncbl;
    d.ncolp1 = d.ncol + 1;
    d.nrowp1 = d.nrow + 1;
    d.nlayp1 = d.nlay + 1;
    d.isteady = (sel & 4) ? 1 : 0;
    d.nper = d.isteady ? 1 : 2;
    d.iumain = in;
    d.iulist = listing;
    d.ibatch = 1;
    const std::size_t nodes = static_cast<std::size_t>(d.ncol) * d.nrow * d.nlay;
    const std::size_t nz = d.igrid == 1 ? static_cast<std::size_t>(d.nlay) : nodes;
    d.nzdim = static_cast<int>(nz);

    auto& u = platform::units();
    u.open(listing, {"summary.pel", platform::Status::replace});
    u.open(in, {"main.dat", platform::Status::old_file});

    std::vector<std::int32_t> laycon(d.nlay), ncon(d.nlay), ibound(nodes), zone(nodes), nstp(d.nper);
    std::vector<float> delr(d.ncol), delc(d.nrow), xf(d.ncol), yf(d.nrow), delz(d.nlay),
        delzcb(d.nlay), ztop(nz), zbot(nz), poro(static_cast<std::size_t>(d.ncol) * d.nrow * d.nlaycb),
        perlen(d.nper), tsmult(d.nper);
    tracker::MainDataArrays arrays{laycon, ncon, delr, delc, xf, yf, delz, delzcb,
                                   ztop, zbot, ibound, zone, poro, perlen, nstp, tsmult};
    fuzz::guarded([&] {
        tracker::mdhead(run.idat1, listing);
        int xsection = 0, format = 0;
        tracker::mdopts(in, listing, d.nrow, xsection, format);
        float t0 = 0.0f;
        tracker::mdread(run.idat1, in, listing, xsection, arrays, t0);
        int first = 0, last = 0;
        tracker::mdrange(in, listing, nstp, d.nper, first, last);
    });
    return 0;
}
