/*
 * Builds one leader's point list and draws its sub-list. Points are appended in drawing order, the
 * arrows of both ends are made by one helper and resized later, and a sub-list is a list of the
 * same type. Points are stored untransformed; the graphic state's transform is applied while they
 * are sent to the buffer. An arrow must exist before its sizes are set, or the sizes are lost.
 */
#include "markup/representation/leaders/RkKListPointGi.h"

#include <cmath>

#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiArrow.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// A size or angle below this magnitude counts as not given in SetFirstArrowSizes and leaves the
// arrow's value alone.
constexpr double kSizeEpsilon = 1e-12;
// The opening angle an arrow of a leader starts with.
constexpr float kArrowAngle = static_cast<float>(60.0 * 3.14159265358979323846 / 180.0);

// The common rule of both ends: negative or present changes nothing.
bool MakeArrow(RkgCountedPtr<RkKRiArrow>& arrow, std::int32_t kind) {
    // The sign is tested before the low byte is taken: -1 & 0xFF is 255, which would fail the
    // range test instead of changing nothing.
    if (kind < 0 || !arrow.IsNull()) {
        return true;
    }
    // Higher bits are ignored: 261 gives kind 5, while 276 gives 20 and is refused.
    const std::uint8_t shape = static_cast<std::uint8_t>(kind & 0xFF);
    if (shape >= RkKListPointGi::kArrowKindCount) {
        return false;
    }
    arrow = new RkKRiArrow(shape, 1.0f, kArrowAngle);
    return true;
}

void AddPlaced(RkMarkupTessData& buffer, RkKGraphicState& state, const Point3& point) {
    const double* placed = state.TransformPoint(point.x, point.y, point.z);
    buffer.AddPolyLinePoint(Point3(placed[0], placed[1], placed[2]));
}

}  // namespace

RkKListPointGi::RkKListPointGi(const Point3& first) { points.Append(first); }

// Because the arrows are shared, SetFirstArrowSizes on a copy also resizes the source list's
// arrow.
RkKListPointGi::RkKListPointGi(const RkKListPointGi& other)
    : RkMemoryManageableObject(other),
      AnchorCode1(other.AnchorCode1),
      AnchorCode2(other.AnchorCode2),
      DataFlag(other.DataFlag),
      LinkedObject(other.LinkedObject),
      DrawnFlag(other.DrawnFlag),
      points(other.points),
      flags(other.flags),
      firstArrow(other.firstArrow),
      secondArrow(other.secondArrow),
      subList(other.subList) {}

RkKListPointGi::~RkKListPointGi() {
    // Left to the member destructors, LinkedObject would go last of these four, since members are
    // destroyed in reverse order of declaration.
    LinkedObject.Release();
    subList.Release();
    secondArrow.Release();
    firstArrow.Release();
}

void RkKListPointGi::SetPoint(std::int32_t j, const Point3& point) { points[j] = point; }

bool RkKListPointGi::SetFirstArrow(std::int32_t kind) { return MakeArrow(firstArrow, kind); }

bool RkKListPointGi::SetSecondArrow(std::int32_t kind) { return MakeArrow(secondArrow, kind); }

bool RkKListPointGi::SetFirstArrowSizes(double size, double angle) {
    if (firstArrow.IsNull()) {
        return true;
    }
    if (std::fabs(size) >= kSizeEpsilon) {
        firstArrow->SetSize(size);
    }
    if (std::fabs(angle) >= kSizeEpsilon) {
        firstArrow->SetAngle(angle);
    }
    return true;
}

bool RkKListPointGi::SetSecondArrowSizes(double size, double angle) {
    if (secondArrow.IsNull()) {
        return false;
    }
    secondArrow->SetSize(size);
    secondArrow->SetAngle(angle);
    return true;
}

void RkKListPointGi::CreateSubList() {
    if (subList.IsNull()) {
        subList = new RkKListPointGi();
    }
}

std::int32_t RkKListPointGi::AppendPositionsReversed(const RkgCountedPtr<RkMarkupLeader>& holder,
                                                     const RkgPlane* plane) {
    if (holder.IsNull() || plane == nullptr || holder->Positions().size == 0) {
        return -1;
    }
    const auto& positions = holder->Positions();
    // The test reads k before lowering it, so the unsigned counter ends at zero: three positions
    // are visited as 2, 1, 0.
    for (std::uint32_t k = positions.size; k-- > 0;) {
        Point3 point;
        // A null position adds no point (the leader is damaged there).
        if (!positions.data[k].IsNull()) {
            positions.data[k]->GetPoint3d(point);
            points.Append(point);
        }
    }
    return 0;
}

void RkKListPointGi::DrawSubList(RkMarkupTessData& buffer, const RkMarkupTessParam&, RkKGraphicState& state,
                                 const RkKListPointGi* parent) const {
    buffer.BeginPolyLine();
    for (std::uint32_t k = 0; k < points.size; ++k) {
        AddPlaced(buffer, state, points.data[k]);
    }
    // The flag tested is the sub-list's own, not the parent's. A sub-list of two points gives a
    // polyline of three when joined.
    if (parent != nullptr && DrawnFlag != 0 && parent->points.size != 0) {
        AddPlaced(buffer, state, parent->points.data[0]);
    }
    buffer.EndPolyLine();
}
