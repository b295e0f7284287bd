// What every markup family of the model shares: its writer entry and its
// copy when memory runs out.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "base/hooks/RkWriterEntries.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/kinds/RkMarkupTable.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "markup/kinds/RkMarkupTextPosition.h"
#include "markup/RkRow.h"
#include "support/CountingAllocator.h"

namespace {

// One row per markup class. make hands out a new object that the caller owns, and the tests put it
// straight into an RkgCountedPtr. size must be that of the concrete class, because it becomes the
// threshold for the failing allocations, and entry is the family's index into WriterEntryTable.
struct Family {
    const char* name;
    std::function<RkMarkup*()> make;
    std::size_t size;
    RkWriterEntryIndex entry;
};

// Taking the allocation and the sizeof from the same Kind keeps the two in step. The lambda
// returns the object as RkMarkup*, so the tests reach every family through the base class alone.
template <class Kind>
Family Of(const char* name, RkWriterEntryIndex entry) {
    return {name, [] { return new Kind(); }, sizeof(Kind), entry};
}

// A new family needs a row here, and its writer index has to lie between kRkMarkupTextWriter and
// kRkMarkupTableWriter, because the dispatch test binds and unbinds exactly that range.
std::vector<Family> Families() {
    return {Of<RkMarkupText>("text", kRkMarkupTextWriter),
            Of<RkMarkupCoordinate>("coordinate", kRkMarkupCoordinateWriter),
            Of<RkMarkupRichText>("rich text", kRkMarkupRichTextWriter),
            Of<RkMarkupNoa>("note", kRkMarkupNoaWriter),
            Of<RkMarkupBalloon>("balloon", kRkMarkupBalloonWriter),
            Of<RkMarkupDatum>("datum", kRkMarkupDatumWriter),
            Of<RkMarkupGdt>("gdt", kRkMarkupGdtWriter),
            Of<RkMarkupDimension>("dimension", kRkMarkupDimensionWriter),
            Of<RkMarkupLocator>("locator", kRkMarkupLocatorWriter),
            Of<RkMarkupMeasurementPoint>("measurement point", kRkMarkupMeasurementPointWriter),
            Of<RkMarkupLineWelding>("line welding", kRkMarkupLineWeldingWriter),
            Of<RkMarkupSpotWelding>("spot welding", kRkMarkupSpotWeldingWriter),
            Of<RkMarkupRoughness>("roughness", kRkMarkupRoughnessWriter),
            Of<RkMarkupFastener>("fastener", kRkMarkupFastenerWriter),
            Of<RkMarkupTable>("table", kRkMarkupTableWriter)};
}

// Parts whose copy cannot be made, as when memory runs out in their clone.
class UncopiedPosition : public RkMarkupTextPosition3d {
public:
    // Answers null with no allocation failing, so the markup's own block can still be made and a
    // null clone must come from the part.
    RkMarkupTextPosition* Clone() const override { return nullptr; }
};
class UncopiedTolerance : public RkTolerance {
public:
    RkTolerance* Clone() const override { return nullptr; }
};
class UncopiedRow : public RkRow {
public:
    RkRow* Clone() const override { return nullptr; }
};
class UncopiedValue : public RkDimValue {
public:
    RkDimValue* Clone() const override { return nullptr; }
};

void* gReceivedObject = nullptr;
std::uint64_t gReceivedArgument = 0;

// Stands in for a bound writer. It keeps what it was given and answers a value that carries the
// low byte of the argument, so 0x42 gives 0x5A5A0042, which cannot be mistaken for the 0xFFFFFFFF
// of an unbound entry.
std::uint32_t RecordingEntry(void* object, std::uint64_t argument) {
    gReceivedObject = object;
    gReceivedArgument = argument;
    return 0x5A5A0000u + static_cast<std::uint32_t>(argument & 0xFF);
}

// Every entry back to unbound, whatever the test did.
struct UnbindAll {
    // The table is shared by the whole program. As a destructor this also runs when a test leaves
    // early, so no later test finds RecordingEntry still bound.
    ~UnbindAll() {
        for (RkWriterEntry& entry : WriterEntryTable) {
            entry = palvex::detail::UnboundWriterEntry;
        }
    }
};

}  // namespace

TEST(MarkupFamilies, WriteGoesToTheFamilysOwnEntry) {
    const UnbindAll unbind;
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        const RkgCountedPtr<RkMarkup> markup(family.make());
        int argument = 0;
        // With nothing bound, Write still returns and answers 0xFFFFFFFF. This also checks that
        // the previous round of the loop left the family's entry unbound.
        EXPECT_EQ(markup->Write(&argument), 0xFFFFFFFFu);

        WriterEntryTable[family.entry] = RecordingEntry;
        // Cleared for each family, since a new markup may get the address of one just freed and a
        // stale pointer would then pass the check.
        gReceivedObject = nullptr;
        // 0x42 is no real address. It works because RecordingEntry only stores the argument as an
        // integer and never reads through it.
        EXPECT_EQ(markup->Write(reinterpret_cast<void*>(std::uintptr_t{0x42})), 0x5A5A0042u);
        EXPECT_EQ(gReceivedObject, static_cast<void*>(markup.GetPointer()));
        EXPECT_EQ(gReceivedArgument, 0x42u);
        // No other entry serves the family.
        WriterEntryTable[family.entry] = palvex::detail::UnboundWriterEntry;
        // The reverse case: the family's own entry is unbound and all others in the range are
        // bound. If Write used a wrong index in that range, the answer would start with 0x5A5A
        // instead of being 0xFFFFFFFF.
        for (std::uint32_t other = kRkMarkupTextWriter; other <= kRkMarkupTableWriter; ++other) {
            if (other != family.entry) {
                WriterEntryTable[other] = RecordingEntry;
            }
        }
        EXPECT_EQ(markup->Write(&argument), 0xFFFFFFFFu);
        // The next family begins by expecting an unbound answer, so the range is reset inside the
        // loop and not only by UnbindAll at the end.
        for (std::uint32_t other = kRkMarkupTextWriter; other <= kRkMarkupTableWriter; ++other) {
            WriterEntryTable[other] = palvex::detail::UnboundWriterEntry;
        }
    }
}

