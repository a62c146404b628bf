#include "tracker/run/startup.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "arrayio/readers.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/run/name_file.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/base/text_helpers.hpp"

namespace tracker {

namespace {

using platform::Format;
using platform::units;
using platform::write_formatted;

// A free-format message line: one blank, then the text.
const Format& fmt_line() {
    static const Format f = Format::compile("(1X,A)");
    return f;
}

constexpr int Layout::* layout_fields[41] = {
    &Layout::lcqx,     &Layout::lcqy,     &Layout::lcqz,    &Layout::lcporo,  &Layout::lcibou,
    &Layout::lczone,   &Layout::lcxf,     &Layout::lcdelr,  &Layout::lcyf,    &Layout::lcdelc,
    &Layout::lczbot,   &Layout::lcztop,   &Layout::lcdelz,  &Layout::lchead,  &Layout::lcbuff,
    &Layout::lclaycon, &Layout::lcncon,   &Layout::lcdelzcb, &Layout::lcpkflg, &Layout::lcqss,
    &Layout::lcqsto,   &Layout::lcrech,   &Layout::lcirch,  &Layout::lclstcnt, &Layout::lcperlen,
    &Layout::lcnstp,   &Layout::lctsmult, &Layout::lcwel,   &Layout::lcriv,   &Layout::lcdrn,
    &Layout::lcghb,    &Layout::lcstr,    &Layout::lcxp,    &Layout::lcyp,    &Layout::lczp,
    &Layout::lczlp,    &Layout::lcjp,     &Layout::lcip,    &Layout::lckp,    &Layout::lctslot,
    &Layout::lcstcel};

// Word counts are computed in 64 bits and held at this ceiling, so that no
// grid, however large, can wrap around and pass as a small one.
constexpr std::int64_t word_ceiling = std::int64_t{1} << 60;

std::int64_t words(std::int64_t a, std::int64_t b, std::int64_t c = 1) {
    std::int64_t ab = 0, abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc) ||
        abc > word_ceiling)
        return word_ceiling;
    return abc;
}

// Hands out slices from the running count of words in use.
class Allocator {
public:
    // Start index of a slice of n words; the count is held at the ceiling.
    std::int64_t take(std::int64_t n) {
        const std::int64_t start = next_;
        next_ = std::min(next_ + n, word_ceiling);
        return start;
    }
    std::int64_t next() const { return next_; }
    std::int64_t used() const { return next_ - 1; }

private:
    std::int64_t next_ = 1;
};

// A stop's reason goes to the listing and the screen, also in a silent run.
[[noreturn]] void stop_with_lines(int lst, std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& l : lines) text += format_text(fmt_line(), l);
    stop_reported(text, lst);
}

// Record 1 must describe a grid of at least one cell in every direction and
// no negative count of confining beds before anything is laid out.
void check_grid_sizes(int lst, int ncol, int nrow, int nlay, int ncbl) {
    if (ncol >= 1 && nrow >= 1 && nlay >= 1 && ncbl >= 0) return;
    static const Format f = Format::compile("(1X,'NCOL =',I11,'  NROW =',I11,'  NLAY =',I11,'  NCBL =',I11)");
    std::string sizes = format_text(f, ncol, nrow, nlay, ncbl);
    sizes.pop_back();  // the record's end of line
    stop_with_lines(lst, {"INVALID GRID SIZE IN RECORD 1 OF THE MAIN DATA FILE:", sizes.substr(1),
                          "NCOL, NROW AND NLAY MUST BE AT LEAST 1 AND NCBL AT LEAST 0. STOP."});
}

