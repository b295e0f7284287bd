// B-rep models, planes and sets in PRC: the kind a model keeps through its
// closedness and its extension block, the legacy source record, the set's
// continuation in both version forms and the feature write state around it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "serialization/PrcItemBits.h"
#include "serialization/SerializationTestSupport.h"
#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "topology/RkTopoContext.h"
#include "geometry/RkPoint.h"
#include "geometry/RkSet.h"
#include "geometry/RkSetExtraData.h"
#include "geometry/features/RkCsgSelect.h"
#include "geometry/features/RkFeature.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "serialization/legacy/RkFeatureTable.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "streaming/RkPrcBaseContent.h"
#include "serialization/items/RkPrcItems.h"
#include "support/PrcEntityStreams.h"
#include "topology/RkBrepData.h"

namespace {

using Writer = palvex::test::PrcEntityWriter;
using Reader = palvex::test::PrcEntityReader;

// The two versions stand on either side of 6300, from which a set's continuation is written as a
// block with its size in front. 6299 is the last value below that bound, so moving kOldVersion up
// by one would drop the older form from these tests.
constexpr std::uint32_t kVersion = 8227;
constexpr std::uint32_t kOldVersion = 6299;

// A model of any kind, as the conversion of a legacy item leaves it.
RkgCountedPtr<RkBrepModel> ModelOfKind(std::uint32_t kind) {
    // Just the kind is set, so the model has neither B-rep data nor a source entity. Its written
    // form therefore has 0 as the first boolean after the item head, with the closedness directly
    // behind it.
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
    model->SetSourceType(kind);
    return model;
}

// The z value tells the sample sets apart: TwoPoints(2) holds (0,0,2) and (1,0,2). Callers pass
// GetPointer() of the returned temporary, whose own count ends with that statement.
RkgCountedPtr<RkPointSet> TwoPoints(double z) {
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, z));
    points.Append(Point3(1, 0, z));
    return RkgCountedPtr<RkPointSet>(new RkPointSet(points));
}

// Preparation runs over the whole list before the first item is written, because writing refers to
// numbers that preparation registers, such as the context and body of B-rep data. The pointers are
// not owned here, so the caller keeps the items alive through both passes. Passing the writer in
// lets a test set up its contexts beforehand and look at them afterwards.
std::vector<std::uint8_t> Written(Writer& writer, const std::vector<RkRepresentationItem*>& items) {
    for (RkRepresentationItem* item : items) {
        // An ASSERT cannot be used in a function that returns a value, so a failed preparation is
        // reported and the write still runs.
        EXPECT_EQ(item->PrepareWritePRC(writer.context), 1u);
    }
    return writer.Write([&](RkSerialization& s) {
        for (RkRepresentationItem* item : items) {
            WritePrcRepresentationItem(s, item);
        }
    });
}

// A fresh writer for the call means numbering starts over: the first item gets 1 and the first
// body is context 1, body 1. Its contexts are gone on return, so a test that wants to inspect them
// uses the other overload.
std::vector<std::uint8_t> Written(const std::vector<RkRepresentationItem*>& items, std::uint32_t version = kVersion) {
    Writer writer(version);
    return Written(writer, items);
}

// One call takes one item off the stream, so repeated calls on the same reader walk through items
// in the order they were written. The checks do not stop the caller, and a failed read comes back
// as a null pointer, which callers test before they dereference.
RkgCountedPtr<RkRepresentationItem> ReadOne(Reader& reader) {
    RkgCountedPtr<RkRepresentationItem> out;
    EXPECT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
    EXPECT_EQ(reader.stream.GetStatus(), 0u);
    return out;
}

using palvex::test::ItemBase;
using palvex::test::ReadItemHead;

}  // namespace

