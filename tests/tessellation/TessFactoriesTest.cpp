// The two tessellation factories: by class type id (native) and by PRC type
// code, with the classes each makes and what each refuses.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "streaming/RkDeserialization.h"
#include "streaming/TessellationStreaming.h"
#include "rkgeom/stream/RkgSchema.h"
#include "support/PrcEntityStreams.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

namespace {

// The stream holds one code and then the number 77. A test that reads 77 straight after the
// factory has shown that the factory took the code and nothing beyond it. PRC codes go out as
// plain unsigned integers and native ids through WriteTypeId, so prcCode must match the factory
// under test.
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
        // With 1 as the second argument the factory makes the object but reads no content, so the
        // 77 is still next in the stream. With 0 it would go on to read a record that is not
        // there.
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
        // The pointer starts as a non-null address of the wrong kind, so the null check below
        // proves that the factory wrote to it. The test only compares it.
        RkMemoryManageableObject* out = reinterpret_cast<RkMemoryManageableObject*>(&reader);
        EXPECT_EQ(CreateTessellationByTypeId(reader.stream, 0, out), 0u);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(reader.Status(), 1u);
    }
    {
        // Type 0 means no object: the answer is 1 and the pointer is null. A caller has to look at
        // the pointer as well, because an answer of 1 does not promise an object.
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
                // The counted pointer begins with an object in it, so finding it empty afterwards
                // shows that the failed call cleared it.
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
        // Both old entries answer 0 but leave the partly read object in out. Code that calls them
        // has to go by the answer, since a filled pointer does not mean a complete object.
        const std::uint32_t result = prcCode ? ReadPRCTessellation(reader.stream, 0, out)
                                             : ReadTessellationByTypeCode(reader.stream, 0, out);
        EXPECT_EQ(result, 0u);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetType(), kRk3DWireTessDataType);
    }
}

TEST(TessFactories, ThePrcFactoryMakesItsCodesAndDropsThemWhenCreatingOnly) {
    // The plain and the compressed mesh code lead to the same class, so the type of the object
    // does not tell which of the two codes the stream held.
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
        // Unlike the native factory, this one answers 1 and still gives no object when the second
        // argument is 1. The pointer is filled beforehand so that an untouched argument would be
        // noticed.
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
}

TEST(TessFactories, ThePrcFactorySkipsACodeTheFilesSchemaDescribes) {
    // Code 999, then the 16 unsigned integers its description reads (fewer
    // would fit in the last byte's padding when cut), then 77.
    const auto stream = [](std::uint32_t values) {
        PrcEntityWriter writer(5000);
        return writer.Write([&](RkSerialization& s) {
            s.WriteUnsignedInteger(999);
            // For a count of 16 the values run from 11 to 26. None of them is 77, so a skip that
            // stops short cannot pass the check of the next number.
            for (std::uint32_t i = 0; i < values; ++i) {
                s.WriteUnsignedInteger(11 + i);
            }
            s.WriteUnsignedInteger(77);
        });
    };
    const struct {
        const char* name;
        bool described;
        std::uint32_t values;
        std::uint32_t answer;
        std::uint32_t status;
    } rows[] = {
        {"described: skipped", true, 16, 1, 0},
        {"not described", false, 16, 0, 1},
        {"described, its data cut", true, 0, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The cut row writes 999 alone. The lambda cannot serve it, because even with a count of 0
        // it would add the 77, which the description would take as its first value.
        PrcEntityReader reader(row.values == 0 ? PrcEntityWriter(5000).Write([](RkSerialization& s) {
            s.WriteUnsignedInteger(999);
        })
                                               : stream(row.values),
                               5000);
        // Without a registered description nothing tells the factory how far the data of code 999
        // reach, so the same bytes that are skipped in the first row are refused in the second.
        if (row.described) {
            auto* schema = new RkgSchema();
            schema->tokens.Append(19);
            // One token for each integer in the stream, sixteen in both places. Change this count
            // and the one in the rows together, or 77 will no longer be the next number.
            for (int i = 0; i < 16; ++i) {
                schema->tokens.Append(3);
            }
            schema->tokens.Append(21);
            reader.context.SchemaRegistry().AddSchema(999, schema);
        }
        RkgCountedPtr<RkBaseTessData> out(new Rk3DWireTessData());
        EXPECT_EQ(CreatePrcTessellation(reader.stream, 0, out), row.answer);
        // Empty in all three rows: a skipped code succeeds without making an object.
        EXPECT_FALSE(out);
        EXPECT_EQ(reader.Status() != 0, row.status != 0);
        if (row.answer == 1) {
            std::uint32_t next = 0;
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
            EXPECT_EQ(next, 77u) << "the described data were read past";
        }
    }
}

TEST(TessFactories, TheNativeFactoryReadsAPrcClassRecordAfterItsId) {
    Rk3DTessData mesh;
    for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.5f}) {
        mesh.Coordinates().Append(v);
    }
    PrcEntityWriter writer(8227);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        // The id is written by hand because WriteContent does not include it. The factory takes
        // the id first and reads the rest as the content of that class.
        s.WriteTypeId(kRk3DTessDataType);
        // When this assertion fails it leaves only the lambda; the test body carries on with the
        // bytes written so far.
        ASSERT_EQ(mesh.WriteContent(s), 1u);
    });
    {
        PrcEntityReader reader(bytes, 8227);
        RkMemoryManageableObject* out = nullptr;
        ASSERT_EQ(CreateTessellationByTypeId(reader.stream, 0, out), 1u);
        ASSERT_NE(out, nullptr);
        const RkgCountedPtr<RkMemoryManageableObject> held(out);
        // The static_cast below is valid only for this type, so a mismatch has to end the test
        // here.
        ASSERT_EQ(out->GetType(), kRk3DTessDataType);
        const RkgArray<float>& got = static_cast<Rk3DTessData&>(*out).Coordinates();
        EXPECT_EQ(std::vector<float>(got.data, got.data + got.size),
                  std::vector<float>(mesh.Coordinates().data, mesh.Coordinates().data + mesh.Coordinates().size));
    }
    // Every cut after the id fails with a status and hands out nothing.
    PrcEntityWriter idOnly(8227);
    // The length of the id is measured by writing it alone. The loop therefore begins with the id
    // just complete and ends one byte short of the whole stream.
    const std::size_t idBytes = idOnly.Write([](RkSerialization& s) { s.WriteTypeId(kRk3DTessDataType); }).size();
    for (std::size_t cut = idBytes; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        PrcEntityReader reader(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), 8227);
        RkMemoryManageableObject* out = reinterpret_cast<RkMemoryManageableObject*>(&reader);
        EXPECT_EQ(CreateTessellationByTypeId(reader.stream, 0, out), 0u);
        EXPECT_EQ(out, nullptr);
        EXPECT_NE(reader.Status(), 0u);
    }
}

