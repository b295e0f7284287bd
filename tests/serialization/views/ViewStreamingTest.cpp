// Views in PRC and in the native form: the plane and flags by version, the
// schema a linked item calls for, reference lists that hold only what the
// write locates, foreign entries passed over, and the native form naming its
// annotations inside the owner.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkProductDefinition.h"
#include "model/RkView.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/stream/RkgSchema.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "serialization/views/RkViewStreaming.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/RkCamera.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/RkSceneDisplayParameters.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Written behind a view or in its place. Reading it back shows that the read before it ended at
// the right bit.
constexpr std::uint32_t kSentinel = 4242;
// The number of tokens the view's schema has once a linked item calls for the long form. Without
// one it has 13.
constexpr std::uint32_t kLongTokenCount = 30;

class ViewStreamingTest : public palvex::test::SessionTest {};

// A view set shown by `view`, held by the caller.
RkgCountedPtr<RkAnnotationViewSet> SetOf(RkView& view) {
    RkgCountedPtr<RkAnnotationViewSet> set(new RkAnnotationViewSet());
    // Naming the view in the set is enough for the view's writer to find the set. No test has to
    // add the set to the view as well.
    set->SetView(&view);
    return set;
}

// Writes the view (after its code, which the caller of ReadPRC reads) and a
// sentinel at `version`, registering `located` first; reads it back into
// `read` with the same entities known to the read.
std::uint32_t RoundTripPrc(std::uint32_t version, RkView& view, RkView& read,
                           const std::vector<RkPRCAllBase*>& located = {},
                           const std::function<void(RkSerialization&)>& write = {}) {
    PrcEntityWriter writer(version);
    for (RkPRCAllBase* entity : located) {
        // A reference can be written to an entity that is registered here. One left out is omitted
        // from the view's lists.
        writer.context.RegisterEntity(entity);
    }
    std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        // A caller may replace the view's own writer, for instance to write the type code itself.
        // The replacement must still begin with 501.
        if (write) {
            write(s);
        } else {
            view.WritePRC(s);
        }
        s.WriteUnsignedInteger(kSentinel);
    });
    PrcEntityReader reader(std::move(bytes), version, false);
    for (RkPRCAllBase* entity : located) {
        // The very same objects are made known to the read, so references resolve to them and the
        // tests can compare pointers.
        reader.context.IdentifierTable().AddReadEntity(entity, 0);
    }
    std::uint32_t code = 0;
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    // 501 opens a view. ReadPRC starts behind the code, so it has to be consumed here.
    EXPECT_EQ(code, 501u);
    const std::uint32_t answer = read.ReadPRC(reader.stream);
    // After a failure the position in the stream means nothing, so the sentinel is checked on
    // success alone. A failed read must have left an error status instead.
    if (answer == 1) {
        std::uint32_t sentinel = 0;
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
        EXPECT_EQ(sentinel, kSentinel);
        EXPECT_EQ(reader.Status(), 0u);
    } else {
        EXPECT_NE(reader.Status(), 0u);
    }
    return answer;
}

