// A feature-based entity in PRC: written as the set it converts into, with
// its trees in the set's continuation, and rebuilt from the set read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkSet.h"
#include "geometry/RkSetExtraData.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "serialization/items/RkPrcItems.h"
#include "session/RkStepSession.h"
#include "support/PrcEntityStreams.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using FeaturePtr = RkgCountedPtr<RkFeature>;

// Writers and readers in both tests share this number. The first test also compares the bytes of
// two writes, which makes sense only under one version.
constexpr std::uint32_t kVersion = 8227;

// Ties the session to a scope. Each test declares it first, so it is destroyed last, after the
// counted pointers that hold the entities. Copying is deleted because a copy would end the same
// session a second time.
class Session {
public:
    Session() { StartSession(0, nullptr); }
    ~Session() { EndSession(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// Gives the feature exactly one name, which is what NamedAs demands when the feature is looked up
// after reading.
FeaturePtr Named(const char16_t* name) {
    FeaturePtr feature(new RkFeature());
    feature->Names.Append(RkString(name));
    return feature;
}

// Goes through the base class, so it serves single and array parameters alike. An index at or past
// the count gives null: with two features, 0 and 1 are valid and 2 is not.
const RkFeature* FeatureOf(const RkFeatureParameter& parameter, std::uint32_t index = 0) {
    std::uint32_t count = 0;
    const FeaturePtr* features = parameter.GetFeatures(count);
    return index < count ? features[index].GetPointer() : nullptr;
}

// Looks in the first parameter alone; index selects a feature inside it, not another parameter. A
// feature without parameters gives null.
const RkFeature* ChildOf(const RkFeature& feature, std::uint32_t index = 0) {
    return feature.Parameters.size != 0 ? FeatureOf(*feature.Parameters.data[0], index) : nullptr;
}

// Null gives false, so results of FeatureOf and ChildOf can be passed in unchecked. A feature with
// a second name fails too, even if the first one matches.
bool NamedAs(const RkFeature* feature, const char16_t* name) {
    return feature != nullptr && feature->Names.size == 1 && feature->Names.data[0] == RkString(name);
}

// PRC knows only point sets: a point the entity uses comes back as a set of
// that one point, which the rebuilt entity holds; the rebuilt entity writes
// the same bytes again.
TEST(PrcFeatureEntity, PointItemsComeBackAsPointSetsTheEntityKeeps) {
    const Session session;
    const RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity);
    const ItemPtr made(new RkPoint(Point3(1, 2, 3)));
    const ItemPtr used(new RkPoint(Point3(4, 5, 6)));
    ASSERT_EQ(entity->AddResultItem(made, nullptr), 0u);
    ASSERT_EQ(entity->AddReferenceItem(used, nullptr), 0u);
    // Used for the original and for the rebuilt entity, with a new writer each time, so nothing
    // from the first write can carry over into the second.
    const auto write = [](RkOldFeatureBasedEntity& what) {
        palvex::test::PrcEntityWriter writer(kVersion);
        EXPECT_EQ(what.PrepareWritePRC(writer.context), 1u);
        // Starts at 1 so that the check below fails if the callback never runs. The status is read
        // inside the callback, where the stream is available.
        std::uint32_t status = 1;
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            WritePrcRepresentationItem(s, &what);
            status = s.GetStatus();
        });
        EXPECT_EQ(status, 0u);
        return bytes;
    };
    const std::vector<std::uint8_t> bytes = write(*entity);
    palvex::test::PrcEntityReader reader(bytes, kVersion, false);
    ItemPtr out;
    ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
    ASSERT_TRUE(out && out->IsOfType(1000067));
    ItemPtr back;
    // Reading yields the set; the entity comes into being in this separate step, and its type is
    // checked before the cast.
    ASSERT_EQ(static_cast<RkSet&>(*out).ConvertBack(back), 0u);
    ASSERT_TRUE(back && back->IsOfType(1000202));
    auto& rebuilt = static_cast<RkOldFeatureBasedEntity&>(*back);
    const struct {
        const RkOldFeatureBasedEntity::ItemList& list;
        // The rows refer to the lists inside rebuilt and do not copy them, so back has to keep the
        // entity alive through the loop. The two points share no coordinate, so swapped lists
        // would be noticed.
        Point3 point;
    } rows[] = {{rebuilt.ResultItems(), Point3(1, 2, 3)}, {rebuilt.ReferenceItems(), Point3(4, 5, 6)}};
    for (const auto& row : rows) {
        ASSERT_EQ(row.list.size, 1u);
        RkRepresentationItem& item = *row.list.data[0];
        const Point3* point = nullptr;
        // Accepts either form, a set holding exactly one point or a plain point, and reduces both
        // to one pointer for the comparison.
        if (item.IsOfType(1000068)) {
            const RkgArray<Point3>* const points = static_cast<RkPointSet&>(item).GetPoints();
            ASSERT_NE(points, nullptr);
            ASSERT_EQ(points->size, 1u);
            point = points->data;
        } else {
            ASSERT_TRUE(item.IsOfType(1000051));
            point = static_cast<RkPoint&>(item).GetPoint();
        }
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->x, row.point.x);
        EXPECT_EQ(point->z, row.point.z);
    }
    EXPECT_EQ(write(rebuilt), bytes);
}

