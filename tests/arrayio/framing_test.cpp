// Telling the two framings of the result files apart from a file's first
// bytes, and connecting a file in the framing it has.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arrayio/framing.hpp"
#include "expected_bytes.hpp"
#include "platform/units.hpp"
#include "support/model_files.hpp"
#include "support/test_support.hpp"

namespace {

using arrayio::Framing;
using expected_bytes::file_of;
using expected_bytes::Rec;

// The tests share this unit, so a file must be closed before the next one is connected.
constexpr int file_unit = 33;

class FramingTest : public testing_support::TempDirTest {
protected:
    // Writes the bytes to a file, connects it and returns the framing found. It uses EXPECT rather
    // than ASSERT because googletest's ASSERT macros work just in functions returning void. The
    // unit is closed at the end so that the case loop can call this again.
    Framing detected(const std::string& bytes) {
        testing_support::write_file("f.bin", bytes);
        EXPECT_EQ(arrayio::open_result_file(file_unit, "f.bin"), 0) << platform::units().last_error();
        const Framing f = arrayio::framing_of(file_unit);
        // The file is read from its start.
        EXPECT_EQ(platform::units().tell(file_unit), 0);
        platform::units().close(file_unit);
        return f;
    }
};

// In a file with markers the first four bytes are a length L, and the same number must stand again
// at offset 4 + L. The cases break one condition at a time; a file that fails any of them is taken
// as a raw stream.
TEST_F(FramingTest, FirstLengthMustAppearAgainAfterItsRecord) {
    struct Case {
        const char* name;
        std::string bytes;
        Framing framing;
    };
    // This header is 44 bytes long: four numbers of 4 bytes, 16 characters of text and three more
    // numbers. With markers the file therefore begins with 44, and 44 appears again at offset 48.
    const Rec header = Rec().i4(1).i4(1).r4(1.0f).r4(1.0f).text("            HEAD").i4(2).i4(1).i4(1);
    const Rec values = Rec().r4s({1.5f, 2.5f});
    // Two equal markers are not enough: zero and negative lengths match themselves and are still
    // refused.
    const Case cases[] = {
        {"empty file", "", Framing::stream},
        {"shorter than a marker", "\x04\x00\x00", Framing::stream},
        {"a marker and nothing else", Rec().i4(0).bytes, Framing::stream},
        {"zero length", Rec().i4(0).i4(0).bytes, Framing::stream},
        {"negative length", Rec().i4(-4).text("abcd").i4(-4).bytes, Framing::stream},
        // L = 4 needs 12 bytes; 11 are there.
        {"record one byte short", Rec().i4(4).text("abcd").text("\x04\x00\x00").bytes, Framing::stream},
        {"trailing marker differs", Rec().i4(4).text("abcd").i4(5).bytes, Framing::stream},
        {"one record", Rec().i4(4).text("abcd").i4(4).bytes, Framing::records},
        {"records of a head file", file_of({header, values}, true), Framing::records},
        // Raw: the first word is the time step 1, and the bytes at offset 5
        // are not 1 0 0 0.
        {"raw head file", file_of({header, values}, false), Framing::stream},
    };
    for (const Case& c : cases) EXPECT_EQ(detected(c.bytes), c.framing) << c.name;
}

// Checks the decision without a file. The arguments are the first bytes, the bytes where the
// trailing marker should be, and the file size. For L = 4 the size must be at least 4 + 4 + 4 =
// 12, so 11 is refused even with matching markers, as are an empty second span and a different
// number.
TEST_F(FramingTest, TheRuleOnItsBytes) {
    const Rec four = Rec().i4(4);
    // The span points into the record's own bytes and does not keep them alive. A temporary record
    // works below because it lasts until the end of the statement using it.
    const auto b = [](const Rec& r) {
        return std::span<const std::byte>(reinterpret_cast<const std::byte*>(r.bytes.data()), r.bytes.size());
    };
    EXPECT_EQ(arrayio::framing_from(b(four), b(four), 12), Framing::records);
    EXPECT_EQ(arrayio::framing_from(b(four), b(four), 11), Framing::stream);
    EXPECT_EQ(arrayio::framing_from(b(four), {}, 12), Framing::stream);
    EXPECT_EQ(arrayio::framing_from(b(four), b(Rec().i4(8)), 12), Framing::stream);
}

// Runs the detection on realistic contents, where chance could make a raw file look marked. The
// budget terms mix a list with an auxiliary value, a plain list and a full array of 2 x 1 x 2 = 4
// values.
TEST_F(FramingTest, WrittenFilesOfEveryKindAreToldApart) {
    // Head and budget files as the writers make them, in both framings; the
    // budget file begins with a compact term of every list type.
    testing_support::ModelResults m;
    m.ncol = 2;
    m.nrow = 1;
    m.nlay = 2;
    testing_support::StepResults s;
    s.heads = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    using Kind = testing_support::BudgetTerm::Kind;
    s.budget = {{"           WELLS", Kind::aux_list5, {}, {}, {{1, 1, 2, -3.0f, {1.0f}}}, {"IFACE"}},
                {"          DRAINS", Kind::list2, {}, {}, {{2, 1, 1, -1.0f}}},
                {"FLOW RIGHT FACE ", Kind::full, {1, 0, 2, 0}, {}, {}}};
    m.steps = {s};
    for (auto framing : {testing_support::Framing::records, testing_support::Framing::stream}) {
        // The file writers and the library each have their own Framing type, so the expected value
        // is converted by hand.
        const Framing want = framing == testing_support::Framing::records ? Framing::records : Framing::stream;
        testing_support::write_head_file("heads.bin", m, framing);
        testing_support::write_budget_file("budget.bin", m, framing);
        for (const char* name : {"heads.bin", "budget.bin"}) {
            // Stops the test if the file cannot be connected, since asking for the framing would
            // then have no file to look at.
            ASSERT_EQ(arrayio::open_result_file(file_unit, name), 0);
            EXPECT_EQ(arrayio::framing_of(file_unit), want) << name;
            platform::units().close(file_unit);
        }
    }
}

// The caller opens the file without saying how it is framed, and use_detected_framing settles that
// before the first read. In the first file 7 would be the length, needing 7 + 8 = 15 bytes; the
// file has 8, so it is a stream.
TEST_F(FramingTest, AFileOpenedByTheCallerIsConnectedAgainInItsFraming) {
    testing_support::write_file("f.bin", file_of({Rec().i4(7).i4(8)}, false));
    platform::units().open(file_unit, {"f.bin", platform::Status::old_file, platform::Form::unformatted});
    arrayio::use_detected_framing(file_unit);
    EXPECT_EQ(arrayio::framing_of(file_unit), Framing::stream);
    // Raw: the header passed over is exactly the bytes given.
    arrayio::skip_header_record(file_unit, 4);
    std::int32_t v = 0;
    platform::units().read_record(file_unit, std::as_writable_bytes(std::span<std::int32_t>(&v, 1)));
    EXPECT_EQ(v, 8);
    platform::units().close(file_unit);

    // The first record holds 12 bytes. Skipping just the 4 asked for would leave 8 as the next
    // number; skipping the whole record leads to 10.
    testing_support::write_file("g.bin", file_of({Rec().i4(7).i4(8).i4(9), Rec().i4(10)}, true));
    platform::units().open(file_unit, {"g.bin", platform::Status::old_file, platform::Form::unformatted});
    arrayio::use_detected_framing(file_unit);
    EXPECT_EQ(arrayio::framing_of(file_unit), Framing::records);
    // With markers a whole record is passed over, whatever its length.
    arrayio::skip_header_record(file_unit, 4);
    platform::units().read_record(file_unit, std::as_writable_bytes(std::span<std::int32_t>(&v, 1)));
    EXPECT_EQ(v, 10);
    platform::units().close(file_unit);
}

// A refused file must leave the unit free, so a caller can try another name on it.
TEST_F(FramingTest, MissingFileIsRefusedWithTheUnitTablesMessage) {
    EXPECT_NE(arrayio::open_result_file(file_unit, "absent.bin"), 0);
    EXPECT_NE(platform::units().last_error().find("absent.bin"), std::string::npos);
    EXPECT_FALSE(platform::units().is_connected(file_unit));
}

}  // namespace
