#pragma once
// Starting locations read from a file: a starting-locations file (one
// location per line: J, I, K, X, Y, Z, X code, Y code, Z code, release time)
// or the ENDPOINT file of an earlier run, from whose chosen records the
// particles start again at their final positions.
//
// Coordinate codes, one per axis: 0 local coordinate in the given cell (0 at
// the low face, 1 at the high face; a local z from -1 to 0 lies in the
// confining bed under the layer), 1 global coordinate that must lie in the
// given column, row or layer, 2 global coordinate whose column, row or layer
// is searched (the given index is ignored).
//
// Every index read from a file (J, I, K, cell numbers of an ENDPOINT file) is
// checked against the grid before it indexes anything: a location whose
// column, row or layer lies outside the grid, or whose coordinate code is not
// 0, 1 or 2, is rejected and skipped without a message, like any other
// location that cannot be placed.
#include <cstdint>
#include <span>

#include "tracker/engine/cell_tracking.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/base/run_state.hpp"

namespace tracker {

// File kinds of slftyp.
constexpr int locations_file_kind = 1;
constexpr int endpoint_file_kind = 2;

// Classifies the file on `unit` by its first line (132 characters): an
// ENDPOINT file when it begins with "@ [ PELTRAK" (kind 2), otherwise a
// starting-locations file (kind 1, the unit rewound).  selection, for an
// ENDPOINT file: the sum of 1 ("ACTIVE"), 10 ("AUTOMATIC") and 100
// ("TERMINATED") found anywhere in the upper-cased first line, 1 when none,
// negated when "(COMPACT)" is present.  A file whose first line cannot be
// read is kind 1 with selection 0, not rewound.
void slftyp(int& kind, int unit, int listing_unit, int& selection);

// Reads the ENDPOINT file on `unit` on to its next selected record and
// returns its final position: J, I, K, global X and Y (codes 1), local Z
// (code 0), release time 0.  end_flag := 1 at the end of the file.  Records
// are read as lines of 200 characters; lines that begin with "@" are
// skipped.  `line` counts the lines read from the file so far (1 after
// slftyp).  A compact cell number outside the NCOL x NROW x NLAY grid comes
// back as J, I, K = 0, 0, 0, so that getijk rejects the location; indices of
// a full-text record come back as read, for getijk to check.
void epsloc(int unit, int listing_unit, int selection, int& J, int& I, int& K, float& X, float& Y,
            float& Z, int& xcode, int& ycode, int& zcode, float& release_time, int& end_flag,
            int NCOL, int NROW, int NLAY, int& line);

// Places one location.  I, J, K, X and Y are in-out: an accepted location
// comes back with its cell and its global x and y; a rejected one (outside
// its given cell or the grid, in a no-flow or dry cell, a global z without
// uniform layer elevations, a coordinate code other than 0, 1 and 2) with one
// of I, J, K set to 0.  J, I and K are checked before they index an array.  zl: local z, or
// 1.0E30 when the release step computes it from the global z; z: the global
// z given (Z code 1 or 2), else 1.0E30.  Of the grid, getijk reads the sizes,
// IGRID, the column-face and row-face tables XF and YF, LAYCON, NCON, and
// ZTOP and ZBOT (one value per layer when IGRID is 1, else one per cell: LENZ
// values).
void getijk(int& I, int& J, int& K, float& X, float& Y, float Z, float& zl, float& z, int ycode,
            int xcode, int zcode, const GridGeometry& grid, std::span<const float> HEAD,
            float HNOFLO, float HDRY, float release_time);

// The reading loop of the set-up (starting-location option 1): reads every
// location of the file open on the LOCATIONS unit, places it with getijk and
// stores each accepted one as the next particle: column, row, layer, global
// x and y (JP, IP, KP, XP, YP), global z (ZP) and local z (ZLP), its time
// slot and start cell number, and its record among the particle scratch records.  In a transient
// run the heads of the step holding TREF + release time are loaded from the composite budget file
// into HEAD. Reading ends at the end of the file, at a line of blanks, or at the particle capacity
// (the listing says when the rest of the file is then ignored).  count := the number of particles;
// none stops the run.
//
// direction: 0 forward, 1 backward; stop_time: no location is released at or
// after it; t0: the simulation start time.  The grid gives the sizes and what
// getijk reads; NPARTMAX, NPER, the steady flag and the units (LOCATIONS,
// listing, composite budget file) come from `d`.
void read_starting_locations(const Idat1& d, int& count, int direction, float stop_time, float TREF,
                             float t0, std::span<const float> perlen,
                             std::span<const std::int32_t> nstp, std::span<const float> tsmult,
                             const GridGeometry& grid, std::span<float> HEAD, float HNOFLO,
                             float HDRY, ParticleArrays& particles, ParticleScratch& scratch);

}  // namespace tracker