TEST(PrcFeatureEntity, TheSetReadBackRebuildsTheEntityWithItsTrees) {
    const Session session;
    // A pad whose result is one curve and which uses another, and a
    // pattern whose two members share one child.
    const RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity);
    const ItemPtr curve(new RkCurve());
    // The used item is a curve too (points: the test above).
    const ItemPtr used(new RkCurve());
    // Here 0 means success, unlike the PrepareWritePRC and read calls, which return 1.
    ASSERT_EQ(entity->AddResultItem(curve, nullptr), 0u);
    ASSERT_EQ(entity->AddReferenceItem(used, nullptr), 0u);
    const FeaturePtr pad = Named(u"Pad");
    // The reference wraps the same curve object that was added as the result item. This identity,
    // not equal geometry, is what the pointer checks after reading look for.
    pad->AddResultReference(new RkFeatureReferenceGeometry(curve));
    pad->AddItemReference(new RkFeatureReferenceGeometry(used));
    auto* single = new RkFeatureParameterSingle(77);
    single->Feature = pad;
    // The value returned is the position in the entity's parameter list: 0 for the pad here and 1
    // for the pattern below. The checks at the end pick the parameters by these positions.
    ASSERT_EQ(entity->AddFeature(single), 0u);

    const FeaturePtr shared = Named(u"Shared");
    const FeaturePtr first = Named(u"First");
    const FeaturePtr second = Named(u"Second");
    // Each parent gets a holder of its own, but both holders point to the one shared feature. That
    // makes the tree a graph the writer must not flatten into two copies.
    for (const FeaturePtr* parent : {&first, &second}) {
        auto* holder = new RkFeatureParameterSingle();
        holder->Feature = shared;
        // 0xFFFFFFFF is the failure value; any other result is accepted, so the test does not
        // depend on the position given.
        ASSERT_NE((*parent)->AddParameter(holder), 0xFFFFFFFFu);
    }
    auto* pattern = new RkFeatureParameterArray(88);
    // The order of these two calls matters, since First is expected at index 0 and Second at index
    // 1 after reading.
    pattern->Features.Append(first);
    pattern->Features.Append(second);
    ASSERT_EQ(entity->AddFeature(pattern), 1u);

    // Checked before writing, so that a failure of the same check on the rebuilt entity points to
    // the round trip and not to the setup.
    ASSERT_EQ(entity->CheckValidity(), 0u);
    // Module data travel in the module's own block, which only a loaded
    // feature module writes: these features are bound to no module.

    palvex::test::PrcEntityWriter writer(kVersion);
    ASSERT_EQ(entity->PrepareWritePRC(writer.context), 1u);
    std::uint32_t status = 0;
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        WritePrcRepresentationItem(s, entity.GetPointer());
        status = s.GetStatus();
    });
    ASSERT_EQ(status, 0u);

    palvex::test::PrcEntityReader reader(bytes, kVersion, false);
    ItemPtr out;
    ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
    ASSERT_EQ(reader.stream.GetStatus(), 0u);
    ASSERT_TRUE(out && out->IsOfType(1000067));
    ItemPtr back;
    ASSERT_EQ(static_cast<RkSet&>(*out).ConvertBack(back), 0u);
    ASSERT_TRUE(back && back->IsOfType(1000202));
    const auto& rebuilt = static_cast<const RkOldFeatureBasedEntity&>(*back);

    ASSERT_EQ(rebuilt.ResultItems().size, 1u);
    ASSERT_EQ(rebuilt.ReferenceItems().size, 1u);
    EXPECT_TRUE(rebuilt.ResultItems().data[0]->IsOfType(1000052));
    EXPECT_TRUE(rebuilt.ReferenceItems().data[0]->IsOfType(1000052));
    // Both items are default curves that their type cannot tell apart, so the pointers are
    // compared to show that the lists did not collapse onto one object.
    EXPECT_NE(rebuilt.ReferenceItems().data[0].GetPointer(), rebuilt.ResultItems().data[0].GetPointer());
    ASSERT_EQ(rebuilt.FeatureParameters().size, 2u);

    const RkFeatureParameter& padParameter = *rebuilt.FeatureParameters().data[0];
    EXPECT_TRUE(padParameter.IsOfType(1000253));
    const RkFeature* readPad = FeatureOf(padParameter);
    // The name check also rejects null, which makes the dereferences of readPad below valid.
    ASSERT_TRUE(NamedAs(readPad, u"Pad"));
    ASSERT_EQ(readPad->ResultReferences.size, 1u);
    ASSERT_EQ(readPad->ItemReferences.size, 1u);
    EXPECT_EQ(readPad->ResultReferences.data[0]->Item.GetPointer(), rebuilt.ResultItems().data[0].GetPointer())
        << "the references name the rebuilt entity's own items";
    EXPECT_EQ(readPad->ItemReferences.data[0]->Item.GetPointer(), rebuilt.ReferenceItems().data[0].GetPointer());
    EXPECT_EQ(rebuilt.CheckValidity(), 0u);

    const RkFeatureParameter& patternParameter = *rebuilt.FeatureParameters().data[1];
    EXPECT_TRUE(patternParameter.IsOfType(1000254));
    const RkFeature* readFirst = FeatureOf(patternParameter, 0);
    const RkFeature* readSecond = FeatureOf(patternParameter, 1);
    ASSERT_TRUE(NamedAs(readFirst, u"First"));
    ASSERT_TRUE(NamedAs(readSecond, u"Second"));
    // This must come before the pointer comparison: it proves the child exists, so the comparison
    // cannot succeed merely because both sides are null.
    ASSERT_TRUE(NamedAs(ChildOf(*readFirst), u"Shared"));
    EXPECT_EQ(ChildOf(*readFirst), ChildOf(*readSecond)) << "a feature with two parents stays one object";
    // Two separate copies would have one owner apiece, so the count of 2 confirms the sharing from
    // the child's side.
    EXPECT_EQ(ChildOf(*readFirst)->Owners.size, 2u) << "both parents own it";
}

}  // namespace
