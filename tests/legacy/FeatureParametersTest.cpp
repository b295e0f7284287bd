// Feature parameters: kinds, children, equality, the three copies and the
// copy's source inside and outside an entity copy, the states without
// features, owned arrays of parameters and references, and the native form
// with its table lists, version gates and damaged streams.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/util/RkMapPtrToPtr.h"
#include "geometry/RkCurve.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkCsgSelect.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "serialization/legacy/RkLegacySolidStreaming.h"
#include "support/CountingAllocator.h"
#include "support/LegacyCsgStreams.h"

namespace {

using palvex::test::LegacyCsgBits;
using palvex::test::LegacyCsgReader;

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using FeaturePtr = RkgCountedPtr<RkFeature>;
using ParameterPtr = RkgCountedPtr<RkFeatureParameter>;
using Parameters = RkgArray<RkgOwnedPtr<RkFeatureParameter>>;

// The axes are the unit axes, so the frame does nothing but move by its origin: Translation(10, 0,
// 0) takes the point (0, 0, 0) to (10, 0, 0). The result is a new object that the caller must hand
// on.
RkCartesianTransformation3d* Translation(double x, double y, double z) {
    RkgAxis2Placement frame;
    frame.SetFrame(Point3{x, y, z}, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1});
    return new RkCartesianTransformation3d(frame, false, 1.0);
}

// Returns a parameter nobody holds yet. Callers wrap it in a ParameterPtr or assign it to an owned
// slot, which decides whether it is adopted or cloned.
RkFeatureParameterSingle* Single(const FeaturePtr& feature, std::uint64_t moduleData = 0) {
    auto* parameter = new RkFeatureParameterSingle(moduleData);
    parameter->Feature = feature;
    return parameter;
}

// Appends the features as given: order, repeats and null pointers are kept, so a list of two null
// pointers gives an array of size 2.
RkFeatureParameterArray* Array(std::initializer_list<FeaturePtr> features, std::uint64_t moduleData = 0) {
    auto* parameter = new RkFeatureParameterArray(moduleData);
    for (const FeaturePtr& feature : features) {
        parameter->Features.Append(feature);
    }
    return parameter;
}

// Callers keep the source in a pointer or array of their own while the copy is used. A null source
// or placement is a valid state that several tests rely on.
RkFeatureParameterCopy* Copy(RkFeatureParameter* source, RkCartesianTransformation3d* placement = nullptr) {
    auto* parameter = new RkFeatureParameterCopy();
    parameter->Source = source;
    parameter->Transformation = placement;
    return parameter;
}

std::vector<RkFeature*> Children(const RkFeatureParameter& parameter) {
    // Starts at a value no test expects, so GetFeatures has to set the count itself, also when
    // there is nothing to return.
    std::uint32_t count = 7;
    const RkgCountedPtr<RkFeature>* run = parameter.GetFeatures(count);
    std::vector<RkFeature*> children;
    for (std::uint32_t i = 0; i < count; ++i) {
        children.push_back(run[i].GetPointer());
    }
    // The run is null exactly when the count is 0: an empty parameter must not answer with a
    // non-null run, nor a filled one with null.
    EXPECT_EQ(run == nullptr, count == 0);
    return children;
}

