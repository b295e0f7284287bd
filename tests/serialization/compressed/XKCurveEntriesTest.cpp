// The entries of the compressed curve items and single wire bodies: 155
// round trips of every curve kind within the tolerance, the commit of only
// what decodes, bit for bit, the read-back copies, the older factor form,
// and a 155 body cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKCurveStreams.h"
#include "serialization/compressed/XKStreams.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/RkCompressedBodyWrites.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKWriteVersion.h"
#include "serialization/compressed/streams/RkXKCurveStreams.h"

namespace {

using namespace xktest;

using Bytes = std::vector<std::uint8_t>;

// The reads of these tests leave objects and maps in state that outlives a single stream, so the
// fixture clears it after each test, whichever entry the test went through. Inside a test the
// loops over shapes, versions and cuts get no such clearing between turns, which is why some of
// them check the shared lists themselves.
class XKCurveEntries : public XKStateGuard {
protected:
    // GoogleTest also calls this after an ASSERT_ has left the test body early, so a failed read
    // needs no cleanup of its own. The base teardown comes last, once the objects and maps are
    // gone.
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }
};

// One row drives both the round trip test and the cut test. The label goes into the failure trace
// and into the seed's file name, so two rows with the same label would write to the same seed
// file.
struct Shape {
    const char* what;
    CurvePtr curve;
    // The kind of its curve record.
    std::uint32_t kind;
};

// The curves are built anew on each call, so no test sees a curve that another one touched. The
// kind is what the coder is expected to choose, not the class of the input: the helix is expected
// as a Hermite B-spline record.
std::vector<Shape> Shapes() {
    return {
        {"line", Segment3d(Point3(1, 2, 3), Point3(7, -2, 5)), kRkXKLineType},
        {"circle arc", Arc(2.5, 10.0, 250.0, Frame(Point3(1, 1, 1))), kRkXKCircleType},
        {"3-turn helix", HelixOfTurns(3.0), kRkXKBSplineHermiteCurveType},
        {"line and arc", LineThenArc(), kRkXKCompositeCurveType},
    };
}

// With PALVEX_WRITE_XK_SEEDS set to a folder, what a round trip wrote is
// also saved there as a seed of the xk_compressed_curve fuzz target: a wire
// body after its type code (first byte 0: read at 8137) or a curve item's
// factor form after its compressed flag (first byte 1: read at 5000).
void SaveSeed(std::uint8_t form, const std::string& what, const Bytes& data) {
    // Without the variable nothing is written, so an ordinary run leaves no files behind.
    const char* folder = std::getenv("PALVEX_WRITE_XK_SEEDS");
    if (folder == nullptr) {
        return;
    }
    std::string name = form == 0 ? "seed-written-wire-" : "seed-written-curve-";
    // Spaces become hyphens: form 0 with "circle arc" gives seed-written-wire-circle-arc.
    for (const char c : what) {
        name.push_back(c == ' ' ? '-' : c);
    }
    // Binary mode keeps bytes of value 10 from being translated on platforms with other line ends.
    // The stream does not create the folder: if it is missing, the open fails and the check of the
    // stream's state below reports it.
    std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
    out.put(static_cast<char>(form));
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    EXPECT_TRUE(out.good()) << name;
}

// The wire body written through the entry at 8227 with the requested
// tolerance; the result and the bits.
struct WireWrite {
    // 7 is neither of the results 0 and 1 that the entry is tested for, so a callback that never
    // ran cannot pass for an answer.
    std::uint32_t result = 7;
    Bytes bytes;
    std::uint64_t bits = 0;
};

WireWrite WriteWire(RkSingleWireBody& body, double requested, std::uint8_t readBack = 0,
                    BoundWrite* into = nullptr) {
    BoundWrite own(8227, nullptr);
    BoundWrite& w = into != nullptr ? *into : own;
    w.xk().SetTolerance(requested);
    w.xk().readBackFlag = readBack;
    WireWrite out;
    out.bytes = w.Write([&](RkSerialization& s) {
        out.result = WriteCompressedWireBody(s, body);
        // The count is taken while the stream is still at hand in the callback. The byte vector
        // ends on a whole byte, so its size times 8 would count the padding too; callers need the
        // exact end to cut the body out.
        out.bits = s.GetWrittenBitCount();
    });
    return out;
}

