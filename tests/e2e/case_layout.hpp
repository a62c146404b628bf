#pragma once
// The inputs of an end-to-end case as its run sees them, for any program
// that runs a case in process (tests, fuzz harnesses).  Header only, on the
// standard library alone.
#include <filesystem>
#include <fstream>
#include <string>

namespace e2e {

// Lays out the inputs of the case `name` of `cases` (tests/e2e/cases) in the
// folder `to`: first the inputs of each model its file MODEL names (folders
// of the sibling models/, one a line), then the case's own files, which
// write over a model's of the same name; the reference outputs expected/
// and MODEL stay behind.
inline void copy_case_inputs(const std::filesystem::path& cases, const std::string& name,
                             const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    const fs::path from = cases / name;
    const auto copy_entries = [&](const fs::path& dir) {
        for (const auto& e : fs::directory_iterator(dir)) {
            const fs::path f = e.path().filename();
            if (f == "expected" || f == "MODEL") continue;
            fs::copy(e.path(), to / f,
                     fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        }
    };
    std::ifstream models(from / "MODEL");
    for (std::string model; std::getline(models, model);)
        if (!model.empty()) copy_entries(cases.parent_path() / "models" / model);
    copy_entries(from);
}

}  // namespace e2e
