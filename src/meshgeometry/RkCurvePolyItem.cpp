// The polygonal forms of curve items and planes and the curves' PRC wire
// tessellation. Defined here, above the items' own floor, because they call
// the curve sampler, the B-rep model tessellation and the item hook.

#include <cstdint>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"
#include "topology/RkWireBody.h"
#include "triangulation/face/TessellateProductItemHook.h"

namespace {

// The output modes of a product tessellation record (IntOption2).
constexpr std::uint32_t kStoredOutput = 0;
constexpr std::uint32_t kCallbackOutput = 1;
constexpr std::uint32_t kDisplayOutput = 2;
// Read modes from this one on keep tessellation only: the exact curve goes.
constexpr std::uint32_t kTessellationOnlyReadMode = 2;
// Stored tessellation state bit: the entry takes no part in list swapping.
constexpr std::uint8_t kNoListSwapBit = 0x04;

const RkWireframeTessData* WireframeOf(const RkGraphicParameters& parameters) {
    const auto* data = dynamic_cast<const RkWireframeTessData*>(parameters.Auxiliary.GetPointer());
    return data != nullptr && data->IsOfType(kRkWireframeTessDataType) ? data : nullptr;
}

void ReleaseExactCurve(RkCurve& item, const RkTessellationRecord& record) {
    RkgCountedPtr<RkSingleWireBody>& body = *item.SingleWireBody();
    if (record.ReadMode >= kTessellationOnlyReadMode && body) {
        (void)body->SetWireEdge(RkgCountedPtr<RkWireEdge>());
    }
}

// What both graphics operations do with a tessellation already held: 0 when
// a PRC wire tessellation is held or was converted from the stored one, the
// conversion's failure status (nothing kept). `handled` false when the item
// holds neither.
std::uint32_t ReuseHeldTessellation(RkCurve& item, const RkGraphicsRequest& request, bool& handled) {
    handled = true;
    if (item.BaseTessData() != nullptr) {
        return 0;
    }
    RkAnyTessData* stored = item.GetStoredTessellation().GetPointer();
    if (stored == nullptr) {
        handled = false;
        return 0;
    }
    RkgCountedPtr<Rk3DWireTessData> wire;
    const std::uint32_t status = stored->ConvertToWireTessData(wire, request.KeepStoredTessellation);
    if (status != 0 || !wire) {
        // Answered, so that the poly-item operation keeps the stored form:
        // the curve would otherwise be left with no tessellation at all.
        return status != 0 ? status : 0xFFFFFFFFu;
    }
    return item.SetBaseTessData(wire.GetPointer());
}

}  // namespace

std::uint32_t RkCurve::ComputeGraphics(RkGraphicsRequest& request) {
    bool handled = false;
    const std::uint32_t reused = ReuseHeldTessellation(*this, request, handled);
    if (handled) {
        return reused;
    }
    request.Results = new RkArrayOfTessData;
    request.Auxiliary = nullptr;
    request.Options |= RkGraphicParameters::kFirstPass;
    const std::uint32_t status = GetTessellation(request);
    if (status != 0) {
        return status;
    }
    const RkWireframeTessData* wireframe = WireframeOf(request);
    if (wireframe == nullptr) {
        return 0;
    }
    RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData);
    if (wire->SetFromWireframe(*wireframe) == 0) {
        (void)SetBaseTessData(wire.GetPointer());
    }
    return 0;
}

std::uint32_t RkOldPolyLine::ComputeGraphics(RkGraphicsRequest& request) {
    bool handled = false;
    const std::uint32_t reused = ReuseHeldTessellation(*this, request, handled);
    if (handled) {
        return reused;
    }
    RkgArray<Point3> points;
    GetPoints(points);
    if (points.size == 0) {
        return 0;
    }
    RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData);
    RkgArray<float>& coordinates = wire->Coordinates();
    coordinates.SetCapacity(3 * points.size);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        coordinates.Append(static_cast<float>(points.data[i].x));
        coordinates.Append(static_cast<float>(points.data[i].y));
        coordinates.Append(static_cast<float>(points.data[i].z));
    }
    (void)SetBaseTessData(wire.GetPointer());
    return 0;
}

std::uint32_t RkCurve::MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                                    std::uint8_t* /*unused*/) {
    const RkTessellationRecord& record = tessellation.Record();
    if (BaseTessData() != nullptr && force == 0) {
        ReleaseExactCurve(*this, record);
        return 0;
    }
    RkGraphicParameters parameters(record);
    const std::uint32_t mode = record.IntOption2;
    RkGraphicsRequest request;
    if (GetStoredTessellation() && force == 0) {
        if (mode == kDisplayOutput) {
            if (ComputeGraphics(request) == 0) {
                SetStoredTessellation(nullptr);
            }
        } else {
            tessellation.Results().Append(GetStoredTessellation());
        }
        return 0;
    }
    if (mode == kDisplayOutput) {
        // Mode 2 reports no failure, but a curve left without any
        // tessellation keeps its exact geometry.
        if (ComputeGraphics(request) != 0) {
            return 0;
        }
    } else {
        // Results of their own: the holder's array collects stored forms
        // only, never the sampler's wireframe.
        parameters.Results = new RkArrayOfTessData;
        parameters.Auxiliary = nullptr;
        const std::uint32_t status = GetTessellation(parameters);
        if (status != 0) {
            return status;
        }
        const RkWireframeTessData* wireframe = WireframeOf(parameters);
        if (wireframe == nullptr) {
            return 0;
        }
        if (mode == kStoredOutput) {
            RkgCountedPtr<RkStoredWCalcTessData> stored(new RkStoredWCalcTessData);
            if (stored->SetFromWireframe(*wireframe) == 0) {
                tessellation.Results().Append(RkgCountedPtr<RkAnyTessData>(stored.GetPointer()));
                SetStoredTessellation(stored.GetPointer());
            }
        } else if (mode == kCallbackOutput) {
            (void)TessellateProductItemHook(this, parameters);
        }
    }
    ReleaseExactCurve(*this, record);
    return 0;
}

std::uint32_t RkPlane::MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation, std::uint8_t* unused) {
    const std::uint32_t status = RkBrepModel::MakePolyItem(force, tessellation, unused);
    RkAnyTessData* stored = GetStoredTessellation().GetPointer();
    if (status == 0 && stored != nullptr) {
        stored->SetFileFlags(static_cast<std::uint8_t>(stored->GetFileFlags() | kNoListSwapBit));
    }
    return status;
}
