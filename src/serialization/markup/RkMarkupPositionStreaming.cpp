// The own-format records of markup positions and their creating reader.
//
// From second version 7318 a position's record starts with its type id;
// below it only a kind flag (true: 3D) tells the reader which class to make,
// so a writer of those versions writes every position in the form of the
// class its reader will make, and the rest of the stream stays aligned.

#include <cmath>

#include "base/RkTypeIds.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupPosition.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkPrcReferences.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

// From this second version a position starts with its type id.
constexpr std::uint32_t kTypedPositionSecondVersion = 7318;
// From this second version a reference position carries its offset.
constexpr std::uint32_t kReferenceOffsetSecondVersion = 8227;
// Below this version a plane travels as its placement; from it in the
// geometry's own form, and from the next in its PRC form.
constexpr std::uint32_t kPlaneGeometryVersion = 4028;
constexpr std::uint32_t kPlanePrcFormVersion = 6300;
// From this version a 2D position on a plane carries its normal offset.
constexpr std::uint32_t kNormalOffsetVersion = 4071;

// The record of a 2D position: plane coordinates, then the plane behind a
// presence flag and, from 4071, the normal offset.
void WritePlaneRecord(RkSerialization& stream, double u, double v, const RkgPlane* plane, double offset) {
    stream.WriteDouble(u);
    stream.WriteDouble(v);
    stream.WriteBoolean(plane != nullptr ? 1 : 0);
    if (plane == nullptr) {
        return;
    }
    const std::uint32_t version = stream.GetVersion();
    if (version < kPlaneGeometryVersion) {
        const RkgAxis2Placement* const placement = plane->GetPlacement();
        (placement != nullptr ? *placement : RkgAxis2Placement()).Serialize(stream);
    } else if (version < kPlanePrcFormVersion) {
        plane->Serialize(stream);
    } else {
        plane->SerializePRC(stream);
    }
    if (version >= kNormalOffsetVersion) {
        stream.WriteDouble(offset);
    }
}

void WritePointRecord(RkSerialization& stream, const Point3& point) { point.Serialize(stream); }

// A position of a class the reader of the older versions cannot make, in the
// form of the one it will make: on a plane as a 2D position, else as a 3D
// one at its evaluated point, the origin when it has none.
void WriteUntypedForm(RkSerialization& stream, RkMarkupPosition& position) {
    RkgPlane* plane = nullptr;
    const double* coordinates = nullptr;
    double offset = 0.0;
    Point3 point;
    bool located = false;
    try {
        plane = position.GetPlane();
        if (plane != nullptr) {
            coordinates = position.GetPlaneCoordinates();
            offset = position.GetNormalOffset();
        } else {
            located = position.GetPoint3d(point) == 0;
        }
    } catch (const RkStrongAssertFailed&) {
        // A reference without its item evaluates to nothing.
        plane = nullptr;
        located = false;
    }
    stream.WriteBool(plane == nullptr ? 1 : 0);
    if (plane != nullptr) {
        WritePlaneRecord(stream, coordinates != nullptr ? coordinates[0] : 0.0,
                         coordinates != nullptr ? coordinates[1] : 0.0, plane, offset);
    } else {
        WritePointRecord(stream, located ? point : Point3());
    }
}

// Every axis of the frame finite and of some length: a plane made of a
// placement whose X and Y are parallel has none for its normal, and could not
// be written and read back.
bool UsableFrame(const RkgAxis2Placement& placement) {
    for (const Point3* axis : {&placement.GetXDirection(), &placement.GetYDirection(), &placement.GetZDirection()}) {
        const double squared = axis->x * axis->x + axis->y * axis->y + axis->z * axis->z;
        if (!std::isfinite(squared) || !(squared > 0.0)) {
            return false;
        }
    }
    return true;
}

bool Typed(const RkSerialization& stream) { return stream.GetSecondVersion() >= kTypedPositionSecondVersion; }

template <class Position>
std::uint32_t CreatePosition(RkDeserialization& stream, RkgCountedPtr<RkMarkupPosition>& out) {
    out = new Position;
    if (!out) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return out->Deserialize(stream);
}

}  // namespace

// Base.

std::uint32_t RkMarkupPosition::Serialize(RkSerialization& /*stream*/) const { return 1; }

std::uint32_t RkMarkupPosition::Deserialize(RkDeserialization& /*stream*/) { return 1; }

void RkMarkupPosition::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}

// Point on a plane.

std::uint32_t RkMarkupPosition2d::Serialize(RkSerialization& stream) const {
    if (Typed(stream)) {
        stream.WriteTypeId(kRkMarkupPosition2dType);
    } else if (!plane) {
        // Its reader would take it for a 3D position.
        WriteUntypedForm(stream, const_cast<RkMarkupPosition2d&>(*this));
        return 1;
    } else {
        stream.WriteBool(0);
    }
    WritePlaneRecord(stream, coordinates[0], coordinates[1], plane.GetPointer(), normalOffset);
    return 1;
}

