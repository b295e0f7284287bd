// Face maps of B-rep models: the three constructors, face access, the slot
// cache over the face cache under key 10100, transformed copies, copies of
// maps, and the entity-level request.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "brepservices/models/RkFaceMap.h"
#include "brepservices/models/RkIwBrepPointer.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkSet.h"
#include "geometry/RkTransformation3d.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "support/FaceMapBuilders.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"

namespace {

using palvex::test::FaceCache;
using palvex::test::MappedModel;
using palvex::test::ModelOver;
using palvex::test::ScaledTransformation;
using palvex::test::SeedFaceCache;
using palvex::test::UnitCube;
using palvex::test::VertexBrep;
using palvex::test::VerticesOf;

// The parameters a two-argument map converts a face of a model without
// coordinate system with: the defaults, targetScale 1, and the tolerance
// raised to 0.001 by the unit scale factors.
RkConversionParameters FaceRequest(double tolerance = 0.001) {
    // A cached record is reused only when its parameters match the request, so these must equal
    // the values after the tolerance has been raised, not those stored in the map.
    RkConversionParameters p;
    p.targetScale = 1.0;
    p.tolerance = tolerance;
    return p;
}

// Points are compared index by index, so the same points in another order count as different. The
// shift is added to the x of the first list before comparing.
bool SamePoints(const std::vector<IwVector3d>& a, const std::vector<IwVector3d>& b, double shift = 0.0) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i].x + shift - b[i].x) > 1e-12 || std::fabs(a[i].y - b[i].y) > 1e-12 ||
            std::fabs(a[i].z - b[i].z) > 1e-12) {
            return false;
        }
    }
    return true;
}

using FaceMapTest = palvex::test::MapSession;

TEST_F(FaceMapTest, ConstructorsTakeFacesScaleAndParametersFromTheModel) {
    struct Row {
        const char* name;
        double scale;  // 0: no coordinate system
        bool general;  // a non-Cartesian transformation of that scale
        bool transformed;
    };
    // Whether the map keeps a transformation depends on how far the scale is from 1. A deviation
    // of 5e-7 on either side counts as none and 2e-6 counts as a scale, so the limit lies between
    // them.
    const Row rows[] = {
        {"no coordinate system", 0.0, false, false},
        {"scale 2", 2.0, false, true},
        {"scale 1 + 5e-7", 1.0 + 5e-7, false, false},
        {"scale 1 - 5e-7", 1.0 - 5e-7, false, false},
        {"scale 1 + 2e-6", 1.0 + 2e-6, false, true},
        {"scale 0.5", 0.5, false, true},
    };
    for (const Row& row : rows) {
        // Zero stands for a model without coordinate system and never reaches the builder; the
        // null pointer is passed on instead.
        RkgCountedPtr<RkTransformation3d> t = row.scale != 0.0 ? ScaledTransformation(row.scale) : nullptr;
        MappedModel m = ModelOver(UnitCube(), t.GetPointer());
        const RkFaceMap map(m.model.GetPointer(), nullptr);
        EXPECT_EQ(map.GetModel(), m.model.GetPointer()) << row.name;
        EXPECT_EQ(map.GetFaceCount(), 6u) << row.name;
        EXPECT_EQ(map.GetTransformation() != nullptr, row.transformed) << row.name;
        if (row.transformed) {
            // Comparing addresses shows that the map refers to the model's own transformation
            // object and has not made another one.
            EXPECT_EQ(static_cast<RkTransformation3d*>(map.GetTransformation()), t.GetPointer()) << row.name;
        }
        EXPECT_EQ(map.GetTolerance(), 0.001) << row.name;
        EXPECT_EQ(map.GetReservedFlag(), 0u) << row.name;
        EXPECT_EQ(map.GetScaleFactor1(), 1.0) << row.name;
        EXPECT_EQ(map.GetScaleFactor2(), 1.0) << row.name;
        EXPECT_EQ(map.GetParameters().targetScale, 1.0) << row.name;
        // The map's tolerance of 0.001 and the tolerance inside its parameters are separate
        // values. The second stays 0 here and is raised only for the duration of a request.
        EXPECT_EQ(map.GetParameters().tolerance, 0.0) << row.name;
        EXPECT_NE(map.GetTypesHolder(), nullptr) << row.name;
        // Construction converts nothing; a slot stays null until its face is asked for.
        for (std::uint32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(map.GetSlot(i), nullptr) << row.name;
        }
    }

    // The caller's record replaces the defaults whole, targetScale included;
    // the holder copies its tables.
    MappedModel m = ModelOver(UnitCube());
    RkgArray<std::uint8_t> table1;
    for (std::uint8_t b = 0; b < 11; ++b) table1.Append(b);
    RkConversionParameters given;
    given.tolerance = 0.25;
    given.computeUVCurves = 1;
    given.typeTable1 = &table1;
    const RkFaceMap withParameters(m.model.GetPointer(), &given);
    // A default-made record has targetScale 0, while a map made without a record has 1. Reading 0
    // here shows that the two are not merged, so callers who want 1 must set it themselves.
    EXPECT_EQ(withParameters.GetParameters().targetScale, 0.0);
    EXPECT_EQ(withParameters.GetParameters().tolerance, 0.25);
    EXPECT_EQ(withParameters.GetParameters().computeUVCurves, 1u);
    ASSERT_NE(withParameters.GetTypesHolder(), nullptr);
    // The size of the holder's table is enough to show that the 11 appended entries arrived there.
    EXPECT_EQ(withParameters.GetTypesHolder()->typeTable1Copy.size, 11u);

    // The four-argument form stores transformation and tolerance as given,
    // even an unscaled one.
    const RkgCountedPtr<RkTransformation3d> unit = ScaledTransformation(1.0, Point3(5, 0, 0));
    // The cast is unchecked, so it relies on the builder giving a Cartesian transformation. The
    // counted pointer keeps the object alive for as long as the map uses it.
    auto* cartesian = static_cast<RkCartesianTransformation3d*>(unit.GetPointer());
    const RkFaceMap explicitMap(m.model.GetPointer(), cartesian, 0.5, nullptr);
    EXPECT_EQ(explicitMap.GetTransformation(), cartesian);
    EXPECT_EQ(explicitMap.GetTolerance(), 0.5);
    EXPECT_EQ(explicitMap.GetFaceCount(), 6u);
    EXPECT_EQ(explicitMap.GetParameters().targetScale, 1.0);
}

