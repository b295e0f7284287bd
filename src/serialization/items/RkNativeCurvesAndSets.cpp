// The own format of curves, directions, points and geometric sets. These
// records carry the entities of the streams below 6300; from 6300 they still
// carry memory, server and swap copies, always in their latest layout, since
// their owners have already written "member present" or a count for them.

#include "serialization/items/RkNativeCurvesAndSets.h"

#include <cstdint>

#include "base/RkTypeIds.h"
#include "geometry/RkCurve.h"
#include "geometry/RkDirection.h"
#include "geometry/RkPoint.h"
#include "model/RkGeometricSet.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/items/RkNativeLegacy.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/RkCompressedBodyWrites.h"

namespace {

// From this version a curve's geometry follows a compressed flag.
constexpr std::uint32_t kCompressedFlagVersion = 6174;
// From this version a direction has a record of its own.
constexpr std::uint32_t kDirectionRecordVersion = 3017;
// From this version a direction carries the full curve content.
constexpr std::uint32_t kDirectionCurveContentVersion = 3052;
// From this version a point may have no coordinates.
constexpr std::uint32_t kOptionalPointVersion = 2309;
// Every third control point of a cubic B-spline lies on the legacy polyline.
constexpr std::uint32_t kLegacyPolylineDegree = 3;
// Sets nest inside sets; a hostile stream, or a set holding itself, must not
// exhaust the stack.
constexpr std::uint32_t kMostSetNesting = 64;
// Fewest bits of a point content (has-record, count, has-system) and of a
// full record (its type id).
constexpr std::uint32_t kPointContentBits = 3;
constexpr std::uint32_t kRecordBits = 1;

std::uint32_t Damaged(RkDeserialization& stream) { return PALVEX_READ_DAMAGED(stream); }

void FailOutput(RkSerialization& stream) {
    if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
}

// The compressed flag stands in the record from 6174 and, below, only with
// the B-rep compression option; writer and reader test the same condition.
bool HasCompressedFlag(std::uint32_t version, bool option) { return version >= kCompressedFlagVersion || option; }

bool HasNoSwapBody(const RkCurve& curve) {
    const RkSingleWireBody* const body = curve.SingleWireBody()->GetPointer();
    return body != nullptr && body->TopoContext() && body->GetNoSwapFlag() != 0;
}

// The write's item and unit scales set for the compressed writer while it
// lives.
class CompressionScales {
public:
    CompressionScales(RkSerialization& stream, double curveScale)
        : stream(stream), item(stream.GetItemScale()), unit(stream.GetUnitScale()) {
        double current = 1.0;
        double factor = 1.0;
        if (const RkSerializationWriteContext* const context = stream.GetWriteContext(); context != nullptr) {
            current = context->GetWriteSettings()[RkSerializationWriteContext::kCurrentScale];
            factor = context->GetWriteSettings()[RkSerializationWriteContext::kUnitFactor];
        }
        stream.SetScales(current * curveScale, factor);
    }
    ~CompressionScales() { stream.SetScales(item, unit); }
    CompressionScales(const CompressionScales&) = delete;
    CompressionScales& operator=(const CompressionScales&) = delete;

private:
    RkSerialization& stream;
    double item;
    double unit;
};

Point3 ToPoint(const double values[3]) { return Point3(values[0], values[1], values[2]); }

// The nesting of geometric-set writes, preparations and reads on this thread
// (a serialization is used by one thread at a time).
thread_local std::uint32_t setNesting = 0;

class SetNestingScope {
public:
    SetNestingScope() noexcept { ++setNesting; }
    ~SetNestingScope() { --setNesting; }
    SetNestingScope(const SetNestingScope&) = delete;
    SetNestingScope& operator=(const SetNestingScope&) = delete;
    bool TooDeep() const noexcept { return setNesting > kMostSetNesting; }
};

// The legacy B-rep items the surface list's reader takes.
bool IsLegacyBrepItemType(std::uint32_t type) {
    return type == kRkOldBrepType || type == kRkPlaneType || type == kRkOldUntrimmedSurfaceType ||
           type == kRkOldTrimmedSurfaceType;
}

using Writable = bool (*)(const RkRepresentationItem&);

bool IsPoint(const RkRepresentationItem& item) { return item.IsOfType(kRkPointType); }
bool HasFactoryRecord(const RkRepresentationItem& item) {
    return palvex::detail::IsNativeFactoryType(item.GetType());
}
bool HasLegacyBrepRecord(const RkRepresentationItem& item) { return IsLegacyBrepItemType(item.GetType()); }

// A member without a record its list's reader takes would leave the count
// naming a record that is not there: such members are left out.
std::uint32_t WritableCount(const RkGeometricSet::MemberList& list, Writable writable) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (const RkRepresentationItem* const item = list.data[i].GetPointer(); item != nullptr && writable(*item)) {
            ++count;
        }
    }
    return count;
}

