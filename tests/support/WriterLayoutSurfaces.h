#pragma once
// The disks and tubes another PRC writer makes, value by value in its
// layout: pointers in full, no base information, no extension, no
// transformation, curves over [0, 2 pi] with coefficients 1 and 0. Each
// function writes one surface pointer.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/stream/RkgSerialization.h"

namespace palvex::test {

constexpr double kWriterTwoPi = 6.283185307179586476925286766559;

inline void WriterCircle(RkgSerialization& s, double radius) {
    s.WriteBoolean(0);
    s.WriteUnsignedInteger(14);
    s.WriteBoolean(0);
    s.WriteUnsignedInteger(0);
    s.WriteBoolean(1);
    s.WriteBoolean(0);
    for (double v : {0.0, kWriterTwoPi, 1.0, 0.0}) {
        s.WriteDouble(v);
    }
    s.WriteDouble(radius);
}

inline void WriterSurfaceHead(RkgSerialization& s, std::uint32_t code, const Box2& domain) {
    s.WriteBoolean(0);
    s.WriteUnsignedInteger(code);
    s.WriteBoolean(0);
    s.WriteUnsignedInteger(0);
    s.WriteBoolean(0);
    s.WriteBoolean(0);
    for (double v : {domain.min.x, domain.min.y, domain.max.x, domain.max.y, 1.0, 1.0, 0.0, 0.0}) {
        s.WriteDouble(v);
    }
}

// Ruled (87) from a circle of radius 0.9 to one of radius 0 at its centre:
// u across the curves over [0, 1], v along them over [0, 2 pi].
inline void WriterDisk(RkgSerialization& s) {
    WriterSurfaceHead(s, 87, Box2(Point2(0, 0), Point2(1, kWriterTwoPi)));
    WriterCircle(s, 0.9);
    WriterCircle(s, 0.0);
}

// Blend01 (77) about a circle of radius 2 through one of radius 2.5, its
// tangent-curve slot null (code 0): a tube of radius 0.5, u along the
// centre curve, v around it.
inline void WriterTube(RkgSerialization& s) {
    WriterSurfaceHead(s, 77, Box2(Point2(0, 0), Point2(kWriterTwoPi, kWriterTwoPi)));
    WriterCircle(s, 2.0);
    WriterCircle(s, 2.5);
    s.WriteBoolean(0);
    s.WriteUnsignedInteger(0);
}

}  // namespace palvex::test
