#pragma once
// Helpers shared by the test programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/stop.hpp"

namespace testing_support {

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);


// A test that runs in a fresh empty working directory, removed afterwards;
// every unit left open by the test is closed first.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path old_;
};

// Runs fn and returns the RunStop it throws (nullopt if it returns normally).
std::optional<platform::RunStop> catch_stop(const std::function<void()>& fn);

}  // namespace testing_support
