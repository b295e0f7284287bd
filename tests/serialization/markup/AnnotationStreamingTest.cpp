// The annotation tree in PRC and in the native form: items find their markup
// again (or none), sets come back as the subclass they were written as, the
// native child list keeps empty entries, and damaged or foreign records fail
// or are passed over as the factories say.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/RkAnnotationEntity.h"
#include "model/annotations/RkAnnotationEntityReaders.h"
#include "visual/RkFilter.h"
#include "model/RkView.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Written after each record that WriteWith puts out. Reading it back intact shows that the reader
// took exactly the record's own bits: one field too many or too few and the value would come from
// the wrong place.
constexpr std::uint32_t kSentinel = 4242;

class AnnotationStreamingTest : public palvex::test::SessionTest {};

// What `write` puts out, then the sentinel; `status` takes the output's
// status after the write.
std::vector<std::uint8_t> WriteWith(PrcEntityWriter& writer, const std::function<void(RkSerialization&)>& write,
                                    std::uint32_t* status = nullptr) {
    return writer.Write([&](RkSerialization& s) {
        write(s);
        // The status is taken before the sentinel goes out, so it speaks for the record alone.
        if (status != nullptr) {
            *status = s.GetStatus();
        }
        s.WriteUnsignedInteger(kSentinel);
    });
}

// The ASSERT inside leaves only this helper when it fails; the calling test records the failure
// and goes on. A caller must already have read the whole record, since the sentinel is expected at
// the current position.
void ExpectSentinel(PrcEntityReader& reader) {
    std::uint32_t sentinel = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, kSentinel);
}

using Factory = std::uint32_t (*)(RkDeserialization&, RkgCountedPtr<RkAnnotationEntity>&);

// Written through `write` at `version`, read back by `factory`.
RkgCountedPtr<RkAnnotationEntity> RoundTrip(std::uint32_t version, const std::function<void(RkSerialization&)>& write,
                                            Factory factory, bool bitArrayOnly = false,
                                            RkMarkup* knownMarkup = nullptr) {
    PrcEntityWriter writer(version);
    // The markup is made known to both contexts, to the writer's before anything is written and to
    // the reader's before the factory runs. Both get the same object, so a reference that resolves
    // gives back the very pointer that was written and tests can compare addresses.
    if (knownMarkup != nullptr) {
        writer.context.RegisterEntity(knownMarkup);
    }
    // Starts at 9 so that the check for 0 also fails if the status was never taken.
    std::uint32_t status = 9;
    PrcEntityReader reader(WriteWith(writer, write, &status), version, bitArrayOnly);
    EXPECT_EQ(status, 0u);
    if (knownMarkup != nullptr) {
        reader.context.IdentifierTable().AddReadEntity(knownMarkup, 0);
    }
    RkgCountedPtr<RkAnnotationEntity> read;
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void and this
    // one returns the entity. After a failed read the result may be null, so callers check it
    // before they use it.
    EXPECT_EQ(factory(reader.stream, read), 1u);
    EXPECT_EQ(reader.Status(), 0u);
    ExpectSentinel(reader);
    return read;
}

RkgCountedPtr<RkAnnotationItem> ItemOf(RkMarkup* markup) {
    RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
    // GetMarkup gives a reference to the item's own pointer, so assigning to it sets the markup.
    // With null the item simply stays without one.
    item->GetMarkup() = markup;
    return item;
}

// From 6300 a native stream reads entities through their PRC form, so an
// item's native record is read by its holder: the type id, then the item.
std::uint32_t ReadNativeItem(RkDeserialization& stream, RkgCountedPtr<RkAnnotationEntity>& out) {
    // The type id must be taken off the stream first, because the item's own Deserialize starts
    // behind it. An unreadable or different id gives 0 and leaves the output untouched; once the
    // id fits, the output holds the new item even if its Deserialize then fails.
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0 || type != kRkAnnotationItemType) {
        return 0;
    }
    out = new RkAnnotationItem();
    return out->Deserialize(stream);
}

