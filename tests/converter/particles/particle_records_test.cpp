// Reading the tracker's particle files in every text form.
#include <string>

#include "converter/particles/particle_records.hpp"
#include "particle_files_fixture.hpp"

namespace particle_files_testing {
namespace {

using namespace converter::particles;

// Writes small particle files, reads them back through ParticleReader and compares each field with
// what was written. A reader is built with a style that fixes the messages and the accepted
// versions; open() then reads the header line, settles the record form and the reference time, and
// next() delivers records until it reports the end or a failure. The forms are full text, compact
// text with a packed cell number, and the older version 2 without a header. NROW and NCOL given to
// the reader must match those given to the writer, or packed cells decode wrongly.
class ReaderTest : public ParticleFilesTest {
protected:
    // NROW 3, NCOL 4 for the cell numbers.
    ParticleReader reader(const ReaderStyle& s, int format_code = 0) { return ParticleReader(lu, s, 3, 4, format_code); }
};

TEST_F(ReaderTest, FullTextPathlineGivesFieldsTrefAndStandardMessage) {
    particle_file("path.txt", 0, 1000.0f, [](int u) {
        // The writer takes unit, form, NROW and NCOL first, then the particle number, the cell as
        // column, row, layer, the position as x, y, local z, z, and last the time and step.
        tracker::writpl({u, 0, 3, 4}, 12, {2, 3, 1, 1.5f, 2.5f, 0.25f, 7.5f}, 3.0f, 4);
        tracker::writpl({u, 0, 3, 4}, 100000, {4, 1, 2, 4.0f, 5.0f, 1.0f, 9.0f}, 6.0f, 5);
    });
    ParticleReader r(lu, pellns_style(), 3, 4);
    std::string name = "path.txt";
    ASSERT_EQ(r.open(name, file_unit), 0);
    EXPECT_EQ(r.form(), RecordForm::full);
    EXPECT_FLOAT_EQ(r.tref(), 1000.0f);
    // The header is held at a fixed length of 400 characters, so code that searches it must expect
    // more than the text of the line.
    EXPECT_EQ(r.header().size(), 400u);
    PathlineRecord p;
    ASSERT_EQ(r.next(p), ReadStatus::record);
    EXPECT_EQ(p.particle, 12);
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, 2.5f);
    EXPECT_FLOAT_EQ(p.local_z, 0.25f);
    EXPECT_FLOAT_EQ(p.z, 7.5f);
    EXPECT_FLOAT_EQ(p.time, 3.0f);
    EXPECT_EQ(p.column, 2);
    EXPECT_EQ(p.row, 3);
    EXPECT_EQ(p.layer, 1);
    EXPECT_EQ(p.step, 4);
    ASSERT_EQ(r.next(p), ReadStatus::record);
    // The number is returned as it stands in the file. Whether it fits a table is for the caller
    // to check.
    EXPECT_EQ(p.particle, 100000);
    EXPECT_EQ(p.step, 5);
    EXPECT_EQ(r.next(p), ReadStatus::end);
    EXPECT_EQ(r.close(), 0);
    // The format message is the only output of a normal read, and it goes to the console and the
    // listing alike.
    EXPECT_EQ(screen.str(), "       ..Using standard text format\n");
    EXPECT_EQ(listing(), "       ..Using standard text format\n");
}

TEST_F(ReaderTest, CompactPathlineDecodesTheCellNumber) {
    // Column 1, row 2, layer 2 of a grid of 3 rows and 4 columns is cell 17.
    particle_file("path.txt", 1, 0.0f, [](int u) {
        // The cell number is (layer-1)*NROW*NCOL + (row-1)*NCOL + column, here 12 + 4 + 1 = 17.
        // Going back, 17 - 1 = 16 holds one full layer of 12, and the remaining 4 is one full row
        // with nothing over, which gives layer 2, row 2, column 1.
        tracker::writpl({u, 1, 3, 4}, 3, {1, 2, 2, 1.0f, 2.0f, 0.5f, 4.0f}, 8.0f, 9);
    });
    // Confirms that the writer really packed the cell; otherwise the test could pass without any
    // decoding.
    EXPECT_NE(file("path.txt").find(" 17       9\n"), std::string::npos);
    ParticleReader r = reader(pellns_style());
    std::string name = "path.txt";
    ASSERT_EQ(r.open(name, file_unit), 0);
    EXPECT_EQ(r.form(), RecordForm::compact);
    PathlineRecord p;
    ASSERT_EQ(r.next(p), ReadStatus::record);
    EXPECT_EQ(p.particle, 3);
    EXPECT_EQ(p.layer, 2);
    EXPECT_EQ(p.row, 2);
    EXPECT_EQ(p.column, 1);
    EXPECT_EQ(p.step, 9);
    EXPECT_FLOAT_EQ(p.time, 8.0f);
    EXPECT_EQ(r.next(p), ReadStatus::end);
    EXPECT_EQ(screen.str(), "        Using compact text format\n");
    EXPECT_EQ(listing(), "        Using compact text format\n");
}

TEST_F(ReaderTest, VersionTwoFileLosesNoRecordAndHasNoTref) {
    // With no header the first line is already a record. open() has to read it to recognise the
    // form, and next() must still deliver it, so particle 5 is expected first.
    testing_support::write_file("path.txt",
                                "      5  1.0 2.0 0.5 3.0 4.0 1 2 1\n      6 1.5 2.5 0.5 3.5 4.5 2 2 1\n");
    ParticleReader r = reader(pellns_style());
    std::string name = "path.txt";
    ASSERT_EQ(r.open(name, file_unit), 0);
    EXPECT_EQ(r.form(), RecordForm::version2);
    EXPECT_FLOAT_EQ(r.tref(), 0.0f);
    PathlineRecord p;
    ASSERT_EQ(r.next(p), ReadStatus::record);
    EXPECT_EQ(p.particle, 5);
    EXPECT_EQ(p.column, 1);
    EXPECT_EQ(p.row, 2);
    EXPECT_EQ(p.layer, 1);
    // The nine values of this layout contain no step, and it is returned as 0.
    EXPECT_EQ(p.step, 0);
    ASSERT_EQ(r.next(p), ReadStatus::record);
    EXPECT_EQ(p.particle, 6);
    EXPECT_EQ(r.next(p), ReadStatus::end);
    // The standard format is announced first and corrected once the first line turns out not to be
    // a current header, so all three lines appear in this order.
    const std::string messages =
        "       ..Using standard text format\n"
        "      .Format of particle records is not in PELTRAK version 3.0 text format \n"
        "      ..Using standard text format for PELTRAK version 2.0 \n";
    EXPECT_EQ(screen.str(), messages);
    EXPECT_EQ(listing(), messages);
}

// Which header lines count as the current layout, per reader.
TEST_F(ReaderTest, VersionWordsOfEachReader) {
    struct Case {
        const char* title;
        ReaderStyle style;
        RecordForm form;
    };
    // The same title can be current for one reader and old for another: 3.10 is full text for the
    // pathline style but version 2 for pelprt. The pelzot style accepts a title without a version
    // number at all.
    const Case cases[] = {
        {"PELTRAK Version 4.01", pellns_style(), RecordForm::full},
        {"PELTRAK Version 3.10", pellns_style(), RecordForm::full},
        {"PELTRAK Version 3.10", pelprt_style(), RecordForm::version2},
        {"PELTRAK Version 3.00", pelprt_style(), RecordForm::full},
        {"PELTRAK Version 4.01", zotrp1_timeseries_style(), RecordForm::version2},
        {"PELTRAK Release 9", pelzot_style(), RecordForm::full},
    };
    for (const Case& c : cases) {
        // No records are needed, because the form is settled by open() from the header line alone.
        particle_file("f.txt", 0, 2.0f, [](int) {}, true, c.title);
        ParticleReader r = reader(c.style);
        std::string name = "f.txt";
        ASSERT_EQ(r.open(name, file_unit), 0) << c.title;
        EXPECT_EQ(r.form(), c.form) << c.title << " " << c.style.file_word;
        // The reference time is read from the header even when the version makes the reader treat
        // the records as version 2.
        EXPECT_FLOAT_EQ(r.tref(), 2.0f);
        // Releases the unit, which the next case opens again for writing.
        r.close();
    }
}

TEST_F(ReaderTest, TrefWithoutClosingParenthesisIsReadFromTheRest) {
    // The value 0.250000E+02 is 25 and runs to the end of the line, so a search for the closing
    // parenthesis finds nothing.
    testing_support::write_file("f.txt", "@ [ PELTRAK Version 3.00 (TREF=   0.250000E+02\n");
    ParticleReader r = reader(peltim_style());
    std::string name = "f.txt";
    ASSERT_EQ(r.open(name, file_unit), 0);
    EXPECT_FLOAT_EQ(r.tref(), 25.0f);
    TimeSeriesRecord t;
    EXPECT_EQ(r.next(t), ReadStatus::end);
}

TEST_F(ReaderTest, EmptyFileIsAPrematureEnd) {
    struct Case {
        ReaderStyle style;
        const char* message;
        bool to_listing;
    };
    // The endpoint reader differs in two ways: it speaks of the end of the file rather than of the
    // line, and it keeps the message out of the listing.
    const Case cases[] = {
        {pellns_style(), " Premature end-of-line error in Pathline file", true},
        {peltim_style(), " Premature end-of-line error in Timeseries file", true},
        {pelend_style(), " Premature end-of-file error in Endpoint file", false},
    };
    for (const Case& c : cases) {
        testing_support::write_file("empty.txt", "");
        screen.str("");
        ParticleReader r = reader(c.style);
        std::string name = "empty.txt";
        EXPECT_EQ(r.open(name, file_unit), 1);
        EXPECT_EQ(screen.str(), "\n\n" + std::string(c.message) + "\n");
        const std::string list = listing();
        // The listing is not cleared between cases, but the three messages differ, so an earlier
        // one cannot be taken for the current one.
        EXPECT_EQ(list.find(c.message) != std::string::npos, c.to_listing) << c.message;
        // The test frees the unit itself before the next case opens a file on it.
        platform::units().close(file_unit);
    }
}

TEST_F(ReaderTest, WrongFormatClosesTheFile) {
    particle_file("path.txt", 0, 0.0f, [](int u) {
        tracker::writpl({u, 0, 3, 4}, 1, {1, 2, 2, 1.0f, 2.0f, 0.5f, 4.0f}, 8.0f, 9);
        // The line is added while the writer's unit is still open, so it follows the valid record.
        // Its second value, abc, cannot be read as the x coordinate.
        platform::units().write_line(u, "      2 abc 2.0 0.5 4.0 8.0 1 2 2 9");
    });
    ParticleReader r = reader(pellns_style());
    std::string name = "path.txt";
    ASSERT_EQ(r.open(name, file_unit), 0);
    PathlineRecord p;
    EXPECT_EQ(r.next(p), ReadStatus::record);
    EXPECT_EQ(r.next(p), ReadStatus::failed);
    // After a wrong format the reader has closed the file itself, and the caller has no close()
    // left to do.
    EXPECT_FALSE(platform::units().is_connected(file_unit));
    EXPECT_NE(screen.str().find("\n\n\n Wrong format in Pathline file\n"), std::string::npos);
    EXPECT_NE(listing().find("\n\n Wrong format in Pathline file\n"), std::string::npos);
}

TEST_F(ReaderTest, RecordCutShortByTheEndOfFileIsAWrongFormat) {
    particle_file("ts.txt", 0, 0.0f, [](int u) {
        tracker::writts({u, 0, 3, 4}, 0, 1, {1, 1, 1, 1.0f, 2.0f, 0.5f, 3.0f}, 0.0f, 1);
        // Only 6 of the 11 values are present. As a record may run on to the next line, the
        // shortage shows only when the file ends, and that must count as a failure and not as a
        // normal end.
        platform::units().write_line(u, "   1       1    1    1    1  2.0");
    });
    ParticleReader r = reader(peltim_style());
    std::string name = "ts.txt";
    ASSERT_EQ(r.open(name, file_unit), 0);
    TimeSeriesRecord t;
    EXPECT_EQ(r.next(t), ReadStatus::record);
    EXPECT_EQ(r.next(t), ReadStatus::failed);
    EXPECT_NE(screen.str().find("\n\n\n Wrong format in Timeseries file\n"), std::string::npos);
}

// A record may continue over lines, and blank lines between records are
// passed over.
TEST_F(ReaderTest, RecordOverTwoLines) {
    // The first record breaks after 4 of its 10 values, so time and step stand on the second line.
    // The title has no program name, yet the version is enough for this style.
    testing_support::write_file("path.txt", "@ [ Version 3.00 (TREF=   0.000000E+00 ) ]\n"
                                            "      4 1.0 2.0 0.5\n 3.0 4.0 1 2 1 7\n\n      5 1 1 1 1 1 1 1 1 1\n");
    ParticleReader r = reader(pellns_style());
    std::string name = "path.txt";
    ASSERT_EQ(r.open(name, file_unit), 0);
    PathlineRecord p;
    ASSERT_EQ(r.next(p), ReadStatus::record);
    EXPECT_EQ(p.particle, 4);
    EXPECT_FLOAT_EQ(p.time, 4.0f);
    // Step 7 also proves that the header was accepted, since a version 2 record would give 0.
    EXPECT_EQ(p.step, 7);
    ASSERT_EQ(r.next(p), ReadStatus::record);
    EXPECT_EQ(p.particle, 5);
    EXPECT_EQ(r.next(p), ReadStatus::end);
}

TEST_F(ReaderTest, UnformattedFileCannotBeReadAsText) {
    particle_file("path.bin", 2, 5.0f, [](int u) {
        tracker::writpl({u, 2, 3, 4}, 1, {1, 2, 2, 1.0f, 2.0f, 0.5f, 4.0f}, 8.0f, 9);
    });
    ParticleReader r = reader(pellns_style());
    std::string name = "path.bin";
    // The unit is passed as a negative number for this file, while the check below looks at unit
    // 30 itself.
    EXPECT_EQ(r.open(name, -file_unit), 1);
    EXPECT_NE(screen.str().find(" Unable to read first line from Pathline file\n"), std::string::npos);
    EXPECT_FALSE(platform::units().is_connected(file_unit));
}

TEST_F(ReaderTest, FormatCodeTwoIsRefused) {
    ParticleReader r = reader(pelzot_style(), 2);
    // This file is never created. The refusal comes from the format code, before the name could
    // matter.
    std::string name = "nothing.bin";
    EXPECT_EQ(r.open(name, file_unit), 1);
    EXPECT_EQ(screen.str(),
              "        Using binary text format\n      .Format of particle records is not in binary format \n");
}

TEST_F(ReaderTest, NotListedMessages) {
    EXPECT_TRUE(file_listed(lu, 1, pellns_style()));
    // Zero and negative units both count as not listed, and each such call prints one line on the
    // console. The call with unit 1 prints nothing.
    EXPECT_FALSE(file_listed(lu, 0, pellns_style()));
    EXPECT_FALSE(file_listed(lu, -3, peltim_style()));
    EXPECT_FALSE(file_listed(lu, 0, pelend_style()));
    EXPECT_EQ(screen.str(),
              "      .No pathline file listed in PELTRAK name file\n"
              "      .No time-series file listed in PELTRAK name file\n"
              "      .No endpoint listed in PELTRAK name file\n");
    // Only the endpoint style repeats the message in the listing, there with the word file added.
    EXPECT_EQ(listing(), "      .No endpoint file listed in PELTRAK name file\n");
}

TEST_F(ReaderTest, EndpointFilesInEveryTextForm) {
    // final zone 3, cell (2,3,1), start cell (4,1,2) of a 3 x 4 grid.
    auto records = [](int format) {
        // Returns a function of the unit alone, as particle_file expects, with the form captured
        // by value so that one set of numbers serves both forms.
        return [format](int u) {
            tracker::writep({u, format, 3, 4},
                            {3, {2, 3, 1, 1.5f, 2.5f, 0.75f, 6.5f}, 10.0f,
                             {4, 1, 2, 0.5f, 0.25f, 0.125f}, 7, 11, 41, 2.0f});
        };
    };
    for (int format : {0, 1}) {
        particle_file("end.txt", format, 3.5f, records(format));
        // The compact header is 82 characters; the 80 kept still hold the
        // mark and the whole reference time.
        if (format == 1) {
            const std::string text = file("end.txt");
            EXPECT_EQ(text.find('\n'), 82u);
        }
        // Clears the console text of the previous form before the file is opened again.
        screen.str("");
        ParticleReader r = reader(pelend_style());
        std::string name = "end.txt";
        ASSERT_EQ(r.open(name, file_unit), 0);
        EXPECT_EQ(r.form(), format == 1 ? RecordForm::compact : RecordForm::full);
        EXPECT_FLOAT_EQ(r.tref(), 3.5f);
        EndpointRecord e;
        ASSERT_EQ(r.next(e), ReadStatus::record);
        EXPECT_EQ(e.final_zone, 3);
        EXPECT_EQ(e.final_column, 2);
        EXPECT_EQ(e.final_row, 3);
        EXPECT_EQ(e.final_layer, 1);
        EXPECT_FLOAT_EQ(e.final_x, 1.5f);
        EXPECT_FLOAT_EQ(e.final_y, 2.5f);
        EXPECT_FLOAT_EQ(e.final_local_z, 0.75f);
        EXPECT_FLOAT_EQ(e.final_z, format == 1 ? 0.0f : 6.5f);
        // A missing global z is returned as 0, which could also be a real elevation. Callers have
        // to look at the flag and not at the value.
        EXPECT_EQ(e.has_final_z, format == 0);
        EXPECT_FLOAT_EQ(e.final_time, 10.0f);
        EXPECT_FLOAT_EQ(e.start_x, 0.5f);
        EXPECT_FLOAT_EQ(e.start_y, 0.25f);
        EXPECT_FLOAT_EQ(e.start_local_z, 0.125f);
        EXPECT_EQ(e.start_column, 4);
        EXPECT_EQ(e.start_row, 1);
        EXPECT_EQ(e.start_layer, 2);
        EXPECT_EQ(e.start_zone, 7);
        EXPECT_EQ(e.start_step, 11);
        EXPECT_EQ(e.ipcode, 41);
        EXPECT_FLOAT_EQ(e.release_time, 2.0f);
        EXPECT_EQ(r.next(e), ReadStatus::end);
        r.close();
    }
    // Version 2: the first 16 values only.
    testing_support::write_file("end.txt", "  3    2    3    1 1.5 2.5 6.5 0.75 10.0 0.5 0.25 0.125 4 1 2 7\n");
    ParticleReader r = reader(pelend_style());
    std::string name = "end.txt";
    ASSERT_EQ(r.open(name, file_unit), 0);
    EXPECT_EQ(r.form(), RecordForm::version2);
    EndpointRecord e;
    ASSERT_EQ(r.next(e), ReadStatus::record);
    // The zone is the sixteenth and last value of the line, so reading it correctly shows that
    // none was skipped or swapped before it.
    EXPECT_EQ(e.start_zone, 7);
    // Step, ipcode and release time are not in this layout and must come back as 0, not as
    // leftovers from an earlier record.
    EXPECT_EQ(e.start_step, 0);
    EXPECT_EQ(e.ipcode, 0);
    EXPECT_FLOAT_EQ(e.release_time, 0.0f);
    EXPECT_EQ(r.next(e), ReadStatus::end);
}

TEST_F(ReaderTest, TimeSeriesFilesInFullAndCompactForms) {
    for (int format : {0, 1}) {
        particle_file("ts.txt", format, 0.0f, [format](int u) {
            // With the numbering of the compact pathline test this is cell 12 + 8 + 4 = 24, the
            // last one of layer 2. Decoding has to subtract 1 first: 23 holds one full layer and
            // leaves 11, which is two rows and 3, so column 4. Dividing 24 itself would give layer
            // 3.
            tracker::writts({u, format, 3, 4}, 2, 77, {4, 3, 2, 1.0f, 2.0f, 0.5f, 3.0f}, 20.0f, 6);
        });
        ParticleReader r = reader(peltim_style());
        std::string name = "ts.txt";
        ASSERT_EQ(r.open(name, file_unit), 0);
        TimeSeriesRecord t;
        ASSERT_EQ(r.next(t), ReadStatus::record);
        EXPECT_EQ(t.time_point, 2);
        EXPECT_EQ(t.particle, 77);
        EXPECT_EQ(t.column, 4);
        EXPECT_EQ(t.row, 3);
        EXPECT_EQ(t.layer, 2);
        EXPECT_FLOAT_EQ(t.x, 1.0f);
        EXPECT_FLOAT_EQ(t.y, 2.0f);
        EXPECT_FLOAT_EQ(t.z, 3.0f);
        EXPECT_FLOAT_EQ(t.local_z, 0.5f);
        EXPECT_FLOAT_EQ(t.time, 20.0f);
        EXPECT_EQ(t.step, 6);
        EXPECT_EQ(r.next(t), ReadStatus::end);
        r.close();
    }
}

TEST_F(ReaderTest, CompactFormFromTheFormatCodeNeedsTheMark) {
    // Form 0 writes a header without the compact mark, which contradicts the format code 1 given
    // to the reader.
    particle_file("ts.txt", 0, 0.0f, [](int) {});
    ParticleReader r = reader(zotrp1_timeseries_style(), 1);
    std::string name = "ts.txt";
    EXPECT_EQ(r.open(name, file_unit), 1);
    // The compact format is announced before the header is checked, so the refusal follows as a
    // second line.
    EXPECT_EQ(screen.str(),
              "        Using compact text format\n      .Format of particle records is not in compact format \n");
}

}  // namespace
}  // namespace particle_files_testing
