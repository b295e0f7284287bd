#pragma once
// The triangulation a poly face keeps once it is triangulated: triangles,
// strips and fans over the same pool as the face. Counted, shared by the
// copies of the face.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"

class PALVEX_API RkBaseTessDataTriangulated : public RkMemoryManageableObject {
public:
    RkBaseTessDataTriangulated() noexcept = default;
    ~RkBaseTessDataTriangulated() override;

    // All false here.
    virtual bool HasEntities() const;
    virtual bool IsWithNormals() const;
    virtual bool IsWithOneNormal() const;
};

// Held by RkPolyFace.
class PALVEX_API RkTessDataTriangulated : public RkBaseTessDataTriangulated {
public:
    RkTessDataTriangulated() noexcept = default;
    // Fans, then strips, then triangles.
    ~RkTessDataTriangulated() override;

    // At least one triangle, strip or fan.
    bool HasEntities() const override;
    bool IsWithNormals() const override;
    bool IsWithOneNormal() const override;

    RkgArray<TriangleIndices> Triangles;
    RkgArray<RkTriangleStripe> Strips;
    RkgArray<RkTriangleFan> Fans;

    // Entity count.
    // Triangles, strips and fans together.
    std::uint64_t GetNumberOfEntities() const noexcept {
        return std::uint64_t{Triangles.size} + Strips.size + Fans.size;
    }
};

// Held by RkPolyFaceNoNormal.
class PALVEX_API RkTessDataTriangulatedNoNormal : public RkBaseTessDataTriangulated {
public:
    RkTessDataTriangulatedNoNormal() noexcept = default;
    ~RkTessDataTriangulatedNoNormal() override;

    bool HasEntities() const override;
    bool IsWithNormals() const override;
    bool IsWithOneNormal() const override;

    RkgArray<TriangleOneNormal> Triangles;
    RkgArray<RkTriangleStripeNoNormal> Strips;
    RkgArray<RkTriangleFanNoNormal> Fans;

    // Entity count.
    // Triangles, strips and fans together.
    std::uint64_t GetNumberOfEntities() const noexcept {
        return std::uint64_t{Triangles.size} + Strips.size + Fans.size;
    }
};
