// The registry of topological contexts, bodies and shared topology items of
// a file structure.

#include <gtest/gtest.h>

#include "base/RkReferenceOnTopoItem.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "rkgeom/RkgBitStreamTestSupport.h"
#include "streaming/RkContextSerializationHelper.h"
#include "serialization/SerializationTestSupport.h"
#include "support/SerializedBits.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkWireBody.h"

namespace {

using palvex::test::SerializedBits;

// Exposes the record list of the read side.
struct ReadHelper : RkContextSerializationHelper {
    using RkContextSerializationHelper::GrowRecords;
    using RkContextSerializationHelper::ReadRecordAt;
};

// Gives the body its topological context before handing it out. RegisterBody refuses a body that
// has none, as the loose body in BodiesAreNumberedPerContext shows.
template <class Body>
RkgCountedPtr<Body> BodyIn(const RkgCountedPtr<RkTopoContext>& context) {
    RkgCountedPtr<Body> body(new Body());
    body->SetTopoContext(context);
    return body;
}

// Members are built in declaration order, so topo has to stay above body, whose initializer uses
// it. The constructor registers the body because items get indices only once the context has a
// record; after that, the first item registered through a stream on this context gets index 1.
struct WriteSetup {
    RkSerializationWriteContext context{8137};
    RkgCountedPtr<RkTopoContext> topo{new RkTopoContext()};
    RkgCountedPtr<RkBrepData> body = BodyIn<RkBrepData>(topo);

