// Sensitivities: the allocator and the reader of one sensitivity array,
// named by the label of line 12 of the coverage parameters file.  The table
// is written by the budget-term writer.
#include <string>
#include <string_view>

#include "arrayio/search.hpp"
#include "converter/celltables/celltable.hpp"
#include "converter/celltables/coverages.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/kvtext.hpp"
#include "converter/geometry/gisout.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

using namespace celltables;

namespace {

const LayerTableTexts& sensitivity_texts() {
    static const LayerTableTexts t{"          CELL-BY-CELL SENSITIVITY TERMS PACKAGE",
                                   "          CELL-BY-CELL SENSITIVITY PACKAGE",
                                   "CELL-BY-CELL SENSITIVITY FILE [BINARY FORMAT]",
                                   "NEED CELL-BY-CELL SENSITIVITY FILE",
                                   "CELL-BY-CELL SENSITIVITY FILE [ASCII FORMAT]",
                                   "U2DREL CONTROL FILE FOR SENSITIVITY",
                                   "Senall_Subroutine"};
    return t;
}

}  // namespace

int senall(const std::string& name, int unit, const std::string& control_name, int control_unit, int lu,
           std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lcbudt) {
    return allocate_layer_table(sensitivity_texts(), name, unit, control_name, control_unit, lu, lenx, nlay, nrow,
                                ncol, isum, lcbudt);
}

// The unnamed arguments are accepted and ignored. The two size checks come first because covpmr is
// indexed directly below and budt is written cell by cell.
int senrp1(const std::string&, int lu, const std::string& name, int unit, const std::string& control_name,
           int control_unit, const std::string& params_name, int, int nlay, int nrow, int ncol,
           std::span<float> covpmr, std::span<float> budt) {
    need_parameters(covpmr);
    need_cells(budt, nlay, nrow, ncol, "sensitivity");
    const std::string word = "Senrp1_Subroutine";
    const std::string file = first_word(name);
    write_blank_lines(lu, 5);
    gis::write_banner(lu, sensitivity_texts().package_title, "                  READ/PREPARE MODULE ");

    const int kper = int_of(covpmr[12]);
    const int kstp = int_of(covpmr[13]);

    // The first 12 lines of the coverage parameters file; line 12 names the
    // parameter.
    std::string params = params_name;
    int punit = 60;
    int kind = 1;
    int prompt = 1;
    if (open_file(punit, params, kind, prompt) != 0) {
        write_reader_termination(lu, word);
        return 1;
    }
    std::string line12;
    {
        auto& units = platform::units();
        std::string text;
        int lines = 0;
        bool ended = false;
        bool failed = false;
        try {
            while (lines < 12) {
                if (!units.try_read_line(punit, text)) {
                    ended = true;
                    break;
                }
                ++lines;
            }
        } catch (const platform::IoError&) {
            // Only an IoError is turned into a flag, so that both kinds of failure share the
            // closing and termination steps below. Other exceptions pass on to the caller.
            failed = true;
        }
        if (ended || failed) {
            if (ended) {
                write_after_blank_lines(platform::screen_unit, 2,
                                        " Unable to read values for head terms from file " + file);
                write_after_blank_lines(lu, 2, " Unable to read header line for head terms from file " + file);
            } else {
                const std::string line = " Unable to read header line for layer " + int_field(lines + 1, 5) +
                                         " for head terms from file " + file;
                write_after_blank_lines(platform::screen_unit, 2, line);
                write_after_blank_lines(lu, 2, line);
            }
            close_file(params);
            close_file(name);
            write_reader_termination(lu, word);
            return 1;
        }
        // Padding gives a short line enough characters for the cuts at offset 16 below; substr
        // throws when its start lies past the end.
        line12 = padded(text, 180);
    }
    if (close_file(params) != 0) {
        write_reader_termination(lu, word);
        return 1;
    }

    // The line is echoed before it is checked, so the listing already shows it if the integer test
    // stops the run.
    write_text(lu, " BUFFER " + line12);
    {
        // Columns 1 to 15 must read as an integer; a bad value stops the run.
        static const platform::Format f = platform::Format::compile("(I15)");
        platform::StringLines source(line12);
        platform::FormattedReader reader(f, source);
        // The number is read only for the check and is then dropped.
        reader.i();
        reader.finish();
    }
    // Offset 16 is column 17. The term is the first word of columns 17 to 32 and serves the
    // messages; the label is columns 17 to 26 with six blanks added, 16 characters in all, and is
    // what the binary search is given. "HYDRAULIC COND" gives the term "HYDRAULIC" and a label of
    // that word and seven blanks.
    const std::string term = first_word(line12.substr(16, 16));
    const std::string label = line12.substr(16, 10) + std::string(6, ' ');
    console_then_listing(lu, {"      .Reading sensitivities cell_by_cell " + label + " terms "});

    const std::size_t n = static_cast<std::size_t>(cell_count(nlay, nrow, ncol));
    // The preset must come before the reading, since a cell that no layer record covers keeps this
    // value when the reader returns 0 with a warning.
    for (std::size_t x = 0; x < n; ++x) budt[x] = covpmr[14];

    if (unit < 0) {
        console_then_listing(lu, {"      ..reading unformatted cell_by_cell terms from " + padded(name, 256)});
        console_then_listing(lu, {"      ..recorded in file " + file, "      ..on unit " + int_field(-unit, 10)});
        int found = 0;
        // The layer count in found decides the outcome. With nlay = 3, a count of 3 is full
        // success, 0 to 2 gives a warning but still returns 0, and a negative or larger count
        // falls through to the failure below.
        arrayio::read_ulasav(name, label, kper, kstp, budt.first(n), found);
        if (found == nlay) {
            console_then_listing(lu, {"      .....loaded cell_by_cell terms "});
            write_text(lu, " ");
            write_blank_lines(lu, 2);
            write_text(lu, std::string(11, ' ') + label + " FOR " + int_field(nlay, 10) + " LAYERS ");
            write_text(lu, "  READING BINARY ON UNIT " + int_field(unit, 4));
            return 0;
        }
        if (found >= 0 && found < nlay) {
            console_then_listing(lu, {"      ....Warning:Did not find cell_by_cell " + term + " terms for every layer",
                                      "      .        or for proper stress period or time step",
                                      "      .  in file " + file});
            return 0;
        }
        console_then_listing(lu, {"      ....Did not find cell_by_cell " + term + " terms in file " + file});
        close_file(name);
        write_reader_termination(lu, word);
        return 1;
    }
    if (unit == 0) {
        console_then_listing(lu, {"      ..No file containing cell_by_cell " + term +
                                  " terms specified in KORVELIN name file"});
        write_reader_termination(lu, word);
        return 1;
    }
    // Only a positive unit gets this far.
    return read_layers_as_text(lu, term, name, unit, control_name, control_unit, nlay, nrow, ncol,
                               " COMPUTED SENSITIVITIES ", budt, word);
}

}  // namespace converter
