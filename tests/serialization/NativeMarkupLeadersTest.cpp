// The own-format records of markup positions and leaders: one harness runs
// rows of (class, what travels, version, what reads back) through a write
// context and a read context built for the same version and second version,
// and checks that the reader stands right after the record.

#include <gtest/gtest.h>

#include <cstdint>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupPosition.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkMarkupReaders.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "support/MarkupFixtures.h"
#include "support/PrcEntityStreams.h"

namespace {

using palvex::test::IdentityPlane;
using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

constexpr std::uint32_t kSentinel = 0xBEEF;

// One row: what is written at (version, second version), and what the read
// of it must give. A row that expects a failure reads no sentinel.
struct NativeRow {
    std::string name;
    std::uint32_t version;
    std::uint32_t secondVersion;
    std::function<void(RkSerialization&)> write;
    std::function<void(RkDeserialization&)> readAndCheck;
    bool fails = false;
    std::function<void(PrcEntityWriter&)> setUpWriter = {};
    std::function<void(PrcEntityReader&)> setUpReader = {};
};

void PrintTo(const NativeRow& row, std::ostream* out) { *out << row.name; }

class NativeVersionTable : public ::testing::TestWithParam<NativeRow> {};

TEST_P(NativeVersionTable, TheRecordReadsBackAsWrittenForItsVersion) {
    const NativeRow& row = GetParam();
    PrcEntityWriter writer(row.version);
    writer.context.FileInfo().SecondVersion = row.secondVersion;
    if (row.setUpWriter) {
        row.setUpWriter(writer);
    }
    std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& s) {
        row.write(s);
        s.WriteUnsignedInteger(kSentinel);
    });
    PrcEntityReader reader(std::move(bits), row.version, false);
    reader.context.FileInfo().SecondVersion = row.secondVersion;
    if (row.setUpReader) {
        row.setUpReader(reader);
    }
    row.readAndCheck(reader.stream);
    if (row.fails) {
        EXPECT_EQ(reader.Status(), 1u);
        return;
    }
    EXPECT_EQ(reader.Status(), 0u);
    std::uint32_t sentinel = 0;
    EXPECT_TRUE(reader.stream.ReadUnsignedInteger(sentinel) != 0 && sentinel == kSentinel)
        << "the record was not read to its end";
}

// Positions.

RkgCountedPtr<RkMarkupPosition> ReadPosition(RkDeserialization& stream, std::uint32_t expected = 1) {
    RkgCountedPtr<RkMarkupPosition> read;
    EXPECT_EQ(ReadMarkupPosition(stream, read), expected);
    return read;
}

void Expect3d(RkDeserialization& stream, const Point3& point) {
    const RkgCountedPtr<RkMarkupPosition> read = ReadPosition(stream);
    ASSERT_TRUE(read && read->GetType() == kRkMarkupPosition3dType);
    const Point3& got = static_cast<RkMarkupPosition3d&>(*read).GetPoint();
    EXPECT_EQ(got.x, point.x);
    EXPECT_EQ(got.y, point.y);
    EXPECT_EQ(got.z, point.z);
}

// A 2D position at (x, y) with that normal offset, on a plane through
// (0, 0, planeZ) with the world axes, or on none.
void Expect2d(RkDeserialization& stream, double x, double y, double offset, const double* planeZ) {
    const RkgCountedPtr<RkMarkupPosition> read = ReadPosition(stream);
    ASSERT_TRUE(read && read->GetType() == kRkMarkupPosition2dType);
    auto& position = static_cast<RkMarkupPosition2d&>(*read);
    EXPECT_EQ(position.GetPlaneCoordinates()[0], x);
    EXPECT_EQ(position.GetPlaneCoordinates()[1], y);
    EXPECT_EQ(position.GetNormalOffset(), offset);
    if (planeZ == nullptr) {
        EXPECT_EQ(position.GetPlane(), nullptr);
        return;
    }
    ASSERT_NE(position.GetPlane(), nullptr);
    const RkgAxis2Placement& placement = *position.GetPlane()->GetPlacement();
    EXPECT_EQ(placement.GetOrigin().z, *planeZ);
    EXPECT_EQ(placement.GetXDirection().x, 1.0);
    EXPECT_EQ(placement.GetYDirection().y, 1.0);
}

const double kPlaneZ = 4.0;

