/*
 * Runs a schema, a flat array of tokens in prefix order, to read stream data whose layout the
 * schema describes. ExecuteSchema makes the state, RunSchema sets the work budget and starts the
 * one top statement, and ExecuteSchemaStatement calls itself through blocks, repeats, branches and
 * operators. One cursor is passed by reference through all of them, so a statement must leave it
 * just behind itself, also when it is skipped. Values go back through a 64-bit slot, while
 * variables and loop counters live in the scopes that blocks open. A failure marks the input
 * damaged and ends the run.
 */
#include "streaming/RkSchemaInterpreter.h"

#include <cstring>

#include "base/RkPRCAllBase.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/SchemaScope.h"

namespace {

// The numbers are those found in the token array, and their order counts too: the range tests for
// reading tokens and operators and the upper limit kLabel rely on it. kElse and kEnd are no
// statements of their own; the if and the block that they belong to consume them.
enum Token : std::uint32_t {
    kBool = 0,
    kDouble = 1,
    kCharacter = 2,
    kUnsignedInteger = 3,
    kInteger = 4,
    kString = 5,
    kEntity = 6,
    kTwoDoubles = 7,
    kThreeDoubles = 8,
    kTwoDoublesAgain = 9,
    kFourDoubles = 10,
    kSixDoubles = 11,
    kFatherEntity = 12,
    kSurface = 13,
    kCurve = 14,
    kRepeatExpression = 15,
    kRepeatStream = 16,
    kIf = 17,
    kElse = 18,
    kBlock = 19,
    kVersionBlock = 20,
    kEnd = 21,
    kDefineZero = 22,
    kAssign = 23,
    kDefineValue = 24,
    kVariable = 25,
    kConstant = 26,
    kLoopIndex = 27,
    kExecutorFlag = 28,
    kMultiply = 29,
    kDivide = 30,
    kAdd = 31,
    kSubtract = 32,
    kLess = 33,
    kLessEqual = 34,
    kGreater = 35,
    kGreaterEqual = 36,
    kEqual = 37,
    kNotEqual = 38,
    kConstantAgain = 39,
    kLabel = 40,
};

// Work of one outermost run: statements per bit of data left, per token of
// the description, and a floor, so that nested repeats over statements that
// read nothing end.
constexpr std::uint64_t kStepsPerBit = 64;
constexpr std::uint64_t kStepsPerToken = 16;
constexpr std::uint64_t kStepFloor = 65536;
// The data counted for the budget is read ahead at most this far.
constexpr std::uint64_t kBudgetBitsLookahead = std::uint64_t{1} << 24;

std::uint32_t Fail(SchemaExecutorState& state, std::uint32_t line) {
    state.Deserialization->Fail(kRkgInputDamaged);
    return TraceReadError(1, __FILE__, line);
}
// A macro, so that __LINE__ is the line of the failing check. Callers that hand a failure up use
// it again, which traces the way through the nested statements.
#define PALVEX_SCHEMA_FAIL() Fail(state, static_cast<std::uint32_t>(__LINE__))

// At the end of the tokens neither the cursor nor `out` changes.
bool NextToken(SchemaExecutorState& state, std::uint32_t& cursor, std::uint32_t& out) {
    const RkgArray<std::uint32_t>& tokens = *state.Tokens;
    if (cursor >= tokens.size) {
        return false;
    }
    out = tokens.data[cursor++];
    return true;
}

// Replaces bits 0 to 7 and keeps the rest, so a caller that wants the plain byte must start with a
// zeroed slot, as the condition of an if does. A null slot means that the value is not wanted.
void SetLowByte(std::uint64_t* value, std::uint8_t byte) {
    if (value != nullptr) {
        *value = (*value & ~std::uint64_t{0xFF}) | byte;
    }
}

void SetValue(std::uint64_t* value, std::uint64_t v) {
    if (value != nullptr) {
        *value = v;
    }
}

std::uint64_t DoubleBits(double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// Keeps the depth of the nested statements across the call.
class DepthGuard {
public:
    // The count goes down again on every return, failures included, so statements that follow one
    // another do not add up; only nesting does.
    explicit DepthGuard(SchemaRunBounds& b) noexcept : bounds(b) { ++bounds.Depth; }
    ~DepthGuard() { --bounds.Depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    SchemaRunBounds& bounds;
};

std::uint32_t ReadDoubles(SchemaExecutorState& state, std::uint32_t count, std::uint64_t* value) {
    for (std::uint32_t i = 0; i < count; ++i) {
        double d = 0;
        if (state.Deserialization->ReadDouble(d) == 0) {
            return PALVEX_SCHEMA_FAIL();
        }
        // Each double overwrites the one before, so after kSixDoubles the slot holds the bits of
        // the sixth.
        SetValue(value, DoubleBits(d));
    }
    return 1;
}

// Statements up to the block's own end token, which is consumed.
std::uint32_t RunBlock(SchemaExecutorState& state, std::uint32_t& cursor, std::uint64_t* value, bool skip,
                       SchemaScope* parent) {
    // Variables defined in the block go into this scope, which ends with the block. All statements
    // share the caller's slot, so the block's value is the last one set. An empty block succeeds
    // and leaves the slot alone; tokens that run out before the end token are a failure.
    SchemaScope scope(parent);
    const RkgArray<std::uint32_t>& tokens = *state.Tokens;
    while (true) {
        if (cursor >= tokens.size) {
            return PALVEX_SCHEMA_FAIL();
        }
        if (tokens.data[cursor] == kEnd) {
            ++cursor;
            return 1;
        }
        if (ExecuteSchemaStatement(state, cursor, value, skip, &scope) == 0) {
            return PALVEX_SCHEMA_FAIL();
        }
    }
}

std::uint32_t ReadValue(SchemaExecutorState& state, std::uint32_t token, std::uint64_t* value) {
    RkDeserialization& stream = *state.Deserialization;
    switch (token) {
        case kBool: {
            std::uint8_t b = 0;
            if (stream.ReadBool(b) == 0) {
                return PALVEX_SCHEMA_FAIL();
            }
            SetLowByte(value, b);
            return 1;
        }
        case kDouble:
            return ReadDoubles(state, 1, value);
        case kCharacter: {
            std::uint8_t c = 0;
            if (stream.ReadCharacter(c) == 0) {
                return PALVEX_SCHEMA_FAIL();
            }
            SetLowByte(value, c);
            return 1;
        }
        case kUnsignedInteger: {
            std::uint32_t u = 0;
            if (stream.ReadUnsignedInteger(u) == 0) {
                return PALVEX_SCHEMA_FAIL();
            }
            SetValue(value, u);
            return 1;
        }
        case kInteger: {
            std::int32_t i = 0;
            if (stream.ReadInteger(i) == 0) {
                return PALVEX_SCHEMA_FAIL();
            }
            // Goes through 32 bits so that the upper half stays zero: -1 is stored as
            // 0x00000000FFFFFFFF, which the operators take as -1 again.
            SetValue(value, static_cast<std::uint32_t>(i));
            return 1;
        }
        case kString: {
            // Read only to move the stream past the string; the slot keeps its former value.
            RkString text;
            return stream.ReadString(text) != 0 ? 1 : PALVEX_SCHEMA_FAIL();
        }
        case kTwoDoubles:
        case kTwoDoublesAgain:
            return ReadDoubles(state, 2, value);
        case kThreeDoubles:
            return ReadDoubles(state, 3, value);
        case kFourDoubles:
            return ReadDoubles(state, 4, value);
        case kSixDoubles:
            return ReadDoubles(state, 6, value);
        case kSurface: {
            // Held for the statement only, then released.
            RkgCountedPtr<RkgSurface> surface;
            if (stream.DeserializeSurface(surface) == 0) {
                return PALVEX_SCHEMA_FAIL();
            }
            SetValue(value, reinterpret_cast<std::uintptr_t>(surface.GetPointer()));
            return 1;
        }
        // Stands for kCurve, the one token left that IsReadingToken lets through. A new reading
        // token needs its own case above, or it would be read as a curve.
        default: {
            RkgCountedPtr<RkgCurve> curve;
            if (stream.DeserializeCurve(curve) == 0) {
                return PALVEX_SCHEMA_FAIL();
            }
            SetValue(value, reinterpret_cast<std::uintptr_t>(curve.GetPointer()));
            return 1;
        }
    }
}

// Tokens that read from the stream and have no operand in the token array. kEntity and
// kFatherEntity are left out because a type follows them, which must be consumed even when they
// are skipped.
bool IsReadingToken(std::uint32_t t) { return t <= kString || (t >= kTwoDoubles && t <= kSixDoubles) || t == kSurface || t == kCurve; }

std::uint32_t Operator(SchemaExecutorState& state, std::uint32_t op, std::uint32_t& cursor, std::uint64_t* value,
                       bool skip, SchemaScope* scope) {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    // Operands follow the operator, first one first: kSubtract, kConstant 9, kConstant 4 gives 5.
    // Both are run even under skip, since only running them moves the cursor past them.
    if (ExecuteSchemaStatement(state, cursor, &first, skip, scope) == 0 ||
        ExecuteSchemaStatement(state, cursor, &second, skip, scope) == 0) {
        return PALVEX_SCHEMA_FAIL();
    }
    // Tests the low 32 bits because the division uses only those. Under skip a divisor that would
    // come from the stream stays 0, so a zero there says nothing about the data and must not fail
    // the run.
    if (op == kDivide && static_cast<std::uint32_t>(second) == 0) {
        // What a skipped branch computes is never used.
        if (!skip) {
            return PALVEX_SCHEMA_FAIL();
        }
        SetValue(value, 0);
        return 1;
    }
    SetValue(value, EvaluateSchemaOperator(state, first, second, op));
    return 1;
}

}  // namespace

std::uint32_t EvaluateSchemaOperator(SchemaExecutorState&, std::uint64_t first, std::uint64_t second, std::uint32_t op) {
    // Only the low 32 bits take part. Sums, differences and products wrap as unsigned numbers,
    // while order tests and division are signed: 3 - 5 gives 0xFFFFFFFE, which is less than 0, and
    // -7 / 2 gives -3.
    const auto a = static_cast<std::uint32_t>(first);
    const auto b = static_cast<std::uint32_t>(second);
    const auto sa = static_cast<std::int32_t>(a);
    const auto sb = static_cast<std::int32_t>(b);
    switch (op) {
        case kMultiply:
            return a * b;
        case kDivide:
            if (b == 0) {
                return 0;
            }
            // The most negative value over -1 wraps to itself.
            if (sa == INT32_MIN && sb == -1) {
                return a;
            }
            return static_cast<std::uint32_t>(sa / sb);
        case kAdd:
            return a + b;
        case kSubtract:
            return a - b;
        case kLess:
            return sa < sb ? 1 : 0;
        case kLessEqual:
            return sa <= sb ? 1 : 0;
        case kGreater:
            return sa > sb ? 1 : 0;
        case kGreaterEqual:
            return sa >= sb ? 1 : 0;
        case kEqual:
            return a == b ? 1 : 0;
        case kNotEqual:
            return a != b ? 1 : 0;
        default:
            return 0;
    }
}

std::uint32_t ExecuteSchemaStatement(SchemaExecutorState& state, std::uint32_t& cursor, std::uint64_t* value,
                                     bool skip, SchemaScope* scope) {
    SchemaRunBounds& bounds = state.Deserialization->SchemaBounds;
    // Checked before any token is consumed. Skipped statements cost a step as well, and the depth
    // limit keeps deeply nested descriptions from using up the call stack.
    if (state.Tokens == nullptr || bounds.StepsLeft == 0 || bounds.Depth >= kSchemaMaxDepth) {
        return PALVEX_SCHEMA_FAIL();
    }
    --bounds.StepsLeft;
    const DepthGuard depth(bounds);
    std::uint32_t t = 0;
    if (!NextToken(state, cursor, t) || t > kLabel) {
        return PALVEX_SCHEMA_FAIL();
    }
    if (IsReadingToken(t)) {
        // A skipped read touches neither the stream nor the slot; the cursor is already past its
        // single token.
        return skip ? 1 : ReadValue(state, t, value);
    }
    std::uint32_t operand = 0;
    switch (t) {
        case kEntity:
        case kFatherEntity:
            // The type is taken before the skip test, otherwise a skipped branch would go on with
            // the type number as its next statement.
            if (!NextToken(state, cursor, operand)) {
                return PALVEX_SCHEMA_FAIL();
            }
            if (skip) {
                return 1;
            }
            if (t == kEntity) {
                return ReadPrcEntityByType(state, operand, value) != 0 ? 1 : PALVEX_SCHEMA_FAIL();
            }
            return ReadPrcFatherEntity(state, operand, value) != 0 ? 1 : PALVEX_SCHEMA_FAIL();
        case kRepeatExpression: {
            std::uint64_t count = 0;
            if (ExecuteSchemaStatement(state, cursor, &count, skip, scope) == 0) {
                return PALVEX_SCHEMA_FAIL();
            }
            SetValue(value, count);
            return RepeatSchemaStatement(state, static_cast<std::uint32_t>(count), cursor, value, skip, scope);
        }
        case kRepeatStream: {
            std::uint32_t count = 0;
            // A skipped repeat must not take its count from the stream, as the data that follows
            // belongs to later statements.
            if (!skip) {
                if (state.Deserialization->ReadUnsignedInteger(count) == 0) {
                    return PALVEX_SCHEMA_FAIL();
                }
                SetValue(value, count);
            }
            return RepeatSchemaStatement(state, count, cursor, value, skip, scope);
        }
        case kIf: {
            std::uint64_t condition = 0;
            if (ExecuteSchemaStatement(state, cursor, &condition, skip, scope) == 0) {
                return PALVEX_SCHEMA_FAIL();
            }
            // Both branches are walked, at most one of them for real, so that the cursor ends
            // behind the whole statement. With condition 1 the first branch reads and the else
            // branch is skipped; inside a skipped statement both are skipped.
            const bool taken = static_cast<std::int32_t>(condition) != 0;
            if (ExecuteSchemaStatement(state, cursor, value, skip || !taken, scope) == 0) {
                return PALVEX_SCHEMA_FAIL();
            }
            // An else goes to the nearest if before it: in "if a if b X else Y" the inner if
            // consumes it, and Y runs when a holds and b does not. A block around the inner if
            // gives the else to the outer one.
            if (cursor < state.Tokens->size && state.Tokens->data[cursor] == kElse) {
                ++cursor;
                if (ExecuteSchemaStatement(state, cursor, value, skip || taken, scope) == 0) {
                    return PALVEX_SCHEMA_FAIL();
                }
            }
            return 1;
        }
        case kBlock:
            return RunBlock(state, cursor, value, skip, scope);
        case kVersionBlock:
            if (!NextToken(state, cursor, operand)) {
                return PALVEX_SCHEMA_FAIL();
            }
            // A block for this library's own version or an older one holds
            // what the class reader has read already: passed over, up to its end.
            return RunBlock(state, cursor, value, skip || operand <= GetPRCVersion(), scope);
        case kDefineZero:
        case kVariable:
            if (!NextToken(state, cursor, operand) || scope == nullptr) {
                return PALVEX_SCHEMA_FAIL();
            }
            if (t == kDefineZero) {
                // A skipped definition leaves the scope unchanged, so a variable defined in a
                // branch that was not taken does not come into being.
                return skip || scope->Define(operand, 0) ? 1 : PALVEX_SCHEMA_FAIL();
            }
            if (skip) {
                SetLowByte(value, 0);
            } else if (value != nullptr) {
                scope->Get(*value, operand);
            }
            return 1;
        case kAssign:
        case kDefineValue: {
            if (!NextToken(state, cursor, operand) || scope == nullptr) {
                return PALVEX_SCHEMA_FAIL();
            }
            std::uint64_t v = 0;
            // The value is worked out before the variable is defined or assigned, so "v = v + 1"
            // uses the old v. It is walked under skip too, to move the cursor past it.
            if (ExecuteSchemaStatement(state, cursor, &v, skip, scope) == 0) {
                return PALVEX_SCHEMA_FAIL();
            }
            SetValue(value, v);
            if (skip) {
                return 1;
            }
            if (t == kAssign) {
                scope->Assign(operand, v);
                return 1;
            }
            return scope->Define(operand, v) ? 1 : PALVEX_SCHEMA_FAIL();
        }
        case kConstant:
        case kConstantAgain:
            if (!NextToken(state, cursor, operand)) {
                return PALVEX_SCHEMA_FAIL();
            }
            SetValue(value, operand);
            return 1;
        case kLoopIndex:
            if (scope == nullptr) {
                return PALVEX_SCHEMA_FAIL();
            }
            SetValue(value, scope->GetLoopCounter(0));
            return 1;
        case kExecutorFlag:
            SetValue(value, state.Flag);
            return 1;
        case kLabel:
            if (!NextToken(state, cursor, operand)) {
                return PALVEX_SCHEMA_FAIL();
            }
            // The label's number is only a first value: a labelled statement that sets the slot
            // replaces it, while one that sets nothing, such as a string, leaves the number there.
            SetValue(value, operand);
            return ExecuteSchemaStatement(state, cursor, value, skip, scope);
        default:
            if (t >= kMultiply && t <= kNotEqual) {
                return Operator(state, t, cursor, value, skip, scope);
            }
            // kElse and kEnd only close what opened them.
            return PALVEX_SCHEMA_FAIL();
    }
}

std::uint32_t RepeatSchemaStatement(SchemaExecutorState& state, std::uint32_t count, std::uint32_t& cursor,
                                    std::uint64_t* value, bool skip, SchemaScope* scope) {
    if (scope == nullptr) {
        return PALVEX_SCHEMA_FAIL();
    }
    SchemaLoopCursor counter;
    scope->PushLoopCounter(counter);
    // The body exists once in the tokens, so every pass starts again from here. After the last
    // pass the cursor stands behind the body, where the next statement begins.
    const std::uint32_t start = cursor;
    if (!skip && count > 0) {
        for (std::uint32_t i = 0; i < count; ++i) {
            cursor = start;
            // Each pass has a fresh slot, so values of the body do not replace the count that the
            // caller has stored in its own.
            std::uint64_t own = 0;
            if (ExecuteSchemaStatement(state, cursor, &own, false, scope) == 0) {
                counter.Pop();
                return PALVEX_SCHEMA_FAIL();
            }
            counter.Increment();
        }
    } else if (ExecuteSchemaStatement(state, cursor, value, true, scope) == 0) {
        counter.Pop();
        return PALVEX_SCHEMA_FAIL();
    }
    // The counter is a local that the scope has been given, so it is popped on each way out,
    // failures included.
    counter.Pop();
    return 1;
}

std::uint32_t RunSchema(SchemaExecutorState& state, const RkgArray<std::uint32_t>& tokens) {
    RkDeserialization& stream = *state.Deserialization;
    SchemaRunBounds& bounds = stream.SchemaBounds;
    // A run started while another is under way on the same stream goes on with the steps and depth
    // left over; a fresh budget for it would let nested runs go past the limit.
    const bool outermost = bounds.Runs == 0;
    if (outermost) {
        // Only an open section is measured: opening one here could fail
        // and set a status that the run itself would not.
        RkgInputBuffer* input = stream.GetInput();
        const bool measurable = input != nullptr && input->IsSectionOpen() && input->GetStatus() == 0;
        const std::uint64_t bits = measurable ? palvex::detail::BitsLeftInSection(*input, kBudgetBitsLookahead) : 0;
        // With 1000 bits left and 50 tokens this is 64000 + 800 + 65536 = 130336 statements. A
        // huge repeat count over a body that reads nothing therefore ends in a failure when the
        // steps are used up.
        bounds.StepsLeft = kStepsPerBit * bits + kStepsPerToken * tokens.size + kStepFloor;
        bounds.Depth = 0;
    }
    ++bounds.Runs;
    const RkgArray<std::uint32_t>* previous = state.Tokens;
    // Put back after the run, so that an outer run with the same state goes on in its own tokens.
    state.Tokens = &tokens;
    std::uint32_t cursor = 0;
    std::uint64_t value = 0;
    // There is no scope at the top, so variables, repeats and the loop index fail unless a block
    // encloses them. Just one statement is run, and tokens behind it are not looked at.
    const std::uint32_t result = ExecuteSchemaStatement(state, cursor, &value, false, nullptr);
    state.Tokens = previous;
    --bounds.Runs;
    return result != 0 ? 1 : PALVEX_SCHEMA_FAIL();
}

std::uint32_t ReadPrcFatherEntity(SchemaExecutorState& state, std::uint32_t type, std::uint64_t* value) {
    SetLowByte(value, 0);
    RkgCountedPtr<RkPRCAllBase> scratch;
    // The stream gets a copy by address, and the caller's type stays as it was. The entity in
    // `scratch` is let go on return; the slot gets no more than its cleared low byte.
    std::uint32_t father = type;
    return state.Deserialization->ReadFatherEntity(&father, scratch) != 0 ? 1 : PALVEX_SCHEMA_FAIL();
}

std::uint32_t RkDeserialization::ExecuteSchema(const RkgArray<std::uint32_t>& tokens) {
    // The state is new for each call, but the bounds belong to the stream, which is how a nested
    // call is recognised.
    SchemaExecutorState state(*this);
    return RunSchema(state, tokens) != 0 ? 1 : PALVEX_TRACE_READ();
}
