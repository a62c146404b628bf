/*
 * Brings the particle tracker's grid data into memory in three stages that must run in order.
 * pelbas reads the grid sizes from the first line of the main data file and closes it, pelall
 * turns the sizes into starting indexes for the grid arrays, and pelrp1 opens the main file and
 * fills those arrays. The main file is read strictly forward, so an item that the coverage does
 * not need must still be passed over if a needed one follows it. Failures found in the files are
 * written out and end in a return of 1, while arrays that are too small throw.
 */
#include "converter/framework/tracker_grid_input.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "arrayio/framing.hpp"
#include "arrayio/omit.hpp"
#include "arrayio/readers.hpp"
#include "converter/framework/discretization.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/framework/master_array.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::Format;
using platform::units;
constexpr int screen = platform::screen_unit;

void to_screen(std::string_view line) { write_text(screen, line); }
void to_both(int lu, std::string_view line) {
    write_text(screen, line);
    write_text(lu, line);
}

// An array title as the array readers take it: right-aligned in 24 columns.
std::string title(std::string_view text) {
    // "DELR" gets 20 leading blanks; a title longer than 24 characters loses its end.
    return text.size() >= 24 ? std::string(text.substr(0, 24)) : std::string(24 - text.size(), ' ') + std::string(text);
}

bool open_existing(std::string& name, int& unit) {
    int kind = 1, prompt = 1;
    // Name and unit are passed by reference, so the caller must go on with the values it finds in
    // them after the call.
    return open_file(unit, name, kind, prompt) == 0;
}

// Guards against a caller's sizing mistake, which is thrown rather than reported as a fault of the
// input files.
void require(bool ok, const char* what) {
    if (!ok) throw std::invalid_argument(std::string("array too small for ") + what);
}

void write_real_line(int lu, std::string_view label, float value, std::string_view tag) {
    // Uses the same column widths as write_value_line, so real and integer values line up in the
    // listing.
    static const Format f = Format::compile("(10X,A,10X,G15.6,A)");
    platform::write_formatted(lu, f, padded(label, 47), value, tag);
}

// The particle-file format code that the options line of the main data file
// gives: 1000 for a cross section, plus 100 for compact and 200 for binary
// particle files.
float format_code(const std::string& options) {
    // Looks for a keyword anywhere in the line, in upper case, lower case or with a leading
    // capital only; another mixture of cases does not count.
    const auto has = [&](std::initializer_list<const char*> spellings) {
        return std::any_of(spellings.begin(), spellings.end(),
                           [&](const char* w) { return options.find(w) != std::string::npos; });
    };
    // The parts add up independently, and a repeated keyword counts once: "compact binary" gives
    // 300, and adding "XSECTION" gives 1300.
    float code = 0.0f;
    if (has({"XSECTION", "xsection", "Xsection"})) code += 1000.0f;
    if (has({"COMPACT", "compact", "Compact"})) code += 100.0f;
    if (has({"BINARY", "binary", "Binary"})) code += 200.0f;
    return code;
}

}  // namespace