TEST_F(XKCurveEntries, WireBodiesOfEveryCurveKindReadBackWithinTheirTolerance) {
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.what);
        // The body is made with 0.001 while the write asks for 0.01. The T found in the stream
        // further down is 0.01, the requested one.
        const RkgCountedPtr<RkSingleWireBody> body = WireBodyOver(shape.curve, 0.001);
        const WireWrite written = WriteWire(*body, 0.01);
        ASSERT_EQ(written.result, 1u);

        // The committed bits are those the stream writes, bit for bit.
        BoundWrite direct(8227, nullptr);
        // The tolerance is part of the stream, so this writer needs the same 0.01 as the entry
        // did; any other value would change the bytes compared below.
        direct.xk().SetTolerance(0.01);
        const Bytes plain = direct.Write([&](RkSerialization&) {
            // This goes straight to the curve stream, without the entry around it. Equal bytes
            // therefore show that the entry's commit adds and loses nothing.
            RkXKCurveWriter writer(&direct.xk(), body.GetPointer());
            EXPECT_EQ(WriteXKCurveStream(writer), 1);
        });
        EXPECT_EQ(written.bytes, plain);

        {
            // 155, the body's PRC part (no base data, flags 0), T, then the
            // record: presence 1 and the kind's code.
            BoundRead fields(written.bytes, 8227, 8227, nullptr);
            EXPECT_EQ(fields.Unsigned(), 155u);
            EXPECT_EQ(fields.Boolean(), 0u);
            std::uint8_t flags = 0xFF;
            EXPECT_EQ(fields.stream.ReadCharacter(flags), 1u);
            EXPECT_DOUBLE_EQ(fields.Double(), 0.01);
            std::uint8_t presence = 0;
            std::uint32_t kind = 0;
            // Each read moves the position on, so the fields must be taken in the order they were
            // written. The ASSERT_ stops here on a failed bit, since the kind after it would be
            // read from the wrong place.
            ASSERT_EQ(fields.stream.XKDeserialization().ReadBit(&presence), 1u);
            EXPECT_EQ(presence, 1u);
            ASSERT_EQ(ReadXKTypeCode(fields.stream.XKDeserialization(), kind), 1u);
            EXPECT_EQ(kind, shape.kind);
        }
        // A new reader is needed because the one above has already moved past the fields.
        BoundRead r(written.bytes, 8227, 8227, nullptr);
        EXPECT_EQ(r.Unsigned(), 155u);
        // The position right after the type code, which the caller reads. ReadCompressedWireBody
        // starts at the body itself, and the seed holds the same range: from here to the last
        // written bit, padding left out.
        const std::uint64_t from = r.stream.GetInput()->SectionBitsRead();
        SaveSeed(0, shape.what, BitRange(written.bytes, from, written.bits - from));
        const RkgCountedPtr<RkSingleWireBody> read(new RkSingleWireBody());
        ASSERT_EQ(ReadCompressedWireBody(r.stream, *read), 1u);
        EXPECT_EQ(r.Status(), 0u);
        ASSERT_TRUE(read->WireEdge());
        ASSERT_TRUE(read->WireEdge()->Curve());
        // The deviation is measured from each curve to the other, so a decoded curve that covers
        // only part of the original fails as well.
        EXPECT_LE(Deviation(*read->WireEdge()->Curve(), *shape.curve), 0.01);
        // The decoded body carries the flag as 1, although a body made by WireBodyOver has 0, as
        // the read-back test checks on its source items.
        EXPECT_EQ(read->GetNoSwapFlag(), 1u);
        // A successful read must leave no face sense map and nothing on the second geometry list,
        // or the next shape in this loop would start with leftovers.
        EXPECT_EQ(GetFaceSenseMap(), nullptr);
        EXPECT_EQ(palvex::detail::SecondCompressedGeometryList().size, 0u);
    }
}

