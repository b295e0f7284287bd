// The own format of transformations and coordinate systems: the Cartesian
// content at the scale and item-content gates, both transformation kinds
// inside a coordinate system, the parent part below 3101, and damage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::SerializedBits;
using palvex::test::SessionTest;

// Written behind the content under test and read back after it, so a reader that takes one field
// too many or too few finds some other value here.
constexpr std::uint32_t kSentinel = 0x13579;

// With the default axes the frame is parallel to the global one, so the origin alone decides the
// translation.
RkgAxis2Placement Placement(const Point3& origin, const Point3& x = Point3(1, 0, 0), const Point3& y = Point3(0, 1, 0)) {
    RkgAxis2Placement placement;
    placement.Initialize(origin, x, y, 0);
    return placement;
}

// Gives out a bare pointer; the tests put it into an RkgCountedPtr or pass it straight to an
// RkCoordinateSystem.
RkCartesianTransformation3d* Cartesian(const Point3& origin, const double scale[3], bool mirror = false) {
    return new RkCartesianTransformation3d(Placement(origin), scale, mirror);
}

// What `write` puts through a root write context of `version`, then the
// sentinel.
std::vector<std::uint8_t> Written(std::uint32_t version, const std::function<void(RkSerialization&)>& write) {
    RkSerializationWriteContext context(version);
    return SerializedBits(context, [&](RkSerialization& out) {
        write(out);
        out.WriteUnsignedInteger(kSentinel);
    });
}

// A failing ASSERT_EQ leaves just this helper; the calling test goes on with its next statement.
void ExpectSentinel(RkDeserialization& stream) {
    std::uint32_t sentinel = 0;
    ASSERT_EQ(stream.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, kSentinel);
}

// A failed read is noted with EXPECT and still adds an entry, so the result holds `count` values
// and callers may index it without a size check.
std::vector<double> Doubles(RkDeserialization& stream, int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        double value = 0.0;
        EXPECT_EQ(stream.ReadDouble(value), 1u);
        values.push_back(value);
    }
    return values;
}

// Compares the two 4x4 matrices entry by entry with an absolute tolerance of 1e-12, so origin,
// axes, scale and mirror are all covered by one call.
bool SameMatrix(const RkTransformation3d& a, const RkTransformation3d& b) {
    RkMatrix ma;
    RkMatrix mb;
    a.GetMatrix(ma);
    b.GetMatrix(mb);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (std::abs(ma.At(r, c) - mb.At(r, c)) > 1e-12) {
                return false;
            }
        }
    }
    return true;
}

// The item content of an item without record, system or tessellation.
void WriteEmptyItemData(RkSerialization& out) {
    out.WriteBoolean(0);
    out.WriteUnsignedInteger(0);
    out.WriteBoolean(0);
    // The fourth field exists from 4181 on. The damage rows at 3000 therefore get three fields and
    // the row at 8227 gets four; a wrong count here would shift whatever the row writes next.
    if (out.GetVersion() >= 4181) {
        out.WriteUnsignedInteger(0);
    }
}

class NativeTransformations : public SessionTest {};

}  // namespace