TEST(FeatureParameters, KindsAndChildren) {
    const FeaturePtr a(new RkFeature());
    const FeaturePtr b(new RkFeature());
    const ParameterPtr single(Single(a));
    const ParameterPtr array(Array({a, b}));
    const ParameterPtr copy(Copy(array.GetPointer()));
    // Reaches the array over two steps, chained to copy to array, so the children must be found by
    // following the whole chain and not just one source.
    const ParameterPtr chained(Copy(copy.GetPointer()));
    struct Row {
        const char* what;
        const RkFeatureParameter* parameter;
        std::uint32_t type;
        std::vector<RkFeature*> children;
    };
    const Row rows[] = {{"single", single.GetPointer(), 1000253, {a.GetPointer()}},
                        {"array", array.GetPointer(), 1000254, {a.GetPointer(), b.GetPointer()}},
                        {"copy", copy.GetPointer(), 1000255, {a.GetPointer(), b.GetPointer()}},
                        {"copy of a copy", chained.GetPointer(), 1000255, {a.GetPointer(), b.GetPointer()}}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.parameter->GetType(), row.type) << row.what;
        // Each kind must accept its own type and the two common ones, 1000252 and 1000040. For the
        // array row that makes 1000254, 1000252 and 1000040 true, while its two sibling kinds and
        // the feature type 1000251 are false.
        for (const std::uint32_t type : {1000252u, 1000253u, 1000254u, 1000255u, 1000040u, 1000251u}) {
            EXPECT_EQ(row.parameter->IsOfType(type), type == row.type || type == 1000252 || type == 1000040)
                << row.what << " " << type;
        }
        EXPECT_EQ(Children(*row.parameter), row.children) << row.what;
        EXPECT_EQ(row.parameter->GetFirstFeature(), a.GetPointer()) << row.what;
        EXPECT_EQ(row.parameter->GetPRCType(), 0u) << row.what;
    }
    // Copies whose chain ends nowhere, or goes round, have no children.
    RkFeatureParameterCopy ring;
    // A copy that is its own source: following sources without noticing the circle would never
    // end.
    ring.Source = &ring;
    for (const RkFeatureParameter* none : {static_cast<const RkFeatureParameter*>(Copy(nullptr)),
                                           static_cast<const RkFeatureParameter*>(&ring)}) {
        EXPECT_TRUE(Children(*none).empty());
        EXPECT_EQ(none->GetFirstFeature(), nullptr);
        // The ring lives on the stack and must not be deleted; the other copy was made with new
        // and no counted pointer holds it, so it is freed here.
        if (none != &ring) {
            delete none;
        }
    }
}

TEST(FeatureParameters, EqualityComparesClassModuleDataAndChildren) {
    const FeaturePtr a(new RkFeature());
    // Built from a but a separate object. It shows that equality goes by which feature is held and
    // not by what the feature contains.
    const FeaturePtr twin(new RkFeature(*a));
    const FeaturePtr b(new RkFeature());
    const ParameterPtr single(Single(a, 3));
    const ParameterPtr array(Array({a, b}, 3));
    const ParameterPtr copy(Copy(single.GetPointer(), Translation(1, 0, 0)));
    struct Row {
        const char* what;
        const RkFeatureParameter* left;
        ParameterPtr right;
        bool equal;
    };
    // Each row changes one thing against its left side. The clone of single shares feature a and
    // stays equal, while Array({a}, 3) has the same child and module data but another class. For
    // copies a different placement leaves them equal, and a source with children {a, b} instead of
    // {a} does not.
    const Row rows[] = {
        {"single, own clone", single.GetPointer(), ParameterPtr(single->Clone()), true},
        {"single, equal but distinct feature", single.GetPointer(), ParameterPtr(Single(twin, 3)), false},
        {"single, other module data", single.GetPointer(), ParameterPtr(Single(a, 4)), false},
        {"single against an array of it", single.GetPointer(), ParameterPtr(Array({a}, 3)), false},
        {"array, own clone", array.GetPointer(), ParameterPtr(array->Clone()), true},
        {"array, other order", array.GetPointer(), ParameterPtr(Array({b, a}, 3)), false},
        {"array, shorter", array.GetPointer(), ParameterPtr(Array({a}, 3)), false},
        {"copy, other placement", copy.GetPointer(), ParameterPtr(Copy(single.GetPointer())), true},
        {"copy, other source", copy.GetPointer(), ParameterPtr(Copy(array.GetPointer())), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.left->IsEqual(*row.right), row.equal) << row.what;
    }
}

TEST(FeatureParameters, TheThreeCopiesShareOrCopyTheChildren) {
    const FeaturePtr a(new RkFeature());
    const FeaturePtr b(new RkFeature());
    const ParameterPtr single(Single(a, 5));
    const ParameterPtr array(Array({a, b}, 6));
    struct Row {
        const char* what;
        // A pointer to a member of the base class, so one loop runs all three copies on both
        // parameter classes and the object's own override is the one called.
        RkFeatureParameter* (RkFeatureParameter::*copy)() const;
        bool shared;
    };
    const Row rows[] = {{"Clone", &RkFeatureParameter::Clone, true},
                        {"ShallowCopy", &RkFeatureParameter::ShallowCopy, false},
                        {"DeepCopy", &RkFeatureParameter::DeepCopy, false}};
    for (const Row& row : rows) {
        for (const RkFeatureParameter* source : {single.GetPointer(), array.GetPointer()}) {
            const ParameterPtr made((source->*row.copy)());
            EXPECT_EQ(made->GetType(), source->GetType()) << row.what;
            EXPECT_EQ(made->ModuleData, source->ModuleData) << row.what;
            const std::vector<RkFeature*> from = Children(*source);
            const std::vector<RkFeature*> to = Children(*made);
            ASSERT_EQ(to.size(), from.size()) << row.what;
            for (std::size_t i = 0; i < to.size(); ++i) {
                // Compares two bools for each child: Clone must give the same address at every
                // position, the other two a different one at every position.
                EXPECT_EQ(to[i] == from[i], row.shared) << row.what << " " << i;
                EXPECT_EQ(to[i]->GetType(), from[i]->GetType()) << row.what;
            }
        }
    }
}

