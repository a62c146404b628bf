#pragma once
// Start-up of the particle tracker: the run-wide constants and unit numbers,
// the prompted-input layer, the name file, and the layout of the master array
// `A` by `space` from record 1 of the main data file.
#include <array>
#include <cstdint>
#include <string>

#include "tracker/base/run_state.hpp"

namespace tracker {

// Version text (80 characters, blank-padded when used): the screen banner,
// the response-file title, line 1 of the listing and the particle-file title.
constexpr const char* version_string = "PELTRAK Version 3.00 (V3, Release 2, 6-2000)";
std::string version_text();  // the 80-character form

constexpr const char* default_response_name = "pltrk.rsp";
constexpr const char* help_file_1_name = "pltrk.hlp";
constexpr const char* help_file_2_name = "pltrk.shp";

// Fixed units.
constexpr int response_unit = 85;
constexpr int replay_scratch_unit = 86;
constexpr int help_unit_1 = 87;
constexpr int help_directory_unit = 88;
constexpr int help_unit_2 = 89;
constexpr int name_file_unit = 91;

// The units the name file may not use, in the order they are listed.
constexpr std::array<int, 15> reserved_units = {91, 92, 93, 94, 95, 96, 97, 98,
                                                99, 90, 85, 86, 87, 88, 89};

// The file-type table (25-character keywords, blank-padded), table order.
std::array<std::string, number_of_file_types> file_type_table();

// 1-based start indices in `A` of the 41 slices, in layout order.
struct Layout {
    int lcqx = 0;       // 1  QX                (NCOL+1)*NROW*NLAY    real
    int lcqy = 0;       // 2  QY                NCOL*(NROW+1)*NLAY    real
    int lcqz = 0;       // 3  QZ                NCOL*NROW*(NLAY+1)    real
    int lcporo = 0;     // 4  porosity          NCOL*NROW*(NLAY+NCBL) real
    int lcibou = 0;     // 5  IBOUND            NODES                 integer
    int lczone = 0;     // 6  zone array        NODES                 integer
    int lcxf = 0;       // 7  column-face table NCOL                  real
    int lcdelr = 0;     // 8  DELR              NCOL                  real
    int lcyf = 0;       // 9  row-face table    NROW                  real
    int lcdelc = 0;     // 10 DELC              NROW                  real
    int lczbot = 0;     // 11 ZBOT              idat1 position 7      real
    int lcztop = 0;     // 12 ZTOP              idat1 position 7      real
    int lcdelz = 0;     // 13 DELZ              NLAY                  real
    int lchead = 0;     // 14 heads             NODES                 real
    int lcbuff = 0;     // 15 work buffer       NODES                 real
    int lclaycon = 0;   // 16 LAYCON            NLAY                  integer
    int lcncon = 0;     // 17 NCON              NLAY                  integer
    int lcdelzcb = 0;   // 18 DELZCB            NLAY                  real
    int lcpkflg = 0;    // 19 package cell flags NODES                integer
    int lcqss = 0;      // 20 source/sink       NODES                 real
    int lcqsto = 0;     // 21 storage           NODES                 real
    int lcrech = 0;     // 22 recharge rate     NCOL*NROW             real
    int lcirch = 0;     // 23 recharge layer    NCOL*NROW             integer
    int lclstcnt = 0;   // 24 saved list counts 10                    integer
    int lcperlen = 0;   // 25 period lengths    NPER                  real
    int lcnstp = 0;     // 26 steps per period  NPER                  integer
    int lctsmult = 0;   // 27 step multipliers  NPER                  real
    int lcwel = 0;      // 28 WEL list          5n or 1               real
    int lcriv = 0;      // 29 RIV list          4n or 1               real
    int lcdrn = 0;      // 30 DRN list          4n or 1               real
    int lcghb = 0;      // 31 GHB list          4n or 1               real
    int lcstr = 0;      // 32 STR list          4n+4 or 1             real
    int lcxp = 0;       // 33 particle X        NPARTMAX              real
    int lcyp = 0;       // 34 particle Y        NPARTMAX              real
    int lczp = 0;       // 35 global z          NPARTMAX              real
    int lczlp = 0;      // 36 local z           NPARTMAX              real
    int lcjp = 0;       // 37 J                 NPARTMAX              integer
    int lcip = 0;       // 38 I                 NPARTMAX              integer
    int lckp = 0;       // 39 K                 NPARTMAX              integer
    int lctslot = 0;    // 40 time slot         NPARTMAX              real
    int lcstcel = 0;    // 41 start cell number NPARTMAX              integer

    // Start index of slice `n` (1 to 41).
    int at(int n) const;
};
static_assert(sizeof(Layout) == 41 * sizeof(int), "the layout has 41 slices");

// Reads record 1 of the main data file (unit d.iumain), sets the grid
// sizes, flags and list lengths of `d` and `maxsiz`, and lays out `A`:
// `lena` words, slice starts into `layout`, `next_free` the index after the
// last particle slice.  Messages go to the listing unit d.iulist.
void space(Idat1& d, std::int64_t& maxsiz, std::int64_t lena, Layout& layout, const Iunit& iunit,
           float& hdry, float& hnoflo, int default_max, std::int64_t& next_free);

// Everything start-up leaves for the tracking run.
struct StartupResult {
    std::string version;   // 80 characters
    Iunit iunit{};
    Layout layout{};
    float hdry = 0.0f;
    float hnoflo = 0.0f;
    std::int64_t next_free = 0;
};

// Start-up in order: constants and default units, help directory, the
// prompted-input layer, the name file, the name-file units replacing the
// defaults, and `space`.
void start_up(RunContext& run, StartupResult& result);

}  // namespace tracker
