// The tracker's head and budget readers on files connected in the framing
// their first bytes show (as the name file connects them): damaged files of
// either framing stop the run with a message, never a wrong read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arrayio/framing.hpp"
#include "flowfiles_fixture.hpp"
#include "tracker/flowmodel/result_readers.hpp"

namespace {

using namespace flowfiles_test;
using testing_support::catch_stop;

// A budget term therefore has 2 * 1 * 2 = 4 values, and a head layer 2.
constexpr int NC = 2, NR = 1, NL = 2, NODES = NC * NR * NL;

std::string bytes_of(const platform::RecordBuilder& b) {
    const auto s = b.bytes();
    // The size is passed explicitly because the records contain zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// A record between length markers (`trail` differs from the length when
// it lies).
std::string marked(const platform::RecordBuilder& b, std::int32_t lead = -1, std::int32_t trail = -1) {
    // A negative marker argument stands for the true length. For an 8-byte body, the defaults
    // write 8 before and after it, while marked(row, 9, 9) writes markers that agree with each
    // other but not with the body.
    const std::string body = bytes_of(b);
    const auto n = static_cast<std::int32_t>(body.size());
    platform::RecordBuilder l, t;
    l.i4(lead < 0 ? n : lead);
    t.i4(trail < 0 ? n : trail);
    return bytes_of(l) + body + bytes_of(t);
}

platform::RecordBuilder layer_header(int ncol, int nrow) {
    platform::RecordBuilder b;
    // These fields add up to 16 + 16 + 12 = 44 bytes, the true marker value of a head header.
    b.i4(1).i4(1).r4(1.0f).r4(1.0f).text("            HEAD", 16).i4(ncol).i4(nrow).i4(1);
    return b;
}

struct Damaged {
    const char* name;
    // Failure output shows the case name through this, instead of the raw bytes of the binary
    // file.
    friend void PrintTo(const Damaged& c, std::ostream* os) { *os << c.name; }
    bool heads;         // read with getlay, else rdbudg
    std::string file;
    std::string listing;  // the stop message; empty: an input-layer report
};

class DamagedFile : public FlowFileTest, public ::testing::WithParamInterface<Damaged> {};

TEST_P(DamagedFile, StopsWithAMessage) {
    const Damaged& c = GetParam();
    testing_support::write_file("f.bin", c.file);
    const int unit = c.heads ? head_unit : budget_unit;
    // The framing is settled here from the start of the file, so each case keeps its first record
    // intact and puts the damage later. The assertion makes sure that a stop comes from the reader
    // and not from the opening.
    ASSERT_EQ(arrayio::open_result_file(unit, "f.bin"), 0);
    // The last 4 floats lie outside the spans given to the readers and keep the mark -7 unless
    // something writes past the end.
    std::vector<float> buff(NODES + 4, -7.0f);
    const auto stop = catch_stop([&] {
        if (c.heads) {
            tracker::LayerHeader h;
            int iend = 0;
            for (;;) {
                // A negative unit number tells getlay to read the file as binary.
                tracker::getlay(std::span<float>(buff).first(NC * NR), h, "HEAD", NC, NR, -unit,
                                listing_unit, iend);
                // A reader that misses the damage leaves the loop at the end of the file; no stop
                // is then recorded and the checks below fail.
                if (iend == 1) break;
            }
        } else {
            std::string text;
            for (;;) {
                tracker::rdbudg(std::span<float>(buff).first(NODES), text, NC, NR, NL, unit, listing_unit, 1, 1);
                if (text == tracker::end_data_text) break;
            }
        }
    });
    if (c.listing.empty()) {
        expect_input_error(stop);
    } else {
        expect_program_stop(stop);
        EXPECT_EQ(listing(), c.listing);
    }
    for (std::size_t k = NODES; k < buff.size(); ++k) EXPECT_EQ(buff[k], -7.0f);
}

const std::string budget_header_error = " ERROR READING BUDGET HEADER RECORD ON UNIT  30 STOP.\n";
const std::string head_header_error = " ERROR READING HEADER RECORD IN UNFORMATTED HEAD FILE. STOP.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::ValuesIn([] {
        std::vector<Damaged> v;
        const auto full = budget_header(1, 1, "         STORAGE", NC, NR, NL);
        const auto values = reals({1, 2, 3, 4});
        const auto head = layer_header(NC, NR);
        const auto row = reals({5, 6});
        // Raw streams.
        v.push_back({"StreamCutInsideABudgetHeader", false,
                     bytes_of(full) + bytes_of(values) + bytes_of(full).substr(0, 20), budget_header_error});
        // The header is whole, but only 12 of the 16 value bytes follow, so the fourth float is
        // absent. Failures among values come from the input layer and are expected without a
        // listing text.
        v.push_back({"StreamCutInsideBudgetValues", false, bytes_of(full) + bytes_of(values).substr(0, 12), ""});
        // A 4 x 1 x 1 grid also has 4 values, so the length of the data fits and only the
        // comparison of dimensions can reject the file.
        v.push_back({"StreamBudgetHeaderOfAnotherGrid", false,
                     bytes_of(budget_header(1, 1, "         STORAGE", 4, 1, 1)) + bytes_of(values),
                     " INCONSISTENT GRID DIMENSIONS IN BUDGET HEADER RECORD.\n"
                     " FILE CONTAINED (NROW,NCOL,NLAY) = (   1,   4,   1)\n STOP.\n"});
        // The first layer is complete and is read normally; the second call finds 30 of the 44
        // header bytes.
        v.push_back({"StreamCutInsideAHeadHeader", true,
                     bytes_of(head) + bytes_of(row) + bytes_of(head).substr(0, 30), head_header_error});
        // Six of 8 bytes end the file in the middle of the second float.
        v.push_back({"StreamCutInsideHeadValues", true, bytes_of(head) + bytes_of(row).substr(0, 6), ""});
        v.push_back({"StreamHeadHeaderOfAnotherGrid", true, bytes_of(layer_header(1, 2)) + bytes_of(row),
                     " INCONSISTENT DIMENSIONS IN HEAD FILE. STOP.\n"});
        // Record markers: the first record is framed right, a later marker
        // lies.
        v.push_back({"BudgetHeaderMarkerLies", false,
                     marked(full) + marked(values) + marked(full, 36, 40) + marked(values), budget_header_error});
        // The negative layer count makes rdbudg go on to the second header, whose 16 bytes are
        // closed by a marker saying 12. The message therefore names the secondary header.
        v.push_back({"SecondHeaderMarkerLies", false,
                     marked(budget_header(1, 1, "           WELLS", NC, NR, -NL)) + marked(second_header(2), 16, 12) +
                         marked(ints({0})),
                     " ERROR READING SECONDARY BUDGET HEADER RECORD ON UNIT  30 STOP.\n"});
        v.push_back({"BudgetValuesMarkerLies", false, marked(full) + marked(values, 16, 20), ""});
        v.push_back({"HeadHeaderMarkerLies", true, marked(head) + marked(row) + marked(head, 44, 45) + marked(row),
                     head_header_error});
        // Both markers say 9 around 8 bytes of values, so comparing the markers with each other
        // would not show the damage.
        v.push_back({"HeadValuesMarkerLies", true, marked(head) + marked(row, 9, 9) + marked(row), ""});
        v.push_back({"MarkedHeadHeaderOfAnotherGrid", true, marked(layer_header(1, 2)) + marked(row),
                     " INCONSISTENT DIMENSIONS IN HEAD FILE. STOP.\n"});
        return v;
    }()),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
