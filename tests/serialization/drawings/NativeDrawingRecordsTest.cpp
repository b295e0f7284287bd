// The native records of drawings: the entity records with their version
// gates and geometry forms, the tree above them (blocks, operators,
// drawings, sheets, formats, views, clip frames), the factory rows that read
// them back, and damaged streams: hostile counts, foreign children, cuts.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "markup/RkMarkup.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "visual/RkFilter.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/drawings/CreateDrawingEntity.h"
#include "streaming/RkNativeObjectFactory.h"
#include "serialization/drawings/DrawingRecordSupport.h"
#include "session/RkStepSession.h"
#include "support/CountingAllocator.h"
#include "support/DrawingCurves.h"
#include "support/NativeRecordReads.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/drawing/RkDrawing.h"
#include "visual/drawing/RkDrawingSheet.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkPictures.h"
#include "visual/styles/RkPatterns.h"
#include "visual/drawing/RkSolidPattern.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrawingSheetFormat.h"
#include "visual/drawing/RkDrawingView.h"
#include "visual/drawing/RkDrwClipFrame.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/drawing/RkDrwFilledArea.h"
#include "visual/drawing/RkDrwOperator.h"
#include "visual/drawing/RkDrwPicture.h"
#include "visual/drawing/RkDrwVertices.h"

namespace {

using palvex::test::Boolean;
using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;
using palvex::test::SessionTest;
using palvex::test::Spline;
using palvex::test::Unsigned;

// Closing mark that Written puts after a record and that ReadObject and ReadEntity expect next. A
// reader that takes one field too many or too few then meets other bytes here, so a layout
// mismatch shows even when the object itself looks right.
constexpr std::uint32_t kSentinel = 0x2468A;
// 2147483647, the largest positive value of a signed 32-bit integer. As an element count it is far
// more than the few bytes that follow it in these streams could hold.
constexpr std::uint32_t kHugeCount = 0x7FFFFFFF;

// All z values are 0 and the last argument is 2, so this curve fits the 2D drawing entities.
// Curve3D has points off the z = 0 plane and serves where a spatial curve is needed, or where one
// must be refused.
RkgCountedPtr<RkgCurve> Curve2D() { return Spline({Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 0, 0)}, 2); }
RkgCountedPtr<RkgCurve> Curve3D() { return Spline({Point3(0, 0, 0), Point3(1, 1, 1), Point3(2, 0, 3)}, 3); }

// The record of `write` (a type id first), then the sentinel, written at
// `version` after `prepare` ran on the writer's context.
std::vector<std::uint8_t> Written(std::uint32_t version, const std::function<void(RkSerialization&)>& write,
                                  const std::function<void(RkSerializationWriteContext&)>& prepare = {},
                                  std::uint32_t* status = nullptr) {
    // Each call gets its own writer and context, so file indices registered for one record never
    // leak into another.
    PrcEntityWriter writer(version);
    // Preparation has to come before the write: it registers patterns, pictures and line styles in
    // the context, and the record then stores the resulting file indices. Without it a pattern is
    // written as -1.
    if (prepare) {
        prepare(writer.context);
    }
    return writer.Write([&](RkSerialization& s) {
        write(s);
        // The status is taken before the sentinel goes out, so it speaks for the record alone.
        if (status != nullptr) {
            *status = s.GetStatus();
        }
        s.WriteUnsignedInteger(kSentinel);
    });
}

// An object's own record and its preparation.
template <class T>
std::vector<std::uint8_t> Record(std::uint32_t version, T& object, std::uint32_t* status = nullptr) {
    // Runs the two steps an object needs in their order, PrepareSerialize on the context and then
    // Serialize on the stream. A picture written at 6300 this way finds itself registered and
    // stores index 0. Tests that must control the preparation, or shape the record by hand, call
    // Written instead.
    return Written(
        version, [&](RkSerialization& s) { object.Serialize(s); },
        [&](RkSerializationWriteContext& c) { object.PrepareSerialize(c); }, status);
}

// What the native factory makes of the bytes; the sentinel follows a
// successful read.
struct FactoryRead {
    // What CreateObjectFromTypeId returned: 1 with an object, 0 when the read was refused.
    std::uint32_t answer = 0;
    // The reader's status after the read, 0 when all went well. The damaged-stream tests expect 1
    // here together with an answer of 0.
    std::uint32_t status = 0;
    // Holds the reference that keeps the object alive once the reader is gone. As returns a bare
    // pointer into it, so the FactoryRead must outlive any use of that pointer.
    RkgCountedPtr<RkgCountedObjectWithType> object;
};

// Takes the bytes by value and moves them into the reader, so a test can pass a fresh Record
// directly or keep its own vector for a second pass.
FactoryRead ReadObject(std::vector<std::uint8_t> bytes, std::uint32_t version,
                       const std::function<void(PrcEntityReader&)>& configure = {}) {
    PrcEntityReader reader(std::move(bytes), version);
    // Runs before the first byte is read, because the read looks things up in the context: tests
    // fill the remap tables from file index to session index here, or set ShortMode.
    if (configure) {
        configure(reader);
    }
    FactoryRead read;
    read.answer = CreateObjectFromTypeId(reader.stream, read.object);
    // The sentinel is checked only after a success. A refused read stops somewhere inside the
    // record, so what comes next in the stream means nothing.
    if (read.answer == 1) {
        EXPECT_EQ(Unsigned(reader.stream), kSentinel);
    }
    // Fetched after the sentinel, so a failure while reading that also shows in the status.
    read.status = reader.Status();
    return read;
}

// Gives null when the factory made nothing or an object of another class, so callers assert on the
// result before using it wherever the type is in question. The pointer is borrowed from the read.
template <class T>
T* As(const FactoryRead& read) {
    return dynamic_cast<T*>(read.object.GetPointer());
}

// The same through the drawing-entity factory.
RkgCountedPtr<RkDrwEntity> ReadEntity(std::vector<std::uint8_t> bytes, std::uint32_t version,
                                      const std::function<void(PrcEntityReader&)>& configure = {},
                                      std::uint32_t* status = nullptr) {
    // Unlike ReadObject this goes through CreateDrawingEntity, which hands out an RkDrwEntity.
    // Views, sheets and blocks are read with ReadObject instead.
    PrcEntityReader reader(std::move(bytes), version);
    if (configure) {
        configure(reader);
    }
    RkgCountedPtr<RkDrwEntity> entity;
    const std::uint32_t answer = CreateDrawingEntity(reader.stream, entity);
    // The status argument picks the mode. Without it a success is expected, and any failure is
    // reported here. With it the caller judges: a refused read only fills the status and returns
    // null, which tests of bad input need.
    if (status != nullptr) {
        *status = reader.Status();
    } else {
        EXPECT_EQ(answer, 1u);
        EXPECT_EQ(reader.Status(), 0u);
    }
    // As in ReadObject, the sentinel is looked for only behind a complete record.
    if (answer == 1) {
        EXPECT_EQ(Unsigned(reader.stream), kSentinel);
        return entity;
    }
    return nullptr;
}

// The type id and the topology item's data of an entity record, read off.
void SkipEntityHead(RkDeserialization& stream, std::uint32_t type) {
    // Leaves the stream at the first field of the entity's own content, so that a test can read
    // the layout field by field without the class's reader.
    EXPECT_EQ(Unsigned(stream), type);
    // A throwaway entity, there only to reach the shared base reader. The qualified call below
    // runs RkTopoItem's Deserialize itself and not an override, so no vertex data is consumed.
    RkDrwVertices scratch;
    EXPECT_EQ(scratch.RkTopoItem::Deserialize(stream), 1u);
}