// Each row is checked in three ways: the bytes are decoded field by field, then read through
// Deserialize, and at last the object read is written again and has to give the same bytes.
TEST_F(NativeTransformations, CartesianScaleFactorsFollowTheVersion) {
    const double nonUniform[3] = {2, 3, 4};
    const double one[3] = {1, 1, 1};
    const struct {
        const char* what;
        std::uint32_t version;
        Point3 origin;
        const double* scale;
        bool mirror;
        std::vector<double> written;  // the Doubles after the mirror Bool
        Point3 readScale;
        std::uint8_t behaviour;
    } rows[] = {
        {"one factor below 6300", 6299, Point3(0, 0, 0), nonUniform, false, {2}, Point3(2, 2, 2),
         kRkTransformUniformScale},
        {"three factors from 6300", 8227, Point3(0, 0, 0), nonUniform, false, {2, 3, 4}, Point3(2, 3, 4),
         kRkTransformNonUniformScale},
        {"a tiny origin is no translation", 8227, Point3(0, 0, 1e-13), one, false, {1, 1, 1}, Point3(1, 1, 1), 0},
        {"translation and mirror", 6299, Point3(1, 2, 3), one, true, {1}, Point3(1, 1, 1),
         kRkTransformTranslation | kRkTransformMirror},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkCartesianTransformation3d> written(Cartesian(row.origin, row.scale, row.mirror));
        const std::vector<std::uint8_t> bytes =
            Written(row.version, [&](RkSerialization& out) { written->SerializeContent(out); });

        PlainReader decoded(bytes, row.version);
        // Twelve doubles come before the mirror flag, the origin first, so index 2 is the origin's
        // z.
        const std::vector<double> frame = Doubles(decoded.stream, 12);
        EXPECT_EQ(frame[2], row.origin.z);
        // Starts at 9, which is neither expected value, so a read that leaves the variable alone
        // is noticed.
        std::uint8_t mirror = 9;
        ASSERT_EQ(decoded.stream.ReadBool(mirror), 1u);
        EXPECT_EQ(mirror, row.mirror ? 1 : 0);
        // The row's own list decides how many factors are taken; if the writer put out more or
        // fewer, the sentinel check that follows fails.
        EXPECT_EQ(Doubles(decoded.stream, static_cast<int>(row.written.size())), row.written);
        ExpectSentinel(decoded.stream);

        // A second reader over the same bytes, because the manual decoding has already moved the
        // first one to the end.
        PlainReader reader(bytes, row.version);
        const RkgCountedPtr<RkCartesianTransformation3d> read(new RkCartesianTransformation3d());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        ExpectSentinel(reader.stream);
        EXPECT_EQ(read->Scale()[0], row.readScale.x);
        EXPECT_EQ(read->Scale()[1], row.readScale.y);
        EXPECT_EQ(read->Scale()[2], row.readScale.z);
        EXPECT_EQ(read->Behaviour(), row.behaviour);
        // Holds for the 6299 row too: the object now carries 2, 2, 2 instead of 2, 3, 4, but the
        // one factor it writes is still 2.
        EXPECT_EQ(Written(row.version, [&](RkSerialization& out) { read->SerializeContent(out); }), bytes);
    }
}

TEST_F(NativeTransformations, Below6174TheCartesianContentOpensWithAnItemContent) {
    // The factors are equal because both versions lie below 6300, where one factor is written;
    // with differing ones the matrix comparison at the end could not hold.
    const double scale[3] = {1.5, 1.5, 1.5};
    const RkgCountedPtr<RkCartesianTransformation3d> written(Cartesian(Point3(4, 5, 6), scale));
    for (const std::uint32_t version : {6173u, 6174u}) {
        SCOPED_TRACE(version);
        const std::vector<std::uint8_t> bytes =
            Written(version, [&](RkSerialization& out) { written->SerializeContent(out); });
        PlainReader decoded(bytes, version);
        if (version < 6174) {
            // Empty item content: no record, no attributes, no system, no tessellation.
            for (int field = 0; field < 4; ++field) {
                // Fields 0 and 2 are Booleans, 1 and 3 unsigned integers. The start value 7 shows
                // that each zero was really read.
                std::uint32_t value = 7;
                ASSERT_EQ(field % 2 == 0 ? decoded.stream.ReadBoolean(value) : decoded.stream.ReadUnsignedInteger(value),
                          1u);
                EXPECT_EQ(value, 0u);
            }
        }
        // From 6174 on these are the first values of the stream; at 6173 they follow the four
        // fields just read.
        EXPECT_EQ(Doubles(decoded.stream, 3), (std::vector<double>{4, 5, 6}));

        PlainReader reader(bytes, version);
        const RkgCountedPtr<RkCartesianTransformation3d> read(new RkCartesianTransformation3d());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        ExpectSentinel(reader.stream);
        EXPECT_TRUE(SameMatrix(*read, *written));
    }
}

