// Throughput of the unit table: text listings, text arrays, length-marked
// records and direct-access records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/units.hpp"

namespace {

using platform::Access;
using platform::Form;
using platform::OpenRequest;
using platform::Status;
using platform::units;

// Joins the temp directory and a fixed name, so each benchmark below passes a name of its own.
std::string bench_file(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// A listing of one million values, one per line.
void BM_WriteMillionLines(benchmark::State& state) {
    const std::string name = bench_file("pk_units_bench_lines.txt");
    const std::string line = "          12  3.456789E+02  1.234567E-03  value";
    for (auto _ : state) {
        // Opening with replace gives every iteration a fresh file; the open and close are part of
        // the measured time, along with about 47 MB of text (47 characters a line).
        units().open(20, {name, Status::replace, Form::formatted, Access::sequential, 0});
        for (int k = 0; k < 1000000; ++k) units().write_line(20, line);
        units().close(20);
    }
    std::remove(name.c_str());
}
BENCHMARK(BM_WriteMillionLines)->Unit(benchmark::kMillisecond);

// 1000 lines of 1000 values each, read line by line.
void BM_ReadThousandByThousand(benchmark::State& state) {
    const std::string name = bench_file("pk_units_bench_array.txt");
    {
        // The input is written once before the timing loop, so only reading is measured. Each
        // value takes 11 characters, which makes a row 11000 characters long.
        std::string row;
        for (int j = 0; j < 1000; ++j) row += " 1.2345E+01";
        units().open(21, {name, Status::replace, Form::formatted, Access::sequential, 0});
        for (int i = 0; i < 1000; ++i) units().write_line(21, row);
        units().close(21);
    }
    std::string line;
    for (auto _ : state) {
        // The status must be old_file here, since replace would discard the rows written above.
        units().open(21, {name, Status::old_file, Form::formatted, Access::sequential, 0});
        std::size_t total = 0;
        while (units().try_read_line(21, line)) total += line.size();
        // Keeps the summed lengths observable, so the compiler cannot drop the sum as unused.
        benchmark::DoNotOptimize(total);
        units().close(21);
    }
    std::remove(name.c_str());
}
BENCHMARK(BM_ReadThousandByThousand)->Unit(benchmark::kMillisecond);

// 100000 records of 44 bytes written and read back.
void BM_MarkedRecords(benchmark::State& state) {
    const std::string name = bench_file("pk_units_bench_records.bin");
    std::vector<std::byte> rec(44, std::byte{7});
    for (auto _ : state) {
        units().open(22, {name, Status::replace, Form::unformatted, Access::sequential, 0});
        for (int k = 0; k < 100000; ++k) units().write_record(22, rec);
        // After the last write the unit stands at the end of the file; without the rewind the read
        // loop would find no records.
        units().rewind(22);
        while (units().try_read_record(22, rec)) {
        }
        units().close(22);
    }
    std::remove(name.c_str());
}
BENCHMARK(BM_MarkedRecords)->Unit(benchmark::kMillisecond);

// 100000 direct-access records of 404 bytes written in order, read backwards.
void BM_DirectRecords(benchmark::State& state) {
    const std::string name = bench_file("pk_units_bench_direct.bin");
    std::vector<std::byte> rec(404, std::byte{3});
    for (auto _ : state) {
        // The record length of 404 given here matches the size of rec.
        units().open(23, {name, Status::replace, Form::unformatted, Access::direct, 404});
        for (int k = 1; k <= 100000; ++k) units().write_direct(23, k, rec);
        // Record numbers run from 1, so this starts at the record written last and steps down to
        // the first, against the order of writing.
        for (int k = 100000; k >= 1; --k) units().read_direct(23, k, rec);
        units().close(23);
    }
    // Runs after the loop, when the unit is closed, so the deletion is not timed.
    std::remove(name.c_str());
}
BENCHMARK(BM_DirectRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
