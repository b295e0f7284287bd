// Feature trees in the native format: the table layout inside an entity
// (shared features named by index, references by item position), the older
// self-contained layout, the version gates of both, and damaged input.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkPoint.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/RkFeatureFunctionsHandler.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/features/RkFeatureReference.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkNativeObjectFactory.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "serialization/legacy/RkFeatureModuleData.h"
#include "support/CountingAllocator.h"
#include "support/LegacyCsgStreams.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::LegacyCsgBits;
using palvex::test::LegacyCsgReader;
using palvex::test::LegacyCsgTarget;
using Bits = std::vector<std::uint8_t>;
using EntityPtr = RkgCountedPtr<RkOldFeatureBasedEntity>;
using FeaturePtr = RkgCountedPtr<RkFeature>;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

class NativeFeatureTreesTest : public palvex::test::SessionTest {};

constexpr std::uint32_t kGates[] = {3051, 3100, 3101, 3278, 3279, 4014, 4015, 5076, 5077, 6299, 6300, 8227};

ItemPtr Point(double x) { return ItemPtr(new RkPoint(Point3{x, 0, 0})); }

RkFeatureParameterSingle* Single(RkFeature* feature) {
    auto* parameter = new RkFeatureParameterSingle();
    parameter->Feature = feature;
    return parameter;
}

RkFeatureParameterArray* Array(std::initializer_list<RkFeature*> features) {
    auto* parameter = new RkFeatureParameterArray();
    for (RkFeature* feature : features) {
        parameter->Features.Append(FeaturePtr(feature));
    }
    return parameter;
}

void AddResult(RkFeature& feature, const ItemPtr& item) {
    ASSERT_NE(feature.AddResultReference(new RkFeatureReferenceGeometry(item)), 0xFFFFFFFFu);
}

void AddItem(RkFeature& feature, const ItemPtr& item) {
    ASSERT_NE(feature.AddItemReference(new RkFeatureReferenceGeometry(item)), 0xFFFFFFFFu);
}

// The default geometry (an unsupported primitive with an empty text) does not
// write the same bytes after a read below 5000, whatever holds it: the
// samples' nodes carry none, or a block.
RkFeature* Plain(RkFeature* feature) {
    feature->AdoptGeometry(nullptr);
    return feature;
}

RkFeature* Named(RkFeature* feature, const char16_t* name) {
    Plain(feature)->Names.Append(RkString(name));
    return feature;
}

// An entity with two results, one reference item and one tree: a group over
// an extrusion (result 0, item reference 0), a curve node (result 1, the same
// item reference) and four atoms; the extrusion is a child of the group and
// of the curve node.
struct Sample {
    Sample() {
        entity->AddResultItem(Point(1), nullptr);
        entity->AddResultItem(Point(2), nullptr);
        entity->AddReferenceItem(Point(3), nullptr);
        const ItemPtr result0 = entity->ResultItems().data[0];
        const ItemPtr result1 = entity->ResultItems().data[1];
        const ItemPtr reference0 = entity->ReferenceItems().data[0];

        extrusion = Named(new RkFeature(), u"Extrude");
        extrusion->Flags = 0x81;
        AddResult(*extrusion, result0);
        AddItem(*extrusion, reference0);
        curve = Named(new RkFeatureCurve(), u"Axis");
        AddItem(*curve, reference0);
        AddResult(*curve, result1);
        curve->AddParameter(Single(extrusion));
        auto* count = static_cast<RkFeatureAtomInt*>(Plain(new RkFeatureAtomInt()));
        count->Value = -5;
        auto* depth = static_cast<RkFeatureAtomDouble*>(Plain(new RkFeatureAtomDouble()));
        depth->Value = 12.5;
        auto* label = static_cast<RkFeatureAtomString*>(Plain(new RkFeatureAtomString()));
        label->Value = u"pad";
        auto* side = static_cast<RkFeatureAtomEnum*>(Plain(new RkFeatureAtomEnum()));
        side->Value = 3;
        root = Named(new RkFeatureGroup(), u"Body");
        root->Names.Append(RkString(u"second name"));
        root->AddParameter(Array({extrusion, curve}));
        root->AddParameter(Array({count, depth, label, side}));
        auto* block = new RkBlock();
        root->SetGeometry(block);
        delete block;
        auto* parameter = Single(root);
        EXPECT_NE(entity->AddFeature(parameter), 0xFFFFFFFFu);
    }
    EntityPtr entity{new RkOldFeatureBasedEntity()};
    RkFeature* extrusion = nullptr;
    RkFeature* curve = nullptr;
    RkFeature* root = nullptr;
};