// A markup placed on the plane z = 4 at (5, 6) with offset 0.75, with a
// linked item that targets it: the reference positions' anchor.
struct ReferencedMarkup {
    ReferencedMarkup() {
        markup->SetPosition(palvex::test::Position2d(5.0, 6.0, 0.75, IdentityPlane(kPlaneZ)));
    }
    RkgCountedPtr<RkMarkup> markup{new RkMarkup()};
    RkgCountedPtr<RkMarkupLinkedItem> link{new RkMarkupLinkedItem(markup)};
};

RkMarkupPositionReference* Reference(const RkgCountedPtr<RkMarkupLinkedItem>& link, double dx, double dy) {
    auto* const reference = new RkMarkupPositionReference();
    reference->SetLinkedItem(link.GetPointer());
    reference->SetAttachCode(10);
    reference->SetOffset(dx, dy);
    return reference;
}

// A position record, written as the object's own Serialize.
std::function<void(RkSerialization&)> Writes(RkMarkupPosition* position) {
    const RkgCountedPtr<RkMarkupPosition> held(position);
    return [held](RkSerialization& s) { EXPECT_EQ(held->Serialize(s), 1u); };
}

// A hand-made 2D record whose plane slot holds a cylinder.
std::function<void(RkSerialization&)> CylinderInPlaneSlot() {
    return [](RkSerialization& s) {
        if (s.GetSecondVersion() >= 7318) {
            s.WriteTypeId(kRkMarkupPosition2dType);
        } else {
            s.WriteBool(0);
        }
        s.WriteDouble(1.0);
        s.WriteDouble(2.0);
        s.WriteBoolean(1);
        const RkgCylinder cylinder(RkgAxis2Placement(), 3.0);
        if (s.GetVersion() >= 6300) {
            cylinder.SerializePRC(s);
        } else {
            cylinder.Serialize(s);
        }
        s.WriteDouble(0.5);
    };
}

