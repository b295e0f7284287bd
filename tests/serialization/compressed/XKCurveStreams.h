#pragma once
// Curve items and single wire bodies for the compressed curve streams, a
// serialization bound to a model file (whose value 16 is the curve
// tolerance) at a version, and a reader over what it wrote.

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKCurveSamples.h"
#include "geometry/RkCurve.h"
#include "model/RkModelFile.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgWindingCurve.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"

namespace xktest {

inline RkgCountedPtr<RkModelFile> ModelWithCurveTolerance(double tolerance) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->ProductInformation().SetValue16(tolerance);
    return model;
}

// A wire body in a context of its own over the curve (interval as given,
// the empty one by default) at the body tolerance.
inline RkgCountedPtr<RkSingleWireBody> WireBodyOver(const CurvePtr& curve, double tolerance = 0.001,
                                                    const Interval& interval = Interval()) {
    RkSingleWireBody* made = nullptr;
    EXPECT_EQ(RkSingleWireBody::Create(nullptr, 0, made), 0);
    RkgCountedPtr<RkSingleWireBody> body(made);
    if (curve) {
        body->SetWireEdge(RkgCountedPtr<RkWireEdge>(new RkWireEdge(curve.GetPointer(), interval)));
    }
    EXPECT_EQ(body->SetTolerance(tolerance), 0);
    return body;
}

inline CurvePtr HelixOfTurns(double turns) {
    CurvePtr helix;
    EXPECT_EQ(MakeWindingCurve(Point3(0, 0, 0), Point3(0, 0, 1), Point3(3, 0, 0), 1.0, 3.0, 1, turns, helix), 0);
    return helix;
}

inline CurvePtr LineThenArc() {
    RkgArray<CurvePtr> members;
    members.Append(Segment3d(Point3(0, 0, 0), Point3(1, 0, 0)));
    members.Append(Arc(1.0, 270.0, 360.0, Frame(Point3(1, 1, 0))));
    CurvePtr composite;
    EXPECT_EQ(MakeCompositeCurve(members, false, nullptr, 3, composite), 0);
    return composite;
}

// A serialization at `version` bound to `bound` (a model file, a file
// structure or nothing); binding writes nothing.
struct BoundWrite {
    BoundWrite(std::uint32_t version, RkgCountedObjectWithType* bound) : context(version) {
        AttachSerializationContext(stream, nullptr, bound, nullptr);
    }
    BoundWrite(const BoundWrite&) = delete;
    BoundWrite& operator=(const BoundWrite&) = delete;

    RkXKSerialization& xk() { return stream.XKSerialization(); }
    std::vector<std::uint8_t> Write(const std::function<void(RkSerialization&)>& write) {
        return palvex::test::SerializedBitsThrough(stream, context, write);
    }

    RkSerializationWriteContext context;
    RkSerialization stream;
};

// A reader at `version` whose compressed data carry `compressionVersion`,
// owned by `owner` (the model file the factor form scales by).
struct BoundRead {
    BoundRead(std::vector<std::uint8_t> data, std::uint32_t version, std::uint32_t compressionVersion,
              RkPRCAllBase* owner)
        : bytes(std::move(data)), context(version), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        context.FileInfo().CompressionVersion = compressionVersion;
        stream.SetReadContext(&context);
        stream.SetOwner(owner);
    }
    BoundRead(const BoundRead&) = delete;
    BoundRead& operator=(const BoundRead&) = delete;

    std::uint32_t Unsigned() {
        std::uint32_t value = 0xDEAD;
        EXPECT_EQ(stream.ReadUnsignedInteger(value), 1u);
        return value;
    }
    std::uint32_t Boolean() {
        std::uint32_t value = 0xDEAD;
        EXPECT_EQ(stream.ReadBoolean(value), 1u);
        return value;
    }
    double Double() {
        double value = -1.0;
        EXPECT_EQ(stream.ReadDouble(value), 1u);
        return value;
    }
    std::uint32_t Status() const { return stream.GetInput()->GetStatus(); }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};

}  // namespace xktest
