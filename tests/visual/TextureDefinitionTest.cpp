// Texture definitions: defaults, attribute lookups, content equality, the
// creators with their picture step, and the session table.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/SessionTest.h"
#include "visual/materials/RkPictures.h"
#include "visual/materials/RkTextureDefinition.h"
#include "visual/materials/RkTextureDefinitions.h"

namespace {

// The creators' arguments after the picture, with the defaults of a new
// definition.
struct Params {
    // A new definition reports the same index when it has no picture, so Params left alone never
    // touches the picture table.
    std::uint32_t picture = 0xFFFFFFFF;
    std::uint8_t dimension = 2;
    std::uint32_t mappingType = 0;
    std::uint32_t mappingOperator = 0;
    std::uint32_t attribute = 1;
    // Left empty, these make the lookups fall back to 1.0 for an intensity and 15 for a component.
    RkgArray<double> intensities;
    RkgArray<std::uint8_t> components;
    std::uint32_t function = 0;
    double blend[4] = {0, 0, 0, 0};
    std::uint8_t applyingMode = 0;
    std::uint32_t alphaFunction = 0;
    double alphaReference = 0.0;
    // A raw pointer that the creator takes over. Params with a transformation can therefore be
    // passed to Make once, and needs a new object before the next call.
    RkTextureTransformation* transformation = nullptr;
};

// Creates a definition and returns it held. The new object must arrive with a count of zero, so
// that the counted pointer below takes the first reference and the last holder frees it. The
// checks are EXPECT because ASSERT returns without a value and cannot be used in a function that
// returns one.
RkgCountedPtr<RkTextureDefinition> Make(const Params& p) {
    RkTextureDefinition* made = nullptr;
    EXPECT_EQ(RkTextureDefinition::Create(p.picture, p.dimension, p.mappingType, p.mappingOperator, nullptr,
                                          p.attribute, p.intensities, p.components, p.function, p.blend[0],
                                          p.blend[1], p.blend[2], p.blend[3], 0, 0, 0, 0, p.applyingMode,
                                          p.alphaFunction, p.alphaReference, 1, 1, p.transformation, made),
              0u);
    EXPECT_NE(made, nullptr);
    if (made != nullptr) {
        EXPECT_EQ(made->GetReferenceCount(), 0u);
    }
    return RkgCountedPtr<RkTextureDefinition>(made);
}

// Appends the values in order. An empty list gives an empty array, which the attribute cases use
// for "no value stored".
RkgArray<double> Doubles(std::initializer_list<double> values) {
    RkgArray<double> array;
    for (const double value : values) {
        array.Append(value);
    }
    return array;
}

// Both accessors reach the tables of the current session. The tests expect the first stored entry
// at index 0 and exact counts, so each of them relies on starting with empty tables.
class TextureDefinitionTest : public palvex::test::SessionTest {
protected:
    static RkTextureDefinitions& Table() { return palvex::detail::RequireSession().TextureDefinitions(); }
    static RkPictures& Pictures() { return palvex::detail::RequireSession().Pictures(); }
};

TEST_F(TextureDefinitionTest, Defaults) {
    RkTextureDefinition definition;
    // The const reference selects the const overload of GetPicture. Without a picture the two
    // overloads answer different objects, but each repeats its own object on a second call.
    const RkTextureDefinition& constant = definition;
    EXPECT_EQ(definition.GetPictureIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(definition.GetTextureDimension(), 2);
    EXPECT_EQ(definition.GetMappingAttribute(), 1u);
    EXPECT_EQ(definition.GetWrappingModeS(), 1u);
    EXPECT_EQ(definition.GetWrappingModeT(), 1u);
    EXPECT_EQ(definition.GetWrappingModeR(), 1u);
    EXPECT_TRUE(definition.GetMappingType().IsNull());
    EXPECT_TRUE(definition.GetTextureTransformation().IsNull());
    const RkPicture& empty = constant.GetPicture();
    EXPECT_EQ(&empty, &constant.GetPicture());
    EXPECT_EQ(&definition.GetPicture(), &definition.GetPicture());
    EXPECT_NE(static_cast<const RkPicture*>(&definition.GetPicture()), &empty);
    EXPECT_EQ(empty.Format(), 0u);
    EXPECT_EQ(empty.Data().size, 0u);
    EXPECT_EQ(definition.GetAttributeIntensity(1), 1.0);
    EXPECT_EQ(definition.GetAttributeComponent(1), 15);
    // Without a transformation the scale reads 0.0, not the 1.0 that a default transformation
    // object reports.
    EXPECT_EQ(definition.GetTranslationS(), 0.0);
    EXPECT_EQ(definition.GetScaleT(), 0.0);
    EXPECT_FALSE(definition.GetFlipS());
    EXPECT_THROW(definition.GetMatrix(), RkStrongAssertFailed);
    EXPECT_EQ(definition.GetPRCType(), 712u);
    EXPECT_TRUE(definition.HasAnyMappingAttribute());
}

// Intensities are stored in the order of the set attribute bits. A lookup for a set bit answers
// the value that belongs to the last set bit, whichever bit was asked for.
TEST_F(TextureDefinitionTest, AttributeLookupsAnswerTheLastSetBit) {
    struct Case {
        std::uint32_t attribute;
        std::initializer_list<double> intensities;
        std::uint32_t bit;
        double expected;
    };
    // With 0x0003 and {0.5, 0.25}, asking for 0x0001 or 0x0002 gives 0.25. With only {0.5} the
    // last set bit has no value, so both give 1.0. A bit that is not set, such as 0x0002 in
    // 0x0001, also gives 1.0.
    const Case cases[] = {
        {0x0001, {0.5}, 0x0001, 0.5},        {0x0001, {0.5}, 0x0002, 1.0},
        {0x0003, {0.5, 0.25}, 0x0001, 0.25}, {0x0003, {0.5, 0.25}, 0x0002, 0.25},
        {0x0003, {0.5}, 0x0001, 1.0},        {0x0003, {0.5}, 0x0002, 1.0},
        {0x0200, {0.5}, 0x0200, 1.0},        {0x0001, {}, 0x0001, 1.0},
    };
    for (const Case& c : cases) {
        Params p;
        p.attribute = c.attribute;
        p.intensities = Doubles(c.intensities);
        const RkgCountedPtr<RkTextureDefinition> definition = Make(p);
        EXPECT_EQ(definition->GetAttributeIntensity(c.bit), c.expected) << c.attribute << " " << c.bit;
    }
    Params p;
    // 0x0005 sets two bits, so two components belong to it. Asking for 0x0001 gives the second, 8,
    // and 0x0002 is not set, so it gives the fallback 15.
    p.attribute = 0x0005;
    p.components.Append(1);
    p.components.Append(8);
    EXPECT_EQ(Make(p)->GetAttributeComponent(0x0001), 8);
    EXPECT_EQ(Make(p)->GetAttributeComponent(0x0002), 15);
}

TEST_F(TextureDefinitionTest, ContentEquality) {
    // The change is applied to both sides, so it selects the rule under test without being a
    // difference itself. A lambda without captures converts to this plain function pointer.
    struct Case {
        const char* what;
        void (*change)(Params&);
        bool equal;
    };
    const Case cases[] = {
        {"blend colour, function 2", [](Params& p) { p.function = 2; }, true},
        {"blend colour, function 3", [](Params& p) { p.function = 3; }, false},
        {"alpha reference, mode 0", [](Params& p) { p.applyingMode = 0x01; }, true},
        {"alpha reference, mode 0x02", [](Params& p) { p.applyingMode = 0x02; }, false},
    };
    for (const Case& c : cases) {
        Params a;
        c.change(a);
        Params b;
        c.change(b);
        // Both differences are present in each case, and the change decides whether one of them
        // counts. Function 3 brings in the blend colour and applying mode 0x02 the alpha
        // reference; function 2 and mode 0x01 leave both out.
        b.blend[1] = 0.5;
        b.alphaReference = 0.5;
        EXPECT_EQ(Make(a)->IsEqual(*Make(b), true), c.equal) << c.what;
    }

    Params named;
    RkgCountedPtr<RkTextureDefinition> first = Make(named);
    RkgCountedPtr<RkTextureDefinition> second = Make(named);
    first->SetName(u"first");
    second->SetName(u"second");
    // IsEqual with true passes over the name, while operator== takes it into account. The table
    // matches as IsEqual does here, so the second definition gets the index of the first.
    EXPECT_TRUE(first->IsEqual(*second, true));
    EXPECT_FALSE(*first == *second);
    const std::uint32_t index = Table().StoreTextureDefinition(first, nullptr);
    EXPECT_EQ(Table().StoreTextureDefinition(second, nullptr), index);

    // Each creator adopts the transformation it is given.
    Params transformed;
    transformed.transformation = new RkTextureTransformation(1, 0, 0, 0, 0, 1, 1, false, false);
    EXPECT_FALSE(Make(transformed)->IsEqual(*Make(named), true));
    // The first transformation belonged to a definition that ended with the previous statement, so
    // the pointer in Params must be replaced before it is used again. The order is swapped to
    // cover a transformation missing on either side.
    transformed.transformation = new RkTextureTransformation(1, 0, 0, 0, 0, 1, 1, false, false);
    EXPECT_FALSE(Make(named)->IsEqual(*Make(transformed), true));

    Params mapped;
    mapped.mappingType = 2;
    EXPECT_FALSE(Make(mapped)->IsEqual(*Make(named), true));
    // The two definitions hold separate mapping type objects, so this passes only if they are
    // compared by content and not by address.
    EXPECT_TRUE(Make(mapped)->IsEqual(*Make(mapped), true));
}

TEST_F(TextureDefinitionTest, WrappingModeRTellsDefinitionsApart) {
    const RkgCountedPtr<RkTextureDefinition> repeat = Make(Params());
    const RkgCountedPtr<RkTextureDefinition> clamp = Make(Params());
    // The mode is set after creation, since Params has no field for it. The other definition keeps
    // the default of 1, which makes this the only difference between the two.
    palvex::detail::SetWrappingModeR(*clamp, 3);
    EXPECT_FALSE(clamp->IsEqual(*repeat, true));
    // Different content gives two entries, numbered in the order they were stored. The copy taken
    // from index 1 at the end depends on that order.
    EXPECT_EQ(Table().StoreTextureDefinition(repeat, nullptr), 0u);
    EXPECT_EQ(Table().StoreTextureDefinition(clamp, nullptr), 1u);

    // Every copy carries it.
    RkTextureDefinition copied(*clamp);
    EXPECT_EQ(copied.GetWrappingModeR(), 3u);
    RkTextureDefinition assigned;
    assigned = *clamp;
    EXPECT_EQ(assigned.GetWrappingModeR(), 3u);
    RkTextureDefinition data;
    data.CopyTextureData(*clamp);
    EXPECT_EQ(data.GetWrappingModeR(), 3u);
    RkTextureDefinition* split = nullptr;
    RkPRCBaseWithFileStructure record;
    // The split hands back a new definition through the second argument. It is put in a counted
    // pointer at once so that it is released however the check turns out.
    clamp->SplitPRCBase(nullptr, &split, record);
    const RkgCountedPtr<RkTextureDefinition> splitCopy(split);
    EXPECT_EQ(splitCopy->GetWrappingModeR(), 3u);
    RkgCountedPtr<RkTextureDefinition> tableCopy;
    EXPECT_EQ(Table().GetTextureDefinitionCopy(tableCopy, 1, nullptr)->GetWrappingModeR(), 3u);
}

TEST_F(TextureDefinitionTest, TableStoresOneEntryPerContent) {
    const RkgCountedPtr<RkTextureDefinition> definition = Make(Params());
    const std::uint32_t index = Table().StoreTextureDefinition(definition, nullptr);
    EXPECT_EQ(Table().StoreTextureDefinition(definition, nullptr), index);
    EXPECT_EQ(Table().Count(), 1u);
    // Stored with a null id, the entry is the caller's own object and not a copy.
    EXPECT_EQ(Table().Entries()[0], definition);

    const RkUuid id(7, 0, 0, 1);
    Params other;
    other.dimension = 3;
    const RkgCountedPtr<RkTextureDefinition> callers = Make(other);
    callers->SetName(u"file");
    // With an id the table keeps a separate object without the name, and the name goes with the
    // id. Changing the caller's definition afterwards must leave the entry alone, which the next
    // lines check.
    const std::uint32_t stored = Table().StoreTextureDefinition(callers, &id);
    EXPECT_EQ(stored, 1u);
    callers->SetMappingType(2, 0, nullptr);
    const RkTextureDefinition& entry = *Table().Entries()[1];
    EXPECT_NE(&entry, callers.GetPointer());
    EXPECT_EQ(entry.GetMappingType()->GetMappingType(), 0u);
    EXPECT_FALSE(entry.HasName());
    RkgCountedPtr<RkTextureDefinition> copy;
    // The copy gets its name back only when it is asked for with the id it was stored under. With
    // a null id it stays without a name.
    EXPECT_EQ(std::u16string(Table().GetTextureDefinitionCopy(copy, 1, &id)->GetName()), u"file");
    EXPECT_FALSE(Table().GetTextureDefinitionCopy(copy, 1, nullptr)->HasName());
    // Two entries exist, so index 2 is the first one past the end.
    EXPECT_THROW(Table().GetTextureDefinitionCopy(copy, 2, &id), RkStrongAssertFailed);

    EXPECT_EQ(Table().FindTextureDefinition(Make(other)), 1u);
    Params absent;
    absent.dimension = 1;
    EXPECT_EQ(Table().FindTextureDefinition(Make(absent)), 0xFFFFFFFFu);
    // This call does not add missing definitions: it answers 0xFFFFFFFF and leaves the table as it
    // was. For a known one it records base data for the entry, so entry 0, stored without an id,
    // now has a list of one.
    EXPECT_EQ(Table().FindAndAddPRCBase(*Make(absent), &id), 0xFFFFFFFFu);
    EXPECT_EQ(Table().FindAndAddPRCBase(*Make(Params()), &id), 0u);
    EXPECT_EQ(Table().BaseDataLists()[0].size, 1u);
    EXPECT_THROW(Table().FindAndAddPRCBase(*Make(Params()), nullptr), RkStrongAssertFailed);
    EXPECT_THROW(Table().StoreTextureDefinition(RkgCountedPtr<RkTextureDefinition>(), nullptr), RkStrongAssertFailed);

    // The array starts with two elements so that the check can show that an empty input shrinks it
    // to nothing.
    RkgArray<std::uint32_t> indices(2);
    EXPECT_EQ(Table().StoreTextureDefinitions(RkgArray<RkgCountedPtr<RkTextureDefinition>>(), indices, &id), 0u);
    EXPECT_EQ(indices.size, 0u);
}

TEST_F(TextureDefinitionTest, MappingTypes) {
    RkTextureDefinition definition;
    auto* const placement = new RkCartesianTransformation3d;
    // Type 3 builds an operator that adopts the placement, which the pointer comparison below
    // confirms.
    EXPECT_EQ(definition.SetMappingType(3, 5, placement), 0u);
    const auto* const op = dynamic_cast<const RkMappingOperator*>(definition.GetMappingType().Get());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetMappingOperator(), 5u);
    EXPECT_EQ(op->GetTransformation().Get(), placement);
    // Type 2 builds a plain mapping type, and the operator code 5 is dropped. The earlier operator
    // is replaced, so op and placement must not be used after this call.
    EXPECT_EQ(definition.SetMappingType(2, 5, nullptr), 0u);
    EXPECT_EQ(dynamic_cast<const RkMappingOperator*>(definition.GetMappingType().Get()), nullptr);
    EXPECT_EQ(definition.GetMappingType()->GetMappingType(), 2u);

    // Copies own their mapping type and transformation.
    definition.SetMappingType(3, 5, nullptr);
    Params p;
    p.transformation = new RkTextureTransformation(0, 0, 0, 0, 0, 2, 2, false, false);
    const RkgCountedPtr<RkTextureDefinition> made = Make(p);
    RkTextureDefinition copy(*made);
    EXPECT_NE(copy.GetTextureTransformation().Get(), made->GetTextureTransformation().Get());
    EXPECT_EQ(copy.GetScaleS(), 2.0);
    EXPECT_EQ(copy.GetMatrix()[0], 2.0);
    // The source has no transformation, so assignment must clear the one that the copy held. The
    // mapping type is cloned: another object with the same content.
    copy = definition;
    EXPECT_TRUE(copy.GetTextureTransformation().IsNull());
    EXPECT_NE(copy.GetMappingType().Get(), definition.GetMappingType().Get());
    EXPECT_TRUE(copy.GetMappingType()->IsSame(*definition.GetMappingType()));
}

TEST_F(TextureDefinitionTest, CreatorsStoreTheirPictureFirst) {
    const RkgArray<double> none;
    const RkgArray<std::uint8_t> noComponents;
    // A pointer that is not null and is never followed. It shows that a failing creator really
    // sets the output to null.
    RkTextureDefinition* out = reinterpret_cast<RkTextureDefinition*>(1);
    // Format 2 is refused as text, although the data creator accepts it below. The failure must
    // leave no picture behind.
    EXPECT_EQ(RkTextureDefinition::CreateFromPictureText(2, RkString(u"x"), 2, 0, 0, nullptr, 1, none, noComponents,
                                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, nullptr, out),
              20u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Pictures().Count(), 0u);

    out = reinterpret_cast<RkTextureDefinition*>(1);
    // Eleven bytes do not make up the 2 by 2 picture described with format 4, so the picture step
    // fails and no definition is made.
    const RkgArray<std::uint8_t> short_(11);
    EXPECT_EQ(RkTextureDefinition::CreateFromPictureData(4, short_, 2, 2, 2, 0, 0, nullptr, 1, none, noComponents,
                                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, nullptr, out),
              0xFFFFFFFFu);
    EXPECT_EQ(out, nullptr);

    const RkgArray<std::uint8_t> png(5);
    std::uint32_t pictures[2] = {0, 0};
    // Both rounds pass the same data and must share one picture entry, while each makes its own
    // definition, released when held goes out of scope.
    for (std::uint32_t& picture : pictures) {
        EXPECT_EQ(RkTextureDefinition::CreateFromPictureData(2, png, 0, 0, 2, 0, 0, nullptr, 1, none, noComponents,
                                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, nullptr,
                                                             out),
                  0u);
        ASSERT_NE(out, nullptr);
        const RkgCountedPtr<RkTextureDefinition> held(out);
        picture = held->GetPictureIndex();
        // The definition answers the table's own picture object, found by index, and not a copy.
        EXPECT_EQ(&held->GetPicture(), Pictures().Entries()[static_cast<std::int32_t>(picture)].GetPointer());
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_EQ(Pictures().Count(), 1u);
    EXPECT_EQ(RkTextureDefinition::CreateFromPictureText(9, RkString(u"x"), 2, 0, 0, nullptr, 1, none, noComponents,
                                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, nullptr, out),
              0u);
    const RkgCountedPtr<RkTextureDefinition> text(out);
    EXPECT_EQ(text->GetPicture().Format(), 9u);
}

}  // namespace
