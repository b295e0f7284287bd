#pragma once
// Hand-made compressed body streams, field by field, through the landed
// coding writers: the body header, the shell and face records, loops,
// coedge, vertex and curve records, the iso side bits and the tail of the
// body (iso flags and face base data). The caller writes the fields in
// stream order; Bytes() writes them all into one section and Reader()
// positions a read context on them at the builder's version.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/RkXKTypeIds.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/RkXKSerialization.h"
#include "topology/RkFace.h"

namespace xktest {

class XKStreamBuilder {
public:
    using Field = std::function<void(RkXKSerialization&)>;

    explicit XKStreamBuilder(std::uint32_t version = 8137, std::uint32_t width = 4, double tolerance = 0.01)
        : version(version), width(width), tolerance(tolerance) {}

    std::uint32_t Version() const { return version; }
    std::uint32_t Width() const { return width; }

    // Any field the named ones do not cover.
    XKStreamBuilder& Custom(Field field) {
        fields.push_back(std::move(field));
        return *this;
    }
    XKStreamBuilder& Bit(std::uint32_t value) {
        return Custom([value](RkXKSerialization& xk) { ASSERT_EQ(xk.WriteBoolean(value != 0 ? 1 : 0), 1u); });
    }
    XKStreamBuilder& Bits(std::uint32_t value, std::uint32_t n) {
        return Custom([value, n](RkXKSerialization& xk) { ASSERT_EQ(WriteFixedWidthUnsignedInteger(xk, value, n), 1u); });
    }
    // An unsigned of the index width.
    XKStreamBuilder& Index(std::uint32_t value) { return Bits(value, width); }
    XKStreamBuilder& Double(double value) {
        return Custom([value](RkXKSerialization& xk) { ASSERT_EQ(xk.WriteDouble(value), 1u); });
    }
    XKStreamBuilder& Point(const Point3& p) {
        return Custom([p](RkXKSerialization& xk) { ASSERT_EQ(WriteXKPoint(xk, p), 1u); });
    }
    XKStreamBuilder& TypeCode(std::uint32_t type) {
        return Custom([type](RkXKSerialization& xk) { ASSERT_EQ(WriteXKTypeCode(xk, type), 1u); });
    }

    // The body header: from 6300 the body's PRC part (no base data,
    // behaviour 0), the tolerance, below 3295 the factor, the index width,
    // from 5298 V1 and E1.
    XKStreamBuilder& Header(std::uint32_t isoVertices = 0, std::uint32_t isoEdges = 0, std::uint32_t factor = 1) {
        const std::uint32_t v = version;
        const std::uint32_t b = width;
        const double t = tolerance;
        return Custom([=](RkXKSerialization& xk) {
            if (v >= 6300) {
                xk.GetBitStream()->WriteBool(0);
                xk.GetBitStream()->WriteCharacter(0);
            }
            ASSERT_EQ(xk.WriteDouble(t), 1u);
            if (v < 3295) {
                ASSERT_EQ(xk.WriteUnsignedInteger(factor), 1u);
            }
            ASSERT_EQ(WriteNumberOfBitsThenUnsignedInteger(xk, b), 1u);
            if (v >= 5298) {
                ASSERT_EQ(WriteFixedWidthUnsignedInteger(xk, isoVertices, b), 1u);
                ASSERT_EQ(WriteFixedWidthUnsignedInteger(xk, isoEdges, b), 1u);
            }
        });
    }
    // One connex of one shell of `faces` faces (a single face is the
    // open-shell short form).
    XKStreamBuilder& OneShell(std::uint32_t faces) {
        faceCount = faces;
        Bit(1);
        if (faces == 1) {
            return Bit(1);
        }
        Bit(0);
        return Custom([faces](RkXKSerialization& xk) { ASSERT_EQ(WriteNumberOfBitsThenUnsignedInteger(xk, faces), 1u); });
    }

    // Face records: the type code, then the kind's leading data.
    XKStreamBuilder& Face(std::uint32_t type) { return TypeCode(type); }
    // A plane's normal: x and y as doubles, then the sign of z.
    XKStreamBuilder& Normal(const Point3& n) {
        Double(n.x);
        Double(n.y);
        return Bit(n.z > 0.0 || (n.z == 0.0 && !std::signbit(n.z)) ? 1 : 0);
    }
    XKStreamBuilder& Sense(std::uint32_t sense) { return Bit(sense); }
    XKStreamBuilder& HasLoops(bool loops) { return Bit(loops ? 1 : 0); }

