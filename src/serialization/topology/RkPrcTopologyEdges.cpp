// PRC records of the wire edges, edges and vertices.

#include "streaming/RkDeserialization.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkSerialization.h"
#include "topology/RkEdge.h"
#include "topology/RkVertex.h"
#include "topology/RkWireEdge.h"

namespace {

// A vertex reference of an edge: another class there leaves the slot empty.
bool ReadVertex(RkDeserialization& stream, RkgCountedPtr<RkVertex>& out) {
    // False means the read itself failed. An empty slot or an item of another class still returns
    // true with out null, so such a reference does not fail the edge.
    RkgCountedPtr<RkTopoItem> item;
    if (CreatePrcTopoItem(stream, item) == 0) {
        return false;
    }
    out = item && item->IsOfType(kRkVertexType) ? static_cast<RkVertex*>(item.GetPointer()) : nullptr;
    return true;
}

// Needed by RkMultipleVertex, which can write a unique vertex record although its own GetPRCType()
// names another class.
constexpr std::uint32_t kUniqueVertexCode = 144;

// Compares exactly, without a tolerance: points 1e-9 apart are different. One point gives true,
// and so does an empty list, which is why the caller checks the size before it uses data[0].
bool AllPointsEqual(const RkgArray<Point3>& points) {
    for (std::uint32_t i = 1; i < points.size; ++i) {
        const Point3& p = points.data[i];
        const Point3& first = points.data[0];
        if (p.x != first.x || p.y != first.y || p.z != first.z) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Zero costs only the flag: 0.01 is written as 1 and the double, 0.0 as a lone 0.
// ReadOptionalDouble mirrors this, so the two must change together.
void palvex::detail::WriteOptionalDouble(RkSerialization& stream, double value) {
    stream.WriteBoolean(value != 0.0 ? 1 : 0);
    if (value != 0.0) {
        stream.WriteDouble(value);
    }
}

bool palvex::detail::ReadOptionalDouble(RkDeserialization& stream, double& value) {
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return false;
    }
    // Reset once the flag is read, so an absent double gives zero and not what the field held
    // before.
    value = 0.0;
    return has == 0 || stream.ReadDouble(value) != 0;
}

// Wire edge.

void RkWireEdge::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(GetPRCType(), "PRC_TYPE_TOPO_WireEdge");
    WriteContent(stream);
}

// Writes no type code, which lets RkEdge::WriteContent put these fields at the front of its own
// record. ReadPRC takes them in the same order.
void RkWireEdge::WriteContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    stream.SerializeCurve(curve.GetPointer());
    // An interval with max below min counts as unset. One of zero length is still written: for [2,
    // 2] the test 2 < 2 is false, so the flag is 1.
    const bool hasInterval = !(interval.max < interval.min);
    stream.WriteBoolean(hasInterval ? 1 : 0);
    if (hasInterval) {
        interval.Serialize(stream);
    }
}

std::uint32_t RkWireEdge::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkTopoItem::PrepareWritePRC(context) == 0) {
        return 0;
    }
    palvex::detail::PrepareTopoGeometry(context, curve.GetPointer());
    return 1;
}

std::uint32_t RkWireEdge::ReadPRC(RkDeserialization& stream) {
    if (RkTopoItem::ReadPRC(stream) == 0 || stream.DeserializeCurve(curve) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t hasInterval = 0;
    if (stream.ReadBoolean(hasInterval) == 0) {
        return PALVEX_TRACE_READ();
    }
    interval = Interval();
    if (hasInterval != 0 && interval.Deserialize(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    // A fixed code, not GetPRCType(), as RkEdge::ReadPRC also runs this function on edges and then
    // ends with the edge's own type.
    return palvex::detail::EndTopoEntity(stream, 145);
}

// Edge.

void RkEdge::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(GetPRCType(), "PRC_TYPE_TOPO_Edge");
    WriteContent(stream);
}

void RkEdge::WriteContent(RkSerialization& stream) {
    RkWireEdge::WriteContent(stream);
    stream.WriteTopoItemReference(startVertex.GetPointer());
    stream.WriteTopoItemReference(endVertex.GetPointer());
    palvex::detail::WriteOptionalDouble(stream, tolerance);
}

std::uint32_t RkEdge::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkWireEdge::PrepareWritePRC(context) == 0) {
        return 0;
    }
    // A missing end is skipped, while a failure in one that is present fails the edge. A vertex
    // that stands at both ends is prepared twice.
    for (RkVertex* vertex : {startVertex.GetPointer(), endVertex.GetPointer()}) {
        if (vertex != nullptr && vertex->PrepareWritePRC(context) == 0) {
            return 0;
        }
    }
    return 1;
}