// The same bytes are examined three ways: field by field, as a bit-array-only read, and as a
// linked read. The exact kind sits in the extension block, while the bits before it hold just a
// closedness, so kinds that share a closedness can be told apart in the linked read alone.
TEST(PrcBrepModels, TheKindTravelsByClosednessAndExtensionBlock) {
    struct Case {
        std::uint32_t kind;
        bool closed;
        // Bit-array-only reads see only the closedness.
        std::uint32_t bitArrayOnly;
    };
    // Closed kinds fall back to 1000026 and open ones to 1000028. For example, 1000057 is written
    // as not closed, so the linked read returns 1000057 and the bit-array-only read 1000028. Kind
    // 0 counts as closed and becomes 1000026 without the block.
    const Case cases[] = {{0, true, 1000026},       {1000026, true, 1000026}, {1000028, false, 1000028},
                          {1000057, false, 1000028}, {1000058, false, 1000028}, {1000105, true, 1000026}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const RkgCountedPtr<RkBrepModel> model = ModelOfKind(c.kind);
        const auto bytes = Written({model.GetPointer()});
        {
            // With no B-rep data the context and body numbers are absent, so the second boolean
            // read here is already the closedness. A model with data would need two unsigned
            // integers read in between.
            Reader reader(bytes, kVersion);
            EXPECT_EQ(ReadItemHead(reader), 232u);
            std::uint32_t value = 0;
            ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
            EXPECT_EQ(value, 0u) << "no B-rep data";
            ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
            EXPECT_EQ(value != 0, c.closed);
        }
        for (const bool bitArrayOnly : {false, true}) {
            SCOPED_TRACE(bitArrayOnly ? "bit-array-only" : "linked");
            Reader reader(bytes, kVersion, bitArrayOnly);
            const RkgCountedPtr<RkRepresentationItem> out = ReadOne(reader);
            ASSERT_TRUE(out && out->GetType() == kRkBrepModelType);
            EXPECT_EQ(static_cast<RkBrepModel&>(*out).GetSourceType(), bitArrayOnly ? c.bitArrayOnly : c.kind);
            // The block is either turned into the kind or kept on the item as user data, never
            // both: the additional data is expected exactly when the read did not interpret the
            // block.
            EXPECT_EQ(static_cast<bool>(out->GetAdditionalData(kPrcUserDataKey)), bitArrayOnly);
            EXPECT_EQ(reader.stream.codes.back(), 232u);
        }
    }
}

// The bits are composed by hand: type code, item base, no data, closedness, and a block of size 0.
// Even a linked read then finds no kind to take, so it must give the same default as a
// bit-array-only read, 1000026 for closed and 1000028 for open.
TEST(PrcBrepModels, AnEmptyExtensionBlockKeepsTheKindOfTheClosedness) {
    for (const bool closed : {true, false}) {
        Reader reader(PlainBits([&](RkgSerialization& o) {
                          o.WriteUnsignedInteger(232);
                          ItemBase(o, 1);
                          o.WriteBoolean(0);
                          o.WriteBoolean(closed ? 1 : 0);
                          o.WriteUnsignedInteger(0);
                      }),
                      kVersion, false);
        const RkgCountedPtr<RkRepresentationItem> out = ReadOne(reader);
        ASSERT_TRUE(out);
        EXPECT_EQ(static_cast<RkBrepModel&>(*out).GetSourceType(), closed ? 1000026u : 1000028u);
    }
}

TEST(PrcBrepModels, TheBrepReferenceWaitsForTheGeometry) {
    // Data in the write's first context, first body.
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
    RkgCountedPtr<RkBrepData> data(new RkBrepData());
    // Success is 0 for these setters but 1 for the prepare and read functions, so the expected
    // values cannot be exchanged. The data needs a topological context here because its reference
    // is written as a pair, context number and body number.
    ASSERT_EQ(data->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext())), 0);
    ASSERT_EQ(model->SetBrepData(data), 0u);
    const auto bytes = Written({model.GetPointer()});
    Reader reader(bytes, kVersion, true);
    const RkgCountedPtr<RkRepresentationItem> out = ReadOne(reader);
    ASSERT_TRUE(out);
    // An item is read before the geometry it refers to, so the read leaves a note of which item
    // waits for which body. Both numbers count from one, hence 1 and 1 for the sole body, and the
    // note points at the very item that was returned.
    const auto& pending = reader.context.GeometryReferences().PendingBodyReferences();
    ASSERT_EQ(pending.size, 1u);
    EXPECT_EQ(pending.data[0].ContextIndex, 1u);
    EXPECT_EQ(pending.data[0].BodyIndex, 1u);
    EXPECT_EQ(pending.data[0].Item, out.GetPointer());
}

