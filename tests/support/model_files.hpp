#pragma once
// Writes whole flow-model result files from arrays in memory, so that tests
// can make the head and cell-by-cell budget files that the tracker and the
// converter read.  The files are written with the library's own writers,
// in either binary framing: length-marked records or a raw byte stream.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

enum class Framing {
    records,  // every record between four-byte length markers
    stream,   // the same bytes without markers
};

// One time step of the model run.
struct ModelStep {
    int kstp = 1;
    int kper = 1;
    float pertim = 1.0f;  // time in the stress period
    float totim = 1.0f;   // time since the start of the simulation
    float delt = 1.0f;    // length of the time step (compact budget terms)
};

// One cell-by-cell budget term of one time step.
struct BudgetTerm {
    enum class Kind {
        full,      // header with nlay, then all values
        compact1,  // compact type 1: all values
        list2,     // compact type 2: list of (cell, value) entries
        layers3,   // compact type 3: a layer number and one value per cell
        layer1_4,  // compact type 4: values of layer 1 only
        aux_list5, // compact type 5: list of (cell, value, auxiliary values) entries
    };
    struct Entry {
        int col = 1, row = 1, lay = 1;
        float value = 0.0f;
        std::vector<float> aux = {};  // aux_list5: one value per auxiliary name
    };
    std::string text;  // 16-character header text, e.g. "FLOW RIGHT FACE "
    Kind kind = Kind::full;
    // full, compact1, layers3: ncol*nrow*nlay values (layers3 takes each
    // cell's value from the layer its layer number names); layer1_4: at
    // least ncol*nrow values, of which the first layer is written.
    std::vector<float> values;
    std::vector<std::int32_t> layer_numbers;  // layers3: ncol*nrow
    std::vector<Entry> entries;               // list2, aux_list5
    std::vector<std::string> aux_names = {};  // aux_list5 (none: one value per entry)
};

struct StepResults {
    ModelStep time;
    std::vector<std::vector<float>> heads;  // per layer ncol*nrow values (may be empty)
    std::vector<BudgetTerm> budget;         // in file order
};

struct ModelResults {
    int ncol = 1, nrow = 1, nlay = 1;
    std::string head_text = "            HEAD";
    std::vector<StepResults> steps;  // in time order
};

// Binary layer-array file: per step, per layer, header and data record.
void write_head_file(const std::filesystem::path& path, const ModelResults& model, Framing framing);
// Formatted layer-array file: per step, per layer, the header line (when
// with_header) and the rows written with row_format.
void write_formatted_head_file(const std::filesystem::path& path, const ModelResults& model,
                               const std::string& row_format, bool with_header = true);
// Cell-by-cell budget file: per step, every budget term in order.
void write_budget_file(const std::filesystem::path& path, const ModelResults& model, Framing framing);

}  // namespace testing_support
