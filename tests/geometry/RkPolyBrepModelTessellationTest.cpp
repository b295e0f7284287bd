/*
 * Checks how poly B-rep items turn a stored tessellation into a display mesh and back.
 * ComputeGraphics converts the stored form into the mesh, and MakePolyItem converts the mesh into
 * a stored form and appends that to the results of the request. Each direction normally uses up
 * its source, unless the display request asks to keep the stored form. The last tests cover the
 * type numbers and face counts of the stored classes, and creating a model from poly data.
 */
#include <gtest/gtest.h>

#include "geometry/RkPolyBrepModel.h"
#include "legacy/RkOldPolyBrep.h"
#include "tessellation/RkProductTessellation.h"
#include "support/RepresentationTestItems.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkStoredWTessData.h"

using namespace palvex::test;

namespace {

// A stored tessellation whose display conversion answers the status given
// and, on success, leaves one point in the mesh.
class ConvertibleTessellation : public RkAnyTessData {
public:
    explicit ConvertibleTessellation(std::uint32_t answer) : status(answer) {}
    // Ignores the request, so whether the stored form is kept is decided by the caller,
    // ComputeGraphics, and not here.
    std::uint32_t ConvertTo(const RkGraphicsRequest& /*request*/, Rk3DTessData& out) override {
        if (status == 0) {
            // A single value is enough to recognise the mesh: the test looks for exactly one
            // coordinate.
            out.Coordinates().Append(1.0f);
        }
        return status;
    }

private:
    std::uint32_t status;
};

}  // namespace

TEST(RkPolyBrepModelTessellation, DisplayTessellationFromTheStoredOne) {
    // Without a stored form the answer is 0xFFFFFFFF. A conversion that fails with 3 gives the
    // same answer, not the 3, leaves no mesh and keeps the stored form. Success drops the stored
    // form unless the request keeps it.
    const struct {
        bool withStored;
        std::uint32_t conversion;
        std::uint8_t keep;
        std::uint32_t status;
        bool mesh;
        bool storedAfter;
    } cases[] = {{false, 0, 0, 0xFFFFFFFF, false, false},
                 {true, 3, 0, 0xFFFFFFFF, false, true},
                 {true, 0, 0, 0, true, false},
                 {true, 0, 1, 0, true, true}};
    for (const auto& c : cases) {
        RkPolyBrepModel model;
        RkOldPolyBrep legacy;
        // The current model and the legacy one must behave alike, so both run through every case.
        for (RkRepresentationItem* item : {static_cast<RkRepresentationItem*>(&model),
                                           static_cast<RkRepresentationItem*>(&legacy)}) {
            if (c.withStored) {
                item->SetStoredTessellation(new ConvertibleTessellation(c.conversion));
            }
            RkGraphicsRequest request;
            request.KeepStoredTessellation = c.keep;
            EXPECT_EQ(item->ComputeGraphics(request), c.status) << item->GetType();
            ASSERT_EQ(item->BaseTessData() != nullptr, c.mesh) << item->GetType();
            if (c.mesh) {
                EXPECT_TRUE(item->BaseTessData()->IsOfType(1000228));
                EXPECT_EQ(item->BaseTessData()->Coordinates().size, 1u);
            }
            EXPECT_EQ(static_cast<bool>(item->GetStoredTessellation()), c.storedAfter) << item->GetType();
        }
    }
    // A PRC tessellation already there ends it with nothing changed.
    RkPolyBrepModel model;
    const RkgCountedPtr<RkBaseTessData> mesh(new MeshTessellation);
    ASSERT_EQ(model.SetBaseTessData(mesh.GetPointer()), 0u);
    // This conversion would succeed if it were called, so the unchanged mesh and the stored form
    // still in place show that it was not.
    model.SetStoredTessellation(new ConvertibleTessellation(0));
    RkGraphicsRequest request;
    EXPECT_EQ(model.ComputeGraphics(request), 0u);
    EXPECT_EQ(model.BaseTessData(), mesh.GetPointer());
    EXPECT_TRUE(model.GetStoredTessellation());
}

