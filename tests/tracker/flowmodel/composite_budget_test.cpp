// The composite budget file: layout, round trip of every array, the stored
// range, the size question and the stops.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "flowfiles_fixture.hpp"
#include "tracker/flowmodel/composite_budget.hpp"
#include "tracker/flowmodel/flow_field.hpp"

namespace {

using namespace flowfiles_test;
using testing_support::catch_stop;

// The flow field and heads of one stored step, filled with values that
// differ in every element and every step.
struct Step {
    int ncol, nrow, nlay;
    std::vector<float> qx, qy, qz, qss, qsto, head;
    std::vector<std::int32_t> ibound;

    Step(int nc, int nr, int nl, float seed) : ncol(nc), nrow(nr), nlay(nl) {
        const std::size_t nodes = static_cast<std::size_t>(nc * nr * nl);
        auto fill = [&](std::vector<float>& v, std::size_t n, float base) {
            v.resize(n);
            for (std::size_t i = 0; i < n; ++i) v[i] = seed + base + 0.25f * static_cast<float>(i);
        };
        fill(qx, tracker::qx_size(nc, nr, nl), 1000.0f);
        fill(qy, tracker::qy_size(nc, nr, nl), 2000.0f);
        fill(qz, tracker::qz_size(nc, nr, nl), -3000.0f);
        fill(qss, nodes, 4000.0f);
        fill(qsto, nodes, -5000.0f);
        fill(head, nodes, 60.0f);
        // IBOUND words that are not small numbers, some of which would be
        // NaN or infinity taken as reals: they must come back bit for bit.
        const std::int32_t patterns[] = {-1, 0, 1, -1000, 1000, INT32_MIN, INT32_MAX,
                                         0x7F800000, 0x7FC00001, static_cast<std::int32_t>(0xFF800001u)};
        ibound.resize(nodes);
        for (std::size_t i = 0; i < nodes; ++i)
            ibound[i] = patterns[(i + static_cast<std::size_t>(seed)) % std::size(patterns)];
    }
    // The heads as read back: 0 in layers without stored heads.
    std::vector<float> stored_heads(const std::vector<std::int32_t>& laycon) const {
        std::vector<float> h = head;
        const std::size_t per_layer = static_cast<std::size_t>(ncol * nrow);
        for (int k = 0; k < nlay; ++k)
            if (laycon[static_cast<std::size_t>(k)] == 0)
                std::fill(h.begin() + static_cast<std::ptrdiff_t>(per_layer * k),
                          h.begin() + static_cast<std::ptrdiff_t>(per_layer * (k + 1)), 0.0f);
        return h;
    }
};

struct Read {
    int kstep = 0, ierr = -1, first = 0, last = 0, kper = 0, kstp = 0;
    float delt = 0, totim = 0;
};

class CompositeBudgetFile : public FlowFileTest {
protected:
    void open_cbf(int ncol, const std::string& name = "cbf.dat") {
        platform::OpenRequest req;
        req.name = name;
        req.status = platform::Status::unknown;
        req.form = platform::Form::unformatted;
        req.access = platform::Access::direct;
        req.record_length = tracker::cbf_record_length(ncol);
        platform::units().open(cbf_unit, req);
    }
    void make(const Step& s, const std::vector<std::int32_t>& laycon, int block, int kper, int kstp,
              float delt, float totim, int nstp, std::int64_t maxsiz = 15000000) {
        Step w = s;  // the flow field's views are of writable arrays
        tracker::makehq(tracker::FlowField{w.ncol, w.nrow, w.nlay, w.head, w.qx, w.qy, w.qz,
                                           w.ibound, w.qsto, w.qss},
                        laycon, block, cbf_unit, kper, kstp, delt, totim, nstp, maxsiz,
                        listing_unit);
    }
    // Reads into a Step-shaped set of arrays filled with garbage first.
    Read read(Step& into, std::vector<std::int32_t> nstp, int mode, Read in) {
        for (auto* v : {&into.qx, &into.qy, &into.qz, &into.qss, &into.qsto, &into.head})
            std::fill(v->begin(), v->end(), -7.0f);
        std::fill(into.ibound.begin(), into.ibound.end(), 77);
        tracker::readhq(tracker::FlowField{into.ncol, into.nrow, into.nlay, into.head, into.qx,
                                           into.qy, into.qz, into.ibound, into.qsto, into.qss},
                        cbf_unit, in.kstep, in.delt, in.totim, in.ierr, nstp,
                        static_cast<int>(nstp.size()), in.first, in.last, in.kper, in.kstp, mode,
                        listing_unit);
        return in;
    }
    Read heads_only(std::span<float> head, const Step& shape, std::vector<std::int32_t> nstp, int mode,
                    Read in) {
        tracker::cbfhed(head, shape.ncol, shape.nrow, shape.nlay, cbf_unit, in.kstep, in.ierr, nstp,
                        static_cast<int>(nstp.size()), in.first, in.last, in.kper, in.kstp, mode, listing_unit);
        return in;
    }
};

// 10 columns, 4 rows, 2 layers, one head layer: NREC 58, records of 44 bytes.
TEST_F(CompositeBudgetFile, WorkedExampleLayout) {
    const std::vector<std::int32_t> laycon{0, 1};
    EXPECT_EQ(tracker::cbf_head_layers(laycon, 2), 1);
    EXPECT_EQ(tracker::cbf_block_records(4, 2, 1), 58);
    EXPECT_EQ(tracker::cbf_file_bytes(10, 4, 2, 1, 1), 2640);
    open_cbf(10);
    Step s(10, 4, 2, 0.0f);
    make(s, laycon, 1, 1, 1, 2.0f, 2.0f, 3);
    tracker::cbf_write_counts(cbf_unit, 1, 1);
    platform::units().close(cbf_unit);
    EXPECT_EQ(std::filesystem::file_size("cbf.dat"), 2640u);

    open_cbf(10);
    make(s, laycon, 2, 1, 2, 3.0f, 5.0f, 3);
    tracker::cbf_write_counts(cbf_unit, 1, 2);
    platform::units().close(cbf_unit);
    EXPECT_EQ(std::filesystem::file_size("cbf.dat"), 44u * 119u);
    const std::string bytes = testing_support::read_file("cbf.dat");
    auto word = [&](std::size_t record, std::size_t w) {
        std::int32_t v;
        std::memcpy(&v, bytes.data() + (record - 1) * 44 + 4 * w, 4);
        return v;
    };
    auto real = [&](std::size_t record, std::size_t w) {
        float v;
        std::memcpy(&v, bytes.data() + (record - 1) * 44 + 4 * w, 4);
        return v;
    };
    EXPECT_EQ(word(1, 0), 1);
    EXPECT_EQ(word(1, 1), 2);
    // Block 2 begins at record 61: period 1, step 2, length 3, total time 5, 3 steps.
    EXPECT_EQ(word(61, 0), 1);
    EXPECT_EQ(word(61, 1), 2);
    EXPECT_EQ(real(61, 2), 3.0f);
    EXPECT_EQ(real(61, 3), 5.0f);
    EXPECT_EQ(word(61, 4), 3);
    // Its first data record is row 1 of QX, layer 1: 11 values.
    for (std::size_t j = 0; j < 11; ++j) EXPECT_EQ(real(62, j), s.qx[j]);
    // The last record of the file is the head row 4 of layer 2, then the layer number.
    for (std::size_t j = 0; j < 10; ++j) EXPECT_EQ(real(119, j), s.head[40 + 30 + j]);
    EXPECT_EQ(word(119, 10), 2);
}

// Cumulative steps 5 to 9 of a run of two periods of 4 and 6 steps.
class StoredRange : public CompositeBudgetFile {
protected:
    static constexpr int NC = 3, NR = 2, NL = 3;
    const std::vector<std::int32_t> nstp{4, 6};
    const std::vector<std::int32_t> laycon{1, 0, -1};
    std::vector<Step> steps;

