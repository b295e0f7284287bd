#pragma once
// The representation item that places others. Its own transformation maps its
// local coordinates into its parent's; the parent is the item's own
// coordinate system, so systems form chains.
// Members on other floors (see docs/layout.md): serialization/items.

#include <cstdint>

#include "geometry/RkMatrix.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

// Shares its transformation with its copies; Transform combines in place only
// while this system is the transformation's single holder.
class PALVEX_API RkCoordinateSystem : public RkRepresentationItem {
public:
    // No transformation: the identity.
    RkCoordinateSystem() noexcept = default;
    // Adopts the transformation (null: none).
    explicit RkCoordinateSystem(RkTransformation3d* transformation);
    // The item part as the item's copy constructor gives it, the
    // transformation shared.
    RkCoordinateSystem(const RkCoordinateSystem& other) = default;
    RkCoordinateSystem& operator=(const RkCoordinateSystem&) = delete;
    ~RkCoordinateSystem() override;
    // Forwards to the CoordinateSystem writer entry.
    std::uint32_t Write(void* argument) override;

    RKG_KIND(RkRepresentationItem);
    // 240.
    std::uint32_t GetPRCType() const override;
    // The base content, the own transformation (an identity one for none),
    // the user data.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // A code 0 reads as no transformation.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The item preparation, then the transformation's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Own format: type id 1000062, then the content.
    void Serialize(RkSerialization& stream) override;
    // The content. A Cartesian (1000061) or general (1000575) transformation
    // is read by its type id; below 3101 a parent folds into the local
    // system, which ends as the session entry. 1, or 0 with the input status
    // set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // The item base content, Boolean has-transformation, the transformation's
    // record; below 3101 a Boolean false for no parent. 1.
    std::uint32_t SerializeContent(RkSerialization& stream);

    // Places the own transformation after t (t applied first); the parent is
    // not changed. Always 0.
    std::uint32_t Transform(const RkTransformation3d& transformation) override;
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;

    // A new transformation (count 0) along the chain to the topmost parent;
    // null when the chain comes back to a system already on it. Nothing is
    // cached: each call composes anew.
    RkTransformation3d* GetTransformation() const;
    // The effective transformation's matrix; raises RkStrongAssertFailed when
    // there is none.
    std::uint32_t GetMatrix(RkMatrix& matrix) const;

    // Same object, or the same record presence (and record) and effective
    // transformations equal within the tolerance.
    static bool IsEqual(const RkCoordinateSystem& a, const RkCoordinateSystem& b, double tolerance);

    // The own transformation, null for the identity.
    RkTransformation3d* GetOwnTransformation() const noexcept { return transformation.GetPointer(); }
    void SetOwnTransformation(RkTransformation3d* newTransformation) { transformation = newTransformation; }

private:
    RkgCountedPtr<RkTransformation3d> transformation;
};
