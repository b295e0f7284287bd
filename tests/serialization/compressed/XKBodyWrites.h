#pragma once
// A compressed body written through the body writer into memory, and a read
// of such bytes through ReadCompressedBrep with a current topological
// context, as the PRC geometry section gives one.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkTopoContextRecord.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace xktest {

// The bits from `from` on, `count` of them, as bytes.
inline std::vector<std::uint8_t> BitRange(const std::vector<std::uint8_t>& bytes, std::uint64_t from,
                                          std::uint64_t count) {
    std::vector<std::uint8_t> out((count + 7) / 8, 0);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t bit = from + i;
        if (((bytes[bit / 8] >> (7 - bit % 8)) & 1) != 0) {
            out[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
        }
    }
    return out;
}

// A serialization into memory; Bytes() ends the section and gives what it
// holds.
struct MemoryWrite {
    MemoryWrite() { Attach(); }
    // At a version, its progress reported to `table` when one is given.
    explicit MemoryWrite(std::uint32_t version, RkOutputFunctions* table = nullptr) : context(version) {
        Attach();
        stream.Progress().observer = table;
    }
    ~MemoryWrite() { stream.SetOutput(nullptr); }
    MemoryWrite(const MemoryWrite&) = delete;
    MemoryWrite& operator=(const MemoryWrite&) = delete;

    RkXKSerialization& xk() { return stream.XKSerialization(); }
    // What the compressed write entry puts before the body stream from
    // 6300: the body's PRC part without base data, behaviour 0.
    void BodyPart() {
        stream.WriteBool(0);
        stream.WriteCharacter(0);
    }
    std::uint64_t Bits() const { return stream.GetWrittenBitCount(); }
    std::vector<std::uint8_t> Bytes() {
        stream.EndSection();
        return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
    }

    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out{&sink, 0, 0};
    RkSerializationWriteContext context;
    RkSerialization stream;

private:
    void Attach() {
        stream.SetOutput(&out);
        stream.SetWriteContext(&context);
    }
};

// Reads bytes written as above at a version (the compression version too).
struct BodyRead {
    explicit BodyRead(std::vector<std::uint8_t> data, std::uint32_t version = 8227)
        : bytes(std::move(data)),
          context(version),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1),
          current(new RkTopoContext()),
          record(RkTopoContextRecord::kRead, current.GetPointer()) {
        context.FileInfo().CompressionVersion = version;
        stream.SetReadContext(&context);
        context.GeometryReferences().SetCurrentRecord(&record);
        // Below 6300 the context comes from the reader's topology item
        // table, which a body read alone has not filled: the body brings it.
        if (version < 6300) {
            body->SetTopoContext(current);
        }
    }
    ~BodyRead() { context.GeometryReferences().SetCurrentRecord(nullptr); }
    BodyRead(const BodyRead&) = delete;
    BodyRead& operator=(const BodyRead&) = delete;

    std::uint32_t Read() { return ReadCompressedBrep(stream, *body); }
    RkXKDeserialization& xk() { return stream.XKDeserialization(); }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
    RkgCountedPtr<RkTopoContext> current;
    RkTopoContextRecord record;
    RkgCountedPtr<RkBrepData> body = RkgCountedPtr<RkBrepData>(new RkBrepData());
};

// Patch f (0 or 1) of brep_compressed.prc's body: a bicubic Bezier net over
// [f, f + 1] x [0, 1] whose four inner points stand 0.1875 above (f = 0) or
// below (f = 1) the plane. Answers the maker's status.
inline std::int32_t MakeBrepCompressedPatch(int f, RkgCountedPtr<RkgSurface>& patch) {
    RkgArray<Point3> net;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double h = (i == 1 || i == 2) && (j == 1 || j == 2) ? 0.1875 : 0.0;
            net.Append(Point3(f + i / 3.0, j / 3.0, f == 0 ? h : -h));
        }
    }
    RkgArray<double> knots;
    knots.Append(0.0);
    knots.Append(1.0);
    RkgArray<std::uint32_t> multiplicities;
    multiplicities.Append(4);
    multiplicities.Append(4);
    return MakeBSplineSurface(net, nullptr, knots, knots, multiplicities, multiplicities, 3, 3, 0, 0, patch);
}

}  // namespace xktest
