// Tessellation parameter sets: defaults, the sharing of results and edge map
// between copies, the read options beside them, and the result array's pool.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTessData.h"

namespace {

TEST(RkGraphicParameters, BothConstructorsGiveTheirDefaults) {
    struct Case {
        const char* form;
        RkGraphicParameters parameters;
        double ratio, angle, refinement;
        std::uint32_t options;
    };
    // The first two rows agree in ratio, angle and options, so the refinement distance alone tells
    // the constructors apart: 0.5 without arguments, 1.0 with three.
    const Case cases[] = {
        {"default", RkGraphicParameters(), 600.0, 40.0, 0.5, 1},
        {"(600, 40, 1)", RkGraphicParameters(600.0, 40.0, 1), 600.0, 40.0, 1.0, 1},
        {"(50, 20, 6)", RkGraphicParameters(50.0, 20.0, 6), 50.0, 20.0, 1.0, 6},
    };
    for (const Case& c : cases) {
        const RkGraphicParameters& p = c.parameters;
        EXPECT_EQ(p.SizeToChordRatio, c.ratio) << c.form;
        EXPECT_EQ(p.Angle, c.angle) << c.form;
        EXPECT_EQ(p.RefinementDistance, c.refinement) << c.form;
        EXPECT_EQ(p.Options, c.options) << c.form;
        EXPECT_EQ(p.ChordHeight, 0.0) << c.form;
        EXPECT_EQ(p.MinimumAngle, 10.0) << c.form;
        EXPECT_EQ(p.FacesSkipped, 0u) << c.form;
        EXPECT_EQ(p.ExtraBandsFirst, 0) << c.form;
        EXPECT_EQ(p.ExtraBandsSecond, 0) << c.form;
        EXPECT_GT(p.ModelBox.min.x, p.ModelBox.max.x) << c.form;  // empty box
        EXPECT_TRUE(p.Auxiliary.IsNull()) << c.form;
        EXPECT_TRUE(p.EdgeMap.IsNull()) << c.form;
        // A fatal check, because the next lines dereference Results. The count of 1 further down
        // shows that each set creates its own array; one array shared by the three rows would
        // count 3.
        ASSERT_FALSE(p.Results.IsNull()) << c.form;
        EXPECT_EQ(p.Results->Items.size, 0u) << c.form;
        EXPECT_EQ(p.Results->GetReferenceCount(), 1u) << c.form;
    }
}

TEST(RkGraphicParameters, CopiesShareResultsAndEdgeMap) {
    RkGraphicParameters source(300.0, 20.0, 5);
    source.EdgeMap = new RkEdgeTessellationMap;
    source.Auxiliary = new RkPoolOfPoints;
    source.ChordHeight = 0.25;
    source.ExtraBandsSecond = 3;
    {
        // Copying takes one more reference to each shared object instead of duplicating it, so the
        // counts below go from 1 to 2, while plain numbers are copied by value.
        RkGraphicParameters copy(source);
        EXPECT_EQ(copy.Results.GetPointer(), source.Results.GetPointer());
        EXPECT_EQ(copy.EdgeMap.GetPointer(), source.EdgeMap.GetPointer());
        EXPECT_EQ(copy.Auxiliary.GetPointer(), source.Auxiliary.GetPointer());
        EXPECT_EQ(source.Results->GetReferenceCount(), 2u);
        EXPECT_EQ(source.EdgeMap->GetReferenceCount(), 2u);
        EXPECT_EQ(copy.ChordHeight, 0.25);
        EXPECT_EQ(copy.ExtraBandsSecond, 3);
        // The source came from the three-argument form. A copy that left this member at the
        // no-argument default would show 0.5.
        EXPECT_EQ(copy.RefinementDistance, 1.0);
        // Appended through the copy but read through the source after the copy is gone, which
        // works only if both point at one array.
        copy.Results->Items.Append(RkgCountedPtr<RkTessData>(new RkTessData));
    }
    EXPECT_EQ(source.Results->Items.size, 1u);
    // The copy's destructor gave back its references without destroying the objects, so the source
    // is again the single owner.
    EXPECT_EQ(source.Results->GetReferenceCount(), 1u);
    EXPECT_EQ(source.EdgeMap->GetReferenceCount(), 1u);
}

TEST(RkGraphicParameters, AssignmentSharesAndReleasesTheFormerResults) {
    RkGraphicParameters source(100.0, 30.0, 4);
    source.MinimumAngle = 20.0;
    RkGraphicParameters target;
    // This extra reference keeps the target's first array alive across the assignment, so its
    // count can still be read: 2 before, 1 once the target has let go.
    const RkgCountedPtr<RkArrayOfTessData> former = target.Results;
    EXPECT_EQ(former->GetReferenceCount(), 2u);
    target = source;
    EXPECT_EQ(former->GetReferenceCount(), 1u);
    EXPECT_EQ(target.Results.GetPointer(), source.Results.GetPointer());
    EXPECT_EQ(target.SizeToChordRatio, 100.0);
    EXPECT_EQ(target.MinimumAngle, 20.0);
    EXPECT_EQ(target.Options, 4u);
    // Assigning a set to itself must leave the count balanced. Source and target together make 2;
    // a missed release would give 3, a missed take 1.
    RkGraphicParameters& alias = target;
    target = alias;
    EXPECT_EQ(source.Results->GetReferenceCount(), 2u);
    EXPECT_EQ(target.SizeToChordRatio, 100.0);
}

TEST(RkTessellationRecord, CarriesReadOptionsBesideTheParameters) {
    RkTessellationRecord record;
    EXPECT_EQ(record.TessellateAfterRead, 1);
    EXPECT_EQ(record.ByteOption2, 0);
    EXPECT_EQ(record.ReadMode, 0u);
    EXPECT_EQ(record.IntOption1, 8u);
    EXPECT_EQ(record.IntOption2, 0u);
    // The parameter part of a record starts like the no-argument parameter set, with a refinement
    // distance of 0.5 and a result array already in place.
    EXPECT_EQ(record.SizeToChordRatio, 600.0);
    EXPECT_EQ(record.RefinementDistance, 0.5);
    ASSERT_FALSE(record.Results.IsNull());

    // Each value set here differs from the default checked above, so a field that assignment
    // skipped would still show its default.
    RkTessellationRecord other;
    other.TessellateAfterRead = 0;
    other.ByteOption2 = 7;
    other.ReadMode = 2;
    other.IntOption1 = 1;
    other.IntOption2 = 9;
    other.Angle = 15.0;
    record = other;
    EXPECT_EQ(record.TessellateAfterRead, 0);
    EXPECT_EQ(record.ByteOption2, 7);
    EXPECT_EQ(record.ReadMode, 2u);
    EXPECT_EQ(record.IntOption1, 1u);
    EXPECT_EQ(record.IntOption2, 9u);
    EXPECT_EQ(record.Angle, 15.0);
    // Assigning a record shares the result array, just as assigning plain parameter sets does.
    EXPECT_EQ(record.Results.GetPointer(), other.Results.GetPointer());
}

TEST(RkArrayOfTessData, HoldsItsPoolAndEntriesByReference) {
    const RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    const RkgCountedPtr<RkTessData> entry(new RkTessData);
    {
        RkgCountedPtr<RkArrayOfTessData> results(new RkArrayOfTessData);
        EXPECT_TRUE(results->PoolOfPoints.IsNull());
        // A radius below zero cannot belong to a real sphere, so it marks a sphere that has not
        // been computed.
        EXPECT_LT(results->BoundingSphere.radius, 0.0);
        results->SetPoolOfPoints(pool.GetPointer());
        // Setting the pool it already holds must not add a reference: the count stays at 2, one
        // for the local pointer and one for the array.
        results->SetPoolOfPoints(pool.GetPointer());
        EXPECT_EQ(pool->GetReferenceCount(), 2u);
        results->Items.Append(entry);
        // A null entry is accepted, and destroying the array later has to cope with it.
        results->Items.Append(RkgCountedPtr<RkTessData>());
        EXPECT_EQ(entry->GetReferenceCount(), 2u);
        results->SetPoolOfPoints(nullptr);
        EXPECT_EQ(pool->GetReferenceCount(), 1u);
        // The pool is put back so that the destructor has a reference to release; the counts after
        // the scope would otherwise say nothing about the pool.
        results->SetPoolOfPoints(pool.GetPointer());
    }
    EXPECT_EQ(pool->GetReferenceCount(), 1u);
    EXPECT_EQ(entry->GetReferenceCount(), 1u);
}

TEST(RkEdgeTessellationMap, StartsWithoutMapsAndDeletesTheMapsItHolds) {
    const RkEdgeTessellationMap empty;
    EXPECT_EQ(empty.KeyMap, nullptr);
    EXPECT_EQ(empty.EdgeRecordMap, nullptr);
    EXPECT_EQ(empty.UseCount, 0u);
    // LeakSanitizer fails the test when the maps outlive the container.
    auto* map = new RkEdgeTessellationMap;
    // The container deletes its maps through plain pointers, so both must come from new and must
    // not be deleted elsewhere. One map gets an entry and the other stays empty, which covers both
    // states on destruction.
    map->KeyMap = new RkMapPtrToPtr(10);
    (*map->KeyMap)[1] = 2;
    map->EdgeRecordMap = new RkMapPtrToPtr(10);
    delete map;
}

}  // namespace
