/*
 * Exercises the collection of references to the faces and edges of B-reps, either through a part,
 * through one entity of it or through an occurrence. Each test builds small topology, marks it
 * with persistent identifiers and wraps it in a model; the collector then fills a reference list
 * and a map from identifier to reference, which are checked against each other. When the B-rep has
 * no faces, the identifiers come from the face records of the model's tessellation instead. The
 * list and map are often passed again to a further call, so the tests also rely on each call
 * replacing what the previous one left.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "geometry/RkBrepModel.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "support/TopologyBuilders.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "meshgeometry/TopoReferences.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"

namespace {

using namespace palvex::test;

// The record is allocated here and handed over as a raw pointer, so the item must keep it; nothing
// in the tests deletes it. The item is passed back by reference.
template <class Item>
Item& WithIdentifier(Item& item, std::uint32_t identifier) {
    auto* record = new RkSpecificBaseData;
    record->Identifiers().CadPersistentIdentifier = identifier;
    item.SetSpecificBaseData(record);
    return item;
}

// Zero stands for no identifier: such a face gets no base data record at all, rather than a record
// holding zero.
FacePtr IdentifiedFace(std::uint32_t identifier) {
    FacePtr face = Face(Plane().GetPointer());
    if (identifier != 0) {
        WithIdentifier(*face, identifier);
    }
    return face;
}

// An own-format tessellation whose face records carry identifiers.
class RecordTessellation : public RkAnyTessData {
public:
    explicit RecordTessellation(std::initializer_list<std::uint32_t> identifiers) {
        for (std::uint32_t identifier : identifiers) {
            RkAnySolidFaceTessData record;
            // The collector's results are compared with this word, so it is the slot the
            // identifier is read from. A zero is stored like the others, which leaves a record
            // that has a position but no identifier.
            record.carriedWords[1] = identifier;
            records.push_back(record);
        }
    }
    // The pointer goes straight into the vector, so it stays good only while the tessellation
    // lives and its records are not added to or removed.
    const RkAnySolidFaceTessData* GetFaceRecords(std::uint32_t& count) const override {
        count = static_cast<std::uint32_t>(records.size());
        return records.data();
    }

    std::vector<RkAnySolidFaceTessData> records;
};

RkgCountedPtr<RkBrepModel> ModelOf(const BrepPtr& data) {
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
    // A non-fatal check, because ASSERT macros need a function returning void. After a failure the
    // model is still returned, and the caller's own checks run on it.
    EXPECT_EQ(model->SetBrepData(data), 0u);
    return model;
}

// The map stores addresses as plain integers. An absent identifier gives null, so comparing with
// an expected reference fails cleanly instead of following a stray value.
RkReferenceOnTopoItem* Mapped(const RkMapPtrToPtr& map, std::uint32_t identifier) {
    std::uintptr_t value = 0;
    return map.Lookup(identifier, value) ? reinterpret_cast<RkReferenceOnTopoItem*>(value) : nullptr;
}

// A reference and a map entry left from an earlier call.
void Prefill(RkTopoReferenceList& references, RkMapPtrToPtr& map) {
    references.Append(RkgCountedPtr<RkReferenceOnTopoItem>(new RkReferenceOnTopoItem));
    // The value 1 is not the address of a reference, so this entry may be counted but not
    // followed. No entity in these tests has identifier 77, so a surviving entry would make the
    // map one larger than expected.
    map[77] = 1;
}

}  // namespace

TEST(CollectTopoReferences, PartWalkKeepsRepeatsEntityWalkDropsThem) {
    ContextPtr context(new RkTopoContext);
    FacePtr first = IdentifiedFace(5);
    // The face without an identifier sits between named ones, to show that it yields no reference
    // yet still uses up index 1.
    FacePtr unnamed = IdentifiedFace(0);
    FacePtr second = IdentifiedFace(5);
    FacePtr third = IdentifiedFace(9);
    BrepPtr data = Brep(context, {first, unnamed, second, third});
    RkgCountedPtr<RkBrepModel> model = ModelOf(data);
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    part->AddRepresentationItem(model, false);

    RkTopoReferenceList references;
    RkMapPtrToPtr map;
    Prefill(references, map);
    // A null entity asks for the whole part. Four faces with identifiers 5, none, 5 and 9 give
    // three references but two map entries, since both fives share one key; the prefilled
    // reference and key 77 are gone.
    ASSERT_EQ(CollectTopoReferencesOfPart(part, kRkFaceType, nullptr, references, map), 0);
    ASSERT_EQ(references.size, 3u);
    EXPECT_EQ(map.GetCount(), 2u);
    // Paths are face positions in the B-rep, not positions in the result: the third reference is
    // face 3.
    const std::uint32_t expectedPaths[3] = {0, 2, 3};
    RkFace* expectedFaces[3] = {first.GetPointer(), second.GetPointer(), third.GetPointer()};
    for (std::uint32_t i = 0; i < 3; ++i) {
        RkReferenceOnTopoItem& reference = *references.data[i];
        EXPECT_EQ(reference.GetItemKind(), kRkFaceType);
        EXPECT_EQ(reference.BrepData().GetPointer(), data.GetPointer());
        ASSERT_EQ(reference.Indices().size, 1u);
        EXPECT_EQ(reference.Indices().data[0], expectedPaths[i]);
        ASSERT_EQ(reference.Items().size, 1u);
        EXPECT_EQ(reference.Items().data[0], expectedFaces[i]);
    }
    EXPECT_EQ(references.data[0]->GetPersistentIdentifier(), 5u);
    // The later reference of the repeated identifier is the mapped one.
    EXPECT_EQ(Mapped(map, 5), references.data[1].GetPointer());
    EXPECT_EQ(Mapped(map, 9), references.data[2].GetPointer());

    // From the item itself, an identifier already mapped adds nothing.
    ASSERT_EQ(CollectTopoReferencesOfPart(part, kRkFaceType, model.GetPointer(), references, map), 0);
    // Now 5 from face 0 and 9 from face 3 remain. Face 2 repeats 5 and is dropped, so here the
    // first face wins, the reverse of the part walk.
    ASSERT_EQ(references.size, 2u);
    EXPECT_EQ(Mapped(map, 5), references.data[0].GetPointer());
    EXPECT_EQ(references.data[0]->Items().data[0], first.GetPointer());

    // The occurrence walks its part definition.
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence);
    // Without a part definition the call still succeeds, and it empties the list that held two
    // references.
    ASSERT_EQ(CollectTopoReferencesOfOccurrence(*occurrence, kRkFaceType, nullptr, references, map), 0);
    EXPECT_EQ(references.size, 0u);
    occurrence->SetPartDefinition(part.GetPointer());
    ASSERT_EQ(CollectTopoReferencesOfOccurrence(*occurrence, kRkFaceType, nullptr, references, map), 0);
    EXPECT_EQ(references.size, 3u);
}

TEST(CollectTopoReferences, FacelessDataTakesTheOwnFormatFaceRecords) {
    ContextPtr context(new RkTopoContext);
    // An empty list of connexes gives B-rep data that exists but has no face, which is what makes
    // the collector turn to the tessellation.
    BrepPtr data = Brep(context, std::initializer_list<ConnexPtr>{});
    RkgCountedPtr<RkBrepModel> model = ModelOf(data);
    // The middle record has no identifier. It is skipped but counted, so the identifiers 21 and 22
    // get paths 0 and 2.
    RkgCountedPtr<RecordTessellation> tessellation(new RecordTessellation({21, 0, 22}));
    model->SetStoredTessellation(tessellation.GetPointer());
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    part->AddRepresentationItem(model, false);

    RkTopoReferenceList references;
    RkMapPtrToPtr map;
    ASSERT_EQ(CollectTopoReferencesOfPart(part, kRkFaceType, nullptr, references, map), 0);
    ASSERT_EQ(references.size, 2u);
    const std::uint32_t expectedPaths[2] = {0, 2};
    const std::uint32_t expectedIdentifiers[2] = {21, 22};
    for (std::uint32_t i = 0; i < 2; ++i) {
        RkReferenceOnTopoItem& reference = *references.data[i];
        EXPECT_EQ(reference.GetItemKind(), kRkFaceType);
        // No face object exists to point at, so the reference is told by its index and by the
        // tessellation kept in Second().
        EXPECT_EQ(reference.Items().size, 0u);
        ASSERT_EQ(reference.Indices().size, 1u);
        EXPECT_EQ(reference.Indices().data[0], expectedPaths[i]);
        EXPECT_EQ(reference.GetPersistentIdentifier(), expectedIdentifiers[i]);
        EXPECT_EQ(reference.Second().GetPointer(), tessellation.GetPointer());
        EXPECT_EQ(Mapped(map, expectedIdentifiers[i]), &reference);
    }

    // The same data given alone has no model to fall back on: nothing, and
    // no tessellation is read.
    ASSERT_EQ(CollectTopoReferencesOfPart(part, kRkFaceType, data.GetPointer(), references, map), 0);
    EXPECT_EQ(references.size, 0u);
    EXPECT_EQ(map.GetCount(), 0u);
}

TEST(CollectTopoReferences, FacelessDataWithoutOwnFormatRecordsTakesThePrcFaceRecords) {
    ContextPtr context(new RkTopoContext);
    BrepPtr data = Brep(context, std::initializer_list<ConnexPtr>{});
    RkgCountedPtr<RkBrepModel> model = ModelOf(data);
    RkgCountedPtr<Rk3DTessData> prc(new Rk3DTessData);
    for (std::uint32_t identifier : {41u, 42u}) {
        RkFaceTessData record;
        record.carriedWords[1] = identifier;
        prc->faceRecords.Append(record);
    }
    ASSERT_EQ(model->SetBaseTessData(prc.GetPointer()), 0u);

    RkTopoReferenceList references;
    RkMapPtrToPtr map;
    // The part may be null as long as an entity is given; the model alone is enough to start from.
    ASSERT_EQ(CollectTopoReferencesOfPart(RkgCountedPtr<RkPartDefinition>(), kRkFaceType, model.GetPointer(),
                                          references, map),
              0);
    ASSERT_EQ(references.size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        RkReferenceOnTopoItem& reference = *references.data[i];
        EXPECT_EQ(reference.GetPersistentIdentifier(), 41u + i);
        // A PRC tessellation is kept in Third() and leaves Second() null, the other way round from
        // the own-format case.
        EXPECT_EQ(reference.Third().GetPointer(), prc.GetPointer());
        EXPECT_TRUE(reference.Second().IsNull());
        ASSERT_EQ(reference.Indices().size, 1u);
        EXPECT_EQ(reference.Indices().data[0], i);
    }

    // An own-format tessellation, when there is one, is the one read.
    RkgCountedPtr<RecordTessellation> own(new RecordTessellation({51}));
    // The PRC data with two records stays on the model, so a single reference with 51 shows that
    // the two sources are not merged.
    model->SetStoredTessellation(own.GetPointer());
    ASSERT_EQ(CollectTopoReferencesOfPart(RkgCountedPtr<RkPartDefinition>(), kRkFaceType, model.GetPointer(),
                                          references, map),
              0);
    ASSERT_EQ(references.size, 1u);
    EXPECT_EQ(references.data[0]->GetPersistentIdentifier(), 51u);
}

TEST(CollectTopoReferences, EntityClassesAndKinds) {
    ContextPtr context(new RkTopoContext);
    EdgePtr edge = Edge();
    WithIdentifier(*edge, 31);
    // The edge is reached only through the face's loop, so finding identifier 31 proves that the
    // walk goes down from face to coedge to edge.
    FacePtr face = Face(Plane().GetPointer(), {Loop({CoEdge(edge)}, 1)});
    WithIdentifier(*face, 30);
    BrepPtr data = Brep(context, {face});
    RkgCountedPtr<RkBrepModel> model = ModelOf(data);
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    part->AddRepresentationItem(model, false);

    // One call and its outcome. A null entity means the part walk, and the identifier counts only
    // when one reference is expected.
    struct Case {
        const char* label;
        RkStep* entity;
        std::uint32_t kind;
        std::int32_t status;
        std::uint32_t count;
        std::uint32_t identifier;
    };
    // An unsupported kind is an error, -1, only when B-rep data is passed directly; through a
    // model or a part the same kind gives 0 and no references. An entity of another class, even a
    // face with an identifier of its own, also gives 0 and nothing.
    const std::vector<Case> cases = {
        {"faces of data alone", data.GetPointer(), kRkFaceType, 0, 1, 30},
        {"edges of data alone", data.GetPointer(), kRkEdgeType, 0, 1, 31},
        {"edges of the part", nullptr, kRkEdgeType, 0, 1, 31},
        {"another class", part.GetPointer(), kRkFaceType, 0, 0, 0},
        {"another class, a topological item", face.GetPointer(), kRkFaceType, 0, 0, 0},
        {"unsupported kind on data", data.GetPointer(), kRkLoopType, -1, 0, 0},
        {"unsupported kind on an item", model.GetPointer(), kRkLoopType, 0, 0, 0},
        {"unsupported kind on the part", nullptr, kRkLoopType, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RkTopoReferenceList references;
        RkMapPtrToPtr map;
        // Stale content goes in before each case, so the cases expecting zero, including the one
        // that returns -1, also check that both outputs are cleared.
        Prefill(references, map);
        EXPECT_EQ(CollectTopoReferencesOfPart(part, c.kind, c.entity, references, map), c.status) << c.label;
        ASSERT_EQ(references.size, c.count) << c.label;
        EXPECT_EQ(map.GetCount(), c.count) << c.label;
        if (c.count == 1) {
            EXPECT_EQ(references.data[0]->GetPersistentIdentifier(), c.identifier) << c.label;
            EXPECT_EQ(references.data[0]->GetItemKind(), c.kind) << c.label;
            EXPECT_EQ(Mapped(map, c.identifier), references.data[0].GetPointer()) << c.label;
        }
    }

    RkTopoReferenceList references;
    RkMapPtrToPtr map;
    // With neither a part nor an entity there is nothing to walk, and this raises instead of
    // returning a status.
    EXPECT_THROW(CollectTopoReferencesOfPart(RkgCountedPtr<RkPartDefinition>(), kRkFaceType, nullptr, references, map),
                 RkStrongAssertFailed);
}

TEST(RkAnyTessData, RootHasNoFaceRecordsAndNoTriangulatedIndices) {
    RkgCountedPtr<RkAnyTessData> root(new RkAnyTessData);
    // Starts at a value other than zero, so the check below proves that the base class writes the
    // count and does not just return null.
    std::uint32_t count = 5;
    EXPECT_EQ(root->GetFaceRecords(count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(root->GetTriangulatedIndices(), nullptr);

    // A model whose tessellation has no records and whose data has no faces
    // gives no face reference.
    ContextPtr context(new RkTopoContext);
    RkgCountedPtr<RkBrepModel> model = ModelOf(Brep(context, std::initializer_list<ConnexPtr>{}));
    // The tessellation is present but answers with null and zero records; the collector must take
    // that as an empty result, not as a failure.
    model->SetStoredTessellation(root.GetPointer());
    RkTopoReferenceList references;
    RkMapPtrToPtr map;
    EXPECT_EQ(CollectTopoReferencesOfPart(RkgCountedPtr<RkPartDefinition>(), kRkFaceType, model.GetPointer(),
                                          references, map),
              0);
    EXPECT_EQ(references.size, 0u);
}
