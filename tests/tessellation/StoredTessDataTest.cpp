// The stored tessellation base classes: conversion to and from the PRC 3D
// tessellation (moved, lent or copied arrays, flags, recalculation fields)
// and the arrays' trip through a swap file and its read-only mapping.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/runtime/RkFileMapMgr.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "support/SwapSession.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/StoredFixtures.h"
#include "tessellation/StoredLayoutCheck.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"
#include "topology/swap/SwapOutEntity.h"
#include "win/FileMapping.h"

using storedtest::Fill;
using storedtest::Values;

namespace {

// The first argument decides who owns the float arrays after a conversion: non-zero lends them,
// zero hands them over. The second asks for fans to be broken into plain triangles.
RkGraphicsRequest Request(std::uint8_t share, std::uint8_t perTriangle) {
    RkGraphicsRequest request;
    request.KeepStoredTessellation = share;
    request.Flag = perTriangle;
    return request;
}

// Every array of a surface form: pointers and values.
struct Arrays {
    // Takes the addresses as well as copies of the values. Addresses alone would miss a change
    // made in place, and values alone would miss an array that was reallocated with the same
    // content.
    explicit Arrays(const RkStoredSTessData& t)
        : coordinates(t.coordinates.data),
          normals(t.normals.data),
          texture(t.textureCoordinates.data),
          wires(t.wireIndices.data),
          triangulated(t.triangulatedIndices.data),
          coordinateValues(Values(t.coordinates)),
          normalValues(Values(t.normals)),
          textureValues(Values(t.textureCoordinates)),
          wireValues(Values(t.wireIndices)),
          triangulatedValues(Values(t.triangulatedIndices)) {}
    // These pointers own nothing and serve only for comparison. After a conversion that moves the
    // arrays they point at storage held by the target, so they must not be read through here.
    const float* coordinates;
    const float* normals;
    const float* texture;
    const std::uint32_t* wires;
    const std::uint32_t* triangulated;
    std::vector<float> coordinateValues, normalValues, textureValues;
    std::vector<std::uint32_t> wireValues, triangulatedValues;
};

// Covers the five arrays of the surface form but not the face records; a test that could disturb
// the records checks them itself.
void ExpectUnchanged(const RkStoredSTessData& t, const Arrays& before) {
    EXPECT_EQ(t.coordinates.data, before.coordinates);
    EXPECT_EQ(t.normals.data, before.normals);
    EXPECT_EQ(t.textureCoordinates.data, before.texture);
    EXPECT_EQ(t.wireIndices.data, before.wires);
    EXPECT_EQ(t.triangulatedIndices.data, before.triangulated);
    EXPECT_EQ(Values(t.coordinates), before.coordinateValues);
    EXPECT_EQ(Values(t.normals), before.normalValues);
    EXPECT_EQ(Values(t.textureCoordinates), before.textureValues);
    EXPECT_EQ(Values(t.wireIndices), before.wireValues);
    EXPECT_EQ(Values(t.triangulatedIndices), before.triangulatedValues);
}

// A moved array has to lose its pointer, size and capacity together. A pointer left behind would
// give the storage two owners, and a size left behind would promise elements that are no longer
// there.
template <class T>
void ExpectGone(const RkgArray<T>& array, const char* what) {
    EXPECT_EQ(array.data, nullptr) << what;
    EXPECT_EQ(array.size, 0u) << what;
    EXPECT_EQ(array.capacity, 0u) << what;
}

}  // namespace

// Runs the four combinations of lending or moving and of keeping or breaking up the fans. The
// snapshot is taken before the conversion, because in the moving cases the source arrays are empty
// afterwards and only the snapshot still tells what they held.
TEST(StoredTessData, ConversionToThePrcTessellation) {
    const struct {
        std::uint8_t share, perTriangle;
    } cases[] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "share " << int(c.share) << ", per triangle " << int(c.perTriangle));
        RkStoredSCalcTessData t;
        storedtest::FillTwoFaces(t);
        t.SetMustRecalculateNormals(1);
        t.SetNormalsRecalculationFlags(3);
        t.SetCreaseAngle(25.8419);
        t.SetCompressedFlag(1);
        const Arrays before(t);
        RkgCountedPtr<Rk3DTessData> target(new Rk3DTessData);
        // Earlier arrays of the target, which the conversion replaces.
        Fill(target->Coordinates(), {9.0f});
        Fill(target->normals, {9.0f});
        Fill(target->triangulatedIndices, {42u});
        ASSERT_EQ(t.ConvertTo(Request(c.share, c.perTriangle), *target), 0u);

        EXPECT_EQ(Values(target->Coordinates()), before.coordinateValues);
        EXPECT_EQ(Values(target->normals), before.normalValues);
        EXPECT_EQ(Values(target->textureCoordinates), before.textureValues);
        EXPECT_EQ(Values(target->wireIndices), before.wireValues);
        // One PRC face per record; per triangle, the fan becomes two plain
        // triangles over fresh triangulated indices.
        ASSERT_EQ(target->faceRecords.size, 2u);
        const RkFaceTessData& fan = target->faceRecords.data[0];
        const RkFaceTessData& triangle = target->faceRecords.data[1];
        EXPECT_EQ(fan.startWire, 0u);
        // The size 5 carries the flag 0x8000 in the same 16 bits, and the conversion keeps both.
        // The second face's wires start at 5, so the flag does not count toward the length.
        EXPECT_EQ(Values(fan.wireSizes), (std::vector<std::uint16_t>{5 | 0x8000}));
        EXPECT_EQ(triangle.startWire, 5u);
        EXPECT_EQ(Values(fan.lineAttributes), (std::vector<std::uint16_t>{7}));
        EXPECT_EQ(Values(triangle.lineAttributes), (std::vector<std::uint16_t>{8}));
        EXPECT_EQ(triangle.usedEntities, 2u);
        if (c.perTriangle != 0) {
            // The fan over the points 0, 3, 6, 9 becomes the triangles 0, 3, 6 and 0, 6, 9, each
            // vertex paired with normal 0. That is 12 entries where the fan took 8, so the second
            // face starts at 12.
            EXPECT_EQ(Values(target->triangulatedIndices),
                      (std::vector<std::uint32_t>{0, 0, 0, 3, 0, 6, 0, 0, 0, 6, 0, 9, 3, 3, 3, 12, 3, 6}));
            EXPECT_EQ(fan.usedEntities, 2u) << "kinds reduced to triangles";
            EXPECT_EQ(Values(fan.triangulatedSizes), (std::vector<std::uint32_t>{2}));
            EXPECT_EQ(triangle.startTriangulated, 12u);
            // The triangles are a new list, so there is nothing to hand over: the stored indices
            // stay with their object even when the other arrays are moved.
            EXPECT_EQ(t.triangulatedIndices.data, before.triangulated) << "stays here";
            EXPECT_EQ(Values(t.triangulatedIndices), before.triangulatedValues);
        } else {
            EXPECT_EQ(Values(target->triangulatedIndices), before.triangulatedValues);
            EXPECT_EQ(fan.usedEntities, 4u);
            // One fan of 4 points takes 4 * 2 = 8 entries, which is where the next face starts.
            EXPECT_EQ(Values(fan.triangulatedSizes), (std::vector<std::uint32_t>{1, 4}));
            EXPECT_EQ(triangle.startTriangulated, 8u);
        }
        // Back into a stored tessellation: the records read the same layout.
        RkStoredSCalcTessData again;
        storedtest::FillTwoFaces(again);
        RkgCountedPtr<Rk3DTessData> copy(new Rk3DTessData);
        ASSERT_EQ(again.ConvertTo(Request(c.share, c.perTriangle), *copy), 0u);
        RkStoredSCalcTessData back;
        // Despite its name, CopyInto fills the object it is called on from its argument.
        ASSERT_EQ(back.CopyInto(*copy), 0);
        ASSERT_EQ(back.faces.size, 2u);
        EXPECT_TRUE(storedtest::StoredLayoutHolds(back));
        EXPECT_EQ(back.faces.data[1].startWire, 5u);
        // The PRC side gives no edge numbers here, so the record gets 0xFFFFFFFF for each of its
        // wires: one entry for the fan, which has a single wire.
        EXPECT_EQ(Values(back.faces.data[0].wireEdgeNumbers), (std::vector<std::uint32_t>{0xFFFFFFFF}));
        EXPECT_EQ(target->boundingSphere.radius, 1.25);
        EXPECT_EQ(target->creaseAngle, 25.8419);
        EXPECT_EQ(target->normalsRecalculationFlags, 3u);
        EXPECT_EQ(target->mustRecalculateNormals, 1u);
        EXPECT_EQ(target->GetFlags() & RkBaseTessData::kCompressed, RkBaseTessData::kCompressed);

        if (c.share != 0) {
            ExpectUnchanged(t, before);
            EXPECT_EQ(Values(t.faces.data[0].triangulatedSizes), (std::vector<std::uint32_t>{1, 4})) << "records kept";
            EXPECT_EQ(Values(t.faces.data[0].lineAttributes), (std::vector<std::uint16_t>{7}));
            // The borrowed bit is what keeps the target from freeing storage it does not own. It
            // has to be set together with the lent pointers and be clear when the arrays were
            // moved.
            EXPECT_EQ(target->GetBorrowed() & RkBaseTessData::kBorrowedStorage, RkBaseTessData::kBorrowedStorage);
            EXPECT_EQ(target->Coordinates().data, before.coordinates) << "lent";
            EXPECT_EQ(target->normals.data, before.normals) << "lent";
            EXPECT_EQ(target->textureCoordinates.data, before.texture) << "lent";
            EXPECT_NE(target->wireIndices.data, before.wires) << "index arrays are copies";
            // The target goes; the lent storage stays with its owner.
            target.Release();
            ExpectUnchanged(t, before);
        } else {
            EXPECT_EQ(target->GetBorrowed() & RkBaseTessData::kBorrowedStorage, 0u);
            EXPECT_EQ(target->Coordinates().data, before.coordinates) << "moved";
            EXPECT_EQ(target->normals.data, before.normals);
            EXPECT_EQ(target->textureCoordinates.data, before.texture);
            EXPECT_EQ(target->wireIndices.data, before.wires);
            ExpectGone(t.coordinates, "coordinates");
            ExpectGone(t.normals, "normals");
            ExpectGone(t.textureCoordinates, "texture coordinates");
            ExpectGone(t.wireIndices, "wire indices");
            // Only without the per-triangle request does the stored index list itself change
            // hands; otherwise the target holds its own new list and this one was checked above.
            if (c.perTriangle == 0) {
                EXPECT_EQ(target->triangulatedIndices.data, before.triangulated);
                ExpectGone(t.triangulatedIndices, "triangulated indices");
            }
            EXPECT_EQ(t.boundingSphere.radius, 1.25) << "the giver keeps its sphere";
            // The two records remain in the giver, but their inner arrays have moved to the PRC
            // faces. The records are therefore no longer a usable description of any layout after
            // a moving conversion.
            for (std::uint32_t f = 0; f < 2; ++f) {
                ExpectGone(t.faces.data[f].wireSizes, "record wire sizes");
                ExpectGone(t.faces.data[f].triangulatedSizes, "record triangulated sizes");
                ExpectGone(t.faces.data[f].lineAttributes, "record styles");
            }
        }
    }
}

