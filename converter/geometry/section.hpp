#pragma once
// What the true and the normalized cross-section coverages share: the
// profile cells of a section, its output files and items, the listing
// lines of both passes, the drawing pass, the statistics and the command
// script.  Private to the geometry creators.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/geometry/gisout.hpp"

namespace converter::section {

inline constexpr const char* failure_word = "Cross_section_Subroutine";

// One column of the section: the grid cell it stands for and its length
// along the section in model units.
struct ProfileCell {
    int row = 0;
    int column = 0;
    float width = 0;
};

// The grid and the shared arrays a section works on.
struct Grid {
    int nlay = 0, nrow = 0, ncol = 0;
    std::span<float> delx;
    std::span<float> covpmr;
    std::span<const std::int32_t> path_cells;  // (column, row) pairs of a particle path
    std::span<const float> path_lengths;       // the path length in each of those cells
    std::span<std::int32_t> ibound;
    std::span<std::int32_t> laycon;
    std::span<float> ztop, zbot, zcon;

    // Index of cell (row, column, layer) in the grid arrays.
    std::size_t at(int row, int column, int layer) const {
        return (static_cast<std::size_t>(layer - 1) * static_cast<std::size_t>(nrow) +
                static_cast<std::size_t>(row - 1)) *
                   static_cast<std::size_t>(ncol) +
               static_cast<std::size_t>(column - 1);
    }
};

// Checks that the arrays hold the whole grid (a programming error otherwise:
// a stop with a message).
void check_arrays(const Grid& g);

// Scales and selection after the reset of COVPMR(9) and COVPMR(8).
struct Setup {
    float f = 1;   // profile units per model length unit, along the section
    float fz = 1;  // the same for elevations
    int orientation = 0;
    int selection = 0;
};
Setup reset_parameters(std::span<float> covpmr);

// The console line that names the section: `lead` followed by "along row ",
// "along column " or "along particle " and the selection (I10).
void write_section_line(std::string_view lead, const Setup& s);

// The profile cells of the section.  A row or column outside the grid, a
// path count beyond the path cell list or a path cell outside the grid is
// reported (console and listing) and gives false.  Orientations other than
// 1, 2 and 3 have no path cell list to follow and give a section without
// profile cells.
bool profile_cells(int lu, const Grid& g, const Setup& s, std::vector<ProfileCell>& cells);

// The four output files of a section, in table order.
std::array<gis::OutputFile, 4> output_files();

// Creates the four files, writes the eight item definitions and closes the
// item-definition file; false on a file-service failure.
bool start_files(std::array<gis::OutputFile, 4>& files, std::string_view coverage, const Grid& g);

// Listing lines of the refusal pass: the heading, and one line per cell:
// 10 blanks, the text padded to 30, row, column, layer and value in I10.
void write_refusal_heading(int lu);
void list_cell(int lu, std::string_view text, int row, int column, int layer, int value);

// The counts of the refusal pass.
struct Refusals {
    std::int64_t cells = 0, inactive = 0, noflow = 0, omitted = 0;
};

// Applies the refusal tests to one cell of a profile cell: counts, resets
// IBOUND to 0 and lists the refused cell; true when the cell is valid.
bool refuse_or_accept(int lu, const Grid& g, const ProfileCell& c, int layer, Refusals& r);

// The code of the LAYER item of the bed below layer k.
int bed_code(int k, int nlay);

// The counts of the drawing pass.
struct Drawing {
    std::int64_t arcs = 0, confining = 0, labels = 0, zero_arcs = 0;
    float x = 0;  // the x reached at the end of the section
};

// The drawing pass on the elevations as they are now, with `lowest` at
// y = 0.  `bed_needs_cell`: a confining bed is drawn only below a cell that
// got a polygon.  The listing heading is written by the caller.
Drawing draw(int lu, const Grid& g, const Setup& s, std::span<const ProfileCell> cells, float lowest,
             bool bed_needs_cell, int generate_unit, int data_unit);

// The column heads and rule of the drawing pass, after its title line.
void write_drawing_heads(int lu);

// Statistics lines (console, then two empty lines and the same lines on the
// listing) with the extremes written under `extreme_descriptor`.
void write_statistics(int lu, std::string_view coverage, const Refusals& r, const Drawing& d, float highest,
                      float lowest, std::string_view extreme_descriptor);

// The opening that both sections share: the banner with `module_title`,
// the reset of the coverage parameters into `s`, the console line with
// `lead`, the profile cells and the four output files started.  False
// after a failure's own messages; the caller writes the termination line.
bool open_section(int lu, const Grid& g, std::string_view module_title, std::string_view lead,
                  std::string_view coverage, Setup& s, std::vector<ProfileCell>& cells,
                  std::array<gis::OutputFile, 4>& files);

// The end that both sections share after the drawing pass: the rule, the
// closing END of the generate file, the closes of the generate and data
// files, the statistics, the command script and its close.  False on a
// close failure (the caller writes the termination line).
bool finish_section(int lu, std::string_view coverage, std::array<gis::OutputFile, 4>& files, const Refusals& r,
                    const Drawing& d, float highest, float lowest, float highest_scaled,
                    std::string_view extreme_descriptor);

// The command lines of `arccrs`, with the clean tolerance
// |highest_scaled - lowest| / 10^9.
void write_script(int unit, std::string_view coverage, float highest_scaled, float lowest);

}  // namespace converter::section