TEST_F(XKCurveEntries, AnItemThatIsNotCompressedLeavesTheStreamAsItWas) {
    const RkgCountedPtr<RkModelFile> model = ModelWithCurveTolerance(0.01);
    const CurvePtr line = Segment3d(Point3(0, 0, 0), Point3(4, 0, 0));
    // The two kinds of item take opposite versions: the curve item is compressed at 5000 and
    // refused at 8227, the wire body the other way round. The curve item also needs the bound
    // model file, while the wire body is written with none.
    const struct Row {
        const char* what;
        std::uint32_t version;
        RkgCountedObjectWithType* bound;
        bool wire;
        std::uint32_t result;
    } rows[] = {
        {"a curve item below 6300", 5000, model.Get(), false, 1},
        {"a curve item at 8227", 8227, model.Get(), false, 0},
        {"a curve item without model file", 5000, nullptr, false, 0},
        {"a wire body at 8227", 8227, nullptr, true, 1},
        {"a wire body at 5000", 5000, nullptr, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BoundWrite w(row.version, row.bound);
        // With read-back on, an item that was written is also listed, so the list size below tells
        // an accepted item from a refused one.
        w.xk().readBackFlag = 1;
        const RkgCountedPtr<RkCurve> curve(new RkCurve(line.GetPointer()));
        const RkgCountedPtr<RkSingleWireBody> body = WireBodyOver(line);
        std::uint32_t result = 7;
        std::uint64_t before = 0;
        std::uint64_t after = 0;
        RkString name;
        w.Write([&](RkSerialization& s) {
            // A name is written first so that the stream already has content and a known name
            // state. A refused item must then leave both as they are, not merely an empty stream.
            s.WriteName(RkString(u"before"));
            before = s.GetWrittenBitCount();
            result = row.wire ? WriteCompressedWireBody(s, *body) : WriteCompressedCurve(s, *curve);
            after = s.GetWrittenBitCount();
            name = s.GetCurrentName();
        });
        EXPECT_EQ(result, row.result);
        // This checks both directions: a refused item adds no bit, and an accepted one adds at
        // least one.
        EXPECT_EQ(after == before, row.result == 0);
        EXPECT_EQ(name.Compare(u"before"), 0) << "the stream's name state stays";
        const std::uint32_t listed = row.wire ? w.xk().writtenWireBodies.size : w.xk().writtenCurves.size;
        EXPECT_EQ(listed, row.result);
    }
}

TEST_F(XKCurveEntries, ReadBackKeepsOneDecodedCopyPerItemWrittenOnlyInThatMode) {
    const RkgCountedPtr<RkModelFile> model = ModelWithCurveTolerance(0.01);
    const RkgCountedPtr<RkCurve> helix(new RkCurve(HelixOfTurns(3.0).GetPointer()));
    const RkgCountedPtr<RkCurve> arc(new RkCurve(Arc(2.0, 0.0, 90.0).GetPointer()));
    const RkgCountedPtr<RkSingleWireBody> wire = WireBodyOver(LineThenArc());
    for (const std::uint8_t readBack : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(readBack));
        BoundWrite curves(5000, model.Get());
        curves.xk().readBackFlag = readBack;
        curves.Write([&](RkSerialization& s) {
            EXPECT_EQ(WriteCompressedCurve(s, *helix), 1u);
            EXPECT_EQ(WriteCompressedCurve(s, *arc), 1u);
            // The helix is written a second time. It is coded again with result 1, but the three
            // writes must give only two list entries and two copies.
            EXPECT_EQ(WriteCompressedCurve(s, *helix), 1u);
        });
        BoundWrite wires(8227, nullptr);
        wires.xk().readBackFlag = readBack;
        wires.Write([&](RkSerialization& s) {
            EXPECT_EQ(WriteCompressedWireBody(s, *wire), 1u);
            EXPECT_EQ(WriteCompressedWireBody(s, *wire), 1u);
        });
        const RkXKSerialization& c = curves.xk();
        const RkXKSerialization& w = wires.xk();
        EXPECT_EQ(w.writtenBodies.size, 0u);
        if (readBack == 0) {
            // The sizes are unsigned, so one sum of 0 stands for four empty lists.
            EXPECT_EQ(c.writtenCurves.size + c.curveCopies.size + w.writtenWireBodies.size + w.wireBodyCopies.size, 0u);
            continue;
        }
        ASSERT_EQ(c.writtenCurves.size, 2u);
        ASSERT_EQ(c.curveCopies.size, 2u);
        EXPECT_EQ(c.writtenCurves.data[0].item.GetPointer(), helix.GetPointer());
        EXPECT_EQ(c.writtenCurves.data[1].item.GetPointer(), arc.GetPointer());
        // The entries are expected in the order of first writing, helix then arc, and copy k
        // belongs to item k.
        const RkCurve* items[2] = {helix.GetPointer(), arc.GetPointer()};
        for (std::uint32_t k = 0; k < 2; ++k) {
            EXPECT_EQ(c.writtenCurves.data[k].flag, 1u);
            const auto* copy = dynamic_cast<const RkCurve*>(c.curveCopies.data[k].GetPointer());
            ASSERT_NE(copy, nullptr);
            ASSERT_NE(copy->GetCurve(), nullptr);
            // The copy must hold a curve object of its own. If it shared the item's curve, the
            // deviation below would be 0 and prove nothing about the decoding.
            EXPECT_NE(copy->GetCurve(), items[k]->GetCurve());
            // Curve tolerance 0.01, requested 0.1: T = 0.1.
            EXPECT_LE(Deviation(*copy->GetCurve(), *items[k]->GetCurve()), 0.1);
        }
        ASSERT_EQ(w.writtenWireBodies.size, 1u);
        ASSERT_EQ(w.wireBodyCopies.size, 1u);
        EXPECT_EQ(w.writtenWireBodies.data[0].item.GetPointer(), wire.GetPointer());
        const auto* copy = dynamic_cast<const RkSingleWireBody*>(w.wireBodyCopies.data[0].GetPointer());
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(copy->WireEdge());
        EXPECT_LE(Deviation(*copy->WireEdge()->Curve(), *wire->WireEdge()->Curve()), 0.1);
        // The written items stay as they were.
        EXPECT_EQ(wire->GetNoSwapFlag(), 0u);
        // Decoding sets this flag to 1 on the body it fills, so 0 here shows that the read-back
        // filled a copy and not the item's own wire body.
        EXPECT_EQ(helix->SingleWireBody()->GetPointer()->GetNoSwapFlag(), 0u);
    }
}

