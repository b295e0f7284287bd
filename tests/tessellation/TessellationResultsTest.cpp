/*
 * Builds small result sets by hand and checks how they are bounded, scaled and emptied, and that
 * the timer measures from its start. Entries hold reference-counted point pools that several of
 * them may share, so the box and sphere gather the points of different pools while scaling must
 * not touch a shared pool twice. The sphere is kept once computed, and a radius of -1 marks it as
 * reset. Resetting changes the sizes but not the storage, so entries live on until the array
 * itself goes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/runtime/RkTessellationTimer.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkBoundingSphere.h"
#include "tessellation/containers/RkPoolOfPoints.h"

namespace {

// Two entries over one pool and a second pool used by a third entry.
RkgCountedPtr<RkArrayOfTessData> TwoPools() {
    RkgCountedPtr<RkArrayOfTessData> results(new RkArrayOfTessData);
    RkgCountedPtr<RkPoolOfPoints> shared(new RkPoolOfPoints);
    shared->AddPoint(0, 0, 0);
    shared->AddPoint(2, 1, 0);
    RkgCountedPtr<RkPoolOfPoints> other(new RkPoolOfPoints);
    other->AddPoint(-1, 0, 4);
    results->SetPoolOfPoints(shared.GetPointer());
    // An entry may be null, and the box, the sphere and the scaling have to pass over it.
    results->Items.Append(RkgCountedPtr<RkTessData>());
    results->Items.Append(RkgCountedPtr<RkTessData>(new RkTessData(shared.GetPointer())));
    results->Items.Append(RkgCountedPtr<RkTessData>(new RkTessData(shared.GetPointer())));
    results->Items.Append(RkgCountedPtr<RkTessData>(new RkTessData(other.GetPointer())));
    return results;
}

}  // namespace

TEST(RkArrayOfTessData, BoxSphereAndScaleCoverThePoolsOfTheEntries) {
    const RkgCountedPtr<RkArrayOfTessData> results = TwoPools();
    Box3 box;
    EXPECT_EQ(results->ComputeBoundingBox(box, 0), 0);
    EXPECT_EQ(box.min.x, -1.0);
    EXPECT_EQ(box.max.x, 2.0);
    EXPECT_EQ(box.max.z, 4.0);

    results->ComputeBoundingSphere(false);
    // The points span (-1, 0, 0) to (2, 1, 4), and half that diagonal, sqrt(26) / 2, is about
    // 2.55.
    const double radius = std::sqrt(9.0 + 1.0 + 16.0) / 2;
    EXPECT_NEAR(results->BoundingSphere.radius, radius, 1e-12);
    EXPECT_NEAR(results->BoundingSphere.center.z, 2.0, 1e-12);
    // Computed already: not redone unless forced.
    results->BoundingSphere.radius = 7.0;
    results->ComputeBoundingSphere(false);
    EXPECT_EQ(results->BoundingSphere.radius, 7.0);
    results->ComputeBoundingSphere(true);
    EXPECT_NEAR(results->BoundingSphere.radius, radius, 1e-12);

    // The first non-null entry's pool is scaled, once, whatever shares it.
    results->Scale(3.0);
    const RkgArray<float>& shared = results->Items[1]->pool->Coordinates;
    // The second shared point has x = 2, so one scaling gives 6; scaling again for the second
    // entry would give 18.
    EXPECT_FLOAT_EQ(shared[3], 6.0f);
    EXPECT_FLOAT_EQ(results->Items[3]->pool->Coordinates[2], 4.0f);

    const RkArrayOfTessData empty;
    EXPECT_EQ(empty.ComputeBoundingBox(box, 0), 0);
    // With no points the box comes back inverted, minimum above maximum, replacing what it held,
    // while the status is still 0.
    EXPECT_GT(box.min.x, box.max.x);
}

TEST(RkArrayOfTessData, SpheresScaleOnlyByPositiveFactors) {
    const struct {
        double factor;
        double radius;
        double centerX;
    } cases[] = {{2.0, 4.0, 2.0}, {0.0, 2.0, 1.0}, {-1.0, 2.0, 1.0}};
    // Factors 0 and -1 are ignored without an error: radius 2 and centre 1 stay, where a factor of
    // 2 doubles both.
    for (const auto& c : cases) {
        RkBoundingSphere sphere;
        sphere.center = Point3(1, 0, 0);
        sphere.radius = 2.0;
        ScaleBoundingSphere(sphere, c.factor);
        EXPECT_EQ(sphere.radius, c.radius) << c.factor;
        EXPECT_EQ(sphere.center.x, c.centerX) << c.factor;
    }
}

TEST(RkGraphicParameters, ResetResultsEmptiesTheArrayButKeepsItsStorage) {
    RkGraphicParameters parameters;
    parameters.Auxiliary = new RkArrayOfTessData;
    RkgCountedPtr<RkTessData> entry(new RkTessData);
    parameters.Results->Items.Append(entry);
    parameters.Results->BoundingSphere.center = Point3(1, 2, 3);
    parameters.Results->BoundingSphere.radius = 5.0;
    const std::uint32_t capacity = parameters.Results->Items.capacity;
    RkGraphicParameters::ResetResults(parameters);
    EXPECT_TRUE(parameters.Auxiliary.IsNull());
    EXPECT_EQ(parameters.Results->Items.size, 0u);
    EXPECT_EQ(parameters.Results->Items.capacity, capacity);
    // The entry waits in the storage for a reuse run.
    EXPECT_EQ(entry->GetReferenceCount(), 2u);
    EXPECT_EQ(parameters.Results->BoundingSphere.radius, -1.0);
    EXPECT_EQ(parameters.Results->BoundingSphere.center.z, 0.0);

    // Drops the array, whose storage still owned the entry beyond size 0, so the entry's count
    // falls from 2 to 1.
    parameters.Results = nullptr;
    EXPECT_EQ(entry->GetReferenceCount(), 1u) << "released once, with the array";
    EXPECT_THROW(RkGraphicParameters::ResetResults(parameters), RkStrongAssertFailed);
}

TEST(TessellationTimer, CountsFromTheLastStart) {
    StartTessellationTimer();
    const double elapsed = TessellationSecondsElapsed();
    EXPECT_GE(elapsed, 0.0);
    // Five seconds is loose enough for a slow machine but catches a reading not measured from the
    // start.
    EXPECT_LT(elapsed, 5.0);
}