TEST_F(NativeTransformations, ACoordinateSystemCarriesEitherKindByItsTypeId) {
    RkMatrix general;
    // Different factors on two axes plus a translation in column 3, so a matrix that is transposed
    // or cut short does not compare equal.
    general.At(0, 0) = 2.0;
    general.At(1, 1) = 3.0;
    general.SetColumn(3, Point3(1, 2, 3));
    const double scale[3] = {2, 3, 4};
    const struct {
        std::uint32_t version;
        bool isGeneral;
    } rows[] = {{5000, true}, {8227, true}, {8227, false}, {3101, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << (row.isGeneral ? " general" : " cartesian"));
        // The cast gives both branches of the conditional one pointer type. `own` is used again in
        // the comparisons below, so `system`, which was built from it, has to stay in scope until
        // then.
        RkTransformation3d* const own = row.isGeneral ? static_cast<RkTransformation3d*>(new RkGeneralTransformation3d(general))
                                                      : Cartesian(Point3(1, 0, 0), scale);
        const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem(own));
        const std::vector<std::uint8_t> bytes = Written(row.version, [&](RkSerialization& out) {
            system->Serialize(out);
        });

        PlainReader decoded(bytes, row.version);
        std::uint32_t type = 0;
        ASSERT_EQ(decoded.stream.ReadTypeId(type), 1u);
        EXPECT_EQ(type, 1000062u);

        PlainReader reader(bytes, row.version);
        // Serialize puts the type id in front of the content, while Deserialize starts behind it,
        // so the id has to be taken off the stream first.
        ASSERT_EQ(reader.stream.ReadTypeId(type), 1u);
        const RkgCountedPtr<RkCoordinateSystem> read(new RkCoordinateSystem());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        ExpectSentinel(reader.stream);
        ASSERT_NE(read->GetOwnTransformation(), nullptr);
        EXPECT_EQ(read->GetOwnTransformation()->GetType(), own->GetType());
        // Below 6300 one scale factor travels: compare what that keeps.
        if (row.isGeneral || row.version >= 6300) {
            // The Cartesian row at 3101 is left out, as its 2, 3, 4 come back as 2, 2, 2; its type
            // and its rewritten bytes are still compared.
            EXPECT_TRUE(SameMatrix(*read->GetOwnTransformation(), *own));
        }
        EXPECT_EQ(Written(row.version, [&](RkSerialization& out) { read->Serialize(out); }), bytes);
    }
}

TEST_F(NativeTransformations, Below3101TheContentEndsWithNoParent) {
    const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
    for (const std::uint32_t version : {3100u, 3101u}) {
        SCOPED_TRACE(version);
        const std::vector<std::uint8_t> bytes =
            Written(version, [&](RkSerialization& out) { system->SerializeContent(out); });
        PlainReader decoded(bytes, version);
        // Item content (has-record, count, has-system), then has-transformation.
        std::uint32_t value = 0;
        ASSERT_EQ(decoded.stream.ReadBoolean(value), 1u);
        ASSERT_EQ(decoded.stream.ReadUnsignedInteger(value), 1u);
        ASSERT_EQ(decoded.stream.ReadBoolean(value), 1u);
        ASSERT_EQ(decoded.stream.ReadBoolean(value), 1u);
        // Checks the has-transformation flag alone; the three fields before it are read just to
        // get there.
        EXPECT_EQ(value, 0u);
        if (version < 3101) {
            // The last flag left a 0 behind, so the variable is set to 9 to keep that old value
            // from passing as the has-parent flag.
            value = 9;
            ASSERT_EQ(decoded.stream.ReadBoolean(value), 1u);
            EXPECT_EQ(value, 0u);
        }
        ExpectSentinel(decoded.stream);
    }
}