TEST(StoredTessData, SurfaceFormLeavesTrianglesToRecordsAndRecordsSetFaceBits) {
    // The surface form alone hands over no triangles per triangle: the
    // target's are left as they are.
    RkStoredSTessData surface;
    Fill(surface.triangulatedIndices, {0u, 0u});
    RkgCountedPtr<Rk3DTessData> target(new Rk3DTessData);
    Fill(target->triangulatedIndices, {42u});
    ASSERT_EQ(surface.ConvertTo(Request(0, 1), *target), 0u);
    EXPECT_EQ(Values(target->triangulatedIndices), std::vector<std::uint32_t>{42u});
    EXPECT_EQ(Values(surface.triangulatedIndices), (std::vector<std::uint32_t>{0, 0}));

    // The stored flags are negative and the PRC ones positive: 0x400 set means PRC bit 0x01 is
    // cleared, and 0x800 set means bit 0x04 is cleared. Other PRC bits stay, so 0x40 with the
    // stored flags 0x0420 becomes 0x44, and 0x07 with 0x0C20 becomes 0x02.
    const struct {
        std::uint16_t flags;
        std::uint8_t prcBefore;
        std::uint8_t prcAfter;
    } cases[] = {{0x0020, 0x00, 0x05}, {0x0C20, 0x07, 0x02}, {0x0420, 0x40, 0x44}, {0x0820, 0x02, 0x03}};
    for (const auto& c : cases) {
        RkStoredSCalcTessData t;
        storedtest::FillTwoFaces(t);
        t.SetFlags(c.flags);
        RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData);
        mesh->SetFlags(c.prcBefore);
        ASSERT_EQ(t.ConvertTo(Request(1, 0), *mesh), 0u);
        EXPECT_EQ(mesh->GetFlags(), c.prcAfter) << std::hex << c.flags;
    }
}

// Starts with an empty pointer, so MakeTessData has to create the target itself. The type is
// asserted before the cast to Rk3DTessData, since the pointer only promises the base class.
TEST(StoredTessData, MadeAndReusedTargets) {
    RkStoredSTessData t;
    Fill(t.coordinates, {1, 2, 3, 4, 5, 6});
    Fill(t.normals, {0, 0, 1});
    RkgCountedPtr<RkBaseTessData> made;
    ASSERT_EQ(t.MakeTessData(Request(1, 0), made), 0);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->IsOfType(kRk3DTessDataType));
    auto& mesh = static_cast<Rk3DTessData&>(*made);
    EXPECT_EQ(mesh.Coordinates().data, t.coordinates.data);

    // A target that borrows from an earlier conversion lets that storage go
    // unfreed when it is converted into again, lent or moved.
    RkStoredSTessData other;
    Fill(other.coordinates, {7, 8, 9});
    Fill(other.normals, {1, 0, 0});
    // The mesh still points at the arrays of t. Converting into it again must replace those
    // pointers without freeing them, which the last two checks of this test confirm by reading t.
    ASSERT_EQ(other.ConvertTo(Request(1, 0), mesh), 0u);
    EXPECT_EQ(mesh.Coordinates().data, other.coordinates.data);
    EXPECT_EQ(mesh.normals.data, other.normals.data);
    // The addresses are saved because the next conversion moves the arrays out of the object and
    // leaves it nothing to compare with.
    const float* const owned = other.coordinates.data;
    const float* const ownedNormals = other.normals.data;
    // The mesh already borrows exactly the storage that it is about to own. It has to forget the
    // loan first and then take the arrays, ending with the borrowed bit clear; with the bit still
    // set nobody would free them.
    ASSERT_EQ(other.ConvertTo(Request(0, 0), mesh), 0u);
    EXPECT_EQ(mesh.Coordinates().data, owned);
    EXPECT_EQ(mesh.normals.data, ownedNormals);
    EXPECT_EQ(mesh.GetBorrowed() & RkBaseTessData::kBorrowedStorage, 0u);
    // Frees the mesh together with the arrays it now owns. The reference to the mesh is dangling
    // from here on, so only t is read below.
    made.Release();
    EXPECT_EQ(Values(t.coordinates), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Values(t.normals), (std::vector<float>{0, 0, 1}));
}

