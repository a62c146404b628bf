// WRITE to and READ from sequential text units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

using namespace platform;

namespace {

// Writes four records to a text file through unit 20, compares the file's exact text, then reopens
// it and reads the values back. The readers share one UnitLines, so each continues at the record
// after the previous reader's last, and the blocks must stay in the order of the writes.
class FormatUnits : public testing_support::TempDirTest {};

TEST_F(FormatUnits, WriteThenReadBack) {
    OpenRequest req;
    req.name = "rows.txt";
    req.status = Status::replace;
    units().open(20, req);
    auto f = Format::compile("(1X,I3,1P,2E12.4)");
    write_formatted(20, f, 1, 1.5, -2.25e-3);
    write_formatted(20, Format::compile("(I3/I3)"), 7, 8);
    std::vector<float> row{1.25f, 2.5f, 3.75f};
    write_formatted(20, Format::compile("(3F6.2)"), row);
    units().close(20);
    EXPECT_EQ(testing_support::read_file("rows.txt"),
              "   1  1.5000E+00 -2.2500E-03\n"
              "  7\n"
              "  8\n"
              "  1.25  2.50  3.75\n");

    // The name set earlier is kept; only the status changes.
    req.status = Status::old_file;
    units().open(20, req);
    UnitLines in(20);
    {
        FormattedReader r(f, in);
        EXPECT_EQ(r.i(), 1);
        EXPECT_EQ(r.r(), 1.5f);
        EXPECT_EQ(r.d(), -2.25e-3);
        r.finish();
    }
    {
        ListReader r(in);
        std::int32_t a = 0, b = 0;
        EXPECT_TRUE(r.i(a));
        EXPECT_TRUE(r.i(b));  // the second value comes from the next record
        // Checks values and order at once: 7 * 10 + 8 = 78.
        EXPECT_EQ(a * 10 + b, 78);
        r.finish();
    }
    {
        FormattedReader r(Format::compile("(3F6.2)"), in);
        std::vector<float> back(3);
        r.r(std::span<float>(back));
        r.finish();
        EXPECT_EQ(back, row);
    }
    // The earlier blocks used up one, two and one records, so this read finds none left.
    try {
        ListReader r(in);
        float v;
        r.r(v);
        FAIL();
    } catch (const EndOfFile& e) {
        EXPECT_EQ(std::string(e.what()), "end of file on " + in.describe());
        EXPECT_NE(in.describe().find("unit 20"), std::string::npos);
    }
    units().close(20);
}

}  // namespace
