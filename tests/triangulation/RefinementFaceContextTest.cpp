// The refinement face context reads null until the refinement mesh lends its
// parts, and each getter answers its own field.

#include <cstdint>

#include <gtest/gtest.h>

#include "triangulation/stripes/RefinementFaceContext.h"

namespace {

// The null checks come first because they read shared state: they hold only if nothing that ran
// earlier in the process left the context filled.
TEST(RefinementFaceContext, GettersAreNullOutsideTheWindowAndReadTheirOwnField) {
    EXPECT_EQ(CurrentCoEdgeSamples(), nullptr);
    EXPECT_EQ(CurrentFaceRecord(), nullptr);
    EXPECT_EQ(CurrentPool(), nullptr);
    EXPECT_EQ(CurrentEdgeSampleLists(), nullptr);
    EXPECT_EQ(CurrentEdgeRemap(), nullptr);
    EXPECT_EQ(CurrentPointRemap(), nullptr);

    // Distinct stand-in addresses, never dereferenced.
    char slots[6];
    // Bound by reference so that the writes below reach the object the getters read; a copy would
    // leave them answering null.
    palvex::detail::RefinementFaceContext& context = palvex::detail::CurrentRefinementFaceContext();
    // Four of the six fields have the same map pointer type, so the compiler would accept a getter
    // that returns the wrong one; a different address per field makes such a swap fail below.
    context.coEdgeSamples = reinterpret_cast<RkMapPtrToPtr*>(&slots[0]);
    context.faceRecord = reinterpret_cast<RefinementFaceRecord*>(&slots[1]);
    context.pool = reinterpret_cast<RkNormalizedPoolOfPoints*>(&slots[2]);
    context.edgeSampleLists = reinterpret_cast<RkMapPtrToPtr*>(&slots[3]);
    context.edgeRemap = reinterpret_cast<RkMapPtrToPtr*>(&slots[4]);
    context.pointRemap = reinterpret_cast<RkMapPtrToPtr*>(&slots[5]);
    EXPECT_EQ(static_cast<void*>(CurrentCoEdgeSamples()), &slots[0]);
    EXPECT_EQ(static_cast<void*>(CurrentFaceRecord()), &slots[1]);
    EXPECT_EQ(static_cast<void*>(CurrentPool()), &slots[2]);
    EXPECT_EQ(static_cast<void*>(CurrentEdgeSampleLists()), &slots[3]);
    EXPECT_EQ(static_cast<void*>(CurrentEdgeRemap()), &slots[4]);
    EXPECT_EQ(static_cast<void*>(CurrentPointRemap()), &slots[5]);
    // Assigning a fresh context drops the addresses into slots before that array goes out of
    // scope, so later tests do not see dangling pointers.
    context = palvex::detail::RefinementFaceContext();
    EXPECT_EQ(CurrentFaceRecord(), nullptr);
}

}  // namespace