int pelbas(int lu, std::string& main_name, int& main_unit, int& nlay, int& nrow, int& ncol, int& ncbl, int& igrid,
           int& nper, float& hnoflo, float& hdry) {
    write_module_banner(lu, "MAIN FILE READER MODULE", 45, 2, 2);
    // Set before the file is touched, so the caller has defined values even when the routine
    // returns early.
    nper = 0;
    hnoflo = 1.0e30f;
    hdry = 1.0e30f;
    // This reader has unit 0 because it serves only to write the termination message if the open
    // fails. The working reader is built after the open, which may change the unit.
    LabelledReader file(lu, main_name, 0, "Pelbas", false, 128);
    if (!open_existing(main_name, main_unit)) {
        file.terminate();
        return 1;
    }
    LabelledReader rd(lu, main_name, main_unit, "Pelbas", false, 128);
    rd.label("PELTRAK_ROW_COLUMN_DATA");
    std::string record;
    // The plain return is enough here, because the reader has already reported the failure and
    // closed the file.
    if (!rd.line(record)) return 1;
    std::int32_t size_limit = 0;
    // The values are taken by position from the one line held in record, with columns before rows
    // before layers. size_limit is there to step over the number that precedes the two head
    // values.
    if (!rd.parse(record, [&](platform::ListReader& r) {
            r.i(ncol);
            r.i(nrow);
            r.i(nlay);
            r.i(ncbl);
            r.i(igrid);
            r.i(nper);
            r.i(size_limit);
            r.r(hnoflo);
            r.r(hdry);
        }))
        return 1;
    // Closing before the size check means that the refusal below has no open file to deal with.
    if (close_file(main_name) != 0) {
        rd.terminate();
        return 1;
    }
    // Every later size comes from these three.
    if (nlay < 1 || nrow < 1 || ncol < 1) {
        write_empty_grid_refusal(lu, nlay, nrow, ncol, main_name);
        rd.terminate();
        return 1;
    }

    write_blank_lines(lu, 2);
    write_list_title(lu, "MODEL DIMENSION AND PARAMETER LIST");
    write_rule(lu);
    write_value_line(lu, "NUMBER OF MODEL LAYERS", nlay, " NLAY");
    write_value_line(lu, "NUMBER OF MODEL ROWS", nrow, " NROW");
    write_value_line(lu, "NUMBER OF MODEL COLUMNS", ncol, " NCOL");
    write_value_line(lu, "QUASI-3D CONFINING FLAG", ncbl, " NCBL");
    write_value_line(lu, "GRID GEOMETRY CODE", igrid, " IGRID");
    // Zero stress periods stand for a steady-state run, and the label follows from that.
    write_value_line(lu, nper == 0 ? "STEADY-STATE GROUND-WATER SIMULATION" : "TRANSIENT GROUND-WATER SIMULATION",
                     nper, " NPER");
    write_real_line(lu, "GRUNDEL HEAD VALUE FOR NO FLOW CELLS", hnoflo, " HNOFLO");
    write_real_line(lu, "GRUNDEL HEAD VALUE FOR DRY CELLS", hdry, " HDRY");
    write_rule(lu);
    write_blank_lines(lu, 2);
    return 0;
}

int pelall(int lu, std::int64_t lenx, int maxpmr, const ModelGrid& model, int nper, std::int64_t& isum,
           std::int64_t lccvpr, TrackerGridStarts& starts) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    // These references are fields of starts, so the layout writes its indexes straight into the
    // caller's structure through the pointers in the block table.
    std::int64_t &laycon = starts.laycon, &lcdelx = starts.lcdelx, &lcdelz = starts.lcdelz, &lcdzcb = starts.lcdzcb;
    std::int64_t &lcibou = starts.lcibou, &lcrwcl = starts.lcrwcl, &lczbot = starts.lczbot, &lcztop = starts.lcztop;
    std::int64_t& lcporo = starts.lcporo;
    // For 3 rows, 4 columns and 2 layers, layer is 12 and ncell is 24. The row and column table
    // needs two words for each cell of one layer, which is 24 here.
    const std::int64_t layer = words_times(nrow, ncol);
    const std::int64_t ncell = words_times(layer, nlay);
    // Each entry ties the place for a starting index to a size in words and the listing text. The
    // sizes have to agree with the minimum sizes that pelrp1 demands of its spans.
    const GridBlock blocks[] = {
        {&laycon, nlay, "STARTING ARRAY INDEX FOR LAYER TYPE CODES", " LAYCON"},
        {&lcdelx, cell_width_words(nrow, ncol), "STARTING ARRAY INDEX FOR CELL WIDTHS", " LCDELX"},
        {&lcdelz, nlay, "STARTING ARRAY INDEX FOR MODEL LAYERS/UNITS", " LCDELZ"},
        {&lcdzcb, nlay, "STARTING ARRAY INDEX FOR CONFINING LAYERS", " LCDZCB"},
        {&lcibou, ncell, "STARTING ARRAY INDEX FOR IBOUND ARRAY", " LCIBOU"},
        {&lcrwcl, words_times(2, layer), "STARTING ARRAY INDEX FOR CELL ROW AND COLUMN", " LCRWCL"},
        {&lczbot, ncell, "STARTING ARRAY INDEX FOR CELL BOTTOM ELEVATION", " LCZBOT"},
        {&lcztop, ncell, "STARTING ARRAY INDEX FOR CELL TOP ELEVATION", " LCZTOP"},
        {&lcporo, ncell, "STARTING ARRAY INDEX FOR POROSITY TERMS", " LCPORO"},
    };
    return lay_out_grid(lu, lenx, maxpmr, model, nper, isum, lccvpr, blocks, "Pelall");
}

