// pk_e2e_compare MODE EXPECTED ACTUAL [TOLERANCE]
// MODE is exact, prefix, suffix or tolerance.  Exit status 0 when the files agree,
// 1 when they differ (the difference is written to the screen), 2 on misuse
// or an unreadable file.
//
// pk_e2e_compare renew exact|prefix|suffix EXPECTED ACTUAL
// writes EXPECTED afresh from ACTUAL (see e2e::renewed_reference); exit
// status 1 when ACTUAL was not written, 2 when EXPECTED cannot be written.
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

bool mode_named(const std::string& word, e2e::CompareMode& mode) {
    if (word == "exact") mode = e2e::CompareMode::exact;
    else if (word == "prefix") mode = e2e::CompareMode::prefix;
    else if (word == "suffix") mode = e2e::CompareMode::suffix;
    else return false;
    return true;
}

int renew(const std::string& mode_word, const char* expected_path, const char* actual_path) {
    e2e::CompareMode mode;
    if (!mode_named(mode_word, mode)) {
        std::cerr << "bad mode: " << mode_word << "\n";
        return 2;
    }
    std::string reference, actual;
    read_all(expected_path, reference);  // a reference not yet written holds no lines
    if (!read_all(actual_path, actual)) {
        std::cout << "output file " << actual_path << " was not written\n";
        return 1;
    }
    std::ofstream out(expected_path, std::ios::binary | std::ios::trunc);
    out << e2e::renewed_reference(reference, actual, mode);
    out.close();
    if (!out) {
        std::cerr << "cannot write " << expected_path << "\n";
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "renew") return renew(argv[2], argv[3], argv[4]);
    if (argc < 4) {
        std::cerr << "usage: pk_e2e_compare exact|prefix|suffix|tolerance EXPECTED ACTUAL [TOLERANCE]\n";
        return 2;
    }
    const std::string mode_word = argv[1];
    e2e::CompareMode mode;
    double tolerance = 0.0;
    if (mode_word == "tolerance" && argc >= 5) {
        mode = e2e::CompareMode::tolerance;
        char* end = nullptr;
        tolerance = std::strtod(argv[4], &end);
        if (end == argv[4] || *end != '\0' || !(tolerance >= 0.0 && tolerance < 1.0)) {
            std::cerr << "bad tolerance: " << argv[4] << "\n";
            return 2;
        }
    } else if (!mode_named(mode_word, mode)) {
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