std::uint32_t RkEdge::ReadPRC(RkDeserialization& stream) {
    // The chain reads in the order RkEdge::WriteContent writes and stops at the first failure;
    // fields read before it keep their new values.
    if (RkWireEdge::ReadPRC(stream) == 0 || !ReadVertex(stream, startVertex) || !ReadVertex(stream, endVertex) ||
        !palvex::detail::ReadOptionalDouble(stream, tolerance)) {
        return PALVEX_TRACE_READ();
    }
    return palvex::detail::EndTopoEntity(stream, GetPRCType());
}

// Vertices.

void RkVertex::WriteContent(RkSerialization& stream) { WriteBaseContent(stream); }

void RkUniqueVertex::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(GetPRCType(), "PRC_TYPE_TOPO_UniqueVertex");
    WriteContent(stream);
}

void RkUniqueVertex::WriteContent(RkSerialization& stream) {
    RkVertex::WriteContent(stream);
    point.Serialize(stream);
    palvex::detail::WriteOptionalDouble(stream, tolerance);
}

std::uint32_t RkUniqueVertex::ReadPRC(RkDeserialization& stream) {
    if (RkVertex::ReadPRC(stream) == 0 || point.Deserialize(stream) == 0 ||
        !palvex::detail::ReadOptionalDouble(stream, tolerance)) {
        return PALVEX_TRACE_READ();
    }
    return palvex::detail::EndTopoEntity(stream, GetPRCType());
}

void RkMultipleVertex::WritePRC(RkSerialization& stream) {
    // Coedge ends meeting at one point are one vertex to other readers: the
    // point is written once, as a unique vertex.
    if (points.size != 0 && AllPointsEqual(points)) {
        stream.WriteUnsignedInteger(kUniqueVertexCode, "PRC_TYPE_TOPO_UniqueVertex");
        // The base version is called because this class's WriteContent would add a point count.
        // The fields must match RkUniqueVertex::WriteContent: base content, point, optional
        // tolerance, here zero and so only a flag.
        RkVertex::WriteContent(stream);
        points.data[0].Serialize(stream);
        palvex::detail::WriteOptionalDouble(stream, 0.0);
        return;
    }
    stream.WriteUnsignedInteger(RkMultipleVertex::GetPRCType(), "PRC_TYPE_TOPO_MultipleVertex");
    WriteContent(stream);
}

void RkMultipleVertex::WriteContent(RkSerialization& stream) {
    RkVertex::WriteContent(stream);
    stream.WriteUnsignedInteger(points.size);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        points.data[i].Serialize(stream);
    }
}

std::uint32_t RkMultipleVertex::ReadPRC(RkDeserialization& stream) {
    if (RkVertex::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t count = 0;
    // A point takes at least three bits.
    if (!palvex::detail::ReadCount(stream, 3, count)) {
        palvex::detail::FailTopoRead(stream, 1);
        return PALVEX_TRACE_READ();
    }
    // Points gather in a local list, so a failure at any of them leaves the member list as it was.
    RkgArray<Point3> read;
    read.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Point3 p(0.0, 0.0, 0.0);
        if (p.Deserialize(stream) == 0) {
            return PALVEX_TRACE_READ();
        }
        read.Append(p);
    }
    palvex::detail::TakeArray(points, read);
    return palvex::detail::EndTopoEntity(stream, 143);
}
