// Copies of the reference nodes and the atoms: the class is kept, Clone of a
// reference node deepens the tree as a feature's does while an atom's Clone
// shares the children, and ShallowCopy makes new children with their items.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "geometry/RkCurve.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/features/RkFeatureReference.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using FeaturePtr = RkgCountedPtr<RkFeature>;

// One row of the table both loop tests walk: name labels the failure trace, make builds the node,
// and deepClone is the answer the Clone test expects for that class.
struct Kind {
    const char* name;
    // Returns a new object that no pointer holds yet; Sample puts it into a counted pointer, so
    // every pass works on a node of its own.
    std::function<RkFeature*()> make;
    // Clone deepens the tree (features, groups and reference nodes) rather
    // than being the copy constructor alone (atoms).
    bool deepClone;
};

// A node class added here is checked by both the Clone and the ShallowCopy test. Its last value
// must say whether its Clone makes a new child (true) or keeps the source's child (false).
const Kind kKinds[] = {
    {"reference", [] { return new RkFeatureReference(); }, true},
    {"curve", [] { return new RkFeatureCurve(); }, true},
    {"point", [] { return new RkFeaturePoint(); }, true},
    {"surface", [] { return new RkFeatureSurface(); }, true},
    {"direction", [] { return new RkFeatureDirection(); }, true},
    {"csys", [] { return new RkFeatureCsys(); }, true},
    {"contour", [] { return new RkFeatureContour(); }, true},
    {"atom", [] { return new RkFeatureAtom(); }, false},
    {"int atom", [] { return new RkFeatureAtomInt(); }, false},
    {"double atom", [] { return new RkFeatureAtomDouble(); }, false},
    {"string atom", [] { return new RkFeatureAtomString(); }, false},
    {"enum atom", [] { return new RkFeatureAtomEnum(); }, false},
};

// A node with a name, flags, one child through a single parameter, a result
// reference and an item reference.
struct Sample {
    // The members are initialized before this body runs, so child, result and used already exist
    // when the parameter and the references are built from them.
    explicit Sample(RkFeature* made) : node(made) {
        node->Names.Append(RkString(u"hole"));
        node->Flags = 5;
        auto* parameter = new RkFeatureParameterSingle();
        // The child is set before the parameter is handed to the node; the Clone test later
        // expects to find the node among this child's owners.
        parameter->Feature = child;
        EXPECT_EQ(node->AddParameter(parameter), 0u);
        EXPECT_EQ(node->AddResultReference(MakeReferenceGeometry(&result)), 0u);
        EXPECT_EQ(node->AddItemReference(MakeReferenceGeometry(&used)), 0u);
    }
    // The sample holds the child and both items for its whole life, so a copy's object at a
    // different address really is another object and not a reused block.
    FeaturePtr child{new RkFeature()};
    ItemPtr result{new RkCurve()};
    ItemPtr used{new RkCurve()};
    FeaturePtr node;
};

// Answers null unless the node has exactly one parameter with exactly one feature, so a copy that
// lost or doubled its child stops at the caller's ASSERT_NE.
const RkFeature* ChildOf(const RkFeature& node) {
    if (node.Parameters.size != 1) {
        return nullptr;
    }
    std::uint32_t count = 0;
    const RkgCountedPtr<RkFeature>* children = node.Parameters.data[0].Get()->GetFeatures(count);
    return count == 1 ? children[0].GetPointer() : nullptr;
}

// Find answers a position, and 0 is a valid one, hence the comparison with >= 0. The cast drops
// const just to form the search key; the owner is not changed.
bool Owns(const RkFeature& child, const RkFeature& owner) {
    return child.Owners.Find(const_cast<RkFeature*>(&owner)) >= 0;
}

}  // namespace

