// A 3D tessellation read from its text form (hostile counts, missing values,
// the host's locale) and the sample cube in every entity kind.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

#include "rkgeom/core/RkgCountedPtr.h"
#include "session/RkStepSession.h"
#include "support/CountingAllocator.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"
#include "tessellation/prc/MeshDeviation.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DTessDataColorAndTextureMap.h"
#include "tessellation/prc/RkTessDataIterator.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinition.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

// Serves for two results: CreateFromFile answers it when the text ends or is refused, where a
// complete read answers 0, and the triangle iterator answers it when no triangle is left.
constexpr std::uint32_t kEnd = 0xFFFFFFFF;

struct Read {
    std::uint32_t status = 0;
    RkgCountedPtr<Rk3DTessData> tess;
};

// The text is copied because fmemopen wants a writable pointer, and the copy must outlive the
// stream that reads from it. The object goes into a counted pointer whatever the status, since a
// failed read hands one out too.
Read ReadText(const std::string& text) {
    std::string buffer = text;
    std::FILE* const file = fmemopen(buffer.data(), buffer.size(), "r");
    EXPECT_NE(file, nullptr);
    Rk3DTessData* out = nullptr;
    Read read;
    read.status = Rk3DTessData::CreateFromFile(file, out);
    read.tess = out;
    std::fclose(file);
    return read;
}

template <class T>
std::vector<T> Values(const RkgArray<T>& array) {
    return {array.data, array.data + array.size};
}

// The order is fixed: counted coordinates, the flags, then counted normals, texture coordinates,
// wire indices and triangulated indices, then the sphere as radius and centre. The last four
// numbers are the face count, the recalculation switch, its flags and the crease angle. 6e1 has to
// read as 60.
const char* const kFull =
    "6\n1.5 2 3\n-4 5.25 6e1\n"
    "5\n"
    "3\n0 0 1\n"
    "4\n0 0.5\n1 1\n"
    "2\n0 3\n"
    "4\n0 0 0 3\n"
    "2.5 1 2 3\n"
    "2\n1\n7\n37.5\n";

