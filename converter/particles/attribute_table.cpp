/*
 * Backs the particle attribute table with a bounds-checked view of part of the master array, the
 * item definitions of the exported tables, and the allocators that reserve the words. An allocator
 * comes first: it gives the starting word through lcatrb, moves isum past the reserved block and
 * compares the words in use with lenx. An AttributeTable then covers the words from that start.
 * The allocators only do index arithmetic and print their report; they obtain no memory. On a
 * refusal they return 1 with isum and lcatrb already changed, so a caller must not go on to use
 * those indices.
 */
#include "converter/particles/attribute_table.hpp"

#include <string>
#include <string_view>

#include "converter/framework/item_files.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/gisout.hpp"
#include "converter/particles/coverages.hpp"
#include "platform/format.hpp"
#include "platform/units.hpp"

namespace converter::particles {

// Negative sizes become 0 before anything is multiplied, because a negative int cast to size_t
// would turn into a huge word count. A table with a zero dimension therefore needs no words and
// rejects every element access.
AttributeTable::AttributeTable(std::span<float> words, int maxpts, int maxatb)
    : words_(words), rows_(maxpts > 0 ? maxpts : 0), columns_(maxatb > 0 ? maxatb : 0) {
    // The product is formed in size_t, not int, so large dimensions do not overflow. For example,
    // 100 rows by 63 columns need 6300 words. Checking the whole size once here lets index() test
    // only the row and the column on each access.
    const std::size_t need = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_);
    if (words_.size() < need)
        throw std::invalid_argument("particle attribute table: " + std::to_string(words_.size()) +
                                    " words given, " + std::to_string(need) + " needed");
}

// Reached from index() when a row or column lies outside 1..rows_ or 1..columns_. It must throw,
// since index() goes on to compute a word offset right after the call. The row is 64 bits wide so
// that a large record number is reported unaltered.
void AttributeTable::outside(std::int64_t row, int column) {
    throw std::out_of_range("particle attribute table: element (" + std::to_string(row) + ", " +
                            std::to_string(column) + ") outside the table");
}

// Fills parallel arrays with the layout of all the items, then passes the full arrays to
// item_files once per file with the range of items that belongs in it. The order of the names, the
// item numbers in the tests below and the file ranges depend on each other and must change
// together.
int write_particle_item_files(int nlay, int nrow, int ncol) {
    // The position in this list is the item number less one. PARTID stands in it twice, as items 1
    // and 42, because both the start table and the final table carry it; a lookup by name would
    // therefore be ambiguous.
    static constexpr std::string_view names[particle_item_count] = {
        "PARTID", "STRSTP", "STRROW", "STRCOL", "STRLAY", "STRIBD", "STRXGC", "STRXLC", "STRYGC", "STRYLC",
        "STRZGC", "STRZLC", "STRTIM", "LSTROW", "LSTCOL", "LSTLAY", "LSTIBD", "LSTXGC", "LSTXLC", "LSTYGC",
        "LSTYLC", "LSTZGC", "LSTZLC", "LSTTIM", "PRESTP", "PREROW", "PRECOL", "PRELAY", "PREIBD", "PREXGC",
        "PREXLC", "PREYGC", "PREYLC", "PREZGC", "PREZLC", "PRETIM", "PRETRV", "PREXVL", "PREYVL", "PREZVL",
        "PRESPD", "PARTID", "FINSTP", "FINROW", "FINCOL", "FINLAY", "FINIBD", "FINXGC", "FINXLC", "FINYGC",
        "FINYLC", "FINZGC", "FINZLC", "FINTIM", "FINXVL", "FINYVL", "FINZVL", "FINSPD", "CUMXVL", "CUMYVL",
        "CUMZVL", "CUMSPD", "MODSTP"};
    std::string_view types[particle_item_count];
    int widths[particle_item_count], outputs[particle_item_count], decimals[particle_item_count];
    for (int k = 0; k < particle_item_count; ++k) {
        const int item = k + 1;
        // The ranges use item numbers counted from 1. Items 14 to 17, for instance, are LSTROW,
        // LSTCOL, LSTLAY and LSTIBD, and 63 is MODSTP. Inserting a name shifts every later range
        // here and in the file list.
        const bool integer = item <= 6 || (item >= 14 && item <= 17) || (item >= 25 && item <= 29) ||
                             (item >= 42 && item <= 47) || item == 63;
        // Velocities and speeds get 8 decimals where other reals get 3, since values as small as
        // 1.0E-8 would otherwise vanish.
        const bool velocity = (item >= 38 && item <= 41) || (item >= 55 && item <= 62);
        types[k] = integer ? "I" : "F";
        widths[k] = integer ? 10 : 8;
        outputs[k] = integer ? 10 : 16;
        decimals[k] = integer ? 0 : velocity ? 8 : 3;
        const std::string_view n = names[k];
        int w = 0;
        if (n.ends_with("ROW")) w = gis::digit_width(nrow);
        else if (n.ends_with("COL")) w = gis::digit_width(ncol);
        else if (n.ends_with("LAY")) w = gis::digit_width(nlay);
        // A width of 0 means the name has no grid suffix and keeps its defaults. STRROW starts
        // with width 10 as an integer item and then takes the digit width of nrow for both storage
        // and output.
        if (w > 0) widths[k] = outputs[k] = w;
    }
    struct File {
        const char* name;
        int unit, first, last;
    };
    // The ranges include both ends and cover items 1 to 63 without gap or overlap: 13, 11, 17, 17
    // and 5 items.
    for (const File& fl : {File{"startitems", 98, 1, 13}, File{"lastitems", 97, 14, 24},
                           File{"presentitems", 96, 25, 41}, File{"finalitems", 95, 42, 58},
                           File{"cumitems", 94, 59, 63}}) {
        std::string name = fl.name;
        int unit = fl.unit;
        // The first failure ends the loop, so the definition files after it are not written.
        if (item_files(name, unit, fl.first, fl.last, particle_item_count, decimals, names, outputs, types,
                       widths) != 0)
            return 1;
    }
    return 0;
}

}  // namespace converter::particles

