#pragma once
// The converter's main program: start-up (command string file `arccmd` or
// three console questions), listing file `korvelin.list`, name file,
// discretization pre-read and coverage parameters, the listing of
// arguments and parameters, then the coverage run.
#include <cstdint>
#include <string>
#include <string_view>

#include "converter/framework/master_array.hpp"
#include "converter/framework/name_file.hpp"

namespace converter {

constexpr int listing_unit = 81;
constexpr std::string_view listing_name = "korvelin.list";
constexpr std::string_view command_file = "arccmd";
constexpr std::string_view section_script = "arccrs";
constexpr std::string_view menus_parameters_file = "korvelin.out";
constexpr std::size_t command_length = 600;
constexpr std::size_t name_length = 256;

// What the main program knows of its run; the coverage run receives it.
struct KorvelinRun {
    int lu = listing_unit;
    std::string ln = std::string(listing_name);
    std::string coverage;         // the coverage name (a name without blanks)
    std::string name_file;        // the name-file name
    int name_unit = name_file_unit;
    std::string parameters_file;  // the coverage-parameters-file name
    int parameters_flag = 0;      // 1: read that file; 0: ask the menus
    FileSlots slots;
    int nlay = 0, nrow = 0, ncol = 0, nper = 0, itmuni = 0, lenuni = 0, ncbl = 0;
    // Whole parts of COVPMR(1), (2) and (10), taken after the parameters.
    std::int64_t term = 0, option = 0, orientation = 0;
};

// The three start-up names split from a command string.
struct StartNames {
    std::string coverage;
    std::string name_file;
    std::string parameters_file;
    int parameters_flag = 0;
};

enum class CommandString {
    ok,
    blank,          // nothing but blanks: no command string
    no_separator,   // the words fill the whole string without a blank
    bad_coverage,   // the coverage name holds a character it may not hold
};

// Splits a command string (cut to 600 characters): leading blanks are
// skipped; the coverage name is the first word, or its first 11 characters
// when it has 12 or more; exactly one blank after it is consumed; the
// name-file name runs to the next blank; a third word names the parameters
// file (flag 1), none or "#" gives "korvelin.out" with flag 0.
CommandString split_command_string(std::string_view record, StartNames& names);

// A coverage name becomes part of output file names and of the GIS command
// scripts, so it may hold only letters, digits, "_" and "-", and may not
// begin with "-".
bool valid_coverage_name(std::string_view name);

// The program body for platform::run_program, on a fresh run of XCMN (the
// arguments are not used).  Every end it takes itself is a stop with status 0.
int korvelin_program(int argc, char** argv);
// The same on the run `xcmn`, which must be fresh.
int korvelin_program(MasterArray& xcmn);

}  // namespace converter
