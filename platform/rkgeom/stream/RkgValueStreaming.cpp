// The stream forms of points, intervals and boxes: their doubles in field order.
#include <array>
#include <cstddef>
#include <initializer_list>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/stream/RkgSerialization.h"

namespace {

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
