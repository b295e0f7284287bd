#pragma once
// The toolkit's memory pool: the object a context hands to its allocations.

#include <cstdint>

#include "iw/core/IwObject.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwMemPool : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = 11002;

    explicit IwMemPool(IwContext* madeIn) noexcept : IwObject(madeIn) {}
    ~IwMemPool() override;

    // 11002; a kind of IwObject too.
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
};