// Every way of copying is taken through three states of the map, and the new copy's Source
// follows: source itself without a context, null while the map has no entry, and replacement once
// the entry names it.
TEST(FeatureParameters, ACopysSourceFollowsTheCopyMap) {
    const FeaturePtr a(new RkFeature());
    const ParameterPtr source(Single(a));
    const ParameterPtr replacement(Single(a));
    RkCartesianTransformation3d* const placement = Translation(10, 0, 0);
    const ParameterPtr copy(Copy(source.GetPointer(), placement));
    using Make = RkFeatureParameter* (RkFeatureParameter::*)() const;
    for (const Make make : {Make(&RkFeatureParameter::Clone), Make(&RkFeatureParameter::ShallowCopy),
                            Make(&RkFeatureParameter::DeepCopy)}) {
        // Outside an entity copy: the same source and placement.
        const ParameterPtr outside((copy.GetPointer()->*make)());
        const auto& plain = static_cast<const RkFeatureParameterCopy&>(*outside);
        EXPECT_EQ(plain.Source, source.GetPointer());
        EXPECT_EQ(plain.Transformation.GetPointer(), placement);
        // Declared before the scope that takes their addresses, so they are destroyed after it.
        // Both belong to the loop body, so each way of copying starts with a map that has no entry
        // for source.
        RkFeature::ItemList lists[4];
        const FeatureCopyContextScope scope(&lists[0], &lists[1], &lists[2], &lists[3]);
        // No entry yet: null, and the lookup leaves an empty entry.
        const ParameterPtr unknown((copy.GetPointer()->*make)());
        EXPECT_EQ(static_cast<const RkFeatureParameterCopy&>(*unknown).Source, nullptr);
        // Starts at 1 so that the 0 expected below must have come from Lookup and is not just the
        // initial value.
        std::uintptr_t value = 1;
        EXPECT_TRUE(GetFeatureCopyMap()->Lookup(reinterpret_cast<std::uintptr_t>(source.GetPointer()), value));
        EXPECT_EQ(value, 0u);
        (*GetFeatureCopyMap())[reinterpret_cast<std::uintptr_t>(source.GetPointer())] =
            reinterpret_cast<std::uintptr_t>(replacement.GetPointer());
        const ParameterPtr mapped((copy.GetPointer()->*make)());
        EXPECT_EQ(static_cast<const RkFeatureParameterCopy&>(*mapped).Source, replacement.GetPointer());
    }
}

TEST(FeatureParameters, ParametersWithoutFeaturesAnswerWithoutRaising) {
    const ItemPtr item(new RkCurve());
    // An owner is used as an address alone, so any local variable can stand for an entity.
    int owner = 0;
    const ParameterPtr single(new RkFeatureParameterSingle());
    const ParameterPtr array(new RkFeatureParameterArray());
    const ParameterPtr copy(new RkFeatureParameterCopy());
    struct Row {
        const char* what;
        RkFeatureParameter* parameter;
        // The expected answer to adding an owner: 0xFFFFFFFF where there is no feature to take it,
        // but 0 for a copy, which does not report that its source is missing.
        std::uint32_t added;
    };
    const Row rows[] = {{"single", single.GetPointer(), 0xFFFFFFFF},
                        {"array", array.GetPointer(), 0xFFFFFFFF},
                        {"copy", copy.GetPointer(), 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.parameter->RemoveRepresentationItem(item, 0), 0u) << row.what;
        EXPECT_EQ(row.parameter->AddFeatureBasedEntity(&owner), row.added) << row.what;
        EXPECT_EQ(row.parameter->RemoveFeatureBasedEntity(&owner), 0u) << row.what;
    }
}

