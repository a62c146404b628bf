#pragma once
// Run state of the particle tracker: the master work array `A` (one per
// process) and the shared records `idat1`, `maxsiz`, `dfnams` and `idat2`,
// which belong to a run object, `RunContext`, together with the dialogue of
// the run (prompted_input.hpp).  The program makes one run object per run and
// hands it, or the records a routine needs, down by reference.
//
// Every array of the run is a slice of `A`, addressed by a 1-based start index
// handed out by `space` (startup.hpp).  Real and integer slices occupy the same
// four-byte words.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tracker/base/prompted_input.hpp"

namespace tracker {

// Size of the master array in four-byte words.
constexpr std::int64_t LENA = 15000000;
// Default maximum number of particles (record 1 may ask for fewer).
constexpr int default_max_particles = 500000;
// Default byte limit of the composite budget file.
constexpr int default_maxsiz = 15000000;
// Number of file types of the name file (`IUNIT` entries).
constexpr int number_of_file_types = 17;

// The file types of the name file, in the order of the file-type table;
// `IUNIT` is indexed the same way (0-based here) and holds the unit that the
// name file gives each type, 0 when the type is absent.
enum FileType : int {
    ft_rch = 0, ft_wel, ft_evt, ft_riv, ft_drn, ft_ghb, ft_budget, ft_headbin, ft_str,
    ft_main, ft_head, ft_cbf, ft_locations, ft_time, ft_endpoint, ft_pathline, ft_timeseries
};
using Iunit = std::array<int, number_of_file_types>;
// The 17 file-type keywords, in table order.
extern const std::array<const char*, number_of_file_types> file_type_names;

// `idat1`: 34 integers.  Field names follow the run-state record; the comment
// gives the 1-based position of each field.
struct Idat1 {
    int ncol = 0;        // 1
    int nrow = 0;        // 2
    int nlay = 0;        // 3
    int ncbl = 0;        // 4  number of confining beds
    int igrid = 0;       // 5  1: uniform layer elevations
    int nlaycb = 0;      // 6  NLAY + NCBL
    int nzdim = 0;       // 7  length of ZTOP/ZBOT: NLAY (IGRID 1) or NCOL*NROW*NLAY
    int npartmax = 0;    // 8  particle capacity
    int ncolp1 = 0;      // 9  NCOL + 1
    int nrowp1 = 0;      // 10 NROW + 1
    int nlayp1 = 0;      // 11 NLAY + 1
    int nftype = 0;      // 12 number of file types, 17
    int outmode = 0;     // 13 kept for the layout; the output mode is a run option
    int iumain = 0;      // 14 main data unit
    int iupath = 0;      // 15 PATHLINE unit (92)
    int iuend = 0;       // 16 ENDPOINT unit (93)
    int iutser = 0;      // 17 TIME-SERIES unit (94)
    int iuscr = 0;       // 18 particle scratch unit (95)
    int iuloc = 0;       // 19 starting-locations unit (96)
    int iulist = 0;      // 20 listing unit (97)
    int iutime = 0;      // 21 time-points unit (98)
    int iuspare = 0;     // 22 spare unit (99)
    int ibatch = 0;      // 23 1 while answers are replayed from a response file
    int isilent = 0;     // 24 silent flag
    int nlstcnt = 0;     // 25 size of the saved list counts table, 10
    int lenwel = 0;      // 26 word length of the WEL list
    int lendrn = 0;      // 27 DRN list
    int lenriv = 0;      // 28 RIV list
    int lenghb = 0;      // 29 GHB list
    int lenstr = 0;      // 30 STR list
    int irecl = 0;       // 31 record-length unit of direct-access files, 1 (bytes)
    int iucbf = 0;       // 32 composite budget file unit (90)
    int nper = 0;        // 33 number of stress periods (at least 1)
    int isteady = 0;     // 34 1 for a steady-state run

    // Access by 1-based position (1 to 34).
    int& at(int pos);
    int at(int pos) const;
};
static_assert(sizeof(Idat1) == 34 * sizeof(int), "idat1 holds 34 integers");

// `dfnams`: the names of the files that set-up opens after start-up, one slot
// per deferred file type.
enum class Deferred { cbf = 0, locations = 1, time = 2, endpoint = 3, pathline = 4, timeseries = 5 };
inline std::string blank80() { return std::string(80, ' '); }
struct Dfnams {
    // 80 characters each, blank at start.
    std::array<std::string, 6> names{blank80(), blank80(), blank80(), blank80(), blank80(), blank80()};
    std::string& operator[](Deferred d) { return names[static_cast<std::size_t>(d)]; }
    const std::string& operator[](Deferred d) const { return names[static_cast<std::size_t>(d)]; }
};

// `idat2`: four options taken from the first lines of the RCH and EVT files.
struct Idat2 {
    std::array<int, 4> values{};
};

// The state of one run: the shared records and the dialogue.  A run object
// starts with every record in its zero state (blank names) and, except for
// the first run of the process (whose master array is still zero), clears
// the master array, so runs never see each other's state.
// Whether a new run clears the master array (a harness whose routines do not
// use it may leave it as the last run left it, for speed).
enum class MasterArray { cleared, as_left };

class RunContext {
public:
    explicit RunContext(MasterArray a = MasterArray::cleared);
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    Idat1 idat1;
    // Byte limit of a new composite budget file (64-bit: the limit may pass 2^31).
    std::int64_t maxsiz = 0;
    Dfnams dfnams;
    Idat2 idat2;
    Dialogue dialogue;
};

// The master array `A`: LENA four-byte words, allocated once, zero at start.
std::span<std::uint32_t> a_words();
// Typed views of a slice that starts at the 1-based word index `start` and
// holds `n` words.  A slice reaching outside `A` is a programming error and
// throws std::out_of_range.
std::span<float> a_real(std::int64_t start, std::size_t n);
std::span<std::int32_t> a_int(std::int64_t start, std::size_t n);

// Ends the run with a stop of its own (exit status 0) whose reason, one or
// more lines, goes to the listing (when it is connected) and to the screen.
[[noreturn]] void stop_reported(std::string_view text, int listing);

}  // namespace tracker