// Compares type, dimension and the single point at parameter 0.5, not the whole curve. The ASSERT
// macros leave only this helper on failure; the calling test goes on.
void ExpectSameCurve(const RkgCurve* read, const RkgCurve& written) {
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), written.GetType());
    EXPECT_EQ(read->GetDimension(), written.GetDimension());
    Point3 a;
    Point3 b;
    // The evaluation calls answer 0 for success, while the Deserialize calls in these tests answer
    // 1. Mixing the two conventions up would turn a check around.
    ASSERT_EQ(read->EvaluatePoint(0.5, nullptr, 0, a), 0);
    ASSERT_EQ(written.EvaluatePoint(0.5, nullptr, 0, b), 0);
    EXPECT_DOUBLE_EQ(a.x, b.x);
    EXPECT_DOUBLE_EQ(a.y, b.y);
    EXPECT_DOUBLE_EQ(a.z, b.z);
}

// The base fixture supplies the session that the pattern, picture and line style tables belong to.
// Tests of indices reach those tables through Session().
class NativeDrawingRecords : public SessionTest {
protected:
    static RkStepSession& Session() { return palvex::detail::RequireSession(); }
};

}  // namespace

// ---- entities ----

TEST_F(NativeDrawingRecords, ACurveTravelsInTheFormOfItsVersionWithItsIntervalFrom5342) {
    // Each row gives a version and which of the two optional parts to expect. 5300 and 5342 stand
    // on either side of the interval's introduction, 6000 and 6300 on either side of the flagged
    // geometry form.
    const struct {
        const char* what;
        std::uint32_t version;
        bool curve;
        bool interval;
    } rows[] = {
        {"no curve at 7000: UnsignedInteger 0", 7000, false, true},
        {"curve at 5300: no interval", 5300, true, false},
        {"curve at 5342", 5342, true, true},
        {"curve at 6300: flagged form", 6300, true, true},
        {"no curve at 6000: Boolean 0", 6000, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkDrwCurve* made = nullptr;
        const RkgCountedPtr<RkgCurve> curve = Curve2D();
        ASSERT_EQ(RkDrwCurve::Create(row.curve ? curve.GetPointer() : nullptr, made), 0u);
        const RkgCountedPtr<RkDrwCurve> entity(made);
        // Set in every row, even without a curve, so a row that expects no interval shows that the
        // version left it out and not that there was none to write. The two ends differ, so
        // swapped bounds would show.
        ASSERT_EQ(entity->SetInterval(Interval(0.25, 1.5)), 0u);
        const std::vector<std::uint8_t> bytes = Record(row.version, *entity);

        // First pass: the bytes are read by hand to pin the layout. The second pass below reads
        // the same bytes through the factory. Testing only the round trip would miss a change made
        // alike in writer and reader.
        PrcEntityReader raw(bytes, row.version);
        SkipEntityHead(raw.stream, kRkDrwCurveType);
        RkgCountedPtr<RkgCurve> slot;
        // The two forms mark a missing curve differently. From 6300 it is an unsigned 0 where the
        // flagged geometry would begin; below, a Boolean stands first and the geometry follows
        // only when it is 1.
        if (row.version >= 6300) {
            if (!row.curve) {
                EXPECT_EQ(Unsigned(raw.stream), 0u);
            } else {
                EXPECT_EQ(RkgDeserialization::DeserializeGeometryWithFlags(raw.stream, slot, 0), 1u);
            }
        } else {
            EXPECT_EQ(Boolean(raw.stream), row.curve ? 1u : 0u);
            if (row.curve) {
                EXPECT_EQ(RkgDeserialization::DeserializeGeometry(raw.stream, slot), 1u);
            }
        }
        EXPECT_EQ(slot.GetPointer() != nullptr, row.curve);
        if (row.interval) {
            Interval trim;
            ASSERT_EQ(trim.Deserialize(raw.stream), 1u);
            EXPECT_EQ(trim.min, 0.25);
            EXPECT_EQ(trim.max, 1.5);
        }
        // In the 5300 row this is what proves the interval absent: the sentinel follows the
        // geometry at once.
        EXPECT_EQ(Unsigned(raw.stream), kSentinel);

        const RkgCountedPtr<RkDrwEntity> read = ReadEntity(bytes, row.version);
        auto* back = dynamic_cast<RkDrwCurve*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetType(), kRkDrwCurveType);
        if (row.curve) {
            ExpectSameCurve(back->GetCurve(), *curve);
        } else {
            EXPECT_EQ(back->GetCurve(), nullptr);
        }
        Interval trim;
        back->GetInterval(trim);
        // A curve read at 5300 has no interval in its record and must report it as unset, not as
        // some default range. In the other rows 0.25 and 1.5 come back, also for an entity without
        // a curve.
        if (row.curve && !row.interval) {
            EXPECT_TRUE(back->IsIntervalUnset());
        } else {
            EXPECT_EQ(trim.min, 0.25);
            EXPECT_EQ(trim.max, 1.5);
        }
    }
}