TEST(FeatureParameters, RemovalAsksEveryChildAndOwnersFollowTheChildren) {
    const ItemPtr item(new RkCurve());
    const FeaturePtr a(new RkFeature());
    const FeaturePtr b(new RkFeature());
    // Both features refer to the same item as their single result, so one removal has to reach
    // each of them.
    for (RkFeature* feature : {a.GetPointer(), b.GetPointer()}) {
        feature->AddResultReference(new RkFeatureReferenceGeometry(item));
    }
    int owner = 0;
    const ParameterPtr array(Array({a, b}));
    // The first call enters the owner in both features. The second finds it there already and
    // answers 0xFFFFFFFF without a second entry, which is why a still has one owner.
    EXPECT_EQ(array->AddFeatureBasedEntity(&owner), 0u);
    EXPECT_EQ(array->AddFeatureBasedEntity(&owner), 0xFFFFFFFFu);
    EXPECT_EQ(a->Owners.size, 1u);
    // A copy forwards to its source and answers 0 whatever the children say.
    const ParameterPtr copy(Copy(array.GetPointer()));
    // The call runs through the copy to the array and on to a and b. Each loses its last result
    // reference and is dropped from the array, yet the copy's answer stays 0.
    EXPECT_EQ(copy->RemoveRepresentationItem(item, 0), 0u);
    // Every child went: the list is empty and stays.
    EXPECT_EQ(static_cast<const RkFeatureParameterArray&>(*array).Features.size, 0u);
    // With no children left the array answers 0, unlike the single parameter below, whose feature
    // reports 0xFFFFFFFF once the owner is gone.
    EXPECT_EQ(array->RemoveFeatureBasedEntity(&owner), 0u);

    const FeaturePtr c(new RkFeature());
    c->AddResultReference(new RkFeatureReferenceGeometry(item));
    const ParameterPtr single(Single(c));
    EXPECT_EQ(single->AddFeatureBasedEntity(&owner), 0u);
    EXPECT_EQ(single->RemoveFeatureBasedEntity(&owner), 0u);
    EXPECT_EQ(single->RemoveFeatureBasedEntity(&owner), 0xFFFFFFFFu);
    // The single parameter hands its feature's verdict up.
    EXPECT_EQ(single->RemoveRepresentationItem(item, 0), 1u);
}

// Owned arrays

TEST(FeatureOwnedArrays, GrowthKeepsTheObjectsAndCopiesClone) {
    // How many elements fill the array exactly, and the capacity after one more: a full 5 grows to
    // 10, a full 50 to 55. Both cases force the elements to move.
    struct Row {
        std::uint32_t filled;
        std::uint32_t grown;
    };
    for (const Row& row : {Row{5, 10}, Row{50, 55}}) {
        SCOPED_TRACE(row.filled);
        Parameters parameters;
        std::vector<RkFeatureParameter*> made;
        for (std::uint32_t i = 0; i < row.filled; ++i) {
            // The index serves as module data, which makes every element recognizable when the
            // clones are compared with their originals below.
            made.push_back(new RkFeatureParameterSingle(i));
            // An empty slot is appended first and the object assigned to it afterwards; the
            // assignment is what makes the slot its owner.
            const std::uint32_t index = parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
            parameters.data[index] = made.back();
        }
        // Ensures that the array is full, so the next Append really has to grow it. Without this
        // the checks on moved elements could pass with nothing moved.
        ASSERT_EQ(parameters.capacity, row.filled);
        // A copy parameter holding the address of an earlier element.
        auto* copy = Copy(made[0]);
        const std::uint32_t last = parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
        parameters.data[last] = copy;
        EXPECT_EQ(parameters.capacity, row.grown);
        for (std::uint32_t i = 0; i < row.filled; ++i) {
            // Growing must move the pointers and not clone the objects. The count 0xFFFFFFFF is
            // what an object held by an owned slot shows, and it must survive the move.
            EXPECT_EQ(parameters.data[i].Get(), made[i]) << i;
            EXPECT_EQ(parameters.data[i]->GetReferenceCount(), 0xFFFFFFFFu);
        }
        // The copy found its source by address before the growth; had the elements been cloned,
        // that address would no longer be the first element.
        EXPECT_EQ(copy->Source, parameters.data[0].Get());

        // A copied array holds clones of its own class.
        const Parameters copied(parameters);
        ASSERT_EQ(copied.size, parameters.size);
        for (std::uint32_t i = 0; i < copied.size; ++i) {
            EXPECT_NE(copied.data[i].Get(), parameters.data[i].Get());
            EXPECT_EQ(copied.data[i]->GetType(), parameters.data[i]->GetType());
            EXPECT_EQ(copied.data[i]->ModuleData, parameters.data[i]->ModuleData);
        }
    }
}

