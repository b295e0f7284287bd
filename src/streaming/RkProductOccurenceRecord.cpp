/*
 * Fills in and uses the writer's record of one product occurrence: it finds out whether the
 * occurrence is a flagged root and runs the write preparation of the occurrence or its part with
 * the record current.
 */
#include "streaming/RkProductOccurenceRecord.h"

#include "model/RkModelFile.h"
#include "streaming/RkSerializationWriteContext.h"

RkProductOccurenceRecord::~RkProductOccurenceRecord() = default;

void MarkRootOccurrenceRecord(RkProductOccurenceRecord& record, RkModelFile& model) {
    record.RootFlag = 0;
    const RkProductOccurenceList& roots = model.ProductOccurences();
    const RkgArray<std::uint32_t>& flagged = model.FlaggedRootPositions();
    // The same occurrence may stand at several root positions, so an unflagged match does not end
    // the search: flagged at 2 only, an occurrence at 0 and 2 still gets 1.
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        if (roots.data[i].GetPointer() == record.Occurrence.GetPointer() &&
            flagged.Find(i) >= 0) {
            record.RootFlag = 1;
            return;
        }
    }
}

bool IsRootOccurrenceRecord(const RkProductOccurenceRecord& record) { return record.RootFlag != 0; }

void PrepareRecordPartDefinition(RkProductOccurenceRecord& record, RkSerializationWriteContext& context) {
    RkProductOccurence* occurrence = record.Occurrence.GetPointer();
    RkPartDefinition* part = occurrence != nullptr ? occurrence->GetPartDefinition() : nullptr;
    if (part == nullptr) {
        return;
    }
    // Must outlive the prepare call below, which finds the record through the context.
    const CurrentRecordsGuard scope(context, &record);
    part->PrepareWritePRC(context);
}

void PrepareRecordOccurrence(RkProductOccurenceRecord& record, RkSerializationWriteContext& context) {
    RkProductOccurence* occurrence = record.Occurrence.GetPointer();
    if (occurrence == nullptr) {
        return;
    }
    const CurrentRecordsGuard scope(context, &record);
    occurrence->PrepareWritePRC(context);
}