    void SetUp() override {
        CompositeBudgetFile::SetUp();
        open_cbf(NC);
        for (int b = 1; b <= 5; ++b) {
            steps.emplace_back(NC, NR, NL, static_cast<float>(b));
            make(steps.back(), laycon, b, 2, b, 0.5f * b, 10.0f + b, 6);
        }
        tracker::cbf_write_counts(cbf_unit, 2, 5);
    }
};

TEST_F(StoredRange, EveryArrayComesBackFromItsBlock) {
    Step got(NC, NR, NL, 0.0f);
    Read r;
    r.kstep = 7;  // block 3: period 2, step 3
    r = read(got, nstp, 1, r);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.first, 5);
    EXPECT_EQ(r.last, 9);
    EXPECT_EQ(r.kper, 2);
    EXPECT_EQ(r.kstp, 3);
    EXPECT_EQ(r.delt, 1.5f);
    EXPECT_EQ(r.totim, 13.0f);
    const Step& want = steps[2];
    EXPECT_EQ(got.qx, want.qx);
    EXPECT_EQ(got.qy, want.qy);
    EXPECT_EQ(got.qz, want.qz);
    EXPECT_EQ(got.qss, want.qss);
    EXPECT_EQ(got.qsto, want.qsto);
    EXPECT_EQ(got.ibound, want.ibound);
    EXPECT_EQ(got.head, want.stored_heads(laycon));
    // Backward in time, then the last block.
    r.kstep = 5;
    r = read(got, nstp, 1, r);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(got.qx, steps[0].qx);
    EXPECT_EQ(got.ibound, steps[0].ibound);
    r.kstep = 9;
    r = read(got, nstp, 1, r);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(got.qz, steps[4].qz);
    EXPECT_EQ(got.head, steps[4].stored_heads(laycon));
    EXPECT_EQ(listing(), "");
}