TEST_F(FaceMapTest, DefaultMapsShareOneEmptyModelAndAnswerNothing) {
    const RkFaceMap a;
    const RkFaceMap b;
    // The shared model exists but has no B-rep data, so code holding a default map may use
    // GetModel without a null check, but not GetBrepData. The types holder, in contrast, is null
    // here.
    ASSERT_NE(a.GetModel(), nullptr);
    EXPECT_EQ(a.GetModel(), b.GetModel());
    EXPECT_EQ(a.GetModel()->GetBrepData(), nullptr);
    EXPECT_EQ(a.GetFaceCount(), 0u);
    EXPECT_EQ(a.GetTolerance(), 0.0);
    EXPECT_EQ(a.GetTypesHolder(), nullptr);
    EXPECT_EQ(a.GetTransformation(), nullptr);
    // The address 0x1 is never dereferenced. It is a non-null marker that shows the call itself
    // wrote null on failure.
    RkShell* shell = reinterpret_cast<RkShell*>(0x1);
    EXPECT_EQ(a.GetFace(0, &shell), nullptr);
    EXPECT_EQ(shell, nullptr);
}

TEST_F(FaceMapTest, GetFaceCountsFacesInShellOrderWithTheirShell) {
    MappedModel m = ModelOver(UnitCube());
    const RkFaceMap map(m.model.GetPointer(), nullptr);
    // The expected shell is the first one of the first connex, and the six faces of the cube are
    // found in it.
    RkShell* expectedShell = m.fixture.data->Connexes().data[0]->Shells().data[0].GetPointer();
    for (std::uint32_t i = 0; i < 6; ++i) {
        RkShell* shell = nullptr;
        EXPECT_EQ(map.GetFace(i, &shell), m.fixture.faces[i].GetPointer()) << i;
        EXPECT_EQ(shell, expectedShell) << i;
        // The shell output is optional: passing null must give the same face.
        EXPECT_EQ(map.GetFace(i, nullptr), m.fixture.faces[i].GetPointer()) << i;
    }
    // Six is the first index past the end. The variable starts with a valid shell, so a lookup
    // that returned early without clearing it would be noticed.
    RkShell* shell = expectedShell;
    EXPECT_EQ(map.GetFace(6, &shell), nullptr);
    EXPECT_EQ(shell, nullptr);
}

