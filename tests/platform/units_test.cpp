// The unit table: every access kind, the record framing byte by byte, the
// open statuses, the end-of-file rule for sequential writes, inquiry, and the
// keyboard and screen.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

using platform::Access;
using platform::Form;
using platform::OpenRequest;
using platform::Status;
using platform::units;
using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

// These four helpers fill OpenRequest by position: name, status, form, access, record length.
// Reordering its fields would shift the values without a change here. The default status, unknown,
// opens an existing file as it is and creates a missing one.
OpenRequest text(const std::string& name, Status status = Status::unknown) {
    return {name, status, Form::formatted, Access::sequential, 0};
}
OpenRequest binary(const std::string& name, Status status = Status::unknown) {
    return {name, status, Form::unformatted, Access::sequential, 0};
}
OpenRequest stream(const std::string& name, Status status = Status::unknown) {
    return {name, status, Form::unformatted, Access::stream, 0};
}
// The one helper that passes a record length. A length above 0 selects numbered records of that
// size. A length of 0 leaves the unit to be used through write_record and read_whole_record, with
// length markers in the file.
OpenRequest direct(const std::string& name, std::int64_t length, Status status = Status::unknown) {
    return {name, status, Form::unformatted, Access::direct, length};
}

// Copies exactly s.size() bytes, so zero bytes inside the string survive and no terminator is
// added. A result used directly as an argument lives until the end of the whole call expression.
std::vector<std::byte> bytes_of(const std::string& s) {
    std::vector<std::byte> b(s.size());
    std::memcpy(b.data(), s.data(), s.size());
    return b;
}
// Makes a copy, so the string stays valid after the bytes behind the span are reused. The length
// comes from the span, which keeps zero bytes in the comparison.
std::string string_of(std::span<const std::byte> b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}
// Copies the integer in the machine's own byte order, which is little-endian on a little-endian
// machine: 44 becomes 2c 00 00 00. RecordMarkersAreExactBytes spells these bytes out, so the
// expected files do not rest on this helper alone.
std::string le4(std::int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}
// A length-marked record as it lies in the file.
std::string framed(const std::string& body) {
    // The body length stands both before and after the body, so a reader can step over a record in
    // either direction. "ab" takes 4 + 2 + 4 = 10 bytes, and an empty body gives eight zero bytes.
    return le4(static_cast<std::int32_t>(body.size())) + body + le4(static_cast<std::int32_t>(body.size()));
}

// The message of the IoError that fn throws ("" if it throws none).
std::string io_message(const std::function<void()>& fn) {
    // EndOfFile is caught here too, since it derives from IoError, so an end of file also comes
    // back as its message. An exception of another type passes through and fails the test.
    try {
        fn();
    } catch (const platform::IoError& e) {
        return e.what();
    }
    return "";
}

// The tests name their files without a directory and some list dir() to count what is left, so
// they rely on the fixture making its temporary directory the working directory.
class Units : public testing_support::TempDirTest {};

// ---------------------------------------------------------------- text

TEST_F(Units, TextLinesRoundTripAndEndOfFile) {
    units().open(12, text("a.txt", Status::new_file));
    units().write_line(12, "first");
    units().write_line(12, "");
    // This text brings its own line ends, and none may be added after the last: the expected file
    // has no blank line between "fourth" and "fifth".
    units().write_lines(12, "third\nfourth\n");
    units().write_lines(12, "fifth");  // the missing end of line is added
    units().close(12);
    EXPECT_EQ(read_file("a.txt"), "first\n\nthird\nfourth\nfifth\n");

    units().open(12, text("a.txt", Status::old_file));
    std::string line;
    std::vector<std::string> got;
    while (units().try_read_line(12, line)) got.push_back(line);
    // The empty second line must come back as a successful read of "". A caller therefore tells
    // the end of the file by the return value and not by an empty string.
    EXPECT_EQ(got, (std::vector<std::string>{"first", "", "third", "fourth", "fifth"}));
    // The loop above has already met the end, so read_line raises it at once. The same condition
    // is seen twice: as a program stop with a nonzero status and, below, as an EndOfFile exception
    // on a further read.
    auto stop = catch_stop([] { units().read_line(12); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_NE(stop->status(), 0);
    EXPECT_EQ(stop->message(), "end of file on unit 12 (a.txt)");
    EXPECT_THROW(units().read_line(12), platform::EndOfFile);
}

TEST_F(Units, TextLineEndingsAndFinalLineWithoutNewline) {
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    };
    // An empty file has no lines while a single "\n" is one empty line, and a last line without a
    // line end still counts. A carriage return before the line feed is dropped, but blanks are
    // kept. The explicit length 9 keeps the zero byte, at which the literal would otherwise end.
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\r\nb\n\r\nc", {"a", "b", "", "c"}},
        {"x y\n  z  ", {"x y", "  z  "}},
        {std::string("nul\0byte\n", 9), {std::string("nul\0byte", 8)}},
    };
    for (const Case& c : cases) {
        write_file("in.txt", c.content);
        units().open(30, text("in.txt", Status::old_file));
        std::vector<std::string> got;
        std::string line;
        while (units().try_read_line(30, line)) got.push_back(line);
        EXPECT_EQ(got, c.lines) << "content: " << c.content;
        // Each case writes in.txt anew, so the unit has to let go of the file before the next
        // round.
        units().close(30);
    }
}

