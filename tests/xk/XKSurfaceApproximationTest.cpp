// The parameter lists of the surface approximation.

#include <vector>

#include <gtest/gtest.h>

#include "serialization/prc/compressed/conversion/RkXKSurfaceApproximation.h"

namespace {

std::vector<double> Contents(const RkgArray<double>& list) { return {list.data, list.data + list.size}; }

// Values are appended in the order given and not sorted, so a start list has to be written
// ascending.
RkgArray<double> List(std::initializer_list<double> values) {
    RkgArray<double> list;
    for (double v : values) {
        list.Append(v);
    }
    return list;
}

TEST(XKSurfaceApproximation, ParameterValuesInsertedApartFromTheirNeighbours) {
    struct Row {
        const char* name;
        std::initializer_list<double> start;
        double x;
        std::vector<double> expected;
    };
    // With t = 0.1, 0.55 is 0.05 from 0.5 and is dropped, while 0.7 is 0.2 away and goes in. In
    // the last row 0.075 lies 0.075 from both neighbours, so neither side has room.
    const Row rows[] = {
        {"into an empty list", {}, 0.3, {0.3}},
        {"one entry: after it", {0.5}, 0.7, {0.5, 0.7}},
        {"one entry: before it", {0.5}, 0.3, {0.3, 0.5}},
        {"one entry: within t", {0.5}, 0.55, {0.5}},
        {"between two entries", {0, 1}, 0.5, {0, 0.5, 1}},
        {"within t after the first", {0, 1}, 0.05, {0, 1}},
        {"within t before the last", {0, 1}, 0.95, {0, 1}},
        {"before the first", {0, 1}, -0.2, {-0.2, 0, 1}},
        {"after the last", {0, 1}, 1.2, {0, 1, 1.2}},
        {"equal to an entry", {0, 1}, 1.0, {0, 1}},
        {"into the second gap", {0, 1, 2, 3}, 2.5, {0, 1, 2, 2.5, 3}},
        {"a gap narrower than 2t takes nothing", {0, 0.15, 1}, 0.075, {0, 0.15, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgArray<double> list = List(row.start);
        // A value that is refused for being too close still returns 0; only the unchanged list
        // shows it.
        EXPECT_EQ(InsertSortedWithTolerance(row.x, list, 0.1), 0);
        EXPECT_EQ(Contents(list), row.expected);
    }
}

TEST(XKSurfaceApproximation, ListStaysAscendingWhateverTheOrderOfInsertion) {
    RkgArray<double> list;
    // Ten values leave eight: 0.52 is 0.02 from 0.5 and 0.31 is 0.01 from 0.3, both within 0.05.
    // The earlier value wins, so swapping 0.5 and 0.52 would change the expected list.
    for (double x : {0.9, 0.1, 0.5, 0.52, 0.3, 0.0, 1.0, 0.7, 0.31, -0.5}) {
        InsertSortedWithTolerance(x, list, 0.05);
    }
    EXPECT_EQ(Contents(list), (std::vector<double>{-0.5, 0.0, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0}));
}

}  // namespace