// ---- Allocators of the particle attribute table ------------------------------

namespace converter {

namespace {

using platform::Format;

// Word counts saturate far above any LENX, so that no product of sizes can
// overflow.
constexpr std::int64_t cap = 1000000000000000;
// A zero or negative factor counts as an empty table and gives 0 words.
std::int64_t times(std::int64_t a, std::int64_t b) {
    if (a <= 0 || b <= 0) return 0;
    // Dividing first tests for overflow without causing it. With b = 3 the largest a that is still
    // multiplied is 333333333333333; one more returns cap.
    return a > cap / b ? cap : a * b;
}
// Reserves words by returning the old isum and advancing it, so isum is the next free word counted
// from 1. With isum = 1 and 6300 words it returns 1 and leaves 6301. The test subtracts from cap
// so that the sum itself cannot overflow.
std::int64_t hand_out(std::int64_t& isum, std::int64_t words) {
    const std::int64_t start = isum;
    isum = words > cap - isum ? cap : isum + words;
    return start;
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// A count line: (10X,I8,text); the text begins with its one blank.
void count_line(int lu, std::int64_t n, std::string_view text) {
    static const Format f = Format::compile("(10X,I8,A)");
    platform::write_formatted(lu, f, n, text);
}

void in_use_line(int lu, std::int64_t used, std::int64_t lenx) {
    static const Format f = Format::compile("(10X,I8,' ELEMENTS OF COMMON BLOCK ARRAY USED OUT OF ',I8)");
    platform::write_formatted(lu, f, used, lenx);
}

// The banner of the creators' listing without its closing empty lines.
void banner_lines(int lu, std::string_view package) {
    write_rule(lu);
    write_text(lu, blanks(40) + std::string(package));
    write_rule(lu);
    write_text(lu, blanks(30) + version_line());
    write_rule(lu, '*');
    write_rule(lu);
    write_text(lu, blanks(47) + "ALLOCATION MODULE");
    write_rule(lu, '=');
}

// A new page headed "COMMON BLOCK INDEX LISTING", with a rule below it.
void index_heading(int lu) {
    write_blank_lines(lu, 2);
    // The 1 in the first column is the Fortran carriage control for a new page, so it must stay
    // the first character of the line.
    write_text(lu, "1" + blanks(38) + "COMMON BLOCK INDEX LISTING");
    write_rule(lu);
}

void listing_refusal(int lu, std::int64_t used, std::int64_t lenx) {
    static const Format f =
        Format::compile("(//,'    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM ',I10,' > LENX ',I10)");
    platform::write_formatted(lu, f, used, lenx);
}
void console_refusal(std::int64_t used, std::int64_t lenx) {
    static const Format f = Format::compile("(//,' Cell array must be dimensioned larger ISUM ',I10,' > LENX ',I10)");
    platform::write_formatted(platform::screen_unit, f, used, lenx);
}

std::string termination(std::string_view word) { return " Abnormal termination of " + std::string(word); }

// The refusal of lnsall, endall and zotall: both listing lines, then both
// console lines.
int refuse(int lu, std::int64_t used, std::int64_t lenx, std::string_view word) {
    listing_refusal(lu, used, lenx);
    write_after_blank_lines(lu, 2, termination(word));
    console_refusal(used, lenx);
    write_after_blank_lines(platform::screen_unit, 2, termination(word));
    return 1;
}

}  // namespace

int lnsall(int lu, std::int64_t lenx, int maxatb, int maxpts, std::int64_t& isum, std::int64_t& lcatrb) {
    write_blank_lines(lu, 2);
    banner_lines(lu, "PATHLINE GIS OUTPUT PACKAGE");
    write_blank_lines(lu, 2);
    const std::int64_t words = times(maxatb, maxpts);
    lcatrb = hand_out(isum, words);
    // isum points at the next free word, so the words in use are one fewer: isum = 6301 means 6300
    // used. A total equal to lenx still fits.
    const std::int64_t used = isum - 1;
    write_rule(lu);
    write_text(lu, blanks(40) + "PARTICLE PATHLINE ALLOCATION");
    write_rule(lu);
    count_line(lu, maxpts, " MAXIMUM NUMBER OF PARTICLES IN PATHLINE COVERAGE");
    count_line(lu, maxatb, " MAXIMUM NUMBER OF ATTRIBUTES FOR EACH ARC IN PATHLINE COVERAGE");
    count_line(lu, words, " ELEMENTS IN COMMON BLOCK ARRAY USED FOR PATHLINE ARC PACKAGE");
    in_use_line(lu, used, lenx);
    write_rule(lu);
    if (used > lenx) return refuse(lu, used, lenx, "Lnsall_Subroutine");
    return 0;
}

// Reserves a single row of maxatb words, because the endpoint coverage sets no limit on its
// particles; the listing shows the word UNLIMITED where the other allocators print maxpts.
int endall(int lu, std::int64_t lenx, int maxatb, std::int64_t& isum, std::int64_t& lcatrb) {
    static const Format f_index =
        Format::compile("(10X,'STARTING ARRAY INDEX FOR POINT ATTRIBUTES ',10X,I15,' LCATRB')");
    static const Format f_unlimited =
        Format::compile("(10X,A9,' MAXIMUM NUMBER OF PARTICLES IN ENDPOINT COVERAGE')");
    write_blank_lines(lu, 3);
    gis::write_banner(lu, blanks(10) + "ENDPOINT GIS OUTPUT PACKAGE", blanks(17) + "ALLOCATION MODULE");
    const std::int64_t words = maxatb > 0 ? maxatb : 0;
    lcatrb = hand_out(isum, words);
    const std::int64_t used = isum - 1;
    write_rule(lu);
    write_text(lu, blanks(40) + "STARTING/ENDING POINT PACKAGE");
    write_rule(lu);
    write_text(lu, blanks(30) + version_line());
    write_rule(lu, '*');
    index_heading(lu);
    platform::write_formatted(lu, f_unlimited, "UNLIMITED");
    count_line(lu, maxatb, " MAXIMUM NUMBER OF ATTRIBUTES FOR PARTICLE IN ENDPOINT COVERAGE");
    platform::write_formatted(lu, f_index, lcatrb);
    write_rule(lu);
    count_line(lu, words, " ELEMENTS IN COMMON BLOCK ARRAY USED FOR STARTING/ENDING POINT PACKAGE");
    in_use_line(lu, used, lenx);
    if (used > lenx) return refuse(lu, used, lenx, "Endall_Subroutine");
    return 0;
}

// Sizes the block as lnsall does, but writes its refusal in a different order from refuse(), which
// is why it calls the message helpers itself.
int timall(int lu, std::int64_t lenx, int maxatb, int maxpts, std::int64_t& isum, std::int64_t& lcatrb) {
    write_blank_lines(lu, 3);
    gis::write_banner(lu, blanks(10) + "TIME-SERIES GIS OUTPUT PACKAGE", blanks(17) + "ALLOCATION MODULE");
    const std::int64_t words = times(maxatb, maxpts);
    lcatrb = hand_out(isum, words);
    const std::int64_t used = isum - 1;
    index_heading(lu);
    count_line(lu, maxpts, " MAXIMUM NUMBER OF PARTICLES IN TIME-SERIES COVERAGE");
    count_line(lu, maxatb, " MAXIMUM NUMBER OF ATTRIBUTES FOR EACH PARTICLE IN TIME-SERIES COVERAGE");
    count_line(lu, words, " ELEMENTS IN COMMON BLOCK ARRAY USED FOR TIME-SERIES POINT PACKAGE");
    in_use_line(lu, used, lenx);
    write_rule(lu);
    if (used > lenx) {
        // Listing message, console message, console and last listing
        // termination line.
        const std::string word = termination("Timall_Subroutine");
        listing_refusal(lu, used, lenx);
        console_refusal(used, lenx);
        write_after_blank_lines(platform::screen_unit, 2, word);
        write_after_blank_lines(lu, 2, word);
        return 1;
    }
    return 0;
}

// The shortest report of the allocators: only the total in use is listed, without the table's
// dimensions or its own word count.
int zotall(int lu, std::int64_t lenx, int maxatb, int maxpts, std::int64_t& isum, std::int64_t& lcatrb) {
    gis::write_banner(lu, blanks(7) + "ZONES OF TRANSPORT GIS OUTPUT PACKAGE", blanks(17) + "ALLOCATION MODULE");
    lcatrb = hand_out(isum, times(maxatb, maxpts));
    const std::int64_t used = isum - 1;
    index_heading(lu);
    in_use_line(lu, used, lenx);
    if (used > lenx) return refuse(lu, used, lenx, "Zotall_Subroutine");
    return 0;
}

}  // namespace converter