TEST(PrcBrepModels, TheLegacySourceRecordReachesTheReadContextsSlot) {
    // The record lives on the stack and the write context gets just its address, so it has to
    // outlast the guard that installs it.
    RkSpecificBaseData record;
    record.PRCName().Assign(u"old solid");
    const RkgCountedPtr<RkBrepModel> model = ModelOfKind(1000026);
    Writer writer(kVersion);
    ASSERT_EQ(model->PrepareWritePRC(writer.context), 1u);
    const auto bytes = writer.Write([&](RkSerialization& s) {
        // Set where the item's write starts, as the writer of one item does
        // for a converted item; the block is written in the linked context,
        // which sees the same record.
        const SourceBaseDataGuard guard(s.GetWriteContext(), &record);
        // The model is written directly, without WritePrcRepresentationItem, so that the guard set
        // up here is the one in force. WritePRC puts the type code in front itself, which is why
        // the bytes can be read back as a complete item below.
        model->WritePRC(s);
    });
    // The guard ends with the lambda and must clear the pointer in both contexts. If one kept it,
    // a later model written through the same writer would carry this record too.
    EXPECT_EQ(writer.context.SourceBaseData, nullptr);
    EXPECT_EQ(writer.context.GetLinkedContext()->SourceBaseData, nullptr);

    // The context receives the address of this pointer, and the read places a new record in it
    // that the test then owns. It is declared before the reader so that it is still there when the
    // reader is destroyed.
    std::unique_ptr<RkSpecificBaseData> slot;
    Reader reader(bytes, kVersion, false);
    reader.context.SourceBaseDataSlot = &slot;
    const RkgCountedPtr<RkRepresentationItem> out = ReadOne(reader);
    ASSERT_TRUE(out);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(RkString(slot->PRCName().GetText()), RkString(u"old solid"));
    EXPECT_EQ(static_cast<RkBrepModel&>(*out).GetSourceType(), 1000026u);

    // Without a slot the record is read and dropped.
    Reader dropping(bytes, kVersion, false);
    EXPECT_TRUE(ReadOne(dropping));
}

