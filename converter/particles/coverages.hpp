#pragma once
// Particle coverages: the operations that the converter's main program
// calls.  Every operation returns 0 on success and 1 on failure, after
// printing its own termination line.  Argument conventions as in
// converter/geometry/coverages.hpp.
#include <cstdint>
#include <span>
#include <string>

#include "converter/geometry/coverages.hpp"

namespace converter {

// Reserve the particle attribute table from `isum` (advanced past it):
// `lcatrb` := isum, MAXATB*MAXPTS words (lnsall, timall, zotall) or MAXATB
// words (endall).  Fail when the words in use exceed `lenx`.
int lnsall(int lu, std::int64_t lenx, int maxatb, int maxpts, std::int64_t& isum, std::int64_t& lcatrb);
int endall(int lu, std::int64_t lenx, int maxatb, std::int64_t& isum, std::int64_t& lcatrb);
int timall(int lu, std::int64_t lenx, int maxatb, int maxpts, std::int64_t& isum, std::int64_t& lcatrb);
int zotall(int lu, std::int64_t lenx, int maxatb, int maxpts, std::int64_t& isum, std::int64_t& lcatrb);

// Reads the PATHLINE file and writes the pathline line coverage.
int pellns(int lu, const std::string& pathline_name, int pathline_unit, const std::string& coverage, int maxatb,
           int maxpmr, int maxpts, const ModelGrid& model, std::span<float> covpmr, std::span<float> atrb);

// Follows particle COVPMR(11) through the PATHLINE file, writes its profile
// coverage and returns the cells of its path in `path` for the cross
// section (at most NROW x NCOL entries); sets COVPMR(11) to the number of
// path cells and the datum COVPMR(30).
int pelprt(int lu, const std::string& pathline_name, int pathline_unit, const std::string& coverage, int maxatb,
           int maxpts, const ModelGrid& model, std::span<float> covpmr, std::span<float> atrb, PathCells& path);

// One point per ENDPOINT record.
int pelend(int lu, const std::string& endpoint_name, int endpoint_unit, const std::string& coverage, int maxpmr,
           const ModelGrid& model, std::span<float> covpmr);

// One point per TIME-SERIES record.
int peltim(int lu, const std::string& timeseries_name, int timeseries_unit, const std::string& coverage, int maxatb,
           int maxpts, const ModelGrid& model, std::span<float> covpmr, std::span<float> atrb);

// Merges the ENDPOINT records into the TIME-SERIES records as the file
// "comtimend" and puts that name in place of `timeseries_name`; without an
// ENDPOINT file it warns and leaves the name.  `atrb` is scratch.
int zotrp1(int lu, std::string& timeseries_name, int timeseries_unit, const std::string& endpoint_name,
           int endpoint_unit, int maxatb, int maxpts, const ModelGrid& model, std::span<float> covpmr,
           std::span<float> atrb);

// Builds the zones-of-transport polygons from the (merged) time-series file.
int pelzot(int lu, const std::string& timeseries_name, int timeseries_unit, const std::string& coverage, int maxatb,
           int maxpts, const ModelGrid& model, std::span<float> covpmr, std::span<float> atrb);

}  // namespace converter