Bits Written(std::uint32_t version, RkStep& object, std::uint32_t* status = nullptr) {
    return LegacyCsgBits(version, [&](RkSerialization& s) { object.Serialize(s); }, status);
}

struct Read {
    std::uint32_t answer = 0;
    RkgCountedPtr<RkgCountedObjectWithType> object;
    std::uint32_t status = 0;

    RkOldFeatureBasedEntity* Entity() const {
        return object && object->IsOfType(kRkOldFeatureBasedEntityType)
                   ? static_cast<RkOldFeatureBasedEntity*>(object.GetPointer())
                   : nullptr;
    }
};

Read ReadBack(const Bits& bits, std::uint32_t version) {
    LegacyCsgReader reader(bits, version);
    Read read;
    // The record itself, not the results it stands for.
    read.answer = palvex::detail::CreateObjectFromTypeIdAs(reader.stream, read.object, false);
    read.status = reader.Status();
    return read;
}

// The tree root an entity's first parameter holds.
RkFeature* Root(const RkOldFeatureBasedEntity& entity) {
    std::uint32_t count = 0;
    const RkFeatureParameter* parameter =
        entity.FeatureParameters().size != 0 ? entity.FeatureParameters().data[0].Get() : nullptr;
    const FeaturePtr* features = parameter != nullptr ? parameter->GetFeatures(count) : nullptr;
    return count != 0 ? features[0].GetPointer() : nullptr;
}

// The i-th child feature of a feature's p-th parameter.
RkFeature* Child(const RkFeature& feature, std::uint32_t p, std::uint32_t i) {
    if (p >= feature.Parameters.size || feature.Parameters.data[p].Get() == nullptr) {
        return nullptr;
    }
    std::uint32_t count = 0;
    const FeaturePtr* features = feature.Parameters.data[p]->GetFeatures(count);
    return i < count ? features[i].GetPointer() : nullptr;
}

bool HasName(const RkFeature& feature, std::uint32_t i, const char16_t* name) {
    return i < feature.Names.size && feature.Names.data[i] == RkString(name);
}

}  // namespace

// Every gate of the table layout: the tree, its sharing, values, flags and
// references come back, and what was read writes the same bytes again.
TEST_F(NativeFeatureTreesTest, TreesTravelInsideAnEntityAtEveryGate) {
    for (const std::uint32_t version : kGates) {
        SCOPED_TRACE(version);
        Sample sample;
        std::uint32_t status = 0;
        const Bits bits = Written(version, *sample.entity, &status);
        ASSERT_EQ(status, 0u);
        const Read read = ReadBack(bits, version);
        ASSERT_EQ(read.answer, 1u);
        ASSERT_EQ(read.status, 0u);
        const RkOldFeatureBasedEntity* entity = read.Entity();
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(Written(version, *read.Entity()), bits);

        const RkFeature* root = Root(*entity);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetType(), 1000270u);
        EXPECT_TRUE(HasName(*root, 0, u"Body"));
        EXPECT_TRUE(HasName(*root, 1, u"second name"));
        ASSERT_NE(root->GetGeometry(), nullptr);
        EXPECT_TRUE(root->GetGeometry()->IsOfType(RkBlock().GetType()));
        RkFeature* extrusion = Child(*root, 0, 0);
        RkFeature* curve = Child(*root, 0, 1);
        ASSERT_NE(extrusion, nullptr);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->GetType(), 1000290u);
        // One object for both parents, as before the write.
        EXPECT_EQ(Child(*curve, 0, 0), extrusion);
        EXPECT_TRUE(HasName(*extrusion, 0, u"Extrude"));
        // Below 4015 only bit 0 of the flags travels.
        EXPECT_EQ(extrusion->Flags, version >= 4015 ? 0x81 : 0x01);

        // References name the read entity's own items.
        ItemPtr item;
        EXPECT_EQ(extrusion->GetResultReferenceItem(item, 0).GetPointer(), entity->ResultItems().data[0].GetPointer());
        EXPECT_EQ(extrusion->GetItemReferenceItem(item, 0).GetPointer(),
                  entity->ReferenceItems().data[0].GetPointer());
        EXPECT_EQ(curve->GetItemReferenceItem(item, 0).GetPointer(),
                  entity->ReferenceItems().data[0].GetPointer());
        EXPECT_EQ(curve->GetResultReferenceItem(item, 0).GetPointer(), entity->ResultItems().data[1].GetPointer());
        EXPECT_EQ(entity->ResultItems().size, 2u);
        EXPECT_EQ(entity->ReferenceItems().size, 1u);

        const auto* count = dynamic_cast<const RkFeatureAtomInt*>(Child(*root, 1, 0));
        const auto* depth = dynamic_cast<const RkFeatureAtomDouble*>(Child(*root, 1, 1));
        const auto* label = dynamic_cast<const RkFeatureAtomString*>(Child(*root, 1, 2));
        const auto* side = dynamic_cast<const RkFeatureAtomEnum*>(Child(*root, 1, 3));
        ASSERT_NE(count, nullptr);
        ASSERT_NE(depth, nullptr);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(count->GetType(), 1000276u);
        EXPECT_EQ(count->Value, -5);
        EXPECT_EQ(depth->Value, 12.5);
        EXPECT_TRUE(label->Value == RkString(u"pad"));
        EXPECT_EQ(side->Value, 3);
    }
}