// Two extras of the extension block are covered, a CSG source tree and a list of source features,
// first as full round trips and then with hand-made blocks that must fail. The readers are linked,
// since the block is not interpreted otherwise.
TEST(PrcBrepModels, ASourceTreeAndFeatureElementsTravel) {
    const RkgCountedPtr<RkBrepModel> withSource = ModelOfKind(1000105);
    // The first operand carries an identifier and a transformation while the second is left plain.
    // Checking 17 on the operand of type 1000102 and the type 1000103 on the other side shows that
    // the operands keep their order as well as their content.
    auto* placed = new RkCsgSelect();
    placed->Identifiers.Append(17);
    placed->Transformation = new RkCartesianTransformation3d();
    withSource->SetSourceEntity(new RkBooleanResult(placed, new RkCsgPrimitive(), 2));
    {
        const auto bytes = Written({withSource.GetPointer()});
        // The extension block is read in the linked mode.
        Reader reader(bytes, kVersion, false);
        const RkgCountedPtr<RkRepresentationItem> out = ReadOne(reader);
        ASSERT_TRUE(out && out->GetType() == kRkBrepModelType);
        const RkCsgBooleanOperand* source = static_cast<RkBrepModel&>(*out).GetSourceEntity();
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->GetType(), kRkBooleanResultType);
        EXPECT_EQ(source->BooleanOperation(), 2u);
        ASSERT_NE(source->FirstOperand(), nullptr);
        EXPECT_EQ(source->FirstOperand()->GetType(), 1000102u);
        ASSERT_EQ(source->FirstOperand()->Identifiers.size, 1u);
        EXPECT_EQ(source->FirstOperand()->Identifiers.data[0], 17u);
        EXPECT_TRUE(source->FirstOperand()->Transformation);
        ASSERT_NE(source->SecondOperand(), nullptr);
        EXPECT_EQ(source->SecondOperand()->GetType(), 1000103u);
    }
    const RkgCountedPtr<RkBrepModel> withFeature = ModelOfKind(1000200);
    // The raw pointer is kept after the model takes its count so that the read feature can be
    // compared with it. A different address with the same name proves that the feature was rebuilt
    // from the stream.
    auto* feature = new RkFeature();
    feature->Names.Append(RkString(u"Pad"));
    withFeature->SourceFeatureElements().Append(RkgCountedPtr<RkFeature>(feature));
    {
        // Features have their native form: the element travels whole.
        const auto bytes = Written({withFeature.GetPointer()});
        Reader reader(bytes, kVersion, false);
        const RkgCountedPtr<RkRepresentationItem> out = ReadOne(reader);
        ASSERT_TRUE(out && out->GetType() == kRkBrepModelType);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        const auto& elements = static_cast<RkBrepModel&>(*out).SourceFeatureElements();
        ASSERT_EQ(elements.size, 1u);
        ASSERT_TRUE(elements.data[0]);
        EXPECT_NE(elements.data[0].GetPointer(), feature);
        ASSERT_EQ(elements.data[0]->Names.size, 1u);
        EXPECT_TRUE(elements.data[0]->Names.data[0] == RkString(u"Pad"));
    }
    // Read: a source entity cut after its type id, and a null feature entry.
    struct Block {
        std::uint32_t hasSource;
        std::uint32_t sourceType;
        std::uint32_t features;
    };
    // The first block announces a source of type 1000102 but holds nothing of the entity itself.
    // The second has no source and one feature whose type id is 0. Neither may yield a half-filled
    // model: the read returns 0, leaves the output null and sets a status.
    for (const Block& block : {Block{1, 1000102, 0}, Block{0, 0, 1}}) {
        const auto bytes = PlainBits([&](RkgSerialization& o) {
            o.WriteUnsignedInteger(232);
            ItemBase(o, 1);
            o.WriteBoolean(0);
            o.WriteBoolean(1);
            // A size above zero makes the reader go on into the block. With 0 here, as in the test
            // of the empty block, the kind would come from the closedness and the faulty content
            // would not be reached.
            o.WriteUnsignedInteger(40);
            o.WriteUnsignedInteger(1000105);
            o.WriteBoolean(block.hasSource);
            if (block.hasSource != 0) {
                o.WriteUnsignedInteger(block.sourceType);
            }
            o.WriteUnsignedInteger(block.features);
            for (std::uint32_t i = 0; i < block.features; ++i) {
                o.WriteUnsignedInteger(0);
            }
            o.WriteBoolean(0);
        });
        Reader reader(bytes, kVersion, false);
        RkgCountedPtr<RkRepresentationItem> out;
        EXPECT_EQ(ReadPrcRepresentationItem(reader.stream, out), 0u);
        EXPECT_FALSE(out);
        EXPECT_NE(reader.stream.GetStatus(), 0u);
    }
}

TEST(PrcPlanes, APlaneReadsBackAsAPlaneInBothModes) {
    RkgCountedPtr<RkPlane> bare(new RkPlane(nullptr));
    RkgCountedPtr<RkPlane> placed(new RkPlane(nullptr));
    RkgCountedPtr<RkBrepData> data(new RkBrepData());
    ASSERT_EQ(data->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext())), 0);
    ASSERT_EQ(placed->SetBrepData(data), 0u);
    const auto bytes = Written({bare.GetPointer(), placed.GetPointer()});
    // Comparing whole streams fixes the layout of a plane: code 235, item base, data flag, the two
    // reference numbers if the flag is set, and an empty extension block. Unlike a model it writes
    // no closedness and no kind, so both read modes can give the same source type, 1000055.
    EXPECT_EQ(bytes, PlainBits([](RkgSerialization& o) {
        o.WriteUnsignedInteger(235);
        ItemBase(o, 1);
        o.WriteBoolean(0);
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(235);
        ItemBase(o, 2);
        // Its data is the write's first context, first body.
        o.WriteBoolean(1);
        o.WriteUnsignedInteger(1);
        o.WriteUnsignedInteger(1);
        o.WriteUnsignedInteger(0);
    }));
    for (const bool bitArrayOnly : {false, true}) {
        SCOPED_TRACE(bitArrayOnly ? "bit-array-only" : "linked");
        Reader reader(bytes, kVersion, bitArrayOnly);
        // The loop value is both the position of the plane and the number of references expected
        // to be pending after it. The first plane has no data and leaves 0, the second adds its
        // body reference and makes it 1.
        for (const std::uint32_t references : {0u, 1u}) {
            const RkgCountedPtr<RkRepresentationItem> out = ReadOne(reader);
            ASSERT_TRUE(out && out->GetType() == kRkPlaneType);
            EXPECT_EQ(static_cast<RkPlane&>(*out).GetSourceType(), 1000055u);
            EXPECT_EQ(reader.context.GeometryReferences().PendingBodyReferences().size, references);
            EXPECT_EQ(reader.stream.codes.back(), 235u);
        }
    }
}

