// The sub-file a legacy stream is writing, as its sub-file table names it.

#include "streaming/RkSerializationWriteContext.h"
#include "streaming/SubFileTable.h"

namespace {

// Finds the context a legacy stream is currently writing through the table pointer in the file
// info, falling back to the asking context when there is no table or no current context.
const SubFileTable* LegacyTableOf(const RkSerializationFileInfo& info) noexcept {
    return static_cast<const SubFileTable*>(info.LegacySubFileTable);
}

}  // namespace

RkSerializationWriteContext* RkSerializationWriteContext::GetLegacySubFileContext() noexcept {
    const SubFileTable* table = LegacyTableOf(fileInfo);
    if (table != nullptr && table->CurrentWriteContext != nullptr) {
        return table->CurrentWriteContext;
    }
    return this;
}

std::int32_t RkSerializationWriteContext::GetLegacySubFileIndex() const noexcept {
    const SubFileTable* table = LegacyTableOf(fileInfo);
    // -1 covers three cases: no table, no current context, or this context being the current one.
    if (table == nullptr || table->CurrentWriteContext == nullptr || table->CurrentWriteContext == this) {
        return -1;
    }
    return table->WriteContexts.Find(table->CurrentWriteContext);
}