namespace {

// Tops of an unconfined layer 1 from the simulated heads.  Returns false
// after its report (the main data file still open).
bool heads_as_tops(int lu, bool thickness_form, std::string& head_name, int& head_unit,
                   std::string& control_name, int& control_unit, int nrow, int ncol, std::span<float> top1) {
    const std::string substituting = "        .Substituting cell hydraulic head for top of unconfined layer 1";
    const std::string cannot = "        .Can not substitute cell hydraulic head for top of unconfined layer 1 ";
    // Has unit 0 and is used for termination messages only; the binary branch makes a second
    // reader once the file is open.
    LabelledReader heads(lu, head_name, 0, "Pelrp1", true, 132);
    // The sign of head_unit selects the source: zero means that there is no head file, positive a
    // text file read with control lines, and negative a binary file. Without a file the
    // substitution fails in both grid forms, with different messages.
    if (head_unit == 0) {
        if (thickness_form) {
            to_both(lu, cannot);
            to_both(lu, "      .No file containing cell_by_cell head terms specified in KORVELIN name file");
        } else {
            to_both(lu, substituting);
            to_both(lu, "        .No cell hydraulic head file specified for top of unconfined layer 1");
        }
        heads.terminate();
        return false;
    }
    if (head_unit > 0) {
        // u2drel takes its control line from this unit, so text heads cannot be read without it.
        if (control_unit <= 0) {
            to_both(lu, cannot);
            to_both(lu, "        .Need U2DREL control lines for ASCII formatted cell-by-cell head file");
            heads.terminate();
            return false;
        }
        to_both(lu, substituting);
        if (!open_existing(control_name, control_unit)) {
            heads.terminate();
            return false;
        }
        if (!open_existing(head_name, head_unit)) {
            // The control file was opened first and has to be closed here, or it would stay open
            // after the failure.
            close_file(control_name);
            heads.terminate();
            return false;
        }
        // The head file's unit is not passed, so the control line has to lead to it; that is why
        // both files are open at this point.
        arrayio::u2drel(top1, title("COMPUTED HYDRAULIC HEAD"), nrow, ncol, 1, control_unit, lu);
        close_file(head_name);
        close_file(control_name);
        return true;
    }

    // The binary head file: record pairs of a 44-byte header and a layer,
    // with record markers or as a raw stream.
    to_both(lu, substituting);
    if (!open_existing(head_name, head_unit)) {
        heads.terminate();
        return false;
    }
    // Must come before the first record is read, since it settles whether the file has record
    // markers.
    arrayio::use_detected_framing(head_unit);
    LabelledReader rd(lu, head_name, head_unit, "Pelrp1", true, 132);
    rd.label("SIMULATED HEAD FOR LAYER 1");
    std::vector<std::byte> header(44);
    // Views the floats of top1 as bytes, so a record lands in the result without a copy. A grid of
    // 3 rows and 4 columns takes 48 bytes.
    const std::span<std::byte> layer(reinterpret_cast<std::byte*>(top1.data()),
                                     static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol) * 4);
    if (!thickness_form) {
        // The first pair, whatever it holds; a failure is the input layer's.
        units().read_record(head_unit, header);
        units().read_record(head_unit, layer);
        close_file(head_name);
        return true;
    }
    // Searches for the first pair labelled as heads. The layer of a pair that does not match is
    // read as well, because that moves the file on to the next header. Such a layer lands in top1
    // and is overwritten by the next one, so top1 holds heads only once the loop breaks.
    for (;;) {
        try {
            // An end of file in front of a header means that the search found nothing. An end
            // between a header and its layer means a cut-off pair, which is reported as an
            // unexpected end of file instead.
            if (!units().try_read_record(head_unit, header)) {
                close_file(head_name);
                to_both(lu, "      .Did not find cell_by_cell head terms in file " + first_word(head_name));
                heads.terminate();
                return false;
            }
            if (!units().try_read_record(head_unit, layer)) return rd.report(true);
        } catch (const platform::EndOfFile&) {
            return rd.report(true);
        } catch (const platform::IoError&) {
            return rd.report(false);
        }
        // The label sits in bytes 17 to 32 of the header, right-aligned, so the comparison needs
        // the 12 blanks before "HEAD".
        const std::string_view text(reinterpret_cast<const char*>(header.data()) + 16, 16);
        if (text == "            HEAD") break;
    }
    close_file(head_name);
    return true;
}