void WriteMembers(RkSerialization& stream, const RkGeometricSet::MemberList& list, Writable writable) {
    stream.WriteUnsignedInteger(WritableCount(list, writable));
    for (std::uint32_t i = 0; i < list.size; ++i) {
        RkRepresentationItem* const item = list.data[i].GetPointer();
        if (item == nullptr || !writable(*item)) {
            continue;
        }
        const WriteScaleGuard scale(&stream, item);
        if (writable == &IsPoint) {
            static_cast<RkPoint*>(item)->SerializeContent(stream);
        } else {
            item->Serialize(stream);
        }
    }
}

void PrepareMembers(RkSerializationWriteContext& context, const RkGeometricSet::MemberList& list) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (RkRepresentationItem* const item = list.data[i].GetPointer(); item != nullptr) {
            const WriteScaleGuard scale(&context, item);
            item->PrepareSerialize(context);
        }
    }
}

// Appends the member read; status 2 when the list cannot grow.
bool AppendMember(RkDeserialization& stream, RkGeometricSet::MemberList& list, RkRepresentationItem* item) {
    return palvex::detail::GuardAllocation(stream, [&] {
        list.Append(RkgCountedPtr<RkRepresentationItem>(item));
        return true;
    });
}

std::uint32_t ReadCountOf(RkDeserialization& stream, std::uint32_t elementBits, std::uint32_t& count) {
    return palvex::detail::ReadCount(stream, elementBits, count) ? 1 : 0;
}

std::uint32_t ReadPoints(RkDeserialization& stream, RkGeometricSet::MemberList& list) {
    std::uint32_t count = 0;
    if (ReadCountOf(stream, kPointContentBits, count) == 0) {
        return PALVEX_TRACE_READ();
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const RkgCountedPtr<RkPoint> point(new RkPoint());
        if (!AppendMember(stream, list, point.GetPointer())) {
            return PALVEX_TRACE_READ();
        }
        if (point->Deserialize(stream) == 0) {
            palvex::detail::ListElementFailed(stream);
            return PALVEX_TRACE_READ();
        }
        CountReadEntityForStatistics(stream, point.GetPointer(), 0);
    }
    return 1;
}

using MemberReader = std::uint32_t (*)(RkDeserialization&, RkgCountedPtr<RkRepresentationItem>&);

// The generic factory; what it reads must be a representation item.
std::uint32_t ReadFactoryMember(RkDeserialization& stream, RkgCountedPtr<RkRepresentationItem>& out) {
    RkgCountedPtr<RkgCountedObjectWithType> object;
    if (CreateObjectFromTypeId(stream, object) == 0) {
        return 0;
    }
    if (object && !object->IsOfType(kRkRepresentationItemType)) {
        return Damaged(stream);
    }
    out = static_cast<RkRepresentationItem*>(object.GetPointer());
    return 1;
}

std::uint32_t ReadMembers(RkDeserialization& stream, RkGeometricSet::MemberList& list, MemberReader reader) {
    std::uint32_t count = 0;
    if (ReadCountOf(stream, kRecordBits, count) == 0) {
        return PALVEX_TRACE_READ();
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkRepresentationItem> item;
        if (reader(stream, item) == 0) {
            stream.Fail(kRkgInputDamaged);
            palvex::detail::ListElementFailed(stream);
            return PALVEX_TRACE_READ();
        }
        if (!item) {
            continue;
        }
        if (!AppendMember(stream, list, item.GetPointer())) {
            return PALVEX_TRACE_READ();
        }
        CountReadEntityForStatistics(stream, item.GetPointer(), 0);
    }
    return 1;
}

}  // namespace

// ---- Curves

void RkCurve::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    SerializeContent(stream);
}

