#pragma once
// Where a product occurrence or part definition is written: the context of
// its file structure and its position in that context's records. While a
// sub-file split runs, every visited object carries one.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserializationContext;
class RkSerializationWriteContext;

class PALVEX_API RkSerializationSubFileInformation : public RkMemoryManageableObject {
public:
    static constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

    RkSerializationSubFileInformation() noexcept = default;
    RkSerializationSubFileInformation(RkSerializationWriteContext* context, RkDeserializationContext* readContext,
                                      std::uint32_t index) noexcept
        : WriteContext(context), ReadContext(readContext), Index(index) {}
    RkSerializationSubFileInformation(const RkSerializationSubFileInformation& other) = default;
    RkSerializationSubFileInformation& operator=(const RkSerializationSubFileInformation& other) = default;
    ~RkSerializationSubFileInformation() override;

    // Not owned.
    RkSerializationWriteContext* WriteContext = nullptr;
    RkDeserializationContext* ReadContext = nullptr;
    std::uint32_t Index = kNoIndex;
};

// Attaches a copy of the information under key 10150 (replacing the one
// attached before).
PALVEX_API void AttachSubFileInformation(RkgObjectWithAdditionalData* object,
                                         const RkSerializationSubFileInformation& information);
// The information attached, null when there is none.
PALVEX_API RkSerializationSubFileInformation* GetSubFileInformation(const RkgObjectWithAdditionalData* object);
PALVEX_API void RemoveSubFileInformation(RkgObjectWithAdditionalData* object);