TEST(StoredTessData, FillFromThePrcTessellationTakesItsArraysAndFlags) {
    // Wires choose between two exclusive bits: 0x20 with wires, 0x10 without. A missing PRC bit
    // 0x04 sets 0x800 and a present one clears it. A missing 0x01 sets 0x400 only with more than
    // one face. Bit 0x100 passes through, as 0x0120 becoming 0x0110 shows.
    const struct {
        const char* name;
        bool wires;
        std::uint8_t prcFlags;
        std::uint32_t faces;
        std::uint16_t before;
        std::uint16_t after;
    } cases[] = {
        {"no wires", false, 0x05, 1, 0x0120, 0x0110},
        {"wires", true, 0x05, 1, 0x0110, 0x0120},
        {"one face without has-faces leaves 0x400; no loops sets 0x800", true, 0x00, 1, 0x0020, 0x0820},
        {"two faces without has-faces set 0x400", true, 0x04, 2, 0x0020, 0x0420},
        {"has-faces and has-loops: 0x800 cleared", true, 0x05, 2, 0x0820, 0x0020},
        {"0x400 is never cleared here", false, 0x01, 2, 0x0420, 0x0C10},
        {"compressed", true, 0x85, 1, 0x0020, 0x0020},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<Rk3DTessData> source(new Rk3DTessData);
        Fill(source->Coordinates(), {0, 0, 0, 1, 0, 0, 0, 1, 0});
        Fill(source->normals, {0, 0, 1});
        Fill(source->textureCoordinates, {0, 0, 1, 0, 0, 1});
        Fill(source->triangulatedIndices, {0u, 0u, 0u, 3u, 0u, 6u});
        if (c.wires) {
            Fill(source->wireIndices, {0u, 3u});
        }
        for (std::uint32_t f = 0; f < c.faces; ++f) {
            // The records are empty: for the form without records only their number matters, in
            // the rule for 0x400.
            source->faceRecords.Append(RkFaceTessData());
        }
        source->SetFlags(c.prcFlags);
        source->boundingSphere.radius = 2.5;
        const float* const points = source->Coordinates().data;
        const float* const normals = source->normals.data;
        const std::uint32_t* const triangles = source->triangulatedIndices.data;
        RkStoredSTessData t;
        t.SetFlags(c.before);
        ASSERT_EQ(t.CopyInto(*source), 0);
        EXPECT_EQ(t.GetFlags(), c.after);
        // Compression is read from the PRC bit 0x80 but does not show in the 16-bit flags: the
        // last case ends with 0x0020, the same value it started with.
        EXPECT_EQ(t.IsCompressed(), (c.prcFlags & 0x80) != 0);
        // Equal addresses show that the arrays were taken over and not copied. The source must
        // then be empty, which the checks at the end of the loop confirm.
        EXPECT_EQ(t.coordinates.data, points);
        EXPECT_EQ(t.normals.data, normals);
        EXPECT_EQ(t.triangulatedIndices.data, triangles);
        EXPECT_EQ(t.textureCoordinates.size, 6u);
        EXPECT_EQ(t.wireIndices.size, c.wires ? 2u : 0u);
        EXPECT_EQ(t.boundingSphere.radius, 2.5);
        ExpectGone(source->Coordinates(), "coordinates");
        ExpectGone(source->normals, "normals");
        ExpectGone(source->textureCoordinates, "texture coordinates");
        ExpectGone(source->wireIndices, "wire indices");
        ExpectGone(source->triangulatedIndices, "triangulated indices");
    }
}

// 25.8419 has no exact binary form, so a detour through a float or a conversion of units would
// change its last bits. The comparison is therefore made on the bytes of the double and not within
// a tolerance.
TEST(StoredTessData, RecalculationFieldsComeBackBitIdentical) {
    const double angle = 25.8419;
    RkgCountedPtr<Rk3DTessData> read(new Rk3DTessData);
    Fill(read->Coordinates(), {0, 0, 0});
    read->creaseAngle = angle;
    read->normalsRecalculationFlags = 3;
    read->mustRecalculateNormals = 1;
    RkStoredSTessData t;
    ASSERT_EQ(t.CopyInto(*read), 0);
    EXPECT_TRUE(t.MustRecalculateNormals());
    // The request to recalculate is kept as a flag bit on the stored side, while the PRC side has
    // a field of its own, so both ways of reading it are checked.
    EXPECT_EQ(t.GetFlags() & RkStoredTessData::kRecalculateNormals, RkStoredTessData::kRecalculateNormals);
    RkgCountedPtr<Rk3DTessData> written(new Rk3DTessData);
    ASSERT_EQ(t.ConvertTo(Request(1, 0), *written), 0u);
    EXPECT_EQ(std::memcmp(&written->creaseAngle, &angle, sizeof angle), 0);
    EXPECT_EQ(written->normalsRecalculationFlags, 3u);
    EXPECT_EQ(written->mustRecalculateNormals, 1u);
}

// The middle object only borrows the lender's points. Were they taken from it as from an owner,
// the lender and the taker would both free the same storage, so CopyInto has to look at the
// borrowed bit and copy.
TEST(StoredTessData, BorrowedSourceStorageIsCopiedNotTaken) {
    RkStoredSTessData lender;
    Fill(lender.coordinates, {1, 2, 3});
    RkgCountedPtr<Rk3DTessData> lent(new Rk3DTessData);
    ASSERT_EQ(lender.ConvertTo(Request(1, 0), *lent), 0u);
    RkStoredSTessData taker;
    ASSERT_EQ(taker.CopyInto(*lent), 0);
    EXPECT_NE(taker.coordinates.data, lender.coordinates.data);
    EXPECT_EQ(Values(taker.coordinates), Values(lender.coordinates));
    lent.Release();
    EXPECT_EQ(Values(lender.coordinates), (std::vector<float>{1, 2, 3}));
}

// ---------------------------------------------------------------------------
// Swap files

