#pragma once
// The converter's master work array XCMN and its running word count ISUM.
//
// XCMN is one static array of LENX four-byte words, zero when the program
// starts and never released.  Its first MAXPMR words are the coverage
// parameters COVPMR; every other table is handed out by an allocator as a
// 1-based start index taken from ISUM, which the allocator then advances by
// the table's size.  Real and integer tables occupy the same four-byte
// words; a table is only ever used as one of the two types.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace converter {

// Length of XCMN in words.
constexpr std::int64_t LENX = 20000000;
// Number of coverage parameters, at the head of XCMN.
constexpr int MAXPMR = 30;
// Rows (particles) and columns (attributes) of the particle attribute table.
constexpr int MAXPTS = 100000;
constexpr int MAXATB = 70;
// Start index of COVPMR in XCMN.
constexpr std::int64_t LCCVPR = 1;

// One run's use of XCMN: its running word count ISUM and the number of
// leading words that a slice handed out in the run can reach (its
// high-water mark).  XCMN itself is the process's; a run object is made when
// a run starts and clears the words that the runs before it reached (and
// no others), so every run starts from zeros and touches no more of the
// array than its model needs.  Runs follow one another: a run object is
// made once the previous one is gone.
class MasterArray {
public:
    MasterArray();
    ~MasterArray();
    MasterArray(const MasterArray&) = delete;
    MasterArray& operator=(const MasterArray&) = delete;

    // The next free index of XCMN (1 before anything is laid out).
    std::int64_t isum = 1;

    // Typed views of the slice that starts at the 1-based index `start` and
    // holds `n` words.  A slice reaching outside XCMN is a programming error
    // and throws std::out_of_range.
    std::span<float> real(std::int64_t start, std::size_t n);
    std::span<std::int32_t> ints(std::int64_t start, std::size_t n);
    // COVPMR: the MAXPMR reals at LCCVPR (slot k is element k-1).
    std::span<float> covpmr();

    // The high-water mark: every later word is still zero.
    std::int64_t high_water() const { return high_water_; }

private:
    std::byte* slice_start(std::int64_t start, std::size_t n);
    std::int64_t high_water_ = 0;
};

// The integer part of a real parameter (truncation toward zero), kept inside
// the range of a 64-bit integer (NaN gives 0), so that any value read from a
// file can be taken back as an integer safely.
std::int64_t whole(float value);
// The same held inside the range of int, for a parameter used as an int.
int whole_int(float value);

// Multiplies and adds word counts without overflow: a result above
// `word_count_cap` is held at the cap (any cap value exceeds LENX).
constexpr std::int64_t word_count_cap = 1000000000000000;  // 1.0E15
std::int64_t words_times(std::int64_t a, std::int64_t b);
std::int64_t words_plus(std::int64_t a, std::int64_t b);

// The failure shared by every allocator when the words in use exceed LENX:
// writes, each after two empty lines, "    ***CELL ARRAY MUST BE DIMENSIONED
// LARGER*** ISUM <words> > LENX <lenx>" and " Abnormal termination of
// <routine>_Subroutine" to the listing unit `lu`, the same two lines in the
// screen wording to the screen, and returns 1.  `routine` is the routine's
// name with a capital first letter, e.g. "Lnsall".
int allocation_failure(int lu, std::int64_t words_in_use, std::int64_t lenx, std::string_view routine);

}  // namespace converter
