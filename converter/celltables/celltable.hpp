#pragma once
// What the cell-value table writers share: the orientation and selection
// of the coverage parameters, the cells each orientation visits, the output
// file table and its map-view renaming, the item definitions by
// orientation, the map-view and profile records, the profile walk with its
// confining-bed records, the listing frame and heading, and the command
// script with the copy of the cross-section script `arccrs`.
//
// Cell arrays are NCOL x NROW x NLAY, column fastest, then row, then layer;
// rows, columns and layers are 1-based here as in the listings.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/geometry/gisout.hpp"
#include "platform/format.hpp"

namespace converter::celltables {

// ---- Orientation and selection ---------------------------------------------

// O = INT(COVPMR(10)), S = INT(COVPMR(11)), both truncated.
struct View {
    int o = 0;
    int s = 0;
    // Orientations 1, 2 and 3 are profiles; every other value is map view.
    bool profile() const { return o == 1 || o == 2 || o == 3; }
};
View view_of(std::span<const float> covpmr);

// INT() of a coverage parameter: truncated, held at the ends of the integer
// range (0 for a value that is not a number).
int int_of(float value);

// Stops the run with a BadValue when fewer than the 16 coverage parameters
// that the tables use are passed.
void need_parameters(std::span<const float> covpmr);

// A grid size below 1, an orientation outside 0 to 6, or a selection the
// orientation cannot use on this grid (a row, column or
// layer outside it; a path cell count below 0 or above NROW*NCOL; a path
// cell outside the grid) stops the run with a BadValue naming it, before
// any cell is indexed.
void check_view(View view, int nlay, int nrow, int ncol, std::span<const std::int32_t> rwcl);

// Zero-based index of cell (column j, row i, layer k) in a cell array.
inline std::size_t cell_index(int j, int i, int k, int nrow, int ncol) {
    return (static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(nrow) + static_cast<std::size_t>(i - 1)) *
               static_cast<std::size_t>(ncol) +
           static_cast<std::size_t>(j - 1);
}

// ---- Profile cells and confining beds ----------------------------------------

struct Cell {
    int row = 0;
    int column = 0;
};

// The cells of a profile in walk order: O = 1 the columns 1..NCOL of row S;
// O = 2 the rows 1..NROW of column S; O = 3 the S pairs (column, row) of
// RWCL.  Empty in map view.  Call check_view first.
std::vector<Cell> profile_cells(View view, int nrow, int ncol, std::span<const std::int32_t> rwcl);

// Layer k has a confining bed below it exactly when LAYCON(k) is not 0.
inline bool has_bed(std::span<const std::int32_t> laycon, int k) {
    return static_cast<std::size_t>(k - 1) < laycon.size() && laycon[static_cast<std::size_t>(k - 1)] != 0;
}

// The bed code of the confining bed below layer k: k + 90 when NLAY <= 9,
// k + 900 when NLAY <= 99, k + 9000 otherwise.
int bed_code(int k, int nlay);

// The profile walk: for each profile cell, layers 1..NLAY; an inactive
// cell (IBOUND 0) calls `inactive`; any other cell takes the next number N
// and calls `active`, then, when the layer has a confining bed, the bed
// takes the next number and calls `bed`.  Returns the last N.
using ProfileVisit = std::function<void(const Cell& cell, int k, std::int64_t n)>;
std::int64_t walk_profile(View view, int nlay, int nrow, int ncol, std::span<const std::int32_t> rwcl,
                          std::span<const std::int32_t> ibound, std::span<const std::int32_t> laycon,
                          const ProfileVisit& inactive, const ProfileVisit& active, const ProfileVisit& bed);

// ---- Listing frame ------------------------------------------------------------

// "(//)" and the banner with the writer's package title and the module
// title of the GIS output module.
void write_writer_banner(int lu, std::string_view package_title);

// The orientation line of the listing heading, without its 40 leading
// blanks: O = 0 " CELLS CONDITIONS MAPVIEW FOR ALL LAYERS", ... 6 " CELLS
// CONDITIONS MAPVIEW FOR UPPER MOST ACTIVE CELL"; S in I10 for 4 and 5.
std::string orientation_heading(View view);

// The orientation progress line: the lead text followed by "for all layers
// " and NLAY (I10), "along row " S (I10) " now...", "along column " ...,
// "along particle " ..., "for layer " S (I10), "for ibound value " S
// " now..." or "for uppermost active cell...".
std::string orientation_progress(View view, std::string_view lead, int nlay);
// The same piece without the lead text.
std::string orientation_progress_tail(View view, int nlay);

// The same lines on the console and then on the listing.
void console_then_listing(int lu, std::initializer_list<std::string> lines);

// A listing line: 10 blanks, the class text padded to 30 (a longer text as
// it is) and the integers
// in I10 each.
void write_class_line(int lu, std::string_view text, std::initializer_list<std::int64_t> numbers);

// The map writers' listing lines for a cell that gets no record: every
// layer inactive ("INACTIVE CELL", row, column and NONE; the uppermost-cell
// view shows a layer 0 instead of the second NONE), or active layers of
// another IBOUND value than the one selected.
void write_no_value_line(int lu, int i, int j, bool uppermost_view);
void write_other_ibound_line(int lu, int selected, int i, int j);
// A map cell with no layer of the selected IBOUND value: counted and listed
// as inactive when no layer has another value, as of another IBOUND value
// otherwise.
void list_unmatched_cell(int lu, int selected, int i, int j, bool other, std::int64_t& inactive,
                         std::int64_t& other_ibound);

// The uppermost layer of column j, row i whose IBOUND is not 0 (0 if none).
int uppermost_active(std::span<const std::int32_t> ibound, int j, int i, int nrow, int ncol, int nlay);

// The table's closing frame on the listing: a rule and three empty lines.
void write_table_end(int lu);

// ---- Output files ---------------------------------------------------------------

struct TableFiles {
    gis::OutputFile items;    // item-definition file
    gis::OutputFile data;     // attribute data file
    gis::OutputFile command;  // arccmd
};

// In map view the data file takes the coverage name up to its first blank.
void rename_for_map_view(gis::OutputFile& data, View view, std::string_view coverage);

// ---- Items ----------------------------------------------------------------------

// The item definitions of the orientation: map view SEQNUM, ROWCOL, ROW,
// COLUMN with their run-time widths, then O = 0 LAYER_1..LAYER_<NLAY>, O = 4
// LAYER_<S>, O = 5 IBOUND and the value item, O = 6 LAYER, IBOUND and the
// value item; profiles the
// user-identifier item and the value item.  Layer and value items are F,
// width 8, output 16 with the given decimals.
std::vector<gis::Item> table_items(View view, std::string_view coverage, int nlay, int nrow, int ncol,
                                   std::string_view value_item, int decimals);

// The item "LAYER_" followed by k without leading blanks.
std::string layer_item_name(int k);

// Writes the items with full 16-character names on the open file and closes
// it: 0, or 1 when the close fails.
int write_items_and_close(const gis::OutputFile& file, std::span<const gis::Item> items);

// ---- Records --------------------------------------------------------------------

// A map-view record: SEQNUM I10, ROWCOL, ROW I10, COLUMN I10, the extra
// integers I10, then the values under `descriptor` (F16.3), every field
// followed by a comma; at most 200 values on a line, further values on the
// following lines in groups of 200.
// With `texts` (of the same grid) ROWCOL, ROW and COLUMN come from them.
class MapTexts;
void write_map_record(int unit, int row, int column, int nrow, int ncol, std::initializer_list<std::int64_t> extra,
                      std::span<const float> values, std::string_view descriptor = "F16.3",
                      MapTexts* texts = nullptr);

// A profile record: N I10 and the values under `descriptor`, each field
// followed by a comma.
void write_profile_record(int unit, std::int64_t n, std::span<const float> values,
                          std::string_view descriptor = "F16.3");

// ---- Command script ---------------------------------------------------------------

// Deletes and creates `arccmd`; in a profile copies `arccrs` into it (opened
// as an existing file with the prompt on `copy_unit`, its lines cut or
// padded to 128 characters) and then closes and deletes `arccrs`.  0, or 1
// after a failure of the file service (no termination line).
int begin_command_script(gis::OutputFile& command, View view, int copy_unit);

// The table lines: map view "tables <items> <data>"; profile "tables
// <items> <data> kill" and "joinitem <cov>.pat <data> <cov>.pat <cov>-id
// thick linear".
void write_table_commands(int unit, View view, std::string_view coverage, std::string_view items_name,
                          std::string_view data_name);

// ---- The table's file sequence ---------------------------------------------------

// Renames the data file in map view, deletes and creates the item-definition
// file and then the data file, writes the items and closes the
// item-definition file.  0, or 1 after a failure of the file service (no
// termination line).
int open_table(TableFiles& files, View view, std::string_view coverage, std::span<const gis::Item> items);

// Creates the command script (with the copy of `arccrs` in a profile, read
// on the unit of the item-definition file), writes the table lines and
// closes it.  0, or 1 after a failure of the file service.
int write_command_script(TableFiles& files, View view, std::string_view coverage);

using gis::IntegerTexts;

// The fields of a table writer's map-view records and listing lines that
// repeat from cell to cell, each edited once for the run: ROWCOL, ROW and
// COLUMN of the records (on grids of up to 9999 rows and columns, where
// ROWCOL is the row in d(NROW) columns followed by the column in d(NCOL)
// digits), and the I10 numbers of the listing lines.
class MapTexts {
public:
    MapTexts(int nlay, int nrow, int ncol);
    // False on grids too large for the record fields.
    bool has_record_fields() const { return whole_; }
    // ROWCOL, ROW and COLUMN, each followed by its comma; valid until the
    // next call.
    std::string_view record_fields(int row, int column);
    // The numbers in I10 one after the other; valid until the next call.
    std::string_view listing_fields(std::initializer_list<std::int64_t> numbers);

private:
    bool whole_;
    IntegerTexts i10_, row_part_, column_part_;
    std::string line_;
};

// ---- Text fields --------------------------------------------------------------

// An integer as Iw; a real under a descriptor such as "F20.6" (no comma).
std::string int_field(std::int64_t value, int width);
std::string real_field(double value, std::string_view descriptor);

// ---- Allocators and readers ----------------------------------------------------

// NLAY*NROW*NCOL, 0 for a size not above 0, saturating far above any LENX.
std::int64_t cell_count(int nlay, int nrow, int ncol);

// Hands out `words` from ISUM: returns the start index and advances ISUM
// (saturating like cell_count).
std::int64_t reserve(std::int64_t& isum, std::int64_t words);

// One line of an allocator's index listing: the label, the value and its
// tag as write_value_line writes them.
struct IndexEntry {
    std::string_view label;
    std::int64_t value;
    std::string_view tag;
};

// The word accounting that ends an allocator: two empty lines, "1", 38
// blanks and "COMMON BLOCK INDEX LISTING", a rule, the entries, a rule,
// 10 blanks, `used` (I8) and `used_text`, then 10 blanks, ISUM-1 (I8),
// " ELEMENTS OF COMMON BLOCK ARRAY USED OUT OF " and LENX (I8).  When
// ISUM-1 is above LENX the "***CELL ARRAY MUST BE DIMENSIONED LARGER***"
// line and " Abnormal termination of " + word go to the listing and then
// to the console, and the result is 1; otherwise 0.
int write_index_listing(int lu, std::initializer_list<IndexEntry> entries, std::int64_t used,
                        std::string_view used_text, std::int64_t isum, std::int64_t lenx, std::string_view word);

// Two empty lines and " Abnormal Termination of " + word, on the console
// and then on the listing (the readers' form of the termination line).
void write_reader_termination(int lu, std::string_view word);

// The allocator of a layer-array table (heads, drawdowns, sensitivities):
// banner, reservation of NLAY*NROW*NCOL words, the file checks and the
// word counts on the listing.  The texts differ by table.
struct LayerTableTexts {
    std::string package_title;   // banner package title
    std::string block_title;     // title of the second block
    std::string binary_file;     // message for a binary file (unit < 0)
    std::string need_file;       // message for a file not named (unit 0)
    std::string text_file;       // message for a text file (unit > 0)
    std::string control_file;    // message naming the control file
    std::string word;            // termination word
};
int allocate_layer_table(const LayerTableTexts& texts, const std::string& name, int unit,
                         const std::string& control_name, int control_unit, int lu, std::int64_t lenx, int nlay,
                         int nrow, int ncol, std::int64_t& isum, std::int64_t& start);

// Stops the run with a BadValue when a cell array holds fewer words than
// NLAY*NROW*NCOL.
void need_cells(std::span<const float> values, int nlay, int nrow, int ncol, std::string_view what);
void need_cells(std::span<const std::int32_t> values, int nlay, int nrow, int ncol, std::string_view what);

// Opens an existing file (kind 1, with the prompt); the service may change
// the name and the unit.  0, or the service's failure code.
int open_existing(int& unit, std::string& name);

// Reads the first `count` lines of the text file open on `unit`: the last
// one read is left in `text` and the number read in `lines`.  `ended` when
// the file ends first, `failed` when a read fails.
enum class LeadingLines { read, ended, failed };
LeadingLines read_leading_lines(int unit, int count, std::string& text, int& lines);

// What a search of a binary file for the NLAY layers of a term found:
// `found` equal to NLAY is every layer, 0 to NLAY-1 some layers, anything
// else none.  Some layers writes the three-line warning ("....Warning:Did
// not find cell_by_cell <term> terms for every layer" ...), none the line
// "....Did not find cell_by_cell <term> terms in file <file>", both on the
// console and then on the listing; every layer writes nothing.
enum class LayerSearch { every_layer, some_layers, not_found };
LayerSearch report_layer_search(int lu, int found, int nlay, std::string_view term, std::string_view file);

// The lines of a binary read that found every layer: six blanks,
// ".....loaded cell_by_cell terms " and `loaded` on the console and on the
// listing, then on the listing " ", two empty lines, 11 blanks and
// `heading`, and "  READING BINARY ON UNIT " with `unit` in I4.
void write_binary_loaded(int lu, std::string_view loaded, std::string_view heading, int unit);

// The text form of a layer-array reader: opens the control file and then
// the data file as existing files, writes the file lines, reads layers
// 1..NLAY with u2drel under `title` from the control unit, and closes both.
// A control unit below 1 writes the four "Can not read" lines and closes
// the data file.  0, or 1 after the termination line with `word`.
int read_layers_as_text(int lu, std::string_view term, const std::string& name, int unit,
                        const std::string& control_name, int control_unit, int nlay, int nrow, int ncol,
                        std::string_view title, std::span<float> values, std::string_view word);

// read_layers_as_text after its first line ("..reading text formatted
// cell_by_cell <term> terms "): the control-file check, the opening of both
// files, the file lines, the layers and the closing.
int read_text_layers(int lu, std::string_view term, const std::string& name, int unit,
                     const std::string& control_name, int control_unit, int nlay, int nrow, int ncol,
                     std::string_view title, std::span<float> values, std::string_view word);

// A layer-array reader by the form of its file.  A binary file (unit < 0):
// `binary_lead`, the file and unit lines, the search for the NLAY layers
// labelled `label` of stress period KPER and time step KSTP, and its
// report; every layer gives 0, some layers 0 when `partial_ok` is set;
// otherwise the file is closed and 1 follows the termination line.  No file
// (unit 0): "..No file containing cell_by_cell <term> terms specified in
// KORVELIN name file" and 1 after the termination line.  A text file:
// read_layers_as_text.
struct LayerFileTexts {
    std::string term;         // term of the messages
    std::string label;        // label of the layers in a binary file
    std::string binary_lead;  // first line for a binary file
    std::string title;        // title of the layers of a text file
    std::string word;         // termination word
    bool partial_ok = false;  // layers missing from a binary file only warn
};
int read_layer_file(const LayerFileTexts& texts, int lu, const std::string& name, int unit,
                    const std::string& control_name, int control_unit, int nlay, int nrow, int ncol, int kper,
                    int kstp, std::span<float> values);

}  // namespace converter::celltables