TEST_F(Units, TextBackspaceAndRewind) {
    // The three lines end in "\n", in "\r\n" and in nothing, so backspace has to find a line start
    // across each kind of ending. Going back over "two" means passing two end characters, not one.
    write_file("b.txt", "one\ntwo\r\nthree");
    units().open(8, text("b.txt", Status::old_file));
    EXPECT_EQ(units().read_line(8), "one");
    EXPECT_EQ(units().read_line(8), "two");
    units().backspace(8);
    EXPECT_EQ(units().read_line(8), "two");
    EXPECT_EQ(units().read_line(8), "three");
    units().backspace(8);  // over a last line that has no end of line
    EXPECT_EQ(units().read_line(8), "three");
    std::string line;
    EXPECT_FALSE(units().try_read_line(8, line));
    // After the end of the file was met, backspace stands before the end
    // only, so the next read meets it again; a second one goes back a line.
    units().backspace(8);
    EXPECT_FALSE(units().try_read_line(8, line));
    units().backspace(8);
    // The failed read just above met the end again. The first backspace takes back only that, and
    // this second one goes over "three".
    units().backspace(8);
    EXPECT_EQ(units().read_line(8), "three");
    units().rewind(8);
    EXPECT_EQ(units().read_line(8), "one");
    units().rewind(8);
    units().backspace(8);  // at the start: nothing to go back over
    EXPECT_EQ(units().read_line(8), "one");
}

TEST_F(Units, LongTextLinesBeyondTheBuffer) {
    const std::string longline(200000, 'q');
    units().open(9, text("long.txt", Status::new_file));
    units().write_line(9, longline);
    units().write_line(9, "short");
    // The unit turns from writing to reading without being closed, so what was written must be
    // readable from here on. Both lines are then read back in full.
    units().rewind(9);
    EXPECT_EQ(units().read_line(9), longline);
    EXPECT_EQ(units().read_line(9), "short");
    units().backspace(9);
    // The first backspace passes "short". This one has to search back through 200000 characters to
    // find where the long line starts.
    units().backspace(9);
    EXPECT_EQ(units().read_line(9), longline);
}

TEST_F(Units, LineSourcesOfUnitsAndStrings) {
    write_file("c.txt", "10 20\n30\n");
    units().open(44, text("c.txt", Status::old_file));
    // The source is given just the unit number and reads through the open unit, so unit 44 has to
    // be connected before the first next(). Its end shows as false, not as an exception.
    platform::UnitLines source(44);
    std::string line;
    ASSERT_TRUE(source.next(line));
    EXPECT_EQ(line, "10 20");
    ASSERT_TRUE(source.next(line));
    EXPECT_EQ(line, "30");
    EXPECT_FALSE(source.next(line));
    EXPECT_EQ(source.describe(), "unit 44 (c.txt)");
    EXPECT_EQ(platform::UnitLines(platform::keyboard_unit).describe(), "unit 5 (keyboard)");

    platform::StringLines lines(std::vector<std::string>{"a", "b"});
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line, "a");
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line, "b");
    EXPECT_FALSE(lines.next(line));
    platform::StringLines one("only");
    ASSERT_TRUE(one.next(line));
    EXPECT_EQ(line, "only");
    EXPECT_FALSE(one.next(line));
}

// ------------------------------------------------- unformatted sequential

TEST_F(Units, RecordMarkersAreExactBytes) {
    const std::string body44(44, 'r');
    units().open(12, binary("heads.bin", Status::new_file));
    units().write_record(12, bytes_of(body44));
    units().write_record(12, {});  // an empty record is two zero markers
    units().close(12);
    // 44 is hexadecimal 2c. The lengths 4 and 8 are passed because a string built from the bare
    // literal would stop at its first zero byte. The file holds 4 + 44 + 4 bytes for the first
    // record and 8 for the empty one, 60 in all.
    const std::string expected = std::string("\x2c\0\0\0", 4) + body44 + std::string("\x2c\0\0\0", 4) +
                                 std::string(8, '\0');
    EXPECT_EQ(read_file("heads.bin"), expected);
    EXPECT_EQ(fs::file_size("heads.bin"), 4u + 44u + 4u + 8u);

    units().open(12, binary("heads.bin", Status::old_file));
    EXPECT_EQ(units().record_size(12), 44);
    EXPECT_EQ(units().record_size(12), 44);  // a peek does not consume
    EXPECT_EQ(string_of(units().read_whole_record(12)), body44);
    // A size of 0 is a real, empty record that still has to be read or skipped, while -1 below
    // means that no record follows. Code that loops over records must test for -1 and not for 0.
    EXPECT_EQ(units().record_size(12), 0);
    EXPECT_TRUE(units().read_whole_record(12).empty());
    EXPECT_EQ(units().record_size(12), -1);
    std::byte b[1];
    // At the end try_read_record returns false, whereas skip_record on the next line throws. The
    // first suits loops, the second places where a record must be there.
    EXPECT_FALSE(units().try_read_record(12, b));
    EXPECT_EQ(io_message([] { units().skip_record(12); }), "end of file on unit 12 (heads.bin)");
}