TEST_F(ViewStreamingTest, PlaneAndFlagsFollowTheVersion) {
    struct Case {
        std::uint32_t version;
        bool placed;
        bool readsPlane;
        std::uint8_t annotationView;
    };
    // The last two columns are what the read gives. Without a placement, the two versions below
    // 8016 still yield a plane and the later ones none. At 7100 the view also comes back as an
    // annotation view, although nothing set that flag.
    const Case cases[] = {
        {8227, false, false, 0},
        {8016, false, false, 0},
        {7309, false, true, 0},
        {7100, false, true, 1},
        {8227, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << (c.placed ? " placed" : ""));
        // Held counted: linked items and sets hold their view.
        const RkgCountedPtr<RkView> viewHolder(new RkView());
        RkView& view = *viewHolder;
        // Set in each case, but it survives the round trip only from version 8016 on, as the check
        // below computes.
        view.SetDefaultView(1);
        if (c.placed) {
            RkgAxis2Placement placement;
            ASSERT_EQ(placement.InitializeFromAxis(Point3(1.0, 2.0, 3.0), Point3(0.0, 0.0, 1.0)), 0);
            ASSERT_EQ(view.SetPlaneFromPlacement(placement), 0u);
        }
        // Held counted: linked items and sets hold their view.
        const RkgCountedPtr<RkView> readHolder(new RkView());
        RkView& read = *readHolder;
        ASSERT_EQ(RoundTripPrc(c.version, view, read), 1u);
        ASSERT_EQ(read.GetPlane() != nullptr, c.readsPlane);
        if (c.readsPlane) {
            // Both the plane that was placed and the one an older version supplies have the plane
            // type.
            EXPECT_EQ(read.GetPlane()->GetType(), static_cast<std::uint32_t>(RkgTypePlane));
        }
        EXPECT_EQ(read.IsAnnotationView(), c.annotationView);
        // 8016 is also the second version in the view's schema. At 7309 and 7100 the flag set
        // above reads back as 0.
        EXPECT_EQ(read.IsDefaultView(), c.version >= 8016 ? 1 : 0);
        // The two trailing values come back as 0 and 1 in each of the versions tried.
        EXPECT_EQ(read.FirstTrailingValue(), 0u);
        EXPECT_EQ(read.SecondTrailingValue(), 1u);
    }
}

TEST_F(ViewStreamingTest, TheContentWriterWritesEverythingAfterTheTypeCode) {
    const RkgCountedPtr<RkView> viewHolder(new RkView());
    RkView& view = *viewHolder;
    view.SetAnnotationView(1);
    view.SetDefaultView(1);
    RkSceneDisplayParameters* scene = new RkSceneDisplayParameters();
    scene->active = 1;
    view.SetSceneDisplayParameters(scene);
    const RkgCountedPtr<RkView> readHolder(new RkView());
    RkView& read = *readHolder;
    ASSERT_EQ(RoundTripPrc(8227, view, read, {},
                           [&](RkSerialization& s) {
                               // WriteContent leaves the type code out, so it is written by hand
                               // to give RoundTripPrc the form it expects.
                               s.WriteUnsignedInteger(501);
                               view.WriteContent(s);
                           }),
              1u);
    EXPECT_EQ(read.IsAnnotationView(), 1u);
    EXPECT_EQ(read.IsDefaultView(), 1u);
    ASSERT_NE(read.GetSceneDisplayParameters(), nullptr);
    // Unlike the older versions in the test above, 8227 carries both view flags.
    EXPECT_EQ(read.GetSceneDisplayParameters()->active, 1u);
    EXPECT_EQ(read.SecondTrailingValue(), 1u) << "the user data came last";
}

TEST_F(ViewStreamingTest, ALinkedItemCallsForTheLongSchema) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        // Held counted: linked items and sets hold their view.
        const RkgCountedPtr<RkView> viewHolder(new RkView());
        RkView& view = *viewHolder;
        if (linked) {
            // Without a target: a target would hold the view as a father,
            // a cycle the model breaks but a test does not.
            view.AddLinkedItem(RkgCountedPtr<RkMarkupLinkedItem>(new RkMarkupLinkedItem()));
        }
        PrcEntityWriter writer(8227);
        // A starting value below the one a linked item needs, so that a raise by the prepare step
        // can be seen.
        writer.context.SchemaRegistry().SetSchemaVersion(7000);
        view.PrepareWritePRC(writer.context);
        // Preparing the write raises the version from 7000 to 7095 when the view has a linked
        // item, and leaves it alone otherwise. It must run before the schema is built, because the
        // length of the schema follows from it.
        EXPECT_EQ(writer.context.SchemaRegistry().GetSchemaVersion(), linked ? 7095u : 7000u);
        view.BuildSchema(writer.context.SchemaRegistry());
        // Building a second time must change nothing. If the tokens were appended again, the
        // counts below would not be 13 or 30.
        view.BuildSchema(writer.context.SchemaRegistry());
        const RkgSchema* schema = writer.context.SchemaRegistry().GetSchema(501);
        ASSERT_NE(schema, nullptr);
        EXPECT_EQ(schema->tokens.size, linked ? kLongTokenCount : 13u);
        // Both forms of the schema have two versions. The linked item changes the tokens, not
        // these.
        ASSERT_EQ(schema->versions.size, 2u);
        EXPECT_EQ(schema->versions[1], 8016u);
    }
}

