// The own format of the 3D transformations and of coordinate systems: a
// Cartesian transformation as its placement, mirror flag and scale, a general
// one as its matrix, a coordinate system as its item base content and its
// transformation record; streams below 3101 may also name a parent system.

#include <cstdint>

#include "base/RkTypeIds.h"
#include "base/util/ThreadNestingScope.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCoordinateSystemEntries.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/RkTransformationMatrixCoding.h"

namespace {

// Below this version a Cartesian transformation opens with an item base content.
constexpr std::uint32_t kItemContentBeforePlacementVersion = 6174;
// From this version the second and third scale factors follow the first.
constexpr std::uint32_t kThreeScaleFactorsVersion = 6300;
// Below this version a coordinate system may carry a parent.
constexpr std::uint32_t kParentSystemVersion = 3101;
// How deep parent systems written inline may nest.
constexpr std::uint32_t kMaxSystemDepth = 64;

// The nesting of coordinate-system reads: a parent written inline is read
// through the same entry, so a runaway chain stops here.
struct SystemReads {};

// The session's entry for `system`, equal within the item tolerance; null
// (status 2) when it cannot be entered.
RkCoordinateSystem* EnterInSession(RkDeserialization& stream, RkCoordinateSystem* system) {
    RkCoordinateSystem* entry = nullptr;
    palvex::detail::GuardAllocation(stream, [&] {
        entry = palvex::detail::SessionCoordinateSystemEntry(system, palvex::detail::kCoordinateSystemTolerance);
        return true;
    });
    return entry;
}

// A copy of `local` (its item part, the transformation shared) moved by the
// full transformation of `parent`; null when the parent's chain has none.
RkgCountedPtr<RkCoordinateSystem> PlacedInParent(const RkCoordinateSystem& local, const RkCoordinateSystem& parent) {
    const RkgCountedPtr<RkTransformation3d> full(parent.GetTransformation());
    if (!full) {
        return {};
    }
    RkgCountedPtr<RkCoordinateSystem> copy(new RkCoordinateSystem(local));
    copy->Transform(*full.Get());
    return copy;
}

// The parent part of a stream below 3101: the session entry the system's
// local coordinate system becomes. 1, or 0 with the input status set.
std::uint32_t ReadParentSystem(RkCoordinateSystem& system, RkDeserialization& stream) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (present == 0) {
        return 1;
    }
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    RkgCountedPtr<RkCoordinateSystem> parent;
    if (index == -1) {
        parent = new RkCoordinateSystem();
        if (parent->Deserialize(stream) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    } else {
        RkCoordinateSystem* const entry =
            index >= 0 ? palvex::detail::SessionCoordinateSystemAt(static_cast<std::uint32_t>(index)) : nullptr;
        if (entry == nullptr) {
            return PALVEX_READ_DAMAGED(stream);
        }
        parent = entry;
    }
    RkgCountedPtr<RkCoordinateSystem> placed = parent;
    if (const RkCoordinateSystem* const local = system.GetCoordinateSystem(); local != nullptr) {
        placed = PlacedInParent(*local, *parent.Get());
        if (!placed) {
            // The parent's chain comes back to itself.
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    RkCoordinateSystem* const entry = EnterInSession(stream, placed.Get());
    if (entry == nullptr) {
        return PALVEX_TRACE_READ();
    }
    system.SetCoordinateSystem(entry);
    return 1;
}

}  // namespace

// ---- RkTransformation3d: nothing of its own.

void RkTransformation3d::Serialize(RkSerialization& /*stream*/) {}

std::uint32_t RkTransformation3d::Deserialize(RkDeserialization& /*stream*/) { return 1; }

void RkTransformation3d::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

std::uint32_t RkTransformation3d::SerializeContent(RkSerialization& /*stream*/) const { return 1; }

// ---- RkCartesianTransformation3d

void RkCartesianTransformation3d::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkCartesianTransformation3dType);
    SerializeContent(stream);
}