// How a reading phase of the main data file ended: done, stopped after
// the reader's report (the file closed), or stopped with the file still
// open (the caller closes it).
enum class Phase { done, stopped, close_and_stop };

// Data items 1 to 4: two text lines (the second gives the particle record
// form, stored in the coverage parameters), LAYCON and, with confining
// beds, their thicknesses (kept negative; zero without beds).
bool read_layer_items(LabelledReader& rd, int maxpmr, int ncbl, std::size_t nl, std::span<float> covpmr,
                      std::span<std::int32_t> laycon, std::span<float> dzcb) {
    std::string record;
    // This line is read only to get past it; the second line then overwrites it in record.
    rd.label("PELTRAK DATA ITEM 1");
    if (!rd.line(record)) return false;
    rd.label("PELTRAK DATA ITEM 2");
    if (!rd.line(record)) return false;
    // Counted from the end of the parameters: with maxpmr 30 this is index 25, which is slot 26.
    // pelrp1 has checked that maxpmr is at least 5, so the index cannot be negative.
    covpmr[static_cast<std::size_t>(maxpmr - 5)] = format_code(record);

    rd.label("PELTRAK DATA ITEM 3");
    if (!rd.parse_file([&](platform::ListReader& r) { r.i(laycon.first(nl)); })) return false;
    // The file holds item 4 only when there are confining beds, so reading it without them would
    // consume the item that follows.
    if (ncbl > 0) {
        rd.label("PELTRAK DATA ITEM 4");
        if (!rd.parse_file([&](platform::ListReader& r) { r.r(dzcb.first(nl)); })) return false;
        // A thickness of 5 is kept as -5. When read_thicknesses has to build elevations, it
        // replaces these values with its own before using them.
        for (auto& v : dzcb.first(nl)) v = -v;
    } else {
        std::fill_n(dzcb.begin(), nl, 0.0f);
    }
    return true;
}

// The thickness form: the layer and confining-bed thicknesses and the
// bottom of layer 1, from which the cell tops and bottoms are stacked; or,
// when the coverage needs no elevations, the same items skipped.
Phase read_thicknesses(LabelledReader& rd, int in, int lu, bool elevations, int nlay, int ncbl, std::size_t layer,
                       std::span<float> delz, std::span<float> dzcb, std::span<float> zbot, std::span<float> ztop) {
    const std::size_t nl = static_cast<std::size_t>(nlay);
    if (elevations) {
        to_screen("      .Processing for Model Layer and Confining Layer Thickness ");
        arrayio::u1drel(delz.first(nl), title("LAYER THICKNESS"), nlay, in, lu);
        if (ncbl > 0)
            arrayio::u1drel(dzcb.first(nl), title("CONFININGLAYER THICKNESS"), nlay, in, lu);
        else
            std::fill_n(dzcb.begin(), nl, 0.0f);
        float bottom1 = 0.0f;
        rd.label("ZBL1");
        if (!rd.parse_file([&](platform::ListReader& r) { r.r(bottom1); })) return Phase::stopped;
        // Works downwards, since each layer starts from the bottom of the one above. With a first
        // bottom of 100, thicknesses 20 and 10 and a bed of 5, layer 1 spans 120 to 100 and layer
        // 2 spans 95 to 85.
        for (std::size_t k = 0; k < nl; ++k) {
            for (std::size_t c = 0; c < layer; ++c) {
                const std::size_t at = k * layer + c;
                // Layer 1 is fixed by its bottom, so replacing its top with heads later does not
                // shift the layers below.
                if (k == 0) {
                    zbot[at] = bottom1;
                    ztop[at] = bottom1 + delz[0];
                } else {
                    ztop[at] = zbot[at - layer] - dzcb[k - 1];
                    zbot[at] = ztop[at] - delz[k];
                }
            }
        }
        return Phase::done;
    }
    to_screen("      .Omitting for Model Layer and Confining Layer Thickness ");
    // The values are not wanted, but the file must move past them to reach ZBL1 and IBOUND. A
    // nonzero result leaves the file open, hence the phase that tells the caller to close it.
    if (arrayio::u1drelomit(delz.first(nl), title("LAYER THICKNESS"), nlay, in, lu) != 0) return Phase::close_and_stop;
    // delz serves as scratch space again, so dzcb keeps what read_layer_items put there.
    if (ncbl > 0 && arrayio::u1drelomit(delz.first(nl), title("CONFININGLAYER THICKNESS"), nlay, in, lu) != 0)
        return Phase::close_and_stop;
    static const Format g10 = Format::compile("(G10.0)");
    rd.label("ZBL1");
    // Reads the bottom elevation and throws it away, using up its line.
    if (!rd.formatted(g10, [](platform::FormattedReader& r) { r.r(); })) return Phase::stopped;
    return Phase::done;
}

