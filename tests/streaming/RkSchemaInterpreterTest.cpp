// The schema interpreter: expressions, skip mode, scopes, version blocks and
// hostile programs.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "rkgeom/stream/RkgSchema.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkSchemaInterpreter.h"
#include "streaming/SchemaScope.h"

namespace {

RkgArray<std::uint32_t> Tokens(const std::vector<std::uint32_t>& list) {
    RkgArray<std::uint32_t> tokens;
    for (std::uint32_t t : list) {
        tokens.Append(t);
    }
    return tokens;
}

// One statement run directly, with a scope when asked.
struct Statement {
    explicit Statement(std::vector<std::uint8_t> bytes = {0, 0, 0, 0}) : reader(std::move(bytes)), state(reader.stream) {
        // The statement is run directly and not through ExecuteSchema, so the step budget is set
        // by hand.
        reader.stream.SchemaBounds.StepsLeft = 1000000;
    }

    std::uint32_t Run(const std::vector<std::uint32_t>& list, bool skip = false, bool withScope = false) {
        tokens = Tokens(list);
        // The state keeps only a pointer, so the tokens are a member that outlives the call.
        state.Tokens = &tokens;
        cursor = 0;
        value = 0;
        SchemaScope scope;
        return ExecuteSchemaStatement(state, cursor, &value, skip, withScope ? &scope : nullptr);
    }

