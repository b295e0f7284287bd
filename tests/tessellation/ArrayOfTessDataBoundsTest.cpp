// The result array's box and sphere over its entries' own boxes and spheres.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/RkMatrix.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

// A face tessellation whose box is given (or fails), counting the calls and
// keeping the matrix it was given.
class GivenBoxFace : public RkSolidFaceTessData {
public:
    // The box and the failure flag are fixed here, so a case chooses the entry's answer up front
    // and the mutable fields below record what the array did with it.
    GivenBoxFace(const Box3& given, bool failing) : box(given), fail(failing) {}

    // The matrix is recorded and not applied, so the box comes back the same whatever placement
    // the caller passes.
    std::uint32_t ComputeBoundingBox(Box3& out, const RkMatrix* matrix) const override {
        ++calls;
        seenMatrix = matrix;
        if (fail) {
            // A failing call still writes a box, far larger than those in the tables. If the array
            // merged it without looking at the status, the result would reach -100 and 100 and
            // miss the expected box.
            out = Box3(Point3(-100, -100, -100), Point3(100, 100, 100));
            return 0xFFFFFFFF;
        }
        out = box;
        return 0;
    }

    Box3 box;
    bool fail;
    // Mutable because the override is const, and the count and the matrix have to be recorded from
    // inside it.
    mutable int calls = 0;
    mutable const RkMatrix* seenMatrix = nullptr;
};

// The same without a sphere of its own.
class GivenBoxData : public RkTessData {
public:
    // Derives from RkTessData directly, not from RkSolidFaceTessData, so the array cannot take a
    // sphere from it and has to go through its box.
    explicit GivenBoxData(const Box3& given) : box(given) {}
    std::uint32_t ComputeBoundingBox(Box3& out, const RkMatrix* /*matrix*/) const override {
        out = box;
        return 0;
    }
    Box3 box;
};

// Sides 2, 2 and 1 give a half diagonal of sqrt(4 + 4 + 1) / 2 = 1.5 and a centre at x = 1, the
// radius and centerX the sphere cases expect.
const Box3 kFirst(Point3(0, 0, 0), Point3(2, 2, 1));
// Overlaps kFirst without containing it, so both boxes contribute to the union. Its max.z of 4 is
// also what the last test uses to tell the two boxes apart.
const Box3 kSecond(Point3(-1, 1, 0), Point3(1, 3, 4));

GivenBoxFace* Face(const Box3& box, bool fail = false) { return new GivenBoxFace(box, fail); }

// Wraps each raw pointer in a counted pointer, null ones included, so nulls become real entries.
// It appends without clearing: a second call on the same array adds to what is there.
void Fill(RkArrayOfTessData& array, const std::vector<RkTessData*>& entries) {
    for (RkTessData* entry : entries) {
        array.Items.Append(RkgCountedPtr<RkTessData>(entry));
    }
}

// Compares exactly, which holds because the coordinates used are small whole numbers.
void ExpectBox(const Box3& b, const Box3& e, const char* what) {
    EXPECT_EQ(b.min.x, e.min.x) << what;
    EXPECT_EQ(b.min.y, e.min.y) << what;
    EXPECT_EQ(b.min.z, e.min.z) << what;
    EXPECT_EQ(b.max.x, e.max.x) << what;
    EXPECT_EQ(b.max.y, e.max.y) << what;
    EXPECT_EQ(b.max.z, e.max.z) << what;
}

}  // namespace