// Writes the plane slot by hand with different geometries, on both sides of 6300, and checks that
// a plane or nothing is accepted while a curve or a cylinder makes the entire read fail.
TEST_F(NativeDrawingRecords, ACurveOnAPlaneKeepsItsPlaneAndRefusesAnyOtherSlot) {
    const RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    const RkgCountedPtr<RkgSurface> cylinder(new RkgCylinder(RkgAxis2Placement(), 2.0));
    const RkgCountedPtr<RkgCurve> curve = Curve3D();
    const struct {
        const char* what;
        std::uint32_t version;
        // Typed as the common geometry base so that the table can offer a curve as well as a
        // surface. The pointers are borrowed from the counted pointers above, which live through
        // the loop.
        const RkgGeometry* slot;
        bool reads;
    } rows[] = {
        {"plane below 6300", 6000, plane.GetPointer(), true},
        {"plane from 6300", 7000, plane.GetPointer(), true},
        {"no plane", 7000, nullptr, true},
        {"a curve in the slot below 6300", 6000, curve.GetPointer(), false},
        {"a curve in the slot from 6300", 7000, curve.GetPointer(), false},
        {"a surface that is no plane", 7000, cylinder.GetPointer(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkDrwCurve3D* made = nullptr;
        // Made without a plane. The slot under test is written separately, so the entity never has
        // to hold the geometry that the reader is to refuse.
        ASSERT_EQ(RkDrwCurve3D::Create(curve.GetPointer(), nullptr, made), 0u);
        const RkgCountedPtr<RkDrwCurve3D> entity(made);
        // The slot written as the record's own writer writes a surface.
        const std::vector<std::uint8_t> bytes = Written(row.version, [&](RkSerialization& s) {
            // The record in its order: type id, the content of the base class RkDrwCurve, then the
            // slot. The qualified call stops at the base content; an override's own output would
            // put a second slot in the stream.
            s.WriteTypeId(kRkDrwCurve3DType);
            entity->RkDrwCurve::SerializeContent(s);
            palvex::detail::WriteDrawingGeometry(s, row.slot);
        });
        std::uint32_t status = 0;
        const RkgCountedPtr<RkDrwEntity> read = ReadEntity(bytes, row.version, {}, &status);
        if (!row.reads) {
            // A wrong geometry is not quietly dropped to leave a curve without a plane: no entity
            // comes back, and the status is 1.
            EXPECT_EQ(read.GetPointer(), nullptr);
            EXPECT_EQ(status, 1u);
            continue;
        }
        EXPECT_EQ(status, 0u);
        auto* back = dynamic_cast<RkDrwCurve3D*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        ExpectSameCurve(back->GetCurve(), *curve);
        EXPECT_EQ(back->GetPlane() != nullptr, row.slot != nullptr);
        if (row.slot != nullptr) {
            EXPECT_EQ(back->GetPlane()->GetType(), static_cast<std::uint32_t>(RkgTypePlane));
        }
        // The record's own writer gives the same bytes.
        if (row.slot != nullptr) {
            // The entity was made without a plane, so for the row with none it is already in the
            // right state. For the plane rows it gets one now, before its own output is compared.
            entity->SetPlane(plane.GetPointer());
        }
        // Ties the handmade bytes to the real writer. Should Serialize change its layout, this
        // comparison fails, and the refusals above can no longer pass for the wrong reason.
        EXPECT_EQ(Written(row.version, [&](RkSerialization& s) { entity->Serialize(s); }), bytes);
    }
}

TEST_F(NativeDrawingRecords, VerticesAndFilledAreasRoundTripAndEmptyBoundariesAreDropped) {
    for (const std::uint32_t version : {5000u, 6300u, 8227u}) {
        SCOPED_TRACE(version);
        RkDrwVertices* madeVertices = nullptr;
        ASSERT_EQ(RkDrwVertices::Create(madeVertices), 0u);
        const RkgCountedPtr<RkDrwVertices> vertices(madeVertices);
        // Two points that differ in both coordinates; reading the second one back checks the order
        // of points as well as the order of x and y.
        vertices->AddPoint(Point2(1.5, -2));
        vertices->AddPoint(Point2(0.125, 7));
        const RkgCountedPtr<RkDrwEntity> readVertices = ReadEntity(Record(version, *vertices), version);
        auto* points = dynamic_cast<RkDrwVertices*>(readVertices.GetPointer());
        ASSERT_NE(points, nullptr);
        ASSERT_EQ(points->GetPointCount(), 2u);
        Point2 second;
        ASSERT_EQ(points->GetPoint(1, second), 0u);
        EXPECT_EQ(second.x, 0.125);
        EXPECT_EQ(second.y, 7.0);

        // The second of three boundaries is empty.
        RkgArray<RkgCountedPtr<RkgCurve>> curves;
        curves.Append(Curve2D());
        curves.Append(RkgCountedPtr<RkgCurve>());
        curves.Append(Spline({Point3(0, 0, 0), Point3(0, 4, 0)}, 2));
        RkDrwFilledArea* madeArea = nullptr;
        // Area mode 7 and session pattern 3. The pattern is expected to be lost on the way, the
        // mode to survive.
        ASSERT_EQ(RkDrwFilledArea::Create(curves, 7, 3, madeArea), 0u);
        const RkgCountedPtr<RkDrwFilledArea> area(madeArea);
        // A filled area takes a negative angle, whereas a view refuses one, as the test of refused
        // values shows.
        ASSERT_EQ(area->SetAngle(-1.25), 0u);
        ASSERT_EQ(area->SetScale(2.5), 0u);
        area->SetFlag(1);
        // The reader's file index 0 names session pattern 3, which the
        // writer never registered.
        const RkgCountedPtr<RkDrwEntity> readArea = ReadEntity(Record(version, *area), version, [](PrcEntityReader& r) {
            // Gives file index 0 a meaning on the reading side. If the writer had stored 0 for its
            // unregistered pattern, the area would come back with pattern 3, and the check for
            // kNoPattern below would catch it.
            r.context.GraphicsRemap().Patterns.Append(3);
        });
        auto* back = dynamic_cast<RkDrwFilledArea*>(readArea.GetPointer());
        ASSERT_NE(back, nullptr);
        // Three boundaries went in and two come back, without a gap: the read entry 1 is the curve
        // that stood at 2. Indices into the boundary list are therefore not stable when it holds
        // an empty entry.
        ASSERT_EQ(back->GetCurves().size, 2u);
        ExpectSameCurve(back->GetCurves().data[0].GetPointer(), *curves.data[0]);
        ExpectSameCurve(back->GetCurves().data[1].GetPointer(), *curves.data[2]);
        EXPECT_EQ(back->GetAreaMode(), 7u);
        EXPECT_EQ(back->GetAngle(), -1.25);
        EXPECT_EQ(back->GetScale(), 2.5);
        EXPECT_EQ(back->GetFlag(), 1u);
        // The pattern was never registered in the file structure: -1, none.
        EXPECT_EQ(back->GetPatternIndex(), RkDrwFilledArea::kNoPattern);
    }
}

TEST_F(NativeDrawingRecords, AFilledAreaPatternTravelsByItsFileIndex) {
    const RkgCountedPtr<RkPattern> solid(new RkSolidPattern());
    // The session decides the index, reusing an equal pattern if it has one, so the test keeps the
    // answer in a variable and assumes no fixed number.
    const std::uint32_t pattern = Session().Patterns().FindOrAdd(solid, nullptr);
    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    curves.Append(Curve2D());
    RkDrwFilledArea* made = nullptr;
    ASSERT_EQ(RkDrwFilledArea::Create(curves, 2, pattern, made), 0u);
    const RkgCountedPtr<RkDrwFilledArea> area(made);
    // A file structure holding the pattern as its first.
    const std::vector<std::uint8_t> bytes = Written(
        6000, [&](RkSerialization& s) { area->Serialize(s); },
        [&](RkSerializationWriteContext& c) { c.PrepareWritePattern(pattern); });
    // At 6000 the content is the boundary count, a Boolean and geometry for the boundary, then
    // mode and pattern index as signed integers. The stored index is 0, the pattern's place in the
    // file structure, whatever its session index is.
    PrcEntityReader raw(bytes, 6000);
    SkipEntityHead(raw.stream, kRkDrwFilledAreaType);
    EXPECT_EQ(Unsigned(raw.stream), 1u);
    EXPECT_EQ(Boolean(raw.stream), 1u);
    RkgCountedPtr<RkgCurve> boundary;
    ASSERT_EQ(RkgDeserialization::DeserializeGeometry(raw.stream, boundary), 1u);
    std::int32_t mode = 0;
    std::int32_t index = -1;
    ASSERT_EQ(raw.stream.ReadInteger(mode), 1u);
    ASSERT_EQ(raw.stream.ReadInteger(index), 1u);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(index, 0);

    const RkgCountedPtr<RkDrwEntity> read = ReadEntity(bytes, 6000, [&](PrcEntityReader& r) {
        // The reader maps file index 0 to a session index 7 higher than the writer's. Only a
        // lookup in this table gives pattern + 7; passing on the stored 0 or the writer's own
        // index would fail the check.
        r.context.GraphicsRemap().Patterns.Append(pattern + 7);
    });
    ASSERT_NE(read.GetPointer(), nullptr);
    EXPECT_EQ(static_cast<RkDrwFilledArea*>(read.GetPointer())->GetPatternIndex(), pattern + 7);
}

TEST_F(NativeDrawingRecords, AnInlinePictureReadsBackToTheEqualSessionPicture) {
    // Includes a zero byte and a 0xFF in the middle, so treating the data as text, or its bytes as
    // signed, would lose or alter some of it.
    const std::uint8_t data[] = {0x89, 'P', 'N', 'G', 0, 0xFF, 7};
    const RkgArray<std::uint8_t> bytes(sizeof(data), data);
    for (const std::uint32_t format : {2u, 0u}) {
        SCOPED_TRACE(format);
        RkDrwPicture* made = nullptr;
        ASSERT_EQ(RkDrwPicture::Create(format, bytes, Point2(4, 3), made), 0u);
        const RkgCountedPtr<RkDrwPicture> picture(made);
        picture->SetSecondPoint(Point2(-1, 0.5));
        const std::vector<std::uint8_t> record = Record(6000, *picture);

        PrcEntityReader raw(record, 6000);
        SkipEntityHead(raw.stream, kRkDrwPictureType);
        std::int32_t readFormat = -1;
        // Below 6300 the picture travels whole in the entity's record: format, two unsigned zeros,
        // size, second point, byte count and the bytes. From 6300 on an index takes the place of
        // the inline picture data.
        ASSERT_EQ(raw.stream.ReadInteger(readFormat), 1u);
        EXPECT_EQ(readFormat, static_cast<std::int32_t>(format));
        EXPECT_EQ(Unsigned(raw.stream), 0u);
        EXPECT_EQ(Unsigned(raw.stream), 0u);
        Point2 size;
        Point2 second;
        ASSERT_EQ(size.Deserialize(raw.stream), 1u);
        ASSERT_EQ(second.Deserialize(raw.stream), 1u);
        ASSERT_EQ(Unsigned(raw.stream), sizeof(data));
        for (const std::uint8_t expected : data) {
            std::uint8_t byte = 0;
            ASSERT_EQ(raw.stream.ReadCharacter(byte), 1u);
            EXPECT_EQ(byte, expected);
        }
        EXPECT_EQ(Unsigned(raw.stream), kSentinel);

        // Counted after Create has put this round's picture into the session and before the read.
        // An unchanged count afterwards shows that the reader found the equal picture and added no
        // copy.
        const std::uint32_t pictures = Session().Pictures().Count();
        const RkgCountedPtr<RkDrwEntity> read = ReadEntity(record, 6000);
        auto* back = dynamic_cast<RkDrwPicture*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetPictureIndex(), picture->GetPictureIndex());
        EXPECT_EQ(Session().Pictures().Count(), pictures);
        EXPECT_TRUE(back->IsSame(*picture));
        EXPECT_EQ(back->GetSecondPoint().x, -1.0);
        EXPECT_EQ(back->GetSecondPoint().y, 0.5);
    }
}

TEST_F(NativeDrawingRecords, FromVersion6300APictureTravelsByItsFileIndex) {
    const std::uint8_t data[] = {1, 2, 3};
    RkDrwPicture* made = nullptr;
    ASSERT_EQ(RkDrwPicture::Create(3, RkgArray<std::uint8_t>(3, data), Point2(1, 2), made), 0u);
    const RkgCountedPtr<RkDrwPicture> picture(made);
    const std::vector<std::uint8_t> record = Record(6300, *picture);
    PrcEntityReader raw(record, 6300);
    SkipEntityHead(raw.stream, kRkDrwPictureType);
    std::int32_t index = -1;
    // The first field after the entity head is now the index, where the older layout has the
    // format.
    ASSERT_EQ(raw.stream.ReadInteger(index), 1u);
    // The preparation registered the picture as the structure's first.
    EXPECT_EQ(index, 0);

    // Maps file index 0 to 42, a number that can only come from this table. The size checked below
    // is (1, 2), so y reads 2: it belongs to the entity and does not depend on the mapping.
    const RkgCountedPtr<RkDrwEntity> read =
        ReadEntity(record, 6300, [](PrcEntityReader& r) { r.context.GraphicsRemap().Pictures.Append(42); });
    auto* back = dynamic_cast<RkDrwPicture*>(read.GetPointer());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPictureIndex(), 42u);
    EXPECT_EQ(back->GetSize().y, 2.0);
    // Outside the context's picture map: none.
    const RkgCountedPtr<RkDrwEntity> unmapped = ReadEntity(record, 6300);
    // An index with no entry in the map is no read error: the entity still arrives, only without a
    // picture.
    EXPECT_EQ(static_cast<RkDrwPicture*>(unmapped.GetPointer())->GetPictureIndex(), RkDrwPicture::kNoPicture);
}

