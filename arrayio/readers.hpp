#pragma once
// The word reader and the array readers driven by array control records.
// On a bad control record or a bad number they write their message to the
// listing unit and stop the run; input-layer errors (end of file, an
// unreadable value, a missing OPEN/CLOSE file, a short binary record) are
// runtime-error reports.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace arrayio {

// The unit on which an OPEN/CLOSE array file is opened for its one read:
// each program sets its own at start-up.
void set_nunopn(int unit);
int nunopn();

// Finds the next word of `line` from position `icol` (1-based); see the
// conversion codes 0 (find), 1 (upper-case in the line), 2 (integer),
// 3 (real).  The line's last character is set to a blank.
void urword(std::string& line, int& icol, int& istart, int& istop, int ncode, int& n, float& r,
            int iout, int in);

void u1drel(std::span<float> values, std::string_view title, int n, int in, int iout);
void u2drel(std::span<float> values, std::string_view title, int nrow, int ncol, int layer, int in,
            int iout);
void u2dint(std::span<std::int32_t> values, std::string_view title, int nrow, int ncol, int layer,
            int in, int iout);
void u3drel(std::span<float> values, std::string_view title, int nrow, int ncol, int nlay, int in,
            int iout);

}  // namespace arrayio
