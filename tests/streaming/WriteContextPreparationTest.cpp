// The write context's preparation passes for base data graphics, the line
// styles of hatching patterns and feature trees.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/attributes/RkAttributeAccess.h"
#include "base/RkGraphics.h"
#include "base/RkSourceForRkg.h"
#include "geometry/RkCurve.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "model/RkPartDefinition.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkSerializationWriteContext.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/drawing/RkHatchingPattern.h"
#include "visual/drawing/RkSolidPattern.h"

namespace {

// Marks a session index without a write index in the line style remap, and is also what
// PrepareWriteBaseDataGraphics returns when it has neither an item nor a record.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

class WriteContextPreparationTest : public palvex::test::SessionTest {
protected:
    static RkStepSession& Session() { return palvex::detail::RequireSession(); }

    // Stores a style in the session and returns its session index. The styles differ in width
    // alone, so a test that needs separate entries must pass different widths.
    static std::uint16_t Style(float width) {
        RkCategory1LineStyle style;
        style.SetWidth(width);
        return Session().LineStyles().FindOrAdd(style, nullptr);
    }
    // Stores a hatching pattern with one line per given style, in the given order, and returns its
    // session index. The order matters to callers, because styles are later registered line by
    // line.
    static std::uint32_t Hatching(std::initializer_list<std::uint16_t> styles) {
        RkHatchingPattern* pattern = nullptr;
        EXPECT_EQ(RkHatchingPattern::Create(pattern), 0u);
        RkgCountedPtr<RkPattern> held(pattern);
        float angle = 0.0f;
        for (const std::uint16_t style : styles) {
            auto* line = new RkHatchingPatternLine;
            line->lineStyleIndex = style;
            line->angle = angle;
            // Three lines get the angles 0, 0.5 and 1, so the lines of a pattern differ even where
            // their styles agree.
            angle += 0.5f;
            EXPECT_EQ(pattern->AddLine(line), 0u);
        }
        return Session().Patterns().FindOrAdd(held, nullptr);
    }
};

TEST_F(WriteContextPreparationTest, BaseDataGraphicsRegisterTheGivenRecordOrTheItemsOwn) {
    // Stored but not registered: the count of 2 at the end shows that unused session styles are
    // not taken over.
    Style(1.0f);
    const std::uint16_t held = Style(2.0f);
    const std::uint16_t given = Style(3.0f);
    RkSerializationWriteContext context;
    // The remap is indexed by session index and yields the write index. It is held by reference,
    // so the registrations made below become visible through it.
    const RkgArray<std::uint32_t>& remap = context.GraphicsTables().LineStyleRemap();

    EXPECT_EQ(context.PrepareWriteBaseDataGraphics(nullptr), kNone);
    RkSourceForRkg item;
    // The item gets its graphics from a second object attached as a pointer attribute; that
    // object's base data carries the held style.
    auto* record = new RkSourceForRkg;
    record->BaseData().SetLineStyleIndex(held);
    SetPointerAttribute10000(&item, record);

    RkSpecificBaseData baseData;
    baseData.SetLineStyleIndex(given);
    // A record passed in takes precedence over the item's own, so the held style stays
    // unregistered here.
    EXPECT_EQ(context.PrepareWriteBaseDataGraphics(&item, &baseData), 0u);
    EXPECT_EQ(remap[given], 0u);
    EXPECT_EQ(remap[held], kNone);

    // Without a record argument the item's attached one is used. Its style is the second to be
    // registered and gets write index 1, after the given style's 0.
    EXPECT_EQ(context.PrepareWriteBaseDataGraphics(&item), 0u);
    EXPECT_EQ(remap[held], 1u);
    // A record without a line style registers nothing.
    const RkSpecificBaseData none;
    // A null item is accepted when a record comes with it: the result is 0, not the kNone returned
    // when both are missing.
    EXPECT_EQ(context.PrepareWriteBaseDataGraphics(nullptr, &none), 0u);
    EXPECT_EQ(context.GraphicsTables().LineStyles().Count(), 2u);
}

TEST_F(WriteContextPreparationTest, HatchLinesOfRegisteredPatternsRegisterTheirStyles) {
    Style(1.0f);
    const std::uint16_t a = Style(2.0f);
    const std::uint16_t b = Style(3.0f);
    const std::uint16_t unused = Style(4.0f);
    // b comes before a although a was stored first, so the write indices 0 and 1 below can only
    // follow the order of the lines. The line without a style must add nothing to the count.
    const std::uint32_t hatching = Hatching({b, a, RkHatchingPatternLine::kNoLineStyle});
    const std::uint32_t other = Hatching({unused});
    RkgCountedPtr<RkPattern> solid(new RkSolidPattern);
    const std::uint32_t plain = Session().Patterns().FindOrAdd(solid, nullptr);

    RkSerializationWriteContext context;
    // The solid pattern is registered ahead of the hatching, so the pass over the registered
    // patterns has to get past one without hatch lines.
    context.PrepareWritePattern(plain);
    context.PrepareWritePattern(hatching);
    // Has to follow the PrepareWritePattern calls, since it takes the styles from the patterns
    // registered so far.
    context.PrepareHatchingLineStyles();
    const RkgArray<std::uint32_t>& remap = context.GraphicsTables().LineStyleRemap();
    EXPECT_EQ(remap[b], 0u);
    EXPECT_EQ(remap[a], 1u);
    // Only registered patterns count.
    EXPECT_EQ(remap[unused], kNone);
    EXPECT_EQ(context.GraphicsTables().LineStyles().Count(), 2u);
    // Were both patterns one session entry, the unused style would belong to a registered pattern
    // and the check on it would mean nothing.
    EXPECT_NE(other, hatching);
}

TEST_F(WriteContextPreparationTest, EntriesStoredAfterTheContextWasMadeAreRegistered) {
    Style(1.0f);
    // Made while the session holds fewer styles than it will, so the remap does not yet reach the
    // index of the style stored next.
    RkSerializationWriteContext context;
    const std::uint16_t style = Style(5.0f);
    const std::uint32_t colour = Session().Colors().StoreColor(0.25f, 0.5f, 0.75f);
    const std::uint32_t material = Session().Materials().StoreMaterial(
        RkgCountedPtr<RkMaterial>(new RkMaterialGeneric(colour, colour, colour, colour, 0.5f, 1, 1, 1, 1)), false,
        nullptr);
    RkgCountedPtr<RkPattern> solid(new RkSolidPattern);
    const std::uint32_t pattern = Session().Patterns().FindOrAdd(solid, nullptr);
    WriteGraphicsTables& tables = context.GraphicsTables();
    // Confirms the starting point: the new style's index is outside the remap, and registering it
    // has to enlarge the table.
    ASSERT_LE(tables.LineStyleRemap().size, style);

    context.PrepareWriteLineStyle(style);
    context.PrepareWriteMaterial(static_cast<std::int32_t>(material));
    context.PrepareWritePattern(pattern);
    tables.Build(nullptr);
    // An assertion that stops the test, because the next line reads the raw array at this index.
    ASSERT_GT(tables.LineStyleRemap().size, style);
    EXPECT_EQ(tables.LineStyleRemap().data[style], 0u);
    EXPECT_EQ(tables.GetMaterialIndex(static_cast<std::int32_t>(material)), 0);
    EXPECT_EQ(tables.GetPatternIndex(static_cast<std::int32_t>(pattern)), 0);
    EXPECT_EQ(tables.Materials().Count(), 1u);
    // Past the session's tables nothing is registered.
    const std::uint32_t past = Session().Materials().Count();
    context.PrepareWriteMaterial(static_cast<std::int32_t>(past));
    EXPECT_EQ(tables.GetMaterialIndex(static_cast<std::int32_t>(past)), -1);
}

TEST_F(WriteContextPreparationTest, BelowTheCurrentFormHatchingResetsTheReferencedIndices) {
    const std::uint16_t a = Style(2.0f);
    const std::uint32_t hatching = Hatching({a});
    // With this argument PrepareHatchingLineStyles takes its other course: it resets the write
    // indices of referenced objects and registers no hatch styles.
    RkSerializationWriteContext context(6299);
    RkgCountedPtr<RkPartDefinition> object(new RkPartDefinition());
    // A written object loses its index; hatch styles are left alone.
    ASSERT_EQ(context.AddReferencedObject(object.Get()), 0u);
    context.EntityTable().PrepareIndices();
    ASSERT_EQ(context.EntityTable().SetWriteIndex(0), 0);
    ASSERT_EQ(context.FindWriteIndex(object.Get()), 0);
    context.PrepareWritePattern(hatching);
    context.PrepareHatchingLineStyles();
    EXPECT_EQ(context.FindWriteIndex(object.Get()), -1);
    // The reset takes away the write index but not the reference itself, so the table still
    // reports references.
    EXPECT_TRUE(context.EntityTable().HasReferences());
    EXPECT_EQ(context.GraphicsTables().LineStyleRemap()[a], kNone);
}

}  // namespace