// ---- blocks and operators ----

TEST_F(NativeDrawingRecords, ABlockKeepsAnEmptyEntityEntryAndDropsAnEmptySubBlock) {
    RkDrwVertices* madeVertices = nullptr;
    ASSERT_EQ(RkDrwVertices::Create(madeVertices), 0u);
    const RkgCountedPtr<RkDrwVertices> vertices(madeVertices);
    vertices->AddPoint(Point2(3, 4));
    RkDrawingBlock* madeSub = nullptr;
    ASSERT_EQ(RkDrawingBlock::Create(madeSub), 0u);
    const RkgCountedPtr<RkDrawingBlock> sub(madeSub);
    sub->AddEntity(RkgCountedPtr<RkDrwEntity>(vertices.GetPointer()));
    for (const std::uint32_t version : {5000u, 6000u, 7000u}) {
        SCOPED_TRACE(version);
        // Supplies the content common to representation items. The rest of the record is written
        // by hand, since it has to hold empty entries.
        RkDrawingBlock scratch;
        const std::vector<std::uint8_t> bytes = Written(version, [&](RkSerialization& s) {
            s.WriteTypeId(kRkDrawingBlockType);
            scratch.RkDrawingRepresentationItem::SerializeContent(s);
            // Two entity entries, of which the first is absent. An absent child is a lone Boolean
            // 0 with no type id behind it.
            s.WriteUnsignedInteger(2);
            s.WriteBoolean(0);
            palvex::detail::WriteDrawingChild(s, vertices.GetPointer());
            // An empty list that stands between the entities and the sub-blocks. It has to be
            // written, or the reader would take the sub-block count below for this one.
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(2);
            s.WriteBoolean(0);
            palvex::detail::WriteDrawingChild(s, sub.GetPointer());
            // The list of kept graphics closes the record from 5341 on. At 5000 this extra zero
            // would be read where the sentinel belongs.
            if (version >= 5341) {
                s.WriteUnsignedInteger(0);
            }
        });
        const FactoryRead read = ReadObject(bytes, version);
        ASSERT_EQ(read.answer, 1u);
        const RkDrawingBlock* block = As<RkDrawingBlock>(read);
        ASSERT_NE(block, nullptr);
        // The two lists treat an empty entry differently. Entities keep their places, so the count
        // stays 2 and the vertices stay at index 1; sub-blocks close up, so two entries give a
        // count of 1 and the real one moves to index 0.
        ASSERT_EQ(block->GetEntityCount(), 2u);
        EXPECT_EQ(block->GetEntity(0), nullptr);
        ASSERT_NE(dynamic_cast<RkDrwVertices*>(block->GetEntity(1)), nullptr);
        ASSERT_EQ(block->GetBlockCount(), 1u);
        EXPECT_EQ(block->GetBlock(0)->GetEntityCount(), 1u);
    }
}

