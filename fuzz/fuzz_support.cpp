/*
 * Gives each fuzz input a clean process state: one temporary directory per process, emptied
 * between inputs, and in-memory streams in place of the terminal. The directory and streams are
 * function-local statics, shared by the helpers here. fresh_run must come before write_file, whose
 * relative names resolve against the directory it enters.
 */
#include "fuzz_support.hpp"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/units.hpp"

namespace fuzz {
namespace {

std::filesystem::path& work_dir() {
    static std::filesystem::path dir;
    return dir;
}
std::ostringstream& screen() {
    static std::ostringstream s;
    return s;
}
std::istringstream& keyboard() {
    static std::istringstream k;
    return k;
}

void remove_work_dir() {
    std::error_code ec;
    if (!work_dir().empty()) std::filesystem::remove_all(work_dir(), ec);
}

}  // namespace

void fresh_run() {
    if (work_dir().empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pkfuzz-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        work_dir() = tmpl;
        std::filesystem::current_path(work_dir());
        // Registered after the static path was constructed, so at exit the handler runs before
        // that path is destroyed.
        std::atexit(remove_work_dir);
    }
    // Units are closed before their files are deleted and before the streams they may use are
    // reset.
    platform::units().close_all();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(work_dir()))
        std::filesystem::remove_all(entry.path(), ec);
    screen().str("");
    // str("") replaces only the text; clear() drops the end-of-file or failure flags left by the
    // previous input.
    screen().clear();
    keyboard().str("");
    keyboard().clear();
    platform::units().attach_screen(&screen());
    // Attached again for each input, since a target may have put its own keyboard in place.
    platform::units().attach_keyboard(&keyboard());
}

void write_file(const char* name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string confined(const std::uint8_t* data, std::size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    const auto keyword_at = [&](std::size_t k) {  // the '/' of OPEN/CLOSE
        // The slash needs four characters before it and five after, hence k + 6. In "open/close
        // ../a" the slash at 4 is kept and the one at 13 becomes '_'.
        if (k < 4 || k + 6 > s.size()) return false;
        std::string w = s.substr(k - 4, 10);
        for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return w == "OPEN/CLOSE";
    };
    for (std::size_t k = 0; k < s.size(); ++k)
        if ((s[k] == '/' && !keyword_at(k)) || s[k] == '\\') s[k] = '_';
    return s;
}

bool trace() {
    static const bool on = std::getenv("PK_FUZZ_TRACE") != nullptr;
    return on;
}

std::string screen_text() { return screen().str(); }

}  // namespace fuzz
