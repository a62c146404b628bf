#pragma once
// Semi-analytical cell-to-cell tracking of one particle through the flow
// field of one time step.
//
// Inside a cell each velocity component varies linearly between the two
// opposite faces, so the time to reach each face and the position after any
// time follow in closed form.  The particle leaves through the face it
// reaches first and continues in the neighbouring cell, or through the
// confining bed below a layer.  All arithmetic is single precision.
//
// Coordinates: x from the outer edge of column 1, y from the outer edge of
// row NROW, z elevation.  The local z is 0 at the cell bottom and 1 at its
// top; a local z in -1..0 lies in the confining bed under the layer (0 the
// bed top, -1 the bed bottom).
#include <cstdint>
#include <span>
#include <vector>

#include "tracker/flowmodel/grid.hpp"

namespace tracker {

// One cell as the cell loop reads it: its six face velocities (low x, high
// x, low y, high y, bottom, top: QX/n/DELC/b, QY/n/DELR/b, QZ/n/DELC/DELR,
// n the porosity, b the saturated thickness, divided in that order), and
// copies of its tracking IBOUND and head, together in one block so that
// entering a cell touches one place in memory.
struct alignas(32) CellFlow {
    float v[6];
    std::int32_t ibound;
    float head;
};

// The flow field of the loaded time step.
struct FlowFieldView {
    std::span<const std::int32_t> IBOUND;  // tracking form: sign the type, |value| the zone (x1000 weak sink)
    std::span<const float> HEAD;           // NCOL*NROW*NLAY
    std::span<const float> QX, QY, QZ;     // face flows
    std::span<const float> QSS;            // source/sink array
    std::span<const float> QSTO;           // storage array
    float HDRY = 0.0f;
    // What a crossing reads of every cell of this flow field, made once for
    // the time step (see face_velocities), or empty: each crossing then
    // computes the velocities of its cell from the arrays above.
    std::span<const CellFlow> CELLS;
};

// Fills `cells` with the block of every cell: the velocities as a crossing
// of the cell computes them for every cell a particle can be in (active and
// not dry; the others get 0), IBOUND and head as they are.  The saturated
// thickness follows the heads, so this is done for every time step once its
// heads are loaded, its zones applied and its face flows final (reversed for
// backward tracking).  f.CELLS is not used.
void face_velocities(const GridGeometry& g, const FlowFieldView& f, std::vector<CellFlow>& cells);

// Run options and the state of the run that a call needs.
struct TrackOptions {
    int output_mode = 0;          // 1 pathline: PATHLINE records are written
    int weak_sink_option = 0;     // 0 pass through, 1 stop, 2 stop above the strength
    int direction = 0;            // 0 forward, 1 backward
    float weak_sink_strength = 0.0f;
    int stop_zone = 0;            // the automatic termination zone (used when above 1)
    int pathline_unit = 92;
    int listing_unit = 97;
    int steady = 0;               // 1 steady-state run
    int interval_kind = 1;        // 1 step end, 2 time point, 3 both
    int cumulative_step = 1;
    int particle_format = 0;      // format of the PATHLINE records
};

// One particle's position and time.
struct ParticleState {
    int particle = 0;   // particle number (1-based)
    float time = 0.0f;  // in: start time; out: the time reached
    int J = 0, I = 0, K = 0;
    float x = 0.0f, y = 0.0f;
    float z = 0.0f;     // global z
    float zl = 0.0f;    // local z
};

// Results of flolin.
constexpr int track_moving = 1;
constexpr int track_stopped = 0;
constexpr int track_stranded = -1;
constexpr int track_stop_zone = -2;

// Moves the particle from p.time towards interval_end.  start_cells holds
// the start cell number of every particle (negated once it has left its
// start cell); the entry for p.particle may change sign.  Returns 1 still
// moving, 0 stopped, -1 stranded (starts in an inactive or dry cell), -2
// stopped in the stop zone.  An inconsistent confining-bed position stops
// the run with a message on the listing.
int flolin(ParticleState& p, float interval_end, const GridGeometry& g, const FlowFieldView& f,
           const TrackOptions& o, std::span<std::int32_t> start_cells);

// Per-axis exit status of dtcalc.
constexpr int axis_exits = 0;      // non-uniform velocity, can leave on this axis
constexpr int axis_uniform = 1;    // uniform velocity
constexpr int axis_still = 2;      // no velocity on this axis
constexpr int axis_no_exit = 3;    // the velocity cannot carry the particle out on this axis

// Exit time along one axis: vL and vH are the face velocities, xL and xH
// the face coordinates, x the particle's.  Gives the velocity v at the
// particle, the gradient A, the time to leave (1.0E20 when none) and the
// exit status.
void dtcalc(float vL, float vH, float& v, float& A, float xL, float xH, float x, float& time,
            int& status);

// The coordinate after `time` along one axis.  exit_flag +1 puts it on the
// high face, -1 on the low face, 0 leaves the computed position; the result
// is kept inside the cell.
void newxyz(float v, float A, float vL, float vH, float time, float x, float xL, float xH,
            float& xnew, int status, int exit_flag);

// flag := 1 when the cell (by its tracking IBOUND) is in the stop zone.
void isizs(std::int32_t ibound, int stop_zone, int& flag);

// Zone code of a cell from its tracking IBOUND.
inline int zone_code(std::int32_t ibound) {
    const std::int64_t a = ibound < 0 ? -static_cast<std::int64_t>(ibound) : ibound;
    return static_cast<int>(a > 999 ? a / 1000 : a);
}

}  // namespace tracker
