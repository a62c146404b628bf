#pragma once
// The flow field of one time step: the face-flow arrays QX, QY and QZ, the
// source/sink array, the storage array and the weak-sink marks in IBOUND.
//
// Every array is stored column fastest, then row, then layer, with 1-based
// indices J (column), I (row), K (layer).  QX has NCOL+1 columns (element
// (J, I, K) is the x-low face of cell (J, I, K), (J+1, I, K) its x-high
// face), QY has NROW+1 rows (element (J, I, K) is the y-high face, (J, I+1, K)
// the y-low face, row 1 being the high-y edge), QZ has NLAY+1 layers
// (element (J, I, K) is the top face, (J, I, K+1) the bottom face).  Face
// flows are positive towards higher column numbers, lower row numbers and
// upwards.
//
// Face number: 1 x-low, 2 x-high, 3 y-low, 4 y-high, 5 bottom, 6 top; 0 or
// above 6 an internal source or sink; negative spread over the lateral
// boundary faces.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tracker {

// The flow field of the loaded time step as views on the master array, with
// the grid sizes that lay it out: the face flows, the source/sink and
// storage arrays, IBOUND and the heads (NCOL*NROW*NLAY each, the face flows
// one column, row or layer more).
struct FlowField {
    int ncol = 0, nrow = 0, nlay = 0;
    std::span<float> head;
    std::span<float> qx, qy, qz;     // face flows
    std::span<std::int32_t> ibound;  // updated by the assembly: weak-sink marks
    std::span<float> qsto;           // storage array
    std::span<float> qss;            // source/sink array
};

// 0-based offsets of element (J, I, K) (1-based) in each array.
inline std::size_t cell_at(int j, int i, int k, int ncol, int nrow) {
    return (static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(nrow) +
            static_cast<std::size_t>(i - 1)) * static_cast<std::size_t>(ncol) +
           static_cast<std::size_t>(j - 1);
}
inline std::size_t qx_at(int j, int i, int k, int ncol, int nrow) {
    return cell_at(j, i, k, ncol + 1, nrow);
}
inline std::size_t qy_at(int j, int i, int k, int ncol, int nrow) {
    return cell_at(j, i, k, ncol, nrow + 1);
}
inline std::size_t qz_at(int j, int i, int k, int ncol, int nrow) {
    return cell_at(j, i, k, ncol, nrow);
}
// Cell number (K-1)*NROW*NCOL + (I-1)*NCOL + J.
inline std::int32_t cell_number(int j, int i, int k, int ncol, int nrow) {
    return static_cast<std::int32_t>(cell_at(j, i, k, ncol, nrow) + 1);
}

// Array lengths.
inline std::size_t qx_size(int ncol, int nrow, int nlay) {
    return static_cast<std::size_t>(ncol + 1) * nrow * nlay;
}
inline std::size_t qy_size(int ncol, int nrow, int nlay) {
    return static_cast<std::size_t>(ncol) * (nrow + 1) * nlay;
}
inline std::size_t qz_size(int ncol, int nrow, int nlay) {
    return static_cast<std::size_t>(ncol) * nrow * (nlay + 1);
}

// Face numbers of a cell (J, I, K).
constexpr int face_x_low = 1;   // towards column J-1; QX(J, I, K)
constexpr int face_x_high = 2;  // towards column J+1; QX(J+1, I, K)
constexpr int face_y_low = 3;   // towards row I+1; QY(J, I+1, K)
constexpr int face_y_high = 4;  // towards row I-1; QY(J, I, K)
constexpr int face_bottom = 5;  // towards layer K+1; QZ(J, I, K+1)
constexpr int face_top = 6;     // towards layer K-1; QZ(J, I, K)

// An IBOUND of absolute value 1000 or more marks a weak sink.
constexpr std::int32_t weak_sink_factor = 1000;

// The grid and the flow-field arrays on which boundary flows are placed,
// shared by every boundary-package reader.
struct PackageGrid {
    int ncol = 0;
    int nrow = 0;
    int nlay = 0;
    std::span<float> qx;
    std::span<float> qy;
    std::span<float> qz;
    std::span<float> qss;  // source/sink array
    std::span<std::int32_t> ibound;
    std::span<const float> delr;
    std::span<const float> delc;
    int iout = 0;    // listing unit
    int silent = 0;  // silent flag of idat1
};

// Adds one boundary flow q into cell (J, I, K) on face `face`, or keeps it
// as an internal source or sink.  `ibd` is the cell's IBOUND as the caller
// fetched it.  Boundary packages call this for each listed boundary; a line
// about a face that is no boundary face goes to the listing unit g.iout.
void addq(float q, const PackageGrid& g, std::int32_t ibd, int j, int i, int k, int face,
          std::string_view package);

// Whether the named face of cell (J, I, K) is a boundary face: `index` is
// the cell's index along the face's axis and `edge` that index's grid-edge
// value; (jn, in, kn) is the neighbour across the face.  result := 1 for a
// boundary face, else 0 with a line on the listing unit g.iout.
void factyp(int index, int edge, int jn, int in, int kn, int& result, const PackageGrid& g, int j,
            int i, int k, int face, std::string_view package);

// Spreads a flow q over the lateral boundary faces of cell (J, I, K),
// weighted by face width; without any, the flow becomes internal.
void fluxbc(float q, const PackageGrid& g, int j, int i, int k);

// Negates every face flow (backward tracking).
void flipq(std::span<float> qx, std::span<float> qy, std::span<float> qz, int ncol, int nrow,
           int nlay);

}  // namespace tracker
