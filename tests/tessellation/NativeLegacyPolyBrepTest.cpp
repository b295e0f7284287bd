// The legacy faceted item in the own format: its layout by version, the
// scale of older streams and the refusal of data of another class.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/RkOldPolyBrep.h"
#include "streaming/RkDeserialization.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"
#include "support/NativeRecordReads.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "session/RkStepSession.h"
#include "visual/styles/RkCategory1LineStyle.h"

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;
using palvex::test::Unsigned;

namespace {

// The style test further down calls RequireSession, and the scale test expects a system made
// during the read, so these cases run on the session fixture instead of as plain TESTs.
class NativeLegacyPolyBrep : public palvex::test::SessionTest {};

// The item read after its type id; `setUp` prepares the read context.
std::uint32_t ReadItem(const std::vector<std::uint8_t>& bytes, std::uint32_t version, RkOldPolyBrep& item,
                       std::uint32_t* status = nullptr,
                       const std::function<void(PrcEntityReader&)>& setUp = {}) {
    // The reader lives for this one call: set-up, type id, Deserialize and the status query have
    // to happen in this order before it goes out of scope.
    PrcEntityReader reader(bytes, version);
    // A caller that passes no set-up leaves an empty std::function, which tests false here;
    // calling it anyway would throw std::bad_function_call.
    if (setUp) {
        setUp(reader);
    }
    // Deserialize expects the stream to stand after the type id, so the id is consumed first. Left
    // in place, it would be taken for the item's own first field.
    EXPECT_EQ(Unsigned(reader.stream), kRkOldPolyBrepType);
    const std::uint32_t answer = item.Deserialize(reader.stream);
    // The status belongs to the local reader, so it is copied out after the read for callers that
    // tell damage from success by it.
    if (status != nullptr) {
        *status = reader.Status();
    }
    return answer;
}

// Four corners of a unit square, each with the normal +z.
RkgCountedPtr<RkPoolOfPoints> SquarePool() {
    // The pool is held under its normalized type because AddNormal is called on it; the return
    // statement hands the same object out under the base type, and the count of that second
    // pointer keeps it alive.
    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints());
    // Twelve floats, x y z by corner, so the corners begin at offsets 0, 3, 6 and 9. Triangles,
    // fans and loops name these float offsets, not corner numbers 0 to 3.
    for (const float p : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f}) {
        pool->Coordinates.Append(p);
    }
    // One normal for each corner puts the normals at offsets 0, 3, 6 and 9 as well, which lets a
    // vertex use the same number for its point and its normal.
    for (int i = 0; i < 4; ++i) {
        pool->AddNormal(0.f, 0.f, 1.f);
    }
    return RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer());
}

// Two triangles and a fan over the square, every vertex naming its normal.
RkgCountedPtr<RkPolyBrepData> TrianglesAndFan() {
    RkgCountedPtr<RkPolyBrepData> poly(new RkPolyBrepData(SquarePool(), 0.001));
    // The two triangles split the square along the diagonal from corner 0 to corner 2: offsets 0,
    // 3, 6 and then 0, 6, 9.
    TriangleIndices a;
    a.SetPoints(0, 3, 6);
    a.SetNormals(0, 3, 6);
    TriangleIndices b;
    b.SetPoints(0, 6, 9);
    b.SetNormals(0, 6, 9);
    poly->Triangles.Append(a);
    poly->Triangles.Append(b);
    // Four fan vertices make 4 - 2 = 2 triangles. With the two above that gives the 4 triangles,
    // in 3 entities, that the read-back test counts.
    RkTriangleFan fan;
    for (const std::uint32_t v : {0u, 3u, 6u, 9u}) {
        fan.Indices.Append(PointNormalIndex{v, v});
    }
    poly->Fans.Append(fan);
    // Called after the last append so that it sees the final lists; the damage test calls it again
    // after changing them.
    poly->ComputeUsedEntitiesFlag();
    return poly;
}