// Below 3051 an entity's features take the older layout: every occurrence in
// full (sharing is not kept), results by the write index of the entity's
// items, the first item reference in full; the reader resolves both against
// the entity's own items.
TEST_F(NativeFeatureTreesTest, BelowTheTableLayoutAnEntityKeepsItsTreeByValue) {
    const std::uint32_t version = 3050;
    Sample sample;
    RkSerializationWriteContext context(version);
    sample.entity->PrepareSerialize(context);
    context.EntityTable().PrepareIndices();
    std::uint32_t status = 0;
    const Bits bits = LegacyCsgBits(LegacyCsgTarget{version, &context, nullptr},
                                    [&](RkSerialization& s) { sample.entity->Serialize(s); }, &status);
    ASSERT_EQ(status, 0u);
    LegacyCsgReader reader(bits, version);
    reader.context.EntityTable().KeepEntities = 1;
    RkgCountedPtr<RkgCountedObjectWithType> object;
    ASSERT_EQ(palvex::detail::CreateObjectFromTypeIdAs(reader.stream, object, false), 1u);
    ASSERT_EQ(reader.Status(), 0u);
    const auto* entity = dynamic_cast<const RkOldFeatureBasedEntity*>(object.GetPointer());
    ASSERT_NE(entity, nullptr);
    const RkFeature* root = Root(*entity);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(HasName(*root, 0, u"Body"));
    // Each child in a single parameter of its own: two pads, the curve and
    // the four atoms.
    ASSERT_EQ(root->Parameters.size, 6u);
    const RkFeature* extrusion = Child(*root, 0, 0);
    const RkFeature* curve = Child(*root, 1, 0);
    ASSERT_NE(extrusion, nullptr);
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(Child(*curve, 0, 0), nullptr);
    EXPECT_NE(Child(*curve, 0, 0), extrusion);
    EXPECT_TRUE(HasName(*Child(*curve, 0, 0), 0, u"Extrude"));
    const auto* count = dynamic_cast<const RkFeatureAtomInt*>(Child(*root, 2, 0));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Value, -5);
    ItemPtr item;
    EXPECT_EQ(extrusion->GetResultReferenceItem(item, 0).GetPointer(), entity->ResultItems().data[0].GetPointer());
    EXPECT_EQ(curve->GetResultReferenceItem(item, 0).GetPointer(), entity->ResultItems().data[1].GetPointer());
    EXPECT_EQ(entity->ResultItems().size, 2u);
    // The item read in full is an item of the entity: its reference items
    // gain it (the layout's limit).
    ASSERT_TRUE(extrusion->GetItemReferenceItem(item, 0));
    EXPECT_GE(entity->ReferenceItems().Find(item), 0);
    EXPECT_EQ(const_cast<RkFeature*>(root)->CheckValidity(*entity), 0u);
}