    // Loop and coedge records.
    XKStreamBuilder& LoopSense(std::uint32_t sense) { return Bit(sense); }
    // 0 and the edge index.
    XKStreamBuilder& EdgeRef(std::uint32_t index) {
        Bit(0);
        return Index(index);
    }
    // 1 and a curve's type code (a circle's kind bits follow through the
    // circle calls below).
    XKStreamBuilder& Line() {
        Bit(1);
        return TypeCode(kRkXKLineType);
    }
    // 1, the circle code and kind 0 (the classical circle).
    XKStreamBuilder& ClassicalCircle() {
        Bit(1);
        TypeCode(kRkXKCircleType);
        return Bit(0);
    }
    // 1, the circle code and kind 1 1 (the full circle of one vertex).
    XKStreamBuilder& FullCircle() {
        Bit(1);
        TypeCode(kRkXKCircleType);
        Bit(1);
        return Bit(1);
    }
    XKStreamBuilder& LoopEnd() {
        Bit(1);
        return TypeCode(kRkXKLoopEndType);
    }
    XKStreamBuilder& FaceEnd() {
        Bit(1);
        return TypeCode(kRkXKFaceEndType);
    }
    // Vertex records: 1 and the point, or 0 and the index.
    XKStreamBuilder& VertexPoint(const Point3& p) {
        Bit(1);
        return Point(p);
    }
    XKStreamBuilder& VertexRef(std::uint32_t index) {
        Bit(0);
        return Index(index);
    }
    // A line edge defined from vertex record to vertex record; `from`/`to`
    // null for a reference by index.
    XKStreamBuilder& LineEdge(const Point3* from, std::uint32_t fromIndex, const Point3* to, std::uint32_t toIndex) {
        Line();
        from != nullptr ? VertexPoint(*from) : VertexRef(fromIndex);
        return to != nullptr ? VertexPoint(*to) : VertexRef(toIndex);
    }
    // The classical circle's own data: centre and the major-arc bit.
    XKStreamBuilder& CircleData(const Point3& centre, bool majorArc) {
        Point(centre);
        return Bit(majorArc ? 1 : 0);
    }
    // The full circle's own data: centre and axis.
    XKStreamBuilder& FullCircleData(const Point3& centre, const Point3& axis) {
        Point(centre);
        return Point(axis);
    }

    // The tail after the face list: the iso flags of the shell's faces (from
    // 5298), the base-data count (5073..5080) and each face's base data
    // (from 5073), then a 7-bit sentinel.
    XKStreamBuilder& Tail(const std::vector<std::uint8_t>& isoFlags = {}) {
        const std::uint32_t v = version;
        const std::uint32_t n = faceCount;
        return Custom([=](RkXKSerialization& xk) {
            RkSerialization& stream = *xk.GetBitStream();
            if (v >= 5298) {
                for (std::uint32_t i = 0; i < n; ++i) {
                    ASSERT_EQ(xk.WriteBoolean(i < isoFlags.size() ? isoFlags[i] : 0), 1u);
                }
            }
            if (v >= 5073 && v < 5081) {
                ASSERT_EQ(xk.WriteUnsignedInteger(n), 1u);
            }
            if (v >= 5073) {
                for (std::uint32_t i = 0; i < n; ++i) {
                    if (v >= 6300) {
                        stream.WriteBool(0);
                    } else {
                        RkFace plain;
                        plain.SerializeTopoItemData(stream);
                    }
                }
            }
            ASSERT_EQ(WriteFixedWidthUnsignedInteger(xk, kSentinel, 7), 1u);
        });
    }

    std::vector<std::uint8_t> Bytes() const {
        RkgArray<std::uint8_t> bytes;
        RkgMemoryOutputSink sink{bytes};
        RkgOutputBuffer out(&sink, 0, 0);
        RkSerializationWriteContext context;
        RkSerialization stream;
        stream.SetOutput(&out);
        stream.SetWriteContext(&context);
        for (const Field& field : fields) {
            field(stream.XKSerialization());
        }
        stream.EndSection();
        stream.SetOutput(nullptr);
        return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
    }

    // A read context over the bytes (or a prefix of them) at the builder's version.
    struct Read {
        Read(std::vector<std::uint8_t> data, std::uint32_t version)
            : bytes(std::move(data)),
              context(version),
              stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
            context.FileInfo().CompressionVersion = version;
            stream.SetReadContext(&context);
        }
        RkXKDeserialization& xk() { return stream.XKDeserialization(); }
        std::vector<std::uint8_t> bytes;
        RkDeserializationContext context;
        RkDeserialization stream;
    };
    std::unique_ptr<Read> Reader() const { return std::make_unique<Read>(Bytes(), version); }
    static std::unique_ptr<Read> ReaderOf(std::vector<std::uint8_t> bytes, std::uint32_t version) {
        return std::make_unique<Read>(std::move(bytes), version);
    }

    static constexpr std::uint32_t kSentinel = 0b1011001;

private:
    std::uint32_t version;
    std::uint32_t width;
    double tolerance;
    std::uint32_t faceCount = 0;
    std::vector<Field> fields;
};

}  // namespace xktest
