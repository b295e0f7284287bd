#pragma once
// Leaf primitives without a parametric shape of their own: one holding an
// exact B-rep model, a placeholder for a primitive the source system could
// not express, and a placeholder carrying a feature type.
// Members on other floors (see docs/layout.md): RkBrepPrimitive in serialization/legacy; RkNotSupportedPrimitive in
//   serialization/legacy; RkPrimitiveWithFeatureType in serialization/legacy.

#include <cstdint>

#include "base/RkString.h"
#include "geometry/RkBrepModel.h"
#include "legacy/csg/CsgMembers.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class PALVEX_API RkBrepPrimitive : public RkCsgPrimitive {
public:
    RkBrepPrimitive() noexcept = default;
    // The primitive part and a copy of the model, owned by the copy.
    RkBrepPrimitive(const RkBrepPrimitive& other);

    // 1000118, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkBrepPrimitive, RkCsgPrimitive);
    // Places the model in a coordinate system made of a copy of t (none for
    // an identity), replacing the one it had. Without a model nothing moves.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    // Slot 40, in any mode: a deep copy of the model named "Brep element",
    // placed by the primitive's transformation after the model's own system;
    // the model is left as it is. 200 with nothing made without a model
    // (extraction, legacy/extraction).
    PALVEX_CSG_EXTRACT();

    // The primitive content, whether a model follows, and its record; the
    // model read must be a B-rep model.
    PALVEX_CSG_STREAM();
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // Owned; a model held elsewhere is copied in.
    RkgOwnedPtr<RkBrepModel> BrepModel;
};

class PALVEX_API RkNotSupportedPrimitive : public RkCsgPrimitive {
public:
    // Copy: the text is shared.
    PALVEX_CSG_COPYABLE(RkNotSupportedPrimitive);

    // 1000121, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkNotSupportedPrimitive, RkCsgPrimitive);

    // The primitive content, then the text.
    PALVEX_CSG_STREAM();

    // What the source system said of the primitive.
    RkString Text;
};

class PALVEX_API RkPrimitiveWithFeatureType : public RkCsgPrimitive {
public:
    // Copy: FeatureType copied, Reference shared.
    PALVEX_CSG_COPYABLE(RkPrimitiveWithFeatureType);

    // 1000203, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkPrimitiveWithFeatureType, RkCsgPrimitive);

    // The primitive content, then the feature type; Reference is not written.
    PALVEX_CSG_STREAM();

    // A feature type code, stored unchanged.
    std::uint32_t FeatureType = 1000121;
    // Never set inside the library.
    RkgCountedPtr<RkgCountedObject> Reference;
};