// One flat face over the square.
RkgCountedPtr<RkPolyBrepData> OneNormalPolyFace() {
    RkgCountedPtr<RkPolyBrepData> poly(new RkPolyBrepData(SquarePool(), 0.001));
    // This face form has one normal for the whole face, so its loop is a plain list of point
    // offsets without normal offsets.
    RkPolyFaceNoNormal face;
    RkgArray<std::uint32_t> loop;
    for (const std::uint32_t v : {0u, 3u, 6u, 9u}) {
        loop.Append(v);
    }
    face.Loops.Append(loop);
    face.Normal[2] = 1.0f;
    poly->PolyFacesOneNormal.Append(face);
    poly->ComputeUsedEntitiesFlag();
    return poly;
}

// Lets the item write itself. Tests that need a layout the item would not produce, such as an old
// scale or a foreign type id, drive a PrcEntityWriter by hand instead.
std::vector<std::uint8_t> WriteItem(RkOldPolyBrep& item, std::uint32_t version = 8227) {
    PrcEntityWriter writer(version);
    return writer.Write([&](RkSerialization& s) { item.Serialize(s); });
}

}  // namespace

TEST_F(NativeLegacyPolyBrep, AnItemWithoutDataCarriesTheFlagsOfItsVersion) {
    // 4189 and 4190 stand on the two sides of the version where one Boolean leaves the layout.
    for (const std::uint32_t version : {4189u, 4190u}) {
        SCOPED_TRACE(version);
        RkOldPolyBrep item;
        PrcEntityWriter writer(version);
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) { item.Serialize(s); });
        // The expected bytes come from a second writer, so both streams start from a fresh context
        // and can be compared byte for byte.
        PrcEntityWriter expected(version);
        EXPECT_EQ(bytes, expected.Write([&](RkSerialization& s) {
            s.WriteTypeId(kRkOldPolyBrepType);
            item.SerializeItemData(s);
            // At 4189 the tail is false, true, false; at 4190 the leading false is gone and the
            // tail is true, false.
            if (version < 4190) {
                s.WriteBoolean(0);
            }
            // The first flag true means that no scale follows; the scale tests write false and
            // then 2.0. The second flag false means that no poly data follow; the damage tests
            // write true and then a type id.
            s.WriteBoolean(1);
            s.WriteBoolean(0);
        }));
        RkOldPolyBrep read;
        EXPECT_EQ(ReadItem(bytes, version, read), 1u);
        EXPECT_EQ(read.GetPolyData(), nullptr);
    }
}

TEST_F(NativeLegacyPolyBrep, DataOfAnotherClassIsDamage) {
    RkOldPolyBrep item;
    PrcEntityWriter writer(8227);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        s.WriteTypeId(kRkOldPolyBrepType);
        item.SerializeItemData(s);
        s.WriteBoolean(1);
        s.WriteBoolean(1);
        // The flag before it promises poly data, so kRkPolyBrepDataType belongs here. With another
        // type id the read has to answer 0 and set status 1 rather than go on with content it
        // cannot interpret.
        s.WriteTypeId(1000081);
        s.WriteTypeId(0);
    });
    RkOldPolyBrep read;
    std::uint32_t status = 0;
    EXPECT_EQ(ReadItem(bytes, 8227, read, &status), 0u);
    EXPECT_EQ(status, 1u);
}