namespace {

// Records the order in which features are prepared.
class RecordingFeature : public RkFeature {
public:
    // Keeps a pointer to the caller's vector, which must outlive the feature; the tests declare
    // the vector first.
    RecordingFeature(int id, std::vector<int>& order) : id(id), order(&order) {}
    void PrepareSerialize(RkSerializationWriteContext& context) override {
        // Noted before the base class goes on to the sub-features, so a parent appears ahead of
        // its children. Noted afterwards, the first tree below would give 4, 2, 3, 1.
        order->push_back(id);
        RkFeature::PrepareSerialize(context);
    }
    int id;
    std::vector<int>* order;
};

RkgCountedPtr<RkFeature> Feature(int id, std::vector<int>& order) {
    return RkgCountedPtr<RkFeature>(new RecordingFeature(id, order));
}

// Adds one more group to the feature, so repeated calls give it several. Null entries are appended
// as they are, which lets a test put a gap in a group.
void AddGroup(RkFeature& feature, std::initializer_list<RkgCountedPtr<RkFeature>> subFeatures) {
    auto* group = new RkFeatureParameterArray();
    for (const RkgCountedPtr<RkFeature>& sub : subFeatures) {
        group->Features.Append(sub);
    }
    feature.AddParameter(group);
}

void Refer(RkFeature::ReferenceList& list, const RkgCountedPtr<RkRepresentationItem>& item) {
    // Append returns the index of a new empty slot, and the reference is then put into that slot.
    // A null item still makes a reference, one without geometry.
    const std::uint32_t index = list.Append(RkgOwnedPtr<RkFeatureReferenceGeometry>());
    list.data[index] = new RkFeatureReferenceGeometry(item);
}

}  // namespace

