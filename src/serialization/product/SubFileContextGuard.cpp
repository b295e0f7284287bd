#include "serialization/product/SubFileContextGuard.h"

#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/core/SubFileTable.h"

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
    if (RkSerializationWriteContext* const found = table->FindSubFileContext(entity)) {
        table->CurrentWriteContext = found;
    }
}