// The elevation form: the top (not of an unconfined layer 1) and bottom
// arrays of each layer, read or skipped.  False when a skipped array
// cannot be passed over (the file still open).
bool read_elevations(int in, int lu, bool elevations, bool unconfined_top, std::size_t nl, int nrow, int ncol,
                     std::size_t layer, std::span<float> zbot, std::span<float> ztop) {
    to_screen(elevations ? "      .Processing Elevations...." : "      .Omitting Elevations Arrays ");
    for (std::size_t k = 0; k < nl; ++k) {
        const int kk = static_cast<int>(k) + 1;
        const auto top = ztop.subspan(k * layer, layer);
        const auto bottom = zbot.subspan(k * layer, layer);
        if (elevations) {
            // With an unconfined layer 1 the file is taken to hold no top array for it, and
            // heads_as_tops supplies the values afterwards.
            if (!(k == 0 && unconfined_top))
                arrayio::u2drel(top, title("TOP LAYER ELEVATIONS"), nrow, ncol, kk, in, lu);
            arrayio::u2drel(bottom, title("BOTTOM LAYER ELEVATIONS"), nrow, ncol, kk, in, lu);
        } else {
            // The same exception as in the reading branch: skipping an array that is not there
            // would swallow the bottom of layer 1 and put the later arrays out of step.
            if (!(k == 0 && unconfined_top) &&
                arrayio::u2drelomit(top, title("TOP LAYER ELEVATIONS"), nrow, ncol, kk, in, lu) != 0)
                return false;
            if (arrayio::u2drelomit(bottom, title("BOTTOM LAYER ELEVATIONS"), nrow, ncol, kk, in, lu) != 0)
                return false;
        }
    }
    return true;
}

// IBOUND of each layer, then the porosity of each layer when the coverage
// needs it.
void read_ibound_and_porosity(int in, int lu, bool porosity, std::size_t nl, int nrow, int ncol, std::size_t layer,
                              std::span<std::int32_t> ibound, std::span<float> poro) {
    to_screen("      .Processing Ibound File ");
    // IBOUND is read for the whole grid before porosity starts; the two are not interleaved by
    // layer.
    for (std::size_t k = 0; k < nl; ++k)
        arrayio::u2dint(ibound.subspan(k * layer, layer), title("BOUNDARY ARRAY"), nrow, ncol, static_cast<int>(k) + 1,
                        in, lu);
    // Porosity is the last item taken from the file, so it can be left unread without skipping.
    if (porosity) {
        to_screen("      .Processing Porosity ");
        for (std::size_t k = 0; k < nl; ++k)
            arrayio::u2drel(poro.subspan(k * layer, layer), title("POROSITY ARRAY"), nrow, ncol,
                            static_cast<int>(k) + 1, in, lu);
    } else {
        to_screen("      .Omitting Porosity Array ");
    }
}

}  // namespace