TEST_F(NativeLegacyPolyBrep, AnOldScaleGivesANewSessionCoordinateSystem) {
    struct Row {
        bool withSystem;
        double expected;
    };
    // The stream's scale multiplies the one the system already has: 1.5 x 2.0 = 3.0. Without a
    // system the scale stands alone and gives 2.0.
    for (const Row row : {Row{true, 3.0}, Row{false, 2.0}}) {
        SCOPED_TRACE(row.withSystem);
        RkOldPolyBrep item;
        // A raw pointer that is used again after the read, so `item` has to stay alive until the
        // last check of the row.
        RkCoordinateSystem* old = nullptr;
        if (row.withSystem) {
            const RkgCountedPtr<RkCoordinateSystem> system(
                new RkCoordinateSystem(new RkCartesianTransformation3d(RkgAxis2Placement(), false, 1.5)));
            old = item.AssignCoordinateSystem(system.GetPointer());
        }
        PrcEntityWriter writer(8227);
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            s.WriteTypeId(kRkOldPolyBrepType);
            item.SerializeItemData(s);
            // False announces the scale written next; the last false says that no poly data
            // follow.
            s.WriteBoolean(0);
            s.WriteDouble(2.0);
            s.WriteBoolean(0);
        });
        RkOldPolyBrep read;
        ASSERT_EQ(ReadItem(bytes, 8227, read), 1u);
        RkCoordinateSystem* const scaled = read.GetCoordinateSystem();
        ASSERT_NE(scaled, nullptr);
        // The scale has to land in a system of its own. Changing the old one in place would also
        // rescale whatever else refers to it.
        EXPECT_NE(scaled, old);
        const RkgCountedPtr<RkTransformation3d> t(scaled->GetTransformation());
        // The cast below is unchecked, so the type is asserted first and a wrong transformation
        // ends the test here.
        ASSERT_TRUE(t && t->IsOfType(kRkCartesianTransformation3dType));
        double scale = 0.0;
        static_cast<RkCartesianTransformation3d&>(*t).GetUniformScale(scale);
        EXPECT_DOUBLE_EQ(scale, row.expected);
        // The old system still has 1.5 after the read, which shows that the 3.0 was not written
        // into it.
        if (old != nullptr) {
            const RkgCountedPtr<RkTransformation3d> kept(old->GetTransformation());
            static_cast<RkCartesianTransformation3d&>(*kept).GetUniformScale(scale);
            EXPECT_DOUBLE_EQ(scale, 1.5);
        }
    }
}

TEST_F(NativeLegacyPolyBrep, TrianglesReadBackAsAFaceArrayInPlaceOfThePolyData) {
    const RkgCountedPtr<RkPolyBrepData> poly = TrianglesAndFan();
    RkOldPolyBrep item(nullptr, poly.GetPointer());
    const std::vector<std::uint8_t> bytes = WriteItem(item);
    RkOldPolyBrep read;
    std::uint32_t status = 0;
    ASSERT_EQ(ReadItem(bytes, 8227, read, &status), 1u);
    EXPECT_EQ(status, 0u);
    // Reading converts: the poly data are dropped from the item and the stored tessellation takes
    // their place, so callers find one or the other.
    EXPECT_EQ(read.GetPolyData(), nullptr);
    const RkgCountedPtr<RkAnyTessData>& stored = read.GetStoredTessellation();
    ASSERT_TRUE(stored);
    // The type id picks the class for the unchecked cast below: 1000216 is the face array, while
    // the poly-face array in the next test has 1000224.
    ASSERT_EQ(stored->GetType(), 1000216u);
    const auto& faces = static_cast<const RkStoredArrayOfSolidFaceTessData&>(*stored);
    // One record per entity: two triangles and the fan.
    EXPECT_EQ(faces.faces.size, 3u);
    ASSERT_EQ(faces.coordinates.size, 12u);
    // Compared without a tolerance: the conversion takes the pool's twelve floats over in their
    // order and does not recompute them.
    for (std::uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(faces.coordinates.data[i], poly->pool->Coordinates.data[i]) << i;
    }
    // The fan's two triangles and the two of their own.
    EXPECT_EQ(faces.GetNumberOfTriangles(), 4u);
}

TEST_F(NativeLegacyPolyBrep, OneNormalPolyFacesReadBackAsThePolyFaceArray) {
    // The temporary counted pointer dies at the end of this statement, so the item must hold a
    // count of its own for the write that follows.
    RkOldPolyBrep item(nullptr, OneNormalPolyFace().GetPointer());
    const std::vector<std::uint8_t> bytes = WriteItem(item);
    RkOldPolyBrep read;
    ASSERT_EQ(ReadItem(bytes, 8227, read), 1u);
    EXPECT_EQ(read.GetPolyData(), nullptr);
    const RkgCountedPtr<RkAnyTessData>& stored = read.GetStoredTessellation();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->GetType(), 1000224u);
    const auto& faces = static_cast<const RkStoredArrayOfSolidFaceTessDataPolyFace&>(*stored);
    // The pieces stay in poly-face form after the read; the conversion into face records has not
    // run yet.
    EXPECT_FALSE(faces.IsConverted());
    ASSERT_EQ(faces.pieces.size, 1u);
    const RkPolyBrepData& piece = *faces.pieces.data[0];
    ASSERT_EQ(piece.PolyFacesOneNormal.size, 1u);
    const RkgArray<std::uint32_t>& loop = piece.PolyFacesOneNormal.data[0].Loops.data[0];
    ASSERT_EQ(loop.size, 4u);
    EXPECT_EQ(loop.data[3], 9u);
    EXPECT_EQ(piece.PolyFacesOneNormal.data[0].Normal[2], 1.0f);
    ASSERT_TRUE(piece.pool);
    EXPECT_EQ(piece.pool->Coordinates.size, 12u);
}