namespace {

// A feature written or read on its own inside the table of an entity that
// has items: the layout an entity's features take.
struct TableOwner {
    TableOwner() {
        entity->AddResultItem(Point(1), nullptr);
        entity->AddReferenceItem(Point(3), nullptr);
    }
    EntityPtr entity{new RkOldFeatureBasedEntity()};
};

Bits InTable(std::uint32_t version, TableOwner& owner, const std::function<void(RkSerialization&)>& write,
             std::uint32_t* status = nullptr) {
    return LegacyCsgBits(version, [&](RkSerialization& s) {
        RkFeatureTable table(owner.entity.GetPointer());
        SetFeatureWriteTable(s, &table);
        write(s);
        SetFeatureWriteTable(s, nullptr);
    }, status);
}

// What the factory reads from `bits` inside such a table: the answer, the
// objects read one after another, the status.
struct TableRead {
    std::uint32_t answer = 1;
    std::vector<RkgCountedPtr<RkStep>> objects;
    std::uint32_t status = 0;
};

TableRead ReadInTable(const Bits& bits, std::uint32_t version, TableOwner* owner, std::size_t count = 1) {
    LegacyCsgReader reader(bits, version);
    RkFeatureTable table(owner != nullptr ? owner->entity.GetPointer() : nullptr);
    TableRead read;
    {
        const FeatureReadTableScope scope(reader.stream, owner != nullptr ? &table : nullptr);
        for (std::size_t i = 0; i < count && read.answer == 1; ++i) {
            RkStep* object = nullptr;
            read.answer = CreateCsgObjectFromTypeId(reader.stream, object);
            read.objects.emplace_back(object);
        }
    }
    read.status = reader.Status();
    return read;
}

// The start of a feature record as the stream lays it down: type id, the
// back-reference flag where the table layout has one, the step part, the
// flags in the version's form and the names count.
void WriteHead(RkSerialization& s, std::uint32_t type, bool tableLayout, std::int32_t names = 0) {
    s.WriteTypeId(type);
    if (tableLayout) {
        s.WriteBoolean(0);
    }
    RkStep().SerializeStepData(s);
    if (s.GetVersion() >= 4015) {
        s.WriteCharacter(1);
    } else {
        s.WriteCharacter(1);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
        if (s.GetVersion() < 3101) {
            s.WriteBoolean(0);
        }
    }
    s.WriteInteger(names);
}

// A feature with nothing: no geometry, no handler, no children.
RkFeature* Bare() {
    auto* feature = new RkFeature();
    feature->AdoptGeometry(nullptr);
    feature->FunctionsHandler = nullptr;
    return feature;
}

}  // namespace

// The flags take the CSG operand header below 4015 (one more flag below
// 3101); a bare feature then has nothing but empty blocks, and reads back.
TEST_F(NativeFeatureTreesTest, TheFlagsTakeTheOperandHeaderBelow4015) {
    for (const std::uint32_t version : {3100u, 3101u, 4014u, 4015u}) {
        SCOPED_TRACE(version);
        TableOwner owner;
        const FeaturePtr feature(Bare());
        feature->Flags = 0x41;
        const Bits expected = InTable(version, owner, [&](RkSerialization& s) {
            s.WriteTypeId(1000251);
            s.WriteBoolean(0);
            RkStep().SerializeStepData(s);
            if (version >= 4015) {
                s.WriteCharacter(0x41);
            } else {
                s.WriteCharacter(1);
                s.WriteUnsignedInteger(0);
                s.WriteBoolean(0);
                if (version < 3101) {
                    s.WriteBoolean(0);
                }
            }
            s.WriteInteger(0);   // names
            s.WriteInteger(0);   // index
            s.WriteInteger(0);   // parameters
            s.WriteBoolean(0);   // geometry
            s.WriteBoolean(0);   // handler
            if (version < 4015) {
                s.WriteBoolean(0);
                s.WriteBoolean(0);
            } else {
                s.WriteUnsignedInteger(0);
                s.WriteUnsignedInteger(0);
            }
            s.WriteBoolean(0);   // an empty module chain
        });
        EXPECT_EQ(InTable(version, owner, [&](RkSerialization& s) { feature->Serialize(s); }), expected);
        const TableRead read = ReadInTable(expected, version, &owner);
        ASSERT_EQ(read.answer, 1u);
        EXPECT_EQ(read.status, 0u);
        const auto* back = dynamic_cast<const RkFeature*>(read.objects[0].GetPointer());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Flags, version >= 4015 ? 0x41 : 0x01);
        EXPECT_EQ(back->GetGeometry(), nullptr);
    }
}