TEST_F(StoredRange, ModeZeroGivesOnlyTheRange) {
    Step got(NC, NR, NL, 0.0f);
    const Read r = read(got, nstp, 0, Read{});
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.first, 5);
    EXPECT_EQ(r.last, 9);
    EXPECT_EQ(r.delt, 2.5f);  // from the header of the last block
    EXPECT_EQ(r.totim, 15.0f);
    EXPECT_EQ(got.qx, std::vector<float>(got.qx.size(), -7.0f));
}

TEST_F(StoredRange, StepsOutsideTheRangeGiveErrorOne) {
    Step got(NC, NR, NL, 0.0f);
    for (int k : {4, 10, 1}) {
        Read r;
        r.kstep = k;
        EXPECT_EQ(read(got, nstp, 1, r).ierr, 1) << "step " << k;
        std::vector<float> head(got.head.size());
        EXPECT_EQ(heads_only(head, got, nstp, 1, r).ierr, 1) << "step " << k;
    }
    // Mode 2: period 1, step 4 is cumulative step 4.
    Read r;
    r.kper = 1;
    r.kstp = 4;
    r = read(got, nstp, 2, r);
    EXPECT_EQ(r.ierr, 1);
    EXPECT_EQ(r.kstep, 4);
}

TEST_F(StoredRange, ModeTwoComputesTheStep) {
    Step got(NC, NR, NL, 0.0f);
    Read r;
    r.kper = 2;
    r.kstp = 4;
    r = read(got, nstp, 2, r);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.kstep, 8);
    EXPECT_EQ(got.qss, steps[3].qss);
}

TEST_F(StoredRange, HeadsOnly) {
    std::vector<float> head(static_cast<std::size_t>(NC * NR * NL), -7.0f);
    Step shape(NC, NR, NL, 0.0f);
    Read r;
    r.kstep = 8;
    r = heads_only(head, shape, nstp, 1, r);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.first, 5);
    EXPECT_EQ(r.last, 9);
    EXPECT_EQ(r.kper, 2);
    EXPECT_EQ(r.kstp, 4);
    EXPECT_EQ(head, steps[3].stored_heads(laycon));
    r = Read{};
    r.kper = 2;
    r.kstp = 1;
    r = heads_only(head, shape, nstp, 2, r);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.kstep, 5);
    EXPECT_EQ(head, steps[0].stored_heads(laycon));
}

