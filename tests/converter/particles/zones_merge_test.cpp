// The merged time-series file: ENDPOINT records inserted where a particle
// drops out of the time points, the two record layouts, the version-2
// layout, the run without an ENDPOINT file and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converter/particles/zones_fixture.hpp"

namespace {

using zotcov::ZotTest;

class MergeTest : public ZotTest {
protected:
    std::string ts_name = "ts.txt";
    // The grid view of the arrays.
    converter::ModelGrid grid() { return {.nlay = nlay, .nrow = nrow, .ncol = ncol}; }
    int merge(int ts = ts_unit, int ep = ep_unit) {
        return converter::zotrp1(lu, ts_name, ts, "ep.txt", ep, maxatb, maxpts, grid(), covpmr, atrb);
    }
    // Three particles: 1 ends at time 100, 2 at time 25 in cell (2, 2),
    // 3 at time 15 in cell (1, 3).
    static std::string endpoints() {
        return header() +
               "1 3 1 1 25.0 25.0 5.0 0.5 100.0 5.0 25.0 0.5 1 1 1 1 7 0 0.0\n"
               "1 2 2 1 15.0 15.0 2.0 0.25 25.0 5.0 25.0 0.5 1 1 1 1 4 0 0.0\n"
               "1 1 3 1 5.0 5.0 5.0 0.5 15.0 5.0 25.0 0.5 1 1 1 1 3 0 0.0\n";
    }
    static std::string releases_and_point_1() {
        return "0 1 1 1 1 5 25 5 0.5 0 1\n0 2 1 1 1 5 25 5 0.5 0 1\n0 3 1 1 1 5 25 5 0.5 0 1\n"
               "1 1 2 1 1 15 25 5 0.5 10 2\n1 2 2 1 1 15 25 5 0.5 10 2\n1 3 2 1 1 15 25 5 0.5 10 2\n";
    }
};

// The records as they come out: the first layout (0.ddddd) for release
// records, the first record of a time point and inserted records; 1P
// (d.ddddd) for the further records of a time point.
const std::string merged_start =
    "   0       1    1    1    1  0.50000E+01  0.25000E+02  0.50000E+01  0.50000E+00  0.00000E+00       1\n"
    "   0       2    1    1    1  0.50000E+01  0.25000E+02  0.50000E+01  0.50000E+00  0.00000E+00       1\n"
    "   0       3    1    1    1  0.50000E+01  0.25000E+02  0.50000E+01  0.50000E+00  0.00000E+00       1\n"
    "   1       1    2    1    1  0.15000E+02  0.25000E+02  0.50000E+01  0.50000E+00  0.10000E+02       2\n"
    "   1       2    2    1    1  1.50000E+01  2.50000E+01  5.00000E+00  5.00000E-01  1.00000E+01       2\n"
    "   1       3    2    1    1  1.50000E+01  2.50000E+01  5.00000E+00  5.00000E-01  1.00000E+01       2\n";
const std::string point_2_first =
    "   2       1    3    1    1  0.25000E+02  0.25000E+02  0.50000E+01  0.50000E+00  0.20000E+02       3\n";
const std::string ended_2 =
    "   2       2    2    2    1  0.15000E+02  0.15000E+02  0.20000E+01  0.25000E+00  0.25000E+02       4\n";
const std::string ended_3 =
    "   2       3    1    3    1  0.50000E+01  0.50000E+01  0.50000E+01  0.50000E+00  0.15000E+02       3\n";

struct MergeCase {
    const char* name;
    std::string later;     // time-series records after time point 1
    std::string expected;  // comtimend after time point 1
    const char* count;     // the closing console line
};

TEST_F(MergeTest, StoppedParticlesAreInsertedOnceWhereTheyDropOut) {
    const std::vector<MergeCase> cases = {
        // Particle 2 is missing between 1 and 3 at time point 2.
        {"gap inside a time point", "2 1 3 1 1 25 25 5 0.5 20 3\n2 3 3 1 1 25 25 5 0.5 20 3\n",
         point_2_first + ended_2 +
             "   2       3    3    1    1  2.50000E+01  2.50000E+01  5.00000E+00  5.00000E-01  2.00000E+01       3\n",
         "      .         3 particles generating     2\n"},
        // Particle 3 is missing at the end of time point 2: it goes in when
        // time point 3 begins, with index 2, and so does particle 2, whose
        // final time is also below 30.
        {"missing at the end",
         "2 1 3 1 1 25 25 5 0.5 20 3\n2 2 3 1 1 25 25 5 0.5 20 3\n3 1 3 1 1 25 25 5 0.5 30 4\n",
         point_2_first +
             "   2       2    3    1    1  2.50000E+01  2.50000E+01  5.00000E+00  5.00000E-01  2.00000E+01       3\n" +
             ended_2 + ended_3 +
             "   3       1    3    1    1  0.25000E+02  0.25000E+02  0.50000E+01  0.50000E+00  0.30000E+02       4\n",
         "      .         3 particles generating     3\n"},
        // Without a later time point nothing is inserted.
        {"no later time point", "2 1 3 1 1 25 25 5 0.5 20 3\n2 2 3 1 1 25 25 5 0.5 20 3\n",
         point_2_first +
             "   2       2    3    1    1  2.50000E+01  2.50000E+01  5.00000E+00  5.00000E-01  2.00000E+01       3\n",
         "      .         3 particles generating     2\n"},
    };
    for (const MergeCase& c : cases) {
        screen.str("");
        ts_name = "ts.txt";
        table();
        covpmr[26 - 1] = 50.0f;
        put("ep.txt", endpoints());
        put("ts.txt", header() + releases_and_point_1() + c.later);
        ASSERT_EQ(merge(), 0) << c.name << screen.str();
        EXPECT_EQ(ts_name, "comtimend") << c.name;
        EXPECT_EQ(covpmr[26 - 1], 0.0f);
        EXPECT_EQ(file("comtimend"), header() + merged_start + c.expected) << c.name;
        EXPECT_NE(screen.str().find("      .Processed          3 particles from endpoint\n"), std::string::npos);
        EXPECT_TRUE(screen.str().ends_with(c.count)) << c.name << screen.str();
    }
}

// The record form of each file is told on the console only: the ENDPOINT
// file as standard text, the time-series file as the standard text of
// tracker version 3.0.
TEST_F(MergeTest, FormLinesGoToTheConsoleOnly) {
    covpmr[26 - 1] = 0.0f;
    put("ep.txt", endpoints());
    put("ts.txt", header() + releases_and_point_1());
    ASSERT_EQ(merge(), 0) << screen.str();
    const std::string s = screen.str();
    EXPECT_NE(s.find("      ..with endpoint file ep.txt\n"
                     "       ..Using standard text format\n"
                     "      .Processed          3 particles from endpoint\n"
                     "       ..Using standard text format for PELTRAK version 3.0 \n"
                     "      .Processing time step          1\n"),
              std::string::npos)
        << s;
    EXPECT_EQ(listing().find("Using standard text format"), std::string::npos);
}

TEST_F(MergeTest, VersionTwoFilesAreReadAgainFromTheirFirstLine) {
    covpmr[8 - 1] = 0.0f;
    covpmr[9 - 1] = -3.0f;
    put("ep.txt", "1 3 1 1 25.0 25.0 5.0 0.5 100.0 5.0 25.0 0.5 1 1 1 1\n");
    put("ts.txt", "0 1 1 1 1 5 25 5 0.5 0\n1 1 2 1 1 15 25 5 0.5 10\n");
    ASSERT_EQ(merge(), 0) << screen.str();
    // The first record stands as the first line and is copied as well.
    EXPECT_EQ(file("comtimend"),
              "0 1 1 1 1 5 25 5 0.5 0\n"
              "   0       1    1    1    1  0.50000E+01  0.25000E+02  0.50000E+01  0.50000E+00  0.00000E+00       0\n"
              "   1       1    2    1    1  0.15000E+02  0.25000E+02  0.50000E+01  0.50000E+00  0.10000E+02       0\n");
    const std::string v2 = "      .Format of particle records is not in PELTRAK version 3.0 text format \n"
                           "      ..Using standard text format for PELTRAK version 2.0 \n";
    const std::string s = screen.str();
    const std::size_t first = s.find(v2);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(s.find(v2, first + 1), std::string::npos);
    EXPECT_EQ(listing().find("PELTRAK version"), std::string::npos);
    EXPECT_EQ(covpmr[8 - 1], 1.0f);
    EXPECT_EQ(covpmr[9 - 1], 1.0f);
}

TEST_F(MergeTest, WithoutEndpointFileTheTimeSeriesFileIsUsedAsItIs) {
    covpmr[26 - 1] = 50.0f;
    put("ts.txt", header() + releases_and_point_1());
    ASSERT_EQ(merge(ts_unit, 0), 0);
    EXPECT_EQ(ts_name, "ts.txt");
    EXPECT_EQ(covpmr[26 - 1], 0.0f);
    EXPECT_FALSE(std::filesystem::exists("comtimend"));
    const std::string lines = "      .No endpoint file listed in PELTRAK name file\n"
                              "      ..These particle positions really should be included in the zone of transport "
                              "analysis\n";
    EXPECT_EQ(screen.str(), lines + "      .         0 particles generating     0\n");
    EXPECT_NE(listing().find(lines), std::string::npos);
}

struct MergeFailure {
    const char* name;
    int ts_unit;
    std::string endpoint_text;
    int maxpts;
    const char* message;
};

TEST_F(MergeTest, FailuresEndWithTheTerminationLine) {
    const std::vector<MergeFailure> cases = {
        {"no time-series file", 0, endpoints(), 10, "      .No time-series file listed in PELTRAK name file\n"},
        {"empty endpoint file", ts_unit, "", 10, "\n\n Premature end-of-line error in Endpoint file\n"},
        {"bad endpoint record", ts_unit, header() + "1 3 1 1 x\n", 10, "\n\n Wrong format in Endpoint file\n"},
        {"more records than rows", ts_unit, endpoints(), 2, "\n\n Exceed maximum number of points >          2\n"},
    };
    for (const MergeFailure& c : cases) {
        // A failed run leaves its files open; the next case starts afresh.
        for (int u : {ts_unit, ep_unit})
            if (platform::units().is_connected(u)) platform::units().close(u);
        screen.str("");
        maxpts = c.maxpts;
        table();
        put("ep.txt", c.endpoint_text);
        put("ts.txt", header() + releases_and_point_1());
        EXPECT_EQ(merge(c.ts_unit), 1) << c.name;
        EXPECT_NE(screen.str().find(std::string(c.message)), std::string::npos) << c.name << screen.str();
        EXPECT_TRUE(screen.str().ends_with("\n\n Abnormal termination of Zotrp1_Subroutine\n")) << c.name;
        EXPECT_EQ(ts_name, "ts.txt");
    }
}

}  // namespace