namespace {

// Adds to the swap session what these tests share: a file name, a read-only mapping of a finished
// file, and the address at which a mapped object's bytes should begin.
class StoredSwap : public palvex::test::SwapSession {
protected:
    RkString FileName(const void* owner) {
        RkString name;
        // EXPECT is used because a fatal assertion returns without a value and so works only in
        // functions returning void. The same holds for the checks in MapFile.
        EXPECT_EQ(MakeSwapFileName(owner, u"stt", name), 0u);
        return name;
    }
    // The file has to be closed by its writer before this is called, or buffered bytes may be
    // missing from the mapping. The handle is needed only for the Map call and is closed at once;
    // the mapped bytes are read long after that.
    static RkgCountedPtr<RkFileMapMgr> MapFile(const RkString& name) {
        HANDLE const handle = CreateFileW(name.GetText(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        EXPECT_NE(handle, INVALID_HANDLE_VALUE);
        RkgCountedPtr<RkFileMapMgr> manager(new RkFileMapMgr(name));
        EXPECT_TRUE(manager->Map(handle));
        CloseHandle(handle);
        return manager;
    }
    // Valid only for an object that has been attached, because the owner is cast to the mapping
    // without a check. The stored position counts from the start of the file, so adding it to the
    // start of the view gives the first byte of the object.
    static const std::uint8_t* View(const RkAnyTessData& t) {
        return static_cast<const RkFileMapMgr*>(t.GetOwner())->GetData() + t.GetFilePosition();
    }
};

// The surface form's swapped bytes: four arrays, the texture coordinates stay.
std::uint32_t SwapBytes(const RkStoredSTessData& t) {
    // Sizes count elements, not points, and both element types, float and 32-bit index, are 4
    // bytes wide. Three points therefore add 36 bytes.
    return 4 * (t.coordinates.size + t.normals.size + t.wireIndices.size + t.triangulatedIndices.size);
}

}  // namespace

// A B-rep model's gathered tessellation goes out to the swap file and comes
// back from its mapping under the swap-out's names: the same values, read
// in place, the records untouched; a second write of the mapped arrays
// fails without writing.
TEST_F(StoredSwap, AGatheredTessellationSwapsUnderTheSwapOutNames) {
    RkgCountedPtr<RkCalcArrayOfSolidFaceTessData> t(new RkCalcArrayOfSolidFaceTessData);
    storedtest::FillTwoFaces(*t);
    const Arrays before(*t);
    const std::uint32_t records = t->faces.size;
    const std::uint32_t triangles = t->GetNumberOfTriangles();
    ASSERT_GT(triangles, 0u);
    const RkString name = FileName(this);
    std::FILE* const file = std::fopen(Narrow(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::uint32_t written = 0;
    EXPECT_EQ(t->WriteToSwapFile(file, &written), 0u);
    // The counter starts at 0, so it equals the bytes of this object alone. The texture
    // coordinates are not part of it although the fixture has some.
    EXPECT_EQ(written, SwapBytes(*t));
    ASSERT_EQ(std::fclose(file), 0);
    std::uint32_t mapped = 0;
    // A null mapping is refused and leaves the object unmapped with its arrays intact, which is
    // why the same object can be mapped properly two lines further on.
    EXPECT_EQ(t->MapFromSwapFile(RkgCountedPtr<RkFileMapMgr>(), &mapped), 0xFFFFFFFFu) << "no mapping";
    EXPECT_FALSE(t->IsMapped());
    ASSERT_EQ(t->MapFromSwapFile(MapFile(name), &mapped), 0u);
    EXPECT_EQ(mapped, written);
    EXPECT_TRUE(t->IsMapped());
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(t->coordinates.data), View(*t));
    EXPECT_EQ(Values(t->coordinates), before.coordinateValues);
    EXPECT_EQ(Values(t->normals), before.normalValues);
    EXPECT_EQ(Values(t->wireIndices), before.wireValues);
    EXPECT_EQ(Values(t->triangulatedIndices), before.triangulatedValues);
    // The face records are not in the file. They stay in memory and keep describing the mapped
    // index arrays, so the triangle count still comes out the same.
    EXPECT_EQ(t->faces.size, records);
    EXPECT_EQ(t->GetNumberOfTriangles(), triangles);
    // Opened for appending because the mapped arrays read from this very file; opening it with
    // "wb" would cut it to zero length under them.
    std::FILE* const again = std::fopen(Narrow(name).c_str(), "ab");
    ASSERT_NE(again, nullptr);
    const long long end = ::ftello(again);
    std::uint32_t none = 0;
    EXPECT_EQ(t->WriteToSwapFile(again, &none), 0xFFFFFFFFu);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(::ftello(again), end);
    std::fclose(again);
}

TEST_F(StoredSwap, TwoTessellationsMapInPlace) {
    RkgCountedPtr<RkStoredSCalcTessData> a(new RkStoredSCalcTessData);
    storedtest::FillTwoFaces(*a);
    RkgCountedPtr<RkStoredSTessData> b(new RkStoredSTessData);
    Fill(b->coordinates, {5, 6, 7});
    Fill(b->triangulatedIndices, {0u, 0u});
    const RkString name = FileName(this);
    std::FILE* const file = std::fopen(Narrow(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Four bytes in front make the first position 4 and not 0. An object that ignored its recorded
    // position would then read from the wrong place.
    ASSERT_EQ(std::fwrite("head", 1, 4, file), 4u);
    std::uint32_t total = 0;
    const long long first = ::ftello(file);
    // The call writes the arrays at the current position, remembers that position in the object
    // and adds its bytes to the total, so one counter serves a whole file of objects.
    ASSERT_EQ(a->RecordFileOffset(file, &total), 0);
    const long long second = ::ftello(file);
    ASSERT_EQ(b->RecordFileOffset(file, &total), 0);
    ASSERT_EQ(std::fclose(file), 0);
    EXPECT_EQ(a->GetFilePosition(), static_cast<std::uint32_t>(first));
    EXPECT_EQ(b->GetFilePosition(), static_cast<std::uint32_t>(second));
    EXPECT_EQ(second - first, static_cast<long long>(SwapBytes(*a)));
    EXPECT_EQ(total, SwapBytes(*a) + SwapBytes(*b));

    const Arrays beforeA(*a);
    const Arrays beforeB(*b);
    const RkgCountedPtr<RkFileMapMgr> manager = MapFile(name);
    for (RkStoredSTessData* t : {static_cast<RkStoredSTessData*>(a.GetPointer()), b.GetPointer()}) {
        // Unlike the total of RecordFileOffset, this count is set and not added to: it starts at 7
        // and must come out as the bytes of the object alone.
        std::uint32_t bytes = 7;
        ASSERT_EQ(t->AttachOwner(manager, &bytes), 0);
        EXPECT_EQ(bytes, SwapBytes(*t));
        EXPECT_TRUE(t->IsMapped());
        // Each array follows the one before it in the entry's bytes.
        const std::uint8_t* at = View(*t);
        // Moves a cursor through the entry in the order in which the arrays are written. An empty
        // array takes no bytes and is skipped, so in b, with no normals or wires, the indices
        // follow the 12 bytes of coordinates directly. Capacity equals size because a mapped array
        // has no room to grow.
        const auto expectAt = [&](const auto& array, const char* what) {
            if (array.size != 0) {
                EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(array.data), at) << what;
                EXPECT_EQ(array.capacity, array.size) << what;
                at += 4 * array.size;
            }
        };
        expectAt(t->coordinates, "coordinates");
        expectAt(t->normals, "normals");
        expectAt(t->wireIndices, "wire indices");
        expectAt(t->triangulatedIndices, "triangulated indices");
    }
    EXPECT_EQ(Values(a->coordinates), beforeA.coordinateValues);
    EXPECT_EQ(Values(a->normals), beforeA.normalValues);
    EXPECT_EQ(Values(a->wireIndices), beforeA.wireValues);
    EXPECT_EQ(Values(a->triangulatedIndices), beforeA.triangulatedValues);
    EXPECT_EQ(a->textureCoordinates.data, beforeA.texture) << "owned, never mapped";
    EXPECT_EQ(Values(b->coordinates), beforeB.coordinateValues);
    EXPECT_EQ(Values(b->triangulatedIndices), beforeB.triangulatedValues);
    // A null counter is allowed. The second attachment fails because the arrays already point into
    // the mapping and hold no storage of their own to replace.
    EXPECT_EQ(a->AttachOwner(manager, nullptr), -1) << "mapped once only";

    // Nothing of a mapped object goes to another file.
    const RkString otherName = FileName(&total);
    std::FILE* const other = std::fopen(Narrow(otherName).c_str(), "wb");
    ASSERT_NE(other, nullptr);
    std::uint32_t otherTotal = 3;
    // The refusal leaves no trace: the file position is still 0 and the counter keeps its 3.
    EXPECT_EQ(a->RecordFileOffset(other, &otherTotal), -1);
    EXPECT_EQ(::ftello(other), 0);
    EXPECT_EQ(otherTotal, 3u);
    std::fclose(other);
    std::remove(Narrow(otherName).c_str());

    // A conversion copies the mapped arrays; lending points at them.
    RkgCountedPtr<Rk3DTessData> moved(new Rk3DTessData);
    // The request asks for a move, but mapped bytes cannot be given away, since they belong to the
    // mapping and not to the object. The target gets copies of its own, and the mapped object
    // keeps its arrays.
    ASSERT_EQ(a->ConvertTo(Request(0, 0), *moved), 0u);
    EXPECT_NE(moved->Coordinates().data, a->coordinates.data);
    EXPECT_EQ(Values(moved->Coordinates()), beforeA.coordinateValues);
    EXPECT_EQ(Values(moved->triangulatedIndices), beforeA.triangulatedValues);
    EXPECT_EQ(Values(a->coordinates), beforeA.coordinateValues);
    RkgCountedPtr<Rk3DTessData> lent(new Rk3DTessData);
    ASSERT_EQ(a->ConvertTo(Request(1, 0), *lent), 0u);
    EXPECT_EQ(lent->Coordinates().data, a->coordinates.data);
    // The lent target points straight into the mapping, so it goes before the object whose arrays
    // it uses.
    lent.Release();
    moved.Release();
    // The objects go: the mapped arrays are let go of, the texture
    // coordinates freed (the sanitizers check both).
    a.Release();
    b.Release();
}

TEST_F(StoredSwap, MappedTessellationsRefuseEveryChange) {
    RkgCountedPtr<RkStoredSCalcTessData> t(new RkStoredSCalcTessData);
    storedtest::FillTwoFaces(*t);
    const RkString name = FileName(this);
    std::FILE* const file = std::fopen(Narrow(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::uint32_t total = 0;
    ASSERT_EQ(t->RecordFileOffset(file, &total), 0);
    ASSERT_EQ(std::fclose(file), 0);
    // The mapping is passed as a temporary. The arrays are read throughout the test, so the
    // attached object has to hold its own reference to keep the bytes there.
    ASSERT_EQ(t->AttachOwner(MapFile(name), nullptr), 0);
    // Texture coordinates of their own would let the texture operation pass
    // its first test; the mapped arrays still refuse it.
    t->textureCoordinates = RkgArray<float>();
    const Arrays before(*t);
    // The starts of the second face are the first thing a partly done RemoveFace(0) would change,
    // and the snapshot of the arrays does not include them.
    const std::vector<std::uint32_t> starts = {t->faces.data[1].startWire, t->faces.data[1].startTriangulated};

    const double values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const RkMatrix matrix(values);
    const RkgAxis2Placement placement;
    RkgArray<std::uint32_t> map;
    // This maps the five points to themselves and would be harmless to apply, so only the return
    // value can tell that RenumberIndices refused.
    Fill(map, {0u, 3u, 6u, 9u, 12u});
    RkgArray<std::uint32_t> out;
    RkgArray<std::uint32_t> fan;
    Fill(fan, {0u, 3u, 6u});
    const struct {
        const char* name;
        std::function<std::uint32_t()> run;
    } refusals[] = {
        {"Scale", [&] { return t->Scale(2, 2, 2); }},
        {"Transform", [&] { return t->Transform(matrix); }},
        {"TransformByPlacement", [&] { return t->TransformByPlacement(placement, 2); }},
        {"AddTriangleNormal",
         [&] {
             // The index starts at 0 and is returned on failure, so the call must set it to
             // 0xFFFFFFFF itself. That separates a refusal from a degenerate triangle, for which
             // an object with its own arrays returns false with the index 0.
             std::uint32_t index = 0;
             return t->AddTriangleNormal(0, 3, 6, index) ? 0u : index;
         }},
        {"AddFanNormals", [&] { return t->AddFanNormals(fan, out) ? 0u : 0xFFFFFFFFu; }},
        {"AddStripNormals", [&] { return t->AddStripNormals(fan, out) ? 0u : 0xFFFFFFFFu; }},
        {"RemoveFace", [&] { return t->RemoveFace(0); }},
        {"MergeCoincidentPoints", [&] { return t->MergeCoincidentPoints(1.0f, 0); }},
        {"RenumberIndices", [&] { return t->RenumberIndices(map, map); }},
        {"GenerateTextureCoordinates", [&] { return t->GenerateTextureCoordinates(1); }},
        {"CopyInto",
         [&] {
             RkgCountedPtr<Rk3DTessData> source(new Rk3DTessData);
             Fill(source->Coordinates(), {0, 0, 0});
             return static_cast<std::uint32_t>(t->CopyInto(*source));
         }},
    };
    // The calls run one after the other on the same object, and the state is compared after each,
    // so a change is reported under the name of the operation that made it.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.run(), 0xFFFFFFFFu);
        ExpectUnchanged(*t, before);
        EXPECT_EQ(t->faces.size, 2u);
        EXPECT_EQ(t->faces.data[1].startWire, starts[0]);
        EXPECT_EQ(t->faces.data[1].startTriangulated, starts[1]);
    }
    EXPECT_EQ(out.size, 0u);
}

TEST_F(StoredSwap, EmptyObjectsFarPositionsAndMissingOwners) {
    const RkString name = FileName(this);
    std::FILE* const file = std::fopen(Narrow(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite("head", 1, 4, file), 4u);
    RkgCountedPtr<RkStoredSTessData> empty(new RkStoredSTessData);
    std::uint32_t total = 0;
    // An object with no arrays still succeeds and writes nothing: the total and the file position
    // do not move.
    ASSERT_EQ(empty->RecordFileOffset(file, &total), 0);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(::ftello(file), 4);

    // Past 32 bits an offset would map the wrong bytes: refused before any
    // byte is written, for the position and for the end of the entry.
    RkgCountedPtr<RkStoredSTessData> filled(new RkStoredSTessData);
    Fill(filled->coordinates, {1, 2, 3, 4, 5, 6, 7, 8});
    RkgCountedPtr<RkStoredWTessData> wire(new RkStoredWTessData);
    Fill(wire->coordinates, {1, 2, 3, 4});
    RkgCountedPtr<RkStoredW2DTessData> flat(new RkStoredW2DTessData);
    Fill(flat->coordinates, {1, 2, 3, 4, 5, 6});
    // From 0xFFFFFFF0 just 16 bytes remain below 2^32. The wire's four floats end exactly at
    // 0x100000000 and are refused too, so the end of the entry has to fit in 32 bits as well as
    // its start. The second position is already too large itself.
    for (const long long position : {0xFFFFFFF0LL, 0x100000000LL}) {
        ASSERT_EQ(::fseeko(file, position, SEEK_SET), 0);
        for (RkStoredTessData* t : {static_cast<RkStoredTessData*>(filled.GetPointer()),
                                    static_cast<RkStoredTessData*>(wire.GetPointer()),
                                    static_cast<RkStoredTessData*>(flat.GetPointer())}) {
            std::uint32_t count = 5;
            EXPECT_EQ(t->RecordFileOffset(file, &count), -1) << position;
            EXPECT_EQ(count, 5u);
            EXPECT_EQ(::ftello(file), position);
        }
    }
    // Seeking past the end does not lengthen a file until something is written there, so after
    // these refusals it still consists of the four bytes of "head".
    ASSERT_EQ(::fseeko(file, 4, SEEK_SET), 0);
    ASSERT_EQ(std::fclose(file), 0);

    std::uint32_t bytes = 9;
    // An object without arrays can be attached too. It counts as mapped with 0 bytes, and its
    // array pointers stay null and do not point at the recorded position.
    ASSERT_EQ(empty->AttachOwner(MapFile(name), &bytes), 0);
    EXPECT_EQ(bytes, 0u);
    EXPECT_TRUE(empty->IsMapped());
    EXPECT_EQ(empty->coordinates.data, nullptr);
    EXPECT_EQ(empty->normals.data, nullptr);
    EXPECT_EQ(empty->triangulatedIndices.data, nullptr);

    // No owner: refused, nothing mapped, the arrays still owned.
    RkAnyTessData root;
    RkgCountedPtr<RkFileMapMgr> none;
    bytes = 9;
    EXPECT_EQ(root.AttachOwner(none, &bytes), -1);
    EXPECT_EQ(bytes, 9u);
    EXPECT_EQ(root.GetFileFlags() & 1, 0);
    EXPECT_EQ(filled->AttachOwner(none, &bytes), -1);
    EXPECT_FALSE(filled->IsMapped());
    // Scale is refused on a mapped object, so its success here shows that the failed attachment
    // left the arrays owned and writable.
    EXPECT_EQ(filled->Scale(2, 2, 2), 0u);
    EXPECT_EQ(filled->coordinates.data[0], 2.0f);
}

TEST_F(StoredSwap, WiresAndProductTessellations) {
    RkgCountedPtr<RkStoredWTessData> wire(new RkStoredWTessData);
    Fill(wire->coordinates, {0, 0, 0, 1, 0, 0, 1, 1, 0});
    Fill(wire->wireIndices, {0u, 2u});
    RkgCountedPtr<RkStoredSCalcTessData> surface(new RkStoredSCalcTessData);
    storedtest::FillTwoFaces(*surface);
    const std::vector<float> points = Values(surface->coordinates);
    const std::vector<std::uint32_t> triangles = Values(surface->triangulatedIndices);

    const RkgCountedPtr<RkProductTessellation> product(new RkProductTessellation);
    // The product holds further references to the same two objects, so what the swap-out does to
    // them is visible through the local pointers.
    product->Results().Append(RkgCountedPtr<RkAnyTessData>(wire.GetPointer()));
    product->Results().Append(RkgCountedPtr<RkAnyTessData>(surface.GetPointer()));
    const RkString name = FileName(product.GetPointer());
    // One call writes the tessellations of the product to the file and attaches them to its
    // mapping. Both objects end up with the same owner and differ only in their positions.
    ASSERT_EQ(SwapOutEntityList(product.GetPointer(), name), 0);
    ASSERT_TRUE(wire->IsMapped());
    ASSERT_TRUE(surface->IsMapped());
    EXPECT_EQ(wire->GetOwner(), surface->GetOwner());
    // The wire comes first with 9 floats and 2 indices, 11 * 4 = 44 bytes, and the surface follows
    // without a gap. The file has no header, so 44 plus the bytes of the surface is also its full
    // size below.
    EXPECT_EQ(surface->GetFilePosition(), 4u * (9 + 2));
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(wire->coordinates.data), View(*wire));
    // The wire indices come after the nine coordinates, 9 * 4 = 36 bytes into the entry.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(wire->wireIndices.data), View(*wire) + 36);
    EXPECT_EQ(Values(wire->coordinates), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0}));
    EXPECT_EQ(Values(wire->wireIndices), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(surface->coordinates.data), View(*surface));
    EXPECT_EQ(Values(surface->coordinates), points);
    EXPECT_EQ(Values(surface->triangulatedIndices), triangles);
    EXPECT_EQ(GetSwapFileSize(name.GetText()), static_cast<std::int32_t>(44 + SwapBytes(*surface)));
}

TEST(StoredTessData, FaceRecordFillsAndColourFlags) {
    // Builds a face with two wires of 3 and 2 points and a style for each wire. Colours are
    // optional, because the flags tested below depend only on whether a face has any.
    const auto colouredFace = [](bool coloured) {
        RkFaceTessData face;
        face.usedEntities = 2;
        Fill(face.triangulatedSizes, {1u});
        Fill(face.wireSizes, {std::uint16_t{3}, std::uint16_t{2}});
        Fill(face.lineAttributes, {std::uint16_t{4}, std::uint16_t{5}});
        if (coloured) {
            Fill(face.vertexColors, {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3},
                                     std::uint8_t{4}, std::uint8_t{5}, std::uint8_t{6}, std::uint8_t{7},
                                     std::uint8_t{8}, std::uint8_t{9}});
        }
        return face;
    };
    // The two bits say how far the colours reach: 0x200 when no face lacks them, 0x100 when only
    // some faces have them, neither when none has. With no record at all no face lacks colours, so
    // that case gives 0x200.
    const struct {
        const char* name;
        std::vector<bool> faces;
        std::uint16_t calculated;
    } cases[] = {
        {"no record", {}, 0x200}, {"every face coloured", {true, true}, 0x200},
        {"some coloured", {true, false}, 0x100}, {"none coloured", {false, false}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData);
        for (const bool coloured : c.faces) {
            mesh->faceRecords.Append(colouredFace(coloured));
        }
        RkStoredSCalcTessData t;
        // Both colour bits are set beforehand, so a case passes only if the conversion clears the
        // bit that does not apply as well as setting the one that does.
        t.SetFlags(0x0320);
        ASSERT_EQ(t.CopyInto(*mesh), 0);
        EXPECT_EQ(t.GetFlags() & 0x300, c.calculated);
        ASSERT_EQ(t.faces.size, c.faces.size());
        for (std::uint32_t f = 0; f < t.faces.size; ++f) {
            EXPECT_EQ(Values(t.faces.data[f].wireEdgeNumbers), (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF}));
            EXPECT_EQ(Values(t.faces.data[f].lineAttributes), (std::vector<std::uint16_t>{4, 5}));
            ExpectGone(mesh->faceRecords.data[f].lineAttributes, "moved out of the PRC face");
        }
    }

