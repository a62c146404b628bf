// Whole runs of both programs on the end-to-end case folders, each with one
// hostile change: output files that cannot be written (a full device, a
// file-size limit), cells without saturated thickness, widths, thicknesses
// and porosities of 0, flows and heads that are not numbers, a time
// discretization too long to hold, and stops whose reason must reach both
// the listing and the screen.  Every run happens in a child process, so
// that a file-size limit and the program's exit status stay its own.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "arrayio/readers.hpp"
#include "converter/run/main_program.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "e2e/case_layout.hpp"
#include "support/model_files.hpp"
#include "support/test_support.hpp"
#include "tracker/run/program.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

struct Outcome {
    int status = -1;     // exit status, or -1 when the child did not exit
    std::string screen;  // what went to the standard output
    std::string errors;  // what went to the standard error stream
};

class RunEndsTest : public testing_support::TempDirTest {
protected:
    // Lays out the inputs of an end-to-end case, without its expected
    // outputs, in the test's working directory.
    static void copy_case(const std::string& name) {
        e2e::copy_case_inputs(PK_E2E_CASES, name, fs::current_path());
    }
    // Replaces the first occurrence of `from` in a file by `to`.
    static void replace_in(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = read_file(file);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " not in " << file;
        text.replace(at, from.size(), to);
        write_file(file, text);
    }

    // Runs `body` in a child process with SIGXFSZ ignored (a write past the
    // limit then fails with an error instead of killing the process) and,
    // when limit >= 0, a file-size limit of that many bytes.
    static Outcome in_child(const std::function<int()>& body, long limit = -1) {
        std::cout.flush();
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open("child.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open("child.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            std::signal(SIGXFSZ, SIG_IGN);
            if (limit >= 0) {
                struct rlimit r;
                r.rlim_cur = r.rlim_max = static_cast<rlim_t>(limit);
                ::setrlimit(RLIMIT_FSIZE, &r);
            }
            platform::units().attach_screen(nullptr);
            std::istringstream keyboard;
            platform::units().attach_keyboard(&keyboard);
            int status = 99;
            try {
                status = body();
            } catch (...) {
                status = 98;
            }
            std::cout.flush();
            std::fflush(nullptr);
            ::_exit(status);
        }
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        Outcome o;
        o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        o.screen = read_file("child.out");
        o.errors = read_file("child.err");
        return o;
    }

    static Outcome peltrak(const std::string& response, long limit = -1) {
        return in_child(
            [&] {
                arrayio::set_nunopn(91);
                std::string program = "peltrak", rsp = response;
                char* argv[] = {program.data(), rsp.data(), nullptr};
                return platform::run_program(tracker::peltrak_program, 2, argv);
            },
            limit);
    }

    static Outcome korvelin(long limit = -1) {
        return in_child(
            [] {
                arrayio::set_nunopn(99);
                std::string program = "korvelin";
                char* argv[] = {program.data(), nullptr};
                return platform::run_program(converter::korvelin_program, 1, argv);
            },
            limit);
    }