TEST_F(NativeLegacyPolyBrep, PreparingTheItemRegistersTheStylesOfItsRanges) {
    RkCategory1LineStyle style;
    style.SetTransparency(120);
    style.SetTransparencyDefined(true);
    // FindOrAdd gives the index within the session. The stream holds file-local indices, so the
    // writer needs the style registered and the reader needs a map back.
    const std::uint16_t session = palvex::detail::RequireSession().LineStyles().FindOrAdd(style, nullptr);
    // Unprepared, the write knows no file-local index for the style: the
    // range goes out without it and its entities come back unstyled.
    for (const bool prepared : {true, false}) {
        SCOPED_TRACE(prepared);
        const RkgCountedPtr<RkPolyBrepData> poly = TrianglesAndFan();
        // The range covers entities 1 to 2, counted from 0 with the triangles before the fan: the
        // second triangle and the fan. Entity 0, the first triangle, stays without a style.
        poly->StyleRanges.Append(PolyBrepStyleRange{1, 2, session});
        RkOldPolyBrep item(nullptr, poly.GetPointer());
        PrcEntityWriter writer(8227);
        if (prepared) {
            // The preparation has to use the context of the writer that follows, and to run before
            // the write looks up the local index.
            item.PrepareSerialize(writer.context);
        }
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) { item.Serialize(s); });
        RkOldPolyBrep read;
        // The reader's map gets the session style as its first entry, so local index 0 leads back
        // to `session`.
        ASSERT_EQ(ReadItem(bytes, 8227, read, nullptr,
                           [&](PrcEntityReader& r) { r.context.GraphicsRemap().LineStyles.Append(session); }),
                  1u);
        const RkgCountedPtr<RkAnyTessData>& stored = read.GetStoredTessellation();
        ASSERT_TRUE(stored);
        const auto& faces = static_cast<const RkStoredArrayOfSolidFaceTessData&>(*stored);
        ASSERT_EQ(faces.faces.size, 3u);
        const std::uint16_t styled = prepared ? session : std::uint16_t{0xFFFF};
        const std::uint16_t expected[3] = {0xFFFF, styled, styled};
        for (std::uint32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const RkgArray<std::uint16_t>& styles = faces.faces.data[i].lineAttributes;
            // An unstyled entity still has a list of one entry, 0xFFFF, not an empty list.
            ASSERT_EQ(styles.size, 1u);
            EXPECT_EQ(styles.data[0], expected[i]);
        }
    }
}