TEST(RkPolyBrepModelTessellation, StoredFormOnlyForStoredOutput) {
    // With modes 1 and 2 the call still answers 0 but leaves the mesh alone and adds no result;
    // the next test uses mode 0, which does convert.
    for (const std::uint32_t outputMode : {1u, 2u}) {
        RkPolyBrepModel model;
        const RkgCountedPtr<RkBaseTessData> mesh(new Rk3DTessData);
        ASSERT_EQ(model.SetBaseTessData(mesh.GetPointer()), 0u);
        RkProductTessellation request;
        request.Record().IntOption2 = outputMode;
        EXPECT_EQ(model.MakePolyItem(0, request, nullptr), 0u);
        EXPECT_EQ(model.BaseTessData(), mesh.GetPointer()) << outputMode;
        EXPECT_FALSE(model.GetStoredTessellation()) << outputMode;
        EXPECT_EQ(request.Results().size, 0u) << outputMode;
    }
}

TEST(RkPolyBrepModelTessellation, PrcMeshesBecomeStoredOnesAndComeBack) {
    // The flags and the number of faces choose the stored class. With flags 0x00, one face gives
    // 1000217 but two give 1000216; 0x01 gives 1000216 even for one face, and 0x03 gives 1000213.
    const struct {
        const char* name;
        std::uint8_t flags;
        std::uint32_t faces;
        std::uint32_t type;
    } cases[] = {
        {"one face without has-faces: raw", 0x00, 1, 1000217},
        {"has-faces, calculated", 0x03, 2, 1000213},
        {"has-faces, read", 0x01, 1, 1000216},
        {"several faces without has-faces", 0x00, 2, 1000216},
    };
    for (const auto& c : cases) {
        for (const std::uint8_t keep : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", keep " << int(keep));
            RkPolyBrepModel model;
            const RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData);
            // Nine values make three points: (0,0,0), (1,0,0) and (0,1,0).
            for (const float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) {
                mesh->Coordinates().Append(v);
            }
            // The second, fourth and sixth entries, 0, 3 and 6, are the places where the three
            // points start in the flat coordinate array.
            for (const std::uint32_t i : {0u, 0u, 0u, 3u, 0u, 6u}) {
                mesh->triangulatedIndices.Append(i);
            }
            for (std::uint32_t f = 0; f < c.faces; ++f) {
                RkFaceTessData face;
                // Only the first face has a triangle. A second one stays empty but must still be
                // counted, both in choosing the class and after the way back.
                if (f == 0) {
                    face.usedEntities = 2;
                    face.triangulatedSizes.Append(1u);
                }
                mesh->faceRecords.Append(face);
            }
            mesh->SetFlags(c.flags);
            ASSERT_EQ(model.SetBaseTessData(mesh.GetPointer()), 0u);
            RkProductTessellation request;
            request.Record().IntOption2 = 0;
            // Moves the mesh's arrays into the stored form and drops the mesh from the model. The
            // test's own pointer keeps the emptied mesh alive for the check on its coordinates.
            EXPECT_EQ(model.MakePolyItem(0, request, nullptr), 0u);
            ASSERT_TRUE(model.GetStoredTessellation());
            EXPECT_EQ(model.GetStoredTessellation()->GetType(), c.type);
            EXPECT_EQ(model.BaseTessData(), nullptr) << "the PRC form is removed";
            ASSERT_EQ(request.Results().size, 1u);
            // The request lists the same object the model holds, not a copy.
            EXPECT_EQ(request.Results()[0], model.GetStoredTessellation());
            EXPECT_EQ(mesh->Coordinates().size, 0u) << "its arrays were taken";

            // Held here because the model lets go of the stored form when it is not kept, and its
            // coordinates are still looked at afterwards.
            const RkgCountedPtr<RkAnyTessData> stored = model.GetStoredTessellation();
            RkGraphicsRequest display;
            display.KeepStoredTessellation = keep;
            display.Flag = 0;
            ASSERT_EQ(model.ComputeGraphics(display), 0u);
            ASSERT_NE(model.BaseTessData(), nullptr);
            EXPECT_EQ(model.BaseTessData()->Coordinates().size, 9u);
            EXPECT_EQ(model.BaseTessData()->GetFaceCount(), c.faces);
            // Only the gathered class gives its display form back calculated.
            EXPECT_EQ((model.BaseTessData()->GetFlags() & RkBaseTessData::kCalculated) != 0, c.type == 1000213);
            EXPECT_EQ(static_cast<bool>(model.GetStoredTessellation()), keep != 0);
            // Keeping means the nine coordinates were copied to the display mesh; not keeping
            // means they were moved, which leaves the stored form with none.
            EXPECT_EQ(stored->GetNumberOfCoordinates(), keep != 0 ? 9u : 0u) << "kept intact, or emptied";
        }
    }
}