TEST(FeatureOwnedArrays, ASharedObjectIsStoredAsACloneAnUnsharedOneAdopted) {
    const FeaturePtr feature(new RkFeature());
    const ParameterPtr shared(Single(feature, 8));
    // A second counted pointer brings the count to 2, which makes the object shared and keeps the
    // slot from taking it over.
    const ParameterPtr alsoShared(shared);
    Parameters parameters;
    parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
    parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
    parameters.data[0] = shared.GetPointer();
    EXPECT_NE(parameters.data[0].Get(), shared.GetPointer());
    EXPECT_EQ(parameters.data[0]->GetType(), 1000253u);
    EXPECT_EQ(parameters.data[0]->ModuleData, 8u);
    // Still the two pointers above: storing the clone neither added a reference to the original
    // nor dropped one.
    EXPECT_EQ(shared->GetReferenceCount(), 2u);
    RkFeatureParameter* const unshared = Single(feature);
    // No counted pointer holds this one, so the slot adopts the object itself and marks it with
    // the count 0xFFFFFFFF.
    parameters.data[1] = unshared;
    EXPECT_EQ(parameters.data[1].Get(), unshared);
    EXPECT_EQ(unshared->GetReferenceCount(), 0xFFFFFFFFu);

    // References: a copied list refers to the same items through new objects.
    RkFeature::ReferenceList references;
    const ItemPtr item(new RkCurve());
    RkFeatureReferenceGeometry* const reference = new RkFeatureReferenceGeometry(item);
    // A recognizable index, to show that the copied reference brings its topology along and not
    // just the item.
    reference->TopologyReference.Indices().Append(4);
    const std::uint32_t slot = references.Append(RkgOwnedPtr<RkFeatureReferenceGeometry>());
    references.data[slot] = reference;
    const RkFeature::ReferenceList copied(references);
    ASSERT_EQ(copied.size, 1u);
    EXPECT_NE(copied.data[0].Get(), reference);
    EXPECT_EQ(copied.data[0]->Item.GetPointer(), item.GetPointer());
    ASSERT_EQ(copied.data[0]->TopologyReference.Indices().size, 1u);
    EXPECT_EQ(copied.data[0]->TopologyReference.Indices().data[0], 4u);
}

TEST(FeatureOwnedArrays, PlainAndNestedArraysKeepTheirValuesWhenResized) {
    const std::uint32_t values[] = {3, 1, 4, 1, 5};
    RkgArray<std::uint32_t> plain(5, values);
    EXPECT_EQ(plain.capacity, 5u);
    // Shrinking below the size cuts the tail: of 3, 1, 4, 1, 5 the first three remain, so the last
    // element is now 4. Capacity 0 then releases the storage and leaves data null.
    plain.SetCapacity(3);
    ASSERT_EQ(plain.size, 3u);
    EXPECT_EQ(plain.data[2], 4u);
    plain.SetCapacity(0);
    EXPECT_EQ(plain.data, nullptr);
    EXPECT_EQ(plain.size, 0u);

    RkgArray<RkgArray<std::uint32_t>> nested;
    nested.Append(RkgArray<std::uint32_t>(2, values));
    // Takes three values from the third on, that is 4, 1, 5, so the element at index 2 must still
    // be 5 after the outer array has moved.
    nested.Append(RkgArray<std::uint32_t>(3, values + 2));
    nested.Reserve(40);
    EXPECT_EQ(nested.capacity, 40u);
    ASSERT_EQ(nested.size, 2u);
    ASSERT_EQ(nested.data[1].size, 3u);
    EXPECT_EQ(nested.data[1].data[2], 5u);
    EXPECT_EQ(nested.data[0].data[1], 1u);
}