TEST(RkArrayOfTessData, BoxIsTheUnionOfTheEntriesUntilOneFails) {
    // An entry that fails ends the walk with -1, and the box keeps the union of the entries before
    // it: kFirst for {1, 3, 2}, the default box for {3, 1}.
    const struct {
        const char* what;
        std::vector<int> entries;  // 0 null, 1 first box, 2 second box, 3 failing
        std::int32_t result;
        Box3 box;
    } cases[] = {
        {"no entry", {}, 0, Box3()},
        {"only nulls", {0, 0}, 0, Box3()},
        {"one", {1}, 0, kFirst},
        {"nulls skipped", {0, 1, 0, 2}, 0, Box3(Point3(-1, 0, 0), Point3(2, 3, 4))},
        {"second fails", {1, 3, 2}, -1, kFirst},
        {"first fails", {3, 1}, -1, Box3()},
    };
    for (const auto& c : cases) {
        RkArrayOfTessData array;
        std::vector<GivenBoxFace*> faces;
        for (const int kind : c.entries) {
            // The raw pointers are kept in faces beside the array's counted ones, so the calls can
            // be checked afterwards. They stay valid while the array lives.
            GivenBoxFace* face = kind == 0 ? nullptr : Face(kind == 2 ? kSecond : kFirst, kind == 3);
            faces.push_back(face);
            array.Items.Append(RkgCountedPtr<RkTessData>(face));
        }
        RkMatrix shift;
        shift.SetTranslation(1.0, 2.0, 3.0);
        // Starts away from the default box, so the cases without a usable entry prove that the
        // output is reset and not merely left alone or merged into.
        Box3 box(Point3(7, 7, 7), Point3(8, 8, 8));
        EXPECT_EQ(array.ComputeBoundingBox(box, &shift), c.result) << c.what;
        ExpectBox(box, c.box, c.what);
        // Each entry gets the matrix; nothing past the failing one is asked.
        bool failed = false;
        for (const GivenBoxFace* face : faces) {
            if (face == nullptr) {
                continue;
            }
            // The flag is updated after the checks, so the failing entry itself must have been
            // asked once. For {1, 3, 2} the counts are 1, 1 and 0.
            EXPECT_EQ(face->calls, failed ? 0 : 1) << c.what;
            if (!failed) {
                // Compares addresses: the entry must get the caller's own matrix object, not a
                // copy.
                EXPECT_EQ(face->seenMatrix, &shift) << c.what;
            }
            failed = failed || face->fail;
        }
    }
}

TEST(RkArrayOfTessData, BoxOfPlainEntriesIsThatOfTheirPoolsPlacedByTheMatrix) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    pool->AddPoint(1, 2, 3);
    pool->AddPoint(-1, 0, 5);
    RkArrayOfTessData array;
    Fill(array, {new RkTessData(pool.GetPointer()), nullptr, new RkTessData(pool.GetPointer())});
    RkMatrix shift;
    shift.SetTranslation(10.0, 0.0, -5.0);
    Box3 box;
    ASSERT_EQ(array.ComputeBoundingBox(box, &shift), 0);
    // The points (1, 2, 3) and (-1, 0, 5) move by (10, 0, -5) to (11, 2, -2) and (9, 0, 0), whose
    // box this is.
    ExpectBox(box, Box3(Point3(9, 0, -2), Point3(11, 2, 0)), "placed");
    // A poolless entry fails.
    Fill(array, {new RkTessData});
    // Without a matrix the pool's points count where they are. The poolless entry comes last, so
    // the box already holds the other entries' union when the call fails.
    EXPECT_EQ(array.ComputeBoundingBox(box, nullptr), -1);
    ExpectBox(box, Box3(Point3(-1, 0, 3), Point3(1, 2, 5)), "before the poolless entry");
}

TEST(RkArrayOfTessData, SphereOfOneEntryIsTheEntrysOwn) {
    const struct {
        const char* what;
        double entryRadius;
        bool force, fail;
        std::int32_t result;
        double radius, centerX;
        int boxCalls;
    } cases[] = {
        // Radius 0 counts as computed: copied as it is.
        {"entry radius 0", 0.0, false, false, 0, 0.0, 9.0, 0},
        {"entry computed", 2.0, false, false, 0, 2.0, 9.0, 0},
        {"entry not computed", -1.0, false, false, 0, 1.5, 1.0, 1},
        {"forced", 2.0, true, false, 0, 1.5, 1.0, 1},
        {"forced, failing box", 2.0, true, true, 1, 5.0, 0.0, 1},
        {"not computed, failing box", -1.0, false, true, 1, 5.0, 0.0, 1},
    };
    for (const auto& c : cases) {
        RkArrayOfTessData array;
        // Radius 5 about the origin marks a sphere left as it was: the forced cases with a failing
        // box must still show it.
        array.BoundingSphere = RkBoundingSphere(0, 0, 0, 5);
        if (!c.force) {
            // An array radius of 0 is not a computed sphere.
            array.BoundingSphere.radius = 0.0;
        }
        GivenBoxFace* face = Face(kFirst, c.fail);
        // Centre x = 9 tells a copied sphere from one computed out of kFirst, whose centre is at x
        // = 1.
        face->boundingSphere = RkBoundingSphere(9, 0, 0, static_cast<float>(c.entryRadius));
        Fill(array, {face});
        EXPECT_EQ(array.ComputeBoundingSphere(c.force), c.result) << c.what;
        // The table gives 5 for both failing cases, but the unforced one started from the radius 0
        // set above and keeps that.
        const double expectedRadius = c.result != 0 && !c.force ? 0.0 : c.radius;
        EXPECT_EQ(array.BoundingSphere.radius, expectedRadius) << c.what;
        EXPECT_EQ(array.BoundingSphere.center.x, c.centerX) << c.what;
        // A copied sphere costs no box call; a forced or not yet computed one costs exactly one.
        EXPECT_EQ(face->calls, c.boxCalls) << c.what;
        if (c.result == 0) {
            // On success the entry and the array agree: a sphere computed from the box is stored
            // in the entry as well, so an entry that began at -1 ends at 1.5.
            EXPECT_EQ(face->boundingSphere.radius, array.BoundingSphere.radius) << c.what;
        }
    }
    RkArrayOfTessData single;
    single.Items.Append(RkgCountedPtr<RkTessData>());
    // A single null entry answers 1, as a failing box does, and the radius stays negative, so it
    // does not read as computed.
    EXPECT_EQ(single.ComputeBoundingSphere(true), 1);
    EXPECT_LT(single.BoundingSphere.radius, 0.0);
    // An entry without a sphere of its own gives the array its box's sphere.
    RkArrayOfTessData plain;
    Fill(plain, {new GivenBoxData(kFirst)});
    EXPECT_EQ(plain.ComputeBoundingSphere(false), 0);
    EXPECT_EQ(plain.BoundingSphere.radius, 1.5);
}