    static std::vector<std::string> lines_of(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

const char* const kAccounted = "PARTICLES ACCOUNTED FOR OUT OF A TOTAL OF";

// ---- 1. Writes that fail at the end of a run --------------------------------

struct WriteFailure {
    const char* name;
    const char* folder;
    const char* response;
    const char* entry;        // name-file text replaced ...
    const char* replacement;  // ... by this
    long limit;               // file-size limit in bytes, -1 for none
    const char* file;         // the file the message must name
    bool summary_shown;       // the run got as far as its travel-time summary
    friend void PrintTo(const WriteFailure& c, std::ostream* os) { *os << c.name; }
};

class PeltrakWriteFailure : public RunEndsTest, public ::testing::WithParamInterface<WriteFailure> {};

// The run ends with the input layer's status 2 and a message that names the
// file; a particle file that failed is never followed by the summary.
TEST_P(PeltrakWriteFailure, EndsWithStatusTwoNamingTheFile) {
    const WriteFailure& c = GetParam();
    copy_case(c.folder);
    if (c.entry[0] != '\0') replace_in("uniform.nam", c.entry, c.replacement);
    const Outcome o = peltrak(c.response, c.limit);
    EXPECT_EQ(o.status, 2) << o.screen << o.errors;
    EXPECT_NE(o.errors.find(c.file), std::string::npos) << o.errors;
    EXPECT_EQ(o.screen.find(kAccounted) != std::string::npos, c.summary_shown) << o.screen;
}

// uniform_row writes a listing of 2685 bytes, an ENDPOINT file of 915 and a
// scratch copy of its response file of 1293; uniform_row_pathline also a
// PATHLINE file of 1899 (and a response-file copy of 1380).
INSTANTIATE_TEST_SUITE_P(
    Cases, PeltrakWriteFailure,
    ::testing::Values(
        WriteFailure{"endpoint_on_full_device", "uniform_row", "uniform.rsp", "ENDPOINT      14  endpoint",
                     "ENDPOINT      14  /dev/full", -1, "/dev/full", false},
        WriteFailure{"pathline_on_full_device", "uniform_row_pathline", "uniform.rsp",
                     "ENDPOINT      14  endpoint", "ENDPOINT      14  endpoint\nPATHLINE      15  /dev/full", -1,
                     "/dev/full", false},
        WriteFailure{"listing_on_full_device", "uniform_row", "uniform.rsp", "MAIN ",
                     "LIST 20 /dev/full\nMAIN ", -1, "/dev/full", true},
        WriteFailure{"pathline_past_size_limit", "uniform_row_pathline", "uniform.rsp", "", "", 1600, "pathline",
                     false},
        WriteFailure{"listing_past_size_limit", "uniform_row", "uniform.rsp", "", "", 2000, "summary.pel", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunEndsTest, PeltrakRunWithinTheSizeLimitStillSucceeds) {
    copy_case("uniform_row");
    const Outcome o = peltrak("uniform.rsp", 4000);
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(read_file("endpoint"), read_file(fs::path(PK_E2E_CASES) / "uniform_row/expected/endpoint"));
}

// korvelin's listing (14938 bytes in kv_grid_map, every other output below
// 2000) is closed at its normal end: a listing that cannot be written is a
// failed step, with the file service's lines and the program's abnormal
// end, which deletes the command scripts.  The exit status stays 0.
TEST_F(RunEndsTest, KorvelinListingPastTheSizeLimitEndsAbnormally) {
    copy_case("kv_grid_map");
    const Outcome o = korvelin(8000);
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_NE(o.screen.find(" Can not close file korvelin.list"), std::string::npos) << o.screen;
    EXPECT_NE(o.screen.find(" Abnormal Termination of Korvelin_Program"), std::string::npos) << o.screen;
    EXPECT_FALSE(fs::exists("arccrs"));
    EXPECT_FALSE(fs::exists("arccmd"));
}

TEST_F(RunEndsTest, KorvelinRunWithinTheSizeLimitEndsNormally) {
    copy_case("kv_grid_map");
    const Outcome o = korvelin(20000);
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.screen.find("Abnormal"), std::string::npos) << o.screen;
    EXPECT_EQ(read_file("arccrs"), read_file(fs::path(PK_E2E_CASES) / "kv_grid_map/expected/arccrs"));
}

// ---- 2. Every counted particle has its ENDPOINT record -----------------------

// The count of particles the summary accounts for, from its last line.
int accounted(const std::string& listing) {
    const auto at = listing.rfind(kAccounted);
    if (at == std::string::npos) return -1;
    const auto start = listing.rfind('\n', at);
    return std::stoi(listing.substr(start + 1, at - start - 1));
}

// A convertible layer (LAYCON 2) over uniform_row's five cells of 10 x 10 x
// 100 (bottom 0, top 10); the heads decide the saturated thickness.
void convertible_row() {
    std::string dat = read_file("uniform.dat");
    const auto at = dat.find("\n0\nINTERNAL");
    ASSERT_NE(at, std::string::npos);
    dat.replace(at, 2, "\n2");
    write_file("uniform.dat", dat);
}

void write_heads(const std::vector<float>& heads) {
    testing_support::ModelResults m;
    m.ncol = 5;
    m.nrow = 1;
    m.nlay = 1;
    testing_support::StepResults s;
    s.heads = {heads};
    m.steps = {s};
    testing_support::write_head_file("uniform.hed", m, testing_support::Framing::records);
}

// Heads below the bottom of cell 3 (not HDRY): the cell is dry.  The
// particles of cells 1 and 2 stop where they would enter it; the one that
// starts in it is not a valid starting location; the two beyond it go on.
TEST_F(RunEndsTest, CellWithHeadBelowItsBottomIsDry) {
    copy_case("uniform_row");
    convertible_row();
    write_heads({10.0f, 10.0f, -1.0f, 10.0f, 10.0f});
    const Outcome o = peltrak("uniform.rsp");
    ASSERT_EQ(o.status, 0) << o.screen << o.errors;
    const std::string listing = read_file("summary.pel");
    EXPECT_NE(listing.find("\n        1 ACTIVE CELLS HAVE NO SATURATED THICKNESS AND ARE TAKEN AS DRY\n"),
              std::string::npos)
        << listing;
    const std::vector<std::string> end = lines_of(read_file("endpoint"));
    ASSERT_GE(accounted(listing), 1) << listing;
    EXPECT_EQ(end.size(), static_cast<std::size_t>(accounted(listing)) + 1) << listing;
    // No ENDPOINT record ends in the dry cell or carries a negative time.
    for (std::size_t n = 1; n < end.size(); ++n) {
        std::istringstream in(end[n]);
        std::vector<double> f;
        for (double v; in >> v;) f.push_back(v);
        ASSERT_EQ(f.size(), 19u) << end[n];
        EXPECT_NE(f[1], 3.0) << end[n];
        EXPECT_GE(f[8], 0.0) << end[n];
    }
}

// Without a HEAD entry the heads are 0, below the bottom of the raised
// layer: every cell is dry and no starting location is valid.
TEST_F(RunEndsTest, ConvertibleLayerWithoutHeadsIsDry) {
    copy_case("uniform_row");
    convertible_row();
    replace_in("uniform.dat", "\n0.0\n", "\n5.0\n");
    replace_in("uniform.nam", "HEAD(BINARY)  11  uniform.hed\n", "");
    const Outcome o = peltrak("uniform.rsp");
    EXPECT_EQ(o.status, 0) << o.errors;
    const std::string listing = read_file("summary.pel");
    EXPECT_NE(listing.find("\n        5 ACTIVE CELLS HAVE NO SATURATED THICKNESS AND ARE TAKEN AS DRY\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(o.screen.find(" NUMBER OF VALID PARTICLES = 0. RUN STOPPED."), std::string::npos) << o.screen;
    EXPECT_EQ(listing.find(kAccounted), std::string::npos);
}

// ---- 3. Widths, thicknesses and porosities; values that are not numbers -----

struct Refusal {
    const char* name;
    const char* file;
    const char* from;
    const char* to;
    const char* message;  // on the listing and on the screen
    friend void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }
};

class PeltrakRefusal : public RunEndsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PeltrakRefusal, StopsWithItsMessageOnTheListingAndTheScreen) {
    const Refusal& c = GetParam();
    copy_case("uniform_row");
    replace_in(c.file, c.from, c.to);
    const Outcome o = peltrak("uniform.rsp");
    EXPECT_EQ(o.status, 0) << o.errors;
    const std::string listing = read_file("summary.pel");
    EXPECT_NE(listing.find(c.message), std::string::npos) << listing;
    EXPECT_NE(o.screen.find(c.message), std::string::npos) << o.screen;
    EXPECT_EQ(listing.find(kAccounted), std::string::npos);
    EXPECT_FALSE(fs::exists("endpoint") && read_file("endpoint").find("NaN") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeltrakRefusal,
    ::testing::Values(
        Refusal{"delr_zero", "uniform.dat", "100.0 100.0 100.0 100.0 100.0", "100.0 100.0 0.0 100.0 100.0",
                " DELR OF COLUMN    3 IS  0.00000E+00; IT MUST BE ABOVE 0. STOP.\n"},
        Refusal{"delr_negative", "uniform.dat", "100.0 100.0 100.0 100.0 100.0",
                "100.0 100.0 100.0 100.0 -100.0",
                " DELR OF COLUMN    5 IS -1.00000E+02; IT MUST BE ABOVE 0. STOP.\n"},
        Refusal{"delc_zero", "uniform.dat", "CONSTANT 50.0", "CONSTANT 0.0",
                " DELC OF ROW    1 IS  0.00000E+00; IT MUST BE ABOVE 0. STOP.\n"},
        Refusal{"delz_zero", "uniform.dat", "CONSTANT 10.0", "CONSTANT 0.0",
                " DELZ OF LAYER    1 IN ACTIVE CELL (J,I) = (    1,    1) IS  0.00000E+00; IT MUST BE ABOVE 0. "
                "STOP.\n"},
        Refusal{"porosity_zero", "uniform.dat", "CONSTANT 0.25", "INTERNAL 1 (FREE) 0\n0.25 0.25 0.25 0 0.25",
                " POROSITY OF LAYER    1 IN ACTIVE CELL (J,I) = (    4,    1) IS  0.00000E+00; IT MUST BE ABOVE 0. "
                "STOP.\n"},
        Refusal{"bad_word_in_record_1", "uniform.dat", "5 1 1 0 1 0 0 -999.0 -888.0 100",
                "5 1 1 0 1 0 0 -999.0 -8X8.0 100", "ERROR CONVERTING \"-8X8.0\" TO A REAL NUMBER IN LINE:"},
        Refusal{"reserved_unit", "uniform.nam", "BUDGET        12", "BUDGET        95",
                " UNIT NUMBER  95 IS RESERVED. PICK ANOTHER NUMBER.\n"},
        Refusal{"unit_in_use", "uniform.nam", "BUDGET        12", "BUDGET        11",
                " UNIT NUMBER  11 IS ALREADY IN USE. PICK ANOTHER NUMBER.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// An inactive cell (a pinched-out one, say) may have a porosity of 0.
TEST_F(RunEndsTest, InactiveCellMayHaveNoPorosity) {
    copy_case("uniform_row");
    replace_in("uniform.dat", "1 1 1 1 1", "1 1 1 1 0");
    replace_in("uniform.dat", "CONSTANT 0.25", "INTERNAL 1 (FREE) 0\n0.25 0.25 0.25 0.25 0");
    const Outcome o = peltrak("uniform.rsp");
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_NE(read_file("summary.pel").find(kAccounted), std::string::npos);
}

// Puts a value that is not a number at byte `offset` of a binary file.
void put_nan(const std::string& file, std::size_t offset) {
    std::string bytes = read_file(file);
    ASSERT_LE(offset + 4, bytes.size());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(bytes.data() + offset, &nan, 4);
    write_file(file, bytes);
}

TEST_F(RunEndsTest, NonFiniteFlowStopsNamingFileRecordAndCell) {
    copy_case("uniform_row");
    // The values of FLOW RIGHT FACE follow its 36-byte header record and
    // the leading marker of their own record; the third value is cell 3's.
    const std::string bytes = read_file("uniform.cbb");
    const auto header = bytes.find("FLOW RIGHT FACE ");
    ASSERT_NE(header, std::string::npos);
    put_nan("uniform.cbb", header - 8 + 36 + 4 + 4 + 2 * 4);
    const Outcome o = peltrak("uniform.rsp");
    EXPECT_EQ(o.status, 0) << o.errors;
    const char* message =
        " NON-FINITE VALUE IN BUDGET FILE uniform.cbb:\n"
        " STRESS PERIOD 1, TIME STEP 1, TERM \"FLOW RIGHT FACE \", CELL (J,I,K) = (3,1,1). STOP.\n";
    EXPECT_NE(read_file("summary.pel").find(message), std::string::npos) << read_file("summary.pel");
    EXPECT_NE(o.screen.find(message), std::string::npos) << o.screen;
}

TEST_F(RunEndsTest, NonFiniteHeadStopsNamingFileRecordAndCell) {
    copy_case("uniform_row");
    // Marker, 44-byte header, marker, marker, then the five heads.
    put_nan("uniform.hed", 4 + 44 + 4 + 4 + 1 * 4);
    const Outcome o = peltrak("uniform.rsp");
    EXPECT_EQ(o.status, 0) << o.errors;
    const char* message =
        " NON-FINITE VALUE IN HEAD FILE uniform.hed:\n"
        " STRESS PERIOD 1, TIME STEP 1, LAYER 1, CELL (J,I) = (2,1). STOP.\n";
    EXPECT_NE(read_file("summary.pel").find(message), std::string::npos) << read_file("summary.pel");
    EXPECT_NE(o.screen.find(message), std::string::npos) << o.screen;
}

// ---- 4. A time discretization the run cannot hold ----------------------------

TEST_F(RunEndsTest, TooManyTimeStepsAreRefusedBeforeTheSummary) {
    copy_case("uniform_row_transient");
    replace_in("transient.dat", "20000.0 1 1.0", "20000.0 2000000000 1.0");
    const Outcome o = peltrak("transient.rsp");
    EXPECT_EQ(o.status, 0) << o.errors;
    const std::string listing = read_file("summary.pel");
    const char* message = " STRESS PERIODS 1 TO     2 HOLD 2000000001 TIME STEPS; A RUN HOLDS AT MOST 99999. STOP.\n";
    EXPECT_NE(listing.find(message), std::string::npos) << listing;
    EXPECT_NE(o.screen.find(message), std::string::npos) << o.screen;
    EXPECT_EQ(listing.find("TIME STEP SUMMARY:"), std::string::npos);
    EXPECT_LT(listing.size(), 20000u);
}

}  // namespace