TEST(WriteContextFeatureTest, GroupsArePreparedDepthFirstAndReferencesAreReferenced) {
    std::vector<int> order;
    RkgCountedPtr<RkFeature> root = Feature(1, order);
    RkgCountedPtr<RkFeature> a = Feature(2, order);
    RkgCountedPtr<RkFeature> b = Feature(3, order);
    RkgCountedPtr<RkFeature> c = Feature(4, order);
    // The tree is 1 with the groups {2, null} and {3}, and 2 with the group {4}. Depth first this
    // gives 1, 2, 4, 3, with the null entry passed over.
    AddGroup(*a, {c});
    AddGroup(*root, {a, RkgCountedPtr<RkFeature>()});
    AddGroup(*root, {b});
    RkgCountedPtr<RkRepresentationItem> first(new RkCurve());
    RkgCountedPtr<RkRepresentationItem> second(new RkCurve());
    Refer(root->ResultReferences, first);
    Refer(root->ItemReferences, RkgCountedPtr<RkRepresentationItem>());
    Refer(c->ItemReferences, second);
    Refer(c->ResultReferences, first);

    RkSerializationWriteContext context;
    context.PrepareFeature(nullptr);
    context.PrepareFeature(root.Get());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
    // A feature's references come after its groups; each entity once.
    EXPECT_EQ(context.EntityTable().GetObjectCount(), 2u);
    // Feature 4 is prepared while the root's groups run, and its item references go before its
    // result references: second gets 0 and first gets 1. The root's own reference to first then
    // finds it already entered, and its reference without geometry adds nothing.
    EXPECT_EQ(context.EntityTable().IndexOfObject(second.Get()), 0);
    EXPECT_EQ(context.EntityTable().IndexOfObject(first.Get()), 1);
}

TEST(WriteContextFeatureTest, AGroupLeadingBackToARunningFeatureEnds) {
    std::vector<int> order;
    RkgCountedPtr<RkFeature> a = Feature(1, order);
    RkgCountedPtr<RkFeature> b = Feature(2, order);
    AddGroup(*a, {b});
    // While feature 2 is being prepared, feature 1 is still running too, so both entries of this
    // group are skipped and each id is recorded once.
    AddGroup(*b, {a, b});
    RkSerializationWriteContext context;
    context.PrepareFeature(a.Get());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Shared, not cyclic: a feature in two groups is prepared in each.
    order.clear();
    // Takes away the way back to a, which then holds b in two separate groups. The same context is
    // used again, so the expected 1, 2, 2 also shows that a feature counts as running only until
    // its preparation ends.
    b->Parameters.Clear();
    AddGroup(*a, {b});
    context.PrepareFeature(a.Get());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
}
