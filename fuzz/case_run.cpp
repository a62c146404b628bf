#include "case_run.hpp"

#include <filesystem>
#include <fstream>
#include <string_view>

#include "fuzz_support.hpp"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

bool simple_name(std::string_view name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Files of the flow model's unformatted kinds, which name no other file.
bool binary_file(std::string_view name) {
    for (std::string_view ext : {".cbf", ".cbb", ".cbc", ".hds", ".hed", ".bin"})
        if (name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext) return true;
    return false;
}

// The folder of the named case, or an empty path.
fs::path case_folder(std::string_view name) {
    for (const char* root : {PK_FUZZ_CASES, PK_E2E_CASES}) {
        const fs::path dir = fs::path(root) / std::string(name);
        std::error_code ec;
        if (fs::is_directory(dir, ec)) return dir;
    }
    return {};
}

}  // namespace

std::string load_case(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = in.find('\n');
    if (eol == std::string_view::npos) return {};
    const std::string_view head = in.substr(0, eol);
    const std::size_t slash = head.find('/');
    if (slash == std::string_view::npos) return {};
    const std::string_view name = head.substr(0, slash), file = head.substr(slash + 1);
    if (!simple_name(name) || !simple_name(file)) return {};
    const fs::path dir = case_folder(name);
    if (dir.empty()) return {};

    fresh_run();
    const auto copy_files = [&](const fs::path& from_dir) {
        for (const auto& entry : fs::directory_iterator(from_dir)) {
            if (!entry.is_regular_file()) continue;
            const std::string f = entry.path().filename().string();
            if (f == "NOTE.txt" || f == "MODEL" || f == std::string(file)) continue;
            // Copied through streams, which restart a read or write that the
            // fuzzer's timer signal interrupts (a file-system copy does not).
            std::ifstream from(entry.path(), std::ios::binary);
            std::ofstream to(f, std::ios::binary | std::ios::trunc);
            to << from.rdbuf();
        }
    };
    // First the inputs of the models the case names in MODEL (folders of
    // the models/ beside its cases folder), then the case's own files,
    // which write over a model's of the same name.
    std::ifstream models(dir / "MODEL");
    for (std::string model; std::getline(models, model);)
        if (simple_name(model)) copy_files(dir.parent_path().parent_path() / "models" / model);
    copy_files(dir);
    // Text may name files to read or write: none may lie outside the
    // working directory.
    const std::string_view body = in.substr(eol + 1);
    const auto bytes = reinterpret_cast<const std::uint8_t*>(body.data());
    write_file(std::string(file).c_str(), binary_file(file) ? std::string(body) : confined(bytes, body.size()));
    return std::string(name);
}

}  // namespace fuzz
