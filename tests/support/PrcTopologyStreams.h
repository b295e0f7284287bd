#pragma once
// Topology item references written in one topological context's numbering
// and read back through the topology factory with a current context record.

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkTopoContextRecord.h"
#include "support/RecordingDeserialization.h"
#include "support/SerializedBits.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace palvex::test {

// The references of `items`, written after `prepare` (when given) ran on
// the write context.
inline std::vector<std::uint8_t> WriteReferences(const std::vector<RkTopoItem*>& items, bool prepare = false) {
    RkSerializationWriteContext context(8137);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    context.ContextHelper().RegisterBody(context, body.GetPointer(), 1.0, 1.0);
    if (prepare) {
        for (RkTopoItem* item : items) {
            EXPECT_EQ(item->PrepareWritePRC(context), 1u);
        }
    }
    return SerializedBits(context, [&](RkSerialization& s) {
        for (RkTopoItem* item : items) {
            s.WriteTopoItemReference(item);
        }
    });
}

struct ItemReader {
    explicit ItemReader(std::vector<std::uint8_t> data)
        : bytes(std::move(data)), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        stream.SetReadContext(&context);
        context.GeometryReferences().SetCurrentRecord(&record);
    }
    ~ItemReader() { context.GeometryReferences().SetCurrentRecord(nullptr); }
    ItemReader(const ItemReader&) = delete;
    ItemReader& operator=(const ItemReader&) = delete;

    RkgCountedPtr<RkTopoItem> Next() {
        RkgCountedPtr<RkTopoItem> item;
        EXPECT_EQ(CreatePrcTopoItem(stream, item), 1u);
        return item;
    }
    std::uint32_t Status() const { return stream.GetInput()->GetStatus(); }

    std::vector<std::uint8_t> bytes;
    RkgCountedPtr<RkTopoContext> topo{new RkTopoContext()};
    RkTopoContextRecord record{RkTopoContextRecord::kRead, topo.GetPointer()};
    RkDeserializationContext context{8137};
    RecordingDeserialization stream;
};

// Plain-bit records as item references, for streams a writer would not make.
// An edge's head: reference, code, no base information, no curve, no interval.
inline void EdgeHead(RkgSerialization& out) {
    out.WriteBoolean(0);
    out.WriteUnsignedInteger(146);
    out.WriteBool(0);
    out.SerializeCurve(nullptr);
    out.WriteBoolean(0);
}

// An edge without vertices and tolerance.
inline void BareEdgeReference(RkgSerialization& out) {
    EdgeHead(out);
    for (int i = 0; i < 2; ++i) {
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(0);
    }
    out.WriteBoolean(0);
}

// A coedge on a bare edge with the UV curve, both orientations 1.
inline void CoEdgeReference(RkgSerialization& out, const RkgCurve* curveUV) {
    out.WriteBoolean(0);
    out.WriteUnsignedInteger(147);
    out.WriteBool(0);
    BareEdgeReference(out);
    out.SerializeCurve(curveUV);
    out.WriteCharacter(1);
    out.WriteCharacter(1);
}

}  // namespace palvex::test