    WriteSetup() { context.ContextHelper().RegisterBody(context, body.GetPointer(), 1.0, 1.0); }
};

// The three registration calls share one numbering on the write side. The face gets 1 from each of
// them and is new only the first time.
TEST(RkContextSerializationHelperTest, AnItemHasOneIndexWhateverTheTable) {
    WriteSetup setup;
    RkgCountedPtr<RkFace> face(new RkFace());
    RkgCountedPtr<RkFace> other(new RkFace());
    RkSerialization stream;
    stream.SetWriteContext(&setup.context);
    std::uint8_t isNew = 0;
    EXPECT_EQ(stream.RegisterTopoItem(face.GetPointer(), &isNew), 1u);
    EXPECT_EQ(isNew, 1);
    EXPECT_EQ(stream.RegisterTopoItem(face.GetPointer(), &isNew), 1u);
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(stream.RegisterTopoItemCategory1(face.GetPointer(), &isNew), 1u);
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(stream.RegisterTopoItemCategory2(face.GetPointer(), &isNew), 1u);
    EXPECT_EQ(isNew, 0);
    // The repeated calls for the first face used up no numbers, so the second face gets 2, not 5.
    // Index 0 stays free to mean that there is no item.
    EXPECT_EQ(stream.RegisterTopoItem(other.GetPointer(), &isNew), 2u);
    EXPECT_EQ(stream.FindTopoItemIndex(other.GetPointer()), 2u);
    EXPECT_EQ(stream.FindTopoItemIndex(nullptr), 0u);
    // Held by the table.
    EXPECT_EQ(face->GetReferenceCount(), 2u);
}

TEST(RkContextSerializationHelperTest, NoItemOrNoContextGivesIndexZeroAndWritesTheNullReference) {
    WriteSetup setup;
    RkgCountedPtr<RkFace> face(new RkFace());
    // Without a write context there is no table to look in. The index is then 0 and isNew is 1, so
    // a caller treats the item as not yet written.
    RkSerialization alone;
    std::uint8_t isNew = 0;
    EXPECT_EQ(alone.RegisterTopoItem(face.GetPointer(), &isNew), 0u);
    EXPECT_EQ(isNew, 1);
    EXPECT_EQ(alone.FindTopoItemIndex(face.GetPointer()), 0u);

    // A null reference and a new item both start with Boolean 0. The integer that follows tells
    // them apart: 0 here, 149 for the face below.
    const auto expectedNull = PlainBits([](RkgSerialization& out) {
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(0);
    });
    // No body is registered in this context, so the face cannot get an index and is written out in
    // full instead of as a reference.
    RkSerializationWriteContext empty(8137);
    EXPECT_EQ(SerializedBits(empty, [&](RkSerialization& s) { s.WriteTopoItemReference(face.GetPointer()); }),
              PlainBits([](RkgSerialization& out) {
                  out.WriteBoolean(0);
                  // The face's record: no base information, no surface, domain
                  // or tolerance, no loops, no outer loop.
                  out.WriteUnsignedInteger(149);
                  out.WriteBool(0);
                  out.SerializeSurface(nullptr);
                  out.WriteBoolean(0);
                  out.WriteBoolean(0);
                  out.WriteUnsignedInteger(0);
                  // The missing outer loop is a signed -1, so this has to be WriteInteger and not
                  // the unsigned form used for the loop count.
                  out.WriteInteger(-1);
              }))
        << "a new item writes Boolean 0 and its PRC form";
    EXPECT_EQ(SerializedBits(setup.context, [&](RkSerialization& s) { s.WriteTopoItemReference(nullptr); }),
              expectedNull);

    // Registering the face first makes the reference a known one, so only Boolean 1 and the index
    // are written and the face's record is not. The null reference written before through the same
    // context took no index, which leaves 1 for the face.
    const auto again = SerializedBits(setup.context, [&](RkSerialization& s) {
        s.RegisterTopoItem(face.GetPointer(), &isNew);
        s.WriteTopoItemReference(face.GetPointer());
    });
    EXPECT_EQ(again, PlainBits([](RkgSerialization& out) {
                  out.WriteBoolean(1);
                  out.WriteUnsignedInteger(1);
              }));
}

// The second argument of AddTopoItem is a position counted from zero, with 0 meaning append, while
// GetTopoItem counts from 1. Position 1 in the replacing call below is therefore item 2.
TEST(RkContextSerializationHelperTest, TablesAppendReplaceAndAnswerByIndex) {
    RkContextSerializationHelper helper;
    RkgCountedPtr<RkFace> a(new RkFace());
    RkgCountedPtr<RkFace> b(new RkFace());
    EXPECT_EQ(helper.AddTopoItem(a.GetPointer(), 0), 0u) << "no current record";
    EXPECT_EQ(helper.GetTopoItem(1), nullptr);

    RkTopoContextRecord record(RkTopoContextRecord::kRead, nullptr);
    helper.SetCurrentRecord(&record);
    // The result 0 is the position of the appended item, yet the call without a current record
    // also gave 0. Only a look-up such as the next line tells the two apart.
    EXPECT_EQ(helper.AddTopoItem(a.GetPointer(), 0), 0u);
    EXPECT_EQ(helper.GetTopoItem(1), a.GetPointer());
    EXPECT_EQ(helper.GetTopoItem(0), nullptr);
    EXPECT_EQ(helper.GetTopoItem(2), nullptr);
    EXPECT_EQ(helper.AddTopoItem(b.GetPointer(), 0), 1u);
    // Inside the table: replaced; past it: nothing changes.
    EXPECT_EQ(helper.AddTopoItem(a.GetPointer(), 1), 1u);
    EXPECT_EQ(helper.GetTopoItem(2), a.GetPointer());
    // Back to the test's own reference: replacing an entry releases the item that was in it.
    EXPECT_EQ(b->GetReferenceCount(), 1u);
    // The position comes back unchanged even though nothing was stored, so the result does not
    // prove that the item went in. The table size on the next line does.
    EXPECT_EQ(helper.AddTopoItem(b.GetPointer(), 7), 7u);
    EXPECT_EQ(record.ItemTables[0].size, 2u);
    // The category tables are apart.
    EXPECT_EQ(helper.GetTopoItemCategory1(1), nullptr);
    // The first entry of this table gets position 0 although the plain table already holds two. On
    // the read side each table counts for itself, unlike the shared index of the write side.
    EXPECT_EQ(helper.AddTopoItemCategory2(b.GetPointer(), 0), 0u);
    EXPECT_EQ(helper.GetTopoItemCategory2(1), b.GetPointer());
    // The record is declared after the helper and so is destroyed first. Clearing the pointer
    // keeps the helper from holding the address of a dead record.
    helper.SetCurrentRecord(nullptr);
}

// A body's place is a pair of indices, both counted from 1: its context's record and its position
// among that record's bodies. Here a and b become (1, 1) and (1, 2), and c starts again at (2, 1)
// because it belongs to the second context.
TEST(RkContextSerializationHelperTest, BodiesAreNumberedPerContext) {
    RkSerializationWriteContext context(8137);
    RkContextSerializationHelper& helper = context.ContextHelper();
    RkgCountedPtr<RkTopoContext> first(new RkTopoContext());
    RkgCountedPtr<RkTopoContext> second(new RkTopoContext());
    auto a = BodyIn<RkBrepData>(first);
    auto b = BodyIn<RkSingleWireBody>(first);
    auto c = BodyIn<RkBrepData>(second);
    auto unregistered = BodyIn<RkBrepData>(first);
    RkgCountedPtr<RkBrepData> loose(new RkBrepData());

    // The error count keeps running across tests, so it is read first and only the difference is
    // compared. The body without a context and the null body each add one.
    const std::uint64_t traced = palvex::detail::LastReadError().count;
    EXPECT_EQ(helper.RegisterBody(context, loose.GetPointer(), 1.0, 1.0), 0u);
    EXPECT_EQ(helper.RegisterBody(context, nullptr, 1.0, 1.0), 0u);
    EXPECT_EQ(palvex::detail::LastReadError().count, traced + 2);
    // Body a comes twice. The second registration also returns 1 but adds no entry, which the
    // scale count and a's reference count confirm at the end.
    for (RkBody* body : {static_cast<RkBody*>(a.GetPointer()), static_cast<RkBody*>(b.GetPointer()),
                         static_cast<RkBody*>(c.GetPointer()), static_cast<RkBody*>(a.GetPointer())}) {
        EXPECT_EQ(helper.RegisterBody(context, body, 2.0, 3.0), 1u);
    }
    struct Case {
        const RkBody* body;
        std::uint32_t result, contextIndex, bodyIndex;
    };
    // A result of 0 only says that the context has a record. The unregistered body gets context
    // index 1 with body index 0, so a caller has to check the body index too. The loose body has
    // no context and gives 0xFFFFFFFF with both indices set to 0.
    const Case cases[] = {
        {a.GetPointer(), 0, 1, 1},          {b.GetPointer(), 0, 1, 2},
        {c.GetPointer(), 0, 2, 1},          {unregistered.GetPointer(), 0, 1, 0},
        {loose.GetPointer(), 0xFFFFFFFF, 0, 0},
    };
    for (const Case& expected : cases) {
        // Starting from 99, which no case expects, shows that the call sets both outputs even when
        // it finds nothing.
        std::uint32_t contextIndex = 99;
        std::uint32_t bodyIndex = 99;
        EXPECT_EQ(helper.GetBodyReference(expected.body, contextIndex, bodyIndex), expected.result);
        EXPECT_EQ(contextIndex, expected.contextIndex);
        EXPECT_EQ(bodyIndex, expected.bodyIndex);
        // The write context's look-up answers the same place, -1 for none.
        contextIndex = 99;
        bodyIndex = 99;
        EXPECT_EQ(context.FindGeometryReference(expected.body, contextIndex, bodyIndex),
                  expected.result == 0 ? 0 : -1);
        EXPECT_EQ(contextIndex, expected.contextIndex);
        EXPECT_EQ(bodyIndex, expected.bodyIndex);
    }
    ASSERT_EQ(helper.Records().size, 2u);
    EXPECT_EQ(helper.GetBody(1, 2), b.GetPointer());
    EXPECT_EQ(helper.GetBody(3, 1), nullptr);
    // Two scales for a and b: neither the repeated registration of a nor the look-up of the
    // unregistered body added one.
    EXPECT_EQ(helper.Records().data[0]->BodyScales.size, 2u);
    // The unit factor comes from the first of the two numbers passed to RegisterBody, 2.0 and not
    // 3.0.
    EXPECT_DOUBLE_EQ(helper.Records().data[0]->UnitFactor, 2.0);
    // The record holds its bodies: one reference each, dropped with it.
    EXPECT_EQ(a->GetReferenceCount(), 2u);
}

// A read record of one context holding a B-rep data under 1 and a single
// wire body under 2.
struct ReadSetup {
    ReadHelper helper;
    RkgCountedPtr<RkTopoContext> topo{new RkTopoContext()};
    RkgCountedPtr<RkBrepData> brep = BodyIn<RkBrepData>(topo);
    RkgCountedPtr<RkSingleWireBody> wire = BodyIn<RkSingleWireBody>(topo);

