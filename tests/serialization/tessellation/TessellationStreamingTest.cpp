// Tessellations read by their codes: none, a known class, an unknown code.

#include <gtest/gtest.h>

#include "base/RkTypeIds.h"
#include "serialization/SerializationTestSupport.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "streaming/TessellationStreaming.h"

namespace {

struct CodeCase {
    const char* name;
    bool prcCode;
    std::uint32_t code;
    std::uint8_t skip;
    std::uint32_t result;
    std::uint32_t status;
    std::uint32_t madeType;  // 0: nothing made
};

TEST(TessellationStreamingTest, ReadsByCode) {
    const CodeCase cases[] = {
        {"PRC none", true, 0, 0, 1, 0, 0},
        {"PRC unknown", true, 999, 0, 0, 1, 0},
        // Made, then a content read that runs out: damaged.
        {"PRC 3D", true, kPrcTess3D, 0, 0, 1, kRk3DTessDataType},
        // The wire's reader is not there yet: made, then "not read yet".
        {"PRC wire", true, kPrcTess3DWire, 0, 0, 1, kRk3DWireTessDataType},
        // The compressed body is read now: a lone 77 runs out of data.
        {"PRC compressed", true, kPrcTess3DCompressed, 0, 0, kRkgInputEnd, kRk3DTessDataType},
        {"class none", false, 0, 0, 1, 0, 0},
        {"class unknown", false, 1000040, 0, 0, 1, 0},
        {"class 3D skipped", false, kRk3DTessDataType, 1, 1, 0, kRk3DTessDataType},
        {"class wire read", false, kRk3DWireTessDataType, 0, 0, 1, kRk3DWireTessDataType},
        // A markup whose words run out after the code: made, then a failed read.
        {"PRC markup", true, kPrcTessMarkup, 0, 0, 1, kRkMarkupTessDataType},
        {"class markup read", false, kRkMarkupTessDataType, 0, 0, 1, kRkMarkupTessDataType},
        {"class markup skipped", false, kRkMarkupTessDataType, 1, 1, 0, kRkMarkupTessDataType},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlainReader reader(PlainBits([&](RkgSerialization& out) {
            out.WriteUnsignedInteger(c.code);
            out.WriteUnsignedInteger(77);
        }));
        RkgCountedPtr<RkMemoryManageableObject> out(new RkMemoryManageableObject());
        const std::uint32_t result = c.prcCode ? ReadPRCTessellation(reader.stream, 0, out)
                                               : ReadTessellationByTypeCode(reader.stream, c.skip, out);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(reader.stream.GetStatus(), c.status);
        if (c.madeType == 0) {
            EXPECT_FALSE(out);
        } else {
            ASSERT_TRUE(out);
            EXPECT_EQ(out->GetType(), c.madeType);
        }
        if (c.status == 0) {
            // Nothing beyond the code was taken.
            std::uint32_t next = 0;
            EXPECT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
            EXPECT_EQ(next, 77u);
        }
    }
}

TEST(TessellationStreamingTest, ThreeDTessellationIsAPrcTessellationWithCompressionSettings) {
    Rk3DTessData tessellation;
    EXPECT_TRUE(tessellation.IsOfType(kRkBaseTessDataType));
    EXPECT_FALSE(tessellation.IsOfType(kRk3DWireTessDataType));
    EXPECT_EQ(tessellation.GetNumberOfTriangles(), 0u);
    tessellation.SetCompressionByte(3);
    tessellation.SetCompressionTolerance(0.25f);
    EXPECT_EQ(tessellation.GetCompressionByte(), 3);
    EXPECT_FLOAT_EQ(tessellation.GetCompressionTolerance(), 0.25f);
}

}  // namespace