// The native form

// Top-level parameters as an entity writes them: each with its headers,
// inside a table.
std::vector<std::uint8_t> WriteAll(std::uint32_t version, const std::vector<RkFeatureParameter*>& parameters) {
    return LegacyCsgBits(version, [&](RkSerialization& s) {
        RkFeatureTable table(nullptr);
        // The stream works with the address of this local table, so it is reset to null before the
        // lambda returns and the table goes away.
        SetFeatureWriteTable(s, &table);
        // The count comes first because ReadAll reads it before any parameter; the tests that
        // build streams by hand have to write it too.
        s.WriteUnsignedInteger(static_cast<std::uint32_t>(parameters.size()));
        for (RkFeatureParameter* parameter : parameters) {
            parameter->SerializeForm(s, true);
        }
        SetFeatureWriteTable(s, nullptr);
    });
}

// Owns what was read, so it must outlive any use of a Source that points to one of its parameters.
// The answer starts at 1 because ReadAll continues only while it is 1.
struct ReadBack {
    Parameters parameters;
    std::uint32_t answer = 1;
    std::uint32_t status = 0;
};

// What an entity reader does with such a stream: each parameter through the
// factory, taken over at once.
void ReadAll(const std::vector<std::uint8_t>& bits, std::uint32_t version, ReadBack& out) {
    LegacyCsgReader reader(bits, version);
    RkFeatureTable table(nullptr);
    // Declared after the table, so the scope ends before the table it refers to is destroyed.
    const FeatureReadTableScope scope(reader.stream, &table);
    std::uint32_t count = 0;
    // ASSERT leaves the function with a plain return, which is why the result goes out through a
    // parameter instead of being returned.
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(count), 1u);
    out.parameters.SetCapacity(count);
    for (std::uint32_t i = 0; i < count && out.answer == 1; ++i) {
        RkFeatureParameter* read = nullptr;
        out.answer = ReadFeatureParameter(reader.stream, read);
        // A parameter comes back exactly when the read succeeds. On failure the slot below
        // receives null and the loop stops there.
        EXPECT_EQ(read != nullptr, out.answer == 1);
        const std::uint32_t slot = out.parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
        out.parameters.data[slot] = read;
    }
    out.status = reader.Status();
}

TEST(FeatureParameterStreams, ParametersTravelWithSharedPlacementsAndSources) {
    // The versions come in pairs on either side of a step. The parameters must come back alike
    // from all seven; just the identity of the shared source is expected to change, at 5077.
    for (const std::uint32_t version : {3050u, 3051u, 5076u, 5077u, 6299u, 6300u, 8227u}) {
        SCOPED_TRACE(version);
        const ParameterPtr single(new RkFeatureParameterSingle());
        // Two null features: the list must come back with two empty places and not shortened to
        // nothing.
        const ParameterPtr array(Array({FeaturePtr(), FeaturePtr()}));
        RkCartesianTransformation3d* const placement = Translation(10, 0, 0);
        const ParameterPtr first(Copy(single.GetPointer(), placement));
        const ParameterPtr second(Copy(single.GetPointer(), placement));
        const ParameterPtr bare(Copy(nullptr));
        ReadBack back;
        // The single parameter goes first, so that it has already been read when the copies that
        // use it as their source arrive.
        ReadAll(WriteAll(version, {single.GetPointer(), array.GetPointer(), first.GetPointer(),
                                   second.GetPointer(), bare.GetPointer()}),
                version, back);
        ASSERT_EQ(back.answer, 1u);
        EXPECT_EQ(back.status, 0u);
        ASSERT_EQ(back.parameters.size, 5u);
        const std::uint32_t types[] = {1000253, 1000254, 1000255, 1000255, 1000255};
        for (std::uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(back.parameters.data[i]->GetType(), types[i]) << i;
        }
        const auto& list = static_cast<const RkFeatureParameterArray&>(*back.parameters.data[1]);
        ASSERT_EQ(list.Features.size, 2u);
        EXPECT_TRUE(list.Features.data[0].IsNull());
        const auto& one = static_cast<const RkFeatureParameterCopy&>(*back.parameters.data[2]);
        const auto& two = static_cast<const RkFeatureParameterCopy&>(*back.parameters.data[3]);
        const auto& none = static_cast<const RkFeatureParameterCopy&>(*back.parameters.data[4]);
        ASSERT_FALSE(one.Transformation.IsNull());
        // The placement was one object when written and must be one again, not two equal ones.
        EXPECT_EQ(one.Transformation.GetPointer(), two.Transformation.GetPointer());
        double origin[3] = {0, 0, 0};
        one.Transformation->TransformPoint(origin, true);
        EXPECT_DOUBLE_EQ(origin[0], 10.0);
        EXPECT_TRUE(none.Transformation.IsNull());
        EXPECT_EQ(none.Source, nullptr);
        // Both copies name one source: from 5077 the parameter read at the
        // top, below it the one the first copy carried in full.
        ASSERT_NE(one.Source, nullptr);
        EXPECT_EQ(one.Source, two.Source);
        EXPECT_EQ(one.Source->GetType(), 1000253u);
        // At 5077 and above the source is the first parameter of the list itself. At 5076 it is a
        // separate object that both copies share, so the addresses differ and both sides are
        // false.
        EXPECT_EQ(one.Source == back.parameters.data[0].Get(), version >= 5077);
    }
}