TEST_F(XKCurveEntries, OlderCompressedDataCarryTheFactorAndReadBackTheSameCurve) {
    const RkgCountedPtr<RkModelFile> model = ModelWithCurveTolerance(0.01);
    const CurvePtr arc = Arc(2.0, 0.0, 200.0);
    const RkgCountedPtr<RkCurve> curve(new RkCurve(arc.GetPointer()));
    // 5000 and 6299 lie below the change at 6300 and store an integer factor; 8227 lies above it
    // and stores the tolerance as a double.
    for (const std::uint32_t version : {5000u, 6299u, 8227u}) {
        SCOPED_TRACE(version);
        const palvex::detail::XKWriteVersionScope scope(version);
        // The stream itself stays at 5000 in each turn, because a curve item is not compressed at
        // 8227. Only the write version set by the scope above varies, and the readers below get
        // that same version.
        BoundWrite w(5000, model.Get());
        std::uint32_t result = 0;
        std::uint64_t bits = 0;
        const Bytes bytes = w.Write([&](RkSerialization& s) {
            result = WriteCompressedCurve(s, *curve);
            bits = s.GetWrittenBitCount();
        });
        ASSERT_EQ(result, 1u) << "the commit decoded what was written";
        if (version == 5000) {
            // The first bit is the compressed flag, which the seed leaves out: the range starts at
            // bit 1 and is one bit shorter than what was written.
            SaveSeed(1, "arc-5000", BitRange(bytes, 1, bits - 1));
        }
        {
            BoundRead fields(bytes, 5000, version, model.Get());
            EXPECT_EQ(fields.Boolean(), 1u);
            if (version < 6300) {
                // The factor is the requested tolerance over the model's curve tolerance: 0.1 /
                // 0.01 = 10.
                EXPECT_EQ(fields.Unsigned(), 10u);
            } else {
                EXPECT_DOUBLE_EQ(fields.Double(), 0.1);
            }
        }
        BoundRead r(bytes, 5000, version, model.Get());
        // The caller takes the compressed flag off the stream; ReadCompressedCurve starts at the
        // factor or tolerance after it.
        EXPECT_EQ(r.Boolean(), 1u);
        const RkgCountedPtr<RkCurve> read(new RkCurve());
        ASSERT_EQ(ReadCompressedCurve(r.stream, *read), 1u);
        ASSERT_NE(read->GetCurve(), nullptr);
        EXPECT_LE(Deviation(*read->GetCurve(), *arc), 0.1);
        // Both forms must end at the same tolerance: 10 times the model's 0.01, or the stored 0.1
        // as it is.
        EXPECT_DOUBLE_EQ(*GetXKTolerance(), 0.1);
    }
}

