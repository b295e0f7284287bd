/*
 * Checks standards, their typed attributes, the map that pools equal standards, and norms, which
 * store positions in the session's pool instead of the standards themselves. A lookup by name in a
 * norm goes from a slot to a pool position, from there to the standard and its name. It therefore
 * needs an open session, and the positions lose their meaning once the session's tables are reset.
 * Equality compares content, including kind, order and sub-standards, so separate objects can
 * share a position while one object holding NaN does not even equal itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "session/RkStepSession.h"
#include "base/RkString.h"
#include "base/RkTypeIds.h"
#include "model/standards/RkNorme.h"
#include "base/standards/RkStandard.h"
#include "base/standards/RkStandardAttrib.h"
#include "model/standards/RkStandardsMap.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

using StandardPtr = RkgCountedPtr<RkStandard>;

// A standard keeps its first non-empty name, so the name given here is final. The returned pointer
// holds the only reference.
StandardPtr General(const RkWChar* name) {
    auto* general = new RkStandardGeneral;
    general->SetName(RkString(name));
    return StandardPtr(general);
}

// Finds or creates the attribute and then writes its value. The compiler does not check that
// kindId belongs to Kind, so the two must be passed as a matching pair or the cast gives the wrong
// type. A name already taken by another kind yields null, and the assertion then leaves this
// helper but not the calling test.
template <class Kind, class V>
void Put(const StandardPtr& standard, const RkWChar* name, std::uint32_t kindId, const V& value) {
    auto* attribute = static_cast<Kind*>(standard->GetOrCreateAttribute(RkString(name), kindId));
    ASSERT_NE(attribute, nullptr);
    attribute->SetValue(value);
}

void PutDouble(const StandardPtr& standard, const RkWChar* name, double value) {
    Put<RkStandardAttribDouble>(standard, name, kRkStandardAttribDoubleType, value);
}

void PutInt(const StandardPtr& standard, const RkWChar* name, std::int32_t value) {
    Put<RkStandardAttribInt>(standard, name, kRkStandardAttribIntType, value);
}

// A general standard with two attributes, in either order.
StandardPtr Frame(bool swapped, double width = 2.5) {
    StandardPtr frame = General(u"Frame");
    if (swapped) {
        PutInt(frame, u"count", 4);
        PutDouble(frame, u"width", width);
    } else {
        PutDouble(frame, u"width", width);
        PutInt(frame, u"count", 4);
    }
    return frame;
}

StandardPtr Plain() { return StandardPtr(new RkStandard); }

// The holder shares the sub-standard and does not copy it. Being plain, it has no name, so two
// holders can differ in their contents only.
StandardPtr PlainHolding(const StandardPtr& sub) {
    StandardPtr holder = Plain();
    holder->AddStandard(sub);
    return holder;
}

StandardPtr WithArray(std::vector<double> values) {
    StandardPtr standard = General(u"Arrays");
    auto* attribute = static_cast<RkStandardAttribADouble*>(
        standard->GetOrCreateAttribute(RkString(u"list"), kRkStandardAttribADoubleType));
    for (double value : values) {
        // Value() gives access to the stored array itself, so the values go in one by one without
        // SetValue.
        attribute->Value().Append(value);
    }
    return standard;
}

// The text may be null: one pooling case passes null to get an attribute without text.
StandardPtr WithText(const RkWChar* text) {
    StandardPtr standard = General(u"Texts");
    Put<RkStandardAttribString>(standard, u"label", kRkStandardAttribStringType, RkString(text));
    return standard;
}

// Norms reach the pool through the current session, so tests that fill slots need this fixture.
// Each test opens its own session and closes it again, which is why they can expect pool positions
// to start at 0. If the session does not start, the assertion in SetUp keeps the test body from
// running.
class StandardsInSession : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(StartSession(0, nullptr), 0u); }
    void TearDown() override { EndSession(); }

    // Follows the pointer without a check, so it may be used only between SetUp and TearDown.
    static RkStepSession& Session() { return *palvex::detail::CurrentSession(); }
};

}  // namespace

TEST(RkStandardsMap, PoolsOnlyEqualStandards) {
    // Built once, outside the lambdas, so that both registrations receive the same object. They
    // still do not match, because NaN differs from itself and identity is not taken as equality.
    const StandardPtr nanFrame = Frame(false, std::numeric_limits<double>::quiet_NaN());
    // The standards are given as functions and are built only when their case runs. The last field
    // tells whether the second one must be answered with the position of the first.
    struct Case {
        const char* what;
        std::function<StandardPtr()> first;
        std::function<StandardPtr()> second;
        bool pooled;
    };
    const Case cases[] = {
        {"same name, attributes, kinds, values and order", [] { return Frame(false); }, [] { return Frame(false); },
         true},
        {"attribute order swapped", [] { return Frame(false); }, [] { return Frame(true); }, false},
        {"another value", [] { return Frame(false, 2.5); }, [] { return Frame(false, 2.75); }, false},
        {"another standard name",
         [] { return Frame(false); },
         [] {
             StandardPtr other = General(u"Frame2");
             PutDouble(other, u"width", 2.5);
             PutInt(other, u"count", 4);
             return other;
         },
         false},
        {"same name and value, another kind",
         [] {
             StandardPtr a = General(u"K");
             PutInt(a, u"n", 1);
             return a;
         },
         [] {
             StandardPtr b = General(u"K");
             // The kind is the only difference in this pair: the first standard holds n as a
             // signed 1, this one as an unsigned 1.
             Put<RkStandardAttribUInt>(b, u"n", kRkStandardAttribUIntType, 1u);
             return b;
         },
         false},
        {"the same NaN standard registered twice", [&] { return nanFrame; }, [&] { return nanFrame; }, false},
        {"two empty plain standards", Plain, Plain, true},
        {"an empty plain standard, then one holding a sub-standard", Plain,
         [] { return PlainHolding(Frame(false)); }, false},
        {"one holding a sub-standard, then an empty one", [] { return PlainHolding(Frame(false)); }, Plain, false},
        {"equal sub-standards", [] { return PlainHolding(Frame(false)); },
         [] { return PlainHolding(Frame(false)); }, true},
        {"unequal sub-standards", [] { return PlainHolding(Frame(false)); },
         [] { return PlainHolding(Frame(true)); }, false},
        {"plain and general", Plain, [] { return General(u""); }, false},
        {"equal texts in separate blocks", [] { return WithText(u"abc"); }, [] { return WithText(u"abc"); }, true},
        {"no text and an empty text", [] { return WithText(nullptr); }, [] { return WithText(u""); }, false},
        {"equal arrays", [] { return WithArray({1.0, 2.0}); }, [] { return WithArray({1.0, 2.0}); }, true},
        {"a longer array", [] { return WithArray({1.0, 2.0}); }, [] { return WithArray({1.0, 2.0, 3.0}); }, false},
        {"an array holding NaN", [] { return WithArray({std::nan("")}); },
         [] { return WithArray({std::nan("")}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new map for each case keeps the expected positions at 0 and 1, whatever the cases
        // before it added.
        RkStandardsMap map;
        EXPECT_EQ(FindOrAddEqualEntry(map, c.first()), 0);
        // An equal standard answers position 0 and adds nothing, so the count stays 1. An unequal
        // one is appended at position 1 and the count becomes 2, as for the frame with swapped
        // attributes.
        EXPECT_EQ(FindOrAddEqualEntry(map, c.second()), c.pooled ? 0 : 1);
        EXPECT_EQ(map.GetCount(), c.pooled ? 1u : 2u);
    }
}

TEST(RkStandardsMap, AnswersTheFirstEqualEntryAndHoldsOneReference) {
    RkStandardsMap map;
    const StandardPtr a = Frame(false);
    const StandardPtr b = Frame(true);
    EXPECT_EQ(FindOrAddEqualEntry(map, a), 0);
    EXPECT_EQ(FindOrAddEqualEntry(map, b), 1);
    // This frame is a new object but equal to b, so it gets b's position and no third entry is
    // made.
    EXPECT_EQ(FindOrAddEqualEntry(map, Frame(true)), 1);
    // One reference for the local pointer and one for the map. The comparisons made meanwhile
    // leave none behind.
    EXPECT_EQ(a->GetReferenceCount(), 2u);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0u);
    // Clear gives back the storage too, not just the entries.
    EXPECT_EQ(map.Standards().capacity, 0u);
    EXPECT_EQ(a->GetReferenceCount(), 1u);
}

TEST(RkStandardsMap, RefusesANullStandard) {
    RkStandardsMap map;
    FindOrAddEqualEntry(map, Plain());
    // The refusal comes before any change, so the entry made above is still the only one
    // afterwards.
    EXPECT_THROW(FindOrAddEqualEntry(map, StandardPtr()), RkStrongAssertFailed);
    EXPECT_EQ(map.GetCount(), 1u);
}

// Asks every class for a fixed set of ids and compares the answers with a table. A general
// standard also accepts the id of the plain one, and the value kinds accept that of the attribute
// root. They refuse the id of the named attribute, although they do carry a name.
TEST(RkStandard, KindTestsAnswerTheirOwnIdsOnly) {
    struct Case {
        const char* what;
        RkgCountedPtr<RkgCountedObjectWithType> object;
        std::uint32_t type;
        std::vector<std::uint32_t> accepted;
    };
    const RkString name(u"n");
    const Case cases[] = {
        {"norm", new RkNorme, kRkNormeType, {kRkNormeType}},
        {"plain standard", new RkStandard, kRkStandardType, {kRkStandardType}},
        {"general standard", new RkStandardGeneral, kRkStandardGeneralType, {kRkStandardGeneralType, kRkStandardType}},
        {"attribute root", new RkStandardAttrib, kRkStandardAttribType, {kRkStandardAttribType}},
        {"named attribute", new RkStandardAttribWithName(name), kRkStandardAttribWithNameType,
         {kRkStandardAttribWithNameType, kRkStandardAttribType}},
        {"double", new RkStandardAttribDouble, kRkStandardAttribDoubleType,
         {kRkStandardAttribDoubleType, kRkStandardAttribType}},
        {"float", new RkStandardAttribFloat, kRkStandardAttribFloatType,
         {kRkStandardAttribFloatType, kRkStandardAttribType}},
        {"int", new RkStandardAttribInt, kRkStandardAttribIntType, {kRkStandardAttribIntType, kRkStandardAttribType}},
        {"uint", new RkStandardAttribUInt, kRkStandardAttribUIntType,
         {kRkStandardAttribUIntType, kRkStandardAttribType}},
        {"string", new RkStandardAttribString, kRkStandardAttribStringType,
         {kRkStandardAttribStringType, kRkStandardAttribType}},
        {"double array", new RkStandardAttribADouble, kRkStandardAttribADoubleType,
         {kRkStandardAttribADoubleType, kRkStandardAttribType}},
        {"int array", new RkStandardAttribAInt, kRkStandardAttribAIntType,
         {kRkStandardAttribAIntType, kRkStandardAttribType}},
        {"standards map", new RkStandardsMap, kRkMemoryManageableObjectType, {kRkMemoryManageableObjectType}},
    };
    // The first probe is accepted by the standards map alone; standards, attributes and the norm
    // must refuse it.
    std::vector<std::uint32_t> probes = {kRkMemoryManageableObjectType, kRkNormeType, kRkStandardType,
                                         kRkStandardGeneralType};
    // The attribute ids are consecutive, so counting reaches them all. The range runs one past the
    // last kind to include an id that no object in the table accepts.
    for (std::uint32_t id = kRkStandardAttribType; id <= kRkStandardAttribAIntType + 1; ++id) {
        probes.push_back(id);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.object->GetType(), c.type);
        for (std::uint32_t probe : probes) {
            const bool expected = std::find(c.accepted.begin(), c.accepted.end(), probe) != c.accepted.end();
            EXPECT_EQ(c.object->IsOfType(probe), expected) << probe;
        }
    }
}

TEST(RkStandardGeneral, GetOrCreateAttributeByNameAndKind) {
    const StandardPtr standard = General(u"S");
    PutDouble(standard, u"width", 1.5);
    RkStandardAttrib* width = standard->FindAttribute(RkString(u"width"));
    ASSERT_NE(width, nullptr);
    // Held by reference, so its size follows the calls below. The cast is valid because General
    // builds an RkStandardGeneral.
    const auto& attributes = static_cast<RkStandardGeneral*>(standard.Get())->Attributes();

    // The name is taken by a double attribute. Asking for it as an int gives null and neither
    // replaces the attribute nor adds a second one under the same name.
    EXPECT_EQ(standard->GetOrCreateAttribute(RkString(u"width"), kRkStandardAttribIntType), nullptr);
    EXPECT_EQ(attributes.size, 1u);
    EXPECT_EQ(standard->GetOrCreateAttribute(RkString(u"width"), kRkStandardAttribDoubleType), width);
    EXPECT_EQ(attributes.size, 1u);

    RkStandardAttrib* label = standard->GetOrCreateAttribute(RkString(u"label"), kRkStandardAttribStringType);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetType(), kRkStandardAttribStringType);
    EXPECT_EQ(label->GetName()->Compare(u"label"), 0);
    EXPECT_EQ(attributes.size, 2u);

    // The two base kinds and an id past the last kind cannot be created by request: each gives
    // null and the list stays at two attributes.
    for (std::uint32_t id : {kRkStandardAttribType, kRkStandardAttribWithNameType, kRkStandardAttribAIntType + 1}) {
        EXPECT_EQ(standard->GetOrCreateAttribute(RkString(u"other"), id), nullptr) << id;
    }
    EXPECT_EQ(attributes.size, 2u);
}

TEST(RkStandardGeneral, EveryValueKindCanBeCreated) {
    const StandardPtr standard = General(u"S");
    // One name per value kind, in the order of the ids and indexed by the distance from the double
    // kind. A kind added to that range needs a name here too, or the index would run past the end.
    const RkWChar* const names[] = {u"d", u"f", u"i", u"u", u"s", u"ad", u"ai"};
    for (std::uint32_t id = kRkStandardAttribDoubleType; id <= kRkStandardAttribAIntType; ++id) {
        const RkString name(names[id - kRkStandardAttribDoubleType]);
        RkStandardAttrib* attribute = standard->GetOrCreateAttribute(name, id);
        ASSERT_NE(attribute, nullptr) << id;
        EXPECT_EQ(attribute->GetType(), id);
        // Only the standard holds the attribute. The pointer handed out is not counted, so it is
        // valid no longer than the attribute stays in its standard.
        EXPECT_EQ(attribute->GetReferenceCount(), 1u);
        EXPECT_EQ(standard->FindAttribute(name), attribute);
    }
}

// Names are compared with regard to case: "Width" and "width" live side by side as two attributes,
// and "WIDTH" finds neither. The string and the raw text forms of the lookup must agree.
TEST(RkStandardGeneral, FindsAttributesByExactName) {
    const StandardPtr standard = General(u"S");
    PutDouble(standard, u"Width", 1.0);
    PutDouble(standard, u"width", 2.0);
    RkStandardAttrib* lower = standard->FindAttribute(RkString(u"width"));
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(static_cast<RkStandardAttribDouble*>(lower)->Value(), 2.0);
    EXPECT_EQ(standard->FindAttribute(u"width"), lower);
    EXPECT_EQ(standard->FindAttribute(RkString(u"WIDTH")), nullptr);
    EXPECT_EQ(standard->FindAttribute(u"WIDTH"), nullptr);
    // A plain standard holds no attributes and answers null instead of raising.
    EXPECT_EQ(Plain()->FindAttribute(RkString(u"width")), nullptr);
}

TEST(RkStandardGeneral, NameIsSetOnceAndNullArgumentsAreRefused) {
    RkStandardGeneral standard;
    EXPECT_EQ(standard.SetName(RkString(u"first")), 0u);
    // A second name is refused with 0xFFFFFFFF and the first one stays.
    EXPECT_EQ(standard.SetName(RkString(u"second")), 0xFFFFFFFFu);
    EXPECT_EQ(standard.GetName()->Compare(u"first"), 0);

    RkStandardGeneral unnamed;
    EXPECT_EQ(unnamed.SetName(RkString(u"")), 0u);
    EXPECT_EQ(unnamed.SetName(RkString(u"later")), 0u) << "an empty text still counts as no name";

    // Null arguments are reported by the return code 200, not by an exception, and leave both
    // lists empty.
    EXPECT_EQ(standard.AddStandard(StandardPtr()), 200u);
    EXPECT_EQ(standard.AddAttribute(RkgCountedPtr<RkStandardAttrib>()), 200u);
    EXPECT_EQ(standard.NumberOfStandards(), 0u);
    EXPECT_EQ(standard.Attributes().size, 0u);
}

TEST(RkStandard, SubStandardsByPositionAndName) {
    const StandardPtr root = Plain();
    const StandardPtr frame = Frame(false);
    const StandardPtr plain = Plain();
    EXPECT_EQ(root->AddStandard(plain), 0u);
    EXPECT_EQ(root->AddStandard(frame), 0u);
    EXPECT_EQ(root->NumberOfStandards(), 2u);
    EXPECT_EQ(root->GetStandard(1), frame.Get());
    // A negative position and one past the end both give null, so callers can probe without
    // checking the count first.
    EXPECT_EQ(root->GetStandard(-1), nullptr);
    EXPECT_EQ(root->GetStandard(2), nullptr);
    // The search has to pass the unnamed plain standard at position 0 before it finds the frame at
    // position 1.
    EXPECT_EQ(root->FindStandard(RkString(u"Frame")), frame.Get());
    EXPECT_EQ(root->FindStandard(RkString(u"frame")), nullptr);
    EXPECT_EQ(root->FindStandard(RkString()), nullptr) << "a plain standard has no name to match";
}

TEST(RkStandard, GetOrCreateStandardByNameAndKind) {
    const StandardPtr root = Plain();
    const StandardPtr frame = Frame(false);
    root->AddStandard(frame);

    EXPECT_EQ(root->GetOrCreateStandard(RkString(u"Frame"), kRkStandardGeneralType), frame.Get());
    // A general standard also counts as a plain one, so asking for the base kind finds the same
    // object. A kind it does not belong to gives null, as the next line shows.
    EXPECT_EQ(root->GetOrCreateStandard(RkString(u"Frame"), kRkStandardType), frame.Get());
    EXPECT_EQ(root->GetOrCreateStandard(RkString(u"Frame"), kRkNormeType), nullptr);
    // A plain standard has no name to be found by again, so none is created under one: the answer
    // is null and the count stays 1.
    EXPECT_EQ(root->GetOrCreateStandard(RkString(u"New"), kRkStandardType), nullptr);
    EXPECT_EQ(root->NumberOfStandards(), 1u);

    RkStandard* created = root->GetOrCreateStandard(RkString(u"New"), kRkStandardGeneralType);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetType(), kRkStandardGeneralType);
    EXPECT_EQ(created->GetName()->Compare(u"New"), 0);
    // The root holds the only reference, and the caller gets an uncounted pointer to the entry
    // added at position 1.
    EXPECT_EQ(created->GetReferenceCount(), 1u);
    EXPECT_EQ(root->GetStandard(1), created);
}

TEST(RkStandardAttrib, DefaultsHoldNoTextAndNoStorage) {
    RkStandardAttribString text;
    // GetName() itself is not null here; it points to a string without text. The attribute root at
    // the end of this test has no name at all and answers null.
    EXPECT_EQ(text.GetName()->GetText(), nullptr);
    EXPECT_EQ(text.Value().GetText(), nullptr);
    RkStandardAttribADouble doubles;
    RkStandardAttribAInt ints;
    EXPECT_EQ(doubles.Value().size, 0u);
    // An array attribute allocates nothing until a value is added.
    EXPECT_EQ(doubles.Value().data, nullptr);
    EXPECT_EQ(ints.Value().size, 0u);
    EXPECT_EQ(ints.Value().data, nullptr);
    EXPECT_EQ(RkStandardAttrib().GetName(), nullptr);
}

TEST(RkNorme, RaisesOutsideASession) {
    RkNorme norm;
    EXPECT_THROW(norm.SetStandard(0, Plain()), RkStrongAssertFailed);
    // SetStandard raises before it adds any slot, so the failed call leaves the norm as it was.
    EXPECT_EQ(norm.Slots().size, 0u);
    EXPECT_THROW(norm.FindStandard(RkString(u"Frame")), RkStrongAssertFailed);
    // This lookup raises nothing although no session is open, so it has to end before the pool is
    // asked for.
    EXPECT_EQ(norm.FindStandard(RkString(u"")), nullptr);
}

TEST_F(StandardsInSession, SetStandardFillsMissingSlotsWithNoStandard) {
    RkNorme norm(RkString(u"N"));
    // Setting slot 3 of an empty norm creates four slots. Slots 0 to 2 get the marker for no
    // standard, and slot 3 gets pool position 0, since the frame is the first standard in the
    // session.
    EXPECT_EQ(norm.SetStandard(3, Frame(false)), 0u);
    const RkgArray<std::uint32_t>& slots = norm.Slots();
    ASSERT_EQ(slots.size, 4u);
    EXPECT_EQ(slots.data[0], RkNorme::kNoStandard);
    EXPECT_EQ(slots.data[1], RkNorme::kNoStandard);
    EXPECT_EQ(slots.data[2], RkNorme::kNoStandard);
    EXPECT_EQ(slots.data[3], 0u);

    // Slot 1 already exists, so the norm does not grow. The swapped frame is not equal to the
    // pooled one and takes pool position 1.
    EXPECT_EQ(norm.SetStandard(1, Frame(true)), 0u);
    EXPECT_EQ(slots.size, 4u);
    EXPECT_EQ(slots.data[1], 1u);
    // The marker value is not accepted as a slot index.
    EXPECT_THROW(norm.SetStandard(RkNorme::kNoStandard, Plain()), RkStrongAssertFailed);
}

TEST_F(StandardsInSession, NormsShareThePositionsOfEqualStandards) {
    RkNorme first;
    RkNorme second;
    first.SetStandard(0, Frame(false));
    second.SetStandard(0, Frame(true));
    // Equal to the frame the first norm registered, so this slot gets position 0 again. Three
    // calls leave two pooled standards.
    second.SetStandard(1, Frame(false));
    EXPECT_EQ(first.Slots().data[0], 0u);
    EXPECT_EQ(second.Slots().data[0], 1u);
    EXPECT_EQ(second.Slots().data[1], 0u);
    EXPECT_EQ(Session().Standards().GetCount(), 2u);
}

TEST_F(StandardsInSession, FindStandardPassesOverEmptySlots) {
    RkNorme norm;
    const StandardPtr frames = General(u"FramesDefinition");
    frames->AddStandard(Frame(false));
    norm.SetStandard(3, frames);
    // Slots 0, 1, 2 and 4 stay empty. The standard in slot 5 has no name, so the search for a
    // missing name must get past both kinds of slot without a match and without raising.
    norm.SetStandard(5, Plain());
    EXPECT_EQ(norm.FindStandard(RkString(u"FramesDefinition")), frames.Get());
    EXPECT_EQ(norm.FindStandard(RkString(u"Missing")), nullptr);
    EXPECT_EQ(norm.FindStandard(RkString(u"framesdefinition")), nullptr);
}

TEST_F(StandardsInSession, ResetTablesInvalidatesNormPositions) {
    RkNorme norm;
    norm.SetStandard(3, General(u"FramesDefinition"));
    Session().ResetTables();
    // Slot 3 still holds position 0, but the pool is now empty. The stale position raises instead
    // of passing as a name that was not found, so norms have to be filled again after a reset.
    EXPECT_THROW(norm.FindStandard(RkString(u"FramesDefinition")), RkStrongAssertFailed);
    EXPECT_EQ(norm.FindStandard(RkString()), nullptr) << "an empty name reads no slot";
}