TEST_F(AnnotationStreamingTest, ItemsFindTheirMarkupOrNone) {
    RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    struct Case {
        const char* name;
        std::uint32_t version;
        bool prc;
        bool withMarkup;
    };
    const Case cases[] = {
        {"PRC with markup", 8227, true, true},
        {"PRC without markup", 8227, true, false},
        {"PRC without markup, uncoded reference", 7000, true, false},
        {"native from 6300 with markup", 6300, false, true},
        {"native from 6300 without markup", 6300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkAnnotationItem> item = ItemOf(c.withMarkup ? markup.GetPointer() : nullptr);
        // The markup is registered in every row, also where the item has none. A null markup after
        // reading therefore comes from what the item's record says and not from a reference that
        // could not be resolved.
        const RkgCountedPtr<RkAnnotationEntity> read = RoundTrip(
            c.version,
            [&](RkSerialization& s) {
                if (c.prc) {
                    item->WritePRC(s);
                } else {
                    item->Serialize(s);
                }
            },
            c.prc ? ReadPrcAnnotationEntity : ReadNativeItem, false, markup.GetPointer());
        // The type is asserted before the static_cast below, which does no check of its own.
        ASSERT_TRUE(read && read->IsOfType(kRkAnnotationItemType));
        EXPECT_EQ(static_cast<RkAnnotationItem&>(*read).GetMarkup().GetPointer(),
                  c.withMarkup ? markup.GetPointer() : nullptr);
    }
}

TEST_F(AnnotationStreamingTest, OldNativeItemsNameTheirMarkupByItsPlaceInTheBlock) {
    // Without a markup block being written the item has no form.
    RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    RkgCountedPtr<RkAnnotationItem> item = ItemOf(markup.GetPointer());
    PrcEntityWriter writer(6000);
    std::uint32_t status = 0;
    // The bytes are dropped here, as only the status counts. It started at 0, so the check that
    // follows needs the write itself to have reported an error.
    WriteWith(writer, [&](RkSerialization& s) { item->Serialize(s); }, &status);
    EXPECT_NE(status, 0u);

    // An index the read's markup block does not hold fails.
    PrcEntityWriter handMade(6000);
    // Since the item cannot write itself at this version, its record is put together by hand: type
    // id, step data, then the markup's index. No markup block comes before it in this stream, so
    // index 3 has nothing to point to and the factory must answer 0.
    PrcEntityReader reader(WriteWith(handMade,
                                     [&](RkSerialization& s) {
                                         s.WriteTypeId(kRkAnnotationItemType);
                                         item->SerializeStepData(s);
                                         s.WriteInteger(3);
                                     }),
                           6000);
    RkgCountedPtr<RkAnnotationEntity> read;
    EXPECT_EQ(ReadAnnotationEntity(reader.stream, read), 0u);
    EXPECT_NE(reader.Status(), 0u);
}

TEST_F(AnnotationStreamingTest, SetsComeBackAsTheSubclassTheyWereWrittenAs) {
    // Held counted: linked items and sets hold their view.
    const RkgCountedPtr<RkView> viewHolder(new RkView());
    RkView& view = *viewHolder;
    struct Case {
        const char* name;
        std::function<RkgCountedPtr<RkAnnotationSet>()> make;
        bool bitArrayOnly;
        // The type expected after reading. It differs from the written type only in the last row,
        // where the reader keeps the user data as bits and so the view set comes back as a plain
        // set.
        std::uint32_t readType;
    };
    const Case cases[] = {
        {"plain set", [] { return RkgCountedPtr<RkAnnotationSet>(new RkAnnotationSet()); }, false,
         kRkAnnotationSetType},
        {"view set",
         [&] {
             RkgCountedPtr<RkAnnotationViewSet> set(new RkAnnotationViewSet());
             // The view must be set before writing, because a view set without one is refused with
             // an error status.
             set->SetView(&view);
             return RkgCountedPtr<RkAnnotationSet>(set.GetPointer());
         },
         false, kRkAnnotationViewSetType},
        {"tolerance set", [] { return RkgCountedPtr<RkAnnotationSet>(new RkAnnotationTolSet()); }, false,
         kRkAnnotationTolSetType},
        {"view set kept as bits",
         [&] {
             RkgCountedPtr<RkAnnotationViewSet> set(new RkAnnotationViewSet());
             set->SetView(&view);
             return RkgCountedPtr<RkAnnotationSet>(set.GetPointer());
         },
         true, kRkAnnotationSetType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkAnnotationSet> set = c.make();
        // One child goes in so that the test also shows the children arriving in whichever set
        // type comes out of the read.
        set->AddEntity(new RkAnnotationSet());
        const RkgCountedPtr<RkAnnotationEntity> read =
            RoundTrip(8227, [&](RkSerialization& s) { set->WritePRC(s); }, ReadPrcAnnotationEntity, c.bitArrayOnly);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetType(), c.readType);
        const auto& readSet = static_cast<const RkAnnotationSet&>(*read);
        ASSERT_EQ(readSet.Entities().size, 1u);
        EXPECT_EQ(readSet.Entities()[0]->GetType(), kRkAnnotationSetType);
        // Nothing of the subclass mark stays; kept bits stay only when asked.
        EXPECT_EQ(read->FindAdditionalData(110), -1);
        // FindAdditionalData answers -1 for a missing key and an index otherwise, so this expects
        // the kept bits in the last row and their absence in the other three.
        EXPECT_EQ(read->FindAdditionalData(kPrcUserDataKey) >= 0, c.bitArrayOnly);
        // The view was registered with neither context in this round trip, and the set read back
        // holds none.
        if (read->IsOfType(kRkAnnotationViewSetType)) {
            EXPECT_EQ(static_cast<RkAnnotationViewSet&>(*read).GetView(), nullptr);
        }
    }
}

TEST_F(AnnotationStreamingTest, EachSetNamesItsOwnTypeIdInItsExtensionBlock) {
    // Held counted: linked items and sets hold their view.
    const RkgCountedPtr<RkView> viewHolder(new RkView());
    RkgCountedPtr<RkAnnotationViewSet> viewSet(new RkAnnotationViewSet());
    viewSet->SetView(viewHolder.GetPointer());
    const struct {
        const char* what;
        RkgCountedPtr<RkAnnotationSet> set;
        std::uint32_t type;
    } rows[] = {
        {"plain set", RkgCountedPtr<RkAnnotationSet>(new RkAnnotationSet()), kRkAnnotationSetType},
        {"view set", RkgCountedPtr<RkAnnotationSet>(viewSet.GetPointer()), kRkAnnotationViewSetType},
        {"tolerance set", RkgCountedPtr<RkAnnotationSet>(new RkAnnotationTolSet()), kRkAnnotationTolSetType},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PrcEntityWriter writer(8227);
        PrcEntityReader reader(WriteWith(writer, [&](RkSerialization& s) { row.set->WritePRC(s); }), 8227, false);
        std::uint32_t code = 0;
        // The record is walked piece by piece instead of going through the factory, in the order
        // it was written: code 505, base content, child count, then the closing part with the type
        // id. Each read depends on the one before having stopped at the right place.
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
        EXPECT_EQ(code, 505u);
        RkAnnotationSet scratch;
        // The qualified name bypasses virtual dispatch, so only the base class part is read and
        // the child count is left on the stream for the next step.
        ASSERT_EQ(scratch.RkAnnotationEntity::ReadPRC(reader.stream), 1u);
        std::uint32_t children = 9;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(children), 1u);
        EXPECT_EQ(children, 0u);
        std::uint32_t written = 0;
        // ReadPrcEntityEnd calls back at the extension block, and the callback must take its
        // content off the stream. Here that is the set's type id, which even the plain set writes.
        ASSERT_EQ(palvex::detail::ReadPrcEntityEnd(reader.stream, scratch, 505,
                                                   [&](RkDeserialization& s, std::uint32_t /*bits*/) {
                                                       return s.ReadTypeId(written);
                                                   }),
                  1u);
        EXPECT_EQ(written, row.type);
        ExpectSentinel(reader);
    }
    // Read back, the plain set carries no subclass mark.
    RkAnnotationSet plain;
    const RkgCountedPtr<RkAnnotationEntity> read =
        RoundTrip(8227, [&](RkSerialization& s) { plain.WritePRC(s); }, ReadPrcAnnotationEntity);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->FindAdditionalData(110), -1);
    // A missing list and an empty list both count as no additional data.
    EXPECT_EQ(read->GetAdditionalDataList() != nullptr ? read->GetAdditionalDataList()->size : 0u, 0u);
}