TEST_F(FaceMapTest, SingleModelsOfAnEntity) {
    MappedModel first = ModelOver(UnitCube());
    MappedModel second = ModelOver(UnitCube());
    EXPECT_EQ(GetSingleBrepModel(*first.model), first.model.GetPointer());
    EXPECT_EQ(GetSinglePolyBrepModel(*first.model), nullptr);
    // A set answers with null both for two models and for none, so a caller cannot tell the two
    // apart from the result.
    RkgCountedPtr<RkSet> pair(new RkSet);
    pair->AddItem(first.model.GetPointer());
    pair->AddItem(second.model.GetPointer());
    EXPECT_EQ(GetSingleBrepModel(*pair), nullptr);
    RkgCountedPtr<RkSet> empty(new RkSet);
    EXPECT_EQ(GetSingleBrepModel(*empty), nullptr);
}

TEST_F(FaceMapTest, RequestsOutsideTheSlotsOrWithoutFaceAreRefused) {
    MappedModel m = ModelOver(UnitCube());
    RkFaceMap map(m.model.GetPointer(), nullptr);
    RkFaceMap empty;
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int;
    // its negation would have a wider type than the other list entries, and the list needs one
    // common type.
    for (std::int32_t index : {-1, 6, 7, -2147483647 - 1}) {
        IwBrep* out = reinterpret_cast<IwBrep*>(0x1);
        // The marker is renewed for each index, so every refused request has to clear the output
        // itself.
        EXPECT_EQ(map.GetIwBrep(index, out), -1) << index;
        EXPECT_EQ(out, nullptr) << index;
    }
    // A model whose data has no face maps none.
    palvex::test::SolidFixture faceless;
    faceless.data = palvex::test::Brep(faceless.context, std::initializer_list<palvex::test::ConnexPtr>{});
    MappedModel none = ModelOver(faceless);
    RkFaceMap noFaces(none.model.GetPointer(), nullptr);
    EXPECT_EQ(noFaces.GetFaceCount(), 0u);
    for (std::int32_t index : {-1, 0, 1}) {
        IwBrep* out = nullptr;
        EXPECT_EQ(empty.GetIwBrep(index, out), -1) << "empty map, " << index;
        EXPECT_EQ(noFaces.GetIwBrep(index, out), -1) << "model without faces, " << index;
    }
    // A model whose data lost its faces after the map was made.
    MappedModel gone = ModelOver(UnitCube());
    RkFaceMap stale(gone.model.GetPointer(), nullptr);
    // Index 0 was valid when the map was made, so a range check against that state is not enough.
    // The face has to be looked up in the model at the time of the request, and its absence must
    // end in -1.
    gone.fixture.data->Connexes().Clear();
    IwBrep* out = nullptr;
    EXPECT_EQ(stale.GetIwBrep(0, out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST_F(FaceMapTest, SlotsCopyTheFaceCacheOnceAndMapsWithEqualParametersShareIt) {
    MappedModel m = ModelOver(UnitCube());
    RkFace& face = *m.fixture.faces[2];
    // Face 2 of the cube is the side y = 0, while these three points lie at z = 1. Getting them
    // back shows that the seeded record was used and that the face was not converted.
    IwBrep* cached = VertexBrep(kit, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}});
    // The counted pointer keeps the record alive even if the face drops it, so the address
    // comparison further down cannot be fooled by a new record at the same place.
    const RkgCountedPtr<RkIwBrepPointer> record(SeedFaceCache(face, cached, FaceRequest()));

    RkFaceMap map(m.model.GetPointer(), nullptr);
    IwBrep* first = nullptr;
    ASSERT_EQ(map.GetIwBrep(2, first), 0);
    ASSERT_NE(first, nullptr);
    // The map's own copy, not the face's.
    EXPECT_NE(first, cached);
    EXPECT_TRUE(SamePoints(VerticesOf(*first), VerticesOf(*cached)));
    EXPECT_EQ(map.GetSlot(2), first);
    // The raised tolerance was only for the request.
    EXPECT_EQ(map.GetParameters().tolerance, 0.0);

    IwBrep* again = nullptr;
    // The second request is answered from the slot, so pointers handed out earlier stay the same
    // for the life of the map's slot.
    ASSERT_EQ(map.GetIwBrep(2, again), 0);
    EXPECT_EQ(again, first);

    // A second map with equal parameters reuses the same face record.
    RkFaceMap other(m.model.GetPointer(), nullptr);
    IwBrep* second = nullptr;
    ASSERT_EQ(other.GetIwBrep(2, second), 0);
    // Sharing stops at the face's record: each map copies from it, so the two results are
    // different objects with equal points.
    EXPECT_NE(second, first);
    EXPECT_EQ(FaceCache(face), record.GetPointer());
    EXPECT_EQ(record->GetIwBrep(), cached);
    // Only the requested slot is built.
    for (std::uint32_t i : {0u, 1u, 3u, 4u, 5u}) {
        EXPECT_EQ(map.GetSlot(i), nullptr) << i;
    }
}

TEST_F(FaceMapTest, TheToleranceRaiseFollowsScaleFactorsAndModelScale) {
    struct Row {
        const char* name;
        double modelScale;  // 0: no coordinate system
        double factor1, factor2;
        double callerTolerance;
        double seededTolerance;  // the tolerance a reusable record must carry
    };
    // The request uses the larger of the caller's tolerance and 0.001 divided by both factors and
    // the model scale. Factors 2 and 5 give 0.001 / 10 = 0.0001, and a model scale of 2 gives
    // 0.0005. A caller's 0.01 is already above 0.001 and stays. With a zero factor nothing is
    // divided and the caller's value is used as it is.
    const Row rows[] = {
        {"unit factors, no system", 0.0, 1.0, 1.0, 0.0, 0.001},
        {"unit factors, larger caller tolerance", 0.0, 1.0, 1.0, 0.01, 0.01},
        {"factors 2 and 5", 0.0, 2.0, 5.0, 0.0, 0.0001},
        {"model scale 2", 2.0, 1.0, 1.0, 0.0, 0.0005},
        {"a zero factor turns the raise off", 0.0, 0.0, 1.0, 0.0, 0.0},
        {"the other zero factor as well", 0.0, 1.0, 0.0, 0.0, 0.0},
    };
    for (const Row& row : rows) {
        // The scale sits on the model here, and the map below is given no transformation. The row
        // with scale 2 thus shows that the raise reads the model's own coordinate system.
        RkgCountedPtr<RkTransformation3d> t = row.modelScale != 0.0 ? ScaledTransformation(row.modelScale) : nullptr;
        MappedModel m = ModelOver(UnitCube(), t.GetPointer());
        RkFace& face = *m.fixture.faces[0];
        IwBrep* cached = VertexBrep(kit, {{0, 0, 0}});
        const RkConversionParameters seeded = FaceRequest(row.seededTolerance);
        // Held, so that a replacement cannot take its address.
        const RkgCountedPtr<RkIwBrepPointer> record(SeedFaceCache(face, cached, seeded));

        RkConversionParameters caller = FaceRequest(row.callerTolerance);
        // Transformation left out: the test is about the cache only.
        RkFaceMap map(m.model.GetPointer(), nullptr, 0.001, &caller);
        // The factors must be set before the first request, because the request computes the
        // tolerance that the face's record is compared with.
        map.SetScaleFactors(row.factor1, row.factor2);
        IwBrep* out = nullptr;
        ASSERT_EQ(map.GetIwBrep(0, out), 0) << row.name;
        // A record with any other tolerance would have been replaced, so an unchanged address
        // proves that the computed tolerance equals the seeded one.
        EXPECT_EQ(FaceCache(face), record.GetPointer()) << row.name << ": the seeded record was reused";
        // The raised value must not leak into the map's parameters.
        EXPECT_EQ(map.GetParameters().tolerance, row.callerTolerance) << row.name;
    }
}

TEST_F(FaceMapTest, StaleOrForeignFaceRecordsAreDroppedBeforeTheFaceIsConverted) {
    struct Row {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, which is why the
        // toolkit context comes in as an argument instead of being captured.
        void (*seed)(RkFace&, IwContext*);
    };
    const Row rows[] = {
        {"other tolerance",
         [](RkFace& f, IwContext* kit) { SeedFaceCache(f, VertexBrep(kit, {{0, 0, 0}}), FaceRequest(0.002)); }},
        {"other pass",
         [](RkFace& f, IwContext* kit) {
             // The tolerance matches the request here, so the differing unshareGeometry alone has
             // to make the record unusable.
             RkConversionParameters p = FaceRequest();
             p.unshareGeometry = 1;
             SeedFaceCache(f, VertexBrep(kit, {{0, 0, 0}}), p);
         }},
        {"record without B-rep", [](RkFace& f, IwContext*) { SeedFaceCache(f, nullptr, FaceRequest()); }},
        // An entry of another class under the key, as a file read back can give.
        {"other record under the key",
         [](RkFace& f, IwContext*) { f.AddAdditionalData(new RkgAdditionalDataBaseTypes(10100, 1, 0)); }},
    };
    for (const Row& row : rows) {
        MappedModel m = ModelOver(UnitCube());
        RkFace& face = *m.fixture.faces[1];
        row.seed(face, kit);
        // Held, so that a new record cannot take its address.
        const RkgCountedPtr<RkgAdditionalData> before = face.GetAdditionalData(kRkIwBrepPointerKey);
        ASSERT_NE(before.GetPointer(), nullptr) << row.name;
        RkFaceMap map(m.model.GetPointer(), nullptr);
        IwBrep* out = nullptr;
        // The status is not asserted, because the test is about the record and not about the
        // conversion. Each branch below checks the state that must go with its result.
        const std::int32_t status = map.GetIwBrep(1, out);
        // Whatever the conversion gives, the unusable record is gone and a
        // record left on the face is one of this request.
        const RkgAdditionalData* after = face.GetAdditionalData(kRkIwBrepPointerKey).GetPointer();
        EXPECT_NE(after, before.GetPointer()) << row.name;
        if (status == 0) {
            ASSERT_NE(FaceCache(face), nullptr) << row.name;
            // A match takes both the conversion parameters and the types holder into account, so
            // the map's holder has to be passed along with the raised request.
            EXPECT_TRUE(FaceCache(face)->IsBuiltWith(FaceRequest(), RkgCountedPtr<RkCurveSurfaceTypesHolder>(
                                                                         map.GetTypesHolder())))
                << row.name;
            EXPECT_NE(out, nullptr) << row.name;
        } else {
            EXPECT_EQ(status, -1) << row.name;
            // After a failure neither the old record nor a half-made one may stay on the face, and
            // the slot stays empty.
            EXPECT_EQ(after, nullptr) << row.name;
            EXPECT_EQ(out, nullptr) << row.name;
            EXPECT_EQ(map.GetSlot(1), nullptr) << row.name;
        }
    }
}

TEST_F(FaceMapTest, FirstRequestsConvertAFaceOnceForEveryMapOfEqualParameters) {
    // No record is seeded in this test, so the first request has to do a real conversion.
    MappedModel m = ModelOver(UnitCube(true));
    RkFace& face = *m.fixture.faces[0];
    RkFaceMap first(m.model.GetPointer(), nullptr);
    IwBrep* a = nullptr;
    ASSERT_EQ(first.GetIwBrep(0, a), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetFaces().GetSize(), 1u);
    // A square side gives one face with four corners; more vertices would mean that corners are
    // not shared between neighbouring edges.
    EXPECT_EQ(a->GetVertices().GetSize(), 4u);
    // Held, so that a replacement cannot take its address.
    const RkgCountedPtr<RkIwBrepPointer> record(FaceCache(face));
    ASSERT_NE(record.GetPointer(), nullptr);
    ASSERT_NE(record->GetIwBrep(), nullptr);
    // The face's record and the map's slot hold separate B-reps, so changing or destroying the one
    // leaves the other intact.
    EXPECT_NE(record->GetIwBrep(), a);
    // The raised tolerance comes out of a calculation, so it is compared with a tiny margin
    // instead of exactly.
    EXPECT_NEAR(record->GetParameters().tolerance, 0.001, 1e-15);
    // Face 0 of the cube is x = 0: every vertex of its B-rep stays there.
    for (const IwVector3d& p : VerticesOf(*a)) {
        EXPECT_NEAR(p.x, 0.0, 1e-9);
    }

    RkFaceMap second(m.model.GetPointer(), nullptr);
    IwBrep* b = nullptr;
    ASSERT_EQ(second.GetIwBrep(0, b), 0);
    EXPECT_EQ(FaceCache(face), record.GetPointer()) << "equal parameters reuse the face's conversion";
    EXPECT_TRUE(SamePoints(VerticesOf(*a), VerticesOf(*b)));

    // The value 0.01 is above the raised 0.001, so it reaches the request unchanged and no longer
    // matches the record on the face.
    RkConversionParameters other = FaceRequest(0.01);
    RkFaceMap third(m.model.GetPointer(), &other);
    IwBrep* c = nullptr;
    ASSERT_EQ(third.GetIwBrep(0, c), 0);
    ASSERT_NE(FaceCache(face), nullptr);
    // The face has one record under the key, so maps with differing parameters replace each
    // other's. Using such maps in turn on the same face costs a conversion whenever a slot is
    // first filled.
    EXPECT_NE(FaceCache(face), record.GetPointer()) << "other parameters rebuild it";
    EXPECT_NEAR(FaceCache(face)->GetParameters().tolerance, 0.01, 1e-15);

    // A model of scale 2 gets its face B-reps scaled with it.
    const RkgCountedPtr<RkTransformation3d> twice = ScaledTransformation(2.0);
    MappedModel scaled = ModelOver(UnitCube(true), twice.GetPointer());
    RkFaceMap scaledMap(scaled.model.GetPointer(), nullptr);
    // The transformation was taken from the model by the two-argument constructor; without it the
    // vertices would stay at x = 1 and the check below would fail.
    ASSERT_NE(scaledMap.GetTransformation(), nullptr);
    IwBrep* d = nullptr;
    ASSERT_EQ(scaledMap.GetIwBrep(1, d), 0);
    // Face 1 is x = 1 of the cube: x = 2 once scaled, y and z within [0, 2].
    for (const IwVector3d& p : VerticesOf(*d)) {
        EXPECT_NEAR(p.x, 2.0, 1e-9);
        EXPECT_GE(p.y, -1e-9);
        EXPECT_LE(p.y, 2.0 + 1e-9);
    }
}

TEST_F(FaceMapTest, EveryFaceConvertsToABrepOnItsOwnSurface) {
    // Where the vertices of face i's B-rep must lie.
    using OnFace = bool (*)(std::uint32_t, const IwVector3d&);
    // The predicate gets the face number as well as the point, so one function covers the faces of
    // a whole solid. It depends on the order in which the builder lists them.
    struct Row {
        const char* name;
        palvex::test::SolidFixture (*make)();
        std::uint32_t faces;
        OnFace on;
    };
    const Row rows[] = {
        {"cube", [] { return UnitCube(true); }, 6,
         [](std::uint32_t f, const IwVector3d& p) {
             // Faces come in pairs per axis: f / 2 selects the coordinate and f % 2 its value.
             // Face 5, for example, has axis 2 and side 1, so its vertices must have z = 1.
             const double c[3] = {p.x, p.y, p.z};
             return std::fabs(c[f / 2] - static_cast<double>(f % 2)) < 1e-6;
         }},
        {"cylinder", palvex::test::ClosedCylinder, 3,
         [](std::uint32_t f, const IwVector3d& p) {
             // Face 0 is the curved wall of radius 1, face 1 the cap at z = 2 and face 2 the cap
             // at z = 0. For the caps only the height is checked, not the radius.
             if (f == 0) return std::fabs(p.x * p.x + p.y * p.y - 1.0) < 1e-6;
             return std::fabs(p.z - (f == 1 ? 2.0 : 0.0)) < 1e-6;
         }},
    };
    for (const Row& row : rows) {
        MappedModel m = ModelOver(row.make());
        RkFaceMap map(m.model.GetPointer(), nullptr);
        // This ends the test on a mismatch because the loop below uses the count to index the
        // fixture's faces.
        ASSERT_EQ(map.GetFaceCount(), row.faces) << row.name;
        for (std::uint32_t f = 0; f < row.faces; ++f) {
            IwBrep* brep = nullptr;
            ASSERT_EQ(map.GetIwBrep(static_cast<std::int32_t>(f), brep), 0) << row.name << " face " << f;
            ASSERT_NE(brep, nullptr) << row.name << " face " << f;
            // More than one face is accepted here, since the test asks where the result lies and
            // not how it is divided.
            EXPECT_GE(brep->GetFaces().GetSize(), 1u) << row.name << " face " << f;
            const std::vector<IwVector3d> points = VerticesOf(*brep);
            // Without this check an empty B-rep would pass, as the loop over its vertices would
            // have nothing to compare.
            EXPECT_FALSE(points.empty()) << row.name << " face " << f;
            for (const IwVector3d& p : points) {
                EXPECT_TRUE(row.on(f, p)) << row.name << " face " << f << " vertex " << p.x << " " << p.y << " "
                                          << p.z;
            }
            ASSERT_NE(FaceCache(*m.fixture.faces[f]), nullptr) << row.name << " face " << f;
        }
    }
}

TEST_F(FaceMapTest, TransformationsMoveTheSlotCopyOnly) {
    struct Row {
        const char* name;
        double scale;
        Point3 origin;
        bool mirror;
        IwVector3d expected;  // where (1, 2, 3) goes
    };
    // The point (1, 2, 3) has three different coordinates, so each mapping leaves a distinct
    // result: the translation adds 5 to x, the scale doubles all three, and the mirror negates z.
    const Row rows[] = {
        {"translation", 1.0, Point3(5, 0, 0), false, {6, 2, 3}},
        {"uniform scale", 2.0, Point3(0, 0, 0), false, {2, 4, 6}},
        {"mirror", 1.0, Point3(0, 0, 0), true, {1, 2, -3}},
    };
    for (const Row& row : rows) {
        MappedModel m = ModelOver(UnitCube());
        RkFace& face = *m.fixture.faces[3];
        IwBrep* cached = VertexBrep(kit, {{1, 2, 3}});
        // The record carries the tolerance 0.001 even for the row with scale 2. The transformation
        // given to the map does not enter the raise; only the coordinate system of the model does,
        // and this model has none.
        SeedFaceCache(face, cached, FaceRequest());
        const RkgCountedPtr<RkTransformation3d> t = ScaledTransformation(row.scale, row.origin, row.mirror);
        RkFaceMap map(m.model.GetPointer(), static_cast<RkCartesianTransformation3d*>(t.GetPointer()), 0.001,
                      nullptr);
        IwBrep* out = nullptr;
        ASSERT_EQ(map.GetIwBrep(3, out), 0) << row.name;
        const std::vector<IwVector3d> moved = VerticesOf(*out);
        ASSERT_EQ(moved.size(), 1u) << row.name;
        EXPECT_NEAR(moved[0].x, row.expected.x, 1e-9) << row.name;
        EXPECT_NEAR(moved[0].y, row.expected.y, 1e-9) << row.name;
        EXPECT_NEAR(moved[0].z, row.expected.z, 1e-9) << row.name;
        // The face's own B-rep stays where it was.
        const std::vector<IwVector3d> kept = VerticesOf(*cached);
        // Between them x and z cover the three rows: the translation would change x, the mirror z,
        // and the scale both.
        EXPECT_EQ(kept[0].x, 1.0) << row.name;
        EXPECT_EQ(kept[0].z, 3.0) << row.name;
    }
}

TEST_F(FaceMapTest, AFailedTransformationKeepsNothingButTheFaceCache) {
    MappedModel m = ModelOver(UnitCube());
    RkFace& face = *m.fixture.faces[3];
    IwBrep* cached = VertexBrep(kit, {{1, 2, 3}});
    const RkgCountedPtr<RkIwBrepPointer> record(SeedFaceCache(face, cached, FaceRequest()));
    // The toolkit refuses a scale of 0.
    const RkgCountedPtr<RkTransformation3d> flat = ScaledTransformation(0.0);
    RkFaceMap map(m.model.GetPointer(), static_cast<RkCartesianTransformation3d*>(flat.GetPointer()), 0.001,
                  nullptr);
    // The second attempt shows that a failure is not remembered as a filled slot; otherwise it
    // would return 0 with the untransformed copy.
    for (int attempt = 0; attempt < 2; ++attempt) {
        IwBrep* out = reinterpret_cast<IwBrep*>(0x1);
        EXPECT_EQ(map.GetIwBrep(3, out), -1) << attempt;
        EXPECT_EQ(out, nullptr) << attempt;
        EXPECT_EQ(map.GetSlot(3), nullptr) << attempt;
    }
    // The face's own conversion is untouched and still serves other maps.
    EXPECT_EQ(FaceCache(face), record.GetPointer());
    EXPECT_EQ(record->GetIwBrep(), cached);
    EXPECT_EQ(VerticesOf(*cached)[0].z, 3.0);
    // The same record serves a map without transformation, which shows that only the copy was
    // given up and not the conversion behind it.
    RkFaceMap plain(m.model.GetPointer(), nullptr);
    IwBrep* out = nullptr;
    EXPECT_EQ(plain.GetIwBrep(3, out), 0);
    // The entity-level request fails the same way, handing nothing out.
    IwBrep* none = reinterpret_cast<IwBrep*>(0x1);
    // The static request makes its result without a map of the caller's, so on failure there is no
    // slot to look at and the cleared output is what counts.
    EXPECT_EQ(RkFaceMap::GetFaceIwBrep(*m.model, 3, 0.001, static_cast<RkCartesianTransformation3d*>(flat.GetPointer()),
                                       none),
              -1);
    EXPECT_EQ(none, nullptr);
}

TEST_F(FaceMapTest, CopiesStartWithEmptySlotsAndShareTheHolder) {
    MappedModel m = ModelOver(UnitCube());
    for (std::uint32_t f = 0; f < 6; ++f) {
        SeedFaceCache(*m.fixture.faces[f], VertexBrep(kit, {{0, 0, static_cast<double>(f)}}), FaceRequest());
    }
    // Both maps are created with new so that the test decides when each is destroyed and can look
    // at the holder in between.
    auto* map = new RkFaceMap(m.model.GetPointer(), nullptr);
    for (std::int32_t f = 0; f < 6; ++f) {
        IwBrep* out = nullptr;
        ASSERT_EQ(map->GetIwBrep(f, out), 0) << f;
    }
    // Copied as they are (other factors would make the seeded records stale
    // for the copy's own requests, so they go back to 1 below).
    map->SetScaleFactors(2.0, 3.0);
    RkCurveSurfaceTypesHolder* holder = map->GetTypesHolder();
    // The count is read before copying, so the difference of one below belongs to the copy alone.
    const std::uint32_t references = holder->GetReferenceCount();
    auto* copy = new RkFaceMap(*map);
    EXPECT_EQ(holder->GetReferenceCount(), references + 1);
    EXPECT_EQ(copy->GetTypesHolder(), holder);
    EXPECT_EQ(copy->GetModel(), map->GetModel());
    EXPECT_EQ(copy->GetFaceCount(), 6u);
    EXPECT_EQ(copy->GetScaleFactor1(), 2.0);
    EXPECT_EQ(copy->GetScaleFactor2(), 3.0);
    EXPECT_EQ(copy->GetTolerance(), map->GetTolerance());
    for (std::uint32_t f = 0; f < 6; ++f) {
        // Filled slots survive the change of scale factors above, so a B-rep already handed out is
        // not rebuilt when the factors change later.
        EXPECT_NE(map->GetSlot(f), nullptr) << f;
        EXPECT_EQ(copy->GetSlot(f), nullptr) << f;
    }
    // The copy builds its own on request.
    copy->SetScaleFactors(1.0, 1.0);
    IwBrep* own = nullptr;
    ASSERT_EQ(copy->GetIwBrep(4, own), 0);
    EXPECT_NE(own, map->GetSlot(4));
    // Each map destroys only its own slots (AddressSanitizer tells a double
    // destruction), and the holder outlives the copy.
    delete copy;
    EXPECT_EQ(holder->GetReferenceCount(), references);
    delete map;
}

TEST_F(FaceMapTest, EntityRequestsNeedExactlyOneModelWithData) {
    MappedModel m = ModelOver(UnitCube());
    IwBrep* cached = VertexBrep(kit, {{7, 8, 9}});
    SeedFaceCache(*m.fixture.faces[5], cached, FaceRequest());
    IwBrep* out = nullptr;
    ASSERT_EQ(RkFaceMap::GetFaceIwBrep(*m.model, 5, 0.001, nullptr, out), 0);
    ASSERT_NE(out, nullptr);
    // The caller's own copy.
    IwRkOwned<IwBrep> owned(out);
    EXPECT_NE(out, cached);
    EXPECT_TRUE(SamePoints(VerticesOf(*out), VerticesOf(*cached)));

    MappedModel other = ModelOver(UnitCube());
    RkgCountedPtr<RkSet> pair(new RkSet);
    pair->AddItem(m.model.GetPointer());
    pair->AddItem(other.model.GetPointer());
    RkgCountedPtr<RkBrepModel> dataless(new RkBrepModel);
    struct Row {
        const char* name;
        RkStep* entity;
        std::uint32_t index;
    };
    // The index is unsigned here but signed in the map's own request. As a signed 32-bit value
    // 0x80000000 would turn negative, so it has to be refused like any other index past the end.
    // The set of two models fails although index 5 would be valid in either.
    const Row rows[] = {
        {"two models", pair.GetPointer(), 5},
        {"no data", dataless.GetPointer(), 0},
        {"index past the faces", m.model.GetPointer(), 6},
        {"index past the signed range", m.model.GetPointer(), 0x80000000u},
    };
    for (const Row& row : rows) {
        IwBrep* none = reinterpret_cast<IwBrep*>(0x1);
        EXPECT_EQ(RkFaceMap::GetFaceIwBrep(*row.entity, row.index, 0.001, nullptr, none), -1) << row.name;
        EXPECT_EQ(none, nullptr) << row.name;
    }
}

}  // namespace