TEST_F(ViewStreamingTest, ReferenceListsHoldWhatTheWriteLocates) {
    // Held counted: linked items and sets hold their view.
    const RkgCountedPtr<RkView> viewHolder(new RkView());
    RkView& view = *viewHolder;
    RkgCountedPtr<RkAnnotationViewSet> first = SetOf(view);
    RkgCountedPtr<RkAnnotationViewSet> second = SetOf(view);
    // Shows the view just as the other two sets do, but is not registered below and so cannot be
    // referred to.
    RkgCountedPtr<RkAnnotationViewSet> unlocated = SetOf(view);
    RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    RkgCountedPtr<RkMarkupLinkedItem> link(new RkMarkupLinkedItem());
    view.AddLinkedItem(link);
    // The markups of a set learn the view the read gives the set.
    RkgCountedPtr<RkMarkup> shown(new RkMarkup());
    RkgCountedPtr<RkAnnotationItem> showing(new RkAnnotationItem());
    showing->GetMarkup() = shown;
    // Makes a chain from the second set through the annotation item to the markup, along which the
    // view is passed when the set is read.
    second->AddEntity(showing.GetPointer());
    // Held counted: linked items and sets hold their view.
    const RkgCountedPtr<RkView> readHolder(new RkView());
    RkView& read = *readHolder;
    // The markup is registered and known to the read, although no set of the view contains it. It
    // serves as the counterexample for the view check below.
    ASSERT_EQ(RoundTripPrc(8227, view, read, {first.GetPointer(), second.GetPointer(), link.GetPointer(),
                                               markup.GetPointer()}),
              1u);
    // Three sets show the view and two are registered, so two references are written. They come
    // back in order and without a gap for the third.
    ASSERT_EQ(read.AnnotationSets().size, 2u);
    EXPECT_EQ(read.AnnotationSets()[0].GetPointer(), first.GetPointer());
    EXPECT_EQ(read.AnnotationSets()[1].GetPointer(), second.GetPointer());
    // Reading gives the second set its view, and the set's markups receive the same one. Until
    // then this markup had none.
    EXPECT_EQ(shown->GetView(), &read);
    // Being known to the read is not enough: a markup that no set of the view shows is given no
    // view.
    EXPECT_EQ(markup->GetView(), nullptr);
    std::uint32_t links = 0;
    // The number of items is handed back through the argument.
    read.GetLinkedItems(links);
    EXPECT_EQ(links, 1u);
}

