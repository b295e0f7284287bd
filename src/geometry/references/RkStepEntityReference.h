#pragma once
// The PRC entity reference: a counted reference to an entity, with the local
// coordinate system in which the entity is seen.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkStep.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkCoordinateSystem;
class RkTransformation3d;

// The coordinate system is not counted: it is null or an entry of the
// session's coordinate-system table, which keeps it alive. A reference is no
// chain; callers that want one follow RkLinkedItem::GetFinalTarget.
class PALVEX_API RkStepEntityReference : public RkStep {
public:
    // No entity, no coordinate system.
    RkStepEntityReference() noexcept = default;
    // References the entity (counted).
    explicit RkStepEntityReference(RkPRCAllBase* entity) noexcept;
    // The RkStep part, the entity shared (one more reference), the same
    // coordinate system.
    RkStepEntityReference(const RkStepEntityReference& other);
    RkStepEntityReference& operator=(const RkStepEntityReference&) = delete;
    // Releases the entity, then the RkStep part.
    ~RkStepEntityReference() override;

    // Slot 1: 1000903; slot 2: 1000903, 1000041, 1000040.
    RKG_KIND(RkStep);
    // Slot 4: 203.
    std::uint32_t GetPRCType() const override;
    // Type 203, the content, then the kept bit array or an empty block.
    void WritePRC(RkSerialization& stream) override;
    // The RkStep part, the registration, the coordinate system and a target
    // on a topological item.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The content, then the user data kept as bits in every mode. 1, or 0
    // with the input status set; what was read stays.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The RkStep base content, the coordinate-system number, the target.
    std::uint32_t WriteContent(RkSerialization& stream);
    // What WriteContent wrote, then the schema data of 203; a target that is
    // no RkStep is damage.
    std::uint32_t ReadContent(RkDeserialization& stream);
    // Own format. Preparation: the base's, the registration, and the
    // referenced entity enters the referenced objects (a topology reference
    // is prepared instead, as it travels inline).
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Type id 1000903, then the content.
    void Serialize(RkSerialization& stream) override;
    // The content: 1, or 0 with the input status set. An index naming no
    // RkStep reads as no entity; -1 leaves the entity unchanged.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The base block, has-entity; then a topology reference inline (type id
    // and record) or the entity's write index (-1 without one).
    std::uint32_t SerializeContent(RkSerialization& stream);

    RkPRCAllBase* GetReferencedEntity() const noexcept { return referencedEntity.GetPointer(); }
    // The new entity gains a reference, the old one loses one (deleted at 0).
    void SetReferencedEntity(RkPRCAllBase* entity);
    // Empties the reference by one decrement and never deletes: the entity
    // may be the very object being destroyed or assigned.
    void ForgetReferencedEntity() noexcept;

    RkCoordinateSystem* GetCoordinateSystem() const noexcept { return coordinateSystem; }
    // Stores the pointer unchanged.
    void SetCoordinateSystem(RkCoordinateSystem* system) noexcept { coordinateSystem = system; }
    // Null for null or the identity; else the session table's entry equal to
    // the system (entered when new), shared with representation items.
    // Answers the pointer stored.
    RkCoordinateSystem* AssignCoordinateSystem(RkCoordinateSystem* system);

    // Slot 22: moves the reference to a coordinate system placed by the
    // transformation after its own. The identity answers 0 and changes
    // nothing; a failing system transform answers its status and keeps the
    // system.
    virtual std::uint32_t Transform(const RkTransformation3d& transformation);

private:
    RkgCountedPtr<RkPRCAllBase> referencedEntity;
    RkCoordinateSystem* coordinateSystem = nullptr;
};