std::uint32_t RkCurve::SerializeContent(RkSerialization& stream) {
    SerializeItemData(stream);
    const RkgCurve* geometry = GetCurve();
    stream.WriteBoolean(geometry != nullptr ? 1 : 0);
    if (geometry == nullptr) {
        return 1;
    }
    // The record has no place for the edge's trim: a trimmed item travels as
    // its curve limited to the trim, which reads back as the same curve
    // piece (and writes the same again). The compressed form codes the
    // whole curve, so such an item is stored plain.
    RkgCountedPtr<RkgCurve> limited;
    if (IsTrimmed()) {
        Interval range;
        GetTrimInterval(range);
        if (geometry->Clone(limited) != 0 || !limited || limited->SetInterval(range) != 0) {
            palvex::detail::NoNativeRecord(stream, "curve trim outside its curve");
            return 0;
        }
        geometry = limited.GetPointer();
    }
    const std::uint32_t version = stream.GetVersion();
    const bool option = stream.IsBrepCompressed();
    const bool compress =
        !limited && (option || (version >= kCompressedFlagVersion && HasNoSwapBody(*this)));
    if (compress) {
        const CompressionScales scales(stream, GetScale());
        // The compressed writer writes Boolean true and the body, or nothing.
        if (WriteCompressedCurve(stream, *this) == 1) {
            return 1;
        }
    }
    if (HasCompressedFlag(version, option)) {
        stream.WriteBoolean(0);
    }
    geometry->Serialize(stream);
    return 1;
}

void RkCurve::PrepareSerialize(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareSerialize(context);
    if (const RkgCurve* const geometry = GetCurve(); geometry != nullptr) {
        context.PrepareWriteBaseDataGraphics(geometry);
    }
}