std::uint32_t RkCartesianTransformation3d::SerializeContent(RkSerialization& stream) const {
    const std::uint32_t version = stream.GetVersion();
    if (version < kItemContentBeforePlacementVersion) {
        // The readers of those versions take an item base content first, as
        // one of an item of their own, which the entity numbering counts.
        const RkgCountedPtr<RkCoordinateSystem> empty(new RkCoordinateSystem());
        empty->SerializeItemData(stream);
    }
    placement.Serialize(stream);
    stream.WriteBool(IsMirror() ? 1 : 0);
    stream.WriteDouble(scale[0]);
    if (version >= kThreeScaleFactorsVersion) {
        stream.WriteDouble(scale[1]);
        stream.WriteDouble(scale[2]);
    }
    return 1;
}

std::uint32_t RkCartesianTransformation3d::Deserialize(RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (version < kItemContentBeforePlacementVersion) {
        // What it holds stands for nothing of the transformation.
        const RkgCountedPtr<RkCoordinateSystem> dropped(new RkCoordinateSystem());
        if (dropped->RkRepresentationItem::Deserialize(stream) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    RkgAxis2Placement read;
    std::uint8_t mirror = 0;
    double factors[3] = {1.0, 1.0, 1.0};
    if (read.Deserialize(stream) == 0 || stream.ReadBool(mirror) == 0 || stream.ReadDouble(factors[0]) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version >= kThreeScaleFactorsVersion) {
        if (stream.ReadDouble(factors[1]) == 0 || stream.ReadDouble(factors[2]) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    } else {
        factors[1] = factors[2] = factors[0];
    }
    placement = read;
    scale[0] = factors[0];
    scale[1] = factors[1];
    scale[2] = factors[2];
    if (mirror != 0) {
        behaviour |= kRkTransformMirror;
    }
    UpdateBehaviourFromPlacement();
    UpdateBehaviourFromScale();
    DiscardInverse();
    return 1;
}

void RkCartesianTransformation3d::PrepareSerialize(RkSerializationWriteContext& context) { PrepareWritePRC(context); }

// ---- RkGeneralTransformation3d

void RkGeneralTransformation3d::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkGeneralTransformation3dType);
    SerializeContent(stream);
}

std::uint32_t RkGeneralTransformation3d::SerializeContent(RkSerialization& stream) const {
    // A matrix without a behaviour-byte form (an axis of no length) fails
    // the write visibly rather than leave a record no reader can take.
    if (WriteTransformationMatrix(matrix, stream, false) == 0) {
        if (stream.GetOutput() != nullptr) {
            stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
        }
        return 0;
    }
    return 1;
}

std::uint32_t RkGeneralTransformation3d::Deserialize(RkDeserialization& stream) {
    RkMatrix read;
    if (ReadTransformationMatrix(read, stream, false, false, false) == 0) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    matrix = read;
    DiscardInverse();
    return 1;
}

void RkGeneralTransformation3d::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

// ---- RkCoordinateSystem

void RkCoordinateSystem::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkCoordinateSystemType);
    SerializeContent(stream);
}

std::uint32_t RkCoordinateSystem::SerializeContent(RkSerialization& stream) {
    SerializeItemData(stream);
    RkTransformation3d* const own = GetOwnTransformation();
    stream.WriteBoolean(own != nullptr ? 1 : 0);
    if (own != nullptr) {
        own->Serialize(stream);
    }
    if (stream.GetVersion() < kParentSystemVersion) {
        // The parent is already folded into the item's own system.
        stream.WriteBoolean(0);
    }
    return 1;
}

std::uint32_t RkCoordinateSystem::Deserialize(RkDeserialization& stream) {
    const palvex::detail::ThreadNestingScope<SystemReads> depth;
    if (depth.Depth() > kMaxSystemDepth) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (RkRepresentationItem::Deserialize(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (has != 0) {
        // The writer writes the transformation's type id at every version.
        std::uint32_t type = 0;
        if (stream.ReadTypeId(type) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        RkgCountedPtr<RkTransformation3d> read;
        if (type == kRkCartesianTransformation3dType) {
            read = new RkCartesianTransformation3d();
        } else if (type == kRkGeneralTransformation3dType) {
            read = new RkGeneralTransformation3d();
        } else {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (read->Deserialize(stream) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        SetOwnTransformation(read.Get());
    }
    if (stream.GetVersion() >= kParentSystemVersion) {
        return 1;
    }
    return ReadParentSystem(*this, stream);
}

void RkCoordinateSystem::PrepareSerialize(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareSerialize(context);
    if (RkTransformation3d* const own = GetOwnTransformation(); own != nullptr) {
        own->PrepareSerialize(context);
    }
}