TEST_F(Units, PartialReadSkipsTheRestAndShortRecordIsAnError) {
    write_file("r.bin", framed("ABCDEFGHIJKL") + framed("mnop") + framed("QRSTUVWX"));
    units().open(21, binary("r.bin", Status::old_file));
    std::byte four[4];
    // The first record takes 4 + 12 + 4 = 20 bytes and only four of its body are wanted. The other
    // eight and the trailing marker must be passed as well, or the next read would take "EFGH" for
    // a length.
    units().read_record(21, four);
    EXPECT_EQ(string_of(four), "ABCD");
    std::byte eight[8];
    // The second record has only 4 bytes: an error naming unit and file,
    // and the unit then stands after that record.
    const std::string msg = io_message([&] { units().read_record(21, eight); });
    EXPECT_NE(msg.find("unit 21"), std::string::npos) << msg;
    EXPECT_NE(msg.find("r.bin"), std::string::npos) << msg;
    EXPECT_NE(msg.find("short"), std::string::npos) << msg;
    units().read_record(21, eight);
    EXPECT_EQ(string_of(eight), "QRSTUVWX");
    EXPECT_THROW(units().read_record(21, four), platform::EndOfFile);
}

TEST_F(Units, CorruptRecordsAreReportedWithoutTrustingTheLength) {
    struct Case {
        const char* what;
        std::string content;
    };
    // Each content breaks one rule of the framing. In "length just past the end" a body of 5 needs
    // 4 + 5 + 4 = 13 bytes but the file has 12, which checks the bound to the byte. The length of
    // 2000000000 must be refused before a buffer of that size is made.
    const Case cases[] = {
        {"trailing marker differs", le4(4) + "abcd" + le4(5)},
        {"negative length", le4(-4) + "abcd" + le4(-4)},
        {"length beyond the end", le4(2000000000) + "abcd" + le4(4)},
        {"length just past the end", le4(5) + "abcd" + le4(5)},
        {"incomplete marker", framed("okok") + std::string("\x01\x00", 2)},
        {"missing trailing marker", le4(4) + "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("bad.bin", c.content);
        using Op = std::function<void()>;
        // Every operation runs twice because in the "incomplete marker" case the first record is
        // whole and the damage lies in the two bytes after it. In the other cases the first call
        // already throws.
        const Op ops[] = {
            [] { std::byte b[4]; units().read_record(13, b); units().read_record(13, b); },
            [] { units().read_whole_record(13); units().read_whole_record(13); },
            [] { units().skip_record(13); units().skip_record(13); },
        };
        for (const Op& op : ops) {
            // The file is opened afresh for each operation, so each one starts at the first byte
            // and not where the failed one before it stopped.
            units().open(13, binary("bad.bin", Status::old_file));
            const std::string msg = io_message(op);
            // A find from the back limited to position 0 matches only at the start, so the message
            // must begin with these words. The detail that follows them may differ from case to
            // case.
            EXPECT_EQ(msg.rfind("corrupt record on unit 13 (bad.bin)", 0), 0u) << msg;
            units().close(13);
        }
    }
}

// Arbitrary bytes read as records: every read ends in a record, an end of
// file or a report, never a crash or an allocation of an unchecked size.
TEST_F(Units, ArbitraryBytesReadAsRecordsNeverCrash) {
    // The fixed seed gives the same files and the same operations on each run, so a failure can be
    // repeated.
    std::mt19937 gen(12345);
    for (int round = 0; round < 300; ++round) {
        std::string content(gen() % 40, '\0');
        // About three bytes in four are below 12. Markers with small lengths that fit the file,
        // which has at most 39 bytes, thus turn up far more often than with evenly spread bytes.
        for (char& ch : content) ch = static_cast<char>(gen() % 4 == 0 ? gen() % 256 : gen() % 12);
        write_file("any.bin", content);
        units().open(22, binary("any.bin", Status::old_file));
        int steps = 0;
        try {
            // The limit of 100 is needed because backspace moves the unit towards the start, so a
            // run of operations may never come to an end of file or a report.
            for (; steps < 100; ++steps) {
                switch (gen() % 4) {
                    case 0: units().read_whole_record(22); break;
                    case 1: units().skip_record(22); break;
                    case 2: { std::byte b[3]; units().read_record(22, b); break; }
                    default: units().backspace(22); units().record_size(22); break;
                }
            }
        } catch (const platform::IoError&) {
        }
        // Checked after a failure as well: a length read from the file must not carry the position
        // past the last byte.
        EXPECT_LE(units().tell(22), static_cast<std::int64_t>(content.size()));
        units().close(22);
        EXPECT_EQ(read_file("any.bin"), content);  // reading never changes the file
    }
}

TEST_F(Units, RecordBackspace) {
    units().open(14, binary("s.bin", Status::new_file));
    units().write_record(14, bytes_of("one"));
    units().write_record(14, bytes_of("second"));
    units().write_record(14, bytes_of("3"));
    units().backspace(14);  // after a write: back over the record written
    EXPECT_EQ(string_of(units().read_whole_record(14)), "3");
    units().rewind(14);
    // The unit stands at the start, so skipping "one" leads to "second". Skipping has to pass the
    // body and both markers, as a full read does.
    units().skip_record(14);
    EXPECT_EQ(string_of(units().read_whole_record(14)), "second");
    units().backspace(14);
    units().backspace(14);
    EXPECT_EQ(string_of(units().read_whole_record(14)), "one");
    units().backspace(14);
    units().backspace(14);  // at the start: stays there
    EXPECT_EQ(string_of(units().read_whole_record(14)), "one");
    units().skip_record(14);
    units().skip_record(14);
    EXPECT_EQ(units().record_size(14), -1);
    EXPECT_THROW(units().skip_record(14), platform::EndOfFile);
    units().backspace(14);  // before the end of the file only
    EXPECT_THROW(units().skip_record(14), platform::EndOfFile);
    units().backspace(14);
    // The first backspace takes back only the end that was just met again, and the second goes
    // over the record "3".
    units().backspace(14);
    EXPECT_EQ(string_of(units().read_whole_record(14)), "3");
    // Six markers of 4 bytes and bodies of 3, 6 and 1 bytes make 34. Going back over a record just
    // written and reading it leaves it in the file.
    EXPECT_EQ(fs::file_size("s.bin"), 4u * 6 + 3 + 6 + 1);
}

TEST_F(Units, BackspaceOverACorruptRecordIsReported) {
    write_file("c.bin", std::string("xx") + le4(50));
    units().open(15, stream("c.bin", Status::old_file));
    EXPECT_NE(io_message([] { units().backspace(15); }).find("cannot backspace"), std::string::npos);
    units().close(15);
    // A sequential unit at the end of a file whose last marker is bad.
    units().open(15, binary("c.bin", Status::old_file));
    // The first four bytes are "xx" and the low half of the marker 50. As a little-endian length
    // they give 3307640, far more than the six bytes of the file, so the skip is refused.
    EXPECT_THROW(units().skip_record(15), platform::IoError);
    units().rewind(15);
    units().open(16, binary("d.bin", Status::new_file));
    units().write_record(16, bytes_of("abc"));
    units().close(16);
    // The unit was closed first so that the record is on disk. The first 7 bytes are the leading
    // marker and "abc"; the trailing marker 3 is replaced by 99, so the two no longer agree.
    write_file("d.bin", read_file("d.bin").substr(0, 7) + le4(99));  // trailing marker damaged
    units().open(16, binary("d.bin", Status::old_file));
    EXPECT_THROW(units().skip_record(16), platform::IoError);
}

// ---------------------------------------------------------------- stream

TEST_F(Units, StreamUnitsReadAndWriteRawBytes) {
    units().open(40, stream("raw.bin", Status::new_file));
    units().write_record(40, bytes_of("HEAD"));  // no markers on a stream unit
    units().write_bytes(40, bytes_of("0123456789"));
    EXPECT_EQ(units().tell(40), 14);
    EXPECT_EQ(units().size(40), 14);
    units().seek(40, 4);
    std::byte three[3];
    EXPECT_EQ(units().read_bytes(40, three), 3u);
    EXPECT_EQ(string_of(three), "012");
    // Three bytes read from offset 4 leave the unit at 7, so "xy" replaces the "34" at offsets 7
    // and 8. Reads and writes share one position, and the bytes after the write stay.
    units().write_bytes(40, bytes_of("xy"));  // overwrites in place
    units().seek(0 + 40, 0);
    std::byte four[4];
    units().read_record(40, four);
    EXPECT_EQ(string_of(four), "HEAD");
    // Of the 14 bytes, 2 are left from here. read_bytes gives what there is and returns the count,
    // while read_record wants all its bytes and throws below when only some are there.
    units().seek(40, 12);
    std::byte big[10];
    EXPECT_EQ(units().read_bytes(40, big), 2u);  // fewer at the end of the file
    EXPECT_FALSE(units().try_read_record(40, four));
    units().seek(40, 12);
    EXPECT_THROW(units().read_record(40, four), platform::IoError);  // 2 left, 4 wanted
    units().close(40);
    EXPECT_EQ(read_file("raw.bin"), "HEAD012xy56789");  // nothing cut off: not sequential
}

TEST_F(Units, StreamOffsetsBeyondTwoGigabytes) {
    // The offset is 2147487747, more than a signed 32-bit integer can hold, so a position cut to
    // 32 bits anywhere on the way would show up in tell, size or the file itself.
    const std::int64_t far = (std::int64_t{1} << 31) + 4096 + 3;
    units().open(41, stream("sparse.bin", Status::new_file));
    units().seek(41, far);
    units().write_bytes(41, bytes_of("end"));
    EXPECT_EQ(units().tell(41), far + 3);
    EXPECT_EQ(units().size(41), far + 3);
    units().close(41);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size("sparse.bin")), far + 3);

    units().open(41, stream("sparse.bin", Status::old_file));
    EXPECT_EQ(units().size(41), far + 3);
    // One byte before the text lies in the gap that was never written, which reads as zero. The 8
    // bytes asked for give 4: that zero and "end".
    units().seek(41, far - 1);
    std::byte b[8];
    EXPECT_EQ(units().read_bytes(41, b), 4u);
    EXPECT_EQ(string_of(std::span(b, 4)), std::string("\0end", 4));
    EXPECT_EQ(units().tell(41), far + 3);
    EXPECT_THROW(units().seek(41, -1), platform::IoError);
}