std::uint32_t RkMarkupPosition2d::Deserialize(RkDeserialization& stream) {
    if (RkMarkupPosition::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint32_t hasPlane = 0;
    if (stream.ReadDouble(coordinates[0]) == 0 || stream.ReadDouble(coordinates[1]) == 0 ||
        stream.ReadBoolean(hasPlane) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (hasPlane == 0) {
        return 1;
    }
    const std::uint32_t version = stream.GetVersion();
    RkgCountedPtr<RkgSurface> surface;
    if (version < kPlaneGeometryVersion) {
        RkgAxis2Placement placement;
        if (placement.Deserialize(stream) == 0 || MakePlane(placement, surface) != 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    } else {
        const std::uint32_t read = version < kPlanePrcFormVersion
                                       ? RkgDeserialization::DeserializeSurface(stream, surface)
                                       : RkgDeserialization::DeserializeSurface(stream, surface, 0);
        if (read == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    // Only a plane stands in this slot, whatever the version, and only one
    // with a whole frame.
    if (!surface || surface->GetType() != RkgTypePlane) {
        return PALVEX_READ_DAMAGED(stream);
    }
    const RkgAxis2Placement* const frame = static_cast<RkgPlane&>(*surface).GetPlacement();
    if (frame == nullptr || !UsableFrame(*frame)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    SetPlane(RkgCountedPtr<RkgPlane>(static_cast<RkgPlane*>(surface.GetPointer())));
    if (version >= kNormalOffsetVersion && stream.ReadDouble(normalOffset) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// Point in space.

std::uint32_t RkMarkupPosition3d::Serialize(RkSerialization& stream) const {
    if (Typed(stream)) {
        stream.WriteTypeId(kRkMarkupPosition3dType);
    } else {
        stream.WriteBool(1);
    }
    WritePointRecord(stream, point);
    return 1;
}

std::uint32_t RkMarkupPosition3d::Deserialize(RkDeserialization& stream) {
    if (RkMarkupPosition::Deserialize(stream) == 0) {
        return 0;
    }
    if (point.Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// Point on another markup's frame.

std::uint32_t RkMarkupPositionReference::Serialize(RkSerialization& stream) const {
    if (!Typed(stream)) {
        WriteUntypedForm(stream, const_cast<RkMarkupPositionReference&>(*this));
        return 1;
    }
    stream.WriteTypeId(kRkMarkupPositionReferenceType);
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    RkReferenceUniqueIdentifier reference;
    const bool located = linkedItem && context != nullptr &&
                         FindOwningFileStructure(*context, *linkedItem, reference) == 0 && reference.Index >= 0;
    stream.WriteBool(located ? 1 : 0);
    if (located) {
        reference.Write(stream);
    }
    if (stream.GetSecondVersion() >= kReferenceOffsetSecondVersion) {
        stream.WriteDouble(offset[0]);
        stream.WriteDouble(offset[1]);
    }
    return 1;
}

std::uint32_t RkMarkupPositionReference::Deserialize(RkDeserialization& stream) {
    if (RkMarkupPosition::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint8_t present = 0;
    if (stream.ReadBool(present) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (present != 0) {
        RkPRCAllBase* target = nullptr;
        const std::uint32_t read = ReadPrcReference(stream, nullptr, target);
        // A reference on a topological item is made by the read and held by
        // no one else: it goes with this holder unless it is kept.
        const RkgCountedPtr<RkPRCAllBase> held(target);
        if (read == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (target != nullptr && target->IsOfType(kRkMarkupLinkedItemType)) {
            SetLinkedItem(static_cast<RkMarkupLinkedItem*>(target));
        }
    }
    if (stream.GetThirdVersion() >= kReferenceOffsetSecondVersion &&
        (stream.ReadDouble(offset[0]) == 0 || stream.ReadDouble(offset[1]) == 0)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// Creating reader.

std::uint32_t ReadMarkupPosition(RkDeserialization& stream, RkgCountedPtr<RkMarkupPosition>& out) {
    out = nullptr;
    if (stream.GetThirdVersion() < kTypedPositionSecondVersion) {
        std::uint8_t is3d = 0;
        if (stream.ReadBool(is3d) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        return is3d != 0 ? CreatePosition<RkMarkupPosition3d>(stream, out)
                         : CreatePosition<RkMarkupPosition2d>(stream, out);
    }
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    switch (type) {
        case 0:
            return 1;
        case kRkMarkupPosition2dType:
            return CreatePosition<RkMarkupPosition2d>(stream, out);
        case kRkMarkupPosition3dType:
            return CreatePosition<RkMarkupPosition3d>(stream, out);
        case kRkMarkupPositionReferenceType:
            return CreatePosition<RkMarkupPositionReference>(stream, out);
        default:
            return PALVEX_READ_DAMAGED(stream);
    }
}
