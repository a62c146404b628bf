/*
 * Runs zot on a twelve-line data set, checks only that it returns 0, and prints the files it
 * leaves, the screen text and the listing for reading by eye.
 */
#include "zotcov/zot_fixture.hpp"

namespace {
using zotcov::ZotTest;

TEST_F(ZotTest, Scratch) {
    put("ts.txt", header() +
        "0 1 2 2 1 15 15 5 0.5 0 1\n"
        "0 2 2 2 1 15 15 5 0.5 0 1\n"
        "0 3 2 2 1 15 15 5 0.5 0 1\n"
        "0 4 2 2 1 15 15 5 0.5 0 1\n"
        "1 1 3 2 1 25 15 5 0.5 10 2\n"
        "1 2 2 2 1 15 20 5 0.5 10 2\n"
        "1 3 2 2 1 15 15 5 0.5 10 2\n"
        "1 4 1 2 1 7 15 5 0.5 10 2\n"
        "2 1 3 2 1 27 15 5 0.5 20 3\n"
        "2 2 2 2 1 15 20 5 0.5 20 3\n"
        "3 1 3 2 1 27 15 5 0.5 30 4\n"
        "4 3 2 2 1 15 11 5 0.5 40 5\n");
    // EXPECT does not end the test, so the output is printed after a failure too.
    EXPECT_EQ(zot(), 0) << screen.str();
    for (auto n : {"zotpoly", "zotatr", "zotpnts", "zotarcs", "timpnts", "timatr", "timitems", "zotitems", "arccmd"})
        std::cout << "==== " << n << "\n" << file(n);
    std::cout << "==== screen\n" << screen.str() << "==== listing\n" << listing();
}
}  // namespace