TEST_F(Units, OneWriterServesBothFramings) {
    // The same calls serve both units, and the access given at open decides the framing. The
    // sequential file gets 10 + 11 = 21 bytes, the stream file just the 5 bytes of the bodies.
    auto write_two = [](int unit) {
        units().write_record(unit, bytes_of("ab"));
        units().write_record(unit, bytes_of("cde"));
    };
    units().open(50, binary("seq.bin", Status::new_file));
    write_two(50);
    units().open(51, stream("raw.bin", Status::new_file));
    write_two(51);
    units().close(50);
    units().close(51);
    EXPECT_EQ(read_file("seq.bin"), framed("ab") + framed("cde"));
    EXPECT_EQ(read_file("raw.bin"), "abcde");
}

// ---------------------------------------------------------------- direct

TEST_F(Units, DirectAccessRecords) {
    units().open(60, direct("d.bin", 6, Status::new_file));
    // Records count from 1 and record n starts at (n - 1) * 6, so record 3 fills bytes 12 to 17
    // and the size becomes 18.
    units().write_direct(60, 3, bytes_of("cccccc"));  // beyond the end: extends the file
    EXPECT_EQ(units().size(60), 18);
    units().write_direct(60, 1, bytes_of("ab"));  // short: padded with zeros
    std::byte rec[6];
    units().read_direct(60, 2, rec);  // never written: a hole of zeros inside the file
    EXPECT_EQ(string_of(rec), std::string(6, '\0'));
    units().read_direct(60, 3, rec);
    EXPECT_EQ(string_of(rec), "cccccc");
    std::byte part[2];
    // A buffer shorter than the record takes its first bytes. A longer one is refused below, for
    // reading as for writing, since it would reach into the next record.
    units().read_direct(60, 1, part);
    EXPECT_EQ(string_of(part), "ab");

    // Record 4 would start at byte 18, which is the end of the file. Reading there is an error,
    // although writing beyond the end extends the file.
    const std::string beyond = io_message([&] { units().read_direct(60, 4, rec); });
    EXPECT_NE(beyond.find("record 4"), std::string::npos) << beyond;
    EXPECT_NE(beyond.find("unit 60 (d.bin)"), std::string::npos) << beyond;
    std::byte seven[7] = {};
    EXPECT_THROW(units().write_direct(60, 1, seven), platform::IoError);
    EXPECT_THROW(units().read_direct(60, 1, seven), platform::IoError);
    EXPECT_THROW(units().read_direct(60, 0, rec), platform::IoError);
    EXPECT_THROW(units().write_direct(60, -2, rec), platform::IoError);
    EXPECT_EQ(platform::units().inquire(60).record_length, 6);
    units().close(60);
    EXPECT_EQ(read_file("d.bin"), std::string("ab\0\0\0\0", 6) + std::string(6, '\0') + "cccccc");
}

