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
// " MAXIMUM NUMBER OF PARTICLES EXCEEDED. RUN STOPPED." on the listing
// and the screen.
#include <cstdint>
#include <span>

#include "tracker/engine/cell_tracking.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"

namespace tracker {

// The subregion dialogue of the set-up (starting-location option 2): asks
// the subregions through the run's dialogue `dlg`, generates each with
// genpar and returns the particle count.  Bounds, particle counts and face
// counts typed at the keyboard that lie outside the grid or below their
// minimum are asked again; replayed ones stop the run with a message on the
// listing and the screen.  store: 1 when the locations also go to the
// starting-locations file open on the LOCATIONS unit, which is closed at the
// end.  direction 0 forward, 1 backward (always one release at 0).  The grid
// gives the sizes and the face tables XF and YF; NPARTMAX, NPER, the steady
// and batch flags and the units come from `d`.
void generate_starting_locations(Dialogue& dlg, const Idat1& d, int& count, int direction,
                                 int store, float TREF, float t0, float stop_time,
                                 std::span<const float> perlen, std::span<const std::int32_t> nstp,
                                 std::span<const float> tsmult, const GridGeometry& grid,
                                 std::span<const std::int32_t> IBOUND, std::span<float> HEAD,
                                 float HNOFLO, float HDRY, ParticleArrays& particles,
                                 ParticleScratch& scratch);

// Generates one subregion over all its releases: release m (1 to 1 + nrel)
// at first + (m-1)*interval (at most last).  face_flags holds six flags
// (faces 1 to 6), face_counts twelve counts, two per face in face order
// (faces 1, 2: NY, NZ; 3, 4: NX, NZ; 5, 6: NX, NY).  placement 0 within the
// cells, 1 on the flagged faces.  top_layer 1: each column and row takes its
// uppermost layer with a valid head (KMIN = KMAX = 1).  A steady run (steady
// 1) generates release 1 and appends copies of it for the later releases; a
// transient run generates every release anew with the heads of its step.
// The bounds of a non-empty range must lie in the grid, and further
// releases (nrel above 0) need a positive interval.  Of the grid, genpar
// reads the sizes and the face tables XF and YF.  The particle arrays, time
// slots and start cells hold at least NPARTMAX values (genpar leaves the
// global z alone).  batch is kept
// for its callers; the particle-limit message goes out in every mode.
void genpar(int& count, int nrel, float TREF, float t0, float first, float last, float interval,
            int chflag, int placement, int batch, int store, int NY, int NX, int NZ,
            std::span<const int> face_flags, std::span<const int> face_counts, int NPARTMAX,
            const GridGeometry& grid, int steady, int top_layer,
            std::span<const std::int32_t> IBOUND, std::span<float> HEAD,
            ParticleArrays& particles, float HNOFLO, float HDRY, std::span<const float> perlen,
            std::span<const std::int32_t> nstp, std::span<const float> tsmult, int NPER,
            ParticleScratch& scratch, int locations_unit, int cbf_unit, int listing_unit,
            int JMIN, int JMAX, int IMIN, int IMAX, int KMIN, int KMAX, float stop_time);

// Appends the NX*NY*NZ particles of cell (J, I, K), z outermost, x
// innermost, in local coordinates; the particle-limit message goes to
// listing_unit.
void voldiv(int J, int I, int K, std::span<std::int32_t> JP, std::span<std::int32_t> IP,
            std::span<std::int32_t> KP, std::span<float> XP, std::span<float> YP,
            std::span<float> ZLP, int NY, int NX, int NZ, int NPARTMAX, int& count, int batch,
            int listing_unit);

// Appends the n1*n2 particles of one face of cell (J, I, K), n1 outer, in
// local coordinates; the particle-limit message goes to listing_unit.
void facdiv(int J, int I, int K, std::span<std::int32_t> JP, std::span<std::int32_t> IP,
            std::span<std::int32_t> KP, std::span<float> XP, std::span<float> YP,
            std::span<float> ZLP, int face, int n1, int n2, int NPARTMAX, int& count, int batch,
            int listing_unit);

}  // namespace tracker
