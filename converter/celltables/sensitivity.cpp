// Sensitivities: the allocator and the reader of one sensitivity array,
// named by the label of line 12 of the coverage parameters file.  The table
// is written by the budget-term writer.
#include <string>
#include <string_view>

#include "converter/celltables/celltable.hpp"
#include "converter/celltables/coverages.hpp"
#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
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

int senrp1(int lu, const std::string& name, int unit, const std::string& control_name, int control_unit,
           const std::string& params_name, const ModelGrid& model, std::span<float> covpmr, std::span<float> budt) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    // Both checks precede the first use of the spans, since the preset loop below writes to budt
    // without testing its length.
    need_parameters(covpmr);
    need_cells(budt, nlay, nrow, ncol, "sensitivity");
    const std::string word = "Senrp1_Subroutine";
    const std::string file = first_word(name);
    write_blank_lines(lu, 5);
    gis::write_banner(lu, sensitivity_texts().package_title, "                  READ/PREPARE MODULE ");

    const int kper = int_of(pmr(covpmr).stress_period());
    const int kstp = int_of(pmr(covpmr).time_step());

    // The first 12 lines of the coverage parameters file; line 12 names the
    // parameter.
    std::string params = params_name;
    int punit = 60;
    // Nothing is open yet when this fails, so it returns without closing anything.
    if (open_existing(punit, params) != 0) {
        write_reader_termination(lu, word);
        return 1;
    }
    std::string line12;
    {
        std::string text;
        int lines = 0;
        // Any result but read is a failure. The line count matters only when reading broke off
        // before the end of the file, where lines + 1 is printed.
        const LeadingLines got = read_leading_lines(punit, 12, text, lines);
        if (got != LeadingLines::read) {
            if (got == LeadingLines::ended) {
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
        line12 = padded(text, 180);
    }
    if (close_file(params) != 0) {
        write_reader_termination(lu, word);
        return 1;
    }

    // Echoed ahead of the integer check, so that a line which stops the run can be seen in the
    // listing.
    write_text(lu, " BUFFER " + line12);
    {
        // Columns 1 to 15 must read as an integer; a bad value stops the run.
        static const platform::Format f = platform::Format::compile("(I15)");
        platform::StringLines source(line12);
        platform::FormattedReader reader(f, source);
        // The value itself is not kept.
        reader.i();
        reader.finish();
    }
    // Two cuts start at column 17: the term is the first word within 16 characters, the label is
    // 10 characters followed by six blanks. Text beyond column 26 can therefore show up in the
    // term but not in the label.
    const std::string term = first_word(line12.substr(16, 16));
    const std::string label = line12.substr(16, 10) + std::string(6, ' ');
    console_then_listing(lu, {"      .Reading sensitivities cell_by_cell " + label + " terms "});

    const std::size_t n = static_cast<std::size_t>(cell_count(nlay, nrow, ncol));
    // Every cell gets the no-flow head first, so a cell the reader does not touch still holds a
    // defined value.
    for (std::size_t x = 0; x < n; ++x) budt[x] = pmr(covpmr).noflow_head();

    const LayerFileTexts texts{term, label, "      ..reading unformatted cell_by_cell terms from " + padded(name, 256),
                               " COMPUTED SENSITIVITIES ", word, true};
    // The sign of the unit is not examined here; it is passed on unchanged, and the reader's
    // status becomes the result.
    return read_layer_file(texts, lu, name, unit, control_name, control_unit, nlay, nrow, ncol, kper, kstp, budt);
}

}  // namespace converter
