#pragma once
// Runs the schema descriptions a newer writer puts in a stream: small token
// programs that say what values follow an entity's known content, read here
// and dropped so that the stream is consumed exactly.
//
// Programs come from the file: nesting, loops and the work of one run are
// bounded, the cursor never passes the end of the list, and arithmetic wraps.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class SchemaScope;

// Statements and expressions nest at most this deep.
constexpr std::uint32_t kSchemaMaxDepth = 128;

// What the runs over one stream may still do. A description may read
// entities whose descriptions run in turn: the work and the nesting of all
// of them count together.
struct PALVEX_API SchemaRunBounds {
    std::uint64_t StepsLeft = 0;
    std::uint32_t Depth = 0;
    std::uint32_t Runs = 0;
};

struct PALVEX_API SchemaExecutorState {
    explicit SchemaExecutorState(RkDeserialization& stream) noexcept : Deserialization(&stream) {}

    RkDeserialization* Deserialization;
    RkgArray<std::uint32_t> Spare;
    // What token 28 answers.
    std::uint8_t Flag = 1;
    // The description being run.
    const RkgArray<std::uint32_t>* Tokens = nullptr;
};

// One statement of a description; the cursor moves past it. 1, or 0 with
// status 1 (unless one is set) and a trace.
PALVEX_API std::uint32_t ExecuteSchemaStatement(SchemaExecutorState& state, std::uint32_t& cursor, std::uint64_t* value,
                                                bool skip, SchemaScope* scope);
PALVEX_API std::uint32_t RepeatSchemaStatement(SchemaExecutorState& state, std::uint32_t count, std::uint32_t& cursor,
                                               std::uint64_t* value, bool skip, SchemaScope* scope);
// Two-operand operators 29 to 38 on the low 32 bits, wrapping; 0 for any
// other operator. Division by 0 is left to the caller.
PALVEX_API std::uint32_t EvaluateSchemaOperator(SchemaExecutorState& state, std::uint64_t first, std::uint64_t second,
                                                std::uint32_t op);
// The description's first statement, with no scope, skip mode off.
PALVEX_API std::uint32_t RunSchema(SchemaExecutorState& state, const RkgArray<std::uint32_t>& tokens);
// An entity of a father PRC type, read and dropped.
PALVEX_API std::uint32_t ReadPrcFatherEntity(SchemaExecutorState& state, std::uint32_t type, std::uint64_t* value);