TEST_F(ViewStreamingTest, ForeignAndUnresolvedEntries) {
    RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    // Registered with the writer but kept from the reader, so that a reference to it is well
    // formed and resolves to nothing.
    RkgCountedPtr<RkMarkup> unknown(new RkMarkup());
    // Held counted: linked items and sets hold their view.
    const RkgCountedPtr<RkView> baseHolder(new RkView());
    // Supplies the base content at the head of each hand-made view. It is not itself the view
    // under test.
    RkView& base = *baseHolder;
    // An entity of a kind that neither the scene slot nor the filter list holds.
    RkLinePattern foreign;
    RkSceneDisplayParameters scene;
    RkCamera camera;
    using Entry = std::function<void(RkSerialization&)>;
    const Entry pattern = [&](RkSerialization& s) { foreign.WritePRC(s); };
    // The PRC form of a view by hand: annotation references, default plane,
    // the scene slot (`sceneSlot`, none when empty), flags, no links, then
    // one filter entry (`filterSlot`).
    const auto handMade = [&](RkPRCAllBase* annotation, const Entry& sceneSlot, const Entry& filterSlot) {
        // The three parameters are captured by value because the returned function is called after
        // handMade has returned. The view used for the base content lives for the whole test, so a
        // reference to it is enough.
        return [&, annotation, sceneSlot, filterSlot](RkSerialization& s) {
            s.WriteUnsignedInteger(501);
            base.WriteBaseContent(s);
            s.WriteUnsignedInteger(1);
            RkReferenceUniqueIdentifier reference;
            // Needs the annotation to be registered in the stream's write context already. The
            // loop below does that before it writes.
            EXPECT_EQ(FindOwningFileStructure(*s.GetWriteContext(), *annotation, reference), 0);
            reference.Write(s);
            RkgSurface* plane = nullptr;
            // The plane is handed out through the pointer and belongs to this function, which
            // deletes it once it is written.
            MakePlane(RkgAxis2Placement(), plane);
            plane->SerializePRC(s);
            delete plane;
            // A flag says whether a scene follows. With an empty slot it is 0 and the flags come
            // next.
            s.WriteBool(sceneSlot ? 1 : 0);
            if (sceneSlot) {
                sceneSlot(s);
            }
            s.WriteBool(1);
            s.WriteBool(0);
            s.WriteBool(0);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(1);
            filterSlot(s);
            s.WriteUnsignedInteger(0);
        };
    };
    // `knownToTheRead` decides whether the annotation reference can be resolved, and `answer` is
    // what ReadPRC must then return.
    struct Case {
        const char* name;
        RkPRCAllBase* annotation;
        bool knownToTheRead;
        Entry sceneSlot;
        Entry filterSlot;
        std::uint32_t answer;
    };
    // The cases separate two situations. An entry that can be read but does not belong in its slot
    // is dropped and the view still succeeds. A reference that resolves to nothing fails the whole
    // view.
    const Case cases[] = {
        {"a markup entry is skipped, a foreign filter passed over", markup.GetPointer(), true, {}, pattern, 1},
        {"a foreign scene is passed over", markup.GetPointer(), true, pattern, pattern, 1},
        // Entities a view does hold, each in the other's slot.
        {"scene display parameters in the filter slot", markup.GetPointer(), true, {},
         [&](RkSerialization& s) { scene.WritePRC(s); }, 1},
        {"a camera in the scene slot", markup.GetPointer(), true, [&](RkSerialization& s) { camera.WritePRC(s); },
         pattern, 1},
        {"an entry that resolves to nothing fails", unknown.GetPointer(), false, {}, pattern, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityWriter writer(8227);
        // Has to come before the write, since the hand-made form looks up the annotation's
        // identifier in this context.
        writer.context.RegisterEntity(c.annotation);
        std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            handMade(c.annotation, c.sceneSlot, c.filterSlot)(s);
            s.WriteUnsignedInteger(kSentinel);
        });
        PrcEntityReader reader(std::move(bytes), 8227, false);
        if (c.knownToTheRead) {
            reader.context.IdentifierTable().AddReadEntity(c.annotation, 0);
        }
        std::uint32_t code = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
        // Held counted: linked items and sets hold their view.
        const RkgCountedPtr<RkView> readHolder(new RkView());
        RkView& read = *readHolder;
        ASSERT_EQ(read.ReadPRC(reader.stream), c.answer);
        // A failed read has to leave an error in the stream. The sentinel and the contents of the
        // view are not looked at in that case.
        if (c.answer == 0) {
            EXPECT_NE(reader.Status(), 0u);
            continue;
        }
        std::uint32_t sentinel = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
        // The entities passed over were consumed to their last bit. Otherwise this value would be
        // read from the wrong place.
        EXPECT_EQ(sentinel, kSentinel);
        // The markup was resolved, but it is not an annotation set and so is not added. The filter
        // list and the scene likewise stay empty when they were offered something else.
        EXPECT_EQ(read.AnnotationSets().size, 0u);
        EXPECT_EQ(read.Filters().size, 0u);
        EXPECT_EQ(read.GetSceneDisplayParameters(), nullptr);
    }
}