// Reads line 1 of a boundary-package file for its maximum number of list
// entries, then rewinds the file so that its reader sees line 1 again.
std::int64_t list_entries(int lst, int unit, std::string_view package) {
    std::string line = units().read_line(unit);
    line.resize(133, ' ');
    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    arrayio::urword(line, icol, istart, istop, 2, n, r, lst, unit);
    units().rewind(unit);
    if (n < 0) {
        static const Format f = Format::compile("(1X,'THE MAXIMUM NUMBER OF ',A,' LIST ENTRIES IS',I11,'. STOP.')");
        std::string l2 = format_text(f, std::string(package), n);
        l2.pop_back();
        stop_with_lines(
            lst, {"ERROR ON LINE 1 OF THE " + std::string(package) + " FILE:", l2.substr(1)});
    }
    return n;
}

}  // namespace

std::string version_text() {
    std::string v(version_string);
    v.resize(80, ' ');
    return v;
}

std::array<std::string, number_of_file_types> file_type_table() {
    std::array<std::string, number_of_file_types> t;
    for (int k = 0; k < number_of_file_types; ++k) {
        t[k] = file_type_names[k];
        t[k].resize(25, ' ');
    }
    return t;
}

int Layout::at(int n) const {

    if (n < 1 || n > 41) throw std::out_of_range("layout slice number");
    return this->*layout_fields[n - 1];
}

namespace {

// Record 1 of the main data file as read.
struct GridRecord {
    int ncol = 0, nrow = 0, nlay = 0, ncbl = 0, igrid = 0, nper = 0, maxsz = 0;
    float hnoflo = 0.0f, hdry = 0.0f;
    int requested = 0;  // particle capacity asked for (default_max when not given)
};

GridRecord read_grid_record(int in, int lst, int default_max) {
    GridRecord r1;
    // Record 1: NCOL NROW NLAY NCBL IGRID NPER MAXSIZ HNOFLO HDRY [NPART].
    std::string line = units().read_line(in);
    line.resize(133, ' ');
    int icol = 1, istart = 0, istop = 0;
    float r = 0.0f;
    auto get_int = [&]() {
        int n = 0;
        arrayio::urword(line, icol, istart, istop, 2, n, r, lst, in);
        return n;
    };
    auto get_real = [&]() {
        int n = 0;
        float v = 0.0f;
        arrayio::urword(line, icol, istart, istop, 3, n, v, lst, in);
        return v;
    };
    r1.ncol = get_int();
    r1.nrow = get_int();
    r1.nlay = get_int();
    r1.ncbl = get_int();
    r1.igrid = get_int();
    r1.nper = get_int();
    r1.maxsz = get_int();
    r1.hnoflo = get_real();
    r1.hdry = get_real();
    const bool hdry_blank =
        line.find_first_not_of(' ', static_cast<std::size_t>(istart - 1)) >=
        static_cast<std::size_t>(istop);
    if (hdry_blank) {
        stop_with_lines(lst, {"You must enter a value for HDRY in the main data file. Stop."});
    }
    r1.requested = get_int();
    if (r1.requested < 1) r1.requested = default_max;

    return r1;
}

// The slices of the grid, the flow field, the time tables and the boundary
// lists (slices 0 to 31), the list lengths stored in idat1.
void lay_out_grid(Idat1& d, Allocator& al, std::int64_t (&s)[41], const Iunit& iunit, int ncol,
                  int nrow, int nlay, int ncbl, int nper, std::int64_t nz) {
    const std::int64_t nodes = words(ncol, nrow, nlay);
    s[0] = al.take(words(ncol + std::int64_t{1}, nrow, nlay));
    s[1] = al.take(words(ncol, nrow + std::int64_t{1}, nlay));
    s[2] = al.take(words(ncol, nrow, nlay + std::int64_t{1}));
    s[3] = al.take(words(ncol, nrow, nlay + std::int64_t{ncbl}));
    s[4] = al.take(nodes);
    s[5] = al.take(nodes);
    s[6] = al.take(ncol);
    s[7] = al.take(ncol);
    s[8] = al.take(nrow);
    s[9] = al.take(nrow);
    s[10] = al.take(nz);
    s[11] = al.take(nz);
    s[12] = al.take(nlay);
    s[13] = al.take(nodes);
    s[14] = al.take(nodes);
    s[15] = al.take(nlay);
    s[16] = al.take(nlay);
    s[17] = al.take(nlay);
    s[18] = al.take(nodes);
    s[19] = al.take(nodes);
    s[20] = al.take(nodes);
    s[21] = al.take(words(ncol, nrow));
    s[22] = al.take(words(ncol, nrow));
    s[23] = al.take(10);
    s[24] = al.take(nper);
    s[25] = al.take(nper);
    s[26] = al.take(nper);

    // Boundary lists, each laid out as soon as its length is known.
    struct Package {
        FileType type;
        const char* name;
        int per_entry;
        int extra;
        int Idat1::* length;
        int slice;
    };
    static constexpr Package packages[5] = {
        {ft_wel, "WEL", 5, 0, &Idat1::lenwel, 27}, {ft_riv, "RIV", 4, 0, &Idat1::lenriv, 28},
        {ft_drn, "DRN", 4, 0, &Idat1::lendrn, 29}, {ft_ghb, "GHB", 4, 0, &Idat1::lenghb, 30},
        {ft_str, "STR", 4, 4, &Idat1::lenstr, 31}};
    for (const Package& p : packages) {
        std::int64_t len = 1;
        if (iunit[p.type] > 0)
            len = words(p.per_entry, list_entries(d.iulist, iunit[p.type], p.name)) + p.extra;
        // A list too long for a word count is caught with the whole layout.
        d.*p.length = static_cast<int>(std::min<std::int64_t>(len, std::numeric_limits<int>::max()));
        s[p.slice] = al.take(len);
    }
}

}  // namespace