namespace {

// Poly data of one triangle over a pool of three points and one normal.
RkgCountedPtr<RkPolyBrepData> OneTriangle() {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints());
    pool->AddPoint(0.f, 0.f, 0.f);
    pool->AddPoint(1.f, 0.f, 0.f);
    pool->AddPoint(0.f, 1.f, 0.f);
    pool->AddNormal(0.f, 0.f, 1.f);
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer()), 0.01));
    TriangleIndices triangle;
    // The numbers are offsets into a flat array of coordinates, so point k starts at 3k: the
    // second point is at 3 and the third at 6. All three corners use the single normal at offset
    // 0.
    triangle.SetPoints(0, 3, 6);
    triangle.SetNormals(0, 0, 0);
    data->Triangles.Append(triangle);
    data->ComputeUsedEntitiesFlag();
    return data;
}

}  // namespace

TEST(TessFactories, TheNativeFactoryReadsBackEveryStoredClassItsOwnSerializeWrote) {
    const auto fill = [](RkStoredTessData& t) {
        for (const float c : {0.5f, 1.f, 2.f, 3.f, 4.f, 5.f}) {
            t.coordinates.Append(c);
        }
    };
    RkgCountedPtr<RkAnyTessData> objects[] = {
        RkgCountedPtr<RkAnyTessData>(new RkStoredArrayOfSolidFaceTessData()),
        RkgCountedPtr<RkAnyTessData>(new RkCalcArrayOfSolidFaceTessData()),
        RkgCountedPtr<RkAnyTessData>(new RkStoredSRawTessData()),
        RkgCountedPtr<RkAnyTessData>(new RkStoredWCalcTessData()),
        RkgCountedPtr<RkAnyTessData>(new RkStoredWRawTessData()),
        RkgCountedPtr<RkAnyTessData>(new RkStoredSRawTessDataPolyFace()),
        RkgCountedPtr<RkAnyTessData>(new RkStoredArrayOfSolidFaceTessDataPolyFace()),
        RkgCountedPtr<RkAnyTessData>(new RkStoredW2DTessData()),
    };
    for (RkgCountedPtr<RkAnyTessData>& object : objects) {
        // The cast is right only while each class in the list derives from RkStoredTessData, which
        // also binds a class added later.
        fill(static_cast<RkStoredTessData&>(*object));
    }
    // The subscripts follow the order of the list above: 0 is the plain face array, 5 the raw poly
    // face and 6 the poly face array. Inserting an entry before them would make these casts wrong.
    static_cast<RkStoredArrayOfSolidFaceTessData&>(*objects[0]).faces.Append(RkAnySolidFaceTessData());
    static_cast<RkStoredSRawTessDataPolyFace&>(*objects[5]).source = OneTriangle();
    auto& polyFace = static_cast<RkStoredArrayOfSolidFaceTessDataPolyFace&>(*objects[6]);
    polyFace.pieces.Append(OneTriangle());
    polyFace.styleIndices.Append(0xFFFF);
    polyFace.behaviourBytes.Append(1);

    for (const RkgCountedPtr<RkAnyTessData>& object : objects) {
        const std::uint32_t type = object->GetType();
        SCOPED_TRACE(type);
        PrcEntityWriter writer(8227);
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            // Serialize writes the type id itself, in contrast to WriteContent, so no WriteTypeId
            // comes before it.
            EXPECT_EQ(object->Serialize(s), 1u);
            s.WriteUnsignedInteger(77);
        });
        PrcEntityReader reader(bytes, 8227);
        RkMemoryManageableObject* out = nullptr;
        ASSERT_EQ(CreateTessellationByTypeId(reader.stream, 0, out), 1u);
        ASSERT_NE(out, nullptr);
        const RkgCountedPtr<RkMemoryManageableObject> held(out);
        EXPECT_EQ(reader.Status(), 0u);
        ASSERT_EQ(out->GetType(), type);
        const auto& read = static_cast<const RkStoredTessData&>(*out);
        // The size is asserted before elements 0 and 5 are read. The first and last values
        // together reveal a shifted or shortened array.
        ASSERT_EQ(read.coordinates.size, 6u);
        EXPECT_EQ(read.coordinates.data[0], 0.5f);
        EXPECT_EQ(read.coordinates.data[5], 5.f);
        std::uint32_t next = 0;
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
        EXPECT_EQ(next, 77u) << "the whole record was read";
    }
}
