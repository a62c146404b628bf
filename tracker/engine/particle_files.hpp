#pragma once
// The ENDPOINT, PATHLINE and TIME-SERIES particle files: the header line or
// record and the three record writers.  Output format 0 full text, 1 compact
// text, 2 unformatted (length-marked records).
#include <string_view>

namespace tracker {

void filhdr(int unit, std::string_view title, int format, float tref);

void writep(int unit, int format, int final_zone, int jf, int if_, int kf, float xf, float yf,
            float zfl, float zf, float tf, float xs, float ys, float zsl, int js, int is, int ks,
            int start_zone, int start_step, int ipcode, float release_time, int nrow, int ncol);

void writts(int unit, int format, int time_point, int particle, int j, int i, int k, float x,
            float y, float z, float zl, float t, int step, int nrow, int ncol);

void writpl(int unit, int format, int particle, float x, float y, float zl, float z, float t,
            int j, int i, int k, int step, int nrow, int ncol);

// The zone code that a particle record reports for a cell of the tracking
// IBOUND: its absolute value, divided by 1000 (integer division) when above
// 999, so that a weak-sink cell reports its zone code and not the marked
// value.  The record writers take the zones as given; the caller forms
// them with this.
int particle_zone(int ibound);

}  // namespace tracker