TEST_F(NativeDrawingRecords, ABlockCarriesItsKeptGraphicsFrom5341) {
    RkDrwVertices* made = nullptr;
    ASSERT_EQ(RkDrwVertices::Create(made), 0u);
    const RkgCountedPtr<RkDrwEntity> vertices(made);
    // The name is what identifies the kept record later, once the points themselves are gone.
    vertices->SetName(u"released");
    RkDrawingBlock* madeBlock = nullptr;
    ASSERT_EQ(RkDrawingBlock::Create(madeBlock), 0u);
    const RkgCountedPtr<RkDrawingBlock> block(madeBlock);
    block->AddEntity(vertices);
    // The points go; a copy of their record stays.
    ASSERT_EQ(block->ReleaseGeometry(), 0u);
    // The entry stays in the list but is empty now. What remains of the entity is reachable only
    // through GetEntityGraphics at the same index.
    ASSERT_EQ(block->GetEntity(0), nullptr);
    const struct {
        std::uint32_t version;
        bool carried;
    } rows[] = {{5300, false}, {5341, true}, {7000, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        // The sentinel after the record tells that below 5341 nothing of the
        // list was written.
        const FactoryRead read = ReadObject(Record(row.version, *block), row.version);
        ASSERT_EQ(read.answer, 1u);
        const RkDrawingBlock* back = As<RkDrawingBlock>(read);
        ASSERT_NE(back, nullptr);
        // The empty entry is written at every version here, so the count is 1 even at 5300, where
        // the kept record is lost.
        ASSERT_EQ(back->GetEntityCount(), 1u);
        EXPECT_EQ(back->GetEntity(0), nullptr);
        const RkSpecificBaseData* const record = back->GetEntityGraphics(0);
        // Asserted, not just expected: after a mismatch the block below would be skipped, or would
        // run on a record that should not exist.
        ASSERT_EQ(record != nullptr, row.carried);
        if (record != nullptr) {
            ASSERT_NE(record->PRCName().GetText(), nullptr);
            EXPECT_EQ(std::u16string(record->PRCName().GetText()), u"released");
        }
    }
}

TEST_F(NativeDrawingRecords, AnOperatorCarriesItsOperandAndKind) {
    RkDrawingBlock* madeOperand = nullptr;
    ASSERT_EQ(RkDrawingBlock::Create(madeOperand), 0u);
    const RkgCountedPtr<RkgCountedObjectWithType> operand(madeOperand);
    // With and without an operand, because both are valid: an operator without one still writes
    // and reads back, and keeps its kind 4.
    for (const bool withOperand : {true, false}) {
        SCOPED_TRACE(withOperand);
        const RkgCountedPtr<RkDrwOperator> op(new RkDrwOperator());
        ASSERT_EQ(op->SetKind(4), 0u);
        if (withOperand) {
            ASSERT_EQ(op->SetOperand(operand), 0u);
        }
        const FactoryRead read = ReadObject(Record(6000, *op), 6000);
        ASSERT_EQ(read.answer, 1u);
        const RkDrwOperator* back = As<RkDrwOperator>(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetKind(), 4u);
        const RkgCountedObjectWithType* readOperand = back->GetOperand().GetPointer();
        EXPECT_EQ(readOperand != nullptr, withOperand);
        if (withOperand) {
            EXPECT_EQ(readOperand->GetType(), kRkDrawingBlockType);
        }
    }
}

TEST_F(NativeDrawingRecords, AnOperandWithoutNativeRecordFailsTheWrite) {
    const struct {
        const char* what;
        RkgCountedPtr<RkgCountedObjectWithType> operand;
    } rows[] = {
        {"an RKGEOM curve, no entity", RkgCountedPtr<RkgCountedObjectWithType>(Curve2D().GetPointer())},
        // What the factory makes of a legacy solid in a view or operator.
        {"a B-rep model", RkgCountedPtr<RkgCountedObjectWithType>(new RkBrepModel())},
    };
    for (const std::uint32_t version : {3050u, 6000u}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(version));
            const RkgCountedPtr<RkDrwOperator> op(new RkDrwOperator());
            // The operator accepts either object as an operand. The refusal comes only when it is
            // written, so the write status has to be checked; a successful SetOperand does not
            // mean the operator can be saved.
            ASSERT_EQ(op->SetOperand(row.operand), 0u);
            std::uint32_t status = 0;
            const std::vector<std::uint8_t> bytes = Record(version, *op, &status);
            // A nonzero status is all that is asked for. The bytes produced up to that point are
            // not a usable record.
            EXPECT_NE(status, 0u);
        }
    }
}

TEST_F(NativeDrawingRecords, ABlockHoldingAMarkupFailsItsWrite) {
    RkDrawingBlock* made = nullptr;
    ASSERT_EQ(RkDrawingBlock::Create(made), 0u);
    const RkgCountedPtr<RkDrawingBlock> block(made);
    // A plain RkMarkup can be added to a block but not written with it. The derived kinds
    // RkMarkupSymbol and RkMarkupGraphics do write, as the next test shows.
    ASSERT_EQ(block->AddMarkup(RkgCountedPtr<RkMarkup>(new RkMarkup())), 0u);
    // Works on the writer directly and skips the preparation, so the failure seen is that of
    // Serialize itself.
    PrcEntityWriter writer(6000);
    std::uint32_t status = 0;
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        block->Serialize(s);
        status = s.GetStatus();
    });
    EXPECT_NE(status, 0u);
}

TEST_F(NativeDrawingRecords, ABlockCarriesItsMarkupsAsTheirOwnRecords) {
    RkDrawingBlock* made = nullptr;
    ASSERT_EQ(RkDrawingBlock::Create(made), 0u);
    const RkgCountedPtr<RkDrawingBlock> block(made);
    // Two kinds of markup in one block, each with values of its own: the reader must pick the
    // class from each record's type id and must finish the first record exactly to find the
    // second.
    const RkgCountedPtr<RkMarkupSymbol> symbol(new RkMarkupSymbol());
    symbol->SetName(u"weld mark");
    symbol->flagWord = 0x0021;
    const RkgCountedPtr<RkMarkupGraphics> graphics(new RkMarkupGraphics());
    std::uint32_t type = 2;
    graphics->SetMarkupType(type, 11);
    ASSERT_EQ(block->AddMarkup(RkgCountedPtr<RkMarkup>(symbol.GetPointer())), 0u);
    ASSERT_EQ(block->AddMarkup(RkgCountedPtr<RkMarkup>(graphics.GetPointer())), 0u);
    for (const std::uint32_t version : {6000u, 8227u}) {
        SCOPED_TRACE(version);
        std::uint32_t status = 0;
        const std::vector<std::uint8_t> bytes = Record(version, *block, &status);
        EXPECT_EQ(status, 0u);
        const FactoryRead read = ReadObject(bytes, version);
        ASSERT_EQ(read.answer, 1u) << read.status;
        const RkDrawingBlock* back = As<RkDrawingBlock>(read);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetMarkupCount(), 2u);
        // Markups keep their order: the symbol was added first and is expected at 0, the graphics
        // at 1.
        const auto* const backSymbol = dynamic_cast<const RkMarkupSymbol*>(back->GetMarkup(0));
        ASSERT_NE(backSymbol, nullptr);
        EXPECT_EQ(backSymbol->GetType(), kRkMarkupSymbolType);
        ASSERT_NE(backSymbol->GetName(), nullptr);
        EXPECT_EQ(std::u16string(backSymbol->GetName()), u"weld mark");
        EXPECT_EQ(backSymbol->flagWord, 0x0021u);
        const auto* const backGraphics = dynamic_cast<const RkMarkupGraphics*>(back->GetMarkup(1));
        ASSERT_NE(backGraphics, nullptr);
        std::uint32_t backType = 0;
        std::uint32_t backSubType = 0;
        backGraphics->GetMarkupType(backType, backSubType);
        EXPECT_EQ(backType, 2u);
        EXPECT_EQ(backSubType, 11u);
    }
}

// ---- drawings, sheets, views ----