// A file of periods of 4 and 6 steps holding (1,3), (1,4), (2,1), (2,2),
// read as if the periods had 3 and 6 steps.
TEST_F(CompositeBudgetFile, OtherStepsPerPeriodGiveErrorTwo) {
    const int kpers[] = {1, 1, 2, 2}, kstps[] = {3, 4, 1, 2};
    open_cbf(2);
    for (int b = 1; b <= 4; ++b)
        make(Step(2, 1, 1, 0.0f), {1}, b, kpers[b - 1], kstps[b - 1], 1.0f, 1.0f, 4);
    tracker::cbf_write_counts(cbf_unit, 1, 4);
    Step got(2, 1, 1, 0.0f);
    Read r;
    r.kper = 2;
    r.kstp = 1;  // cumulative step 4 with 3 steps in period 1: block 2, which is (1, 4)
    r = read(got, {3, 6}, 2, r);
    EXPECT_EQ(r.ierr, 2);
    EXPECT_EQ(r.first, 3);
    EXPECT_EQ(r.last, 5);
    std::vector<float> head(2);
    r = Read{};
    r.kper = 2;
    r.kstp = 1;
    EXPECT_EQ(heads_only(head, got, {3, 6}, 2, r).ierr, 2);
    // With 5 steps in period 1 the range is 3 to 7, but only 4 blocks are
    // there: step 7 is not stored.
    r = Read{};
    r.kstep = 7;
    r = read(got, {5, 6}, 1, r);
    EXPECT_EQ(r.ierr, 1);
    EXPECT_EQ(r.last, 7);
    // Read with the right steps the same step is found.
    r = Read{};
    r.kper = 2;
    r.kstp = 1;
    EXPECT_EQ(read(got, {4, 6}, 2, r).ierr, 0);
}

TEST_F(CompositeBudgetFile, NoHeadLayersGiveZeroHeads) {
    open_cbf(2);
    Step s(2, 2, 2, 3.0f);
    make(s, {0, 0}, 1, 1, 1, 1.0f, 1.0f, 1);
    tracker::cbf_write_counts(cbf_unit, 0, 1);
    // NREC = 2*(12 + 0 + 1) + 2 = 28; two columns take 12 bytes a row, but
    // the records are 20 bytes long to hold the block header.
    EXPECT_EQ(tracker::cbf_record_length(2), 20);
    EXPECT_EQ(std::filesystem::file_size("cbf.dat"), 20u * 30u);
    Step got(2, 2, 2, 0.0f);
    Read r;
    r.kstep = 1;
    r = read(got, {1}, 1, r);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(got.qy, s.qy);
    EXPECT_EQ(got.head, std::vector<float>(8, 0.0f));
}

// One column row in one layer: a head record holds one word more than the
// whole head array, which must not be overrun.
TEST_F(CompositeBudgetFile, OneRowOneLayerHeadsStayInTheirArray) {
    open_cbf(3);
    Step s(3, 1, 1, 2.0f);
    make(s, {1}, 1, 1, 1, 1.0f, 1.0f, 1);
    tracker::cbf_write_counts(cbf_unit, 1, 1);
    const float guard = 123.0f;
    std::vector<float> storage{-1.0f, -1.0f, -1.0f, guard};
    Read r;
    r.kstep = 1;
    r = heads_only(std::span<float>(storage).first(3), s, {1}, 1, r);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(std::vector<float>(storage.begin(), storage.begin() + 3), s.head);
    EXPECT_EQ(storage[3], guard);

    Step got(3, 1, 1, 0.0f);
    std::vector<float> heads{-1.0f, -1.0f, -1.0f, guard};
    std::vector<std::int32_t> one{1};
    tracker::readhq(tracker::FlowField{3, 1, 1, std::span<float>(heads).first(3), got.qx, got.qy,
                                       got.qz, got.ibound, got.qsto, got.qss},
                    cbf_unit, r.kstep, r.delt, r.totim, r.ierr, one, 1, r.first, r.last, r.kper,
                    r.kstp, 1, listing_unit);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(std::vector<float>(heads.begin(), heads.begin() + 3), s.head);
    EXPECT_EQ(heads[3], guard);
    EXPECT_EQ(got.ibound, s.ibound);
}

