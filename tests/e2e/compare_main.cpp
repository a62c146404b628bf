// pk_e2e_compare MODE EXPECTED ACTUAL [TOLERANCE]
// MODE is exact, prefix, suffix or tolerance.  Exit status 0 when the files agree,
// 1 when they differ (the difference is written to the screen), 2 on misuse
// or an unreadable file.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "text_compare.hpp"

namespace {

bool read_all(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: pk_e2e_compare exact|prefix|suffix|tolerance EXPECTED ACTUAL [TOLERANCE]\n";
        return 2;
    }
    const std::string mode_word = argv[1];
    e2e::CompareMode mode;
    double tolerance = 0.0;
    if (mode_word == "exact") {
        mode = e2e::CompareMode::exact;
    } else if (mode_word == "prefix") {
        mode = e2e::CompareMode::prefix;
    } else if (mode_word == "suffix") {
        mode = e2e::CompareMode::suffix;
    } else if (mode_word == "tolerance" && argc >= 5) {
        mode = e2e::CompareMode::tolerance;
        char* end = nullptr;
        tolerance = std::strtod(argv[4], &end);
        if (end == argv[4] || *end != '\0' || !(tolerance >= 0.0 && tolerance < 1.0)) {
            std::cerr << "bad tolerance: " << argv[4] << "\n";
            return 2;
        }
    } else {
        std::cerr << "bad mode: " << mode_word << "\n";
        return 2;
    }
    std::string expected, actual;
    if (!read_all(argv[2], expected)) {
        std::cerr << "cannot read expected file " << argv[2] << "\n";
        return 2;
    }
    if (!read_all(argv[3], actual)) {
        std::cout << "output file " << argv[3] << " was not written\n";
        return 1;
    }
    const e2e::CompareResult r = e2e::compare_texts(expected, actual, mode, tolerance);
    if (r.equal) return 0;
    std::cout << argv[3] << " differs from " << argv[2] << ": " << r.message << "\n";
    return 1;
}
