/*
 * Remembers the sub-file table's current write context at construction, lets Activate swap in
 * another, and restores the remembered one at destruction, so nested guards must end in reverse
 * order.
 */
#include "serialization/product/SubFileContextGuard.h"

#include "streaming/RkSerializationWriteContext.h"
#include "streaming/SubFileTable.h"

SubFileContextGuard::SubFileContextGuard(RkSerializationWriteContext& context) noexcept
    : table(static_cast<SubFileTable*>(context.FileInfo().LegacySubFileTable)) {
    if (table != nullptr) {
        saved = table->CurrentWriteContext;
    }
}

SubFileContextGuard::~SubFileContextGuard() {
    if (table != nullptr) {
        table->CurrentWriteContext = saved;
    }
}

void SubFileContextGuard::Activate(RkgCountedPtr<RkPRCAllBase> entity) {
    if (table == nullptr) {
        return;
    }
    // A second call leaves the saved context alone, so the destructor still goes back to the one
    // found at construction.
    if (RkSerializationWriteContext* const found = table->FindSubFileContext(entity)) {
        table->CurrentWriteContext = found;
    }
}
