/*
 * Gives tests whole-file reading and writing, a working directory of their own and a way to
 * receive a RunStop as a value. SetUp remembers the old directory before it moves into the new
 * one, and TearDown needs that path to move back.
 */
#include "support/test_support.hpp"

#include <fstream>
#include <random>
#include <sstream>

#include "platform/units.hpp"

namespace testing_support {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

void TempDirTest::SetUp() {
    old_ = std::filesystem::current_path();
    std::random_device rd;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Type- and value-parameterized tests have slashes in their names, which would split the path:
    // "Suite/0" becomes "Suite_0".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    dir_ = std::filesystem::temp_directory_path() /
           ("pk_" + name + "_" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
}

void TempDirTest::TearDown() {
    platform::units().close_all();
    platform::units().attach_keyboard(nullptr);
    platform::units().attach_screen(nullptr);
    // Some systems refuse to delete the current directory, so the test leaves it first.
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::optional<platform::RunStop> catch_stop(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const platform::RunStop& s) {
        return s;
    }
    return std::nullopt;
}

}  // namespace testing_support
