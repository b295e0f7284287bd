#pragma once
// The native conventions of the legacy solid model: one type id, then the
// content of the whole base chain. The two factories that recreate CSG
// objects and elements from their type ids, the failure step of every
// reader, and the feature tables a stream carries while a feature-based
// entity or a set travels.

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "base/RkStep.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "serialization/legacy/RkFeatureTable.h"

class RkCartesianTransformation3d;
class RkDeserialization;
class RkSerialization;

// How deep operands, elements and features may nest in one stream; a deeper
// object fails the read (status 1) instead of exhausting the stack.
constexpr std::uint32_t kMaxLegacyNesting = 256;

// The failure step: status 1 unless a status is set, a trace at the
// caller's place; 0.
PALVEX_API std::uint32_t ReportReadFailure(RkDeserialization& stream, const char* file = __builtin_FILE(),
                                           std::uint32_t line = __builtin_LINE());

// A type id, then the CSG node, primitive, operation or feature of that type
// read in full (or, for a shared feature inside an entity's table, named by
// index). 1 with the object, or with null for type 0; 0 on failure. `out`
// holds whatever was made, also when its read failed (count 0: the caller
// takes it into a counted or owned pointer).
PALVEX_API std::uint32_t CreateCsgObjectFromTypeId(RkDeserialization& stream, RkStep*& out);
// The same over the operation elements.
PALVEX_API std::uint32_t CreateCsgElementFromTypeId(RkDeserialization& stream, RkStep*& out);

// The tables attached to the stream's write or read context; null without
// context or table. The setters do nothing without a context.
PALVEX_API RkFeatureTable* GetFeatureWriteTable(const RkSerialization& stream);
PALVEX_API void SetFeatureWriteTable(RkSerialization& stream, RkFeatureTable* table);
PALVEX_API RkFeatureTable* GetFeatureReadTable(const RkDeserialization& stream);
PALVEX_API void SetFeatureReadTable(RkDeserialization& stream, RkFeatureTable* table);

// Attaches a table for its lifetime; the one attached before comes back on
// every path out, so nested entities each see their own.
class PALVEX_API FeatureReadTableScope {
public:
    FeatureReadTableScope(RkDeserialization& stream, RkFeatureTable* table);
    FeatureReadTableScope(const FeatureReadTableScope&) = delete;
    FeatureReadTableScope& operator=(const FeatureReadTableScope&) = delete;
    ~FeatureReadTableScope();

private:
    RkDeserialization& stream;
    RkFeatureTable* previous;
};

namespace palvex::detail {

// From this version an operand carries no old second placement.
constexpr std::uint32_t kNoOldPlacementVersion = 3101;
// From this version shared features inside an entity may be named by index.
constexpr std::uint32_t kSharedFeatureVersion = 3051;

// A placed-transformation record: the type value (1000061 at every version,
// from 6300 also the PRC code 202) and the transformation's content. 1 with
// `out` set, or 0 with status 1 and a trace (`out` null).
PALVEX_API std::uint32_t ReadOperandTransformation(RkDeserialization& stream,
                                                   std::unique_ptr<RkCartesianTransformation3d>& out);

// Writes a presence flag and, when present, the object's record.
PALVEX_API void WritePresentRecord(RkSerialization& stream, RkStep* object);

// A point or vector as three doubles.
PALVEX_API void WritePoint3(RkSerialization& stream, const Point3& point);
// 1, or 0 with status 1 (the point keeps the coordinates read before).
PALVEX_API std::uint32_t ReadPoint3(RkDeserialization& stream, Point3& point);
// Doubles in order; 1, or 0 with status 1 at the first that fails.
PALVEX_API void WriteDoubles(RkSerialization& stream, std::initializer_list<double> values);
PALVEX_API std::uint32_t ReadDoubles(RkDeserialization& stream, std::initializer_list<double*> values);

}  // namespace palvex::detail