    // The raw form: one PRC face moves into the embedded record; 0x200
    // exactly when it has colours, 0x100 cleared. Its PRC form keeps the
    // several styles whole and clears has-faces and has-loops.
    for (const bool coloured : {true, false}) {
        RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData);
        Fill(mesh->Coordinates(), {0, 0, 0, 1, 0, 0, 0, 1, 0});
        Fill(mesh->normals, {0, 0, 1});
        Fill(mesh->triangulatedIndices, {0u, 0u, 0u, 3u, 0u, 6u});
        Fill(mesh->wireIndices, {0u, 3u, 6u, 0u, 3u});
        mesh->faceRecords.Append(colouredFace(coloured));
        RkStoredSRawTessData raw;
        raw.SetFlags(static_cast<std::uint16_t>(raw.GetFlags() | 0x100));
        ASSERT_EQ(raw.CopyInto(*mesh), 0);
        EXPECT_EQ(raw.GetFlags() & 0x300, coloured ? 0x200 : 0) << coloured;
        EXPECT_EQ(Values(raw.face.lineAttributes), (std::vector<std::uint16_t>{4, 5}));
        RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData);
        // All three low bits are set before the conversion. The result 0x02 shows that 0x01 and
        // 0x04 are cleared and that the bit between them is left alone.
        back->SetFlags(0x07);
        ASSERT_EQ(raw.ConvertTo(Request(1, 0), *back), 0u);
        EXPECT_EQ(back->GetFlags(), 0x02);
        ASSERT_EQ(back->faceRecords.size, 1u);
        EXPECT_EQ(Values(back->faceRecords.data[0].lineAttributes), (std::vector<std::uint16_t>{4, 5}));
        EXPECT_EQ(back->faceRecords.data[0].vertexColors.size, coloured ? 10u : 0u);
        EXPECT_EQ(Values(raw.face.lineAttributes), (std::vector<std::uint16_t>{4, 5})) << "shared: kept";
    }
}

