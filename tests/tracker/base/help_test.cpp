// Help at the keyboard: "?", "??", "???", missing help files, and labels
// that begin alike.
#include "prompt_fixture.hpp"

namespace prompts_test {
namespace {

using testing_support::write_file;
using namespace tracker;

const std::string kEntry4 =
    ":2.1.4 3 5\n"
    "Short one.\nShort two.   \nShort three.\n"
    "More one.\nMore two.\nMore three.\nMore four.\nMore five.\n";
const std::string kEntry41 = ": 2.1.41  1 0\nOnly for 2.1.41.\n";
const std::string kSecond = ":2.1.4 1 0\nFrom the second file.\n";

class Help : public PromptTest {
protected:
    // Asks one integer question without limits. The "1" added after the typed help requests is the
    // real answer, without which geti would run out of input.
    std::string ask(const std::string& label, const std::string& typed) {
        start({"i"});
        keyboard(typed + "1\n");
        screen();
        std::int32_t v = 0;
        dlg().geti(1, std::span(&v, 1), 0, 0, 0, label);
        EXPECT_EQ(v, 1);
        return screen();
    }
};

const std::string kShort =
    " Short one.\n Short two.\n Short three.\n  [ ?? = More Help ]\n  --> ENTER A RESPONSE:\n";
const std::string kMore =
    " More one.\n More two.\n More three.\n More four.\n More five.\n  --> ENTER A RESPONSE:\n";

TEST_F(Help, ThreeRequestsWithSecondFileMissing) {
    write_file("pltrk.hlp", "title line\n" + kEntry41 + kEntry4);
    EXPECT_EQ(ask("2.1.4", "?\n??\n???\n ?\n"),
              "  [ ? = Help ]\n" + kShort + kMore + " No help available.\n" +
                  // " ?" is no help request but an illegal number.
                  "  Illegal data entry. Enter the last line again:\n\n");
    // A help file that was not found leaves -1 in place of its unit number.
    EXPECT_EQ(dlg().keyinp()(ki_help_unit_2), -1);
}

TEST_F(Help, FirstFileMissing) {
    write_file("pltrk.shp", kSecond);
    EXPECT_EQ(ask("2.1.4", "?\n??\n???\n"),
              " No help available.\n No help available.\n From the second file.\n"
              "  --> ENTER A RESPONSE:\n");
    EXPECT_EQ(dlg().keyinp()(ki_help_unit_1), -1);
    EXPECT_EQ(dlg().keyinp()(ki_help_unit_2), 89);
}

TEST_F(Help, LabelsThatBeginAlikeAreDifferentEntries) {
    // Both file orders are tried, so a match on the label's beginning alone would pick the wrong
    // entry in one of them.
    for (const std::string& file : {kEntry41 + kEntry4, kEntry4 + kEntry41}) {
        write_file("pltrk.hlp", file);
        EXPECT_EQ(ask("2.1.4", "?\n"), "  [ ? = Help ]\n" + kShort);
        finish();
        EXPECT_EQ(ask("2.1.41", "?\n??\n"),
                  "  [ ? = Help ]\n Only for 2.1.41.\n  --> ENTER A RESPONSE:\n"
                  " No help available for this item.\n");
        finish();
        // "2.1." begins both labels but equals neither, so no entry is found.
        EXPECT_EQ(ask("2.1.", "?\n"), " No help available for this item.\n");
        finish();
    }
}

TEST_F(Help, EntryCutShortAndHelpInTheDirectory) {
    std::filesystem::create_directory("helpdir");
    // The header promises four lines but only one follows.
    write_file("helpdir/pltrk.hlp", ":a 4 0\nline one\n");
    write_file("pksearch", "helpdir/\n");
    std::string dir;
    // The directory comes from the pksearch file and already ends in a slash, so the file names
    // are simply appended.
    pksrch(88, dir);
    const std::string path1 = dir + "pltrk.hlp";
    const std::string path2 = dir + "pltrk.shp";
    dlg().set_command_line({"i"});
    // kis is called directly because start() passes fixed help file names without a directory.
    std::string name = "pltrk.rsp";
    dlg().kis(85, 86, 87, 89, 97, name, path1, path2, {}, 0, kTitle);
    EXPECT_EQ(dlg().keyinp()(ki_help_unit_1), 87);
    keyboard("?\nB\n");
    screen();
    std::string t;
    dlg().getst2(t, 0, "a", "A", "B");
    EXPECT_EQ(t, "B");
    // The file ends inside the entry: the help just stops.
    EXPECT_EQ(screen(), "  [ ? = Help ]\n line one\n");
}

}  // namespace
}  // namespace prompts_test