std::vector<NativeRow> PositionRows() {
    std::vector<NativeRow> rows;
    rows.push_back({"3D typed at 8227", 8227, 8227, Writes(palvex::test::Position3d(1.0, 2.0, 3.0)),
                    [](RkDeserialization& s) { Expect3d(s, Point3(1.0, 2.0, 3.0)); }});
    rows.push_back({"3D under its kind flag at 7317", 8227, 7317, Writes(palvex::test::Position3d(-1.0, 0.5, 9.0)),
                    [](RkDeserialization& s) { Expect3d(s, Point3(-1.0, 0.5, 9.0)); }});
    // The plane in its three forms.
    for (const std::uint32_t version : {8227u, 6300u, 6299u, 4071u, 4028u, 4027u}) {
        const double offset = version >= 4071 ? 0.5 : 0.0;
        rows.push_back({"2D on a plane at " + std::to_string(version), version, 8227,
                        Writes(palvex::test::Position2d(1.5, -2.5, 0.5, IdentityPlane(kPlaneZ))),
                        [offset](RkDeserialization& s) { Expect2d(s, 1.5, -2.5, offset, &kPlaneZ); }});
    }
    rows.push_back({"2D on a plane under its kind flag at 7317", 8227, 7317,
                    Writes(palvex::test::Position2d(1.5, -2.5, 0.5, IdentityPlane(kPlaneZ))),
                    [](RkDeserialization& s) { Expect2d(s, 1.5, -2.5, 0.5, &kPlaneZ); }});
    // Without a plane the offset does not travel.
    {
        auto* const bare = new RkMarkupPosition2d();
        bare->SetCoordinates(7.0, 8.0);
        bare->SetNormalOffset(0.5);
        rows.push_back({"2D without plane carries no offset", 8227, 8227, Writes(bare),
                        [](RkDeserialization& s) { Expect2d(s, 7.0, 8.0, 0.0, nullptr); }});
    }
    // Below 7318 a 2D position without plane is what its reader makes of
    // the kind flag: a 3D one, at the origin (it evaluates to no point).
    {
        auto* const bare = new RkMarkupPosition2d();
        bare->SetCoordinates(7.0, 8.0);
        rows.push_back({"2D without plane at 7317 reads as 3D", 8227, 7317, Writes(bare),
                        [](RkDeserialization& s) { Expect3d(s, Point3(0.0, 0.0, 0.0)); }});
    }
    rows.push_back({"type id 0 is no position", 8227, 7318, [](RkSerialization& s) { s.WriteTypeId(0); },
                    [](RkDeserialization& s) { EXPECT_FALSE(ReadPosition(s)); }});
    rows.push_back({"the base kind's id is refused", 8227, 8227,
                    [](RkSerialization& s) { s.WriteTypeId(kRkMarkupPositionType); },
                    [](RkDeserialization& s) { EXPECT_FALSE(ReadPosition(s, 0)); }, true});
    rows.push_back({"a cylinder in the plane slot at 5000", 5000, 7317, CylinderInPlaneSlot(),
                    [](RkDeserialization& s) { ReadPosition(s, 0); }, true});
    rows.push_back({"a cylinder in the plane slot at 6300", 6300, 8227, CylinderInPlaneSlot(),
                    [](RkDeserialization& s) { ReadPosition(s, 0); }, true});

    // Reference positions: the anchor travels when the file locates it.
    const auto anchor = std::make_shared<ReferencedMarkup>();
    const auto located = [anchor](PrcEntityWriter& w) { w.context.RegisterEntity(anchor->link.GetPointer()); };
    const auto known = [anchor](PrcEntityReader& r) {
        r.context.IdentifierTable().AddReadEntity(anchor->link.GetPointer(), 0);
    };
    const auto expectReference = [anchor](RkDeserialization& s, bool linked, double dx, double dy) {
        const RkgCountedPtr<RkMarkupPosition> read = ReadPosition(s);
        ASSERT_TRUE(read && read->GetType() == kRkMarkupPositionReferenceType);
        const auto& reference = static_cast<const RkMarkupPositionReference&>(*read);
        EXPECT_EQ(reference.GetLinkedItem(), linked ? anchor->link.GetPointer() : nullptr);
        EXPECT_EQ(reference.GetOffsetX(), dx);
        EXPECT_EQ(reference.GetOffsetY(), dy);
        // The attach code does not travel.
        EXPECT_EQ(reference.GetAttachCode(), RkMarkupPositionReference::kNoAttachCode);
    };
    rows.push_back({"reference located at 8227", 8227, 8227, Writes(Reference(anchor->link, 1.0, 2.0)),
                    [=](RkDeserialization& s) { expectReference(s, true, 1.0, 2.0); }, false, located, known});
    rows.push_back({"reference unlocatable: flag false, offset still travels", 8227, 8227,
                    Writes(Reference(anchor->link, 1.0, 2.0)),
                    [=](RkDeserialization& s) { expectReference(s, false, 1.0, 2.0); }});
    rows.push_back({"reference below second version 8227 has no offset", 8227, 8226,
                    Writes(Reference(anchor->link, 1.0, 2.0)),
                    [=](RkDeserialization& s) { expectReference(s, true, 0.0, 0.0); }, false, located, known});
    // Below 7318 it goes as the 2D position its plane query gives: the
    // referenced markup's plane and offset (it has no drawing, so no
    // coordinates on it).
    rows.push_back({"reference with a plane at 7317 reads as 2D", 8227, 7317,
                    Writes(Reference(anchor->link, 1.0, 2.0)),
                    [](RkDeserialization& s) { Expect2d(s, 0.0, 0.0, 0.75, &kPlaneZ); }});
    rows.push_back({"reference without item at 7317 reads as 3D", 8227, 7317,
                    Writes(new RkMarkupPositionReference()),
                    [](RkDeserialization& s) { Expect3d(s, Point3(0.0, 0.0, 0.0)); }});
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<NativeRow>& info) {
    std::string name;
    for (const char c : info.param.name) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Positions, NativeVersionTable, ::testing::ValuesIn(PositionRows()), RowName);

// A cut position record fails with a status and leaves what it made with the
// caller.
TEST(MarkupPositions, ACutRecordFailsAndStaysWithTheCaller) {
    PrcEntityWriter writer(8227);
    const RkgCountedPtr<RkMarkupPosition> position(palvex::test::Position2d(1.0, 2.0, 0.5, IdentityPlane(1.0)));
    const std::vector<std::uint8_t> whole = writer.Write([&](RkSerialization& s) { position->Serialize(s); });
    for (std::size_t cut = 1; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        PrcEntityReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut), 8227, false);
        reader.context.FileInfo().SecondVersion = 8227;
        RkgCountedPtr<RkMarkupPosition> read;
        EXPECT_EQ(ReadMarkupPosition(reader.stream, read), 0u);
        EXPECT_NE(reader.Status(), 0u);
        // Once its kind is known the position is made, and kept as read.
        EXPECT_TRUE(!read || read->GetType() == kRkMarkupPosition2dType);
    }
}

}  // namespace
