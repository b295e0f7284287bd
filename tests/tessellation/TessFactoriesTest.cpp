// The two tessellation factories: by class type id (native) and by PRC type
// code, with the classes each makes and what each refuses.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/TessellationStreaming.h"
#include "support/PrcEntityStreams.h"
#include "tessellation/prc/Rk3DWireTessData.h"

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

namespace {

std::vector<std::uint8_t> TypeThen77(std::uint32_t type, bool prcCode) {
    PrcEntityWriter writer(5000);  // below 6300 a type id is written as itself
    return writer.Write([&](RkSerialization& s) {
        if (prcCode) {
            s.WriteUnsignedInteger(type);
        } else {
            s.WriteTypeId(type);
        }
        s.WriteUnsignedInteger(77);
    });
}

}  // namespace

TEST(TessFactories, TheNativeFactoryMakesEachTableClassAndNothingElse) {
    const std::uint32_t made[] = {1000213, 1000216, 1000217, 1000218, 1000220, 1000221,
                                  1000223, 1000224, 1000225, 1000228, 1000229, 1000230};
    for (const std::uint32_t type : made) {
        SCOPED_TRACE(type);
        PrcEntityReader reader(TypeThen77(type, false), 5000);
        RkMemoryManageableObject* out = nullptr;
        ASSERT_EQ(CreateTessellationByTypeId(reader.stream, 1, out), 1u);
        ASSERT_NE(out, nullptr);
        const RkgCountedPtr<RkMemoryManageableObject> held(out);
        EXPECT_EQ(out->GetType(), type);
        EXPECT_EQ(reader.Status(), 0u);
        std::uint32_t next = 0;
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
        EXPECT_EQ(next, 77u) << "created only: nothing read";
    }
    // The abstract classes, the pointer class and foreign ids.
    for (const std::uint32_t type : {1000211u, 1000212u, 1000214u, 1000215u, 1000219u, 1000222u, 1000085u, 1000081u}) {
        SCOPED_TRACE(type);
        PrcEntityReader reader(TypeThen77(type, false), 5000);
        RkMemoryManageableObject* out = reinterpret_cast<RkMemoryManageableObject*>(&reader);
        EXPECT_EQ(CreateTessellationByTypeId(reader.stream, 0, out), 0u);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(reader.Status(), 1u);
    }
    {
        PrcEntityReader reader(TypeThen77(0, false), 5000);
        RkMemoryManageableObject* out = nullptr;
        EXPECT_EQ(CreateTessellationByTypeId(reader.stream, 0, out), 1u);
        EXPECT_EQ(out, nullptr);
        std::uint32_t next = 0;
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
        EXPECT_EQ(next, 77u) << "type 0 reads nothing more";
    }
}

TEST(TessFactories, AFailedReadGivesNoObjectFromTheFactoriesButTheOldEntriesKeepIt) {
    // A PRC class whose content runs out after the id.
    for (const bool prcCode : {false, true}) {
        SCOPED_TRACE(prcCode);
        const std::uint32_t type = prcCode ? kPrcTess3DWire : kRk3DWireTessDataType;
        {
            PrcEntityReader reader(TypeThen77(type, prcCode), 5000);
            if (prcCode) {
                RkgCountedPtr<RkBaseTessData> out(new Rk3DWireTessData());
                EXPECT_EQ(CreatePrcTessellation(reader.stream, 0, out), 0u);
                EXPECT_FALSE(out);
            } else {
                RkMemoryManageableObject* out = nullptr;
                EXPECT_EQ(CreateTessellationByTypeId(reader.stream, 0, out), 0u);
                EXPECT_EQ(out, nullptr);
            }
            EXPECT_EQ(reader.Status(), 1u);
        }
        PrcEntityReader reader(TypeThen77(type, prcCode), 5000);
        RkgCountedPtr<RkMemoryManageableObject> out;
        const std::uint32_t result = prcCode ? ReadPRCTessellation(reader.stream, 0, out)
                                             : ReadTessellationByTypeCode(reader.stream, 0, out);
        EXPECT_EQ(result, 0u);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetType(), kRk3DWireTessDataType);
    }
}

TEST(TessFactories, ThePrcFactoryMakesItsCodesAndDropsThemWhenCreatingOnly) {
    const struct {
        std::uint32_t code;
        std::uint32_t type;
    } rows[] = {{kPrcTess3D, kRk3DTessDataType},
                {kPrcTess3DCompressed, kRk3DTessDataType},
                {kPrcTess3DWire, kRk3DWireTessDataType},
                {kPrcTessMarkup, kRkMarkupTessDataType}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        PrcEntityReader reader(TypeThen77(row.code, true), 5000);
        RkgCountedPtr<RkBaseTessData> out(new Rk3DWireTessData());
        EXPECT_EQ(CreatePrcTessellation(reader.stream, 1, out), 1u);
        EXPECT_FALSE(out) << "dropped";
        // Read: the content runs out, the status tells.
        PrcEntityReader read(TypeThen77(row.code, true), 5000);
        RkgCountedPtr<RkMemoryManageableObject> kept;
        EXPECT_EQ(ReadPRCTessellation(read.stream, 0, kept), 0u);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->GetType(), row.type);
        EXPECT_NE(read.Status(), 0u);
    }
    // A code without a schema of the file fails with status 1.
    PrcEntityReader reader(TypeThen77(999, true), 5000);
    RkgCountedPtr<RkBaseTessData> out;
    EXPECT_EQ(CreatePrcTessellation(reader.stream, 0, out), 0u);
    EXPECT_EQ(reader.Status(), 1u);
}
