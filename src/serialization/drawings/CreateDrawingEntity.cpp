/*
 * Reads a type id, creates the drawing entity of that class and lets it read its own content. Type
 * id 0 is a valid answer meaning no entity. A failure before the entity's own read is reported
 * with a status that tells an unreadable or unknown id from an entity that couldn't be made.
 */
#include "serialization/drawings/CreateDrawingEntity.h"

#include "rkgeom/curves/RkgGeometry.h"
#include "streaming/RkDeserialization.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/drawing/RkDrwFilledArea.h"
#include "visual/drawing/RkDrwPicture.h"
#include "visual/drawing/RkDrwVertices.h"

namespace {

constexpr std::uint32_t kCurveType = 1000165;
constexpr std::uint32_t kVerticesType = 1000166;
constexpr std::uint32_t kPictureType = 1000167;
constexpr std::uint32_t kFilledAreaType = 1000168;
constexpr std::uint32_t kCurve3DType = 1000170;

// The entity of a listed type id; null when it cannot be made (the class
// operators answer null rather than throw). `listed` is
// false for any other id.
RkDrwEntity* Make(std::uint32_t type, bool& listed) {
    listed = true;
    switch (type) {
    case kCurveType: {
        RkDrwCurve* curve = nullptr;
        // The Create functions answer 0 on success, and the pointer is used only then.
        return RkDrwCurve::Create(nullptr, curve) == 0 ? curve : nullptr;
    }
    case kVerticesType: {
        RkDrwVertices* vertices = nullptr;
        return RkDrwVertices::Create(vertices) == 0 ? vertices : nullptr;
    }
    case kPictureType:
        return new RkDrwPicture;
    case kFilledAreaType:
        return new RkDrwFilledArea;
    case kCurve3DType: {
        RkDrwCurve3D* curve = nullptr;
        return RkDrwCurve3D::Create(nullptr, nullptr, curve) == 0 ? curve : nullptr;
    }
    default:
        listed = false;
        return nullptr;
    }
}

}  // namespace

std::uint32_t CreateDrawingEntity(RkDeserialization& stream, RkgCountedPtr<RkDrwEntity>& out) {
    out = nullptr;
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        stream.Fail(1);
        return 0;
    }
    // Succeeds with `out` left null, so callers must test `out` as well as the answer.
    if (type == 0) {
        return 1;
    }
    bool listed = false;
    RkDrwEntity* const entity = Make(type, listed);
    if (entity == nullptr) {
        // Null alone is ambiguous, so `listed` decides: a known id whose creation failed gives 2,
        // an id outside the switch gives 1.
        stream.Fail(listed ? 2 : 1);
        return 0;
    }
    // The counted pointer takes the entity before it reads, so it has an owner during the read and
    // is not lost when the read fails.
    out = entity;
    return entity->Deserialize(stream);
}
