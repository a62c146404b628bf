// The converter's file service: open_file kinds and checks, re-prompts,
// delete_file and close_file.
#include <filesystem>
#include <string>

#include "converter/framework/fileservice.hpp"
#include "converter_fixture.hpp"
#include "platform/binary.hpp"

namespace {

using converter::close_file;
using converter::delete_file;
using converter::open_file;
using platform::units;
using testing_support::read_file;
using testing_support::write_file;

// Runs open_file, delete_file and close_file against real files and checks three things: the
// returned status, the arguments written back, and the text on the screen. open_file takes its
// unit, name, kind and prompt from variables because it may change them, so a test that calls it
// twice must look at what the first call left there. The unit table behind units() shows which
// file is connected and in which form. Text in screen accumulates until a test clears it, so an
// expected string covers every call made since then.
class FileServiceTest : public converter_testing::ConverterTest {};

// Ends the screen text of every refused open_file below, after the line that names the cause.
const std::string open_end = "\n\n Abnormal Termination of Open_File_Subroutine\n";

TEST_F(FileServiceTest, ExistingFileIsOpenedFormattedOnItsUnit) {
    write_file("a.txt", "first line\n");
    int unit = 33, kind = 1, prompt = 1;
    std::string name = "a.txt";
    EXPECT_EQ(open_file(unit, name, kind, prompt), 0);
    EXPECT_EQ(unit, 33);
    EXPECT_EQ(units().read_line(33), "first line");
    EXPECT_EQ(screen.str(), "");
}

// The sign of the unit is a request and not part of the number: -50 asks for an unformatted file
// and comes back as 50, the unit that is really connected.
TEST_F(FileServiceTest, NegativeUnitOpensUnformattedAndBecomesPositive) {
    {
        platform::OpenRequest rq;
        rq.name = "b.bin";
        rq.status = platform::Status::new_file;
        rq.form = platform::Form::unformatted;
        units().open(40, rq);
        const std::byte rec[4] = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
        units().write_record(40, rec);
        // The file must be disconnected before open_file sees it; a file still held by unit 40
        // would be refused as already open.
        units().close(40);
    }
    int unit = -50, kind = 1, prompt = 1;
    std::string name = "b.bin";
    ASSERT_EQ(open_file(unit, name, kind, prompt), 0);
    EXPECT_EQ(unit, 50);
    EXPECT_EQ(units().inquire(50).form, platform::Form::unformatted);
    // The size counts the four data bytes of the record written above.
    EXPECT_EQ(units().record_size(50), 4);
}

TEST_F(FileServiceTest, MissingFileIsAskedForAgainAndTheTypedNameIsKept) {
    write_file("real.txt", "x\n");
    // The answer is queued before the call because open_file reads the keyboard while it runs.
    type("real.txt\n");
    int unit = 33, kind = 1, prompt = 1;
    std::string name = "missing.txt";
    EXPECT_EQ(open_file(unit, name, kind, prompt), 0);
    // The caller's variable takes the typed name, while the message below still shows the name
    // that was not found.
    EXPECT_EQ(name, "real.txt");
    EXPECT_EQ(screen.str(),
              "\n\n File does not exists missing.txt\n\n Enter the name of an existing file (<Cr>=Quit):\n");
    EXPECT_TRUE(units().is_connected(33));
}

TEST_F(FileServiceTest, BlankAnswerOrEndOfKeyboardAtTheRepromptFails) {
    // Three ways to give no name: an empty line, a line whose first character is blank even though
    // a name follows, and no line at all.
    for (const std::string answer : {"\n", " x.txt\n", ""}) {
        // The screen is shared by the three turns, so it is cleared to compare one turn at a time.
        screen.str("");
        type(answer);
        int unit = 33, kind = 1, prompt = 1;
        std::string name = "missing.txt";
        EXPECT_EQ(open_file(unit, name, kind, prompt), 1) << answer;
        EXPECT_EQ(screen.str(), "\n\n File does not exists missing.txt\n\n Enter the name of an existing file "
                                "(<Cr>=Quit):\n" + open_end) << answer;
        // A failed prompt leaves the caller's name as it was.
        EXPECT_EQ(name, "missing.txt");
    }
}

// With prompt 0 the missing file is reported and the call fails without a question. The trailing
// blanks of the name do not reach the message.
TEST_F(FileServiceTest, MissingFileWithoutPromptFails) {
    int unit = 33, kind = 1, prompt = 0;
    std::string name = "missing.txt      ";
    EXPECT_EQ(open_file(unit, name, kind, prompt), 1);
    EXPECT_EQ(screen.str(), "\n\n File does not exists missing.txt\n" + open_end);
}

TEST_F(FileServiceTest, FileAlreadyConnectedIsRefused) {
    write_file("a.txt", "x\n");
    int unit = 33, kind = 1, prompt = 1;
    std::string name = "a.txt";
    ASSERT_EQ(open_file(unit, name, kind, prompt), 0);
    // The second request is for unit 34, but the message must name 33, the unit that holds the
    // file. Prompting is on, yet a connected file leads to no question.
    int other = 34;
    EXPECT_EQ(open_file(other, name, kind, prompt), 1);
    EXPECT_EQ(screen.str(),
              "\n\n *********************__ERROR__*************************\n"
              " File already open for file a.txt for unit        33\n"
              " IOSTAT=         0\n" +
                  open_end);
}

// A kind of -1 is refused for this existing, unconnected file, and kind comes back as -99 as a
// second sign besides the status.
TEST_F(FileServiceTest, StreamKindOnAnExistingFileIsRefused) {
    write_file("a.txt", "x\n");
    int unit = 33, kind = -1, prompt = 1;
    std::string name = "a.txt";
    EXPECT_EQ(open_file(unit, name, kind, prompt), 1);
    EXPECT_EQ(kind, -99);
    EXPECT_EQ(screen.str(), "\n File is direct access not sequential\n" + open_end);
}

TEST_F(FileServiceTest, NewFileIsCreatedAndAnExistingOneAskedForAgain) {
    int unit = 44, kind = 2, prompt = 1;
    std::string name = "new.txt";
    ASSERT_EQ(open_file(unit, name, kind, prompt), 0);
    units().write_line(44, "hello");
    // Closing frees unit 44 and leaves new.txt unconnected, so the next call meets an existing
    // file and not an open one.
    units().close(44);
    EXPECT_EQ(read_file("new.txt"), "hello\n");

    type("other.txt\n");
    EXPECT_EQ(open_file(unit, name, kind, prompt), 0);
    EXPECT_EQ(name, "other.txt");
    EXPECT_EQ(screen.str(), "\n\n Already Exists new.txt\n\n Enter the name of an new file (<Cr>=Quit):\n");
    EXPECT_TRUE(std::filesystem::exists("other.txt"));
    // Asking for another name must leave the contents of the existing file untouched.
    EXPECT_EQ(read_file("new.txt"), "hello\n");
}

TEST_F(FileServiceTest, KindFourOpensNewOrExistingFiles) {
    // The first call finds no p.bin and creates it; the second, with the file now present, opens
    // it. The form follows the sign of the unit: -45 gives unformatted, 45 formatted.
    int unit = -45, kind = -4, prompt = 1;
    std::string name = "p.bin";
    ASSERT_EQ(open_file(unit, name, kind, prompt), 0);
    EXPECT_EQ(unit, 45);
    EXPECT_EQ(units().inquire(45).form, platform::Form::unformatted);
    units().close(45);
    unit = 45;
    kind = 4;
    ASSERT_EQ(open_file(unit, name, kind, prompt), 0);
    EXPECT_EQ(units().inquire(45).form, platform::Form::formatted);
    EXPECT_EQ(screen.str(), "");
}

TEST_F(FileServiceTest, KindFourOnAConnectedFileReportsTheConnection) {
    write_file("a.txt", "x\n");
    int unit = 33, kind = 1, prompt = 1;
    std::string name = "a.txt";
    ASSERT_EQ(open_file(unit, name, kind, prompt), 0);
    // Separate variables are used because all three come back as markers: -99, 99 and 99.
    int u = -34, k = -4, p = 1;
    EXPECT_EQ(open_file(u, name, k, p), 1);
    EXPECT_EQ(u, -99);
    EXPECT_EQ(k, 99);
    EXPECT_EQ(p, 99);
    EXPECT_EQ(screen.str(), "\n File is sequential access not direct\n"
                            "\n\n *********************__ERROR__*************************\n"
                            " File already open for file a.txt for unit        33\n"
                            " IOSTAT=         0\n" + open_end);
}

// Kind 0 is an inquiry: it returns 0 whether or not the file exists, and the answer lies in the
// three arguments. A missing file sets them all to -999.
TEST_F(FileServiceTest, KindZeroReportsWithoutOpening) {
    int unit = 33, kind = 0, prompt = 1;
    std::string name = "missing.txt";
    EXPECT_EQ(open_file(unit, name, kind, prompt), 0);
    EXPECT_EQ(unit, -999);
    EXPECT_EQ(kind, -999);
    EXPECT_EQ(prompt, -999);

    write_file("a.txt", "x\n");
    name = "a.txt";
    // The first inquiry overwrote all three values, so they are set again; kind would otherwise
    // still be -999 and not 0.
    unit = 33, kind = 0, prompt = 1;
    EXPECT_EQ(open_file(unit, name, kind, prompt), 0);
    EXPECT_EQ(kind, 99);
    EXPECT_EQ(unit, 99);
    EXPECT_EQ(prompt, -99);
    EXPECT_FALSE(units().is_connected(33));
}

// The screen holds the complaint about the kind alone, with nothing about a.txt, which this test
// does not create.
TEST_F(FileServiceTest, UnknownKindIsRefused) {
    int unit = 33, kind = 5, prompt = 1;
    std::string name = "a.txt";
    EXPECT_EQ(open_file(unit, name, kind, prompt), 1);
    EXPECT_EQ(screen.str(), "\n\n Poor choice for type of file\n" + open_end);
}

TEST_F(FileServiceTest, DeleteFileRemovesMissingConnectedAndUnconnectedFiles) {
    // Deleting a file that is not there counts as success.
    EXPECT_EQ(delete_file("never.txt"), 0);
    write_file("a.txt", "x\n");
    EXPECT_EQ(delete_file("a.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists("a.txt"));

    write_file("b.txt", "x\n");
    int unit = 33, kind = 1, prompt = 1;
    std::string name = "b.txt";
    ASSERT_EQ(open_file(unit, name, kind, prompt), 0);
    EXPECT_EQ(delete_file("b.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists("b.txt"));
    // Deleting a connected file must also release its unit, or 33 would stay tied to a file that
    // is gone.
    EXPECT_FALSE(units().is_connected(33));
    EXPECT_EQ(screen.str(), "");
}

TEST_F(FileServiceTest, DeleteFileFailsOnADirectory) {
    std::filesystem::create_directory("arccmd");
    EXPECT_EQ(delete_file("arccmd"), 1);
    EXPECT_EQ(screen.str(), "\n\n Abnormal Termination of Delete_File_Subroutine\n");
}

TEST_F(FileServiceTest, CloseFileClosesByNameAndReportsMissingFiles) {
    write_file("a.txt", "x\n");
    int unit = 33, kind = 1, prompt = 1;
    std::string name = "a.txt";
    ASSERT_EQ(open_file(unit, name, kind, prompt), 0);
    // The unit is found from the file name, so the caller need not know that it is 33.
    EXPECT_EQ(close_file("a.txt"), 0);
    EXPECT_FALSE(units().is_connected(33));
    EXPECT_EQ(close_file("a.txt"), 0);  // not connected
    EXPECT_EQ(screen.str(), "");
    // The name ends at the first blank, so the message shows missing.txt without the second word.
    // A missing file is reported but still returns 0.
    EXPECT_EQ(close_file("missing.txt extra"), 0);
    EXPECT_EQ(screen.str(), "\n\n System File missing.txt does not exist\n");
}

}  // namespace