void space(Idat1& d, std::int64_t& maxsiz, std::int64_t lena, Layout& layout, const Iunit& iunit,
           float& hdry, float& hnoflo, int default_max, std::int64_t& next_free) {
    d.nlstcnt = 10;
    const int lst = d.iulist;
    const int in = d.iumain;

    const GridRecord r1 = read_grid_record(in, lst, default_max);
    const int ncol = r1.ncol, nrow = r1.nrow, nlay = r1.nlay, ncbl = r1.ncbl, igrid = r1.igrid;
    const int maxsz = r1.maxsz;
    int nper = r1.nper;
    hnoflo = r1.hnoflo;
    hdry = r1.hdry;
    const int requested = r1.requested;
    if (nper <= 0) {
        nper = 1;
        d.isteady = 1;
    } else {
        d.isteady = 0;
    }
    if (maxsz > 0) maxsiz = maxsz;

    check_grid_sizes(lst, ncol, nrow, nlay, ncbl);
    d.ncol = ncol;
    d.nrow = nrow;
    d.nlay = nlay;
    d.ncbl = ncbl;
    d.igrid = igrid;
    d.nper = nper;

    const std::int64_t nodes = words(ncol, nrow, nlay);
    const std::int64_t nz = igrid == 1 ? nlay : nodes;
    // The derived sizes are stored once the layout is known to fit (below);
    // until then they are held in 64 bits.

    Allocator al;
    std::int64_t s[41] = {};
    lay_out_grid(d, al, s, iunit, ncol, nrow, nlay, ncbl, nper, nz);

    const std::int64_t used = al.used();
    const std::int64_t room = lena - used;
    const std::int64_t npartmax = room <= 0 ? 0 : std::min<std::int64_t>(requested, room / 9);
    if (npartmax <= 0) {
        static const Format f = Format::compile("(1X,'WITH   LENA =',I8,' + 9 X (NUMBER OF PARTICLES)')");
        std::string l3 = format_text(f, used);
        l3.pop_back();
        stop_with_lines(lst, {"THE MAXIMUM SIZE OF THE MASTER ARRAY MUST BE INCREASED.",
                              "REDIMENSION THE MASTER ARRAY:  A(LENA)", l3.substr(1)});
    }
    for (int k = 32; k < 41; ++k) s[k] = al.take(npartmax);

    // Everything fits in `lena` words: the sizes and indices fit in int.
    d.nlaycb = nlay + ncbl;
    d.nzdim = static_cast<int>(nz);
    d.npartmax = static_cast<int>(npartmax);
    d.ncolp1 = ncol + 1;
    d.nrowp1 = nrow + 1;
    d.nlayp1 = nlay + 1;
    for (int k = 0; k < 41; ++k) layout.*layout_fields[k] = static_cast<int>(s[k]);
    next_free = al.next();

    if (d.ibatch != 1) {
        static const Format f = Format::compile("(' THE MAXIMUM NUMBER OF PARTICLES FOR THIS RUN IS ',I8)");
        write_formatted(platform::screen_unit, f, npartmax);
    }
    static const Format f1 = Format::compile("(' MAXIMUM NUMBER OF PARTICLES IS ',I8)");
    static const Format f2 = Format::compile("(I8,' ELEMENTS OUT OF ',I8,' USED IN THE \"A\" ARRAY')");
    write_formatted(lst, f1, npartmax);
    write_formatted(lst, f2, next_free - 1, lena);
}

