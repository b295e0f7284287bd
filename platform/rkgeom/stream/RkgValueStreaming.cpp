// The stream forms of points, intervals and boxes: their doubles in field order.
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/stream/RkgSerialization.h"

namespace {

// Writes in list order and stops at the first double the stream refuses, so a return of 0 can
// leave the leading doubles already written. The order each Serialize lists is the stored form:
// the matching Deserialize picks its values by position alone.
std::uint32_t WriteDoubles(RkgSerialization& stream, std::initializer_list<double> values) {
    for (double v : values) {
        if (stream.WriteDouble(v) == 0) {
            return 0;
        }
    }
    return 1;
}

// Reads N doubles and sets the target to `make` of them; the target changes
// only when all were read.
template <std::size_t N, class T, class Make>
std::uint32_t ReadDoubles(RkgDeserialization& stream, T& target, Make make) {
    std::array<double, N> v{};
    for (double& x : v) {
        if (stream.ReadDouble(x) == 0) {
            return 0;
        }
    }
    target = make(v);
    return 1;
}

}  // namespace

std::uint32_t Point2::Serialize(RkgSerialization& stream) const {
    return WriteDoubles(stream, {x, y});
}

std::uint32_t Point2::Deserialize(RkgDeserialization& stream) {
    return ReadDoubles<2>(stream, *this, [](const auto& v) { return Point2(v[0], v[1]); });
}

std::uint32_t Point3::Serialize(RkgSerialization& stream) const {
    return WriteDoubles(stream, {x, y, z});
}

std::uint32_t Point3::Deserialize(RkgDeserialization& stream) {
    return ReadDoubles<3>(stream, *this, [](const auto& v) { return Point3(v[0], v[1], v[2]); });
}

std::uint32_t Interval::Serialize(RkgSerialization& stream) const {
    return WriteDoubles(stream, {min, max});
}

std::uint32_t Interval::Deserialize(RkgDeserialization& stream) {
    return ReadDoubles<2>(stream, *this, [](const auto& v) { return Interval(v[0], v[1]); });
}

std::uint32_t Box2::Serialize(RkgSerialization& stream) const {
    return WriteDoubles(stream, {min.x, min.y, max.x, max.y});
}

std::uint32_t Box2::Deserialize(RkgDeserialization& stream) {
    return ReadDoubles<4>(stream, *this,
                          [](const auto& v) { return Box2(Point2(v[0], v[1]), Point2(v[2], v[3])); });
}

std::uint32_t Box3::Serialize(RkgSerialization& stream) const {
    return WriteDoubles(stream, {min.x, min.y, min.z, max.x, max.y, max.z});
}

std::uint32_t Box3::Deserialize(RkgDeserialization& stream) {
    return ReadDoubles<6>(stream, *this, [](const auto& v) {
        return Box3(Point3(v[0], v[1], v[2]), Point3(v[3], v[4], v[5]));
    });
}

// After the origin the axes go out as z, y, x: doubles 0 to 2 are the origin, 3 to 5 z, 6 to 8 y
// and 9 to 11 x.
std::uint32_t RkgAxis2Placement::Serialize(RkgSerialization& stream) const {
    return WriteDoubles(stream, {origin.x, origin.y, origin.z, zDirection.x, zDirection.y, zDirection.z, yDirection.x,
                                 yDirection.y, yDirection.z, xDirection.x, xDirection.y, xDirection.z});
}

// Reads by itself instead of through ReadDoubles, because twelve doubles that arrive intact can
// still describe no frame and must then be refused before the placement changes.
std::uint32_t RkgAxis2Placement::Deserialize(RkgDeserialization& stream) {
    std::array<double, 12> v{};
    for (double& x : v) {
        if (stream.ReadDouble(x) == 0) {
            return 0;
        }
    }
    bool usable = true;
    for (double x : v) {
        usable = usable && std::isfinite(x);
    }
    // An axis whose squares sum to 0 has no direction. The test is on the squares, so (1e-200, 0,
    // 0) is refused as well: 1e-400 underflows to 0.
    for (std::size_t axis = 3; axis < 12; axis += 3) {
        usable = usable && v[axis] * v[axis] + v[axis + 1] * v[axis + 1] + v[axis + 2] * v[axis + 2] > 0.0;
    }
    if (!usable) {
        // The reads themselves succeeded, so the damage has to be reported to the input here
        // before 0 is returned.
        stream.GetInput()->Fail(kRkgInputDamaged);
        TraceReadError(kRkgInputDamaged, __FILE__, __LINE__, "placement");
        return 0;
    }
    // The stream holds z, y, x but SetFrame is given x, y, z, hence the index groups 9, 6, 3.
    SetFrame(Point3(v[0], v[1], v[2]), Point3(v[9], v[10], v[11]), Point3(v[6], v[7], v[8]), Point3(v[3], v[4], v[5]));
    return 1;
}
