#pragma once
// Skipping array readers: each reads an array control record for an array
// that is not wanted, reports on the listing that it is not taken, and moves
// the input unit past the values when they follow the record there (they
// land in `buffer`, which is garbage afterwards).  They never open a file,
// scale or echo values.  They return 0 when the array has been dealt with
// and 1 on a bad or missing control record or a failed row-format read,
// after writing the message and termination line to the screen.
#include <cstdint>
#include <span>
#include <string_view>

namespace arrayio {

int u1drelomit(std::span<float> buffer, std::string_view title, int n, int in, int iout);
int u2drelomit(std::span<float> buffer, std::string_view title, int nrow, int ncol, int layer, int in,
               int iout);
int u2dintomit(std::span<std::int32_t> buffer, std::string_view title, int nrow, int ncol, int layer,
               int in, int iout);
int u3drelomit(std::span<float> buffer, std::string_view title, int nrow, int ncol, int nlay, int in,
               int iout);

}  // namespace arrayio