    PlainReader reader;
    SchemaExecutorState state;
    RkgArray<std::uint32_t> tokens;
    std::uint32_t cursor = 0;
    std::uint64_t value = 0;
};

TEST(SchemaExpressionTest, OperatorsWrapAndCompareSigned) {
    struct Case {
        std::vector<std::uint32_t> tokens;
        std::uint32_t value;
    };
    // Operators stand before their operands, and 26 is followed by a literal: 31 26 2 26 3 is 2 +
    // 3. Division rounds toward zero, 7 / -2 = -3, and 0x80000000 / -1, which has no signed 32-bit
    // result, wraps to itself. 33 compares signed, so 0xFFFFFFFF is below 2. In the 37 case the
    // sum is worked out first, 1 + 1, and then compared with 2.
    const Case cases[] = {
        {{31, 26, 2, 26, 3}, 5},
        {{33, 26, 3, 26, 2}, 0},
        {{33, 26, 0xFFFFFFFF, 26, 2}, 1},
        {{30, 26, 7, 26, static_cast<std::uint32_t>(-2)}, static_cast<std::uint32_t>(-3)},
        {{30, 26, 0x80000000, 26, 0xFFFFFFFF}, 0x80000000},
        {{31, 26, 0x7FFFFFFF, 26, 1}, 0x80000000},
        {{29, 26, 0x10000, 26, 0x10000}, 0},
        {{32, 26, 0, 26, 1}, 0xFFFFFFFF},
        {{37, 31, 26, 1, 26, 1, 26, 2}, 1},
        {{40, 9, 26, 4}, 4},
        {{28}, 1},
    };
    for (const Case& c : cases) {
        Statement s;
        ASSERT_EQ(s.Run(c.tokens), 1u);
        EXPECT_EQ(static_cast<std::uint32_t>(s.value), c.value);
        // An expression must use up all its tokens, since the next statement starts where the
        // cursor stops.
        EXPECT_EQ(s.cursor, c.tokens.size());
    }
}

// The bits of a stream of UnsignedIntegers 1..count, then the sentinel 77.
std::vector<std::uint8_t> Integers(std::uint32_t count) {
    return PlainBits([&](RkgSerialization& out) {
        for (std::uint32_t i = 1; i <= count; ++i) {
            out.WriteUnsignedInteger(i);
        }
        out.WriteUnsignedInteger(77);
    });
}

// Runs a description; the number of integers it consumed, or -1 when it failed.
int Consumed(const std::vector<std::uint32_t>& list, std::uint32_t available = 8) {
    PlainReader reader(Integers(available));
    const RkgArray<std::uint32_t> tokens = Tokens(list);
    if (reader.stream.ExecuteSchema(tokens) == 0) {
        return -1;
    }
    std::uint32_t next = 0;
    reader.stream.ReadUnsignedInteger(next);
    // The integers count up from 1, so the next unread one is one more than the number consumed: 4
    // means that 3 were read. The sentinel 77 means that all were, so `available` has to stay
    // below 77.
    return next == 77 ? static_cast<int>(available) : static_cast<int>(next) - 1;
}

TEST(SchemaSkipTest, SkippedStatementsReadNothingButConsumeTheirTokens) {
    Statement three;
    ASSERT_EQ(three.Run({3}, true), 1u);
    EXPECT_EQ(three.cursor, 1u);
    Statement entity;
    // A skipped entity statement has to step over its type token 310 as well, or that would be run
    // as a statement.
    ASSERT_EQ(entity.Run({6, 310}, true), 1u);
    EXPECT_EQ(entity.cursor, 2u);
    EXPECT_EQ(entity.reader.stream.GetInput()->Tell(), 0u);

    struct Case {
        std::vector<std::uint32_t> tokens;
        int consumed;
    };
    // 19 and 21 enclose a block, and 3 reads one integer. 15 repeats the next statement by an
    // expression, while 16 takes the count from the stream. 17 runs the next statement when its
    // condition is not 0, with 18 as the else branch. 24 and 23 set a variable, 25 reads it and 27
    // is the loop index. In the third case the skipped 16 must not even read its count.
    const Case cases[] = {
        {{19, 15, 26, 0, 3, 21}, 0},
        {{19, 15, 26, 3, 3, 21}, 3},
        {{19, 17, 26, 0, 16, 3, 21}, 0},
        {{19, 17, 26, 0, 3, 3, 21}, 1},
        {{19, 17, 26, 1, 3, 18, 19, 3, 3, 21, 21}, 1},
        {{19, 17, 26, 0, 3, 18, 19, 3, 3, 21, 21}, 2},
        // The inner count is the inner loop's index: 0 + 1 + 2, twice.
        {{19, 15, 26, 2, 15, 26, 3, 15, 27, 3, 21}, 6},
        {{19, 24, 1, 26, 2, 15, 25, 1, 3, 21}, 2},
        {{19, 22, 1, 23, 1, 26, 3, 15, 25, 1, 3, 21}, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Consumed(c.tokens), c.consumed);
    }
}

TEST(SchemaVersionBlockTest, OnlyBlocksOfNewerVersionsRead) {
    // The block of version 8137 is skipped, but the 3 behind its end token is still read, so the
    // skipping stops at the matching 21.
    EXPECT_EQ(Consumed({19, 20, 8137, 3, 21, 3, 21}), 1);
    EXPECT_EQ(Consumed({19, 20, 8227, 3, 3, 21, 21}), 0);
    EXPECT_EQ(Consumed({19, 20, 9000, 3, 21, 21}), 1);
    EXPECT_EQ(Consumed({20, 8137, 3, 21}), 0);
    EXPECT_EQ(Consumed({20, 9000, 3, 3, 21}), 2);
    // A bool in a newer block is one bit.
    PlainReader reader(PlainBits([](RkgSerialization& out) {
        // If the bool took more or less than its one bit, the sentinel behind it would not come
        // out as 77.
        out.WriteBoolean(1);
        out.WriteUnsignedInteger(77);
    }));
    const RkgArray<std::uint32_t> tokens = Tokens({19, 20, 9000, 0, 21, 21});
    ASSERT_EQ(reader.stream.ExecuteSchema(tokens), 1u);
    std::uint32_t sentinel = 0;
    reader.stream.ReadUnsignedInteger(sentinel);
    EXPECT_EQ(sentinel, 77u);
}

TEST(SchemaFailureTest, MalformedStatementsFail) {
    // Among these are unknown codes, an else or an end without its beginning, loops and variables
    // outside a block, a loop index without a loop, an empty program, blocks that are not closed,
    // a literal without its value, a division by zero and a variable number, 5000, that is too
    // large.
    const std::vector<std::vector<std::uint32_t>> cases = {
        {41}, {0xFFFFFFFF}, {18}, {21}, {15, 26, 1, 3}, {16, 3}, {22, 1}, {23, 1, 26, 1}, {24, 1, 26, 1},
        {25, 1}, {27}, {}, {19, 3}, {19}, {26}, {17, 26, 1}, {30, 26, 7, 26, 0}, {19, 22, 5000, 21},
    };
    for (const auto& list : cases) {
        PlainReader reader(Integers(4));
        const RkgArray<std::uint32_t> tokens = Tokens(list);
        EXPECT_EQ(reader.stream.ExecuteSchema(tokens), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
    }
}

TEST(SchemaHostileProgramTest, BoundsEndEveryRunQuickly) {
    // Ten thousand blocks inside each other: as each is run from within the one around it, the
    // depth must be bounded before the stack runs out.
    std::vector<std::uint32_t> nested(10000, 19);
    nested.insert(nested.end(), 10000, 21);
    const std::vector<std::uint8_t> kilobyte(1024, 0);
    const std::vector<std::uint8_t> hugeCount = PlainBits([](RkgSerialization& out) {
        // This first 0 is for the type read ahead of the run; the count of 0xFFFFFFFF follows it.
        out.WriteUnsignedInteger(0);
        out.WriteUnsignedInteger(0xFFFFFFFF);
    });
    struct Case {
        std::vector<std::uint32_t> tokens;
        std::vector<std::uint8_t> bytes;
    };
    // The two loops of 8000 make 64000000 assignments that read no input, so the end of the data
    // cannot stop them. The huge count likewise repeats a literal that reads nothing. Only a
    // budget of steps ends such runs.
    const Case cases[] = {
        {nested, kilobyte},
        {{19, 22, 0, 15, 26, 8000, 15, 26, 8000, 23, 0, 26, 1, 21}, kilobyte},
        {{19, 16, 26, 1, 21}, hugeCount},
        {{19, 3}, kilobyte},
        {{30, 26, 7, 26, 0}, kilobyte},
    };
    for (const Case& c : cases) {
        PlainReader reader(c.bytes);
        // Inside the section, as an entity's description runs.
        std::uint32_t type = 1;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(type), 1u);
        ASSERT_EQ(type, 0u);
        const RkgArray<std::uint32_t> tokens = Tokens(c.tokens);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(reader.stream.ExecuteSchema(tokens), 0u);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
    }
}

TEST(SchemaRunTest, MeasuringTheWorkBudgetSetsNoStatus) {
    // Current-form bytes that do not inflate: a run that reads nothing succeeds.
    const std::uint8_t notZlib[] = {0, 1, 2};
    RkDeserializationContext context(8137);
    RkDeserialization stream(notZlib, sizeof notZlib, 0);
    stream.SetReadContext(&context);
    // Sets variable 1 to 2 + 3 and reads nothing. If working out the budget inflated the section,
    // these bytes would fail there and leave a status.
    const RkgArray<std::uint32_t> tokens = Tokens({19, 24, 1, 31, 26, 2, 26, 3, 21});
    EXPECT_EQ(stream.ExecuteSchema(tokens), 1u);
    EXPECT_EQ(stream.GetStatus(), 0u);
}

TEST(SchemaRunTest, ALongDescribedListInsideASectionReadsToItsEnd) {
    constexpr std::uint32_t kCount = 200000;
    PlainReader reader(PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(999);
        // The count is part of the data: token 16 reads it from the stream and then runs the
        // integer statement that many times.
        out.WriteUnsignedInteger(kCount);
        for (std::uint32_t i = 0; i < kCount; ++i) {
            // Keeps each value to at most 255, so the list is long in entries but small in bytes.
            out.WriteUnsignedInteger(i & 0xFF);
        }
        out.WriteUnsignedInteger(77);
    }));
    std::uint32_t type = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(type), 1u);
    const RkgArray<std::uint32_t> tokens = Tokens({19, 16, 3, 21});
    // The other side of the bounds: a budget tight enough to stop endless runs must still let an
    // honest list of 200000 entries through.
    ASSERT_EQ(reader.stream.ExecuteSchema(tokens), 1u);
    std::uint32_t sentinel = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, 77u);
}