TEST_F(AnnotationStreamingTest, AnEmptyExtensionBlockLeavesAPlainSet) {
    const RkgCountedPtr<RkAnnotationEntity> read = RoundTrip(
        8227,
        [](RkSerialization& s) {
            RkAnnotationSet set;
            // A plain set by hand: code 505, base content, then 0 children. RoundTrip checks
            // status and sentinel as well, so the missing subclass mark must neither raise an
            // error nor shift the reading position.
            s.WriteUnsignedInteger(505);
            set.WriteBaseContent(s);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(0);  // user data of no bits
        },
        ReadPrcAnnotationEntity);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetType(), kRkAnnotationSetType);
}

TEST_F(AnnotationStreamingTest, AViewSetWithoutViewHasNoForm) {
    RkAnnotationViewSet set;
    for (const bool prc : {true, false}) {
        // The native case uses 6000, below the change at 6300, so the old native record is the one
        // asked for.
        PrcEntityWriter writer(prc ? 8227 : 6000);
        std::uint32_t status = 0;
        WriteWith(writer, [&](RkSerialization& s) { prc ? set.WritePRC(s) : set.Serialize(s); }, &status);
        EXPECT_NE(status, 0u) << (prc ? "PRC" : "native");
    }
}

TEST_F(AnnotationStreamingTest, NativeChildListsKeepEmptyEntries) {
    // 6299 is the last version before native streams turn to the PRC form at 6300, so the old
    // child list is tried right up to its limit.
    for (const std::uint32_t version : {5000u, 6299u}) {
        SCOPED_TRACE(version);
        RkgCountedPtr<RkAnnotationTolSet> set(new RkAnnotationTolSet());
        set->AddEntity(new RkAnnotationSet());
        const RkgCountedPtr<RkAnnotationEntity> copy = RoundTrip(
            version,
            [&](RkSerialization& s) {
                // A set whose second child is empty: type id 0 in its list.
                s.WriteTypeId(kRkAnnotationTolSetType);
                set->SerializeStepData(s);
                // The count includes the empty entry. The real child's Serialize puts out its own
                // type id, so both entries start with one: that of the set for the first, 0 for
                // the second.
                s.WriteUnsignedInteger(2);
                set->Entities()[0]->Serialize(s);
                s.WriteTypeId(0);
            },
            ReadAnnotationEntity);
        ASSERT_TRUE(copy && copy->IsOfType(kRkAnnotationTolSetType));
        const RkAnnotationEntityList& children = static_cast<const RkAnnotationSet&>(*copy).Entities();
        // The empty entry keeps its place: two entries in give two out, with null at index 1 and
        // not a list shortened to one.
        ASSERT_EQ(children.size, 2u);
        EXPECT_TRUE(children[0] && children[0]->GetType() == kRkAnnotationSetType);
        EXPECT_FALSE(children[1]);
    }
}