TEST(FeatureNodeCopies, CloneKeepsTheClassAndDeepensTheTreeOnlyForReferenceNodes) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Sample sample(kind.make());
        const FeaturePtr copy(sample.node->Clone());
        ASSERT_NE(copy.GetPointer(), nullptr);
        EXPECT_NE(copy.GetPointer(), sample.node.GetPointer());
        // Comparing the type catches a class that inherits its base's Clone and would come back as
        // a plain base node.
        EXPECT_EQ(copy->GetType(), sample.node->GetType());
        ASSERT_EQ(copy->Names.size, 1u);
        EXPECT_EQ(copy->Names.data[0], RkString(u"hole"));
        EXPECT_EQ(copy->Flags, 5u);
        EXPECT_TRUE(copy->Owners.size == 0);

        ASSERT_EQ(copy->Parameters.size, 1u);
        // The parameter object is new for every kind, even where the child inside it is shared.
        EXPECT_NE(copy->Parameters.data[0].Get(), sample.node->Parameters.data[0].Get());
        const RkFeature* const child = ChildOf(*copy);
        ASSERT_NE(child, nullptr);
        // Both sides are bools: for "curve" the child must be another object (true == true), for
        // "atom" the very same one (false == false).
        EXPECT_EQ(child != sample.child.GetPointer(), kind.deepClone);
        EXPECT_TRUE(Owns(*child, *copy));
        // The source's child keeps its own owner list: the copy joins only
        // when it shares the child.
        EXPECT_EQ(Owns(*sample.child, *copy), !kind.deepClone);
        EXPECT_TRUE(Owns(*sample.child, *sample.node));

        ASSERT_EQ(copy->ResultReferences.size, 1u);
        ASSERT_EQ(copy->ItemReferences.size, 1u);
        const RkRepresentationItem* const result = copy->ResultReferences.data[0].Get()->Item.GetPointer();
        const RkRepresentationItem* const used = copy->ItemReferences.data[0].Get()->Item.GetPointer();
        // Outside an entity copy a deep clone refers to clones of the items.
        EXPECT_EQ(result != sample.result.GetPointer(), kind.deepClone);
        EXPECT_EQ(used != sample.used.GetPointer(), kind.deepClone);
        // A lost item would also differ from the sample's and pass the comparison above for a deep
        // clone, so null is ruled out separately.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetType(), sample.result->GetType());
    }
}

TEST(FeatureNodeCopies, ShallowCopyMakesNewChildrenAndKeepsTheItems) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Sample sample(kind.make());
        // No deepClone here: ShallowCopy has to give the same result for atoms as for reference
        // nodes, unlike Clone.
        const FeaturePtr copy(sample.node->ShallowCopy());
        ASSERT_NE(copy.GetPointer(), nullptr);
        EXPECT_EQ(copy->GetType(), sample.node->GetType());
        const RkFeature* const child = ChildOf(*copy);
        ASSERT_NE(child, nullptr);
        EXPECT_NE(child, sample.child.GetPointer());
        EXPECT_EQ(child->GetType(), sample.child->GetType());
        EXPECT_TRUE(Owns(*child, *copy));
        ASSERT_EQ(copy->ResultReferences.size, 1u);
        // The child is new but the item is the source's own, a mix that neither form of Clone
        // gives: a deep one replaces both, an atom's keeps both.
        EXPECT_EQ(copy->ResultReferences.data[0].Get()->Item.GetPointer(), sample.result.GetPointer());
        ASSERT_EQ(copy->ItemReferences.size, 1u);
        EXPECT_EQ(copy->ItemReferences.data[0].Get()->Item.GetPointer(), sample.used.GetPointer());
    }
}

TEST(FeatureNodeCopies, AtomCopiesKeepTheirValues) {
    // The four atoms live on the stack, so they are passed by reference and only their copies go
    // into counted pointers.
    RkFeatureAtomInt integer;
    integer.Value = -5;
    // Values is uniquely owned, so a copy needs an array of its own; below, the address must
    // differ while the element 7 is kept.
    integer.Values = std::make_unique<RkgArray<std::uint32_t>>();
    integer.Values->Append(7);
    RkFeatureAtomDouble real;
    real.Value = 2.5;
    RkFeatureAtomString text;
    text.Value = RkString(u"M8");
    RkFeatureAtomEnum choice;
    choice.Value = 3;
    for (const bool shallow : {false, true}) {
        SCOPED_TRACE(shallow);
        const auto copyOf = [&](const RkFeature& atom) { return FeaturePtr(shallow ? atom.ShallowCopy() : atom.Clone()); };
        const FeaturePtr i = copyOf(integer);
        // The type is asserted before the static_cast, since casting an object of another class
        // would be undefined; the same order holds for the other three atoms.
        ASSERT_EQ(i->GetType(), 1000276u);
        const auto& copiedInt = static_cast<const RkFeatureAtomInt&>(*i);
        EXPECT_EQ(copiedInt.Value, -5);
        ASSERT_NE(copiedInt.Values, nullptr);
        EXPECT_NE(copiedInt.Values.get(), integer.Values.get());
        EXPECT_EQ(copiedInt.Values->data[0], 7u);
        const FeaturePtr d = copyOf(real);
        ASSERT_EQ(d->GetType(), 1000277u);
        EXPECT_EQ(static_cast<const RkFeatureAtomDouble&>(*d).Value, 2.5);
        const FeaturePtr t = copyOf(text);
        ASSERT_EQ(t->GetType(), 1000278u);
        EXPECT_EQ(static_cast<const RkFeatureAtomString&>(*t).Value, RkString(u"M8"));
        const FeaturePtr e = copyOf(choice);
        ASSERT_EQ(e->GetType(), 1000279u);
        EXPECT_EQ(static_cast<const RkFeatureAtomEnum&>(*e).Value, 3);
    }
}