namespace {

// A point set that notes which set's feature table is current when it
// is written.
class StateProbe : public RkPointSet {
public:
    // The table is looked up at the moment of writing because it is current just while the owning
    // set's continuation is written. The call to the base class keeps the bytes those of an
    // ordinary point set, so the probe reads back as one.
    void WritePRC(RkSerialization& stream) override {
        const RkFeatureTable* state = RkFeatureTable::Current(*stream.GetWriteContext());
        seen = state != nullptr ? state->ContextObject : nullptr;
        RkPointSet::WritePRC(stream);
    }
    // Not owned and used just for comparing addresses. It stays null if the probe was not written
    // or if no table was current at the time.
    RkSet* seen = nullptr;
};

// A set of two point sets and a nested set of one, whose extra data holds a
// probe as result item.
struct SampleSet {
    // The members declared below have initializers, so the three objects exist before this body
    // runs. The probe goes into the extra data and not into the items, which is why the set
    // reports three items and one result item when it is read back.
    SampleSet() {
        set->SetSourceType(1000202);
        set->AddItem(TwoPoints(1).GetPointer());
        nested->AddItem(TwoPoints(2).GetPointer());
        set->AddItem(nested.GetPointer());
        set->AddItem(TwoPoints(3).GetPointer());
        set->SetExtraData(new RkSetExtraData());
        set->GetExtraData()->ResultItems.Append(RkgCountedPtr<RkRepresentationItem>(probe.GetPointer()));
    }
    RkgCountedPtr<RkSet> set{new RkSet()};
    RkgCountedPtr<RkSet> nested{new RkSet()};
    RkgCountedPtr<StateProbe> probe{new StateProbe()};
};

// A failed ASSERT in here leaves this helper and not the calling test, so the caller still gets to
// remove its feature tables from the contexts.
void ExpectSample(const RkRepresentationItem* out) {
    ASSERT_TRUE(out && out->GetType() == kRkSetType);
    const RkSet& set = static_cast<const RkSet&>(*out);
    EXPECT_EQ(set.GetSourceType(), 1000202u);
    ASSERT_EQ(set.Items().size, 3u);
    EXPECT_TRUE(set.Items().data[0]->IsOfType(kRkPointSetType));
    ASSERT_TRUE(set.Items().data[1]->IsOfType(kRkSetType));
    EXPECT_EQ(static_cast<const RkSet&>(*set.Items().data[1]).Items().size, 1u);
    // The nested set was given no extra data. A null here shows that the outer set's result item
    // was not attached to the inner set during the read.
    EXPECT_EQ(static_cast<const RkSet&>(*set.Items().data[1]).GetExtraData(), nullptr);
    ASSERT_NE(set.GetExtraData(), nullptr);
    ASSERT_EQ(set.GetExtraData()->ResultItems.size, 1u);
    EXPECT_TRUE(set.GetExtraData()->ResultItems.data[0]->IsOfType(kRkPointSetType));
    EXPECT_EQ(set.GetExtraData()->FeatureParameters.size, 0u);
}

}  // namespace

