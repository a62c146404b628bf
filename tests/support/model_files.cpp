/*
 * Writes model results held in memory to result files by handing each array or list entry to the
 * arrayio writers. Each public function opens the one shared unit on the given path, walks the
 * steps in their stored order and closes the unit at the end, so two files cannot be written at
 * the same time. The framing affects only how the unit is opened; the writer calls are the same
 * for both binary layouts.
 */
#include "support/model_files.hpp"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "arrayio/resultfiles.hpp"
#include "platform/units.hpp"

namespace testing_support {

namespace {

// A unit number that no program uses, taken only while a file is written.
constexpr int work_unit = 87;

// Leaves work_unit open on the path, replacing an existing file; the caller closes it after the
// last record.
void open_binary(const std::filesystem::path& path, Framing framing) {
    platform::OpenRequest req;
    req.name = path.string();
    req.status = platform::Status::replace;
    req.form = platform::Form::unformatted;
    req.access = framing == Framing::records ? platform::Access::sequential : platform::Access::stream;
    platform::units().open(work_unit, req);
}

// Layer numbers in the file start at 1, so heads[0] is written as layer 1. A step without heads
// adds nothing to the file.
void write_heads_of_step(const ModelResults& m, const StepResults& s) {
    for (std::size_t k = 0; k < s.heads.size(); ++k)
        arrayio::ulasav(s.heads[k], m.head_text, s.time.kstp, s.time.kper, s.time.pertim,
                        s.time.totim, m.ncol, m.nrow, static_cast<int>(k) + 1, work_unit);
}

void write_term(const ModelResults& m, const StepResults& s, const BudgetTerm& t) {
    const ModelStep& ts = s.time;
    switch (t.kind) {
    case BudgetTerm::Kind::full:
        arrayio::ubudsv(ts.kstp, ts.kper, t.text, work_unit, t.values, m.ncol, m.nrow, m.nlay, 0);
        break;
    case BudgetTerm::Kind::compact1:
        arrayio::ubdsv1(ts.kstp, ts.kper, t.text, work_unit, t.values, m.ncol, m.nrow, m.nlay, 0,
                        ts.delt, ts.pertim, ts.totim);
        break;
    // The header announces the number of entries, so exactly that many entry records must follow
    // it.
    case BudgetTerm::Kind::list2:
        arrayio::ubdsv2(ts.kstp, ts.kper, t.text, work_unit, m.ncol, m.nrow, m.nlay,
                        static_cast<int>(t.entries.size()), 0, ts.delt, ts.pertim, ts.totim);
        for (const auto& e : t.entries)
            arrayio::ubdsva(work_unit, m.ncol, m.nrow, e.col, e.row, e.lay, e.value, {}, m.nlay);
        break;
    case BudgetTerm::Kind::aux_list5: {
        const std::vector<std::string_view> names(t.aux_names.begin(), t.aux_names.end());
        arrayio::ubdsv5(ts.kstp, ts.kper, t.text, work_unit, m.ncol, m.nrow, m.nlay, names,
                        static_cast<int>(t.entries.size()), 0, ts.delt, ts.pertim, ts.totim);
        for (const auto& e : t.entries) {
            // The header has already fixed the auxiliary names for the whole list, so an entry
            // with another number of values would not match it.
            if (e.aux.size() != t.aux_names.size())
                throw std::invalid_argument("an entry of a type 5 list needs one value per auxiliary name");
            // The entry's own value comes first: value 2.5 with aux {7, 8} is written as {2.5, 7,
            // 8}.
            std::vector<float> values = {e.value};
            values.insert(values.end(), e.aux.begin(), e.aux.end());
            arrayio::ubdsv5_entry(work_unit, m.ncol, m.nrow, e.col, e.row, e.lay, values);
        }
        break;
    }
    // Both kinds share one writer, told apart by the flag after the layer numbers: 1 for layer1_4,
    // 0 for layers3.
    case BudgetTerm::Kind::layers3:
    case BudgetTerm::Kind::layer1_4:
        arrayio::ubdsv3(ts.kstp, ts.kper, t.text, work_unit, t.values, t.layer_numbers,
                        t.kind == BudgetTerm::Kind::layer1_4 ? 1 : 0, m.ncol, m.nrow, m.nlay, 0,
                        ts.delt, ts.pertim, ts.totim);
        break;
    }
}

}  // namespace

void write_head_file(const std::filesystem::path& path, const ModelResults& model, Framing framing) {
    open_binary(path, framing);
    for (const auto& s : model.steps) write_heads_of_step(model, s);
    platform::units().close(work_unit);
}

void write_formatted_head_file(const std::filesystem::path& path, const ModelResults& model,
                               const std::string& row_format, bool with_header) {
    // Form and access keep the request's defaults here, unlike in open_binary.
    platform::OpenRequest req;
    req.name = path.string();
    req.status = platform::Status::replace;
    platform::units().open(work_unit, req);
    for (const auto& s : model.steps)
        for (std::size_t k = 0; k < s.heads.size(); ++k)
            arrayio::ulasv2(s.heads[k], model.head_text, s.time.kstp, s.time.kper, s.time.pertim,
                            s.time.totim, model.ncol, model.nrow, static_cast<int>(k) + 1, work_unit,
                            row_format, with_header ? 1 : 0);
    platform::units().close(work_unit);
}

void write_budget_file(const std::filesystem::path& path, const ModelResults& model, Framing framing) {
    open_binary(path, framing);
    for (const auto& s : model.steps)
        for (const auto& t : s.budget) write_term(model, s, t);
    platform::units().close(work_unit);
}

}  // namespace testing_support