// The bits up to the cut, the rest of the last byte set: ones make no
// field end early (a width of ones asks for doubles, a type code of ones
// names no kind), so no padding reads as the data cut off.
Bytes CutAt(const Bytes& bytes, std::uint64_t bit) {
    // The cut is rounded up to whole bytes and bits count from the highest: a cut at 13 keeps (13
    // + 7) / 8 = 2 bytes and sets bits 13, 14 and 15 with the masks 0x04, 0x02 and 0x01. A cut at
    // a multiple of 8 needs no padding, and a cut at 0 gives no bytes.
    Bytes out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>((bit + 7) / 8));
    for (std::uint64_t b = bit; b < out.size() * 8; ++b) {
        out[b / 8] |= static_cast<std::uint8_t>(0x80u >> (b % 8));
    }
    return out;
}

TEST_F(XKCurveEntries, AWireBodyCutShortFailsWithAStatusAndATrace) {
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.what);
        const RkgCountedPtr<RkSingleWireBody> body = WireBodyOver(shape.curve, 0.001);
        const WireWrite written = WriteWire(*body, 0.01);
        ASSERT_EQ(written.result, 1u);
        // After the type code, as the topology reader hands the body over.
        BoundRead code(written.bytes, 8227, 8227, nullptr);
        EXPECT_EQ(code.Unsigned(), 155u);
        const std::uint64_t from = code.stream.GetInput()->SectionBitsRead();
        const Bytes afterCode = BitRange(written.bytes, from, written.bits - from);
        const std::uint64_t bits = written.bits - from;
        {
            // The uncut body has to read first. Otherwise the failures below could come from the
            // way the body was taken out and not from the cut.
            BoundRead whole(afterCode, 8227, 8227, nullptr);
            const RkgCountedPtr<RkSingleWireBody> read(new RkSingleWireBody());
            ASSERT_EQ(ReadCompressedWireBody(whole.stream, *read), 1u);
        }
        // Every cut that leaves the last byte out: within the last byte the
        // padding of the whole stream stands where the cut would.
        for (std::uint64_t cut = 0; cut + 8 <= ((bits + 7) / 8) * 8; ++cut) {
            SCOPED_TRACE(cut);
            BoundRead r(CutAt(afterCode, cut), 8227, 8227, nullptr);
            const RkgCountedPtr<RkSingleWireBody> read(new RkSingleWireBody());
            // The error count runs on across reads, so it is taken before each one and compared,
            // not expected to have a fixed value.
            const std::uint64_t traces = palvex::detail::LastReadError().count;
            ASSERT_EQ(ReadCompressedWireBody(r.stream, *read), 0u);
            EXPECT_NE(r.Status(), 0u);
            EXPECT_GT(palvex::detail::LastReadError().count, traces);
            // A failed read must not leave a half-built edge in the body, nor an entry on the
            // shared list for the next cut to find.
            EXPECT_FALSE(read->WireEdge());
            EXPECT_EQ(palvex::detail::SecondCompressedGeometryList().size, 0u);
        }
    }
}

}  // namespace
