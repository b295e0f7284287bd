#pragma once
// Switches the current sub-file write context of a legacy write for the
// time of one entity's write.

#include "base/RkPRCAllBase.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkSerializationWriteContext;
class SubFileTable;

// Without a legacy sub-file table in the context's file information the
// guard does nothing. The saved context is put back on every exit,
// exceptions included.
class PALVEX_API SubFileContextGuard {
public:
    explicit SubFileContextGuard(RkSerializationWriteContext& context) noexcept;
    ~SubFileContextGuard();
    SubFileContextGuard(const SubFileContextGuard&) = delete;
    SubFileContextGuard& operator=(const SubFileContextGuard&) = delete;

    // The sub-file context in which the entity is written becomes current;
    // an entity no sub-file holds changes nothing.
    void Activate(RkgCountedPtr<RkPRCAllBase> entity);

private:
    SubFileTable* table = nullptr;
    RkSerializationWriteContext* saved = nullptr;
};
