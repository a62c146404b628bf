#pragma once
// The converter's name file: which model and particle files a run uses.
#include <array>
#include <string>

namespace converter {

// The 20 file slots, in the order the readers receive them.
enum class Slot {
    dis,
    bas6,
    budget,
    budget_control,
    endpoint,
    pathline,
    time_series,
    head,
    head_control,
    drawdown,
    drawdown_control,
    array,
    array_control,
    contour_data,
    contour_control,
    stream,
    por,
    por_control,
    sensit,
    sensit_control,
};
constexpr int number_of_slots = 20;

// One slot: a file name and its unit ("NONE" and 0 when not filled).  A
// negative unit marks an unformatted file for the file service.
struct FileSlot {
    std::string name = "NONE";
    int unit = 0;
};

struct FileSlots {
    std::array<FileSlot, number_of_slots> slot;
    FileSlot& operator[](Slot s) { return slot[static_cast<std::size_t>(s)]; }
    const FileSlot& operator[](Slot s) const { return slot[static_cast<std::size_t>(s)]; }
};

// The unit of the name file.
constexpr int name_file_unit = 80;

// Reads the name file: fills the slots (every slot starts as "NONE", 0),
// opens DATA entries and entries of unrecognised types at once (they stay
// open for the run), lists every accepted entry on the listing unit `lu`,
// and insists on the DIS and BAS6 entries.  `name_file` may come back
// changed when the file service asked for another name; `name_unit` is set
// to 80.  Returns 0, or 1 after its messages.
int pelfls(int lu, std::string& name_file, int& name_unit, FileSlots& slots);

}  // namespace converter
