#pragma once
// The composite budget file: for every time step of a stored range, the
// assembled flow field of that step (QX, QY, QZ, source/sink and storage
// arrays, IBOUND) and the heads of the layers whose LAYCON is not 0, so that
// any stored step can be read back directly, forward or backward in time.
//
// The file is unformatted with direct access and records of 4*(NCOL+1)
// bytes (at least 20, the five words of a block header, for grids of fewer
// than four columns), numbered from 1:
//   record 1                       NH (head layers), NB (stored steps)
//   record (b-1)*(NREC+1) + 2      header of block b: stress period, time
//                                  step, step length, total time, number of
//                                  steps of the period
//   the next NREC records          QX rows (NCOL+1 values), QY rows, QZ rows,
//                                  source/sink rows, storage rows, IBOUND
//                                  rows (NCOL values each), then per head
//                                  layer k and row the NCOL heads and k
// with NREC = NROW*(6*NLAY + NH + 1) + NLAY.  Block b holds the cumulative
// step first + b - 1.  Record numbers, offsets and sizes are 64-bit.
#include <cstdint>
#include <span>

#include "tracker/flowmodel/flow_field.hpp"

namespace tracker {

// Record length in bytes: 4*(NCOL+1), at least 20.
std::int64_t cbf_record_length(int ncol);
// Data records of one block.
std::int64_t cbf_block_records(int nrow, int nlay, int nh);
// Bytes of a file of `steps` blocks.
std::int64_t cbf_file_bytes(int ncol, int nrow, int nlay, int nh, std::int64_t steps);
// Number of layers whose LAYCON is not 0.
int cbf_head_layers(std::span<const std::int32_t> laycon, int nlay);

// Writes block `block` (1-based) of the file on `unit` from the flow field
// `f`.  When the file would
// grow beyond maxsiz bytes the message goes to the screen and the listing,
// the file is closed and the run stops.
void makehq(const FlowField& f, std::span<const std::int32_t> laycon, int block, int unit, int kper,
            int kstp, float delt, float totim, int nstp_of_period, std::int64_t maxsiz, int iout);

// Writes record 1 (NH, NB) once every block is written.
void cbf_write_counts(int unit, int nh, int nb);

// Reads one stored step into the flow field `f`.  mode 0: only first and last (the cumulative steps
// of the first and last stored blocks) are returned; mode 1: the block of
// cumulative step kstep is read; mode 2: kstep is first computed from kper
// and kstp and the block found must be that step.  ierr 0 success, 1 step
// not stored, 2 the block found is another step.  On success kper and kstp
// are the block's, delt and totim its step length and total time.
void readhq(const FlowField& f, int unit, int& kstep, float& delt, float& totim, int& ierr,
            std::span<const std::int32_t> nstp, int nper, int& first, int& last, int& kper,
            int& kstp, int mode, int iout);

// As readhq, reading only the heads; layers without stored heads are 0.
void cbfhed(std::span<float> head, int ncol, int nrow, int nlay, int unit, int& kstep, int& ierr,
            std::span<const std::int32_t> nstp, int nper, int& first, int& last, int& kper,
            int& kstp, int mode, int iout);

// Checks the size of a file for the cumulative steps first to last against
// maxsiz.  Within the limit: stop 0.  Beyond it the size is shown on the
// screen and one integer is read directly from the keyboard: 1 continues
// (maxsiz := the size, stop 0), anything else gives stop 1.  A range whose
// first step comes after its last stops the run.
void cbfsiz(int first, int last, std::span<const std::int32_t> laycon, int nrow, int ncol,
            int nlay, std::int64_t& maxsiz, int& stop, int iout);

}  // namespace tracker