// Shared by the plain read and the read under a comma locale, so both must give identical values.
// The fractions, such as 5.25 and 37.5, are exact in binary, which is why exact comparison holds.
void ExpectFull(const Rk3DTessData& tess) {
    EXPECT_EQ(Values(tess.Coordinates()), (std::vector<float>{1.5f, 2, 3, -4, 5.25f, 60}));
    EXPECT_EQ(tess.GetFlags(), 5);
    EXPECT_EQ(Values(tess.normals), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(Values(tess.textureCoordinates), (std::vector<float>{0, 0.5f, 1, 1}));
    EXPECT_EQ(Values(tess.wireIndices), (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(Values(tess.triangulatedIndices), (std::vector<std::uint32_t>{0, 0, 0, 3}));
    EXPECT_EQ(tess.boundingSphere.radius, 2.5);
    EXPECT_EQ(tess.boundingSphere.center.x, 1.0);
    EXPECT_EQ(tess.boundingSphere.center.z, 3.0);
    EXPECT_EQ(tess.faceRecords.size, 2u);
    EXPECT_EQ(tess.faceRecords.data[1].usedEntities, 0);
    EXPECT_EQ(tess.mustRecalculateNormals, 1);
    EXPECT_EQ(tess.normalsRecalculationFlags, 7);
    EXPECT_EQ(tess.creaseAngle, 37.5);
}

TEST(TessTextFile, ReadsEveryField) {
    const Read read = ReadText(kFull);
    ASSERT_EQ(read.status, 0u);
    ExpectFull(*read.tess);
}

TEST(TessTextFile, EmptyCountsKeepFlagsSphereAndCreaseAngle) {
    // Traced: 0 coordinates, flags 3, four more zero counts, sphere radius -1 with centre 0 0 0, 0
    // faces, recalculation 0, its flags 256, then the angle. A zero count is followed directly by
    // the next field.
    const Read read = ReadText("0 3 0 0 0 0 -1 0 0 0 0 0 256 0.1234567890123");
    ASSERT_EQ(read.status, 0u);
    const Rk3DTessData& tess = *read.tess;
    EXPECT_EQ(tess.GetFlags(), 3);
    EXPECT_EQ(tess.boundingSphere.radius, -1.0);
    EXPECT_EQ(tess.Coordinates().size + tess.normals.size + tess.textureCoordinates.size, 0u);
    EXPECT_EQ(tess.wireIndices.size + tess.triangulatedIndices.size + tess.faceRecords.size, 0u);
    EXPECT_EQ(tess.mustRecalculateNormals, 0);
    // The low byte of the flags read.
    EXPECT_EQ(tess.normalsRecalculationFlags, 0);
    // A double: no float rounding of the angle.
    EXPECT_EQ(tess.creaseAngle, 0.1234567890123);
}

TEST(TessTextFile, BadInputEndsTheReadKeepingWhatWasRead) {
    struct Case {
        const char* name;
        std::string text;
        // Counts floats, not points: 3 is one whole point, and 1 or 2 means the read stopped
        // inside a point.
        std::uint32_t points;
        std::uint32_t normals;
    };
    // A bad count is refused before its values, so 4 1 2 3 4 keeps nothing, while a bad value
    // keeps those before it: 3 1 x 3 leaves one float. A token must be a number as a whole, so 1,5
    // is not taken as 1 and 3abc not as 3. In the row with too many faces, 3 records stand against
    // 2 wire indices and no triangulated ones.
    const Case cases[] = {
        {"ends after the coordinates", "3 1 2 3", 3, 0},
        {"P not a multiple of 3", "4 1 2 3 4", 0, 0},
        {"N not a multiple of 3", "3 1 2 3 0 2 1 1", 3, 0},
        {"T not a multiple of 2", "0 0 0 3 1 1 1", 0, 0},
        {"negative count", "-3 1 2 3", 0, 0},
        {"count past an int", "3000000000", 0, 0},
        {"a value that is no number", "3 1 x 3", 1, 0},
        {"a number with trailing letters", "3 1 2 3abc", 2, 0},
        {"a decimal comma", "3 1,5 2 3", 0, 0},
        {"a float past the float range", "3 1 2 1e39", 2, 0},
        {"not a number", "3 1 2 nan", 2, 0},
        {"ends inside the normals", "3 1 2 3 0 3 0 0", 3, 2},
        {"ends before the sphere", "0 0 0 0 0 0 1 2 3", 0, 0},
        {"ends before the crease angle", "0 0 0 0 0 0 -1 0 0 0 0 0 1", 0, 0},
        {"more faces than indices", "0 0 0 0 2 0 3 0 -1 0 0 0 3 0 0 1", 0, 0},
        {"an overlong token", "3 " + std::string(200, '1'), 0, 0},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        const Read read = ReadText(c.text);
        EXPECT_EQ(read.status, kEnd) << c.name;
        ASSERT_FALSE(read.tess.IsNull()) << c.name;
        EXPECT_EQ(read.tess->Coordinates().size, c.points) << c.name;
        EXPECT_EQ(read.tess->normals.size, c.normals) << c.name;
        EXPECT_EQ(read.tess->faceRecords.size, 0u) << c.name;
    }
    // The coordinates read before the end are kept.
    const Read cut = ReadText("6 1 2 3 4 5 6");
    EXPECT_EQ(Values(cut.tess->Coordinates()), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // No file: the object is handed out all the same.
    Rk3DTessData* out = nullptr;
    EXPECT_EQ(Rk3DTessData::CreateFromFile(nullptr, out), kEnd);
    const RkgCountedPtr<Rk3DTessData> held(out);
    EXPECT_FALSE(held.IsNull());
}

// A count is only a claim by the text, so storage may grow only with the values that really
// follow. 2147483646 is the largest int divisible by both 2 and 3, so it passes the multiple
// checks for points, normals and texture coordinates; reserving that many floats would take about
// 8.6 GB.
TEST(TessTextFile, HugeCountsAllocateOnlyWhatIsRead) {
    const std::string cases[] = {
        "2147483646 1 2 3",
        "0 0 2147483646",
        "0 0 0 2147483646 0.5",
        "0 0 0 0 2147483647 1 2",
        "0 0 0 0 0 2147483647",
        "0 0 0 0 3 0 3 6 0 -1 0 0 0 2147483647 0 0 1",
    };
    for (const std::string& text : cases) {
        std::size_t largest = 0;
        Read read;
        {
            // Limited to the read itself: the largest block is fetched while the watch still
            // lives, and the checks below allocate outside its scope.
            const palvex::test::LargestBlockWatch watch;
            read = ReadText(text);
            largest = watch.Largest();
        }
        EXPECT_EQ(read.status, kEnd) << text;
        EXPECT_LT(largest, std::size_t{1} << 16) << text;
    }
}

// A locale whose decimal separator is a comma: one installed, else one
// built with localedef into a temporary folder.
locale_t CommaLocale(palvex::test::TempTree& temp) {
    // newlocale gives a null locale for a name that is not installed, so the loop returns the
    // first name that exists. The caller owns the locale and must free it.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8"}) {
        const locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
        if (locale != static_cast<locale_t>(nullptr)) {
            return locale;
        }
    }
    const std::string dir = temp.Path("locales");
    // The commands are joined by &&, so a folder that cannot be made also gives a nonzero status
    // and a null locale, which the test reports instead of reading under the wrong locale.
    const std::string command = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        return static_cast<locale_t>(nullptr);
    }
    const char* const old = std::getenv("LOCPATH");
    // Copied into a string because setenv below may invalidate the pointer that getenv returned.
    const std::string kept = old != nullptr ? old : "";
    setenv("LOCPATH", dir.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
    // glibc keeps (and never frees) its parse of LOCPATH.
    __lsan_disable();
#endif
    // LOCPATH makes glibc look in the folder just built, so it has to be set before this call and
    // is needed only while the locale loads.
    const locale_t locale = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    if (old != nullptr) {
        setenv("LOCPATH", kept.c_str(), 1);
    } else {
        unsetenv("LOCPATH");
    }
    return locale;
}

TEST(TessTextFile, TheHostLocaleChangesNothing) {
    palvex::test::TempTree temp;
    const locale_t comma = CommaLocale(temp);
    ASSERT_NE(comma, static_cast<locale_t>(nullptr)) << "no decimal-comma locale (install-deps brings locales)";
    const locale_t previous = uselocale(comma);
    // The locale really reads a comma: "1.5" stops at the point.
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.0);
    const Read read = ReadText(kFull);
    // Switched back before the comma locale is freed, since a locale in use must not be freed, and
    // before the checks, so a failing ASSERT cannot leave the thread in it.
    uselocale(previous);
    freelocale(comma);
    ASSERT_EQ(read.status, 0u);
    ExpectFull(*read.tess);
}

// The sample cube.

struct Mesh {
    RkgArray<Point3> points;
    RkgArray<std::uint32_t> triangles;
};

// Reduces a tessellation to points and point numbers, whatever entity kinds its faces use, so two
// cubes can be compared by shape alone. Triangles are gathered face by face, in the order the
// iterator gives them.
Mesh Triangles(const Rk3DTessData& tess) {
    Mesh mesh;
    for (std::uint32_t i = 0; i + 2 < tess.Coordinates().size; i += 3) {
        const float* p = tess.Coordinates().data + i;
        mesh.points.Append(Point3(p[0], p[1], p[2]));
    }
    for (std::uint32_t f = 0; f < tess.faceRecords.size; ++f) {
        RkTessDataIteratorTriangleNormal it(tess.faceRecords.data[f], tess, 0xFFFF, 0);
        std::uint32_t triangle[6] = {};
        while (it.GetNext(triangle) != kEnd) {
            // The buffer holds two numbers per corner, and entries 0, 2 and 4 are the coordinate
            // indices. They are float offsets, so 9 becomes point 3.
            for (int v = 0; v < 3; ++v) {
                mesh.triangles.Append(triangle[2 * v] / 3);
            }
        }
    }
    return mesh;
}

// The object is held before the checks so that it is released even if they fail. A single cube has
// 1 record and a split one 6, and the returned count must agree with the stored records.
RkgCountedPtr<Rk3DTessData> Cube(bool single, std::uint32_t kind, std::uint16_t style, bool colours) {
    Rk3DTessData* out = nullptr;
    const std::uint32_t records = Rk3DTessData::CreateCube(out, single, kind, style, colours);
    RkgCountedPtr<Rk3DTessData> held(out);
    EXPECT_EQ(records, single ? 1u : 6u);
    EXPECT_EQ(held->faceRecords.size, records);
    return held;
}

TEST(SampleCube, FanKindsLayout) {
    struct Case {
        std::uint32_t kind;
        // The list as stored per face: {1, 4} is one group followed by its size of 4, and {2} is
        // two separate triangles. The 0x40000000 bit goes with fewer index entries: 5 instead of 8
        // for four corners, 8 instead of 12 for two triangles.
        std::vector<std::uint32_t> sizes;
        std::uint32_t entries;
    };
    const Case cases[] = {
        {0x4, {1, 4}, 8},
        {0x40, {1, 0x40000004}, 5},
        {0x8, {1, 4}, 8},
        {0x2, {2}, 12},
        {0x20, {0x40000002}, 8},
        {0x400, {1, 4}, 12},
        {0x4000, {1, 0x40000004}, 9},
    };
    for (const Case& c : cases) {
        const RkgCountedPtr<Rk3DTessData> tess = Cube(false, c.kind, 7, false);
        EXPECT_EQ(tess->GetFlags() & RkBaseTessData::kHasFaces, RkBaseTessData::kHasFaces);
        EXPECT_EQ(tess->triangulatedIndices.size, 6 * c.entries) << c.kind;
        for (std::uint32_t f = 0; f < 6; ++f) {
            const RkFaceTessData& face = tess->faceRecords.data[f];
            EXPECT_EQ(Values(face.triangulatedSizes), c.sizes) << c.kind;
            EXPECT_EQ(face.startTriangulated, f * c.entries) << c.kind;
            EXPECT_EQ(face.usedEntities, c.kind);
            EXPECT_EQ(Values(face.wireSizes), (std::vector<std::uint16_t>{5 | 0x8000})) << c.kind;
            // A wire takes five indices because its first corner is repeated, so face 2 starts at
            // 10.
            EXPECT_EQ(face.startWire, 5 * f);
        }
    }
    // The wire of the first cube face: its square closed on its first corner.
    const RkgCountedPtr<Rk3DTessData> tess = Cube(false, 0x4, 7, false);
    EXPECT_EQ(Values(tess->wireIndices).size(), 30u);
    // As float offsets these name points 0, 1, 3, 2 and 0 again, a walk round the square and not
    // across it.
    EXPECT_EQ(std::vector<std::uint32_t>(tess->wireIndices.data, tess->wireIndices.data + 5),
              (std::vector<std::uint32_t>{0, 3, 9, 6, 0}));
    // Untextured kinds carry no style whatever is asked.
    EXPECT_EQ(Values(tess->faceRecords.data[0].lineAttributes), (std::vector<std::uint16_t>{0xFFFF}));
    EXPECT_EQ(tess->faceRecords.data[0].textureIndexCount, 0);
    EXPECT_EQ(tess->textureCoordinates.size, 0u);
}

TEST(SampleCube, SingleRecord) {
    const RkgCountedPtr<Rk3DTessData> fan = Cube(true, 0x40, 0, true);
    EXPECT_EQ(fan->GetFlags() & RkBaseTessData::kHasFaces, 0);
    const RkFaceTessData& face = fan->faceRecords.data[0];
    EXPECT_EQ(Values(face.triangulatedSizes), (std::vector<std::uint32_t>{6, 0x40000004, 0x40000004, 0x40000004,
                                                                           0x40000004, 0x40000004, 0x40000004}));
    EXPECT_EQ(face.wireSizes.size, 6u);
    for (std::uint32_t w = 0; w < 6; ++w) {
        EXPECT_EQ(face.wireSizes.data[w], 5 | 0x8000);
    }
    // One leading byte, then 4 bytes per vertex: 24 vertices in six groups of 4 give 97.
    EXPECT_EQ(face.vertexColors.size, 1u + 24 * 4);
    EXPECT_EQ(face.GetNumberOfTriangles(), 12u);
    const RkgCountedPtr<Rk3DTessData> triangles = Cube(true, 0x2, 0, true);
    EXPECT_EQ(Values(triangles->faceRecords.data[0].triangulatedSizes), (std::vector<std::uint32_t>{12}));
    EXPECT_EQ(triangles->faceRecords.data[0].vertexColors.size, 1u + 36 * 4);
}

TEST(SampleCube, EveryKindIsTheSameValidCube) {
    const RkgCountedPtr<Rk3DTessData> reference = Cube(false, 0x2, 0, false);
    const Mesh referenceMesh = Triangles(*reference);
    ASSERT_EQ(referenceMesh.triangles.size, 36u);
    const std::uint32_t kinds[] = {0x2, 0x4, 0x8, 0x20, 0x40, 0x80, 0x200, 0x400, 0x800, 0x2000, 0x4000, 0x8000};
    for (const bool single : {false, true}) {
        for (const std::uint32_t kind : kinds) {
            const RkgCountedPtr<Rk3DTessData> tess = Cube(single, kind, 3, true);
            EXPECT_EQ(tess->GetNumberOfTriangles(), 12u) << kind;
            std::vector<std::uint32_t> colourSizes;
            for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
                // Noted before validation, because afterwards there would be nothing left to tell
                // that a face had lost its colours.
                colourSizes.push_back(tess->faceRecords.data[f].vertexColors.size);
            }
            // Validation after reading keeps every face and its colours: one
            // colour per vertex occurrence.
            RkgArray<std::uint32_t> indices = tess->triangulatedIndices;
            ASSERT_TRUE(tess->ValidateIndices(indices, false));
            for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
                const RkFaceTessData& face = tess->faceRecords.data[f];
                EXPECT_EQ(face.usedEntities, kind) << kind;
                EXPECT_EQ(face.vertexColors.size, colourSizes[f]) << kind << " face " << f;
                EXPECT_EQ(face.vertexColors.size, 1 + 4 * face.GetNumberOfTriangulatedVertices()) << kind;
            }
            EXPECT_EQ(tess->GetNumberOfTriangles(), 12u) << kind;
            const Mesh mesh = Triangles(*tess);
            bool within = false;
            // Starts at a value that no deviation can have, so 0.0 afterwards shows that the
            // result was really written.
            double largest = -1.0;
            ASSERT_EQ(MeshDeviation(mesh.points, mesh.triangles, referenceMesh.points, referenceMesh.triangles, 0.0,
                                    within, &largest),
                      0);
            EXPECT_TRUE(within) << kind << (single ? " single" : "");
            EXPECT_EQ(largest, 0.0) << kind;
        }
    }
}

