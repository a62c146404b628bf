#pragma once
// The polygons of the zones-of-transport coverage: output_zot turns the
// sector table of one time point into one polygon (its vertex ring, its
// label point, one point and one attribute record per vertex, and the
// polygon's attribute record); shape_zot, after the last time point, joins
// the label points and vertex rings into the polygon generate file
// "zotpoly" (polygons in decreasing number) and reverses the polygon
// attribute file "zotatr" to match.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "converter/particles/attribute_table.hpp"

namespace converter::particles {

// The largest sector count a coverage accepts.
inline constexpr int max_sectors = 3603;

// One entry per sector: the largest distance from the centre reached so
// far, and the record that reached it.  `time_point` -99: never reached.
struct Sector {
    float radius = -1.0e10f;
    float angle = 0.0f;
    std::int32_t time_point = -99;
    std::int32_t particle = 0;
    float h = 0.0f;
    float v = 0.0f;
};

// Sector s (1-based) is entry s - 1; only the first COVPMR(14) are used.
using SectorTable = std::array<Sector, max_sectors>;

// The coverage's output file table (names of 80 characters at most, fixed
// units): timitems, zotitems, timatr, zotatr, timpnts, zotpnts, zotarcs,
// arccmd.  shape_zot replaces entry 7 ("zotarcs") by "zotpoly".
struct ZotFile {
    std::string name;
    int unit = 0;
};
using ZotFiles = std::array<ZotFile, 8>;
ZotFiles zot_files();

// Writes the polygon `polygon` of time point `time_point` from the sector
// table: the ring to zotarcs, one point per vertex to timpnts with the
// attribute row of the particle that set it to timatr, the label point to
// zotpnts and the polygon record to zotatr (all open on their units), and
// the working lines to the listing.  Reads the sector count COVPMR(14),
// the orientation COVPMR(10) and the section box COVPMR(27..30); a profile
// (orientation 1 or 2) is clipped to the box.  Every particle number in the
// reached sectors must be a row of `table`.
void output_zot(int lu, const ZotFiles& files, int polygon, int time_point, std::span<float> covpmr,
                float centre_h, float centre_v, const SectorTable& sectors, const AttributeTable& table);

// Writes zotpoly from zotpnts and zotarcs (both closed) and rewrites zotatr
// in reverse order: 0, or 1 after its messages and termination line.
int shape_zot(int lu, ZotFiles& files);

}  // namespace converter::particles
