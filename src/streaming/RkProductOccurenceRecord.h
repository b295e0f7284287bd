#pragma once
// What a file structure's writer knows of one product occurrence or part
// definition: the occurrence (for a part definition, the one that first
// reached it), the write settings its writers use, where its prototype, part
// and external data are written, the positions of its sons, and whether it
// is a root of the model.

#include <cstdint>

#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkSerializationSubFileInformation.h"

class RkModelFile;
class RkSerializationWriteContext;

class PALVEX_API RkProductOccurenceRecord {
public:
    static constexpr std::uint32_t kSettingsCount = 7;

    // Settings 0.0 but the unit factor, tree scale and current scale (1.0).
    RkProductOccurenceRecord() = default;
    explicit RkProductOccurenceRecord(RkProductOccurence* occurrence) : Occurrence(occurrence) {}
    RkProductOccurenceRecord(const RkProductOccurenceRecord& other) = default;
    RkProductOccurenceRecord& operator=(const RkProductOccurenceRecord& other) = default;
    ~RkProductOccurenceRecord();

    RkgCountedPtr<RkProductOccurence> Occurrence;
    double WriteSettings[kSettingsCount] = {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0};
    RkSerializationSubFileInformation PrototypeReference;
    RkSerializationSubFileInformation PartReference;
    RkSerializationSubFileInformation ExternalDataReference;
    RkgArray<std::uint32_t> SonIndices;
    std::uint8_t RootFlag = 0;
};

// Sets the root flag when the record's occurrence is one of the model's root
// occurrences at a flagged root position; clears it otherwise.
PALVEX_API void MarkRootOccurrenceRecord(RkProductOccurenceRecord& record, RkModelFile& model);
PALVEX_API bool IsRootOccurrenceRecord(const RkProductOccurenceRecord& record);
// The part definition of the record's occurrence prepares itself with the
// record as the context's current product record.
PALVEX_API void PrepareRecordPartDefinition(RkProductOccurenceRecord& record, RkSerializationWriteContext& context);
// The record's occurrence prepares itself with the record current.
PALVEX_API void PrepareRecordOccurrence(RkProductOccurenceRecord& record, RkSerializationWriteContext& context);