TEST_F(Units, DirectAccessInAnyOrderKeepsTheOtherRecords) {
    units().open(62, direct("m.bin", 4, Status::new_file));
    units().write_direct(62, 1, bytes_of("aaaa"));
    units().write_direct(62, 2, bytes_of("bbbb"));
    std::byte rec[4];
    // Reads come between the writes without a close, so a record just written must be visible at
    // once, and reading it must not disturb where the next write goes.
    units().read_direct(62, 1, rec);
    EXPECT_EQ(string_of(rec), "aaaa");
    units().write_direct(62, 3, bytes_of("cccc"));
    units().read_direct(62, 3, rec);
    EXPECT_EQ(string_of(rec), "cccc");
    units().read_direct(62, 2, rec);
    EXPECT_EQ(string_of(rec), "bbbb");
    units().close(62);
    // Rewriting the first record of an existing file leaves the rest.
    units().open(62, direct("m.bin", 4, Status::old_file));
    // The short record is padded with zeros to its full 4 bytes, so nothing of the old "aaaa"
    // shows behind "AA". Unlike a sequential write, a direct one does not cut off what follows.
    units().write_direct(62, 1, bytes_of("AA"));
    units().close(62);
    EXPECT_EQ(read_file("m.bin"), std::string("AA\0\0", 4) + "bbbbcccc");
}

TEST_F(Units, DirectAccessWithoutRecordLengthIsReadRecordByRecord) {
    units().open(61, direct("p.bin", 0, Status::new_file));
    units().write_record(61, bytes_of("xyz"));
    units().rewind(61);
    EXPECT_EQ(string_of(units().read_whole_record(61)), "xyz");
    units().close(61);
    EXPECT_EQ(read_file("p.bin"), framed("xyz"));
}

// ------------------------------------------------------------ open status

