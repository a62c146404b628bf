// The cell data report of one cell, hand-checked, and its transient paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/driver_fixture.hpp"
#include "support/test_support.hpp"
#include "tracker/run/cell_report.hpp"

namespace driver_test {
namespace {

using testing_support::catch_stop;
using testing_support::read_file;

// A test builds a model, passes the keyboard answers to report() and compares the listing text it
// returns. The replay test can't use report(), since its answers come from a response file, and so
// calls celdat itself.
class CeldatTest : public DriverTest {
protected:
    tracker::Idat1 settings(Model& m, int steady) {
        tracker::Idat1 c;
        c.ncol = m.ncol;
        c.nrow = m.nrow;
        c.nlay = m.nlay;
        // Matches igrid 1 below, where there is one elevation per layer and not one per cell.
        c.nzdim = m.nlay;
        c.igrid = 1;
        // Counts the slabs of the porosity array, beds included. It is the limit against which a
        // bed index can be found to have no porosity.
        c.nlaycb = m.nlay + m.ncbl;
        // Interactive by default; the replay test sets it to 1 after the call.
        c.ibatch = 0;
        c.iulist = listing_unit;
        c.isteady = steady;
        c.nper = 1;
        c.iucbf = cbf_unit;
        return c;
    }
    // The answers have to be in place before celdat runs, because it asks for the cell while
    // running.
    std::string report(Model& m, int steady, const std::string& answers) {
        keyboard(answers);
        tracker::RunArrays a = m.arrays();
        tracker::celdat(run_->dialogue, a, settings(m, steady));
        // Closing the unit completes the file before it is read back. The unit stays closed, so a
        // second report in the same test would need to open it again.
        platform::units().close(listing_unit);
        return read_file("summary.pel");
    }
};

// Two layers with a confining bed (porosity 0.1, 2 thick) under layer 1.
Model bedded_model() {
    Model m(3, 1, 2);
    m.ncbl = 1;
    m.ncon = {1, 0};
    m.delzcb = {2.0f, 0.0f};
    // Three cells in each of two layers and one bed make 9 values; the bed is the third slab,
    // which the loop below sets to 0.1.
    m.por.assign(9, 0.25f);
    for (int j = 1; j <= 3; ++j) m.por[m.n(j, 1, 3)] = 0.1f;
    m.uniform_x(25.0f);
    for (float& h : m.head) h = 15.0f;
    m.QZ(2, 1, 2) = -4.0f;  // down through the bottom of cell (2,1,1)
    m.qss[m.n(2, 1, 1)] = -1.0f;
    // Positive storage counts as inflow to the cell and the negative source above as outflow, so
    // both sides of the budget have a term besides the face flows.
    m.qsto[m.n(2, 1, 1)] = 2.0f;
    return m;
}

const std::string kStars(27, '*');

TEST_F(CeldatTest, SteadyReportOfOneCell) {
    Model m = bedded_model();
    // The cell is answered as column, row, layer, and the n declines another cell.
    const std::string listing = report(m, 1, "2 1 1\nn\n");
    // Totals: in 25 + 2 (storage), out 25 + 4 (faces) + 1 (sink): -3 and
    // -3 / 28.5 = -10.52632 %.  Velocities 25/10/10/0.25 and -4/10/10/0.25;
    // through the bed -4/10/10/0.1.
    const std::string body =
        " DATA FOR CELL: ROW   1, COLUMN   2, LAYER   1\n"
        " IBOUND=      1 HEAD=    0.15000E+02 POROSITY= 0.250\n"
        " X1=    0.10000E+02 X2=    0.20000E+02 (X2-X1)=    0.10000E+02\n"
        " Y1=    0.00000E+00 Y2=    0.10000E+02 (Y2-Y1)=    0.10000E+02\n"
        " Z1=    0.10000E+02 Z2=    0.20000E+02 (Z2-Z1)=    0.10000E+02\n"
        "VOLUMETRIC FLOW (Q1-Q6) AND VELOCITY (V1-V6) AT CELL FACES\n"
        " X(FACES 1&2): Q1=  2.50000E+01 Q2=  2.50000E+01 V1=  1.000E+00 V2=  1.000E+00\n"
        " Y(FACES 3&4): Q3=  0.00000E+00 Q4=  0.00000E+00 V3=  0.000E+00 V4=  0.000E+00\n"
        " Z(FACES 5&6): Q5= -4.00000E+00 Q6=  0.00000E+00 V5= -1.600E-01 V6=  0.000E+00\n"
        "            INFLOW                              OUTFLOW\n";
    // Kept apart from the rest because only the listing is expected to have this line. The screen
    // check joins body and balance without it.
    const std::string dashes = "            ------                              -------\n";
    const std::string balance =
        "  FLOW ACROSS FACES =   2.50000E+01 FLOW ACROSS FACES =   2.90000E+01\n"
        "        NET SOURCES =   0.00000E+00         NET SINKS =   1.00000E+00\n"
        "            STORAGE =   2.00000E+00           STORAGE =   0.00000E+00\n"
        "  -------------------               --------------------- \n"
        "       TOTAL INFLOW =   2.70000E+01     TOTAL OUTFLOW =   3.00000E+01\n"
        " IN - OUT =     -3.00E+00\n"
        " PERCENT ERROR = -10.52632\n"
        " CONFINING BED:\n"
        "  THICKNESS =  2.00000E+00  POROSITY =  1.00000E-01  VZ = -4.00000E-01\n";
    // The full comparison also fixes the rows of stars that open and close the report.
    EXPECT_EQ(listing, "\n" + kStars + "\n" + body + dashes + balance + "\n" + kStars + "\n");
    const std::string shown = screen();
    // The screen holds the prompts too, so the report is looked for within it.
    EXPECT_NE(shown.find(body + balance), std::string::npos) << shown;
}

TEST_F(CeldatTest, InactiveCellWithoutFlowAndZeroThickness) {
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    m.ibound[m.n(1, 1, 1)] = 0;
    m.QZ(1, 1, 2) = 3.0f;  // ignored: the cell is inactive
    // With no thickness the side faces have no area, and a velocity of flow over area would divide
    // by zero. The report must show 0 instead.
    m.ztop = {0.0f};       // zero thickness: no lateral velocities
    // Both x faces of the cell are cleared, so nothing flows in or out. The percent error divides
    // by the mean of inflow and outflow, here 0, which is why the report has to replace it with a
    // message.
    m.QX(1, 1, 1) = 0.0f;
    m.QX(2, 1, 1) = 0.0f;
    const std::string listing = report(m, 1, "1 1 1\nn\n");
    EXPECT_NE(listing.find(" IBOUND=      0"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" Z(FACES 5&6): Q5=  0.00000E+00 Q6=  0.00000E+00 V5=  0.000E+00 V6=  0.000E+00\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find(" X(FACES 1&2): Q1=  0.00000E+00 Q2=  0.00000E+00 V1=  0.000E+00 V2=  0.000E+00\n"),
              std::string::npos);
    EXPECT_NE(listing.find(" IN - OUT =      0.00E+00\n"
                           "NO FLOW INTO OR OUT OF THIS CELL\n"
                           "  NO MASS BALANCE COMPUTED\n\n" + kStars + "\n"),
              std::string::npos)
        << listing;
}

TEST_F(CeldatTest, BedsWithoutPorosityAreRefused) {
    Model m = bedded_model();
    m.ncon = {2, 0};  // a bed index beyond the one bed the porosity array holds
    // Bed 2 would be slab 2 + 2 = 4 of a porosity array that has only 3, so the report must say so
    // rather than read past the end.
    const std::string listing = report(m, 1, "2 1 1\nn\n");
    EXPECT_NE(listing.find(" CONFINING BED:\n  NO POROSITY STORED FOR THIS CONFINING BED\n"),
              std::string::npos)
        << listing;
}

// A cell outside the grid is asked again at the keyboard, with the reason;
// only the cell finally given is reported and recorded.
TEST_F(CeldatTest, KeyboardCellOutsideTheGridIsAskedAgain) {
    Model m = bedded_model();
    const std::string listing = report(m, 1, "4 1 1\n0 1 1\n1 2 1\n1 1 3\n2 1 1\nn\n");
    const std::string shown = screen();
    for (const char* message : {" J = 4 IS OUTSIDE THE GRID (1 TO 3). ENTER THE VALUES AGAIN:\n",
                                " J = 0 IS OUTSIDE THE GRID (1 TO 3). ENTER THE VALUES AGAIN:\n",
                                " I = 2 IS OUTSIDE THE GRID (1 TO 1). ENTER THE VALUES AGAIN:\n",
                                " K = 3 IS OUTSIDE THE GRID (1 TO 2). ENTER THE VALUES AGAIN:\n"})
        EXPECT_NE(shown.find(message), std::string::npos) << message << shown;
    // The refusals belong to the dialogue on the screen and must not reach the listing.
    EXPECT_EQ(listing.find("OUTSIDE THE GRID"), std::string::npos) << listing;
    // Finding the text at position 0 means that the report opens the listing, with nothing from
    // the refused cells before it.
    EXPECT_EQ(listing.rfind("\n" + kStars + "\n DATA FOR CELL: ROW   1, COLUMN   2, LAYER   1\n", 0), 0u)
        << listing;
    // Unit 85 holds the recorded responses and is closed so that the file is complete when it is
    // read.
    platform::units().close(85);
    const std::string recorded = read_file("pltrk.rsp");
    EXPECT_NE(recorded.find("\n2 1 1\n"), std::string::npos) << recorded;
    for (const char* refused : {"4 1 1", "0 1 1", "1 2 1", "1 1 3"})
        EXPECT_EQ(recorded.find(refused), std::string::npos) << refused;
}

// A replayed cell outside the grid stops the run with the reason on the
// listing and the screen, before any report.
TEST_F(CeldatTest, ReplayedCellOutsideTheGridStops) {
    struct Case {
        const char* answer;
        const char* message;
    };
    const Case cases[] = {
        {"4 1 1", " J = 4 IS OUTSIDE THE GRID (1 TO 3). RUN STOPPED.\n"},
        {"1 0 1", " I = 0 IS OUTSIDE THE GRID (1 TO 1). RUN STOPPED.\n"},
        {"1 1 -2", " K = -2 IS OUTSIDE THE GRID (1 TO 2). RUN STOPPED.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The previous case leaves units open, and its files are written and opened anew here.
        platform::units().close_all();
        // A new dialogue drops the replay state of the previous case.
        run_->dialogue = tracker::Dialogue{};
        testing_support::write_file("pltrk.rsp", "@[" + kVersion + "]\n@RESPONSE:\n" + c.answer + "\n");
        // The command line must be set before kis, which starts the dialogue with the response
        // file.
        run_->dialogue.set_command_line({"pltrk.rsp"});
        std::string name = "pltrk.rsp";
        const std::vector<std::string> lines{kVersion};
        run_->dialogue.kis(85, 86, 87, 89, listing_unit, name, "pltrk.hlp", "pltrk.shp", lines, 0,
                           kVersion);
        // Confirms that the answers are replayed; in interactive mode a cell outside the grid
        // would be asked again and not stop the run.
        ASSERT_EQ(run_->dialogue.keyinp()(tracker::ki_interactive), 0);
        // Needed because close_all has also closed the listing unit.
        open_text(listing_unit, "summary.pel");
        // Discards what starting the dialogue put on the screen, so the search below sees only the
        // output of celdat.
        screen();
        Model m = bedded_model();
        tracker::RunArrays a = m.arrays();
        tracker::Idat1 s = settings(m, 1);
        s.ibatch = 1;
        const auto stop = catch_stop([&] { tracker::celdat(run_->dialogue, a, s); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        EXPECT_NE(screen().find(c.message), std::string::npos);
        platform::units().close(listing_unit);
        // The listing ends with the reason: the opening stars are there but no cell data follow.
        EXPECT_EQ(read_file("summary.pel"), "\n" + kStars + "\n" + c.message);
    }
}

TEST_F(CeldatTest, TransientStepsComeFromTheCompositeBudgetFile) {
    Model m(4, 1, 1);
    // Stores two steps of length 8, with x flows of 25 and 50, so the flow in a report tells which
    // step was read.
    write_cbf(m, {25.0f, 50.0f}, 8.0f);
    m.nstp = {3};  // step 3 exists in the time discretization but is not stored
    // Three rounds of period and step, cell, and whether to go on. The step that is not stored is
    // asked for twice, to show that it is reported each time and that step 2 can still be read
    // afterwards.
    const std::string listing = report(m, 0, "1 3\n2 1 1\ny\n1 3\n2 1 1\ny\n1 2\n2 1 1\nn\n");
    const std::string missing = " PERIOD    1 STEP    3 NOT INCLUDED IN CBF.\n";
    const auto first = listing.find(missing);
    ASSERT_NE(first, std::string::npos) << listing;
    // Searching from just after the first match requires a second message.
    EXPECT_NE(listing.find(missing, first + 1), std::string::npos) << listing;
    EXPECT_NE(listing.find(" DATA FOR CELL: ROW   1, COLUMN   2, LAYER   1\n"
                           " STRESS PERIOD =   1, TIME STEP =   2 TIME STEP LENGTH =  0.80000E+01\n"),
              std::string::npos)
        << listing;
    // A flow of 50 belongs to step 2; 25 would mean that the data of step 1 were used.
    EXPECT_NE(listing.find(" X(FACES 1&2): Q1=  5.00000E+01 Q2=  5.00000E+01"), std::string::npos);
}

}  // namespace
}  // namespace driver_test
