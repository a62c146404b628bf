// Writes the binary head and budget files of the bundled example model in a
// chosen framing and budget form, for the end-to-end cases that run the same
// model written every way the flow model writes it:
//   write_model steady|transient records|stream saved|full|compact|aux [folder]
// writes example.hds and example.cbc into the folder (default: the current
// one).
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "examples/generator/example_model.hpp"
#include "platform/stop.hpp"

namespace ex = example_model;

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: write_model steady|transient records|stream saved|full|compact|aux [folder]\n";
        return 2;
    }
    const std::string variant = argv[1], framing = argv[2], budget = argv[3];
    ex::ResultForm form;
    if ((variant != "steady" && variant != "transient") || (framing != "records" && framing != "stream")) {
        std::cerr << "write_model: unknown variant or framing\n";
        return 2;
    }
    form.framing = framing == "records" ? ex::Framing::records : ex::Framing::stream;
    if (budget == "saved")
        form.budget = ex::BudgetForm::saved;
    else if (budget == "full")
        form.budget = ex::BudgetForm::full;
    else if (budget == "compact")
        form.budget = ex::BudgetForm::compact;
    else if (budget == "aux")
        form.budget = ex::BudgetForm::aux;
    else {
        std::cerr << "write_model: unknown budget form " << budget << "\n";
        return 2;
    }
    try {
        ex::write_result_files(argc == 5 ? std::filesystem::path(argv[4]) : std::filesystem::current_path(),
                               variant == "steady" ? ex::Variant::steady : ex::Variant::transient, form);
    } catch (const platform::RunStop& e) {
        std::cerr << "write_model: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "write_model: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