TEST(PrcSets, ASetRoundTripsInBothVersionFormsAndModes) {
    struct Case {
        std::uint32_t version;
        bool bitArrayOnly;
    };
    // At 6299 the continuation follows the items directly and is checked in both read modes. At
    // 8227 it lies in the sized block and is checked in the linked mode.
    for (const Case c : {Case{kVersion, false}, Case{kOldVersion, false}, Case{kOldVersion, true}}) {
        SCOPED_TRACE(c.version);
        SampleSet sample;
        Writer writer(c.version);
        // The states current before the write are current after it.
        RkFeatureTable outer(nullptr);
        // Both contexts get the outer table because the continuation goes through the writer's own
        // context in the older form and through the linked one when it is a block. A table left
        // behind in either of them would show up in the comparisons after the write.
        RkFeatureTable::Install(writer.context, &outer);
        RkFeatureTable::Install(*writer.context.GetLinkedContext(), &outer);
        const auto bytes = Written(writer, {sample.set.GetPointer()});
        EXPECT_EQ(sample.probe->seen, sample.set.GetPointer()) << "the set's state while its continuation travels";
        EXPECT_EQ(RkFeatureTable::Current(writer.context), &outer);
        EXPECT_EQ(RkFeatureTable::Current(*writer.context.GetLinkedContext()), &outer);

        Reader reader(bytes, c.version, c.bitArrayOnly);
        RkFeatureTable before(nullptr);
        RkFeatureTable::Install(reader.context, &before);
        const RkgCountedPtr<RkRepresentationItem> out = ReadOne(reader);
        ExpectSample(out.GetPointer());
        EXPECT_EQ(RkFeatureTable::Current(reader.context), &before);
        EXPECT_EQ(RkFeatureTable::Current(*reader.linked), nullptr);
        // The tables are locals declared after the writer and the reader, so they are destroyed
        // first. Taking them out here keeps the contexts from holding addresses of dead objects
        // while they are being destroyed themselves.
        RkFeatureTable::Install(reader.context, nullptr);
        RkFeatureTable::Install(writer.context, nullptr);
        RkFeatureTable::Install(*writer.context.GetLinkedContext(), nullptr);
    }
}

// An empty set without extra data makes the difference between the forms visible. At 6299 the
// values are count 0, kind 1000054 and flag 0; at 8227 the same three values have the block's size
// between the count and the kind.
TEST(PrcSets, BelowTheUserDataVersionTheContinuationFollowsTheItems) {
    RkgCountedPtr<RkSet> set(new RkSet());
    set->SetSourceType(1000054);
    for (const std::uint32_t version : {kOldVersion, kVersion}) {
        SCOPED_TRACE(version);
        Reader reader(Written({set.GetPointer()}, version), version, false);
        EXPECT_EQ(ReadItemHead(reader), 239u);
        std::uint32_t value = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, 0u) << "no items";
        if (version >= 6300) {
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
            EXPECT_GT(value, 0u) << "the block's size in bits";
        }
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, 1000054u);
        ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
        EXPECT_EQ(value, 0u) << "no extra data";
    }
}

TEST(PrcSets, ItemsThatWriteNoEntityAreLeftOutOfTheCount) {
    RkgCountedPtr<RkSet> set(new RkSet());
    // A plain RkOldBrep converts into nothing. If the count said 2 here, the reader would look for
    // a second entity in the bits that follow the point set, so the count has to be taken from the
    // items that really write something.
    set->AddItem(new RkOldBrep());
    set->AddItem(TwoPoints(0).GetPointer());
    Reader reader(Written({set.GetPointer()}), kVersion, false);
    const RkgCountedPtr<RkRepresentationItem> out = ReadOne(reader);
    ASSERT_TRUE(out);
    ASSERT_EQ(static_cast<RkSet&>(*out).Items().size, 1u);
    EXPECT_TRUE(static_cast<RkSet&>(*out).Items().data[0]->IsOfType(kRkPointSetType));
}

TEST(PrcSets, FailedReadsPutTheFeatureStateBack) {
    SampleSet sample;
    const auto whole = Written({sample.set.GetPointer()});
    // Cut inside the extra data, and a feature parameter whose form is not
    // built.
    std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 2);
    // A set without items whose block has the kind, the flag for extra data, a count of 0 and then
    // a count of 1 with parameter type 1000253. The stream ends right there, with the set's own
    // table already in use by the read.
    const auto withParameter = PlainBits([](RkgSerialization& o) {
        o.WriteUnsignedInteger(239);
        ItemBase(o, 1);
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(40);
        o.WriteUnsignedInteger(1000202);
        o.WriteBoolean(1);
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(1);
        o.WriteUnsignedInteger(1000253);
    });
    for (const auto& bytes : {cut, withParameter}) {
        Reader reader(bytes, kVersion, false);
        RkFeatureTable before(nullptr);
        RkFeatureTable::Install(reader.context, &before);
        RkgCountedPtr<RkRepresentationItem> out;
        EXPECT_EQ(ReadPrcRepresentationItem(reader.stream, out), 0u);
        EXPECT_NE(reader.stream.GetStatus(), 0u);
        // The restored table matters most on the error path: a read that leaves early must still
        // hand the outer table back, and the linked context, which had none, must be empty again.
        EXPECT_EQ(RkFeatureTable::Current(reader.context), &before);
        EXPECT_EQ(RkFeatureTable::Current(*reader.linked), nullptr);
        RkFeatureTable::Install(reader.context, nullptr);
    }
}

