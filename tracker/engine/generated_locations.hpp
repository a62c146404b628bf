#pragma once
// Generated starting locations: regular arrays of particles in rectangular
// subregions of the grid, inside each cell (NX x NY x NZ) or on chosen cell
// faces, released once or at repeated times.  Every particle fills the
// particle arrays, gets its record among the particle scratch records and, when
// asked for, one line in a starting-locations file that a later run can read
// back:
//   (3I5,2X,3F12.7,2X,3(I1,1X),1X,E13.5)
//   J, I, K, local x, y, z, the three coordinate codes (0) and release time.
//
// Face numbers: 1 low-x (column J-1 side), 2 high-x, 3 low-y (row I+1
// side), 4 high-y, 5 bottom, 6 top.  A count n along one axis places the
// particles at the centres of n equal parts; a particle on a face sits at
// local 0.0001 (low faces) or 0.9999 (high faces) along the face normal.
//
// More particles than NPARTMAX stop the run with
// " MAXIMUM NUMBER OF PARTICLES EXCEEDED. RUN STOPPED." on the listing and
// the screen.
#include <array>
#include <cstdint>
#include <span>

#include "tracker/base/prompted_input.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/engine/starting_locations.hpp"
#include "tracker/flowmodel/grid.hpp"

namespace tracker {

// One subregion as the dialogue gives it: its bounds, where its particles
// go and when they are released.
struct Subregion {
    // Bounds; a non-empty range must lie in the grid.
    int JMIN = 1, JMAX = 1, IMIN = 1, IMAX = 1, KMIN = 1, KMAX = 1;
    int top_layer = 0;  // 1: each column and row takes its uppermost layer with a valid head
    int chflag = 0;     // 1: constant-head cells get particles too
    int placement = 0;  // 0 within the cells (NX x NY x NZ), 1 on the flagged faces
    int NX = 1, NY = 1, NZ = 1;
    // Flags of faces 1 to 6, and two counts per face in face order (faces
    // 1, 2: NY, NZ; 3, 4: NX, NZ; 5, 6: NX, NY).
    std::array<int, 6> face_flags{};
    std::array<int, 12> face_counts{};
    // Release m (1 to 1 + nrel) at first + (m-1)*interval, at most last;
    // further releases (nrel above 0) need a positive interval.
    float first = 0.0f, last = 0.0f, interval = 0.0f;
    int nrel = 0;
};

// The subregion dialogue of the set-up (starting-location option 2): asks
// the subregions through the run's dialogue `dlg`, generates each with
// genpar and returns the particle count.  Bounds, particle counts and face
// counts typed at the keyboard that lie outside the grid or below their
// minimum are asked again; replayed ones stop the run with a message on the
// listing and the screen.  When options.store is 1 the locations also go to
// the starting-locations file open on the LOCATIONS unit, which is closed at
// the end.  Backward tracking (direction 1) always has one release at 0.
// The grid gives the sizes, the face tables XF and YF and IBOUND.
void generate_starting_locations(Dialogue& dlg, int& count, const LocationOptions& options,
                                 const GridGeometry& grid, const HeadField& heads,
                                 ParticleArrays& particles, ParticleScratch& scratch);

// Generates one subregion over all its releases.  A steady run generates
// release 1 and appends copies of it for the later releases; a transient
// run generates every release anew with the heads of its step.  Of the
// grid, genpar reads the sizes, the face tables XF and YF and IBOUND (no
// particles in constant-head cells unless region.chflag is 1).  The particle
// arrays, time slots and start cells hold at least NPARTMAX values (genpar
// leaves the global z alone).  The particle-limit message goes out in every
// mode.
void genpar(int& count, const Subregion& region, const LocationOptions& options,
            const GridGeometry& grid, const HeadField& heads, ParticleArrays& particles,
            ParticleScratch& scratch);

// Appends the NX*NY*NZ particles of cell (J, I, K), z outermost, x
// innermost, in local coordinates.  Beyond options.NPARTMAX particles the
// run stops.
void voldiv(int J, int I, int K, int NY, int NX, int NZ, ParticleArrays& particles, int& count,
            const LocationOptions& options);

// Appends the n1*n2 particles of one face of cell (J, I, K), n1 outer, in
// local coordinates.
void facdiv(int J, int I, int K, int face, int n1, int n2, ParticleArrays& particles, int& count,
            const LocationOptions& options);

}  // namespace tracker