TEST_F(NativeDrawingRecords, ASheetKeepsItsSecondLineStyleFrom6009) {
    RkCategory1LineStyle first;
    first.SetWidth(0.5f);
    RkCategory1LineStyle second;
    second.SetWidth(2.0f);
    const std::uint16_t firstIndex = Session().LineStyles().FindOrAdd(first, nullptr);
    const std::uint16_t secondIndex = Session().LineStyles().FindOrAdd(second, nullptr);
    // The styles differ in width, so the session should keep them apart. If both had the same
    // index, the rows below could not tell the second style from the first.
    ASSERT_NE(firstIndex, secondIndex);
    // 6008 and 6009 are the two sides of the gate. Below it the second style is not in the record,
    // and the sheet comes back with 0xFFFF, its value for none; the first style survives in all
    // four rows.
    const struct {
        std::uint32_t version;
        std::uint16_t second;
    } rows[] = {{6006, 0xFFFF}, {6008, 0xFFFF}, {6009, secondIndex}, {7000, secondIndex}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        RkDrawingSheet* made = nullptr;
        ASSERT_EQ(RkDrawingSheet::Create(nullptr, made), 0u);
        const RkgCountedPtr<RkDrawingSheet> sheet(made);
        sheet->SetFirstGraphicsIndex(firstIndex);
        sheet->SetSecondGraphicsIndex(secondIndex);
        ASSERT_EQ(sheet->SetScale(0.5), 0u);
        sheet->SetFlag(0);
        // The preparation registers both styles as file indices 0 and 1.
        const FactoryRead read = ReadObject(Record(row.version, *sheet), row.version, [&](PrcEntityReader& r) {
            // The order of the two entries matters: file index 0 must lead to the first style and
            // 1 to the second. Swapped, the sheet would come back with its styles exchanged.
            r.context.GraphicsRemap().LineStyles.Append(firstIndex);
            r.context.GraphicsRemap().LineStyles.Append(secondIndex);
        });
        ASSERT_EQ(read.answer, 1u);
        const RkDrawingSheet* back = As<RkDrawingSheet>(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetFirstGraphicsIndex(), firstIndex);
        EXPECT_EQ(back->GetSecondGraphicsIndex(), row.second);
        EXPECT_EQ(back->GetScale(), 0.5);
        EXPECT_EQ(back->GetFlag(), 0u);
    }
}

TEST_F(NativeDrawingRecords, ASheetBelow6004StoresItsFirstStyleAsItIs) {
    RkDrawingSheet* made = nullptr;
    ASSERT_EQ(RkDrawingSheet::Create(nullptr, made), 0u);
    const RkgCountedPtr<RkDrawingSheet> sheet(made);
    sheet->SetFirstGraphicsIndex(9);
    sheet->SetSecondGraphicsIndex(11);
    // No remap table is set up here, yet 9 comes back as 9: at 5500 the stored number is the
    // session index itself. The second style is absent at this version, so its 11 is lost.
    const FactoryRead read = ReadObject(Record(5500, *sheet), 5500);
    ASSERT_EQ(read.answer, 1u);
    EXPECT_EQ(As<RkDrawingSheet>(read)->GetFirstGraphicsIndex(), 9u);
    EXPECT_EQ(As<RkDrawingSheet>(read)->GetSecondGraphicsIndex(), 0xFFFFu);
    // Below 5341 neither scale, flag nor style travel.
    const FactoryRead old = ReadObject(Record(5300, *sheet), 5300);
    ASSERT_EQ(old.answer, 1u);
    EXPECT_EQ(As<RkDrawingSheet>(old)->GetFirstGraphicsIndex(), 0xFFFFu);
}

TEST_F(NativeDrawingRecords, ADrawingTreeRoundTrips) {
    // Builds a new tree on each call, with or without a filter on the view. It uses EXPECT
    // throughout, because the ASSERT macros return without a value and cannot stand in a function
    // that returns one.
    const auto build = [](bool filtered) {
        RkDrawingSheetFormat* madeFormat = nullptr;
        EXPECT_EQ(RkDrawingSheetFormat::Create(RkString(u"A3"), false, Point2(420, 297), madeFormat), 0u);
        RkDrawingSheet* madeSheet = nullptr;
        EXPECT_EQ(RkDrawingSheet::Create(madeFormat, madeSheet), 0u);
        const RkgCountedPtr<RkDrawingSheet> sheet(madeSheet);
        RkDrwVertices* madeVertices = nullptr;
        EXPECT_EQ(RkDrwVertices::Create(madeVertices), 0u);
        const RkgCountedPtr<RkDrwEntity> vertices(madeVertices);
        // The same vertices go into the sheet here and into the view further down. Both owners
        // write them, and the checks find one entity in each.
        EXPECT_EQ(sheet->AddEntity(vertices), 0u);
        sheet->SetReferencePoint(Point2(5, 6));

        RkDrawingView* madeView = nullptr;
        EXPECT_EQ(RkDrawingView::Create(3, madeView), 0u);
        const RkgCountedPtr<RkDrawingView> view(madeView);
        if (filtered) {
            const RkgCountedPtr<RkFilter> filter(new RkFilter());
            filter->active = 1;
            EXPECT_EQ(view->SetFilter(filter), 0u);
        }
        auto* frame = new RkDrwClipFrame();
        // Centre (1, 2) and radius 3, the numbers behind the box and start point checked after the
        // read.
        EXPECT_EQ(frame->SetCircle(Point2(1, 2), 3.0), 0u);
        EXPECT_EQ(view->SetClipFrame(frame), 0u);
        EXPECT_EQ(view->SetScale(2.0), 0u);
        EXPECT_EQ(view->SetAngle(1.0), 0u);
        view->SetFirstPlacementPoint(Point2(10, 20));
        const RkgCountedPtr<RkDrwOperator> op(new RkDrwOperator());
        EXPECT_EQ(op->SetKind(1), 0u);
        EXPECT_EQ(view->AddObject(RkgCountedPtr<RkgCountedObjectWithType>(op.GetPointer())), 0u);
        EXPECT_EQ(view->AddEntity(vertices), 0u);
        EXPECT_EQ(sheet->AddView(view), 0u);

        RkDrawing* madeDrawing = nullptr;
        EXPECT_EQ(RkDrawing::Create(madeDrawing), 0u);
        const RkgCountedPtr<RkDrawing> drawing(madeDrawing);
        EXPECT_EQ(drawing->AddSheet(sheet), 0u);
        EXPECT_EQ(drawing->SetActiveSheet(0), 0u);
        // Returning the counted pointer keeps the whole tree alive: the drawing holds the sheet,
        // and the sheet its format, entities and view.
        return drawing;
    };

    // From 6300 the filter's record does not read back: a view holding one
    // fails the write.
    for (const std::uint32_t version : {5000u, 6000u, 7000u, 8227u}) {
        SCOPED_TRACE(version);
        const bool withFilter = version < 6300;
        std::uint32_t status = 0;
        // Writes the filtered tree at every version just for its status: 0 at 5000 and 6000,
        // nonzero at 7000 and 8227. The tree that is read back below has a filter only where that
        // write succeeds.
        Record(version, *build(true), &status);
        EXPECT_EQ(status == 0, withFilter);
        const FactoryRead read = ReadObject(Record(version, *build(withFilter)), version);
        ASSERT_EQ(read.answer, 1u);
        EXPECT_EQ(read.status, 0u);
        const RkDrawing* back = As<RkDrawing>(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetActiveSheet(), 0u);
        ASSERT_EQ(back->Sheets().size, 1u);
        const RkDrawingSheet* backSheet = back->Sheets().data[0].GetPointer();
        ASSERT_NE(backSheet->GetFormat(), nullptr);
        EXPECT_EQ(backSheet->GetFormat()->GetName(), RkString(u"A3"));
        EXPECT_EQ(backSheet->GetFormat()->GetSize().x, 420.0);
        EXPECT_EQ(backSheet->GetReferencePoint().y, 6.0);
        EXPECT_EQ(backSheet->GetEntityCount(), 1u);
        ASSERT_EQ(backSheet->Views().size, 1u);
        const RkDrawingView* backView = backSheet->Views().data[0].GetPointer();
        ASSERT_EQ(backView->GetFilter() != nullptr, withFilter);
        if (withFilter) {
            EXPECT_EQ(backView->GetFilter()->active, 1u);
        }
        const RkDrwClipFrame* backFrame = backView->GetClipFrame();
        ASSERT_NE(backFrame, nullptr);
        EXPECT_EQ(backFrame->GetKind(), RkDrwClipFrame::kCircle);
        // The box follows from the circle: max.x = 1 + 3 = 4 and min.y = 2 - 3 = -1.
        EXPECT_EQ(backFrame->GetBox().max.x, 4.0);
        EXPECT_EQ(backFrame->GetBox().min.y, -1.0);
        ASSERT_NE(backFrame->GetCurve().GetPointer(), nullptr);
        Point3 start;
        // The curve's start is its value at the lower end of its interval. For this circle that is
        // angle 0, so the point is (1 + 3, 2) = (4, 2). A tolerance is allowed because the point
        // is computed.
        ASSERT_EQ(backFrame->GetCurve()->EvaluatePoint(backFrame->GetCurve()->GetInterval().min, nullptr, 0, start), 0);
        EXPECT_NEAR(start.x, 4.0, 1e-12);
        EXPECT_NEAR(start.y, 2.0, 1e-12);
        EXPECT_EQ(backView->GetScale(), 2.0);
        EXPECT_EQ(backView->GetAngle(), 1.0);
        EXPECT_EQ(backView->GetKind(), 3u);
        EXPECT_EQ(backView->GetFirstPlacementPoint().y, 20.0);
        EXPECT_EQ(backView->GetEntityCount(), 1u);
        ASSERT_EQ(backView->GetObjectCount(), 1u);
        ASSERT_NE(dynamic_cast<RkDrwOperator*>(backView->GetObject(0)), nullptr);
        EXPECT_EQ(static_cast<RkDrwOperator*>(backView->GetObject(0))->GetKind(), 1u);
    }
}