int pelrp1(int lu, FileSlot& main, FileSlot& head, FileSlot& head_control, int option, int orientation, int igrid,
           int maxpmr, std::span<float> covpmr, const ModelGrid& model, std::span<float> delz, std::span<float> dzcb,
           std::span<float> poro) {
    std::string& main_name = main.name;
    int& main_unit = main.unit;
    std::string& head_name = head.name;
    int& head_unit = head.unit;
    std::string& head_control_name = head_control.name;
    int& head_control_unit = head_control.unit;
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol, ncbl = model.ncbl;
    const std::span<std::int32_t> laycon = model.laycon, ibound = model.ibound;
    const std::span<float> delx = model.delx, zbot = model.zbot, ztop = model.ztop;
    // These checks come before a file is opened, so an exception here leaves nothing to close.
    require(nlay >= 1 && nrow >= 1 && ncol >= 1, "an empty grid");
    const std::size_t nl = static_cast<std::size_t>(nlay);
    const std::size_t layer = static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol);
    const std::size_t ncell = layer * nl;
    require(maxpmr >= 5 && covpmr.size() >= static_cast<std::size_t>(maxpmr), "the coverage parameters");
    require(laycon.size() >= nl && delz.size() >= nl && dzcb.size() >= nl, "the layer tables");
    // delx holds the ncol widths along rows first and then the nrow widths along columns. With 4
    // columns and 3 rows these are indexes 0 to 3 and 4 to 6.
    require(delx.size() >= static_cast<std::size_t>(nrow) + static_cast<std::size_t>(ncol), "the cell widths");
    require(ibound.size() >= ncell && zbot.size() >= ncell && ztop.size() >= ncell, "the cell arrays");

    write_module_banner(lu, "READ/PREPARE MODULE", 47, 0, 3);
    const bool thickness_form = igrid > 0;
    // Orientation 5 needs elevations only with option 6, and option 8 needs them whatever the
    // orientation. Orientations 0 and 4 with another option skip them.
    const bool elevations = orientation == 1 || orientation == 2 || orientation == 3 || orientation == 6 ||
                            (option == 6 && orientation == 5) || option == 8;
    const bool porosity = option == 8;
    // Checked only when porosity is read, so a caller may pass an empty span for the other
    // options.
    if (porosity) require(poro.size() >= ncell, "the porosity");

    LabelledReader none(lu, main_name, 0, "Pelrp1", true, 132);
    if (main_unit <= 0) {
        to_both(lu, "      .No Main file specified in PELTRAK name file");
        none.terminate();
        return 1;
    }
    if (!open_existing(main_name, main_unit)) {
        none.terminate();
        return 1;
    }
    const int in = main_unit;
    LabelledReader rd(lu, main_name, in, "Pelrp1", true, 132);
    // For stops that leave the main file open. Where a reader has reported the failure itself, the
    // file is already closed and the code returns 1 directly.
    const auto fail_closed = [&] {
        close_file(main_name);
        return 1;
    };

    if (!read_layer_items(rd, maxpmr, ncbl, nl, covpmr, laycon, dzcb)) return 1;

    to_screen("      .Processing for cell widths along rows (x-direction)");
    arrayio::u1drel(delx.first(static_cast<std::size_t>(ncol)), title("DELR"), ncol, in, lu);
    to_screen("      .Processing for cell widths along columns (y-direction)");
    arrayio::u1drel(delx.subspan(static_cast<std::size_t>(ncol), static_cast<std::size_t>(nrow)), title("DELC"),
                    nrow, in, lu);

    // Can be decided only after read_layer_items has filled laycon. Code 1 alone counts as
    // unconfined.
    const bool unconfined_top = laycon[0] == 1;
    if (thickness_form) {
        const Phase p = read_thicknesses(rd, in, lu, elevations, nlay, ncbl, layer, delz, dzcb, zbot, ztop);
        if (p == Phase::stopped) return 1;
        if (p == Phase::close_and_stop) return fail_closed();
    } else if (!read_elevations(in, lu, elevations, unconfined_top, nl, nrow, ncol, layer, zbot, ztop)) {
        return fail_closed();
    }
    // Must follow the elevation step, because it writes the tops of layer 1: it replaces the
    // stacked ones in the thickness form and fills the ones left unread in the elevation form. The
    // main file stays open meanwhile, as IBOUND is still to be read from it.
    if (elevations && unconfined_top &&
        !heads_as_tops(lu, thickness_form, head_name, head_unit, head_control_name, head_control_unit, nrow, ncol,
                       ztop.first(layer)))
        return fail_closed();

    read_ibound_and_porosity(in, lu, porosity, nl, nrow, ncol, layer, ibound, poro);
    close_file(main_name);
    return 0;
}

}  // namespace converter