TEST_F(AnnotationStreamingTest, ReferenceFramesDropWhatIsNoLinkedItem) {
    RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    RkgCountedPtr<RkMarkupLinkedItem> link(new RkMarkupLinkedItem(markup));
    RkgCountedPtr<RkMarkupLinkedItem> lost(new RkMarkupLinkedItem(markup));
    PrcEntityWriter writer(8227);
    // Markup and link are registered, the second linked item is not. The writer can therefore
    // locate just the first, and the frame goes out with one reference.
    writer.context.RegisterEntity(markup.GetPointer());
    writer.context.RegisterEntity(link.GetPointer());
    RkReferenceFrame frame;
    frame.AddLinkedItem(link);
    frame.AddLinkedItem(lost);  // located nowhere: left out of the count
    std::uint32_t status = 9;
    const std::vector<std::uint8_t> bytes = WriteWith(writer, [&](RkSerialization& s) { frame.WritePRC(s); }, &status);
    EXPECT_EQ(status, 0u);
    // A hand-made twin whose second reference names the markup.
    const std::vector<std::uint8_t> twin = WriteWith(writer, [&](RkSerialization& s) {
        s.WriteUnsignedInteger(506);
        frame.WriteBaseContent(s);
        s.WriteUnsignedInteger(2);
        RkReferenceUniqueIdentifier reference;
        // An answer of 0 means the entity was located and the reference filled in. The one
        // reference object is reused, so it has to be written before the next lookup overwrites
        // it.
        ASSERT_EQ(FindOwningFileStructure(writer.context, *link, reference), 0);
        reference.Write(s);
        ASSERT_EQ(FindOwningFileStructure(writer.context, *markup, reference), 0);
        reference.Write(s);
        s.WriteUnsignedInteger(0);  // no user data
    });
    // Both buffers must give the same frame with one linked item. In the first the writer left the
    // other out; in the second the reader meets a reference that resolves to a markup and drops
    // it.
    for (const std::vector<std::uint8_t>* data : {&bytes, &twin}) {
        PrcEntityReader reader(*data, 8227, false);
        reader.context.IdentifierTable().AddReadEntity(markup.GetPointer(), 0);
        reader.context.IdentifierTable().AddReadEntity(link.GetPointer(), 0);
        RkgCountedPtr<RkAnnotationEntity> read;
        ASSERT_EQ(ReadPrcAnnotationEntity(reader.stream, read), 1u);
        ASSERT_TRUE(read && read->IsOfType(kRkReferenceFrameType));
        const auto& readFrame = static_cast<const RkReferenceFrame&>(*read);
        ASSERT_EQ(readFrame.LinkedItems().size, 1u);
        EXPECT_EQ(readFrame.LinkedItems()[0].GetPointer(), link.GetPointer());
        EXPECT_EQ(readFrame.Rows().size, 0u);
        // The dropped reference must still have been consumed, or the sentinel would not be found
        // here.
        ExpectSentinel(reader);
    }
}

