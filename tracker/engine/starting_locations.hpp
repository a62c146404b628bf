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

#include "tracker/base/time_steps.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/flowmodel/grid.hpp"

namespace tracker {

// What the set-up's starting-location routines take of the run.
struct LocationOptions {
    int direction = 0;          // 0 forward, 1 backward
    float stop_time = 1.0E30f;  // no location is released at or after it
    float TREF = 0.0f;          // the time from which tracking times count
    float t0 = 0.0f;            // the simulation start time
    int store = 0;              // generated locations: 1 also to the LOCATIONS unit
    int NPARTMAX = 0;           // particle capacity
    int steady = 0;             // 1 steady-state run
    TimeSteps steps;            // by which a release time finds its time step
    int locations_unit = 0;     // LOCATIONS
    int listing_unit = 0;
    int cbf_unit = 0;           // composite budget file
};

// One starting location as a file gives it: column, row and layer, the
// three coordinates and their codes, and the release time.
struct StartingLocation {
    int J = 0, I = 0, K = 0;
    float X = 0.0f, Y = 0.0f, Z = 0.0f;
    int xcode = 0, ycode = 0, zcode = 0;
    float release_time = 0.0f;
};

// The heads of a transient run's release steps: load(t) finds the step that
// holds TREF + t and, when it is not the step loaded last, reads its heads
// from the composite budget file into heads.HEAD.  Returns the error of
// getps: 0 found, 1 before the simulation start, 2 after the last step
// (nothing loaded).
class ReleaseStepHeads {
public:
    ReleaseStepHeads(const LocationOptions& options, const GridGeometry& grid,
                     const HeadField& heads)
        : o_(options), g_(grid), heads_(heads) {}
    int load(float release_time);

private:
    const LocationOptions& o_;
    const GridGeometry& g_;
    const HeadField& heads_;
    int kper_last_ = 0, kstp_last_ = 0;
};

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
// returns its final position in `location`: J, I, K, global X and Y (codes
// 1), local Z (code 0), release time 0.  end_flag := 1 at the end of the
// file.  Records are read as lines of 200 characters; lines that begin with
// "@" are skipped.  `line` counts the lines read from the file so far (1
// after slftyp).  A compact cell number outside the NCOL x NROW x NLAY grid
// comes back as J, I, K = 0, 0, 0, so that getijk rejects the location;
// indices of a full-text record come back as read, for getijk to check.
void epsloc(int unit, int listing_unit, int selection, StartingLocation& location,
            int& end_flag, const GridGeometry& grid, int& line);

// Places one location.  Its I, J, K, X and Y are in-out: an accepted
// location comes back with its cell and its global x and y; a rejected one
// (outside its given cell or the grid, in a no-flow or dry cell, a global z
// without uniform layer elevations, a coordinate code other than 0, 1 and 2)
// with one of I, J, K set to 0.  J, I and K are checked before they index an
// array.  zl: local z, or 1.0E30 when the release step computes it from the
// global z; z: the global z given (Z code 1 or 2), else 1.0E30.  Of the grid,
// getijk reads the sizes, IGRID, the column-face and row-face tables XF and
// YF, LAYCON, NCON, and ZTOP and ZBOT (one value per layer when IGRID is 1,
// else one per cell: LENZ values).
void getijk(StartingLocation& location, float& zl, float& z, const GridGeometry& grid,
            const HeadField& heads);

// The reading loop of the set-up (starting-location option 1): reads every
// location of the file open on the LOCATIONS unit, places it with getijk and
// stores each accepted one as the next particle: column, row, layer, global
// x and y (JP, IP, KP, XP, YP), global z (ZP) and local z (ZLP), its time
// slot and start cell number, and its record among the particle scratch
// records.  In a transient run the heads of the step holding TREF + release
// time are loaded from the composite budget file into the heads.  Reading
// ends at the end of the file, at a line of blanks, or at the particle
// capacity (the listing says when the rest of the file is then ignored).
// count := the number of particles; none stops the run.
void read_starting_locations(int& count, const LocationOptions& options,
                             const GridGeometry& grid, const HeadField& heads,
                             ParticleArrays& particles, ParticleScratch& scratch);

}  // namespace tracker