TEST_F(Units, OldFileMissingIsRefusedAndNotCreated) {
    EXPECT_NE(units().try_open(70, text("missing.txt", Status::old_file)), 0);
    // try_open returns a nonzero code and leaves the reason in last_error, while open throws a
    // message that holds the same reason and also names the unit.
    EXPECT_EQ(units().last_error(), "file not found: missing.txt");
    EXPECT_FALSE(fs::exists("missing.txt"));
    EXPECT_FALSE(units().is_connected(70));
    const std::string msg = io_message([] { units().open(70, binary("missing.bin", Status::old_file)); });
    EXPECT_NE(msg.find("file not found: missing.bin"), std::string::npos) << msg;
    EXPECT_NE(msg.find("unit 70"), std::string::npos) << msg;
    EXPECT_FALSE(fs::exists("missing.bin"));
}

TEST_F(Units, OpenStatuses) {
    write_file("old.txt", "keep\n");
    // new: must not exist; the existing file is left alone.
    EXPECT_NE(units().try_open(71, text("old.txt", Status::new_file)), 0);
    EXPECT_NE(units().last_error().find("old.txt"), std::string::npos);
    EXPECT_EQ(read_file("old.txt"), "keep\n");
    // unknown: an existing file is opened as it is, a missing one created.
    units().open(71, text("old.txt", Status::unknown));
    EXPECT_EQ(units().read_line(71), "keep");
    units().open(72, text("fresh.txt", Status::unknown));
    EXPECT_TRUE(fs::exists("fresh.txt"));
    units().close(72);
    // replace: truncated.
    units().open(71, text("old.txt", Status::replace));  // 71 is closed first
    units().close(71);
    EXPECT_EQ(read_file("old.txt"), "");
    // Trailing blanks of a padded name are not part of it.
    units().open(73, text("fresh.txt   ", Status::old_file));
    EXPECT_TRUE(units().inquire("fresh.txt").opened);
    // A name of blanks only has nothing left once the trailing blanks are taken off, so the open
    // is refused.
    EXPECT_NE(units().try_open(74, text("   ", Status::old_file)), 0);
}

TEST_F(Units, ReadOnlyFileCanBeRead) {
    write_file("ro.txt", "line\n");
    fs::permissions("ro.txt", fs::perms::owner_read);
    // A user such as root may write in spite of the file mode. The refused write at the end could
    // not be seen then, so the test is skipped.
    if (::access("ro.txt", W_OK) == 0) GTEST_SKIP() << "running with rights that ignore permissions";
    units().open(75, text("ro.txt", Status::old_file));
    EXPECT_EQ(units().read_line(75), "line");
    EXPECT_THROW(units().write_line(75, "x"), platform::IoError);
}

TEST_F(Units, AFileConnectedToAnotherUnitIsRefused) {
    write_file("shared.txt", "1\n2\n");
    units().open(80, text("shared.txt", Status::old_file));
    // A relative, a dotted and an absolute name lead to the same file, so the check has to compare
    // files and not spellings. The message names the unit that holds the file.
    for (const std::string& name : std::vector<std::string>{"shared.txt", "./shared.txt", (fs::current_path() / "shared.txt").string()}) {
        EXPECT_NE(units().try_open(81, text(name, Status::old_file)), 0) << name;
        EXPECT_NE(units().last_error().find("unit 80"), std::string::npos) << units().last_error();
        EXPECT_FALSE(units().is_connected(81));
    }
    // A refused replace must not have emptied the file.
    EXPECT_NE(units().try_open(81, text("shared.txt", Status::replace)), 0);
    EXPECT_EQ(read_file("shared.txt"), "1\n2\n");
    // The same unit may be reopened on the same file: it is closed first.
    EXPECT_EQ(units().read_line(80), "1");
    units().open(80, text("shared.txt", Status::old_file));
    // Reading "1" again shows that the reopened unit starts at the first line and does not keep
    // its old position.
    EXPECT_EQ(units().read_line(80), "1");
}

TEST_F(Units, ScratchFilesVanish) {
    units().open(90, {"", Status::scratch, Form::unformatted, Access::sequential, 0});
    units().open(91, {"ignored.txt", Status::scratch, Form::formatted, Access::sequential, 0});
    units().write_record(90, bytes_of("particle"));
    units().write_line(91, "scratch text");
    units().rewind(90);
    units().rewind(91);
    EXPECT_EQ(string_of(units().read_whole_record(90)), "particle");
    EXPECT_EQ(units().read_line(91), "scratch text");
    EXPECT_FALSE(fs::exists("ignored.txt"));
    units().close(90);
    units().close_all();
    EXPECT_FALSE(units().is_connected(91));
    EXPECT_TRUE(fs::is_empty(dir())) << "a scratch file was left in the working directory";
}

// What the end of the program does: the table's destructor writes out,
// cuts stale tails and removes scratch files.
TEST_F(Units, TableDestructorFinishesEveryFile) {
    write_file("end.txt", "a much longer old content\nsecond old line\n");
    {
        // A table of its own, apart from the shared one behind units(), so that leaving the block
        // runs its destructor with both units still open.
        platform::UnitTable table;
        table.open(3, text("end.txt", Status::unknown));
        table.write_line(3, "new");
        table.open(4, {"", Status::scratch, Form::unformatted, Access::sequential, 0});
        table.write_record(4, bytes_of("tmp"));
    }
    EXPECT_EQ(read_file("end.txt"), "new\n");
    // Only end.txt may remain in the directory; a scratch file left behind would make the count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
}

