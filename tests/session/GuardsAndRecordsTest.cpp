// Guards that restore state on leaving a scope, and the default state of the
// small records and exported classes that arrays construct slot by slot.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "base/PalvexException.h"
#include "base/output/RkOutputFunctions.h"
#include "base/runtime/RkProgressCounter.h"
#include "base/RkSourceForRkg.h"
#include "base/runtime/RkThreadFlagGuard.h"
#include "iw/core/IwContext.h"
#include "base/standards/RkStandardAttrib.h"
#include "model/options/RkAssemblySearchOptions.h"
#include "model/options/RkReadParameters.h"
#include "triangulation/face/RkTessAlloc.h"
#include "topology/swap/RkArrayOfProtectedInMemory.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "visual/materials/RkImageInfo.h"

TEST(RkThreadFlagGuard, NestedGuardsRestoreTheFlagAlsoWhenAnExceptionLeaves) {
    PalvexException::SetFlag(0);
    try {
        const RkThreadFlagGuard outer;
        {
            const RkThreadFlagGuard inner;
            EXPECT_EQ(PalvexException::IsFlagSet(), 1);
        }
        EXPECT_EQ(PalvexException::IsFlagSet(), 1);
        throw std::runtime_error("leave the block");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(PalvexException::IsFlagSet(), 0);
}

TEST(RkThreadFlagGuard, PutsBackAFlagThatWasAlreadyRaised) {
    PalvexException::SetFlag(1);
    { const RkThreadFlagGuard guard; }
    EXPECT_EQ(PalvexException::IsFlagSet(), 1);
    PalvexException::SetFlag(0);
}

TEST(GuardDefaults, DefaultGuardsGuardNothing) {
    const RkProtectionLevelGuard protection;
    EXPECT_TRUE(protection.IsActive());
    EXPECT_EQ(protection.GetArray(), nullptr);
    EXPECT_EQ(protection.GetLevel(), -1);
    const RkInMemoryStateGuard inMemory;
    EXPECT_EQ(inMemory.GetContext(), nullptr);
    EXPECT_EQ(inMemory.GetSavedFlags(), 0);
    const RkArrayOfProtectedInMemory protections;
    EXPECT_EQ(protections.items.size, 0u);
    EXPECT_EQ(protections.items.data, nullptr);
}

TEST(RkProgressCounter, CopiesAllFourFieldsAndIgnoresSelfAssignment) {
    const RkProgressCounter fresh;
    EXPECT_EQ(fresh.observer, nullptr);
    EXPECT_EQ(fresh.phase, 0);
    EXPECT_EQ(fresh.total, 0u);
    EXPECT_EQ(fresh.current, 0u);

    RkOutputFunctions table{};
    RkProgressCounter counter;
    counter.observer = &table;
    counter.phase = 3;
    counter.total = 40;
    counter.current = 7;
    RkProgressCounter copy(counter);
    RkProgressCounter assigned;
    assigned = counter;
    for (const RkProgressCounter* c : {&copy, &assigned}) {
        EXPECT_EQ(c->observer, &table);
        EXPECT_EQ(c->phase, 3);
        EXPECT_EQ(c->total, 40u);
        EXPECT_EQ(c->current, 7u);
    }
    RkProgressCounter& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.current, 7u);
    EXPECT_EQ(assigned.observer, &table);
}

TEST(RecordDefaults, ImageInfoAndSourceRecordStartEmpty) {
    const RkImageInfo image;
    EXPECT_EQ(image.format, 0xFFFFFFFFu);
    for (const std::uint8_t byte : image.bytes) {
        EXPECT_EQ(byte, 0);
    }

    const RkSourceForRkg source;
    const RkSpecificBaseData& record = source.BaseData();
    EXPECT_EQ(record.GetLayerIndex(), 0xFFFF);
    EXPECT_EQ(record.GetLineStyleIndex(), 0xFFFF);
    EXPECT_TRUE(record.PRCName().IsNull());
    EXPECT_EQ(record.Identifiers().CadIdentifier, 0u);
    EXPECT_EQ(record.Identifiers().PrcUniqueIdentifier, 0u);
    EXPECT_EQ(source.GetReferenceCount(), 0u);
}