TEST(PrcSets, SetsNestedDeeperThanSixtyFourLevelsFail) {
    for (const std::uint32_t depth : {64u, 65u}) {
        SCOPED_TRACE(depth);
        RkgCountedPtr<RkSet> root(new RkSet());
        RkSet* inner = root.GetPointer();
        // The root counts as the first level, so the loop adds depth - 1 sets: 63 for a depth of
        // 64, which still reads, and 64 for a depth of 65, which fails with status 1. The parents
        // hold the nested sets, so the raw pointer is enough to walk down.
        for (std::uint32_t level = 1; level < depth; ++level) {
            auto* nested = new RkSet();
            inner->AddItem(nested);
            inner = nested;
        }
        Reader reader(Written({root.GetPointer()}), kVersion, false);
        RkgCountedPtr<RkRepresentationItem> out;
        EXPECT_EQ(ReadPrcRepresentationItem(reader.stream, out), depth <= 64 ? 1u : 0u);
        EXPECT_EQ(reader.stream.GetStatus(), depth <= 64 ? 0u : 1u);
    }
}

TEST(PrcBrepModels, TheFixturesModelsReadWithTheirValues) {
    struct Fixture {
        const char* file;
        std::size_t treeOffset;
        std::uint32_t styles;
        // Unique identifiers, and the context number and first body number
        // their references wait for.
        std::vector<std::uint32_t> uniqueIds;
        std::uint32_t contextNumber;
        std::uint32_t firstBody;
    };
    const Fixture fixtures[] = {{"nurbs_wire_points.prc", 325, 3, {11}, 2, 1},
                                {"brep_analytic.prc", 360, 4, {13, 14, 15, 16}, 1, 1}};
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.file);
        std::vector<std::uint32_t> found;
        palvex::test::ForEachFixtureItem(fixture.file, fixture.treeOffset, fixture.styles,
                                         [&](RkRepresentationItem& out, Reader& reader) {
            const RkSpecificBaseData* record = out.GetSpecificBaseData();
            const auto& pending = reader.context.GeometryReferences().PendingBodyReferences();
            // Items of another type, without a record or without exactly one waiting reference are
            // passed over, as the fixtures hold more than the models listed here.
            if (out.GetType() != kRkBrepModelType || record == nullptr || pending.size != 1) {
                return;
            }
            const std::uint32_t uniqueId = record->Identifiers().PrcUniqueIdentifier;
            const std::size_t position = found.size();
            // The number of models found so far picks the identifier expected next, so a match
            // counts just in file order. If 14 were missing from the second fixture, 15 would not
            // equal the entry at position 1 and the list would stay at 13.
            if (position >= fixture.uniqueIds.size() || uniqueId != fixture.uniqueIds[position]) {
                return;
            }
            EXPECT_EQ(pending.data[0].ContextIndex, fixture.contextNumber);
            // Bodies are numbered consecutively in the order of the models: identifiers 13, 14, 15
            // and 16 wait for bodies 1, 2, 3 and 4 of context 1.
            EXPECT_EQ(pending.data[0].BodyIndex, fixture.firstBody + position);
            EXPECT_EQ(static_cast<RkBrepModel&>(out).GetSourceType(), 1000028u) << "not closed";
            found.push_back(uniqueId);
        });
        // Skipped items raise no error inside the callback, so this comparison is what catches a
        // missing or reordered model.
        EXPECT_EQ(found, fixture.uniqueIds);
    }
}