TEST_F(AnnotationStreamingTest, FactoriesRefuseOrPassOverWhatTheyDoNotKnow) {
    struct Case {
        const char* name;
        std::uint32_t version;
        std::function<void(RkSerialization&)> write;
        Factory factory;
        // 1 with no entity means the record was passed over, and the status stays 0. 0 means the
        // read failed, and the status must say so too.
        std::uint32_t answer;
    };
    const Case cases[] = {
        {"native type id 0", 6000, [](RkSerialization& s) { s.WriteTypeId(0); }, ReadAnnotationEntity, 1},
        {"native unknown type id", 6000, [](RkSerialization& s) { s.WriteTypeId(1000079); }, ReadAnnotationEntity, 0},
        {"a bare tree element has no native record", 6000,
         [](RkSerialization& s) { s.WriteTypeId(kRkAnnotationTreeElementType); }, ReadAnnotationEntity, 0},
        {"PRC code 0", 8227, [](RkSerialization& s) { s.WriteUnsignedInteger(0); }, ReadPrcAnnotationEntity, 1},
        {"PRC filter passed over", 8227,
         [](RkSerialization& s) {
             RkFilter filter;
             filter.WritePRC(s);
         },
         ReadPrcAnnotationEntity, 1},
        {"PRC truncated set", 8227, [](RkSerialization& s) { s.WriteUnsignedInteger(505); }, ReadPrcAnnotationEntity,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityWriter writer(c.version);
        PrcEntityReader reader(writer.Write(c.write), c.version, false);
        RkgCountedPtr<RkAnnotationEntity> read;
        EXPECT_EQ(c.factory(reader.stream, read), c.answer);
        // Binds the output only for answer 1. After a failure it may hold a partly read entity, as
        // with the truncated set.
        EXPECT_FALSE(read && c.answer == 1);
        EXPECT_EQ(reader.Status() != 0, c.answer == 0);
    }
    RkgCountedPtr<RkAnnotationSet> subclass;
    // The plain set's own type is no subclass, so the answer is 0 and the pointer stays empty.
    EXPECT_EQ(CreateAnnotationSetSubclass(kRkAnnotationSetType, subclass), 0u);
    EXPECT_FALSE(subclass);
}

TEST_F(AnnotationStreamingTest, EveryTruncationOfATreeFails) {
    // Held counted: linked items and sets hold their view.
    const RkgCountedPtr<RkView> viewHolder(new RkView());
    RkView& view = *viewHolder;
    RkgCountedPtr<RkAnnotationViewSet> set(new RkAnnotationViewSet());
    set->SetView(&view);
    RkgCountedPtr<RkAnnotationSet> inner(new RkAnnotationSet());
    // The item has no markup, so the tree needs no registered entity to be written in PRC.
    inner->AddEntity(ItemOf(nullptr).GetPointer());
    set->AddEntity(inner.GetPointer());
    set->AddEntity(new RkReferenceFrame());
    // PRC has to come first: the native pass takes the item out of the shared tree, and it is not
    // put back.
    for (const bool prc : {true, false}) {
        SCOPED_TRACE(prc ? "PRC" : "native");
        const std::uint32_t version = prc ? 8227 : 5000;
        PrcEntityWriter writer(version);
        std::uint32_t status = 9;
        // Below 6300 an item needs its markup block: the tree holds none then.
        if (!prc) {
            inner->RemoveEntity(inner->Entities()[0].GetPointer(), false);
        }
        const std::vector<std::uint8_t> whole =
            WriteWith(writer, [&](RkSerialization& s) { prc ? set->WritePRC(s) : set->Serialize(s); }, &status);
        ASSERT_EQ(status, 0u);
        // The sentinel sits at the end, so a cut in the last few bytes could leave the tree whole
        // and readable. The loop stops before that: a buffer of 100 bytes is cut to lengths 0 to
        // 95. Adding 4 on the left, not subtracting it from the unsigned size, avoids wrapping
        // round for a very short buffer.
        for (std::size_t size = 0; size + 4 < whole.size(); ++size) {
            SCOPED_TRACE(size);
            PrcEntityReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)),
                                   version, false);
            RkgCountedPtr<RkAnnotationEntity> read;
            EXPECT_EQ((prc ? ReadPrcAnnotationEntity : ReadAnnotationEntity)(reader.stream, read), 0u);
            EXPECT_NE(reader.Status(), 0u);
        }
    }
}

}  // namespace