TEST(RecordDefaults, StandardAttributesStartWithoutTextAndWithoutStorage) {
    const RkStandardAttribADouble doubles;
    EXPECT_EQ(doubles.Value().size, 0u);
    EXPECT_EQ(doubles.Value().data, nullptr);
    const RkStandardAttribAInt ints;
    EXPECT_EQ(ints.Value().size, 0u);
    EXPECT_EQ(ints.Value().data, nullptr);
    const RkStandardAttribString text;
    EXPECT_EQ(text.GetName()->GetText(), nullptr);
    EXPECT_EQ(text.Value().GetText(), nullptr);
    for (const RkStandardAttrib* attribute : {static_cast<const RkStandardAttrib*>(&doubles),
                                              static_cast<const RkStandardAttrib*>(&ints),
                                              static_cast<const RkStandardAttrib*>(&text)}) {
        EXPECT_EQ(attribute->GetReferenceCount(), 0u);
    }
}

TEST(RkTessSamplePoint, FreshSamplesHaveNoPoolIndexNoUVAndAlignedStorage) {
    RkgArray<RkTessSamplePoint> samples(3);
    ASSERT_EQ(samples.size, 3u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(samples.data) % 64, 0u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(samples[i].poolIndex, 0xFFFFFFFFu);
        EXPECT_EQ(samples[i].uv.x, 12345.0);
        EXPECT_EQ(samples[i].uv.y, 12345.0);
        EXPECT_EQ(samples[i].parameter, 0.0);
    }

    RkTessSamplePoint sample;
    sample.parameter = 0.25;
    sample.point = Point3(1.0, 2.0, 3.0);
    sample.poolIndex = 9;
    sample.uv = Point2(0.5, 0.75);
    samples.Append(sample);
    const RkTessSamplePoint& stored = samples[3];
    EXPECT_EQ(stored.parameter, 0.25);
    EXPECT_EQ(stored.point.z, 3.0);
    EXPECT_EQ(stored.poolIndex, 9u);
    EXPECT_EQ(stored.uv.y, 0.75);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(samples.data) % 64, 0u);
}

TEST(ReadRecords, CopiesShareTextsAndTargets) {
    RkAssemblySearchItem item;
    EXPECT_EQ(std::u16string(item.Directory.GetText()), u"");
    EXPECT_EQ(item.Recursive, 0);
    item.Directory = u"/parts";
    item.Recursive = 1;
    RkAssemblySearchItem copy;
    copy = item;
    EXPECT_EQ(copy.Directory.GetText(), item.Directory.GetText());
    EXPECT_EQ(item.Directory.GetReferenceCount(), 2u);
    EXPECT_EQ(copy.Recursive, 1);

    RkReadTarget target;
    EXPECT_EQ(target.TargetOccurence.GetPointer(), nullptr);
    EXPECT_EQ(target.SourcePath.size, 0u);
    RkStep* const occurrence = new RkStep;
    target.TargetOccurence = occurrence;
    {
        RkgArray<RkReadTarget> targets;
        targets.Append(target);
        EXPECT_EQ(targets[0].TargetOccurence.GetPointer(), occurrence);
        EXPECT_EQ(occurrence->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(occurrence->GetReferenceCount(), 1u);
}

TEST(IwContext, CacheSizesNeverGoBelowTheToolkitMinimum) {
    struct Case {
        std::uint32_t requested[4];
        std::uint32_t expected[4];
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {100, 20, 20, 20}},
        {{99, 21, 5, 1000}, {100, 21, 20, 1000}},
    };
    for (const Case& c : cases) {
        const IwContext context(c.requested[0], c.requested[1], c.requested[2], c.requested[3]);
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(context.GetCacheSize(i), c.expected[i]) << i;
        }
        EXPECT_EQ(context.GetMemoryPool(), nullptr);
    }
}
