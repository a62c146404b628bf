// The particle attribute table and its four allocators.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/particles/attribute_table.hpp"
#include "converter/particles/coverages.hpp"
#include "particle_files_fixture.hpp"

namespace particle_files_testing {
namespace {

using converter::particles::AttributeTable;

// Checks the bounds of the attribute table and the way four allocators reserve room inside one
// large master array. An allocator takes the next free index ISUM, hands it back as the start
// LCATRB and moves ISUM past the table, so the words in use are ISUM - 1. That number is held
// against the array length LENX, and the return value is 0 when the table fits and 1 when it does
// not. The tests start from ISUM 31, so 30 words are already taken. Listing and console text are
// compared character by character, so the blanks built by the helpers matter.
const std::string rule = std::string(10, ' ') + std::string(85, '-') + "\n";
// The count must not be negative, because the cast would turn it into a huge unsigned length.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(AttributeTableLayout, ColumnByColumnAndBounded) {
    // Twelve words are exactly what 3 rows by 4 columns need, so the last cell (3, 4) is the last
    // word.
    std::vector<float> words(3 * 4, 0.0f);
    AttributeTable t(words, 3, 4);
    t.at(2, 3) = 7.0f;  // word (3-1)*3 + (2-1)
    EXPECT_EQ(words[7], 7.0f);
    EXPECT_TRUE(t.has_row(3));
    // Row 4 has to be refused by its own check. Its computed offset for column 1 would be 3, which
    // lies inside the buffer and belongs to row 1 of column 2.
    EXPECT_FALSE(t.has_row(4));
    EXPECT_FALSE(t.has_row(0));
    EXPECT_THROW(t.at(4, 1), std::out_of_range);
    EXPECT_THROW(t.at(1, 5), std::out_of_range);
    EXPECT_THROW(t.at(0, 1), std::out_of_range);
    // One word less than 3 * 4, so the constructor must throw before any cell is touched.
    std::vector<float> small(11);
    EXPECT_THROW(AttributeTable(small, 3, 4), std::invalid_argument);
}

class AllocatorTest : public ParticleFilesTest {};

TEST_F(AllocatorTest, LnsallListingAndReservation) {
    std::int64_t isum = 31, lcatrb = 0;
    // 70 attributes for 100000 particles take 7000000 words, so ISUM goes from 31 to 7000031 and
    // the listing reports 7000030 words used.
    EXPECT_EQ(converter::lnsall(lu, 20000000, 70, 100000, isum, lcatrb), 0);
    EXPECT_EQ(lcatrb, 31);
    EXPECT_EQ(isum, 7000031);
    const std::string expected =
        "\n\n" + rule + blanks(40) + "PATHLINE GIS OUTPUT PACKAGE\n" + rule + blanks(30) +
        "VERSION 1.00, DECEMBER 2026\n" + blanks(10) + std::string(85, '*') + "\n" + rule + blanks(47) +
        "ALLOCATION MODULE\n" + blanks(10) + std::string(85, '=') + "\n\n\n" + rule + blanks(40) +
        "PARTICLE PATHLINE ALLOCATION\n" + rule +
        "            100000 MAXIMUM NUMBER OF PARTICLES IN PATHLINE COVERAGE\n"
        "                70 MAXIMUM NUMBER OF ATTRIBUTES FOR EACH ARC IN PATHLINE COVERAGE\n"
        "           7000000 ELEMENTS IN COMMON BLOCK ARRAY USED FOR PATHLINE ARC PACKAGE\n"
        "           7000030 ELEMENTS OF COMMON BLOCK ARRAY USED OUT OF 20000000\n" +
        rule;
    EXPECT_EQ(listing(), expected);
    // A successful allocation reports to the listing alone.
    EXPECT_EQ(screen.str(), "");
}

TEST_F(AllocatorTest, EndallReservesOneRow) {
    std::int64_t isum = 31, lcatrb = 0;
    // There is no particle count to pass. One row of 70 attributes moves ISUM from 31 to 101,
    // which is the 100 words used in the listing.
    EXPECT_EQ(converter::endall(lu, 20000000, 70, isum, lcatrb), 0);
    EXPECT_EQ(lcatrb, 31);
    EXPECT_EQ(isum, 101);
    const std::string tail =
        "\n\n1" + blanks(38) + "COMMON BLOCK INDEX LISTING\n" + rule +
        "          UNLIMITED MAXIMUM NUMBER OF PARTICLES IN ENDPOINT COVERAGE\n"
        "                70 MAXIMUM NUMBER OF ATTRIBUTES FOR PARTICLE IN ENDPOINT COVERAGE\n"
        "          STARTING ARRAY INDEX FOR POINT ATTRIBUTES " + blanks(10 + 13) + "31 LCATRB\n" +
        rule +
        "                70 ELEMENTS IN COMMON BLOCK ARRAY USED FOR STARTING/ENDING POINT PACKAGE\n"
        "               100 ELEMENTS OF COMMON BLOCK ARRAY USED OUT OF 20000000\n";
    const std::string list = listing();
    // Stops the test if the listing is too short, because the unsigned subtraction in the next
    // line would wrap around.
    ASSERT_GE(list.size(), tail.size());
    EXPECT_EQ(list.substr(list.size() - tail.size()), tail);
    EXPECT_EQ(list.substr(0, 3), "\n\n\n");
    EXPECT_NE(list.find(blanks(40) + "STARTING/ENDING POINT PACKAGE\n"), std::string::npos);
}

TEST_F(AllocatorTest, TimallAndZotallListings) {
    std::int64_t isum = 31, lcatrb = 0;
    EXPECT_EQ(converter::timall(lu, 20000000, 70, 100000, isum, lcatrb), 0);
    EXPECT_EQ(isum, 7000031);
    const std::string tim_tail =
        "\n\n1" + blanks(38) + "COMMON BLOCK INDEX LISTING\n" + rule +
        "            100000 MAXIMUM NUMBER OF PARTICLES IN TIME-SERIES COVERAGE\n"
        "                70 MAXIMUM NUMBER OF ATTRIBUTES FOR EACH PARTICLE IN TIME-SERIES COVERAGE\n"
        "           7000000 ELEMENTS IN COMMON BLOCK ARRAY USED FOR TIME-SERIES POINT PACKAGE\n"
        "           7000030 ELEMENTS OF COMMON BLOCK ARRAY USED OUT OF 20000000\n" +
        rule;
    std::string list = listing();
    EXPECT_EQ(list.substr(list.size() - tim_tail.size()), tim_tail);
    EXPECT_NE(list.find("\n\n\n" + rule + blanks(40) + "TIME-SERIES GIS OUTPUT PACKAGE\n"), std::string::npos);

    // ISUM still holds 7000031 from the previous call. Without the reset the second table would
    // start behind the first and the expected numbers would not hold.
    isum = 31;
    EXPECT_EQ(converter::zotall(lu, 20000000, 70, 100000, isum, lcatrb), 0);
    EXPECT_EQ(lcatrb, 31);
    EXPECT_EQ(isum, 7000031);
    const std::string zot = blanks(37) + "ZONES OF TRANSPORT GIS OUTPUT PACKAGE\n";
    list = listing();
    // The listing already holds the text of timall, so the comparison starts at the title that
    // zotall prints and runs to the end.
    const std::size_t at = list.find(zot);
    ASSERT_NE(at, std::string::npos);
    const std::string zot_tail = "\n\n1" + blanks(38) + "COMMON BLOCK INDEX LISTING\n" + rule +
                                 "           7000030 ELEMENTS OF COMMON BLOCK ARRAY USED OUT OF 20000000\n";
    EXPECT_EQ(list.substr(at), zot + rule + blanks(30) + "VERSION 1.00, DECEMBER 2026\n" + blanks(10) +
                                   std::string(85, '*') + "\n" + rule + blanks(47) + "ALLOCATION MODULE\n" +
                                   blanks(10) + std::string(85, '=') + "\n\n\n\n" + zot_tail);
}

// The master array may be filled exactly; one word more is refused.
TEST_F(AllocatorTest, RefusalAtOneWordTooMany) {
    struct Case {
        // Common signature for all four, in the order listing unit, LENX, attributes, particles,
        // ISUM, LCATRB. An allocator without a particle count needs a wrapper that captures
        // nothing, since only such a lambda converts to a plain function pointer.
        int (*allocate)(int, std::int64_t, int, int, std::int64_t&, std::int64_t&);
        const char* word;
        // This is 30 words taken plus the table: 30 + 7000000 = 7000030, or 30 + 70 = 100 for the
        // endpoint table.
        std::int64_t fits;  // LENX that is just large enough from ISUM 31
    };
    // The endpoint table has one row whatever the particle count.
    const auto endpoint_table = [](int lu, std::int64_t lenx, int maxatb, int, std::int64_t& isum,
                                   std::int64_t& lcatrb) { return converter::endall(lu, lenx, maxatb, isum, lcatrb); };
    const Case cases[] = {{converter::lnsall, "Lnsall_Subroutine", 7000030},
                          {endpoint_table, "Endall_Subroutine", 100},
                          {converter::timall, "Timall_Subroutine", 7000030},
                          {converter::zotall, "Zotall_Subroutine", 7000030}};
    for (const Case& c : cases) {
        std::int64_t isum = 31, lcatrb = 0;
        screen.str("");
        EXPECT_EQ(c.allocate(lu, c.fits, 70, 100000, isum, lcatrb), 0) << c.word;
        EXPECT_EQ(screen.str(), "");
        // The accepted call has moved ISUM, so it goes back to 31 to make the two calls differ in
        // LENX alone.
        isum = 31;
        EXPECT_EQ(c.allocate(lu, c.fits - 1, 70, 100000, isum, lcatrb), 1) << c.word;
        // Both numbers are printed right-justified in ten columns, hence seven blanks before 100
        // and three before 7000030.
        const std::string used = c.fits == 100 ? "       100" : "   7000030";
        const std::string lenx = c.fits == 100 ? "        99" : "   7000029";
        EXPECT_EQ(screen.str(), "\n\n Cell array must be dimensioned larger ISUM " + used + " > LENX " + lenx +
                                    "\n\n\n Abnormal termination of " + c.word + "\n");
        // The listing grows through all the cases, while the console is cleared for each, so only
        // the end of the listing can be compared here.
        const std::string list = listing();
        const std::string listing_tail = "\n\n    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM " + used +
                                         " > LENX " + lenx + "\n\n\n Abnormal termination of " + c.word + "\n";
        EXPECT_EQ(list.substr(list.size() - listing_tail.size()), listing_tail) << c.word;
    }
}

}  // namespace
}  // namespace particle_files_testing