void start_up(RunContext& run, StartupResult& result) {
    Idat1& d = run.idat1;
    Dialogue& dlg = run.dialogue;
    // Constants, defaults and the default units.
    result.version = version_text();
    const std::string title = result.version;
    const int max_particles = default_max_particles;
    run.maxsiz = default_maxsiz;
    std::string response_name = default_response_name;
    d.irecl = 1;
    d.iupath = 92;
    d.iuend = 93;
    d.iutser = 94;
    d.iuscr = 95;
    d.iuloc = 96;
    d.iulist = 97;
    d.iutime = 98;
    d.iuspare = 99;
    d.iucbf = 90;
    run.dfnams = Dfnams{};

    // Help files under the directory named in "pksearch", joined as written.
    pksrch(help_directory_unit, dlg.fildir());
    auto help_path = [&dlg](const char* file) {
        const std::string& dir = dlg.fildir();
        const int n = chop(dir);
        return n > 0 ? dir.substr(0, static_cast<std::size_t>(n)) + file : std::string(file);
    };
    const std::string help1 = help_path(help_file_1_name);
    const std::string help2 = help_path(help_file_2_name);

    const std::array<std::string, 1> banner = {result.version};
    dlg.kis(response_unit, replay_scratch_unit, help_unit_1, help_unit_2, d.iulist, response_name,
            help1, help2, banner, 1, title);
    int interactive = 1, silent = 0;
    dlg.gparam(ki_interactive, interactive);
    dlg.gparam(ki_silent, silent);
    d.ibatch = 1 - interactive;
    d.isilent = silent;

    d.nftype = number_of_file_types;
    result.iunit.fill(0);
    const auto types = file_type_table();
    files(dlg, run.dfnams, name_file_unit, d.iumain, d.iulist, d.ibatch, result.iunit, types,
          reserved_units, result.version);
    dlg.set_listing(d.iulist);

    // Units given by the name file replace the defaults.
    const Iunit& iu = result.iunit;
    if (iu[ft_cbf] != 0) d.iucbf = iu[ft_cbf];
    if (iu[ft_locations] != 0) d.iuloc = iu[ft_locations];
    if (iu[ft_time] != 0) d.iutime = iu[ft_time];
    if (iu[ft_endpoint] != 0) d.iuend = iu[ft_endpoint];
    if (iu[ft_pathline] != 0) d.iupath = iu[ft_pathline];
    if (iu[ft_timeseries] != 0) d.iutser = iu[ft_timeseries];

    space(d, run.maxsiz, LENA, result.layout, result.iunit, result.hdry, result.hnoflo,
          max_particles, result.next_free);
}

}  // namespace tracker
