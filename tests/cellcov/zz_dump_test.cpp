/*
 * Prints the screen and listing text that a head allocation and a budget allocation leave behind,
 * for reading by eye, with no checks.
 */
#include <iostream>
#include "cellcov_fixture.hpp"
#include "converter/celltables/coverages.hpp"
namespace {
using cellcov_testing::CellTableTest; using cellcov_testing::Model;
class Dump : public CellTableTest {};
TEST_F(Dump, Alloc) {
    std::int64_t isum = 31, lc = 0;
    converter::hedall("heads.bin", -30, "", 0, lu, 100, 2, 3, 4, isum, lc);
    converter::budall(lu, 40, 2, 3, 4, isum, lc);
    std::cout << "SCREEN<<" << screen() << ">>\nLIST<<" << listing() << ">>\n";
}
}