TEST(SchemaHostileProgramTest, DescriptionsThatReadThemselvesEnd) {
    PlainReader reader(Integers(4));
    auto* schema = new RkgSchema();
    // The description of type 999 is a loop of 1000 that reads an entity of type 999, so each
    // level starts 1000 more of the next without an end of its own.
    for (std::uint32_t t : {19u, 15u, 26u, 1000u, 6u, 999u, 21u}) {
        schema->tokens.Append(t);
    }
    reader.context.SchemaRegistry().AddSchema(999, schema);
    const auto start = std::chrono::steady_clock::now();
    // The refusal must come back through all levels as 0, with the status set on the stream.
    EXPECT_EQ(palvex::detail::SkipPrcEntity(reader.stream, 999), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
}

TEST(SchemaRegistryTest, ANewerWritersEntityIsReadThroughItsDescription) {
    PlainReader reader(Integers(3));
    auto* schema = new RkgSchema();
    for (std::uint32_t t : {19u, 3u, 3u, 21u}) {
        schema->tokens.Append(t);
    }
    reader.context.SchemaRegistry().AddSchema(999, schema);
    // A type without description: nothing read.
    EXPECT_EQ(reader.stream.ReadSchemaForType(310), 1u);
    // The two integer statements of the description consume 1 and 2, so the next integer is 3.
    EXPECT_EQ(palvex::detail::SkipPrcEntity(reader.stream, 999), 1);
    std::uint32_t next = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
    EXPECT_EQ(next, 3u);
    // Read through a description, as a statement of another description.
    EXPECT_EQ(Consumed({19, 3, 21}), 1);
    RkDeserialization bare;
    // Without a read context there is no registry to ask, so these steps fail with 0, unlike a
    // type that merely has no description, which gives 1.
    EXPECT_EQ(bare.ReadSchemaForType(310), 0u);
    EXPECT_EQ(bare.ReadSchemaData(310), 0u);
    EXPECT_EQ(bare.ReadEntityEnd(310), 0u);
}

// The entity readers' end step is the schema step of the code: it consumes
// what the description declares, and nothing for a code without one.
TEST(SchemaRegistryTest, TheEntityEndStepReadsTheCodesDescription) {
    PlainReader reader(Integers(5));
    auto* schema = new RkgSchema();
    for (std::uint32_t t : {19u, 3u, 3u, 21u}) {
        schema->tokens.Append(t);
    }
    reader.context.SchemaRegistry().AddSchema(999, schema);
    // Run before the described code, so that a wrongly consumed integer would show in the value
    // read at the end.
    EXPECT_EQ(reader.stream.ReadEntityEnd(310), 1u);
    EXPECT_EQ(reader.stream.ReadEntityEnd(999), 1u);
    std::uint32_t next = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
    EXPECT_EQ(next, 3u);
}

TEST(SchemaRegistryTest, TheReadersSchemaDataStepConsumesWhatTheDescriptionDeclares) {
    PlainReader reader(Integers(3));
    // The registry is given this raw pointer, and the test does not delete it.
    auto* schema = new RkgSchema();
    for (std::uint32_t t : {19u, 3u, 3u, 21u}) {
        schema->tokens.Append(t);
    }
    reader.context.SchemaRegistry().AddSchema(999, schema);
    EXPECT_EQ(reader.stream.ReadSchemaData(310), 1u) << "nothing declared, nothing read";
    EXPECT_EQ(reader.stream.ReadSchemaData(999), 1u);
    std::uint32_t next = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
    EXPECT_EQ(next, 3u) << "the two declared integers were consumed";
}

}  // namespace