TEST(RkArrayOfTessData, SphereOfSeveralEntriesComesFromTheUnionOfTheirBoxes) {
    // kFirst and kSecond unite to (-1, 0, 0)-(2, 3, 4): centre (0.5, 1.5, 2).
    const double united = std::sqrt(9.0 + 9.0 + 16.0) / 2;
    const struct {
        const char* what;
        std::vector<int> entries;  // 0 null, 1 first, 2 second, 3 failing
        double arrayRadius;
        bool force;
        double radius, centerX;
    } cases[] = {
        {"computed, not forced", {1, 2}, 3.0, false, 3.0, 7.0},
        {"radius 0 recomputes", {1, 2}, 0.0, false, united, 0.5},
        {"forced", {1, 2}, 3.0, true, united, 0.5},
        {"nulls and failures skipped", {0, 1, 3, 2}, -1.0, false, united, 0.5},
        {"no valid box keeps the sphere", {3, 0, 3}, -1.0, false, -1.0, 7.0},
        {"no entry keeps the sphere", {}, 0.0, false, 0.0, 7.0},
    };
    for (const auto& c : cases) {
        RkArrayOfTessData array;
        // Centre x = 7 marks the sphere set here, so a case expecting 7.0 shows that nothing was
        // recomputed.
        array.BoundingSphere = RkBoundingSphere(7, 0, 0, static_cast<float>(c.arrayRadius));
        std::vector<GivenBoxFace*> faces;
        for (const int kind : c.entries) {
            GivenBoxFace* face = kind == 0 ? nullptr : Face(kind == 2 ? kSecond : kFirst, kind == 3);
            if (face != nullptr) {
                // A positive radius would count as computed for a single entry. With several
                // entries it is still replaced once the array recomputes.
                face->boundingSphere = RkBoundingSphere(0, 0, 0, 9);
            }
            faces.push_back(face);
            array.Items.Append(RkgCountedPtr<RkTessData>(face));
        }
        // With several entries the answer is 0 even when each box fails, unlike the box call,
        // which stops at the first failure with -1.
        EXPECT_EQ(array.ComputeBoundingSphere(c.force), 0) << c.what;
        // A float near 2.915 cannot come within 1e-12 of it, so the radius has to be carried in
        // double.
        EXPECT_NEAR(array.BoundingSphere.radius, c.radius, 1e-12) << c.what;
        EXPECT_EQ(array.BoundingSphere.center.x, c.centerX) << c.what;
        const bool recomputed = c.force || c.arrayRadius <= 0.0;
        for (const GivenBoxFace* face : faces) {
            if (face == nullptr) {
                continue;
            }
            // Each entry whose box succeeds gets its sphere from it, forced
            // or not.
            const double own = face->fail || !recomputed ? 9.0 : face->box.max.z == 4 ? std::sqrt(4 + 4 + 16.0) / 2 : 1.5;
            // Expected is 9 where the box failed or the array kept its sphere, sqrt(24) / 2 (about
            // 2.449) for kSecond and 1.5 for kFirst.
            EXPECT_NEAR(face->boundingSphere.radius, own, 1e-12) << c.what;
        }
    }
}