// A feature written before in the same table is its type id, 1 and its
// index, and reads back as the very object read first.
TEST_F(NativeFeatureTreesTest, AFeatureWrittenBeforeIsItsIndex) {
    for (const std::uint32_t version : {3051u, 6300u}) {
        SCOPED_TRACE(version);
        TableOwner owner;
        const FeaturePtr first(Bare());
        const FeaturePtr shared(Bare());
        const Bits twice = InTable(version, owner, [&](RkSerialization& s) {
            first->Serialize(s);
            shared->Serialize(s);
            shared->Serialize(s);
        });
        const Bits expected = InTable(version, owner, [&](RkSerialization& s) {
            first->Serialize(s);
            shared->Serialize(s);
            s.WriteTypeId(1000251);
            s.WriteBoolean(1);
            s.WriteInteger(1);
        });
        EXPECT_EQ(twice, expected);
        const TableRead read = ReadInTable(twice, version, &owner, 3);
        ASSERT_EQ(read.answer, 1u);
        EXPECT_EQ(read.status, 0u);
        EXPECT_NE(read.objects[0].GetPointer(), read.objects[1].GetPointer());
        EXPECT_EQ(read.objects[1].GetPointer(), read.objects[2].GetPointer());
    }
}

// Atoms write the feature's content, then their value; an enumerated atom
// as an integer one, under its own id.
TEST_F(NativeFeatureTreesTest, AtomsWriteTheirValueAfterTheFeatureContent) {
    struct Row {
        std::uint32_t type;
        std::function<RkFeature*()> make;
        std::function<void(RkSerialization&)> value;
    };
    const Row rows[] = {
        {1000276, [] { auto* a = new RkFeatureAtomInt(); a->Value = -5; return a; },
         [](RkSerialization& s) { s.WriteInteger(-5); }},
        {1000279, [] { auto* a = new RkFeatureAtomEnum(); a->Value = -5; return a; },
         [](RkSerialization& s) { s.WriteInteger(-5); }},
        {1000277, [] { auto* a = new RkFeatureAtomDouble(); a->Value = 0.25; return a; },
         [](RkSerialization& s) { s.WriteDouble(0.25); }},
        {1000278, [] { auto* a = new RkFeatureAtomString(); a->Value = u"depth"; return a; },
         [](RkSerialization& s) { s.WriteString(RkString(u"depth")); }},
        // The two classes the factory had no form for travel too.
        {1000275, [] { return new RkFeatureAtom(); }, [](RkSerialization&) {}},
        {1000289, [] { return new RkFeatureReference(); }, [](RkSerialization&) {}},
    };
    for (const std::uint32_t version : {3050u, 8227u}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << version << " " << row.type);
            TableOwner owner;
            const FeaturePtr atom(Plain(row.make()));
            const FeaturePtr plain(Plain(new RkFeature()));
            const Bits bits = InTable(version, owner, [&](RkSerialization& s) { atom->Serialize(s); });
            const Bits expected = InTable(version, owner, [&](RkSerialization& s) {
                s.WriteTypeId(row.type);
                plain->SerializeData(s);
                row.value(s);
            });
            EXPECT_EQ(bits, expected);
            const TableRead read = ReadInTable(bits, version, &owner);
            ASSERT_EQ(read.answer, 1u);
            ASSERT_EQ(read.status, 0u);
            ASSERT_TRUE(read.objects[0]);
            EXPECT_EQ(read.objects[0]->GetType(), row.type);
            EXPECT_EQ(InTable(version, owner, [&](RkSerialization& s) { read.objects[0]->Serialize(s); }), bits);
        }
    }
}

// From 4015 a reference to a solid carries its face indices: [2, 5] reads
// back as a face reference; an item in neither list travels in full; an
// entity's result named as an item reference is named by position.
TEST_F(NativeFeatureTreesTest, FaceIndicesAndUnlistedItemsTravelWithTheReference) {
    TableOwner owner;
    const ItemPtr model(new RkBrepModel());
    owner.entity->AddResultItem(model, nullptr);
    const ItemPtr loose = Point(9);
    const FeaturePtr feature(Bare());
    auto* reference = new RkFeatureReferenceGeometry(model);
    reference->TopologyReference.Indices().Append(2);
    reference->TopologyReference.Indices().Append(5);
    reference->TopologyReference.SetItemKind(kRkFaceType);
    ASSERT_EQ(feature->AddResultReference(reference), 0u);
    AddItem(*feature, loose);
    AddItem(*feature, owner.entity->ResultItems().data[0]);
    const Bits bits = InTable(8227, owner, [&](RkSerialization& s) { feature->Serialize(s); });
    const TableRead read = ReadInTable(bits, 8227, &owner);
    ASSERT_EQ(read.answer, 1u);
    ASSERT_EQ(read.status, 0u);
    const auto* back = dynamic_cast<const RkFeature*>(read.objects[0].GetPointer());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->ResultReferences.size, 1u);
    const RkFeatureReferenceGeometry& face = *back->ResultReferences.data[0];
    EXPECT_EQ(face.TopologyReference.GetItemKind(), kRkFaceType);
    ASSERT_EQ(face.TopologyReference.Indices().size, 2u);
    EXPECT_EQ(face.TopologyReference.Indices().data[0], 2u);
    EXPECT_EQ(face.TopologyReference.Indices().data[1], 5u);
    EXPECT_EQ(face.Item.GetPointer(), model.GetPointer());
    ASSERT_EQ(back->ItemReferences.size, 2u);
    EXPECT_TRUE(back->ItemReferences.data[0]->Item && back->ItemReferences.data[0]->Item->IsOfType(kRkPointType));
    EXPECT_NE(back->ItemReferences.data[0]->Item.GetPointer(), loose.GetPointer());
    // An entity's result named as an item reference is named by position.
    EXPECT_EQ(back->ItemReferences.data[1]->Item.GetPointer(), owner.entity->ResultItems().data[0].GetPointer());
}

