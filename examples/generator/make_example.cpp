// make_example: writes the files of the bundled example model, a synthetic
// two-layer aquifer, into FOLDER/steady and FOLDER/transient: the tracker's
// name file, main data file and response file, the well and recharge files,
// and the flow model's binary head and cell-by-cell budget files.
#include <exception>
#include <filesystem>
#include <iostream>

#include "examples/generator/example_model.hpp"
#include "platform/stop.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_example FOLDER\n"
                     "writes the steady example into FOLDER/steady and the transient one into "
                     "FOLDER/transient\n";
        return 2;
    }
    const std::filesystem::path base = argv[1];
    try {
        example_model::write_examples(base);
    } catch (const platform::RunStop& e) {
        std::cerr << "make_example: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "make_example: " << e.what() << "\n";
        return 1;
    }
    std::cout << "example model written to " << (base / "steady").string() << " and "
              << (base / "transient").string() << "\n";
    return 0;
}