TEST(FeatureParameterStreams, HeadersFollowTheTableAndTheVersion) {
    struct Row {
        const char* what;
        std::uint32_t version;
        bool table;
        std::vector<std::uint32_t> words;
    };
    // A single parameter without feature, then an array of one null feature.
    const Row rows[] = {{"table at 3051", 3051, true, {1000253, 0, 1000254, 1, 0}},
                        {"table at 3050", 3050, true, {0}},
                        {"no table", 8227, false, {0}}};
    // Traced for the table at 3051: type 1000253, 0 for its missing feature, type 1000254, count
    // 1, and 0 for the null feature. In the other two rows the headers and the count are left out,
    // the single writes nothing, and just the array's 0 remains.
    for (const Row& row : rows) {
        const ParameterPtr single(new RkFeatureParameterSingle());
        const ParameterPtr array(Array({FeaturePtr()}));
        const std::vector<std::uint8_t> bits = LegacyCsgBits(row.version, [&](RkSerialization& s) {
            RkFeatureTable table(nullptr);
            if (row.table) {
                SetFeatureWriteTable(s, &table);
            }
            single->Serialize(s);
            array->Serialize(s);
            SetFeatureWriteTable(s, nullptr);
            // An end mark: reading it right after the expected words proves that nothing else was
            // written in between.
            s.WriteUnsignedInteger(0xBEEF);
        });
        LegacyCsgReader reader(bits, row.version);
        for (const std::uint32_t word : row.words) {
            // Preset to a value no row expects, so a read that succeeds without storing anything
            // is noticed.
            std::uint32_t value = 0xDEAD;
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u) << row.what;
            EXPECT_EQ(value, word) << row.what;
        }
        std::uint32_t end = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(end), 1u) << row.what;
        EXPECT_EQ(end, 0xBEEFu) << row.what;
    }
    // Without a table a copy writes its source's features alone.
    const ParameterPtr source(Array({FeaturePtr(), FeaturePtr()}));
    const ParameterPtr copy(Copy(source.GetPointer(), Translation(1, 2, 3)));
    const std::vector<std::uint8_t> bits = LegacyCsgBits(8227, [&](RkSerialization& s) {
        copy->Serialize(s);
        s.WriteUnsignedInteger(0xBEEF);
    });
    LegacyCsgReader reader(bits, 8227);
    // One 0 for each null feature of the source, then the end mark. Neither the placement nor a
    // type or count of the source appears.
    for (const std::uint32_t word : {0u, 0u, 0xBEEFu}) {
        std::uint32_t value = 0xDEAD;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, word);
    }
}