TEST_F(NativeDrawingRecords, ShortModeLeavesTheListsOutFrom5340) {
    RkDrawingSheet* madeSheet = nullptr;
    ASSERT_EQ(RkDrawingSheet::Create(nullptr, madeSheet), 0u);
    RkDrawing* madeDrawing = nullptr;
    ASSERT_EQ(RkDrawing::Create(madeDrawing), 0u);
    const RkgCountedPtr<RkDrawing> drawing(madeDrawing);
    ASSERT_EQ(drawing->AddSheet(RkgCountedPtr<RkDrawingSheet>(madeSheet)), 0u);
    // The first two rows show that the mode changes what travels at 6000. The third sets it only
    // on the reader at 5300, where it must have no effect, so the sheet is still found.
    const struct {
        const char* what;
        std::uint32_t version;
        bool shortWrite;
        bool shortRead;
        std::uint32_t sheets;
    } rows[] = {
        {"short on both sides", 6000, true, true, 0},
        {"full on both sides", 6000, false, false, 1},
        {"a short reader below 5340 expects the lists", 5300, false, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::uint8_t> bytes = Written(row.version, [&](RkSerialization& s) {
            // The mode belongs to the context and not to the stream, so the record carries no sign
            // of it. From 5340 on, writer and reader have to be set alike, or the reader expects
            // lists that are not there, or leaves them unread.
            s.GetWriteContext()->ShortMode = row.shortWrite ? 1 : 0;
            drawing->Serialize(s);
        });
        const FactoryRead read =
            ReadObject(bytes, row.version, [&](PrcEntityReader& r) { r.context.ShortMode = row.shortRead ? 1 : 0; });
        ASSERT_EQ(read.answer, 1u);
        EXPECT_EQ(As<RkDrawing>(read)->Sheets().size, row.sheets);
    }
}

// ---- damaged streams ----

TEST_F(NativeDrawingRecords, ForeignOrUnknownChildrenFailTheirParent) {
    RkDrawingSheet scratchSheet;
    // Everything of a sheet up to its format child. What a row adds next is read in the place of
    // the format.
    const auto sheetHead = [&](RkSerialization& s) {
        s.WriteTypeId(kRkDrawingSheetType);
        scratchSheet.SerializeStepData(s);
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
    };
    RkDrawing scratchDrawing;
    const auto drawingWithSheet = [&](std::uint32_t typeId) {
        // typeId is captured by value because the returned function outlives this call; by
        // reference it would point at a parameter that is gone. The scratch drawing is taken by
        // reference and lives as long as the test.
        return [&, typeId](RkSerialization& s) {
            s.WriteTypeId(kRkDrawingType);
            scratchDrawing.SerializeStepData(s);
            // Announces one sheet that is present, so the reader must go on to the type id that
            // follows.
            s.WriteUnsignedInteger(1);
            s.WriteBoolean(1);
            s.WriteTypeId(typeId);
        };
    };
    const struct {
        const char* what;
        std::function<void(RkSerialization&)> write;
    } rows[] = {
        {"a sheet format of another type id",
         [&](RkSerialization& s) {
             sheetHead(s);
             s.WriteBoolean(1);
             // A view's type id in the format's place. The name after it is well formed, so the
             // type id is what the reader has to stumble over.
             s.WriteTypeId(kRkDrawingViewType);
             s.WriteString(RkString(u"A4"));
         }},
        {"an unknown child type id", drawingWithSheet(4711)},
        {"a block where a sheet belongs",
         [&](RkSerialization& s) {
             // A block is a type the factory knows, and its content is complete here. The parent
             // has to refuse it for not being a sheet, which a check for unknown ids alone would
             // not do.
             drawingWithSheet(kRkDrawingBlockType)(s);
             RkDrawingBlock block;
             block.SerializeContent(s);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The counter runs on across reads, so each row compares it with its value just before. It
        // must grow: a failed read has to leave a trace as well as a status.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        const FactoryRead read = ReadObject(Written(6000, row.write), 6000);
        EXPECT_EQ(read.answer, 0u);
        EXPECT_EQ(read.status, 1u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
    }
}

TEST_F(NativeDrawingRecords, HostileCountsFailBeforeAnythingIsAllocated) {
    RkDrwVertices scratchEntity;
    RkDrawingBlock scratchBlock;
    RkDrawing scratchDrawing;
    // Any entity record up to its own content, with the type id chosen by the row. The count under
    // test comes right after it.
    const auto entityHead = [&](RkSerialization& s, std::uint32_t type) {
        s.WriteTypeId(type);
        scratchEntity.SerializeTopoItemData(s);
    };
    const struct {
        const char* what;
        std::uint32_t version;
        std::function<void(RkSerialization&)> write;
    } rows[] = {
        {"vertices", 6000,
         [&](RkSerialization& s) {
             entityHead(s, kRkDrwVerticesType);
             s.WriteUnsignedInteger(kHugeCount);
         }},
        {"boundary curves", 7000,
         [&](RkSerialization& s) {
             entityHead(s, kRkDrwFilledAreaType);
             s.WriteUnsignedInteger(kHugeCount);
         }},
        {"inline picture bytes", 6000,
         [&](RkSerialization& s) {
             entityHead(s, kRkDrwPictureType);
             s.WriteInteger(2);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             Point2().Serialize(s);
             Point2().Serialize(s);
             // Claims 2147483647 bytes and delivers one. Allocating by the claim would take about
             // 2 GiB, far above the limit checked below.
             s.WriteUnsignedInteger(kHugeCount);
             s.WriteCharacter(1);
         }},
        {"a block's entities", 6000,
         [&](RkSerialization& s) {
             s.WriteTypeId(kRkDrawingBlockType);
             scratchBlock.RkDrawingRepresentationItem::SerializeContent(s);
             s.WriteUnsignedInteger(kHugeCount);
         }},
        {"a block's kept graphics", 6000,
         [&](RkSerialization& s) {
             s.WriteTypeId(kRkDrawingBlockType);
             scratchBlock.RkDrawingRepresentationItem::SerializeContent(s);
             // Three empty lists come first, so that the reader accepts them and reaches the count
             // of the kept graphics.
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(kHugeCount);
         }},
        {"a drawing's sheets", 6000,
         [&](RkSerialization& s) {
             s.WriteTypeId(kRkDrawingType);
             scratchDrawing.SerializeStepData(s);
             s.WriteUnsignedInteger(kHugeCount);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::uint8_t> bytes = Written(row.version, row.write);
        // Started once the bytes are written, so that it measures the read and not the making of
        // the stream.
        palvex::test::LargestBlockWatch watch;
        const FactoryRead read = ReadObject(bytes, row.version);
        EXPECT_EQ(read.answer, 0u);
        EXPECT_EQ(read.status, 1u);
        // The largest single block may be at most 64 KiB. A reader that sizes its array from the
        // count, before comparing it with what the stream can hold, goes far beyond that.
        EXPECT_LE(watch.Largest(), 65536u);
    }
}

TEST_F(NativeDrawingRecords, EveryCutOfADrawingFailsWithAStatus) {
    RkDrawingSheet* madeSheet = nullptr;
    ASSERT_EQ(RkDrawingSheet::Create(nullptr, madeSheet), 0u);
    const RkgCountedPtr<RkDrawingSheet> sheet(madeSheet);
    // The sheet gets a filled area with a boundary, a picture and a view with a clip frame, so
    // that the cuts fall inside many kinds of nested record.
    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    curves.Append(Curve2D());
    RkDrwFilledArea* madeArea = nullptr;
    ASSERT_EQ(RkDrwFilledArea::Create(curves, 2, 0, madeArea), 0u);
    ASSERT_EQ(sheet->AddEntity(RkgCountedPtr<RkDrwEntity>(madeArea)), 0u);
    const std::uint8_t data[] = {4, 5, 6};
    RkDrwPicture* madePicture = nullptr;
    ASSERT_EQ(RkDrwPicture::Create(0, RkgArray<std::uint8_t>(3, data), Point2(1, 1), madePicture), 0u);
    ASSERT_EQ(sheet->AddEntity(RkgCountedPtr<RkDrwEntity>(madePicture)), 0u);
    RkDrawingView* madeView = nullptr;
    ASSERT_EQ(RkDrawingView::Create(0, madeView), 0u);
    const RkgCountedPtr<RkDrawingView> view(madeView);
    auto* frame = new RkDrwClipFrame();
    ASSERT_EQ(frame->SetCircle(Point2(0, 0), 1.0), 0u);
    ASSERT_EQ(view->SetClipFrame(frame), 0u);
    ASSERT_EQ(sheet->AddView(view), 0u);
    RkDrawing* madeDrawing = nullptr;
    ASSERT_EQ(RkDrawing::Create(madeDrawing), 0u);
    const RkgCountedPtr<RkDrawing> drawing(madeDrawing);
    ASSERT_EQ(drawing->AddSheet(sheet), 0u);
    for (const std::uint32_t version : {6000u, 7000u}) {
        SCOPED_TRACE(version);
        // Uses the writer directly because Written would append the sentinel. A cut within the
        // sentinel leaves the drawing itself complete, the read would then succeed, and the test
        // would fail without cause.
        PrcEntityWriter writer(version);
        drawing->PrepareSerialize(writer.context);
        const std::vector<std::uint8_t> whole = writer.Write([&](RkSerialization& s) { drawing->Serialize(s); });
        {
            // The uncut bytes have to read first. Otherwise every cut would fail for a reason
            // unrelated to its length, and the loop would prove nothing.
            PrcEntityReader reader(whole, version);
            RkgCountedPtr<RkgCountedObjectWithType> out;
            ASSERT_EQ(CreateObjectFromTypeId(reader.stream, out), 1u);
        }
        // Tries every length from 1 byte to one short of the whole. Each must end in an answer of
        // 0 and a nonzero status, so a partial drawing is never handed out as a finished one.
        for (std::size_t cut = 1; cut < whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            PrcEntityReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut), version);
            RkgCountedPtr<RkgCountedObjectWithType> out;
            EXPECT_EQ(CreateObjectFromTypeId(reader.stream, out), 0u);
            EXPECT_NE(reader.Status(), 0u);
        }
    }
}

TEST_F(NativeDrawingRecords, ValuesTheClassesRefuseFailTheRead) {
    RkDrwVertices scratchEntity;
    RkDrawingView scratchView;
    // Builds a filled area with no boundaries, mode 2 and no pattern, so that angle and scale are
    // the only values in doubt. The parameters stand in the record's order, angle first; viewWith
    // has scale first, because a view stores it that way.
    const auto areaWith = [&](double angle, double scale) {
        return [&, angle, scale](RkSerialization& s) {
            s.WriteTypeId(kRkDrwFilledAreaType);
            scratchEntity.SerializeTopoItemData(s);
            s.WriteUnsignedInteger(0);
            s.WriteInteger(2);
            s.WriteInteger(-1);
            s.WriteDouble(angle);
            s.WriteDouble(scale);
            s.WriteBool(0);
        };
    };
    // A view with empty lists and no optional children, which leaves scale and angle as the values
    // under test. The step data is borrowed from the scratch view.
    const auto viewWith = [&](double scale, double angle) {
        return [&, scale, angle](RkSerialization& s) {
            s.WriteTypeId(kRkDrawingViewType);
            scratchView.SerializeStepData(s);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(0);
            s.WriteBoolean(0);
            s.WriteBoolean(0);
            s.WriteBoolean(0);
            s.WriteBoolean(0);
            Point2().Serialize(s);
            Point2().Serialize(s);
            s.WriteDouble(scale);
            s.WriteDouble(angle);
            s.WriteInteger(-1);
        };
    };
    const RkgCountedPtr<RkgCurve> spatial = Curve3D();
    const struct {
        const char* what;
        std::function<void(RkSerialization&)> write;
        // Chooses the factory for the row: true reads through ReadObject, false through
        // ReadEntity, since a view is not a drawing entity.
        bool view;
        // The rows with 1 are the control: they show that the handmade layout is right, so that
        // the others fail for their value. An angle of 6.0 is below 2 pi, about 6.283, and passes;
        // 7.0 is above it and is refused.
        std::uint32_t answer;
    } rows[] = {
        {"a filled area as its setters take it", areaWith(1.0, 0.5), false, 1},
        {"a filled area of scale 0", areaWith(1.0, 0.0), false, 0},
        {"a filled area turned past 2 pi", areaWith(7.0, 1.0), false, 0},
        {"a view as its setters take it", viewWith(2.0, 6.0), true, 1},
        {"a view of scale 0", viewWith(0.0, 1.0), true, 0},
        {"a view turned by a negative angle", viewWith(1.0, -0.5), true, 0},
        {"a 3D curve in a 2D drawing curve",
         [&](RkSerialization& s) {
             s.WriteTypeId(kRkDrwCurveType);
             scratchEntity.SerializeTopoItemData(s);
             // The geometry is a valid curve and the record is complete. Only its dimension is
             // wrong for this entity, and that has to fail the read.
             palvex::detail::WriteDrawingGeometry(s, spatial.GetPointer());
             Interval().Serialize(s);
         },
         false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::uint8_t> bytes = Written(6000, row.write);
        std::uint32_t status = 0;
        bool read = false;
        if (row.view) {
            const FactoryRead view = ReadObject(bytes, 6000);
            status = view.status;
            read = view.answer == 1;
        } else {
            // Passing the status keeps ReadEntity from reporting the failures that several rows
            // expect.
            read = ReadEntity(bytes, 6000, {}, &status).GetPointer() != nullptr;
        }
        EXPECT_EQ(read, row.answer == 1);
        // A refused value must show in the status too. A null object with status 0 would look to a
        // caller like a child that was simply absent.
        EXPECT_EQ(status, row.answer == 1 ? 0u : 1u);
    }
}