// ---------------------------------------------------------------------------
// The face-record form's answers over its records

namespace {

// Compares exactly, without a tolerance. That is enough here because the boxes come from small
// whole coordinates moved by whole numbers, which floats and doubles hold without rounding.
bool SameBox(const Box3& a, const Box3& b) {
    return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
           a.max.y == b.max.y && a.max.z == b.max.z;
}

}  // namespace

TEST(StoredFaceRecordForm, BoxesStayAlignedWithTheFaces) {
    RkStoredSCalcTessData t;
    storedtest::FillTwoFaces(t);
    // A third face with neither entities nor wires has no box.
    t.faces.Append(RkAnySolidFaceTessData());
    RkMatrix shift;
    Matrix4Identity(shift);
    // Row 2, column 3 is the shift along z, so the flat fixture at z = 0 has its boxes at z = 5.
    shift.At(2, 3) = 5;
    Box3 total;
    RkgArray<Box3> boxes;
    const Box3 held(Point3(-7, -7, -7), Point3(-6, -6, -6));
    boxes.Append(held);
    // The capacity is cut to the one box held, so the array has to grow while the new boxes are
    // added. The box already there must survive that growth.
    boxes.SetCapacity(1);
    ASSERT_EQ(t.EvaluateBoxes(&total, &boxes, &shift), 0u);
    EXPECT_TRUE(SameBox(total, Box3(Point3(0, 0, 5), Point3(2, 1, 5))));
    // The boxes are appended: the one held before, then one per face, so the box of face f is at 1
    // + f. A face without a box still gets a place, or the boxes after it would belong to the
    // wrong faces.
    ASSERT_EQ(boxes.size, 4u);
    EXPECT_TRUE(SameBox(boxes.data[0], held));
    EXPECT_TRUE(SameBox(boxes.data[1], Box3(Point3(0, 0, 5), Point3(1, 1, 5))));
    EXPECT_TRUE(SameBox(boxes.data[2], Box3(Point3(1, 0, 5), Point3(2, 1, 5))));
    EXPECT_LT(boxes.data[3].max.x, boxes.data[3].min.x) << "the failed face keeps its place, empty";
    // Without coordinates the total fails and no face is boxed.
    RkStoredSCalcTessData empty;
    empty.faces.Append(RkAnySolidFaceTessData());
    RkgArray<Box3> none;
    EXPECT_EQ(empty.EvaluateBoxes(&total, &none, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(none.size, 0u);
    EXPECT_EQ(empty.EvaluateBox(nullptr, nullptr), 0xFFFFFFFFu);
}

TEST(StoredFaceRecordForm, BoundingSphereFromBoxesOrFaces) {
    // A valid box grows a set sphere without reading the records (whose
    // run here would fail).
    RkStoredSCalcTessData t;
    t.faces.Append(RkAnySolidFaceTessData());
    Fill(t.faces.data[0].triangulatedSizes, {9u});
    t.faces.data[0].usedEntities = 2;
    t.boundingSphere.center = Point3(0, 0, 0);
    t.boundingSphere.radius = std::sqrt(3.0);
    Box3 box(Point3(0, 0, 0), Point3(3, 1, 1));
    // The sphere of radius sqrt(3) around the origin counts as the cube from -1 to 1 inside it.
    // Joined with the given box this spans -1 to 3 in x and -1 to 1 in y and z, so the centre is
    // at x = 1 and the radius is half the diagonal of 4 x 2 x 2.
    ASSERT_EQ(t.ComputeBoundingSphere(&box, true), 0u);
    EXPECT_DOUBLE_EQ(t.boundingSphere.center.x, 1.0);
    EXPECT_DOUBLE_EQ(t.boundingSphere.radius, std::sqrt(16.0 + 4.0 + 4.0) / 2);
    EXPECT_LT(t.faces.data[0].boundingSphere.radius, 0.0);
    // Not forced, a set sphere stands and the box is not touched.
    box = Box3(Point3(0, 0, 0), Point3(30, 1, 1));
    ASSERT_EQ(t.ComputeBoundingSphere(&box, false), 0u);
    EXPECT_DOUBLE_EQ(t.boundingSphere.center.x, 1.0);
    EXPECT_EQ(box.max.x, 30.0);
    // One face whose box fails: 0xFFFFFFFF, spheres as they were.
    box = Box3();
    EXPECT_EQ(t.ComputeBoundingSphere(&box, true), 0xFFFFFFFFu);
    EXPECT_DOUBLE_EQ(t.boundingSphere.center.x, 1.0);

    // Two faces: each face's sphere from its box, the object's from the union.
    RkStoredSCalcTessData two;
    storedtest::FillTwoFaces(two);
    // A negative radius marks the sphere as unset, so it is computed although the call does not
    // force it.
    two.boundingSphere.radius = -1;
    ASSERT_EQ(two.ComputeBoundingSphere(nullptr, false), 0u);
    // The faces together cover 2 by 1 at z = 0, giving the centre (1, 0.5) and the radius sqrt(4 +
    // 1) / 2. The fan alone is the unit square with radius sqrt(2) / 2, and the triangle spans x
    // from 1 to 2.
    EXPECT_DOUBLE_EQ(two.boundingSphere.center.x, 1.0);
    EXPECT_DOUBLE_EQ(two.boundingSphere.center.y, 0.5);
    EXPECT_DOUBLE_EQ(two.boundingSphere.radius, std::sqrt(5.0) / 2);
    EXPECT_DOUBLE_EQ(two.faces.data[0].boundingSphere.radius, std::sqrt(2.0) / 2);
    EXPECT_DOUBLE_EQ(two.faces.data[1].boundingSphere.center.x, 1.5);
    // A sphere of radius exactly 0 counts as unset.
    two.boundingSphere.radius = 0.0;
    Box3 united;
    ASSERT_EQ(two.ComputeBoundingSphere(&united, false), 0u);
    EXPECT_DOUBLE_EQ(two.boundingSphere.radius, std::sqrt(5.0) / 2);
    EXPECT_TRUE(SameBox(united, Box3(Point3(0, 0, 0), Point3(2, 1, 0))));

    // One face with a set sphere: copied, no box computed.
    RkStoredSCalcTessData one;
    one.faces.Append(RkAnySolidFaceTessData());
    one.faces.data[0].boundingSphere.center = Point3(4, 4, 4);
    one.faces.data[0].boundingSphere.radius = 2;
    // The face has neither triangles nor wires, so computing a box for it would fail. The success
    // shows that its sphere was copied directly.
    ASSERT_EQ(one.ComputeBoundingSphere(nullptr, false), 0u);
    EXPECT_EQ(one.boundingSphere.radius, 2.0);
    EXPECT_EQ(one.boundingSphere.center.z, 4.0);
    // No record at all: 0 and the sphere left unset.
    RkStoredSCalcTessData none;
    ASSERT_EQ(none.ComputeBoundingSphere(nullptr, false), 0u);
    // A result of 0 does not mean that there is a sphere; a caller has to look at the sign of the
    // radius as well.
    EXPECT_LT(none.boundingSphere.radius, 0.0);
}

TEST(StoredFaceRecordForm, CountsOverTheRecords) {
    RkStoredSCalcTessData t;
    storedtest::FillTwoFaces(t);
    EXPECT_EQ(t.GetFaceCount(), 2u);
    // A fan of 4 points counts as 2 triangles and the second face adds 1. The entries counted next
    // are the primitives themselves, one fan and one triangle.
    EXPECT_EQ(t.GetNumberOfTriangles(), 3u);
    EXPECT_EQ(t.GetNumberOfTriangulatedEntries(), 2u);
    // The answer does not follow the number of records: two faces give false. It turns true once a
    // record has more than one line style.
    EXPECT_FALSE(t.HasSeveralFaces());
    Fill(t.faces.data[1].lineAttributes, {std::uint16_t{1}, std::uint16_t{2}});
    EXPECT_TRUE(t.HasSeveralFaces());
    // Asks again through the base class, so the answer has to come from the override and not from
    // the root's own version, which returns false.
    const RkAnyTessData& root = t;
    EXPECT_TRUE(root.HasSeveralFaces());
    EXPECT_EQ(RkStoredSCalcTessData().GetNumberOfTriangles(), 0u);
}

TEST(StoredFaceRecordForm, MinimumEdgeLengthOfDegenerateTriangles) {
    RkStoredSCalcTessData t;
    Fill(t.coordinates, {0, 0, 0, 1e-7f, 0, 0, 0, 1e-7f, 0});
    Fill(t.triangulatedIndices, {0u, 0u, 0u, 3u, 0u, 6u});
    t.faces.Append(RkAnySolidFaceTessData());
    t.faces.data[0].usedEntities = 2;
    Fill(t.faces.data[0].triangulatedSizes, {1u});
    double length = 42;
    std::uint8_t degenerate = 0;
    // The edges are 1e-7, 1e-7 and about 1.4e-7 long, all below the 1e-6 under which an edge is
    // not counted. With nothing found the length keeps its 42, and the byte tells that triangles
    // were there but degenerate.
    EXPECT_FALSE(t.GetMinimumEdgeLength(length, degenerate));
    EXPECT_EQ(degenerate, 1u);
    EXPECT_EQ(length, 42.0);
}

TEST(StoredFaceRecordForm, AllPointsOfTheTessellation) {
    RkStoredSCalcTessData t;
    storedtest::FillTwoFaces(t);
    RkgArray<float> out;
    Fill(out, {9.0f});
    // With -1 as the first argument the whole tessellation is asked for. The old content of the
    // output is replaced, not added to, and the differing address shows that the caller gets a
    // copy of its own.
    ASSERT_TRUE(t.GetEntityPoints(-1, 0, -1, out));
    EXPECT_EQ(Values(out), Values(t.coordinates));
    EXPECT_NE(out.data, t.coordinates.data);
    // An empty object has no points to give.
    RkStoredSCalcTessData empty;
    EXPECT_FALSE(empty.GetEntityPoints(-1, -1, -1, out));
}

TEST(StoredFaceRecordForm, TextureCoordinatesRewriteEveryRecord) {
    RkStoredSCalcTessData t;
    storedtest::FillTwoFaces(t);
    // The fixture has texture coordinates, and existing ones make the call refuse, so they are
    // removed first.
    t.textureCoordinates = RkgArray<float>();
    ASSERT_EQ(t.GenerateTextureCoordinates(1), 0u);
    EXPECT_EQ(t.textureCoordinates.size, 10u);
    // The fan (normal 0; points 0, 3, 6, 9), then the triangle (normal 3;
    // points 3, 12, 6), each vertex with the pair of its point.
    EXPECT_EQ(Values(t.triangulatedIndices),
              (std::vector<std::uint32_t>{0, 0, 0, 0, 2, 3, 0, 4, 6, 0, 6, 9, 3, 2, 3, 3, 8, 12, 3, 4, 6}));
    // The kind moves from 0x0004 to its textured counterpart 0x0400, and for the triangle from
    // 0x0002 to 0x0200. Vertices now take three entries, so the fan's four fill 12 and the next
    // face starts at 12, no longer at 8. A point at offset 3k gets the pair at 2k, as with 12 and
    // 8.
    EXPECT_EQ(t.faces.data[0].usedEntities, 0x0400u);
    EXPECT_EQ(t.faces.data[0].startTriangulated, 0u);
    EXPECT_EQ(t.faces.data[1].usedEntities, 0x0200u);
    EXPECT_EQ(t.faces.data[1].startTriangulated, 12u);
    EXPECT_EQ(t.faces.data[1].textureIndexCount, 1u);
    EXPECT_TRUE(storedtest::StoredLayoutHolds(t));
    // A second time: the coordinates exist, nothing changes.
    const std::vector<std::uint32_t> before = Values(t.triangulatedIndices);
    EXPECT_EQ(t.GenerateTextureCoordinates(1), 0xFFFFFFFFu);
    EXPECT_EQ(Values(t.triangulatedIndices), before);
    // A record whose run passes the indices: refused before anything is made.
    RkStoredSCalcTessData broken;
    storedtest::FillTwoFaces(broken);
    broken.textureCoordinates = RkgArray<float>();
    // Two triangles need 12 entries, but only 6 follow the start of the second face. The first
    // face is valid and would be rewritten first, so its unchanged kind shows that all records are
    // checked before any is touched.
    Fill(broken.faces.data[1].triangulatedSizes, {2u});
    EXPECT_EQ(broken.GenerateTextureCoordinates(1), 0xFFFFFFFFu);
    EXPECT_EQ(broken.textureCoordinates.size, 0u);
    EXPECT_EQ(broken.faces.data[0].usedEntities, 0x0004u);
}

TEST(StoredFaceRecordForm, DuplicateCopiesEverything) {
    RkgCountedPtr<RkStoredArrayOfSolidFaceTessData> source(new RkStoredArrayOfSolidFaceTessData);
    storedtest::FillTwoFaces(*source);
    // The fixture's records have no colours to compare, so some are added to show that the inner
    // arrays of a record are copied too.
    Fill(source->faces.data[1].vertexColors, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    source->SetFlags(0x0A20);
    source->SetMustRecalculateNormals(1);
    source->SetNormalsRecalculationFlags(3);
    source->SetCreaseAngle(25.8419);
    RkgCountedPtr<RkAnyTessData> out;
    ASSERT_EQ(source->Duplicate(out), 0u);
    ASSERT_FALSE(out.IsNull());
    ASSERT_TRUE(out->IsOfType(1000216)) << "a copy keeps its class";
    // The type check before this makes the cast valid, since the output pointer only promises the
    // root class.
    const auto& copy = static_cast<const RkStoredSCalcTessData&>(*out);
    EXPECT_EQ(Values(copy.coordinates), Values(source->coordinates));
    EXPECT_NE(copy.coordinates.data, source->coordinates.data);
    EXPECT_EQ(Values(copy.normals), Values(source->normals));
    EXPECT_EQ(Values(copy.textureCoordinates), Values(source->textureCoordinates));
    EXPECT_EQ(Values(copy.wireIndices), Values(source->wireIndices));
    EXPECT_EQ(Values(copy.triangulatedIndices), Values(source->triangulatedIndices));
    EXPECT_EQ(copy.GetFlags(), source->GetFlags());
    EXPECT_EQ(copy.boundingSphere.radius, 1.25);
    EXPECT_TRUE(copy.MustRecalculateNormals());
    EXPECT_EQ(copy.GetNormalsRecalculationFlags(), 3u);
    EXPECT_EQ(copy.GetCreaseAngle(), 25.8419);
    ASSERT_EQ(copy.faces.size, 2u);
    EXPECT_EQ(Values(copy.faces.data[1].vertexColors), Values(source->faces.data[1].vertexColors));
    EXPECT_EQ(Values(copy.faces.data[0].wireSizes), Values(source->faces.data[0].wireSizes));
    EXPECT_TRUE(storedtest::StoredLayoutHolds(copy));
    // Into a given object of the family; not into another kind.
    RkgCountedPtr<RkAnyTessData> given(new RkStoredSCalcTessData);
    RkAnyTessData* const kept = given.GetPointer();
    // A pointer that already holds an object of the family is filled in place, so others who refer
    // to that object see the new content. An empty pointer, as above, receives a new object.
    ASSERT_EQ(source->Duplicate(given), 0u);
    EXPECT_EQ(given.GetPointer(), kept);
    EXPECT_EQ(static_cast<const RkStoredSCalcTessData&>(*given).faces.size, 2u);
    RkgCountedPtr<RkAnyTessData> raw(new RkStoredSRawTessData);
    // The raw form is a different kind and cannot take several records. The refusal comes before
    // anything is copied, so the object still has no coordinates.
    EXPECT_EQ(source->Duplicate(raw), 0xFFFFFFFFu);
    EXPECT_EQ(raw->GetNumberOfCoordinates(), 0u);
}

// The root class gives the answers a form inherits when it has none of its own. They are not
// uniform: most refuse, while ComputeEntitySpheres reports 0.
TEST(StoredFaceRecordForm, RootSlotsAnswerNothing) {
    RkAnyTessData root;
    Box3 box;
    RkgArray<Box3> boxes;
    EXPECT_EQ(root.EvaluateBoxes(&box, &boxes, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(boxes.size, 0u);
    EXPECT_EQ(root.ComputeEntitySpheres(), 0u);
    EXPECT_EQ(root.ComputeBoundingSphere(&box, true), 0xFFFFFFFFu);
    std::uint8_t state = 0;
    EXPECT_FALSE(root.IsFaceValid(0, state));
    // The state is set to 255 even though the call returns false, so the 0 from before does not
    // survive.
    EXPECT_EQ(state, 255u);
    EXPECT_FALSE(root.HasSeveralFaces());
    RkgArray<float> points;
    EXPECT_FALSE(root.GetEntityPoints(-1, -1, -1, points));
    EXPECT_EQ(points.size, 0u);
    RkgAxis2Placement placement;
    EXPECT_EQ(root.GetPlacementAtPoint(Point3(0, 0, 0), 0, placement), 0xFFFFFFFFu);
    EXPECT_EQ(root.SetFlagByte(1), 0xFFFFFFFFu);
    Rk3DWireTessData wire;
    // The conversions that return a signed number report failure as -1, where the other operations
    // use 0xFFFFFFFF.
    EXPECT_EQ(root.CopyWireInto(wire), -1);
}
