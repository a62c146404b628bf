/*
 * Turns boundary data into face flows and internal sources of the flow field, one time step per
 * call. drninp, rivinp, ghbinp and strinp hand a ListPackage to the shared list_family, while
 * welinp runs a similar loop with its own rates. A new data block is read from the file, checked
 * and kept in the caller's list; other steps replay that list, so calls have to follow the order
 * of the file. rchinp works down each vertical stack of cells from its kept arrays, and evtinp
 * from the budget term alone. Bad counts, cells or layers end the run through refuse.
 */
#include "tracker/flowmodel/boundary_packages.hpp"

#include <limits>
#include <string>
#include <string_view>

#include "arrayio/readers.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/base/run_state.hpp"

namespace tracker {

namespace {

using platform::Format;
using platform::units;
using platform::write_formatted;

// The format is compiled on the first call and kept for the run. Its 1X puts one blank before the
// text.
const Format& fmt_text() {
    static const Format f = Format::compile("(1X,A)");
    return f;
}

// The name of the file connected to `unit`, up to its first blank.
std::string file_name(int unit) {
    std::string name = units().inquire(unit).name;
    const auto blank = name.find(' ');
    if (blank != std::string::npos) name.resize(blank);
    return name;
}

// A stop for bad package data: the lines go to the listing and to the
// screen (also in a silent run).
[[noreturn]] void refuse(const PackageGrid& g, std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& l : lines) text += platform::format_text(fmt_text(), l);
    stop_reported(text, g.iout);
}

// Has to run before cell_at turns the three numbers into an array index, because an index outside
// the grid would reach past IBOUND and the flow arrays. All three numbers count from 1, so layer 0
// is refused just as layer NLAY+1 is.
void check_cell(const PackageGrid& g, int unit, const char* type, int kper, int entry, int k,
                int i, int j) {
    if (k >= 1 && k <= g.nlay && i >= 1 && i <= g.nrow && j >= 1 && j <= g.ncol) return;
    refuse(g, {"BOUNDARY " + std::to_string(entry) + " OF STRESS PERIOD " + std::to_string(kper) +
                   " IN THE " + type + " FILE " + file_name(unit) + " LIES OUTSIDE THE GRID:",
               "(LAYER,ROW,COLUMN) = (" + std::to_string(k) + "," + std::to_string(i) + "," +
                   std::to_string(j) + "), GRID (NLAY,NROW,NCOL) = (" + std::to_string(g.nlay) +
                   "," + std::to_string(g.nrow) + "," + std::to_string(g.ncol) + "). STOP."});
}

// Both callers pass a count of zero or more. The check comes before any entry is stored, since the
// entry loop writes through a raw pointer into the list and has no bound of its own.
void check_count(const PackageGrid& g, int unit, const char* type, int kper, int count,
                 std::size_t capacity) {
    if (static_cast<std::size_t>(count) <= capacity) return;
    refuse(g, {"STRESS PERIOD " + std::to_string(kper) + " OF THE " + type + " FILE " +
                   file_name(unit) + " LISTS " + std::to_string(count) + " BOUNDARIES,",
               "MORE THAN THE " + std::to_string(capacity) +
                   " ALLOWED BY LINE 1 OF THE FILE. STOP."});
}

// A list-entry word back to an integer, by truncation; a word that no
// integer can hold counts as outside every range.
int truncated(float v) {
    // Converting a float outside the range of int is undefined in C++, so the range is tested
    // first. The test is written as a negation so that NaN, which fails every comparison, also
    // ends up here. The value returned is negative and so fails check_cell when it stands for a
    // layer, row or column.
    if (!(v > -2.0e9f && v < 2.0e9f)) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// What distinguishes the members of the list family.
struct ListPackage {
    const char* type;         // file type, as in the messages
    const char* addq_name;    // package name for addq and factyp
    const char* noun;         // "A DRAIN", ... in the skipped-cell lines
    const char* screen_word;  // "DRAINS", ...
    std::size_t width;        // line length read
    int unused_ints;          // integers after layer, row, column
    int unused_reals;         // reals before the face number
    bool stream;
};

constexpr ListPackage drn_package{"DRN", "DRAIN", "A DRAIN", "DRAINS", 80, 0, 2, false};
constexpr ListPackage riv_package{"RIV", "RIVER", "A RIVER", "RIVERS", 80, 0, 3, false};
constexpr ListPackage ghb_package{"GHB", "GHB", "A GHB", "GHBS", 80, 0, 2, false};
constexpr ListPackage str_package{"STR", "STREAM", "A STREAM", "STREAMS", 132, 2, 5, true};

// The two layouts differ in their text as well as in field width: wells use the form with
// parentheses and I3 fields, the list family the form without them and I4 fields. The order is
// column, row, layer, unlike the layer, row, column order of the package files.
void inactive_line(int iout, std::string_view noun, bool parenthesised, int j, int i, int k) {
    if (parenthesised) {
        static const Format f =
            Format::compile("(1X,A,' WAS SPECIFIED FOR INACTIVE CELL (J,I,K) = (',I3,',',I3,',',I3,')')");
        write_formatted(iout, f, noun, j, i, k);
    } else {
        static const Format f =
            Format::compile("(1X,A,' WAS SPECIFIED FOR INACTIVE CELL (J,I,K) =',I4,',',I4,',',I4)");
        write_formatted(iout, f, noun, j, i, k);
    }
}

void constant_head_line(int iout, std::string_view noun, int j, int i, int k) {
    static const Format f = Format::compile(
        "(1X,A,' WAS SPECIFIED FOR CONSTANT HEAD CELL (J,I,K) = (',I3,',',I3,',',I3,')')");
    write_formatted(iout, f, noun, j, i, k);
}

// Only the screen gets this total, because each skipped boundary already has its own line in the
// listing. A silent run, or a step that skipped nothing, prints nothing here.
void skipped_summary(const PackageGrid& g, std::string_view word, int skipped) {
    if (skipped <= 0 || g.silent != 0) return;
    static const Format f =
        Format::compile("(1X,A,' WERE SPECIFIED FOR ',I4,' INACTIVE OR CONSTANT HEAD CELLS')");
    write_formatted(platform::screen_unit, f, word, skipped);
    write_formatted(platform::screen_unit, fmt_text(),
                    "A LIST IS PROVIDED IN THE \"SUMMARY.PEL\"  FILE");
}

// The new data block's count, or -1 (reuse) between stress periods.  A
// negative count in stress period 1 has nothing to reuse.
int block_count(int unit, std::size_t width, const PackageGrid& g, int kper, int newper) {
    // Returning before LineWords is made leaves the file where it stands, ready for the next
    // period's block. In a later period a count of -1 read from the file gives the caller the same
    // answer as no new block: use the saved list again.
    if (newper != 1) return -1;
    arrayio::LineWords w(unit, width, g.iout);
    const int count = w.integer();
    if (count < 0 && kper == 1) {
        refuse(g, {"ITMP < 0 FOR STRESS PERIOD 1. RUN STOPPED."});
    }
    return count;
}

// The factors are widened before they are multiplied, since a product such as 2000 x 2000 x 1000 =
// 4,000,000,000 does not fit an int.
std::size_t cells(const PackageGrid& g) {
    return static_cast<std::size_t>(g.ncol) * static_cast<std::size_t>(g.nrow) *
           static_cast<std::size_t>(g.nlay);
}

// Handles one step of a DRN, RIV, GHB or STR package. Each entry comes either from the file or
// from the list, passes the same grid check, and is then dropped with a listing line if its cell
// is inactive or constant head. The flow itself is not in the entry: it is taken from buff at the
// entry's cell, and the entry supplies only the place and the face.
void list_family(const ListPackage& pk, int unit, const PackageGrid& g, std::span<const float> buff,
                 std::span<std::int32_t> flags, int kper, std::int32_t& saved,
                 std::span<float> list, int newper, int readbud) {
    constexpr std::size_t words_per_entry = 4;
    std::size_t entry_words = list.size();
    // The last four words of an STR list are control values, not boundaries, so they do not count
    // towards the capacity. A list of 44 words has room for (44 - 4) / 4 = 10 streams. A list
    // shorter than four words gets capacity 0 instead of a wrapped unsigned difference.
    if (pk.stream) entry_words = list.size() >= 4 ? list.size() - 4 : 0;
    const std::size_t capacity = entry_words / words_per_entry;

    int count = block_count(unit, pk.width, g, kper, newper);
    const bool fresh = count >= 0;
    if (fresh) {
        check_count(g, unit, pk.type, kper, count, capacity);
        // Saved even when it is zero, so that later steps of the period, and later periods that
        // reuse the data, see an empty list and not the one before it.
        saved = count;
    } else {
        count = saved;
        // The saved count was checked when its block was read.
        if (count < 0 || static_cast<std::size_t>(count) > capacity) count = 0;
    }
    if (count == 0) return;

    // The flags make buff count once per cell and have to be cleared at each step, or cells marked
    // in the step before would get no flow.
    for (std::size_t n = 0, e = cells(g); n < e; ++n) flags[n] = 0;
    int skipped = 0;
    for (int b = 1; b <= count; ++b) {
        float* entry = list.data() + static_cast<std::size_t>(b - 1) * words_per_entry;
        int k = 0, i = 0, j = 0, face = 0;
        if (fresh) {
            arrayio::LineWords w(unit, pk.width, g.iout);
            k = w.integer();
            i = w.integer();
            j = w.integer();
            // These words are read and thrown away because LineWords hands out the words of a line
            // in order, and the face number comes after them.
            for (int u = 0; u < pk.unused_ints; ++u) w.integer();
            for (int u = 0; u < pk.unused_reals; ++u) w.real();
            face = w.integer();
            check_cell(g, unit, pk.type, kper, b, k, i, j);
            // The entry is stored before IBOUND is looked at, so a boundary skipped in this step
            // stays in the list and is tested again in the next one.
            entry[0] = static_cast<float>(k);
            entry[1] = static_cast<float>(i);
            entry[2] = static_cast<float>(j);
            entry[3] = static_cast<float>(face);
        } else {
            k = truncated(entry[0]);
            i = truncated(entry[1]);
            j = truncated(entry[2]);
            face = truncated(entry[3]);
            // Entries were checked when they were stored, but they come back through truncated,
            // and the index computed below depends on them, so they are checked again.
            check_cell(g, unit, pk.type, kper, b, k, i, j);
        }
        const std::size_t n = cell_at(j, i, k, g.ncol, g.nrow);
        const std::int32_t ibd = g.ibound[n];
        if (ibd == 0) {
            inactive_line(g.iout, pk.noun, false, j, i, k);
            ++skipped;
            continue;
        }
        if (ibd < 0) {
            constant_head_line(g.iout, pk.noun, j, i, k);
            ++skipped;
            continue;
        }
        // buff has one value per cell, not one per boundary. With two drains in a cell whose
        // budget term is -6, the first passes -6 to addq on its own face and the second adds
        // nothing; without the flag the cell would lose 12. The first entry in the list thus
        // decides the face.
        if (flags[n] == 0 && readbud == 1) {
            flags[n] = 1;
            addq(buff[n], g, ibd, j, i, k, face, pk.addq_name);
        }
    }

    // Stream data blocks go on with lines the tracker does not use: the
    // segment table for stage calculation, then the tributary and diversion
    // tables.
    if (pk.stream && fresh) {
        // This point is reached only with a count above zero, which check_count lets through only
        // if there is room for an entry besides the control values. The list then has at least
        // eight words and the subtraction cannot wrap.
        const std::size_t c = list.size() - 4;
        const int nss = truncated(list[c]);
        const int ntrib = truncated(list[c + 1]);
        const int ndiv = truncated(list[c + 2]);
        const int icalc = truncated(list[c + 3]);
        auto drop = [&](int lines) {
            for (int l = 0; l < lines; ++l) (void)units().read_line(unit);
        };
        // The order of the drops does not matter, only their total, which must bring the file to
        // the start of the next period's block. With 10 streams and 3 segments, stage calculation
        // and tributaries on and diversions off, 10 + 3 = 13 lines are passed over.
        if (icalc > 0) drop(count);
        if (ntrib > 0) drop(nss);
        if (ndiv > 0) drop(nss);
    }

    skipped_summary(g, pk.screen_word, skipped);
}

// Pads the title with blanks, or cuts it, to exactly 24 characters: "RECHARGE RATE" has 13 and
// gets 11 blanks.
std::string title24(std::string_view text) {
    std::string t(text);
    t.resize(24, ' ');
    return t;
}

}  // namespace

// Follows the pattern of list_family but keeps the rate as a fifth word, because a well's flow
// comes from the WEL file and not from a budget term. No cell flags are needed: each entry has its
// own rate, so two wells of -3 and -4 in one cell rightly add up to -7. Reading and storing take
// place whatever readbud is; only the placing depends on it.
void welinp(int unit, const PackageGrid& g, int kper, std::span<float> list, std::int32_t& saved,
            int newper, int readbud) {
    constexpr std::size_t words_per_entry = 5;
    const std::size_t capacity = list.size() / words_per_entry;
    int count = block_count(unit, 80, g, kper, newper);
    const bool fresh = count >= 0;
    if (fresh) {
        check_count(g, unit, "WEL", kper, count, capacity);
        saved = count;
    } else {
        count = saved;
        if (count < 0 || static_cast<std::size_t>(count) > capacity) count = 0;
    }
    if (count == 0) return;

    int skipped = 0;
    for (int b = 1; b <= count; ++b) {
        float* entry = list.data() + static_cast<std::size_t>(b - 1) * words_per_entry;
        int k = 0, i = 0, j = 0, face = 0;
        float q = 0.0f;
        if (fresh) {
            arrayio::LineWords w(unit, 80, g.iout);
            k = w.integer();
            i = w.integer();
            j = w.integer();
            q = w.real();
            face = w.integer();
            check_cell(g, unit, "WEL", kper, b, k, i, j);
            entry[0] = static_cast<float>(k);
            entry[1] = static_cast<float>(i);
            entry[2] = static_cast<float>(j);
            entry[3] = q;
            entry[4] = static_cast<float>(face);
        } else {
            k = truncated(entry[0]);
            i = truncated(entry[1]);
            j = truncated(entry[2]);
            q = entry[3];
            face = truncated(entry[4]);
            check_cell(g, unit, "WEL", kper, b, k, i, j);
        }
        const std::size_t n = cell_at(j, i, k, g.ncol, g.nrow);
        const std::int32_t ibd = g.ibound[n];
        if (ibd == 0) {
            inactive_line(g.iout, "A WELL", true, j, i, k);
            ++skipped;
            continue;
        }
        if (ibd < 0) {
            constant_head_line(g.iout, "A WELL", j, i, k);
            ++skipped;
            continue;
        }
        if (readbud == 1) addq(q, g, ibd, j, i, k, face, "WELL");
    }
    skipped_summary(g, "WELLS", skipped);
}

void drninp(int unit, const PackageGrid& g, std::span<const float> buff,
            std::span<std::int32_t> flags, int kper, std::int32_t& saved, std::span<float> list,
            int newper, int readbud) {
    list_family(drn_package, unit, g, buff, flags, kper, saved, list, newper, readbud);
}

void rivinp(int unit, const PackageGrid& g, std::span<const float> buff,
            std::span<std::int32_t> flags, int kper, std::int32_t& saved, std::span<float> list,
            int newper, int readbud) {
    list_family(riv_package, unit, g, buff, flags, kper, saved, list, newper, readbud);
}

void ghbinp(int unit, const PackageGrid& g, std::span<const float> buff,
            std::span<std::int32_t> flags, int kper, std::int32_t& saved, std::span<float> list,
            int newper, int readbud) {
    list_family(ghb_package, unit, g, buff, flags, kper, saved, list, newper, readbud);
}

void strinp(int unit, const PackageGrid& g, std::span<const float> buff,
            std::span<std::int32_t> flags, int kper, std::int32_t& saved, std::span<float> list,
            int newper, int readbud) {
    list_family(str_package, unit, g, buff, flags, kper, saved, list, newper, readbud);
}

// Goes in two stages: at a new period it brings the rate and layer arrays up to date from the
// file, and at a step with readbud 1 it picks one cell per row and column and places the recharge
// there. The first stage must run at each new period even if nothing is placed, or the file would
// fall behind the periods.
void rchinp(int unit, const PackageGrid& g, std::span<float> rech, std::span<std::int32_t> irch,
            std::span<const float> head, int irchfc, int nrchop, int kper, int newper,
            int readbud, float hdry) {
    const int ncol = g.ncol, nrow = g.nrow, nlay = g.nlay;
    if (irchfc == 0 && nlay > 1 && newper == 1) {
        const char* text =
            "MODEL IS MULTI-LAYER, BUT RECHARGE WILL BE TREATED AS A DISTRIBUTED SOURCE TERM";
        if (g.silent == 0) write_formatted(platform::screen_unit, fmt_text(), text);
        write_formatted(g.iout, fmt_text(), text);
    }

    // The value -1 means keep the array as it is, and it holds when no new period starts. Outside
    // option 2 the second flag is not read at all and irch is left alone.
    int inrech = -1, inirch = -1;
    if (newper == 1) {
        arrayio::LineWords w(unit, 80, g.iout);
        inrech = w.integer();
        inirch = nrchop == 2 ? w.integer() : 0;
        if (kper == 1 && inrech < 0) {
            refuse(g, {"INRECH < 0 FOR STRESS PERIOD 1. RUN STOPPED."});
        }
        if (kper == 1 && nrchop == 2 && inirch < 0) {
            refuse(g, {"INIRCH < 0 FOR STRESS PERIOD 1. RUN STOPPED."});
        }
    }
    if (inrech >= 0) arrayio::u2drel(rech, title24("RECHARGE RATE"), nrow, ncol, 0, unit, g.iout);
    if (nrchop == 2 && inirch >= 0) {
        arrayio::u2dint(irch, title24(" RECHARGE LAYER"), nrow, ncol, 0, unit, g.iout);
        for (int i = 1; i <= nrow; ++i)
            for (int j = 1; j <= ncol; ++j) {
                // Layer numbers are checked here as a whole, right after reading, so that a bad
                // one stops the run with its position and file name instead of quietly dropping
                // that cell's recharge in the loop below.
                const int k = irch[cell_at(j, i, 1, ncol, nrow)];
                if (k >= 1 && k <= nlay) continue;
                refuse(g, {"THE RECHARGE LAYER OF (J,I) = (" + std::to_string(j) + "," +
                               std::to_string(i) + ") FOR STRESS PERIOD " + std::to_string(kper) +
                               " IN THE RCH FILE " + file_name(unit) + " IS " + std::to_string(k) +
                               ",",
                           "OUTSIDE THE LAYERS 1 TO " + std::to_string(nlay) + ". STOP."});
            }
    }
    if (readbud != 1) return;

    for (int i = 1; i <= nrow; ++i) {
        for (int j = 1; j <= ncol; ++j) {
            const std::size_t c = cell_at(j, i, 1, ncol, nrow);
            // The rate is per unit of area, so the cell's two widths turn it into a flow: 0.001
            // over a cell of 100 by 50 gives 5.
            const float q = rech[c] * g.delr[static_cast<std::size_t>(j - 1)] *
                            g.delc[static_cast<std::size_t>(i - 1)];
            // Layer 0 stands for no cell to place recharge in. It stays 0 when the chosen cell is
            // inactive, constant head or dry, and also when nrchop is none of the three options.
            int k = 0;
            if (nrchop == 1) {
                if (g.ibound[c] > 0 && !(head[c] > 1.0E29f)) k = 1;
            } else if (nrchop == 2) {
                const int kl = irch[c];
                if (kl >= 1 && kl <= nlay) {
                    const std::size_t n = cell_at(j, i, kl, ncol, nrow);
                    if (g.ibound[n] > 0 && head[n] != hdry) k = kl;
                }
            } else if (nrchop == 3) {
                for (int kl = 1; kl <= nlay; ++kl) {
                    const std::size_t n = cell_at(j, i, kl, ncol, nrow);
                    // The search goes down from the top. A constant-head cell ends it with nothing
                    // placed, while inactive and dry cells are passed through. With IBOUND 0, 1, 1
                    // and only layer 2 dry, the recharge goes to layer 3.
                    if (g.ibound[n] < 0) break;
                    if (g.ibound[n] == 0 || head[n] == hdry) continue;
                    k = kl;
                    break;
                }
            }
            if (k == 0) continue;
            const std::size_t n = cell_at(j, i, k, ncol, nrow);
            if (irchfc < 1) {
                g.qss[n] += q;
                continue;
            }
            // Under options 1 and 3 the top face is taken as a boundary without a test, because
            // the cell is in layer 1 or has only inactive or dry cells above it. A layer picked by
            // option 2 may have an active cell above, so factyp is asked there.
            int boundary = 1;
            if (nrchop == 2) factyp(k, 1, j, i, k - 1, boundary, g, j, i, k, face_top, "RECHARGE");
            // Flow into the cell through its top counts as negative in qz and as positive in qss,
            // hence the opposite signs: q = 5 lowers the face flow by 5 or raises the internal
            // source by 5.
            if (boundary == 1)
                g.qz[qz_at(j, i, k, ncol, nrow)] -= q;
            else
                g.qss[n] += q;
        }
    }
}

// Takes the topmost cell with a negative budget term in each vertical stack and places that one
// value, on the top face if factyp reports a boundary and inside the cell otherwise. Deeper layers
// of the stack are not looked at once a cell is found, and a stack without a negative value is
// left alone.
void evtinp(const PackageGrid& g, std::span<const float> buff, int ievtfc, int& etmsg) {
    const int ncol = g.ncol, nrow = g.nrow, nlay = g.nlay;
    if (ievtfc == 0 && nlay > 1 && etmsg == 1) {
        const char* text = "MODEL IS MULTI-LAYER, BUT ET WILL BE TREATED AS A DISTRIBUTED SINK TERM";
        if (g.silent == 0) write_formatted(platform::screen_unit, fmt_text(), text);
        write_formatted(g.iout, fmt_text(), text);
    }
    etmsg = 0;

    for (int i = 1; i <= nrow; ++i) {
        for (int j = 1; j <= ncol; ++j) {
            int k = 0;
            for (int kl = 1; kl <= nlay; ++kl)
                if (buff[cell_at(j, i, kl, ncol, nrow)] < 0.0f) {
                    k = kl;
                    break;
                }
            if (k == 0) continue;
            const std::size_t n = cell_at(j, i, k, ncol, nrow);
            const float value = buff[n];
            int boundary = 0;
            if (ievtfc >= 1)
                factyp(k, 1, j, i, k - 1, boundary, g, j, i, k, face_top, "EVAPOTRANSPIRATION");
            if (boundary == 1) {
                // The value is negative, so subtracting it raises qz, which is flow out through
                // the top: a term of -2 adds 2.
                g.qz[qz_at(j, i, k, ncol, nrow)] -= value;
                continue;
            }
            g.qss[n] += value;
            // A cell whose loss is placed inside it has its IBOUND multiplied by 1000, so 1
            // becomes 1000. The upper limit of 999 keeps a cell already marked from being
            // multiplied again at a later step, and the sign stays positive, so the tests for
            // active cells in the other readers still hold.
            if (value < 0.0f && g.ibound[n] >= 1 && g.ibound[n] <= 999) g.ibound[n] *= 1000;
        }
    }
}

}  // namespace tracker