TEST(FeatureParameterStreams, DamagedParametersFailWithAStatus) {
    using Writer = std::function<void(RkSerialization&)>;
    struct Row {
        const char* what;
        Writer write;
    };
    // The rows for copies spell out the form by hand: the type, a flag for a placement, then a
    // flag for a source. Each one present is followed by a flag that is 1 if the object follows in
    // full and 0 if an index follows.
    const auto copyHeader = [](RkSerialization& s) { s.WriteTypeId(1000255); };
    const Row rows[] = {
        {"type 0", [](RkSerialization& s) { s.WriteTypeId(0); }},
        {"not a parameter", [](RkSerialization& s) { s.WriteTypeId(1000251); }},
        {"a single holding a CSG node",
         [](RkSerialization& s) {
             s.WriteTypeId(1000253);
             s.WriteBoolean(1);
             RkCsgSelect node;
             // The flag before it announces a feature, but what follows is a well-formed node of
             // another class, which the parameter must refuse.
             node.Serialize(s);
         }},
        {"a negative source index",
         [&](RkSerialization& s) {
             copyHeader(s);
             s.WriteBoolean(0);
             s.WriteBoolean(1);
             s.WriteBoolean(0);
             s.WriteInteger(-1);
         }},
        {"a source index at the list's end",
         [&](RkSerialization& s) {
             copyHeader(s);
             s.WriteBoolean(0);
             s.WriteBoolean(1);
             s.WriteBoolean(0);
             // No parameter has been completed before this one, so even the first index, 0,
             // already lies past the end of the list.
             s.WriteInteger(0);
         }},
        {"a placement index at the list's end",
         [&](RkSerialization& s) {
             copyHeader(s);
             s.WriteBoolean(1);
             s.WriteBoolean(0);
             // The same boundary for placements: none has been read yet, so index 0 names nothing.
             s.WriteInteger(0);
         }},
        {"a placement of another type",
         [&](RkSerialization& s) {
             copyHeader(s);
             s.WriteBoolean(1);
             s.WriteBoolean(1);
             // The placement is announced as present and in full, but its type is not that of a
             // transformation.
             s.WriteTypeId(1000062);
         }},
        {"an inline source of type 0",
         [&](RkSerialization& s) {
             copyHeader(s);
             s.WriteBoolean(0);
             s.WriteBoolean(1);
             s.WriteBoolean(1);
             s.WriteTypeId(0);
         }},
        {"a huge array count",
         [](RkSerialization& s) {
             s.WriteTypeId(1000254);
             // Announces 1,073,741,824 elements with almost nothing behind them, so a reader that
             // makes room for the announced count up front would exceed the block limit checked
             // below.
             s.WriteUnsignedInteger(1u << 30);
             s.WriteTypeId(0);
         }},
    };
    // One version below the step at which headers appear without the full form, and one well above
    // it; damage must be reported the same way in both.
    for (const std::uint32_t version : {3050u, 8227u}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << version << " " << row.what);
            const std::vector<std::uint8_t> bits = LegacyCsgBits(version, [&](RkSerialization& s) {
                s.WriteUnsignedInteger(1);
                row.write(s);
            });
            // Created after the stream has been built, so that the memory used for writing does
            // not count.
            const palvex::test::LargestBlockWatch watch;
            ReadBack back;
            ReadAll(bits, version, back);
            EXPECT_EQ(back.answer, 0u);
            EXPECT_EQ(back.status, 1u);
            // The limit is 65,536 bytes for the largest single block, far below what the huge
            // array count would ask for, and it holds for every damaged row.
            EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
        }
    }
}

TEST(FeatureParameterStreams, SourcesNestOnlyUpToTheBound) {
    // One depth just under the bound, which must be read, and one 5 past it, which must be refused
    // with a status instead of recursing further.
    for (const std::uint32_t depth : {kMaxLegacyNesting - 1, kMaxLegacyNesting + 5}) {
        SCOPED_TRACE(depth);
        // Each copy carries the next in full.
        const std::vector<std::uint8_t> bits = LegacyCsgBits(8227, [&](RkSerialization& s) {
            s.WriteUnsignedInteger(1);
            for (std::uint32_t i = 0; i < depth; ++i) {
                // Each turn writes a copy without placement whose source follows in full, so the
                // next turn's parameter lies inside this one.
                s.WriteTypeId(1000255);
                s.WriteBoolean(0);
                s.WriteBoolean(1);
                s.WriteBoolean(1);
            }
            // A single parameter without a feature closes the chain, so the stream is complete at
            // both depths and the nesting alone decides the outcome.
            s.WriteTypeId(1000253);
            s.WriteBoolean(0);
        });
        ReadBack back;
        ReadAll(bits, 8227, back);
        const bool within = depth < kMaxLegacyNesting;
        EXPECT_EQ(back.answer, within ? 1u : 0u);
        EXPECT_EQ(back.status, within ? 0u : 1u);
    }
}

}  // namespace