TEST_F(Units, ScratchDirectAccess) {
    units().open(92, {"", Status::scratch, Form::unformatted, Access::direct, 8});
    units().write_direct(92, 2, bytes_of("12345678"));
    std::byte rec[8];
    units().read_direct(92, 2, rec);
    EXPECT_EQ(string_of(rec), "12345678");
}

// The stale-tail rule: a sequential write makes its record the last of the file.
TEST_F(Units, SequentialWriteCutsOffTheOldTail) {
    struct Case {
        const char* what;
        // Called with the unit number right after the two writes. Each case ends the writing in
        // another way, and all must leave the same file.
        std::function<void(int)> after_write;
        std::string expected;
    };
    const Case cases[] = {
        {"close", [](int u) { units().close(u); }, "NEW1\nNEW2\n"},
        {"close_all", [](int) { units().close_all(); }, "NEW1\nNEW2\n"},
        {"rewind", [](int u) { units().rewind(u); EXPECT_EQ(units().read_line(u), "NEW1"); units().close(u); },
         "NEW1\nNEW2\n"},
        {"backspace", [](int u) { units().backspace(u); EXPECT_EQ(units().read_line(u), "NEW2"); units().close(u); },
         "NEW1\nNEW2\n"},
        {"read", [](int u) { std::string l; EXPECT_FALSE(units().try_read_line(u, l)); units().close(u); },
         "NEW1\nNEW2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("out.txt", "old line 1\nold line 2\nold line 3\nold line 4\n");
        units().open(17, text("out.txt", Status::unknown));
        units().write_line(17, "NEW1");
        units().write_line(17, "NEW2");
        c.after_write(17);
        // Most cases have closed the unit already, and closing it a second time does nothing.
        units().close(17);
        EXPECT_EQ(read_file("out.txt"), c.expected);
    }
    // Writing after reading part of the file: the tail after the new record goes.
    write_file("mid.txt", "a\nb\nc\nd\n");
    units().open(18, text("mid.txt", Status::old_file));
    EXPECT_EQ(units().read_line(18), "a");
    // Reading "a" leaves the unit at byte 2, however much was read ahead. The new line has to go
    // there, over "b", and the lines "c" and "d" are cut off.
    units().write_line(18, "B");
    units().close(18);
    EXPECT_EQ(read_file("mid.txt"), "a\nB\n");
    // The same for records.
    write_file("rec.bin", framed("0123456789") + framed("0123456789"));
    units().open(19, binary("rec.bin", Status::unknown));
    units().write_record(19, bytes_of("xy"));
    units().close(19);
    EXPECT_EQ(read_file("rec.bin"), framed("xy"));
    // Reading alone never cuts anything.
    write_file("keep.txt", "a\nb\n");
    units().open(20, text("keep.txt", Status::old_file));
    units().read_line(20);
    // Neither rewind nor close may shorten the file here, because the cut belongs to a write and
    // this unit has only read.
    units().rewind(20);
    units().close(20);
    EXPECT_EQ(read_file("keep.txt"), "a\nb\n");
}

// ---------------------------------------------------------------- inquiry

TEST_F(Units, InquireByNameAndByUnit) {
    write_file("here.txt", "x\n");
    auto q = units().inquire("here.txt");
    EXPECT_TRUE(q.exists);
    EXPECT_FALSE(q.opened);
    // -1 stands for no unit here, yet -3 is opened as a unit number further down. Whether a file
    // is connected is therefore told by opened and not by the sign of the number.
    EXPECT_EQ(q.unit, -1);
    q = units().inquire("nothing.txt");
    EXPECT_FALSE(q.exists);
    EXPECT_FALSE(q.opened);

    // Unit numbers may be this large or negative, so they cannot serve directly as an index into
    // an array.
    const int big = 2000000000;
    units().open(big, direct("here.txt", 16, Status::old_file));
    q = units().inquire("./here.txt");
    EXPECT_TRUE(q.exists);
    EXPECT_TRUE(q.opened);
    EXPECT_EQ(q.unit, big);
    EXPECT_EQ(q.form, Form::unformatted);
    EXPECT_EQ(q.access, Access::direct);
    EXPECT_EQ(q.record_length, 16);

    q = units().inquire(big);
    EXPECT_TRUE(q.exists);
    EXPECT_TRUE(q.opened);
    // Asking by unit gives the name used at open, although the file was also found above under
    // "./here.txt".
    EXPECT_EQ(q.name, "here.txt");
    EXPECT_EQ(q.access, Access::direct);
    units().open(-3, text("neg.txt", Status::new_file));
    q = units().inquire(-3);
    EXPECT_TRUE(q.opened);
    EXPECT_EQ(q.form, Form::formatted);
    EXPECT_EQ(q.access, Access::sequential);
    EXPECT_FALSE(units().inquire(77).opened);
    EXPECT_FALSE(units().inquire(77).exists);
    EXPECT_TRUE(units().inquire(platform::keyboard_unit).opened);
    EXPECT_TRUE(units().inquire(platform::screen_unit).opened);

    units().close_and_delete(big);
    EXPECT_FALSE(fs::exists("here.txt"));
    EXPECT_FALSE(units().is_connected(big));
    units().close(big);  // closing a unit that is not connected does nothing
}

TEST_F(Units, CloseAllKeepsKeyboardAndScreen) {
    units().open(10, text("a.txt"));
    units().open(11, binary("b.bin"));
    std::ostringstream screen;
    units().attach_screen(&screen);
    units().open(6, text("screen.txt"));  // a file on unit 6 takes the screen's place
    units().write_line(6, "to the file");
    units().close_all();
    // Closing the file on unit 6 brings back the attached stream, so this line goes to the string
    // stream and not to screen.txt.
    units().write_line(6, "to the screen");
    EXPECT_EQ(read_file("screen.txt"), "to the file\n");
    EXPECT_EQ(screen.str(), "to the screen\n");
    // The stream is local to this test and the table outlives it, so it is detached before it goes
    // out of scope.
    units().attach_screen(nullptr);
    units().rewind(10);  // not connected: nothing happens
    EXPECT_FALSE(units().is_connected(10));
    EXPECT_FALSE(units().is_connected(11));
    EXPECT_TRUE(units().is_connected(5));
    EXPECT_TRUE(units().is_connected(6));
    EXPECT_FALSE(units().inquire("a.txt").opened);
}

TEST_F(Units, WrongKindOfOperationIsReported) {
    // One unit of each kind, so each call below meets a unit that does not allow it. Unit 33 has a
    // record length, which is why write_record is refused on it; unit 99 is not connected and unit
    // 6 is the screen.
    units().open(30, text("t.txt"));
    units().open(31, binary("b.bin"));
    units().open(32, stream("s.bin"));
    units().open(33, direct("d.bin", 4));
    using Op = std::function<void()>;
    const Op ops[] = {
        [] { units().write_record(30, bytes_of("x")); },
        [] { units().write_line(31, "x"); },
        [] { units().read_line(31); },
        [] { units().read_whole_record(32); },
        [] { units().write_direct(31, 1, bytes_of("x")); },
        [] { units().write_record(33, bytes_of("x")); },
        [] { units().seek(31, 0); },
        [] { units().read_line(99); },
        [] { units().write_record(6, bytes_of("x")); },
        [] { units().backspace(33); },
    };
    for (const Op& op : ops) EXPECT_THROW(op(), platform::IoError);
    EXPECT_NE(io_message([] { units().read_line(99); }).find("unit 99"), std::string::npos);
}

// ------------------------------------------------------- keyboard, screen

// Counts flushes, to see that a prompt reaches the screen before the
// keyboard is read.
class CountingBuf : public std::stringbuf {
public:
    int syncs = 0;

protected:
    // Flushing an ostream ends in this call, so the count shows flushes without changing the text
    // kept in the buffer.
    int sync() override {
        ++syncs;
        return std::stringbuf::sync();
    }
};

TEST_F(Units, KeyboardAndScreenRedirection) {
    std::istringstream in("answer one\r\nlast without newline");
    CountingBuf buf;
    std::ostream out(&buf);
    units().attach_keyboard(&in);
    units().attach_screen(&out);
    units().write_line(6, " ENTER A NAME:");
    // Writing a line does not flush by itself. The read that follows must do it, or a user would
    // wait in front of a prompt that has not appeared.
    EXPECT_EQ(buf.syncs, 0);
    EXPECT_EQ(units().read_line(5), "answer one");
    EXPECT_GE(buf.syncs, 1);
    std::string line;
    EXPECT_TRUE(units().try_read_line(5, line));
    EXPECT_EQ(line, "last without newline");
    EXPECT_FALSE(units().try_read_line(5, line));
    auto stop = catch_stop([] { units().read_line(5); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_NE(stop->status(), 0);
    EXPECT_EQ(stop->message(), "end of file on unit 5 (keyboard)");
    EXPECT_THROW(units().read_line(5), platform::EndOfFile);
    units().write_lines(6, "a\nb\n");
    EXPECT_EQ(buf.str(), " ENTER A NAME:\na\nb\n");

    std::istringstream second("again\n");
    // A new stream also clears the end of file met on the old one, so reading works again.
    units().attach_keyboard(&second);
    EXPECT_EQ(units().read_line(5), "again");
    units().attach_keyboard(nullptr);
    units().attach_screen(nullptr);
}

TEST_F(Units, KeyboardLinesThroughALineSource) {
    std::istringstream in("7\n");
    units().attach_keyboard(&in);
    platform::UnitLines source(platform::keyboard_unit);
    std::string line;
    ASSERT_TRUE(source.next(line));
    EXPECT_EQ(line, "7");
    EXPECT_FALSE(source.next(line));
}

TEST_F(Units, ReadLineReusesTheCallersBuffer) {
    // The first line of 100 characters makes the string take a large buffer, and "b" fits into it.
    // The same data pointer afterwards shows that the line was filled in place and not swapped for
    // a new string.
    write_file("many.txt", std::string(100, 'a') + "\nb\n");
    units().open(34, text("many.txt", Status::old_file));
    std::string line;
    ASSERT_TRUE(units().try_read_line(34, line));
    const char* data = line.data();
    ASSERT_TRUE(units().try_read_line(34, line));
    EXPECT_EQ(line, "b");
    EXPECT_EQ(line.data(), data);
}

}  // namespace
