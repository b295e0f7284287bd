// The legacy faceted item in the own format: its layout by version, the
// scale of older streams and the refusal of data of another class.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/RkOldPolyBrep.h"
#include "serialization/core/RkDeserialization.h"
#include "support/NativeRecordReads.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;
using palvex::test::Unsigned;

namespace {

class NativeLegacyPolyBrep : public palvex::test::SessionTest {};

// The item read after its type id.
std::uint32_t ReadItem(const std::vector<std::uint8_t>& bytes, std::uint32_t version, RkOldPolyBrep& item,
                       std::uint32_t* status = nullptr) {
    PrcEntityReader reader(bytes, version);
    EXPECT_EQ(Unsigned(reader.stream), kRkOldPolyBrepType);
    const std::uint32_t answer = item.Deserialize(reader.stream);
    if (status != nullptr) {
        *status = reader.Status();
    }
    return answer;
}

}  // namespace

TEST_F(NativeLegacyPolyBrep, AnItemWithoutDataCarriesTheFlagsOfItsVersion) {
    for (const std::uint32_t version : {4189u, 4190u}) {
        SCOPED_TRACE(version);
        RkOldPolyBrep item;
        PrcEntityWriter writer(version);
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) { item.Serialize(s); });
        PrcEntityWriter expected(version);
        EXPECT_EQ(bytes, expected.Write([&](RkSerialization& s) {
            s.WriteTypeId(kRkOldPolyBrepType);
            item.SerializeItemData(s);
            if (version < 4190) {
                s.WriteBoolean(0);
            }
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
    for (const Row row : {Row{true, 3.0}, Row{false, 2.0}}) {
        SCOPED_TRACE(row.withSystem);
        RkOldPolyBrep item;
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
            s.WriteBoolean(0);
            s.WriteDouble(2.0);
            s.WriteBoolean(0);
        });
        RkOldPolyBrep read;
        ASSERT_EQ(ReadItem(bytes, 8227, read), 1u);
        RkCoordinateSystem* const scaled = read.GetCoordinateSystem();
        ASSERT_NE(scaled, nullptr);
        EXPECT_NE(scaled, old);
        const RkgCountedPtr<RkTransformation3d> t(scaled->GetTransformation());
        ASSERT_TRUE(t && t->IsOfType(kRkCartesianTransformation3dType));
        double scale = 0.0;
        static_cast<RkCartesianTransformation3d&>(*t).GetUniformScale(scale);
        EXPECT_DOUBLE_EQ(scale, row.expected);
        if (old != nullptr) {
            const RkgCountedPtr<RkTransformation3d> kept(old->GetTransformation());
            static_cast<RkCartesianTransformation3d&>(*kept).GetUniformScale(scale);
            EXPECT_DOUBLE_EQ(scale, 1.5);
        }
    }
}