// A representation item as geometry: in full below 6300, its type id alone
// from 6300 (read back as the default geometry); an operand in full always.
TEST_F(NativeFeatureTreesTest, ItemGeometryIsItsTypeIdFrom6300) {
    for (const std::uint32_t version : {6299u, 6300u}) {
        for (const bool operand : {false, true}) {
            SCOPED_TRACE(testing::Message() << version << (operand ? " operand" : " item"));
            TableOwner owner;
            const FeaturePtr feature(new RkFeature());
            if (operand) {
                auto* block = new RkBlock();
                feature->AdoptGeometry(block);
            } else {
                const ItemPtr point = Point(4);
                feature->SetGeometry(point.GetPointer());
            }
            const Bits bits = InTable(version, owner, [&](RkSerialization& s) { feature->Serialize(s); });
            const TableRead read = ReadInTable(bits, version, &owner);
            ASSERT_EQ(read.answer, 1u);
            ASSERT_EQ(read.status, 0u);
            const auto* back = dynamic_cast<const RkFeature*>(read.objects[0].GetPointer());
            ASSERT_NE(back, nullptr);
            ASSERT_NE(back->GetGeometry(), nullptr);
            const bool kept = operand || version < 6300;
            EXPECT_EQ(back->GetGeometry()->GetType(),
                      kept ? feature->GetGeometry()->GetType() : RkFeature().GetGeometry()->GetType());
        }
    }
}

// Without a table (a feature-based solid's features, a B-rep model's
// feature elements) the older layout keeps the first item reference in full
// and the first result reference by the write index of its item, written
// before in the same file; the reader makes them the feature's references.
TEST_F(NativeFeatureTreesTest, AFeatureOutsideATableKeepsItsFirstReferences) {
    for (const std::uint32_t version : {3050u, 5077u}) {
        SCOPED_TRACE(version);
        const ItemPtr result = Point(5);
        const FeaturePtr feature(Named(new RkFeature(), u"Pad"));
        AddResult(*feature, result);
        AddItem(*feature, Point(7));
        feature->AddParameter(Single(Named(new RkFeatureAtomInt(), u"child")));

        RkSerializationWriteContext context(version);
        result->PrepareSerialize(context);
        context.PrepareFeature(feature.GetPointer());
        context.EntityTable().PrepareIndices();
        std::uint32_t status = 0;
        const Bits bits = LegacyCsgBits(LegacyCsgTarget{version, &context, nullptr},
                                        [&](RkSerialization& s) {
                                            result->Serialize(s);
                                            feature->Serialize(s);
                                        },
                                        &status);
        ASSERT_EQ(status, 0u);

        LegacyCsgReader reader(bits, version);
        reader.context.EntityTable().KeepEntities = 1;
        RkgCountedPtr<RkgCountedObjectWithType> item;
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream, item), 1u);
        RkStep* object = nullptr;
        ASSERT_EQ(CreateCsgObjectFromTypeId(reader.stream, object), 1u);
        const RkgCountedPtr<RkStep> held(object);
        ASSERT_EQ(reader.Status(), 0u);
        const auto* read = dynamic_cast<const RkFeature*>(object);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(HasName(*read, 0, u"Pad"));
        ASSERT_NE(Child(*read, 0, 0), nullptr);
        EXPECT_TRUE(HasName(*Child(*read, 0, 0), 0, u"child"));
        ItemPtr named;
        EXPECT_EQ(read->GetResultReferenceItem(named, 0).GetPointer(), item.GetPointer());
        ASSERT_TRUE(read->GetItemReferenceItem(named, 0));
        EXPECT_TRUE(named->IsOfType(kRkPointType));

        // Without the result's write index the write fails visibly.
        std::uint32_t unprepared = 0;
        Written(8227, *feature, &unprepared);
        EXPECT_EQ(unprepared, 1u);
    }
}