std::uint32_t RkCurve::Deserialize(RkDeserialization& stream) {
    if (RkRepresentationItem::Deserialize(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return Damaged(stream);
    }
    if (has == 0) {
        return 1;
    }
    const RkDeserializationContext* const context = stream.GetReadContext();
    const bool option = context != nullptr && context->FileInfo().IsBrepCompressed();
    std::uint32_t compressed = 0;
    if (HasCompressedFlag(stream.GetVersion(), option) && stream.ReadBoolean(compressed) == 0) {
        return Damaged(stream);
    }
    if (compressed != 0) {
        // Any answer but 1 is a failure, whatever its value.
        if (ReadCompressedCurve(stream, *this) != 1) {
            return Damaged(stream);
        }
        if (IsOfType(kRkOldPolyLineType) && palvex::detail::RebuildLegacyPolyline(*this) == 0) {
            return Damaged(stream);
        }
        return 1;
    }
    RkgCountedPtr<RkgCurve> geometry;
    if (RkgDeserialization::DeserializeGeometry(stream, geometry) == 0) {
        return Damaged(stream);
    }
    if (SetCurve(geometry.GetPointer()) != 0) {
        stream.Fail(kRkgInputMemory);
        return PALVEX_TRACE_READ();
    }
    return 1;
}

namespace palvex::detail {

std::uint32_t RebuildLegacyPolyline(RkCurve& curve) {
    const RkgCurve* const geometry = curve.GetCurve();
    if (geometry == nullptr) {
        return 1;
    }
    RkgArray<Point3> points;
    if (geometry->IsOfType(RkgTypeLine)) {
        Point3 start;
        Point3 end;
        if (geometry->GetEndPoints(start, end) != RkgStatusSuccess) {
            return 0;
        }
        points.Append(start);
        points.Append(end);
    } else if (geometry->GetType() == RkgTypeBSplineCurve) {
        const auto* const spline = static_cast<const RkgBSplineCurve*>(geometry);
        if (spline->GetDegree() != kLegacyPolylineDegree) {
            return 0;
        }
        const RkgArray<Point3>& control = spline->GetControlPoints();
        for (std::uint32_t i = 0; i < control.size; i += kLegacyPolylineDegree) {
            points.Append(control.data[i]);
        }
    } else {
        return 1;
    }
    RkgCountedPtr<RkgCurve> polyline;
    if (MakePolyline(points, geometry->GetDimension(), polyline) != 0 || !polyline) {
        return 0;
    }
    return curve.SetCurve(polyline.GetPointer()) == 0 ? 1 : 0;
}

}  // namespace palvex::detail

// ---- Directions

void RkDirection::Serialize(RkSerialization& stream) {
    if (stream.GetVersion() < kDirectionRecordVersion) {
        stream.WriteTypeId(kRkCurveType);
        RkCurve::SerializeContent(stream);
        return;
    }
    stream.WriteTypeId(kRkDirectionType);
    SerializeContent(stream);
}

std::uint32_t RkDirection::SerializeContent(RkSerialization& stream) {
    // The readers up to 3051 take the item content alone and make the line
    // themselves.
    if (stream.GetVersion() < kDirectionCurveContentVersion) {
        SerializeItemData(stream);
    } else {
        RkCurve::SerializeContent(stream);
    }
    stream.WriteBoolean(origin != nullptr ? 1 : 0);
    if (origin != nullptr) {
        ToPoint(origin).Serialize(stream);
    }
    ToPoint(direction).Serialize(stream);
    return 1;
}

std::uint32_t RkDirection::Deserialize(RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (version < kDirectionRecordVersion) {
        return Damaged(stream);
    }
    const bool lineMadeHere = version < kDirectionCurveContentVersion;
    const std::uint32_t content =
        lineMadeHere ? RkRepresentationItem::Deserialize(stream) : RkCurve::Deserialize(stream);
    if (content == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return Damaged(stream);
    }
    Point3 location;
    if (has != 0 && location.Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    Point3 vector;
    if (vector.Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    delete[] origin;
    origin = nullptr;
    if (has != 0) {
        origin = new double[3]{location.x, location.y, location.z};
    }
    direction[0] = vector.x;
    direction[1] = vector.y;
    direction[2] = vector.z;
    if (lineMadeHere) {
        RkgCountedPtr<RkgCurve> line;
        if (MakeLine(has != 0 ? location : Point3(0, 0, 0), vector, line) == 0) {
            (void)SetCurve(line.GetPointer());
        }
    }
    return 1;
}

// ---- Points

void RkPoint::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkPointType);
    SerializeContent(stream);
}

std::uint32_t RkPoint::SerializeContent(RkSerialization& stream) {
    SerializeItemData(stream);
    if (stream.GetVersion() >= kOptionalPointVersion) {
        stream.WriteBoolean(point ? 1 : 0);
    } else if (!point) {
        FailOutput(stream);
        return 0;
    }
    if (point) {
        point->Serialize(stream);
    }
    return 1;
}

std::uint32_t RkPoint::Deserialize(RkDeserialization& stream) {
    if (RkRepresentationItem::Deserialize(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (stream.GetVersion() >= kOptionalPointVersion) {
        std::uint32_t has = 0;
        if (stream.ReadBoolean(has) == 0) {
            return Damaged(stream);
        }
        if (has == 0) {
            point.reset();
            return 1;
        }
    }
    Point3 read;
    if (read.Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    SetPoint(read);
    return 1;
}

// ---- Geometric sets

void RkGeometricSet::Serialize(RkSerialization& stream) {
    const SetNestingScope scope;
    if (scope.TooDeep()) {
        FailOutput(stream);
        return;
    }
    stream.WriteTypeId(kRkGeometricSetType);
    SerializeItemData(stream);
    WriteMembers(stream, Points(), &IsPoint);
    WriteMembers(stream, Curves(), &HasFactoryRecord);
    WriteMembers(stream, Surfaces(), &HasLegacyBrepRecord);
    WriteMembers(stream, Entities(), &HasFactoryRecord);
    stream.WriteBool(IsBoxComputed() ? 1 : 0);
    if (IsBoxComputed()) {
        BoundingBox().Serialize(stream);
    }
}

void RkGeometricSet::PrepareSerialize(RkSerializationWriteContext& context) {
    const SetNestingScope scope;
    if (scope.TooDeep()) {
        return;
    }
    RkRepresentationItem::PrepareSerialize(context);
    PrepareMembers(context, Points());
    PrepareMembers(context, Curves());
    // A member's preparation may change the surfaces held: a copy is walked.
    const MemberList surfaces = Surfaces();
    PrepareMembers(context, surfaces);
    PrepareMembers(context, Entities());
}

std::uint32_t RkGeometricSet::Deserialize(RkDeserialization& stream) {
    const SetNestingScope scope;
    if (scope.TooDeep()) {
        return Damaged(stream);
    }
    if (RkRepresentationItem::Deserialize(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (ReadPoints(stream, Points()) == 0 || ReadMembers(stream, Curves(), &ReadFactoryMember) == 0 ||
        ReadMembers(stream, Surfaces(), &DeserializeRepresentationItem) == 0 ||
        ReadMembers(stream, Entities(), &ReadFactoryMember) == 0) {
        return 0;
    }
    std::uint8_t hasBox = 0;
    if (stream.ReadBool(hasBox) == 0) {
        return Damaged(stream);
    }
    if (hasBox == 0) {
        return 1;
    }
    Box3 box;
    if (box.Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    SetCachedBox(box);
    return 1;
}