// A stored form already present is handed out as it is: two calls on one request list the same
// object twice, with no conversion of the mesh beside it.
TEST(RkPolyBrepModelTessellation, AStoredTessellationIsAppendedAtEachRequest) {
    RkPolyBrepModel model;
    const RkgCountedPtr<RkAnyTessData> stored(new RkStoredSRawTessData);
    model.SetStoredTessellation(stored.GetPointer());
    const RkgCountedPtr<RkBaseTessData> mesh(new Rk3DTessData);
    ASSERT_EQ(model.SetBaseTessData(mesh.GetPointer()), 0u);
    RkProductTessellation request;
    EXPECT_EQ(model.MakePolyItem(0, request, nullptr), 0u);
    EXPECT_EQ(model.MakePolyItem(1, request, nullptr), 0u);
    ASSERT_EQ(request.Results().size, 2u);
    EXPECT_EQ(request.Results()[0], stored);
    EXPECT_EQ(request.Results()[1], stored);
    EXPECT_EQ(model.BaseTessData(), mesh.GetPointer()) << "the PRC form stays beside it";
    // With neither form there is nothing to add; the call still answers 0 and the list stays at
    // two.
    RkPolyBrepModel empty;
    EXPECT_EQ(empty.MakePolyItem(0, request, nullptr), 0u);
    EXPECT_EQ(request.Results().size, 2u);
}

TEST(RkPolyBrepModelTessellation, StoredClassesOfTheMeshModels) {
    const RkStoredSRawTessData raw;
    EXPECT_EQ(raw.GetType(), 1000217u);
    EXPECT_EQ(raw.GetFlags(), 0x410);
    for (const std::uint32_t kind : {1000217u, 1000215u, 1000214u, 1000211u, 1000040u}) {
        EXPECT_TRUE(raw.IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(raw.IsOfType(1000218));
    RkStoredSRawTessData faces;
    EXPECT_TRUE(faces.HasNoFace());
    // One record stands for all faces, and the number of its line attributes is the face count:
    // none means no face, two mean several.
    faces.face.lineAttributes.Append(0);
    faces.face.lineAttributes.Append(1);
    EXPECT_TRUE(faces.HasSeveralFaces());
    EXPECT_EQ(faces.GetFace(7), &faces.face) << "one record for every index";
    std::uint32_t count = 0;
    // Returns the one shared record, while the count reports the two faces it stands for.
    EXPECT_EQ(faces.GetFaces(0, count), &faces.face);
    EXPECT_EQ(count, 2u);

    const RkStoredArrayOfSolidFaceTessData array;
    EXPECT_EQ(array.GetType(), 1000216u);
    // The array class accepts 1000218, which the raw class above refuses, and in turn refuses the
    // raw class's own number.
    EXPECT_TRUE(array.IsOfType(1000218));
    EXPECT_FALSE(array.IsOfType(1000217));

    RkStoredWCalcTessData wires;
    EXPECT_EQ(wires.GetType(), 1000220u);
    for (const std::uint32_t kind : {1000220u, 1000219u, 1000214u, 1000211u, 1000040u}) {
        EXPECT_TRUE(wires.IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(wires.IsOfType(1000215));
    wires.coordinates.Append(1);
    wires.coordinates.Append(2);
    wires.wireIndices.Append(0);
    // Two coordinates and one wire index come to 12, four for each entry.
    EXPECT_EQ(wires.DataSize(), 12u);
}

TEST(RkPolyBrepModelTessellation, PolyDataCreationNeedsItsFill) {
    // Holds its own address only to be non-null, and is never dereferenced; the null afterwards
    // proves that the call clears it on failure.
    RkPolyBrepModel* out = reinterpret_cast<RkPolyBrepModel*>(&out);
    EXPECT_EQ(RkPolyBrepModel::CreateFromPolyBrepData(nullptr, 1000029, out), 200u);
    EXPECT_EQ(out, nullptr);
    RkPolyBrepData data;
    // Flags alone do not make the data usable: the call now fails with 0xFFFFFFFF instead of the
    // 200 given for null data.
    data.SetUsedEntitiesFlag(0x11);
    out = reinterpret_cast<RkPolyBrepModel*>(&out);
    // Data without a pool of points has nothing to show: no model.
    EXPECT_EQ(RkPolyBrepModel::CreateFromPolyBrepData(&data, 1000029, out), 0xFFFFFFFFu);
    EXPECT_EQ(out, nullptr);
}
