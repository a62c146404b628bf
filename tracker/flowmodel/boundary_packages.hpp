#pragma once
// Readers of the flow model's boundary-package files for one time step.
// At the first time step of a stress period (new-period flag 1) a list
// package reads the period's data block and keeps its boundaries in its
// boundary list; at every step it places each boundary's flow on a face of
// its cell or as an internal source or sink through addq.  Wells take their
// rates from the WEL file; drains, rivers, general-head boundaries and
// streams take theirs from the package's budget term in the work buffer
// `buff`.  Recharge rates come from the RCH file; evapotranspiration reads
// no file and places the budget term "              ET".
//
// Boundary lists hold reals: WEL 5 words per boundary (layer, row, column,
// rate, face number), DRN, RIV, GHB and STR 4 (layer, row, column, face
// number); the STR list ends with the four stream control values (number of
// segments, tributary flag, diversion flag, stage-calculation flag).  The
// size of a list slice is its capacity: a data block that gives more
// boundaries than the package's first line allowed, or a boundary (or a
// recharge layer) outside the grid, stops the run naming the file and the
// value.
//
// Package-file units are positioned after the file's first line before the
// first call.  Grid arrays are stored column fastest, then row, then layer.
#include <cstdint>
#include <span>

#include "tracker/flowmodel/flow_field.hpp"

namespace tracker {

// The boundary lists of the run, views on the master array made once where
// it is laid out.  Each is exactly as long as laid out (the list lengths of
// idat1, at least one word): the length is the list's capacity, and the STR
// list ends with the stream control values.
struct BoundaryLists {
    std::span<float> wel, drn, riv, ghb, str;
};

// Wells.  `saved` is the WEL slot of the saved list counts.
void welinp(int unit, const PackageGrid& g, int kper, std::span<float> list, std::int32_t& saved,
            int newper, int readbud);

// Drains, rivers, general-head boundaries and streams: `buff` holds the
// package's budget term, `flags` the package cell flags (one per cell).
void drninp(int unit, const PackageGrid& g, std::span<const float> buff,
            std::span<std::int32_t> flags, int kper, std::int32_t& saved, std::span<float> list,
            int newper, int readbud);
void rivinp(int unit, const PackageGrid& g, std::span<const float> buff,
            std::span<std::int32_t> flags, int kper, std::int32_t& saved, std::span<float> list,
            int newper, int readbud);
void ghbinp(int unit, const PackageGrid& g, std::span<const float> buff,
            std::span<std::int32_t> flags, int kper, std::int32_t& saved, std::span<float> list,
            int newper, int readbud);
void strinp(int unit, const PackageGrid& g, std::span<const float> buff,
            std::span<std::int32_t> flags, int kper, std::int32_t& saved, std::span<float> list,
            int newper, int readbud);

// Recharge: rate array (NCOL x NROW reals) and layer array (NCOL x NROW
// integers) kept from period to period; head the step's heads.
// irchfc: recharge face option; nrchop: recharge option (1, 2 or 3).
void rchinp(int unit, const PackageGrid& g, std::span<float> rech, std::span<std::int32_t> irch,
            std::span<const float> head, int irchfc, int nrchop, int kper, int newper,
            int readbud, float hdry);

// Evapotranspiration from the budget term in buff; ievtfc: ET face option;
// etmsg: 1 until the multi-layer line has been considered (cleared here).
void evtinp(const PackageGrid& g, std::span<const float> buff, int ievtfc, int& etmsg);

}  // namespace tracker