// Poly data the conversion cannot take at their word: entities naming points
// or normals their pool does not hold.
TEST_F(NativeLegacyPolyBrep, PolyDataOutsideTheirPoolAreDamageNotAFault) {
    struct Row {
        const char* name;
        // Damages poly data that were sound when built, so that a refusal can be put down to this
        // one change.
        std::function<void(RkPolyBrepData&)> damage;
        // The pool block names no pool (type id 0), which no writer does.
        bool nullPool = false;
    };
    // The pool has 12 point floats and 12 normal floats, offsets 0 to 11. A triangle at point 10
    // would need floats 10, 11 and 12, and a fan normal at 12 starts right behind the end.
    const Row rows[] = {
        {"normals without a normalized pool",
         [](RkPolyBrepData& d) {
             // The plain pool keeps the same twelve coordinates but is not the normalized type, so
             // the normal offsets of the corners lead to nothing.
             const RkgCountedPtr<RkPoolOfPoints> plain(new RkPoolOfPoints());
             plain->Coordinates = d.pool->Coordinates;
             d.pool = plain;
         }},
        {"a triangle past the points", [](RkPolyBrepData& d) { d.Triangles.data[1].corners[2].point = 10; }},
        {"a fan past the normals", [](RkPolyBrepData& d) { d.Fans.data[0].Indices.data[3].normal = 12; }},
        {"a one-normal triangle naming no point",
         [](RkPolyBrepData& d) {
             TriangleOneNormal flat;
             flat.SetPoints(0xFFFFFFFF, 3, 6);
             d.TrianglesOneNormal.Append(flat);
         }},
        {"a one-normal strip with two normal floats",
         [](RkPolyBrepData& d) {
             // Three points make a complete strip, but its single normal needs three floats and
             // gets two.
             RkTriangleStripeNoNormal strip;
             for (const std::uint32_t v : {0u, 3u, 6u}) {
                 strip.PointIndices.Append(v);
             }
             strip.Normals.Append(0.f);
             strip.Normals.Append(1.f);
             d.StripsOneNormal.Append(strip);
         }},
        {"a poly face loop past the points",
         [](RkPolyBrepData& d) {
             // The third vertex names point 12, the first offset past the twelve floats, while its
             // normal offset 6 is valid: the point alone has to cause the refusal.
             RkPolyFace face;
             RkgArray<PointNormalIndex> loop;
             loop.Append(PointNormalIndex{0, 0});
             loop.Append(PointNormalIndex{3, 3});
             loop.Append(PointNormalIndex{12, 6});
             face.Loops.Append(loop);
             d.PolyFaces.Append(face);
         }},
        {"no pool at all", [](RkPolyBrepData&) {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkPolyBrepData> poly = TrianglesAndFan();
        row.damage(*poly);
        // Some rows append a kind of entity that was not there before, so the flag is computed
        // again before writing.
        poly->ComputeUsedEntitiesFlag();
        RkOldPolyBrep item(nullptr, poly.GetPointer());
        // The write takes the damaged offsets as they are; it is the read that has to refuse them.
        std::vector<std::uint8_t> bytes = WriteItem(item);
        if (row.nullPool) {
            // The bare item supplies the item part alone; the flags, the type ids and the poly
            // data are then written by hand around a pool id of 0.
            RkOldPolyBrep bare;
            PrcEntityWriter writer(8227);
            bytes = writer.Write([&](RkSerialization& s) {
                s.WriteTypeId(kRkOldPolyBrepType);
                bare.SerializeItemData(s);
                s.WriteBoolean(1);
                s.WriteBoolean(1);
                s.WriteTypeId(kRkPolyBrepDataType);
                s.WriteTypeId(0);
                // False leaves the pool out of the content, in line with the pool id 0 written
                // just before.
                poly->SerializeContent(s, false);
            });
        }
        RkOldPolyBrep read;
        std::uint32_t status = 0;
        EXPECT_EQ(ReadItem(bytes, 8227, read, &status), 0u);
        EXPECT_EQ(status, 1u);
        // What was read stays; nothing was converted.
        EXPECT_NE(read.GetPolyData(), nullptr);
        EXPECT_FALSE(read.GetStoredTessellation());
    }
}

TEST_F(NativeLegacyPolyBrep, AnOldScaleOnASystemChainedIntoItselfIsDamage) {
    RkOldPolyBrep item;
    PrcEntityWriter writer(8227);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        s.WriteTypeId(kRkOldPolyBrepType);
        item.SerializeItemData(s);
        s.WriteBoolean(0);
        s.WriteDouble(2.0);
        s.WriteBoolean(0);
    });
    // The stream names no system, so the read keeps the one the item has.
    const RkgCountedPtr<RkCoordinateSystem> looped(new RkCoordinateSystem(new RkCartesianTransformation3d()));
    // The system is now its own parent, so a walk up the chain would not come to an end unless the
    // read notices the loop.
    looped->SetCoordinateSystem(looped.GetPointer());
    RkOldPolyBrep read;
    read.SetCoordinateSystem(looped.GetPointer());
    std::uint32_t status = 0;
    EXPECT_EQ(ReadItem(bytes, 8227, read, &status), 0u);
    EXPECT_EQ(status, 1u);
    // A failed read leaves the item on the system it had and puts no half-scaled one in its place.
    EXPECT_EQ(read.GetCoordinateSystem(), looped.GetPointer());
    // A counted object that refers to itself would keep its own count above zero, so the link is
    // cut before the pointers go out of scope.
    looped->SetCoordinateSystem(nullptr);
    read.SetCoordinateSystem(nullptr);
}