// A block whose records lie beyond 2^31 bytes: 1 x 1 x 1 grid, records of
// 20 bytes, 10 records a block; block 30000000 starts past byte 5.9E9.  The
// blocks between are never written (the file is sparse).
TEST_F(CompositeBudgetFile, BlockBeyondTwoGigabytes) {
    constexpr int far_block = 30000000;
    const std::int64_t limit = std::int64_t{1} << 40;
    open_cbf(1);
    Step first(1, 1, 1, 1.0f), far(1, 1, 1, 9.0f);
    make(first, {1}, 1, 1, 1, 1.0f, 1.0f, far_block, limit);
    make(far, {1}, far_block, 1, far_block, 2.0f, 3.0f, far_block, limit);
    tracker::cbf_write_counts(cbf_unit, 1, far_block);
    platform::units().flush_all();
    // Records of 20 bytes (the block header), NREC = 9: 20 * (10 * 3E7 + 1).
    EXPECT_EQ(std::filesystem::file_size("cbf.dat"), 6000000020u);
    Step got(1, 1, 1, 0.0f);
    Read r;
    r.kstep = far_block;
    r = read(got, {far_block}, 1, r);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.last, far_block);
    EXPECT_EQ(r.kstp, far_block);
    EXPECT_EQ(got.qx, far.qx);
    EXPECT_EQ(got.ibound, far.ibound);
    EXPECT_EQ(got.head, far.head);
}

TEST_F(CompositeBudgetFile, SizeLimitWhileWriting) {
    // 2640 bytes fit a limit of 2640 exactly; a limit one byte smaller stops.
    const std::vector<std::int32_t> laycon{0, 1};
    Step s(10, 4, 2, 0.0f);
    open_cbf(10);
    make(s, laycon, 1, 1, 1, 1.0f, 1.0f, 1, 2640);
    expect_program_stop(catch_stop([&] { make(s, laycon, 1, 1, 1, 1.0f, 1.0f, 1, 2639); }));
    const std::string message =
        " COMPOSITE BUDGET FILE WILL EXCEED SIZE LIMIT OF       2639 BYTES.\n"
        " SPECIFY A LARGER VALUE FOR <MAXSIZ> IN THE MAIN DATA FILE,\n"
        " OR, INCREASE DEFAULT VALUE OF <MAXSIZ> IN MAIN PROGRAM\n"
        "\n";
    EXPECT_EQ(screen(), message);
    EXPECT_EQ(listing(), message);
    EXPECT_FALSE(platform::units().is_connected(cbf_unit));
}

class CbfStops : public CompositeBudgetFile {
protected:
    // A one-block file of a 2 x 2 x 2 grid with both head layers.
    void write_good_file() {
        open_cbf(2);
        make(Step(2, 2, 2, 1.0f), {1, 1}, 1, 1, 1, 1.0f, 1.0f, 1);
        tracker::cbf_write_counts(cbf_unit, 2, 1);
    }
    void put_ints(std::int64_t record, std::vector<std::int32_t> words) {
        platform::RecordBuilder b;
        b.i4s(words);
        platform::units().write_direct(cbf_unit, record, b.bytes());
    }
    std::optional<platform::RunStop> read_step(bool heads_only_read) {
        return catch_stop([&] {
            Step got(2, 2, 2, 0.0f);
            Read r;
            r.kstep = 1;
            if (heads_only_read) heads_only(got.head, got, {1}, 1, r);
            else read(got, {1}, 1, r);
        });
    }
};

TEST_F(CbfStops, UnreadableCountsRecord) {
    testing_support::write_file("cbf.dat", "");
    open_cbf(2);
    // Both readers of the file put the reason on the screen and the listing.
    expect_program_stop(read_step(false));
    EXPECT_EQ(screen(), " ERROR READING COMPOSITE BUDGET FILE. STOP.\n");
    EXPECT_EQ(listing(), " ERROR READING COMPOSITE BUDGET FILE. STOP.\n");
    expect_program_stop(read_step(true));
    EXPECT_EQ(screen(), " ERROR READING COMPOSITE BUDGET FILE. STOP.\n");
    EXPECT_EQ(listing(), " ERROR READING COMPOSITE BUDGET FILE. STOP.\n"
                             " ERROR READING COMPOSITE BUDGET FILE. STOP.\n");
}

struct CorruptCase {
    const char* name;
    std::int64_t record;
    std::vector<std::int32_t> words;
    std::string message;
    friend void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }
};

class CbfCorrupt : public CbfStops, public ::testing::WithParamInterface<CorruptCase> {};

