#pragma once
// One occurrence of a model file copied in the native format: positions of
// its prototype, of the occurrence whose part definition it shares and of
// its sons in the native occurrence table, and whether its own part
// definition travels with it.

#include <cstdint>

#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkNativeOccurrenceRecord {
public:
    RkgCountedPtr<RkProductOccurence> Occurrence;
    std::uint8_t OwnPart = 0;
    std::int32_t PrototypeIndex = -1;
    std::int32_t PartIndex = -1;
    // Kept for the model-file reader.
    std::uint8_t SecondFlag = 0;
    RkgArray<std::int32_t> SonIndices;
};

// The native occurrence tables of a context. The records are owned; the
// occurrence at a position of the table is that record's.
struct PALVEX_API RkNativeProductTreeTables {
    RkNativeProductTreeTables() = default;
    RkNativeProductTreeTables(const RkNativeProductTreeTables&) = delete;
    RkNativeProductTreeTables& operator=(const RkNativeProductTreeTables&) = delete;
    ~RkNativeProductTreeTables();

    RkgArray<RkgCountedPtr<RkProductOccurence>> Occurrences;
    RkgArray<RkgCountedPtr<RkPartDefinition>> PartDefinitions;
    RkgArray<RkNativeOccurrenceRecord*> Records;
    // The largest placement scale of each record's occurrence, when asked
    // for (HasScales) before the records are built.
    bool HasScales = false;
    RkgArray<double> Scales;
};

// Releases the counted arrays and destroys the records.
PALVEX_API void DestroyNativeProductTreeTables(RkNativeProductTreeTables& tables);

// Part position + 1, prototype position + 1, the sons' positions + 1, the
// own part definition when flagged, the second flag and the occurrence, each
// entity behind its type id.
PALVEX_API void WriteNativeOccurrenceRecord(const RkNativeOccurrenceRecord& record, RkSerialization& stream);
// The native preparation of the own part definition, then of the occurrence.
PALVEX_API void PrepareNativeOccurrenceRecord(const RkNativeOccurrenceRecord& record,
                                              RkSerializationWriteContext& context);
// The same in the stream's write context; nothing without one.
PALVEX_API void PrepareNativeOccurrenceRecord(const RkNativeOccurrenceRecord& record, RkSerialization& stream);
// Reads a record back and, when the occurrence reads, links it to the
// occurrences of the read context's native table. 1, or 0 after a trace
// (status 1) on a failed read, an unexpected type id or a position outside
// the table.
PALVEX_API int ReadNativeOccurrenceRecord(RkNativeOccurrenceRecord& record, RkDeserialization& stream);