TEST_F(NativeTransformations, At3000AParentFoldsIntoTheLocalSystem) {
    const double one[3] = {1, 1, 1};
    const double two[3] = {2, 2, 2};
    // L: a shift of the child's own frame; P: a scaled shift of L.
    const RkgCountedPtr<RkCoordinateSystem> local(new RkCoordinateSystem(Cartesian(Point3(1, 0, 0), one)));
    // The factor 2 makes the order of the two visible: scaling after the shift of 1 along x
    // doubles that shift, scaling before it does not.
    const RkgCountedPtr<RkCoordinateSystem> parent(new RkCoordinateSystem(Cartesian(Point3(0, 10, 0), two)));
    RkCoordinateSystem child;
    child.SetCoordinateSystem(local.Get());
    // The record is put together by hand because SerializeContent ends with a has-parent flag of 0
    // below 3101. Here the flag is 1 and `parentPart` writes what follows it.
    const auto writeChild = [&](RkSerialization& out, const std::function<void()>& parentPart) {
        // The child's item content with L inline, no own transformation.
        child.SerializeItemData(out);
        out.WriteBoolean(0);
        out.WriteBoolean(1);
        parentPart();
    };
    // Transform is applied to a copy, so `local` remains the system that the child writes inline.
    RkgCountedPtr<RkCoordinateSystem> expected(new RkCoordinateSystem(*local.Get()));
    const RkgCountedPtr<RkTransformation3d> full(parent->GetTransformation());
    expected->Transform(*full.Get());

    const struct {
        const char* what;
        bool inlineParent;
    } rows[] = {{"parent written inline", true}, {"parent named by session index", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkStepSession& session = palvex::detail::RequireSession();
        // Done in both rows, though the index is written in the second one alone.
        const std::uint32_t parentIndex = session.FindOrAddCoordinateSystem(parent.Get(), 1e-12);
        const std::vector<std::uint8_t> bytes = Written(3000, [&](RkSerialization& out) {
            writeChild(out, [&] {
                // A value of -1 announces the parent's content right behind it; a value from 0 up
                // is a place in the session's table.
                out.WriteInteger(row.inlineParent ? -1 : static_cast<std::int32_t>(parentIndex));
                if (row.inlineParent) {
                    // The content goes out without a type id, since -1 already tells the reader
                    // what follows.
                    parent->SerializeContent(out);
                }
            });
        });
        PlainReader reader(bytes, 3000);
        const RkgCountedPtr<RkCoordinateSystem> read(new RkCoordinateSystem());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        ExpectSentinel(reader.stream);
        // The parent shows up in the system the child refers to, not as a transformation of the
        // child's own.
        RkCoordinateSystem* const placed = read->GetCoordinateSystem();
        ASSERT_NE(placed, nullptr);
        EXPECT_TRUE(RkCoordinateSystem::IsEqual(*placed, *expected.Get(), 1e-12));
        // It is the session's entry, shared by a second read.
        PlainReader again(bytes, 3000);
        const RkgCountedPtr<RkCoordinateSystem> second(new RkCoordinateSystem());
        ASSERT_EQ(second->Deserialize(again.stream), 1u);
        EXPECT_EQ(second->GetCoordinateSystem(), placed);
    }
}

TEST_F(NativeTransformations, DamagedSystemsFailWithAStatus) {
    const double scale[3] = {2, 2, 2};
    const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem(Cartesian(Point3(1, 2, 3), scale)));
    const auto content = [&](RkSerialization& out) { system->SerializeContent(out); };
    const struct {
        const char* what;
        std::uint32_t version;
        std::function<void(RkSerialization&)> write;
    } rows[] = {
        {"unknown transformation id", 8227,
         [](RkSerialization& out) {
             // 1000062 is the id a coordinate system writes for itself, so the reader meets a
             // known id that names no transformation. The sentinel gives it bits to go on with, so
             // the id and not the end of the data is the cause of the failure.
             WriteEmptyItemData(out);
             out.WriteBoolean(1);
             out.WriteTypeId(1000062);
             out.WriteUnsignedInteger(kSentinel);
         }},
        {"parent index past the session table", 3000,
         [](RkSerialization& out) {
             WriteEmptyItemData(out);
             out.WriteBoolean(0);
             out.WriteBoolean(1);
             out.WriteInteger(100000);
         }},
        {"parent index below -1", 3000,
         [](RkSerialization& out) {
             WriteEmptyItemData(out);
             out.WriteBoolean(0);
             out.WriteBoolean(1);
             // -1 stands for an inline parent, so -2 is the first value that is neither that mark
             // nor an index.
             out.WriteInteger(-2);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkSerializationWriteContext context(row.version);
        const std::vector<std::uint8_t> bytes = SerializedBits(context, row.write);
        PlainReader reader(bytes, row.version);
        // The count is taken before the read because it runs on from row to row; each failure has
        // to raise it.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        const RkgCountedPtr<RkCoordinateSystem> read(new RkCoordinateSystem());
        EXPECT_EQ(read->Deserialize(reader.stream), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
    }
    // Every cut of a whole record fails, at both layouts.
    for (const std::uint32_t version : {6000u, 8227u}) {
        RkSerializationWriteContext context(version);
        const std::vector<std::uint8_t> whole = SerializedBits(context, content);
        // For a whole of 10 bytes the sizes 0 to 8 are tried. The 1 is added on the left because
        // `whole.size() - 1` would wrap round for an empty vector.
        for (std::size_t size = 0; size + 1 < whole.size(); ++size) {
            SCOPED_TRACE(testing::Message() << version << " cut at " << size);
            PlainReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)),
                               version);
            const RkgCountedPtr<RkCoordinateSystem> read(new RkCoordinateSystem());
            EXPECT_EQ(read->Deserialize(reader.stream), 0u);
            EXPECT_NE(reader.stream.GetStatus(), 0u);
        }
    }
}
