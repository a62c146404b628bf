#pragma once
// Search readers of the flow model's binary result files, in either
// framing (records with length markers or a raw byte stream, told apart by
// arrayio/framing.hpp when the file is opened): they look for the records of
// one header text, stress period and time step and load their values.
//
// Both open the file by name on a unit of their own, write their progress
// and messages to the screen and report what they found through
// layers_found: -9999 when nothing usable was found (no matching record, an
// unreadable file, a matching record of another grid than the model's, or
// one whose data could not be loaded);
// they never stop the run.  Every size read from the file is checked
// against the rest of the file and against the caller's array before it is
// used, so a damaged file never makes them read or write past a buffer or
// loop.
#include <span>
#include <string_view>

namespace arrayio {

// The model's grid, from its discretization file.  Given to a search, it is
// held against the header of every matching record: a header that names
// other columns or rows, or a budget term of more layers than NLAY, belongs
// to another model, and the search stops with its message and termination
// line (layers found -9999) before any value is loaded.  Layer numbers, and
// budget terms of fewer layers, are left to the caller to judge through
// layers found, as without the grid.
struct SearchGrid {
    int ncol = 0;
    int nrow = 0;
    int nlay = 0;
};

// Binary layer-array file: loads every matching layer, one after another
// from the start of `values`; layers_found is the layer number of the last
// matching layer (above 0), else -9999.
void read_ulasav(std::string_view file_name, std::string_view text, int kper, int kstp,
                 std::span<float> values, int& layers_found, const SearchGrid& grid);

// Cell-by-cell budget file: loads the first matching term with data, full or
// compact (budget record types 1 to 5), into `values` (column fastest, then
// row, then layer); cells and layers the term does not name keep their
// values.  layers_found is the layer count of the last header read, else
// -9999.
void read_ubudsv(std::string_view file_name, std::string_view text, int kper, int kstp,
                 std::span<float> values, int& layers_found, const SearchGrid& grid);

// The same searches for a caller that knows no model grid: each header's
// own sizes are taken, bounded only by the caller's array.
void read_ulasav(std::string_view file_name, std::string_view text, int kper, int kstp,
                 std::span<float> values, int& layers_found);
void read_ubudsv(std::string_view file_name, std::string_view text, int kper, int kstp,
                 std::span<float> values, int& layers_found);

}  // namespace arrayio