    ReadSetup() {
        // The record has to exist before ReadRecordAt can return it. That call counts from 0,
        // while body references name the same record as context 1.
        helper.GrowRecords(1);
        RkTopoContextRecord* record = helper.ReadRecordAt(0);
        record->Context = topo;
        record->StoreBody(1, brep.GetPointer());
        record->StoreBody(2, wire.GetPointer());
    }
};

// A body of the wrong kind makes resolution return 0 and records one read error. A body that is
// not there at all leaves the item unlinked, but still returns 1 and records nothing.
TEST(RkContextSerializationHelperTest, ReferencesResolveToBodiesOfTheirItemsKind) {
    struct Case {
        const char* name;
        RkPRCAllBase* (*make)();
        std::uint32_t bodyIndex;
        std::uint32_t result;
        bool linked;
    };
    const Case cases[] = {
        {"curve takes a wire body", [] { return static_cast<RkPRCAllBase*>(new RkCurve()); }, 2, 1, true},
        {"model takes B-rep data", [] { return static_cast<RkPRCAllBase*>(new RkBrepModel()); }, 1, 1, true},
        {"reference takes B-rep data", [] { return static_cast<RkPRCAllBase*>(new RkReferenceOnTopoItem()); }, 1,
         1, true},
        {"model refuses a wire body", [] { return static_cast<RkPRCAllBase*>(new RkBrepModel()); }, 2, 0, false},
        {"curve refuses B-rep data", [] { return static_cast<RkPRCAllBase*>(new RkCurve()); }, 1, 0, false},
        {"missing body", [] { return static_cast<RkPRCAllBase*>(new RkBrepModel()); }, 5, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own setup, since linking a curve changes the owner of the wire body.
        ReadSetup setup;
        RkgCountedPtr<RkPRCAllBase> item(c.make());
        const std::uint64_t traced = palvex::detail::LastReadError().count;
        setup.helper.AddPendingBodyReference(1, c.bodyIndex, item.GetPointer());
        EXPECT_EQ(setup.helper.ResolvePendingBodyReferences(nullptr), c.result);
        // The helper counts as resolved even after a refusal, so this flag says that the pass has
        // run and not that each item got its body.
        EXPECT_TRUE(setup.helper.IsGeometryResolved());
        EXPECT_EQ(palvex::detail::LastReadError().count, traced + (c.result == 0 ? 1 : 0));
        bool linked = false;
        if (item->IsOfType(kRkCurveType)) {
            auto& curve = static_cast<RkCurve&>(*item);
            linked = curve.SingleWireBody()->GetPointer() == setup.wire.GetPointer();
            // The link runs both ways: the wire body names the curve as its owner exactly when the
            // curve holds that body.
            EXPECT_EQ(linked, setup.wire->GetOwner() == &curve);
        } else if (item->IsOfType(kRkBrepModelType)) {
            linked = static_cast<RkBrepModel&>(*item).GetBrepData() == setup.brep.GetPointer();
        } else {
            linked = static_cast<RkReferenceOnTopoItem&>(*item).BrepData().GetPointer() == setup.brep.GetPointer();
        }
        EXPECT_EQ(linked, c.linked);
    }
}

// With 1 as the last argument, a body missing from an existing record is made, linked to the item
// and stored. Indices 3 and 4 are free in this setup, which holds only 1 and 2.
TEST(RkContextSerializationHelperTest, CreationMakesTheBodyTheItemHolds) {
    ReadSetup setup;
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
    RkgCountedPtr<RkCurve> curve(new RkCurve());
    EXPECT_EQ(setup.helper.ResolveBodyReference(nullptr, 1, 3, model.GetPointer(), 1), 1u);
    EXPECT_EQ(setup.helper.ResolveBodyReference(nullptr, 1, 4, curve.GetPointer(), 1), 1u);
    ASSERT_NE(model->GetBrepData(), nullptr);
    // The new body joins the topological context of the record it was asked for in, like the
    // bodies stored there before.
    EXPECT_EQ(model->GetBrepData()->TopoContext().GetPointer(), setup.topo.GetPointer());
    ASSERT_TRUE(*curve->SingleWireBody());
    // The made body is stored under the requested index 4, so a later reference to the same place
    // finds it and need not make another.
    EXPECT_EQ(setup.helper.GetBody(1, 4), curve->SingleWireBody()->GetPointer());
    // No record there: nothing made.
    EXPECT_EQ(setup.helper.ResolveBodyReference(nullptr, 2, 1, model.GetPointer(), 1), 1u);
    EXPECT_EQ(setup.helper.GetBody(2, 1), nullptr);

    // One pointer serves all the kinds on purpose. The last two items have no matching body kind,
    // and made has to come back empty there instead of keeping the wire body from the step before.
    // The call returns 1 either way.
    RkgCountedPtr<RkBody> made;
    const struct {
        RkPRCAllBase* item;
        std::uint32_t type;
    } kinds[] = {{model.GetPointer(), kRkBrepDataType}, {curve.GetPointer(), kRkSingleWireBodyType},
                 {setup.brep.GetPointer(), 0}, {nullptr, 0}};
    for (const auto& kind : kinds) {
        EXPECT_EQ(CreateBodyForItem(kind.item, made), 1u);
        EXPECT_EQ(made ? made->GetType() : 0u, kind.type);
    }
}

TEST(RkContextSerializationHelperTest, MapsAreSizedForTheirCount) {
    struct Case {
        std::uint32_t count;
        bool single;
        bool sized;
        std::uint32_t buckets;
        bool allocated;
    };
    // Counts up to 10 get 13 buckets and counts up to 100 get 133. A count of 1 gets a single
    // bucket only if the single flag allows it. From 101 on, the map keeps its default size and
    // allocates nothing yet, unless the sized flag is set: one million entries then get 250007
    // buckets, about one for every four entries. A count of 0 also leaves the map untouched.
    const Case cases[] = {
        {0, true, false, RkMapPtrToPtr::kDefaultTableSize, false},
        {1, true, false, 1, true},
        {1, false, false, 13, true},
        {10, true, false, 13, true},
        {11, true, false, 133, true},
        {100, true, false, 133, true},
        {101, true, false, RkMapPtrToPtr::kDefaultTableSize, false},
        {1000000, true, true, 250007, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        RkMapPtrToPtr map;
        SizeMapForCount(map, c.count, c.single, c.sized);
        EXPECT_EQ(map.GetHashTableSize(), c.buckets);
        EXPECT_EQ(map.HasHashTable(), c.allocated);
    }
}

// The context index decides before the body index: a has the smaller body index, 1 against 3, but
// sorts after b because its context is 2 against 1.
TEST(RkContextSerializationHelperTest, PendingReferencesSortByContextThenBody) {
    RkPendingBodyReference a{2, 1, nullptr};
    RkPendingBodyReference b{1, 3, nullptr};
    EXPECT_EQ(ComparePendingBodyReferences(a, b), 9);
    EXPECT_EQ(ComparePendingBodyReferences(b, a), -9);
    EXPECT_EQ(ComparePendingBodyReferences(a, a), 0);
    RkgArray<RkPendingBodyReference> list;
    list.Append(a);
    list.Append(b);
    list.Append(RkPendingBodyReference{1, 1, nullptr});
    // Validation sorts the list in place, from (2,1), (1,3), (1,1) to (1,1), (1,3), (2,1). The
    // second argument is the highest context index allowed, so the same list passes with 2 and
    // fails with 1.
    EXPECT_EQ(ValidatePendingBodyReferences(list, 2), 1u);
    EXPECT_EQ(list.data[0].BodyIndex, 1u);
    EXPECT_EQ(list.data[1].BodyIndex, 3u);
    EXPECT_EQ(list.data[2].ContextIndex, 2u);
    EXPECT_EQ(ValidatePendingBodyReferences(list, 1), 0u);
}

}  // namespace