TEST(SampleCube, ColoursFollowTheCubeFaces) {
    // Every vertex of a cube face has that face's colour, in every kind: the
    // colour map sees the six face colours and nothing misaligned.
    for (const std::uint32_t kind : {0x2u, 0x4u, 0x80u}) {
        const RkgCountedPtr<Rk3DTessData> tess = Cube(true, kind, 0, true);
        Rk3DTessDataColorAndTextureMap map;
        ASSERT_EQ(map.Compute(*tess), 0u);
        EXPECT_EQ(map.Colors().size, 6u) << kind;
        const RkFaceTessData& face = tess->faceRecords.data[0];
        const std::uint32_t perFace = face.GetNumberOfTriangulatedVertices() / 6;
        // Skips the leading byte and the vertices before the last: with 36 vertices the offset is
        // 1 + 4 * 35 = 141, the final 4 of 145 bytes. Colours shifted against the vertices would
        // show here.
        const std::uint8_t* const last = face.vertexColors.data + 1 + 4 * (6 * perFace - 1);
        EXPECT_EQ((std::vector<int>{last[0], last[1], last[2], last[3]}), (std::vector<int>{255, 0, 255, 128}));
    }
}

TEST(SampleCube, ACheckerPictureInEachForm) {
    for (std::uint32_t components = 1; components <= 4; ++components) {
        RkgArray<std::uint8_t> bytes;
        palvex::detail::SampleCheckerPicture(components, bytes);
        ASSERT_EQ(bytes.size, 32u * 32u * components);
        // Rows are 32 pixels long and packed without padding: pixel (17, 15) with 3 components
        // starts at byte (32 * 17 + 15) * 3 = 1677.
        const auto pixel = [&](std::uint32_t row, std::uint32_t column) {
            const std::uint8_t* p = bytes.data + (32 * row + column) * components;
            return std::vector<int>(p, p + components);
        };
        const std::vector<std::vector<int>> first = {{128}, {128, 128}, {128, 128, 0}, {128, 128, 0, 128}};
        const std::vector<std::vector<int>> second = {{0}, {0, 128}, {0, 128, 128}, {0, 128, 128, 128}};
        EXPECT_EQ(pixel(0, 0), first[components - 1]);
        EXPECT_EQ(pixel(31, 31), first[components - 1]);
        EXPECT_EQ(pixel(0, 31), second[components - 1]);
        // Read as four squares, this pixel and the next pin where they meet: column 16 is already
        // on the right, but row 16 still goes with the upper rows and row 17 with the lower ones.
        EXPECT_EQ(pixel(16, 16), second[components - 1]);
        EXPECT_EQ(pixel(17, 15), second[components - 1]);
    }
    RkgArray<std::uint8_t> none;
    palvex::detail::SampleCheckerPicture(5, none);
    EXPECT_EQ(none.size, 0u);
}

