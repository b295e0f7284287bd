#pragma once
// Where the text of a text markup is placed. Only the 3D kind carries data:
// an origin and the two directions of the text's plane.
// Members on other floors (see docs/layout.md): RkMarkupTextPosition in serialization/markup; RkMarkupTextPosition3d
//   in serialization/markup.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkMarkupTextPosition : public RkMemoryManageableObject {
public:
    RkMarkupTextPosition() noexcept = default;
    RkMarkupTextPosition(const RkMarkupTextPosition& other) = default;
    RkMarkupTextPosition& operator=(const RkMarkupTextPosition&) = delete;
    ~RkMarkupTextPosition() override;

    // Own format. The base kind writes nothing (1) and cannot be read (0
    // with status 1); the 3D kind writes its kind flag and three points and
    // reads the points (its reader has taken the flag).
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Nothing to prepare.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

    // Whether the position is an RkMarkupTextPosition3d; false here.
    virtual bool Is3d() const;
    // A copy of the same kind (count 0); null when the allocation fails.
    virtual RkMarkupTextPosition* Clone() const;
};

// The owners of a text position keep its exact kind.
template <>
struct RkgOwnedCopy<RkMarkupTextPosition> {
    static RkMarkupTextPosition* Copy(const RkMarkupTextPosition& source) { return source.Clone(); }
};

class PALVEX_API RkMarkupTextPosition3d : public RkMarkupTextPosition {
public:
    // Origin (0, 0, 0), first direction (1, 0, 0), second direction (0, 0, 1).
    RkMarkupTextPosition3d() noexcept = default;
    RkMarkupTextPosition3d(const Point3& at, const Point3& first, const Point3& second) noexcept
        : origin(at), firstDirection(first), secondDirection(second) {}
    RkMarkupTextPosition3d(const RkMarkupTextPosition3d& other) = default;
    ~RkMarkupTextPosition3d() override;

    std::uint32_t Serialize(RkSerialization& stream) const override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    bool Is3d() const override;
    RkMarkupTextPosition* Clone() const override;
    virtual const Point3& GetOrigin() const;
    virtual const Point3& GetFirstDirection() const;
    virtual const Point3& GetSecondDirection() const;

    Point3 origin;
    Point3 firstDirection{1.0, 0.0, 0.0};
    Point3 secondDirection{0.0, 0.0, 1.0};
};

namespace palvex::detail {
// A new copy of the position of the same kind for a markup copy; null for
// null. Raises RkStrongAssertFailed when the copy cannot be made, so that
// the markup's clone fails as a whole instead of losing its placement.
PALVEX_API RkMarkupTextPosition* CopyTextPosition(const RkMarkupTextPosition* source);
}  // namespace palvex::detail
