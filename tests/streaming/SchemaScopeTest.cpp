// Variables and loop counters of the schema interpreter.
#include <gtest/gtest.h>

#include "streaming/SchemaScope.h"

namespace {

std::uint64_t ValueOf(const SchemaScope& scope, std::uint32_t index) {
    // The seed of 99 shows up in the result if Get leaves its output alone, so the zeros expected
    // below for undefined variables must have been written by Get.
    std::uint64_t v = 99;
    scope.Get(v, index);
    return v;
}

TEST(SchemaScopeTest, DefiningAHighVariableLeavesTheLowerOnesToTheParent) {
    SchemaScope parent;
    ASSERT_TRUE(parent.Define(3, 30));
    SchemaScope child(&parent);
    // Index 3 is below 5 but was not defined in the child, so it still reads 30 from the parent.
    // Index 4 is defined in neither scope and reads 0. Lookup goes upwards, so the parent does not
    // see 5.
    ASSERT_TRUE(child.Define(5, 50));
    EXPECT_EQ(ValueOf(child, 5), 50u);
    EXPECT_EQ(ValueOf(child, 3), 30u);
    EXPECT_EQ(ValueOf(child, 4), 0u);
    EXPECT_EQ(ValueOf(parent, 5), 0u);
}

TEST(SchemaScopeTest, AChildShadowsItsParentAndAssignsOnlyItsOwn) {
    SchemaScope parent;
    parent.Define(1, 10);
    SchemaScope child(&parent);
    child.Define(1, 11);
    EXPECT_EQ(ValueOf(child, 1), 11u);
    child.Assign(1, 12);
    EXPECT_EQ(ValueOf(child, 1), 12u);
    EXPECT_EQ(ValueOf(parent, 1), 10u);
    // Defined in the parent only: the assignment goes there.
    parent.Define(2, 20);
    child.Assign(2, 21);
    EXPECT_EQ(ValueOf(parent, 2), 21u);
    // Defined nowhere: nothing changes.
    child.Assign(7, 70);
    EXPECT_EQ(ValueOf(child, 7), 0u);
    EXPECT_EQ(ValueOf(parent, 7), 0u);
}

TEST(SchemaScopeTest, AVariableIdFromTheStreamCannotGrowTheScopeWithoutBound) {
    SchemaScope scope;
    EXPECT_FALSE(scope.Define(0xFFFFFFFF, 1));
    // The limit itself is refused; the highest id accepted is one below it.
    EXPECT_FALSE(scope.Define(SchemaScope::kMaxVariables, 1));
    EXPECT_TRUE(scope.Define(SchemaScope::kMaxVariables - 1, 1));
}

TEST(SchemaScopeTest, LoopCountersAreCountedFromTheInnermost) {
    SchemaScope root;
    SchemaScope block(&root);
    SchemaScope inner(&block);
    SchemaLoopCursor outer;
    block.PushLoopCounter(outer);
    outer.Increment();
    SchemaLoopCursor innerLoop;
    // Pushed from a nested scope: the stack is the root's, and the outer
    // counter survives the storage growing.
    for (int i = 0; i < 20; ++i) {
        // Each pass pops its own counter, so outer alone is left when innerLoop is pushed.
        SchemaLoopCursor extra;
        inner.PushLoopCounter(extra);
        extra.Pop();
    }
    inner.PushLoopCounter(innerLoop);
    innerLoop.Increment();
    innerLoop.Increment();
    outer.Increment();
    outer.Increment();
    // Index 0 is innerLoop with its two increments, index 1 is outer with 1 + 2 = 3, and index 2
    // lies past both counters and reads 0.
    EXPECT_EQ(inner.GetLoopCounter(0), 2u);
    EXPECT_EQ(inner.GetLoopCounter(1), 3u);
    EXPECT_EQ(outer.Value(), 3u);
    EXPECT_EQ(root.GetLoopCounter(2), 0u);
    // Counters are popped innermost first; once innerLoop is gone, index 0 means outer.
    innerLoop.Pop();
    EXPECT_EQ(root.GetLoopCounter(0), 3u);
    outer.Pop();
    EXPECT_EQ(root.GetLoopCounter(0), 0u);
}

}  // namespace