// The fixture provides the session that holds the line styles; without one no texture style is
// made, and 0xFFFF stays in the records.
class SampleCubeTexture : public palvex::test::SessionTest {};

TEST_F(SampleCubeTexture, NoStyleMakesTheCheckerTextureStyle) {
    const RkgCountedPtr<Rk3DTessData> tess = Cube(false, 0x4000, 0xFFFF, false);
    const RkFaceTessData& face = tess->faceRecords.data[0];
    ASSERT_EQ(face.lineAttributes.size, 1u);
    const std::uint16_t style = face.lineAttributes.data[0];
    // Fatal, since the number indexes the style array below and 0xFFFF is the answer for no style.
    ASSERT_NE(style, 0xFFFF);
    EXPECT_TRUE(IsTextureLineStyle(style));
    EXPECT_EQ(face.textureIndexCount, 1);
    EXPECT_EQ(Values(tess->textureCoordinates), (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));
    const RkCategory1LineStyle& lineStyle = palvex::detail::RequireSession().LineStyles().Styles().data[style];
    EXPECT_FLOAT_EQ(lineStyle.Width(), 0.1f);
    RkgCountedPtr<RkMaterial> material;
    lineStyle.GetLineMaterial(material);
    const RkTextureDefinition* definition = static_cast<const RkTextureApplication&>(*material).GetTextureDefinition();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->GetPicture().Width(), 32u);
    EXPECT_EQ(definition->GetPicture().Height(), 32u);
    RkgArray<std::uint8_t> checker;
    palvex::detail::SampleCheckerPicture(4, checker);
    EXPECT_EQ(Values(definition->GetPicture().Data()), Values(checker));
    // The same style again: found, not added twice.
    const RkgCountedPtr<Rk3DTessData> again = Cube(false, 0x200, 0xFFFF, false);
    EXPECT_EQ(again->faceRecords.data[5].lineAttributes.data[0], style);
    // A style given is kept.
    const RkgCountedPtr<Rk3DTessData> given = Cube(false, 0x200, 2, false);
    EXPECT_EQ(given->faceRecords.data[0].lineAttributes.data[0], 2);

    // The other forms, transformed or not, are texture styles too.
    for (std::uint32_t components = 1; components <= 4; ++components) {
        EXPECT_TRUE(IsTextureLineStyle(palvex::detail::MakeSampleTextureStyle(components, components % 2 == 0)));
    }
    EXPECT_EQ(palvex::detail::MakeSampleTextureStyle(5, false), 0xFFFF);
}

// A plain TEST, so it runs without the fixture's session. The cube is still built with its texture
// index, only its style stays 0xFFFF.
TEST(SampleCube, NoTextureStyleOutsideASession) {
    EXPECT_EQ(palvex::detail::MakeSampleTextureStyle(4, false), 0xFFFF);
    const RkgCountedPtr<Rk3DTessData> tess = Cube(false, 0x200, 0xFFFF, false);
    EXPECT_EQ(tess->faceRecords.data[0].lineAttributes.data[0], 0xFFFF);
    EXPECT_EQ(tess->faceRecords.data[0].textureIndexCount, 1);
}

}  // namespace
