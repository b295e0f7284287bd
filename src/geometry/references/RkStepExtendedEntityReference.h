#pragma once
// An entity reference with a second target: for markup linked items, the
// product occurrence in whose context the referenced entity is meant.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "geometry/references/RkStepEntityReference.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class PALVEX_API RkStepExtendedEntityReference : public RkStepEntityReference {
public:
    RkStepExtendedEntityReference() noexcept = default;
    // Both referenced (counted); either may be null.
    RkStepExtendedEntityReference(RkPRCAllBase* entity, RkPRCAllBase* secondTarget) noexcept;
    // The base copy and the second target shared.
    RkStepExtendedEntityReference(const RkStepExtendedEntityReference& other) = default;
    RkStepExtendedEntityReference& operator=(const RkStepExtendedEntityReference&) = delete;
    // Releases the second target, then the base.
    ~RkStepExtendedEntityReference() override;

    // Slot 1: 1000604; slot 2: 1000604, 1000903, 1000041, 1000040.
    RKG_KIND(RkStepEntityReference);
    // Slot 4: 0.
    std::uint32_t GetPRCType() const override;
    // WriteContent alone: no type code and no user data of its own.
    void WritePRC(RkSerialization& stream) override;
    // The base's content, then the second target, kept only when it is a
    // product occurrence. 1, or 0 with the input status set.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The base's content, then the second target.
    std::uint32_t WriteContent(RkSerialization& stream);
    // Own format: the base's preparation, then the second target enters the
    // referenced objects.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Type id 1000604, then the content.
    void Serialize(RkSerialization& stream) override;
    // An index naming no occurrence reads as no second target.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The base's content, has-occurrence, the occurrence's write index.
    std::uint32_t SerializeContent(RkSerialization& stream);

    RkPRCAllBase* GetSecondTarget() const noexcept { return secondTarget.GetPointer(); }
    void SetSecondTarget(RkPRCAllBase* target) { secondTarget = target; }

private:
    RkgCountedPtr<RkPRCAllBase> secondTarget;
};