TEST_F(ViewStreamingTest, NativeViewsNameTheirAnnotationsInsideTheOwner) {
    // `written` is the answer expected from Serialize.
    struct Case {
        std::uint32_t version;
        bool ownerHoldsTheSet;
        std::uint32_t written;
    };
    const Case cases[] = {
        {4000, true, 1},   // markup positions
        {4000, false, 0},  // a markup the owner lacks ends the write
        {5000, true, 1},   // annotation paths
        {5000, false, 0},  // a set the owner lacks ends the write
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << (c.ownerHoldsTheSet ? "" : " foreign set"));
        RkgCountedPtr<RkProductDefinition> owner(new RkProductDefinition());
        // Held counted: linked items and sets hold their view.
        const RkgCountedPtr<RkView> viewHolder(new RkView());
        RkView& view = *viewHolder;
        RkgCountedPtr<RkAnnotationViewSet> set = SetOf(view);
        RkgCountedPtr<RkMarkup> markup(new RkMarkup());
        RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
        item->GetMarkup() = markup;
        set->AddEntity(item.GetPointer());
        RkgCountedPtr<RkAnnotationSet> outer(new RkAnnotationSet());
        // The path from the owner runs through the outer set, the view's set and the item to the
        // markup. Left out here, it ends at an empty outer set, and neither the set nor the markup
        // can be named from the owner.
        if (c.ownerHoldsTheSet) {
            outer->AddEntity(set.GetPointer());
        }
        owner->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(outer.GetPointer()));
        RkgAxis2Placement placement;
        placement.InitializeFromAxis(Point3(0.0, 0.0, 5.0), Point3(0.0, 0.0, 1.0));
        // Gives the view a plane, which the read must bring back in both versions.
        view.SetPlaneFromPlacement(placement);

        PrcEntityWriter writer(c.version);
        // Starts at a value Serialize is not expected to return, so an answer of 0 or 1 is known
        // to come from the call.
        std::uint32_t written = 9;
        std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            written = view.Serialize(s, owner.GetPointer());
            s.WriteUnsignedInteger(kSentinel);
        });
        ASSERT_EQ(written, c.written);
        // The write was refused, so there is no complete view to read back.
        if (written == 0) {
            continue;
        }
        PrcEntityReader reader(std::move(bytes), c.version);
        std::uint32_t type = 0;
        // The native form opens with a type id, where the PRC form opens with the code 501.
        // Deserialize starts behind it.
        ASSERT_EQ(reader.stream.ReadTypeId(type), 1u);
        EXPECT_EQ(type, kRkViewType);
        // Held counted: linked items and sets hold their view.
        const RkgCountedPtr<RkView> readHolder(new RkView());
        RkView& read = *readHolder;
        // Needs the owner the view was written with, because the positions and paths in the stream
        // lead to annotations inside it.
        ASSERT_EQ(read.Deserialize(reader.stream, owner.GetPointer()), 1u);
        std::uint32_t sentinel = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
        EXPECT_EQ(sentinel, kSentinel);
        ASSERT_NE(read.GetPlane(), nullptr);
        // The two versions in the cases lie on either side of 4191. At 4000 the view comes back
        // with annotation items, at 5000 with annotation sets.
        if (c.version < 4191) {
            ASSERT_EQ(read.AnnotationItems().size, 1u);
            // The item that comes back refers to the owner's own markup object, not to a copy of
            // it.
            EXPECT_EQ(static_cast<RkAnnotationItem&>(*read.AnnotationItems()[0]).GetMarkup().GetPointer(),
                      markup.GetPointer());
        } else {
            ASSERT_EQ(read.AnnotationSets().size, 1u);
            // The path led back to the owner's own set, which now names the view just read in
            // place of the one that was written.
            EXPECT_EQ(read.AnnotationSets()[0].GetPointer(), set.GetPointer());
            EXPECT_EQ(set->GetView(), &read);
        }
        // Either way the markup learns the view that shows it.
        EXPECT_EQ(markup->GetView(), &read);
    }
}