// Damaged trees fail with status 1 and hand over nothing that leaks; a
// count of 2^30 allocates no large block; a stream that makes a feature its
// own descendant fails instead of recursing.
TEST_F(NativeFeatureTreesTest, DamagedTreesFailWithStatusOne) {
    struct Case {
        const char* name;
        std::uint32_t version;
        bool table;
        std::function<void(RkSerialization&)> write;
    };
    // After the head: index, parameter count, empty geometry and handler.
    const auto tableBody = [](RkSerialization& s, std::int32_t index, std::int32_t parameters) {
        s.WriteInteger(index);
        s.WriteInteger(parameters);
    };
    const auto emptyBlocks = [](RkSerialization& s) {
        s.WriteBoolean(0);
        s.WriteBoolean(0);
    };
    const Case cases[] = {
        {"negative names count", 8227, true, [](RkSerialization& s) { WriteHead(s, 1000251, true, -1); }},
        {"2^30 names", 8227, true, [](RkSerialization& s) { WriteHead(s, 1000251, true, 1 << 30); }},
        {"negative index", 8227, true,
         [&](RkSerialization& s) {
             WriteHead(s, 1000251, true);
             tableBody(s, -3, 0);
         }},
        {"negative parameter count", 8227, true,
         [&](RkSerialization& s) {
             WriteHead(s, 1000251, true);
             tableBody(s, 0, -1);
         }},
        {"2^30 parameters", 8227, true,
         [&](RkSerialization& s) {
             WriteHead(s, 1000251, true);
             tableBody(s, 0, 1 << 30);
         }},
        {"result position past the entity's", 8227, true,
         [&](RkSerialization& s) {
             WriteHead(s, 1000251, true);
             tableBody(s, 0, 0);
             emptyBlocks(s);
             s.WriteUnsignedInteger(1);
             s.WriteBoolean(0);
             s.WriteInteger(1);
         }},
        {"result position -2", 8227, true,
         [&](RkSerialization& s) {
             WriteHead(s, 1000251, true);
             tableBody(s, 0, 0);
             emptyBlocks(s);
             s.WriteUnsignedInteger(1);
             s.WriteBoolean(0);
             s.WriteInteger(-2);
         }},
        {"listed reference past the entity's", 8227, true,
         [&](RkSerialization& s) {
             WriteHead(s, 1000251, true);
             tableBody(s, 0, 0);
             emptyBlocks(s);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(1);
             s.WriteBoolean(0);
             s.WriteBoolean(1);
             s.WriteInteger(1);
         }},
        {"2^30 face indices", 8227, true,
         [&](RkSerialization& s) {
             WriteHead(s, 1000251, true);
             tableBody(s, 0, 0);
             emptyBlocks(s);
             s.WriteUnsignedInteger(1);
             s.WriteBoolean(1);
             s.WriteUnsignedInteger(1u << 30);
         }},
        {"old result index outside the old results", 4014, true,
         [&](RkSerialization& s) {
             WriteHead(s, 1000251, true);
             tableBody(s, 0, 0);
             emptyBlocks(s);
             s.WriteBoolean(1);
             s.WriteInteger(3);
         }},
        {"a parameter of type 0", 8227, true,
         [&](RkSerialization& s) {
             WriteHead(s, 1000251, true);
             tableBody(s, 0, 1);
             s.WriteTypeId(0);
         }},
        {"a descendant naming its parent", 8227, true,
         [&](RkSerialization& s) {
             WriteHead(s, 1000251, true);
             tableBody(s, 0, 1);
             s.WriteTypeId(1000253);
             s.WriteBoolean(1);
             s.WriteTypeId(1000251);
             s.WriteBoolean(1);
             s.WriteInteger(0);
         }},
        {"operand header placement of another type", 4014, true,
         [](RkSerialization& s) {
             s.WriteTypeId(1000251);
             s.WriteBoolean(0);
             RkStep().SerializeStepData(s);
             s.WriteCharacter(1);
             s.WriteUnsignedInteger(0);
             s.WriteBoolean(1);
             s.WriteTypeId(1000051);
         }},
        {"negative child total", 3050, false,
         [](RkSerialization& s) {
             WriteHead(s, 1000251, false);
             s.WriteBoolean(0);
             s.WriteInteger(-4);
         }},
        {"2^30 children", 3050, false,
         [](RkSerialization& s) {
             WriteHead(s, 1000251, false);
             s.WriteBoolean(0);
             s.WriteInteger(1 << 30);
         }},
        {"result without a write index", 5077, false,
         [emptyBlocks](RkSerialization& s) {
             WriteHead(s, 1000251, false);
             s.WriteBoolean(0);
             s.WriteInteger(0);
             emptyBlocks(s);
             s.WriteBoolean(1);
             s.WriteUnsignedInteger(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableOwner owner;
        const Bits bits = InTable(c.version, owner, [&](RkSerialization& s) {
            if (!c.table) {
                SetFeatureWriteTable(s, nullptr);
            }
            c.write(s);
        });
        const palvex::test::LargestBlockWatch watch;
        const TableRead read = ReadInTable(bits, c.version, c.table ? &owner : nullptr);
        EXPECT_EQ(read.answer, 0u);
        EXPECT_EQ(read.status, 1u);
        EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
    }
}

// A chain of features deeper than readers take: the read fails at the bound
// (no stack exhausted), and a tree closed into a ring fails its write.
TEST_F(NativeFeatureTreesTest, NestingIsBounded) {
    for (const std::uint32_t version : {3050u, 8227u}) {
        SCOPED_TRACE(version);
        TableOwner owner;
        const Bits bits = InTable(version, owner, [&](RkSerialization& s) {
            const bool table = version >= 3051;
            for (std::uint32_t i = 0; i <= kMaxLegacyNesting; ++i) {
                WriteHead(s, 1000251, table);
                if (table) {
                    s.WriteInteger(static_cast<std::int32_t>(i));
                    s.WriteInteger(1);
                    s.WriteTypeId(1000253);
                    s.WriteBoolean(1);
                } else {
                    s.WriteBoolean(0);
                    s.WriteInteger(1);
                }
            }
        });
        const TableRead read = ReadInTable(bits, version, &owner);
        EXPECT_EQ(read.answer, 0u);
        EXPECT_EQ(read.status, 1u);
    }
    for (const bool inTable : {false, true}) {
        SCOPED_TRACE(inTable);
        const FeaturePtr ring(Bare());
        const FeaturePtr inner(Bare());
        ring->AddParameter(Single(inner.GetPointer()));
        inner->AddParameter(Single(ring.GetPointer()));
        std::uint32_t status = 0;
        TableOwner owner;
        // In a table the ring is cut by the index of the feature written
        // first; without one it has no end, and the write fails.
        InTable(8227, owner, [&](RkSerialization& s) {
            if (!inTable) {
                SetFeatureWriteTable(s, nullptr);
            }
            ring->Serialize(s);
        }, &status);
        EXPECT_EQ(status, inTable ? 0u : 1u);
        // Break the ring so both go.
        inner->Parameters.data[0]->RemoveFeatureBasedEntity(inner.GetPointer());
        static_cast<RkFeatureParameterSingle*>(inner->Parameters.data[0].Get())->Feature = nullptr;
    }
}

// The record buffer: a new pointer frees an owned buffer first; adopting
// makes the record the owner; the count is taken every time.
TEST_F(NativeFeatureTreesTest, TheModuleDataBufferFreesOnlyWhatItOwns) {
    FeatureModuleBlock record;
    std::uint8_t kept[4] = {1, 2, 3, 4};
    SetModuleData(&record, kept, 4);
    EXPECT_EQ(record.Data, kept);
    EXPECT_EQ(record.Size, 4u);
    EXPECT_EQ(record.OwnsData, 0);
    SetModuleData(&record, kept, 2);
    EXPECT_EQ(record.Size, 2u);
    auto* owned = new std::uint8_t[8]();
    AdoptModuleData(&record, owned, 8);
    EXPECT_EQ(record.Data, owned);
    EXPECT_EQ(record.OwnsData, 1);
    // The owned buffer goes (LeakSanitizer sees it otherwise).
    auto* next = new std::uint8_t[3]();
    AdoptModuleData(&record, next, 3);
    EXPECT_EQ(record.Data, next);
    EXPECT_EQ(record.Size, 3u);
    AdoptModuleData(&record, next, 1);
    EXPECT_EQ(record.Size, 1u);
    EXPECT_EQ(record.OwnsData, 1);
    SetModuleData(&record, kept, 4);
    EXPECT_EQ(record.OwnsData, 0);
    SetModuleData(nullptr, kept, 4);
}