// Records of the one-block file (NREC 32): 1 counts, 2 header, 3-30 the
// arrays, 31-34 the head records (two heads, then the layer number).
TEST_P(CbfCorrupt, StopsWithMessageOnScreenAndListing) {
    write_good_file();
    put_ints(GetParam().record, GetParam().words);
    for (bool heads : {false, true}) {
        expect_program_stop(read_step(heads));
        EXPECT_EQ(screen(), GetParam().message);
        EXPECT_EQ(listing(), heads ? GetParam().message + GetParam().message : GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CbfCorrupt,
    ::testing::Values(
        CorruptCase{"HeadLayerZero", 31, {0, 0, 0},
                    " HEAD LAYER NUMBER 0 OUTSIDE 1 TO 2 IN COMPOSITE BUDGET FILE cbf.dat. STOP.\n"},
        CorruptCase{"HeadLayerPastGrid", 34, {0, 0, 3},
                    " HEAD LAYER NUMBER 3 OUTSIDE 1 TO 2 IN COMPOSITE BUDGET FILE cbf.dat. STOP.\n"},
        CorruptCase{"TooManyHeadLayers", 1, {3, 1},
                    " NUMBER OF HEAD LAYERS 3 OUTSIDE 0 TO 2 IN COMPOSITE BUDGET FILE cbf.dat. STOP.\n"},
        CorruptCase{"NegativeHeadLayers", 1, {-1, 1},
                    " NUMBER OF HEAD LAYERS -1 OUTSIDE 0 TO 2 IN COMPOSITE BUDGET FILE cbf.dat. STOP.\n"},
        CorruptCase{"NoBlocks", 1, {2, 0},
                    " NUMBER OF STORED TIME STEPS 0 BELOW 1 IN COMPOSITE BUDGET FILE cbf.dat. STOP.\n"},
        // The bit patterns of a quiet NaN and of +infinity as heads.
        CorruptCase{"HeadNotANumber", 31, {0x7FC00000, 0, 1},
                    " NON-FINITE VALUE IN WORD 1 OF RECORD 31 IN COMPOSITE BUDGET FILE cbf.dat. STOP.\n"},
        CorruptCase{"HeadInfinite", 32, {0, 0x7F800000, 1},
                    " NON-FINITE VALUE IN WORD 2 OF RECORD 32 IN COMPOSITE BUDGET FILE cbf.dat. STOP.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A flow that is not a finite number: the face-flow records come first
// (record 3 is the first row of QX, three words for two columns).
TEST_F(CbfStops, NonFiniteFlowIsRefused) {
    write_good_file();
    put_ints(3, {0, 0x7FC00000, 0});
    expect_program_stop(read_step(false));
    const std::string message =
        " NON-FINITE VALUE IN WORD 2 OF RECORD 3 IN COMPOSITE BUDGET FILE cbf.dat. STOP.\n";
    EXPECT_EQ(screen(), message);
    EXPECT_EQ(listing(), message);
}

TEST_F(CbfStops, FirstStoredStepAfterLast) {
    open_cbf(2);
    make(Step(2, 2, 2, 1.0f), {1, 1}, 1, 1, 2, 1.0f, 1.0f, 2);
    make(Step(2, 2, 2, 1.0f), {1, 1}, 2, 1, 1, 1.0f, 1.0f, 2);
    tracker::cbf_write_counts(cbf_unit, 2, 2);
    const auto stop = catch_stop([&] {
        Step got(2, 2, 2, 0.0f);
        read(got, {2}, 0, Read{});
    });
    expect_program_stop(stop);
    const std::string message =
        " FIRST STORED TIME STEP 2 COMES AFTER LAST STORED TIME STEP 1 IN COMPOSITE BUDGET FILE cbf.dat. STOP.\n";
    EXPECT_EQ(screen(), message);
    EXPECT_EQ(listing(), message);
}

TEST_F(CbfStops, HeaderOutsideTheTimeDiscretization) {
    // Period 2 in a run of one period: the cumulative-step computation stops.
    open_cbf(2);
    make(Step(2, 2, 2, 1.0f), {1, 1}, 1, 2, 1, 1.0f, 1.0f, 1);
    tracker::cbf_write_counts(cbf_unit, 2, 1);
    expect_program_stop(read_step(false));
    EXPECT_EQ(listing(), " ERROR COMPUTING TIME STEP NUMBER IN ROUTINE <GETSTP>. STOP.\n");
}

// The size question before a file is built.
class SizeQuestion : public FlowFileTest {};

const std::string question_tail =
    " \n"
    "  YOU CAN CONTINUE OR STOP NOW.\n"
    "  SELECT AN OPTION:\n"
    "       1 = CONTINUE\n"
    "       2 = STOP NOW, DO NOT GENERATE THE FILE\n";

TEST_F(SizeQuestion, WithinTheLimitNothingIsAsked) {
    // 63 x 8 x 2, both layers with heads, 13 steps: 256 * 1600 = 409600 bytes.
    const std::vector<std::int32_t> laycon{1, 1};
    EXPECT_EQ(tracker::cbf_file_bytes(63, 8, 2, 2, 13), 409600);
    std::int64_t maxsiz = 409600;
    int stop = -1;
    keyboard("2\n");
    tracker::cbfsiz(3, 15, laycon, 8, 63, 2, maxsiz, stop, listing_unit);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(maxsiz, 409600);
    EXPECT_EQ(screen(), "");
}

struct SizeCase {
    const char* name;
    int ncol, nrow, nlay;
    std::vector<std::int32_t> laycon;
    int first, last;
    std::int64_t maxsiz;
    std::string answer;
    int stop;
    std::int64_t maxsiz_after;
    std::string size_line;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class SizeAnswers : public SizeQuestion, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeAnswers, ShowsTheSizeAndTakesTheKeyboardAnswer) {
    const SizeCase& c = GetParam();
    keyboard(c.answer);
    std::int64_t maxsiz = c.maxsiz;
    int stop = -1;
    tracker::cbfsiz(c.first, c.last, c.laycon, c.nrow, c.ncol, c.nlay, maxsiz, stop, listing_unit);
    EXPECT_EQ(stop, c.stop);
    EXPECT_EQ(maxsiz, c.maxsiz_after);
    EXPECT_EQ(screen(), " THIS RUN WILL GENERATE A COMPOSITE BUDGET FILE THAT CONTAINS:\n" + c.size_line + question_tail);
    EXPECT_EQ(listing(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeAnswers,
    ::testing::Values(
        // 400 * 1024 bytes: 400.00 Kb.
        SizeCase{"KilobytesContinue", 63, 8, 2, {1, 1}, 3, 15, 409599, "1\n", 0, 409600,
                 "     409600 BYTES  (  400.00 Kb)\n"},
        // 511 x 3 x 1 without heads, 13 steps: 2048 * 300 = 600 * 1024 bytes: 0.59 Mb.
        SizeCase{"MegabytesStop", 511, 3, 1, {0}, 1, 13, 15000, "2\n", 1, 15000,
                 "     614400 BYTES  (    0.59 Mb)\n"},
        SizeCase{"OtherAnswerStops", 511, 3, 1, {0}, 1, 13, 15000, "  7\n", 1, 15000,
                 "     614400 BYTES  (    0.59 Mb)\n"},
        // 1000 x 1000 x 10, one head layer, 100 steps: NREC = 1000*62 + 10,
        // 4004 * (62011*100 + 1) = 24829208404 bytes, past 2^31; the limit
        // taken on is that 64-bit size, the bytes overflow their field.
        SizeCase{"BeyondTwoGigabytes", 1000, 1000, 10, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 100, 15000000, "1\n", 0,
                 24829208404, " ********** BYTES  (23678.98 Mb)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SizeQuestion, NonIntegerAnswerIsAnInputError) {
    keyboard("yes\n");
    std::int64_t maxsiz = 1;
    int stop = -1;
    const std::vector<std::int32_t> laycon{1};
    expect_input_error(catch_stop([&] { tracker::cbfsiz(1, 1, laycon, 1, 1, 1, maxsiz, stop, listing_unit); }));
}

TEST_F(SizeQuestion, EmptyRangeIsRefused) {
    std::int64_t maxsiz = 15000000;
    int stop = -1;
    const std::vector<std::int32_t> laycon{1};
    expect_program_stop(catch_stop([&] { tracker::cbfsiz(7, 5, laycon, 1, 1, 1, maxsiz, stop, listing_unit); }));
    const std::string message = " FIRST TIME STEP TO STORE (7) COMES AFTER THE LAST (5). STOP.\n";
    EXPECT_EQ(screen(), message);
    EXPECT_EQ(listing(), message);
}

}  // namespace