TEST_F(ViewStreamingTest, NativeViewsFrom6300WriteNothing) {
    // Held counted: linked items and sets hold their view.
    const RkgCountedPtr<RkView> viewHolder(new RkView());
    RkView& view = *viewHolder;
    RkgCountedPtr<RkProductDefinition> owner(new RkProductDefinition());
    PrcEntityWriter writer(6300);
    // Starts at 9 so that the 1 checked below must come from Serialize.
    std::uint32_t written = 9;
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        written = view.Serialize(s, owner.GetPointer());
        s.WriteUnsignedInteger(kSentinel);
    });
    // Writing nothing counts as success here, unlike the 0 that ends the write of an annotation
    // the owner lacks.
    EXPECT_EQ(written, 1u);
    PrcEntityReader reader(bytes, 6300);
    // The sentinel is the first thing in the stream, not even preceded by a type id.
    std::uint32_t sentinel = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, kSentinel);
    // The first reader has moved past the sentinel, so a second one starts again at the beginning
    // of the bytes.
    PrcEntityReader again(bytes, 6300);
    // Held counted: linked items and sets hold their view.
    const RkgCountedPtr<RkView> readHolder(new RkView());
    RkView& read = *readHolder;
    // The two directions differ: at this version Serialize answers 1 and Deserialize answers 0. A
    // caller must not take the successful write as a promise of a view to read.
    EXPECT_EQ(read.Deserialize(again.stream, owner.GetPointer()), 0u);
}

TEST_F(ViewStreamingTest, EveryTruncationFails) {
    // Held counted: linked items and sets hold their view.
    const RkgCountedPtr<RkView> viewHolder(new RkView());
    RkView& view = *viewHolder;
    // The view gets one set, one linked item and one filter, so that the cuts also fall inside
    // lists that have entries.
    RkgCountedPtr<RkAnnotationViewSet> set = SetOf(view);
    RkgCountedPtr<RkMarkupLinkedItem> link(new RkMarkupLinkedItem());
    view.AddLinkedItem(link);
    view.Filters().Append(RkgCountedPtr<RkFilter>(new RkFilter()));
    PrcEntityWriter writer(8227);
    writer.context.RegisterEntity(set.GetPointer());
    writer.context.RegisterEntity(link.GetPointer());
    const std::vector<std::uint8_t> whole = writer.Write([&](RkSerialization& s) { view.WritePRC(s); });
    // With 10 bytes the prefixes are 0 to 8 bytes long. Adding to the size, not subtracting from
    // the unsigned length, keeps the condition from wrapping when nothing was written.
    for (std::size_t size = 0; size + 1 < whole.size(); ++size) {
        SCOPED_TRACE(size);
        PrcEntityReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)), 8227,
                               false);
        // Both entities are known to the read, so a failure comes from the missing bytes and not
        // from a reference that cannot be resolved.
        reader.context.IdentifierTable().AddReadEntity(set.GetPointer(), 0);
        reader.context.IdentifierTable().AddReadEntity(link.GetPointer(), 0);
        std::uint32_t code = 0;
        // The prefix is too short even for the type code, so there is no view to try.
        if (reader.stream.ReadUnsignedInteger(code) == 0) {
            continue;
        }
        // Held counted: linked items and sets hold their view.
        const RkgCountedPtr<RkView> readHolder(new RkView());
        // A new view for each length, so that nothing from a shorter prefix carries over into the
        // next read.
        RkView& read = *readHolder;
        EXPECT_EQ(read.ReadPRC(reader.stream), 0u);
        // The failure must be visible in the stream as well as in the answer.
        EXPECT_NE(reader.Status(), 0u);
    }
}

}  // namespace
