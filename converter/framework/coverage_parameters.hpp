#pragma once
// The coverage parameters by name: a view on the 30 reals of COVPMR at the
// head of XCMN (slot k is element k-1).  Integer quantities are stored as
// reals and taken back with truncation toward zero.  Slots 18 to 25 are not
// used.  Some slots mean different things for different coverage options;
// each meaning has its own name.
#include <span>

namespace converter {

template <class T>
class BasicCoverageParameters {
public:
    explicit BasicCoverageParameters(std::span<T> covpmr) : p_(covpmr.data()) {}

    // Slot 1 by option: 2 the tracking mode, 6 the cell-by-cell term code,
    // 7 the contour interval (in the units of the contoured values).
    T& sub_option() const { return p_[0]; }
    T& tracking_mode() const { return p_[0]; }
    T& term_code() const { return p_[0]; }
    T& contour_interval() const { return p_[0]; }
    T& option() const { return p_[1]; }         // 2: the coverage option 1 to 8
    T& xy_multiplier() const { return p_[2]; }  // 3: map units per model length unit
    T& z_multiplier() const { return p_[3]; }   // 4: map units per model elevation unit
    T& rotation() const { return p_[4]; }       // 5: degrees, counter-clockwise positive
    T& origin_x() const { return p_[5]; }       // 6: map units
    T& origin_y() const { return p_[6]; }       // 7: map units
    T& exaggeration() const { return p_[7]; }   // 8: vertical exaggeration of profiles
    T& map_scale() const { return p_[8]; }      // 9: S of a 1:S map
    T& orientation() const { return p_[9]; }    // 10: 0 to 6
    // 11: row, column, particle, layer or IBOUND value the orientation
    // selects; after the particle-path profile the cells along the path.
    T& selection() const { return p_[10]; }
    T& dimension_code() const { return p_[11]; }   // 12, options 6 and 7: 2 or 3 (term 14: 1402, 1403)
    T& vector_scale() const { return p_[11]; }     // 12, option 8: the velocity-vector scale factor
    T& stress_period() const { return p_[12]; }    // 13
    T& time_step() const { return p_[13]; }        // 14, options 6 to 8
    T& sectors() const { return p_[13]; }          // 14, option 4: equal-angle sectors of the zones
    T& noflow_head() const { return p_[14]; }      // 15: head value of no-flow cells
    T& dry_head() const { return p_[15]; }         // 16: head value of dry cells
    T& nper() const { return p_[16]; }             // 17: stress periods of the discretization file
    T& particle_format() const { return p_[25]; }  // 26: particle-file format code (/100: 0 full, 1 compact, 2 binary)
    // 27 to 30: the profile extents.  Zones of transport: the bounds of the
    // plotted coordinates; a normalized section: its length and highest
    // scaled cell top; 30 the profile datum, the elevation subtracted from
    // every scaled profile elevation.
    T& zot_second_upper() const { return p_[26]; }  // 27
    T& zot_second_lower() const { return p_[27]; }  // 28
    T& section_length() const { return p_[27]; }    // 28
    T& zot_first_upper() const { return p_[28]; }   // 29
    T& section_top() const { return p_[28]; }       // 29
    T& zot_first_lower() const { return p_[29]; }   // 30
    T& datum() const { return p_[29]; }             // 30

    // Slot k (1 to 30), for the file, the listing and the menus that go
    // through the slots by number.
    T& slot(int k) const { return p_[k - 1]; }

private:
    T* p_;
};

using CoverageParameters = BasicCoverageParameters<float>;

// The named view on `covpmr` (at least 30 reals).
inline CoverageParameters pmr(std::span<float> covpmr) { return CoverageParameters(covpmr); }
inline BasicCoverageParameters<const float> pmr(std::span<const float> covpmr) {
    return BasicCoverageParameters<const float>(covpmr);
}

}  // namespace converter
