// The own format of the legacy faceted item: the item base content, the
// scale flag older writers could clear, and the poly data, which the read
// turns into the item's stored tessellation.

#include <cstdint>
#include <new>

#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCoordinateSystemEntries.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/RkOldPolyBrep.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/tessellation/PolyBrepPoolFit.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"

namespace {

// Below this version a legacy flag comes first, written 0 and ignored.
constexpr std::uint32_t kLegacyFlagVersion = 4190;

std::uint32_t Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

// The item's placement scaled by `factor`, as a session entry: the system it
// had stays as it is for the items sharing it. Only a Cartesian
// transformation has a scale to take it; an item without a system is placed
// by the identity. A system whose placement cannot be composed (one chained
// into itself) has none to scale: damage. 1, or 0 with the status set (2 when memory ran out).
std::uint32_t ApplyLegacyScale(RkOldPolyBrep& item, double factor, RkDeserialization& stream) {
    try {
        RkgCountedPtr<RkTransformation3d> transformation;
        if (const RkCoordinateSystem* const system = item.GetCoordinateSystem(); system != nullptr) {
            // A copy, composed along the chain: the old system keeps its own.
            transformation = system->GetTransformation();
            if (!transformation) {
                return Failed(stream);
            }
        } else {
            transformation = new RkCartesianTransformation3d();
        }
        if (transformation->IsOfType(kRkCartesianTransformation3dType)) {
            auto& cartesian = static_cast<RkCartesianTransformation3d&>(*transformation);
            double scale = 1.0;
            cartesian.GetUniformScale(scale);
            cartesian.SetUniformScale(scale * factor);
        }
        const RkgCountedPtr<RkCoordinateSystem> scaled(new RkCoordinateSystem(transformation.GetPointer()));
        item.SetCoordinateSystem(
            palvex::detail::SessionCoordinateSystemEntry(scaled.GetPointer(), palvex::detail::kCoordinateSystemTolerance));
        return 1;
    } catch (const std::bad_alloc&) {
        palvex::detail::AllocationFailed(stream);
        return PALVEX_TRACE_READ();
    }
}


// The poly data converted into a stored tessellation (with poly faces, the
// class that keeps them): 1 with `out` set, or left null when the conversion
// declines; 0 with status 2 when memory ran out. Only an exhausted heap is
// taken for that: anything else the conversion raises is a fault of ours.
std::uint32_t ConvertPolyData(const RkgCountedPtr<RkPolyBrepData>& data, RkDeserialization& stream,
                              RkgCountedPtr<RkStoredArrayOfSolidFaceTessData>& out) {
    try {
        const std::uint8_t polyFaces = kPolyBrepPolyFaces | kPolyBrepPolyFacesOneNormal;
        RkgCountedPtr<RkStoredArrayOfSolidFaceTessData> made;
        if ((data->GetUsedEntitiesFlag() & polyFaces) != 0) {
            made = new RkStoredArrayOfSolidFaceTessDataPolyFace();
        } else {
            made = new RkStoredArrayOfSolidFaceTessData();
        }
        if (made->SetFromPolyBrepData(data) == 0) {
            out = made;
        }
        return 1;
    } catch (const std::bad_alloc&) {
        palvex::detail::AllocationFailed(stream);
        return PALVEX_TRACE_READ();
    }
}

}  // namespace

void RkOldPolyBrep::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkOldPolyBrepType);
    SerializeContent(stream);
}

std::uint32_t RkOldPolyBrep::SerializeContent(RkSerialization& stream) {
    SerializeItemData(stream);
    if (stream.GetVersion() < kLegacyFlagVersion) {
        stream.WriteBoolean(0);
    }
    // No writer scales: the scale is the coordinate system's.
    stream.WriteBoolean(1);
    stream.WriteBoolean(polyData ? 1 : 0);
    if (polyData) {
        polyData->Serialize(stream);
    }
    return 1;
}

void RkOldPolyBrep::PrepareSerialize(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareSerialize(context);
    if (polyData) {
        polyData->PrepareSerialize(context);
    }
}

std::uint32_t RkOldPolyBrep::Deserialize(RkDeserialization& stream) {
    if (RkRepresentationItem::Deserialize(stream) == 0) {
        return Failed(stream);
    }
    std::uint32_t flag = 0;
    if (stream.GetVersion() < kLegacyFlagVersion && stream.ReadBoolean(flag) == 0) {
        return Failed(stream);
    }
    std::uint32_t noScale = 0;
    if (stream.ReadBoolean(noScale) == 0) {
        return Failed(stream);
    }
    if (noScale == 0) {
        double factor = 1.0;
        if (stream.ReadDouble(factor) == 0) {
            return Failed(stream);
        }
        if (ApplyLegacyScale(*this, factor, stream) == 0) {
            return 0;
        }
    }
    std::uint32_t hasData = 0;
    if (stream.ReadBoolean(hasData) == 0) {
        return Failed(stream);
    }
    if (hasData == 0) {
        return 1;
    }
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0 || type != kRkPolyBrepDataType) {
        return Failed(stream);
    }
    polyData = new RkPolyBrepData();
    if (polyData->Deserialize(stream) == 0) {
        return Failed(stream);
    }
    if (!palvex::detail::PolyBrepPoolFit(*polyData).Holds(*polyData)) {
        return Failed(stream);
    }
    RkgCountedPtr<RkStoredArrayOfSolidFaceTessData> stored;
    if (ConvertPolyData(polyData, stream, stored) == 0) {
        return 0;
    }
    if (stored) {
        SetStoredTessellation(stored.GetPointer());
        polyData = nullptr;
    }
    // A conversion that declines is no read failure: the poly data stay.
    return 1;
}