TEST(MarkupFamilies, CopiesAnswerNullWhenMemoryRunsOut) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        const RkgCountedPtr<RkMarkup> markup(family.make());
        // A recognisable value, checked later in the source after the failed copies and in the
        // copy that succeeds.
        markup->angle = 12.0;
        {
            // The size of the concrete class aims the failure at the block for the copy itself.
            // The guard ends with this scope, so the Clone further down can allocate again.
            const palvex::test::FailingBlocksFrom failing(family.size);
            EXPECT_EQ(markup->Clone(), nullptr);
            EXPECT_EQ(markup->ShallowCopy(), nullptr);
        }
        EXPECT_EQ(markup->angle, 12.0);
        const RkgCountedPtr<RkMarkup> clone(markup->Clone());
        ASSERT_TRUE(clone);
        // The clone must be of the same concrete family, not just some RkMarkup.
        EXPECT_EQ(clone->GetType(), markup->GetType());
        EXPECT_EQ(clone->angle, 12.0);
    }
}

TEST(MarkupFamilies, PartClonesAnswerNullWhenMemoryRunsOut) {
    // The part classes are handled through RkMemoryManageableObject so that they fit one array.
    // Each row therefore carries its own clone function, which knows the concrete class.
    struct Part {
        const char* name;
        std::function<RkMemoryManageableObject*()> make;
        std::function<RkMemoryManageableObject*(const RkMemoryManageableObject&)> clone;
        std::size_t size;
    };
    // The sample serves only to name the type: Kind is its static type, and the object is deleted
    // at once. The stored functions make their own objects later.
    const auto part = [](const char* name, auto* sample) {
        using Kind = std::remove_pointer_t<decltype(sample)>;
        delete sample;
        return Part{name, [] { return new Kind(); },
                    [](const RkMemoryManageableObject& p) -> RkMemoryManageableObject* {
                        // The cast holds only because a row's clone is given nothing but objects
                        // from the same row's make.
                        return static_cast<const Kind&>(p).Clone();
                    },
                    sizeof(Kind)};
    };
    const Part parts[] = {part("text position", new RkMarkupTextPosition3d()),
                          part("tolerance", new RkTolerance()),
                          part("frame", new RkFeatureFrameControl()),
                          part("row", new RkRow()),
                          part("drawing row", new RkDrwRow()),
                          part("cell row", new RkDftRow()),
                          part("value", new RkDimValue()),
                          part("extension line", new RkDimExtentionLine()),
                          part("dimension line", new RkDimLine()),
                          part("table cell", new RkTableCell()),
                          part("table row", new RkTableRow())};
    for (const Part& p : parts) {
        SCOPED_TRACE(p.name);
        const RkgCountedPtr<RkMemoryManageableObject> source(p.make());
        {
            const palvex::test::FailingBlocksFrom failing(p.size);
            EXPECT_EQ(p.clone(*source), nullptr);
        }
        const RkgCountedPtr<RkMemoryManageableObject> copy(p.clone(*source));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetType(), source->GetType());
    }
}

// A part the copy cannot copy fails the markup's whole clone: a copy never
// comes back short of its placement, a tolerance, a row or a value.
TEST(MarkupFamilies, APartThatCannotBeCopiedFailsTheClone) {
    RkMarkupText text;
    text.textPosition = new UncopiedPosition();
    // Memory is available here, so the null can come only from the position.
    EXPECT_EQ(text.Clone(), nullptr);
    RkMarkupRichText rich;
    rich.SetRtfText("{x}", 3);
    rich.textPosition = new UncopiedPosition();
    EXPECT_EQ(rich.Clone(), nullptr);

    RkMarkupGdt gdt;
    gdt.SetAdditionalText(0, u"kept");
    // The first tolerance can be copied and the second cannot, so the clone fails partway through
    // the list, and the source must still hold both afterwards.
    gdt.tolerances.Append(RkgCountedPtr<RkTolerance>(new RkFeatureFrameControl()));
    gdt.tolerances.Append(RkgCountedPtr<RkTolerance>(new UncopiedTolerance()));
    EXPECT_EQ(gdt.Clone(), nullptr);
    EXPECT_EQ(gdt.tolerances.size, 2u);

    RkFeatureFrameControl frame;
    // The same partway failure one level down, among the rows of a frame.
    frame.rows.Append(RkgCountedPtr<RkRow>(new RkDrwRow()));
    frame.rows.Append(RkgCountedPtr<RkRow>(new UncopiedRow()));
    EXPECT_EQ(frame.Clone(), nullptr);

    RkMarkupDimension dimension;
    dimension.value = new RkDimValue();
    dimension.secondValue = new UncopiedValue();
    EXPECT_EQ(dimension.Clone(), nullptr);
    // Without the uncopiable value the same dimension clones, which pins the earlier failure on
    // it. It also shows that a null second value is a valid state and not a failed copy.
    dimension.secondValue = nullptr;
    const RkgCountedPtr<RkMarkup> copy(dimension.Clone());
    EXPECT_TRUE(copy);
}
