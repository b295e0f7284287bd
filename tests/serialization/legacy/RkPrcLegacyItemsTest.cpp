// Legacy representation items in PRC: what their preparations register and
// under which scale, and that they have no form of their own to read.
#include <gtest/gtest.h>

#include "topology/RkTopoContext.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/PrcItemBits.h"
#include "serialization/SerializationTestSupport.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "legacy/RkOldPolyBrep.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/brep/RkOldSurface.h"
#include "model/RkGeometricSet.h"
#include "geometry/references/RkStepEntityReference.h"
#include "streaming/RkUniqueIdTables.h"
#include "streaming/WriteEntityTable.h"
#include "geometry/RkSet.h"
#include "geometry/RkBrepModel.h"
#include "topology/RkBrepData.h"
#include <memory>
#include "serialization/items/RkPrcItems.h"
#include "support/PrcEntityStreams.h"
#include "support/TopologyBuilders.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

using Writer = palvex::test::PrcEntityWriter;
using Reader = palvex::test::PrcEntityReader;

constexpr std::uint32_t kVersion = 8227;

// A coordinate system scaling by `scale` that notes the write's current
// scale whenever it is prepared.
class ScaleProbe : public RkCoordinateSystem {
public:
    // The scale is part of the system's own transformation, so an item that has this system should
    // be prepared with that factor in force. Different factors for different probes make it plain
    // whose scale was applied.
    explicit ScaleProbe(double scale)
        : RkCoordinateSystem(new RkCartesianTransformation3d(RkgAxis2Placement(), false, scale)) {}
    // The scale is noted before the base class runs, which shows the value the caller had set on
    // arrival. The base call is still needed, because it registers the system in the context and
    // the tests look up its index.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override {
        seen.push_back(context.GetWriteSettings()[RkSerializationWriteContext::kCurrentScale]);
        return RkCoordinateSystem::PrepareWritePRC(context);
    }
    // A list and not a single value, so that a second preparation shows up as an extra entry even
    // when the scale is the same.
    std::vector<double> seen;
};

// Reads the setting that the probe also records, for checks made after the preparation has
// returned.
double CurrentScale(RkSerializationWriteContext& context) {
    return context.GetWriteSettings()[RkSerializationWriteContext::kCurrentScale];
}

}  // namespace

// Three owners reach their member in different ways: a CSG solid through its resulting B-rep, a
// manifold solid through its wrapped one and a geometric set through its entities. In each the
// member's scale must be in force while the member is prepared and gone afterwards.
TEST(PrcLegacyItems, MembersArePreparedUnderTheirOwnScale) {
    RkgCountedPtr<ScaleProbe> resultSystem(new ScaleProbe(2.0));
    RkgCountedPtr<RkOldBrep> result(new RkOldBrep());
    result->SetCoordinateSystem(resultSystem.GetPointer());
    // A mesh of the result, registered when every tessellation is written.
    ASSERT_EQ(result->SetBaseTessData(new Rk3DTessData()), 0u);
    // The tree is null, so what the solid prepares in this test comes from its resulting B-rep.
    RkgCountedPtr<RkOldCsgSolid> csg(new RkOldCsgSolid(nullptr, result.GetPointer()));

    RkgCountedPtr<ScaleProbe> solidSystem(new ScaleProbe(3.0));
    RkgCountedPtr<RkOldBrep> wrapped(new RkOldBrep());
    wrapped->SetCoordinateSystem(solidSystem.GetPointer());
    RkgCountedPtr<RkOldManifoldSolidBrep> solid(new RkOldManifoldSolidBrep());
    solid->SetBrepItem(wrapped);

    RkgCountedPtr<ScaleProbe> pointSystem(new ScaleProbe(5.0));
    RkgCountedPtr<RkPoint> point(new RkPoint(Point3(1, 2, 3)));
    point->SetCoordinateSystem(pointSystem.GetPointer());
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    set->Entities().Append(RkgCountedPtr<RkRepresentationItem>(point.GetPointer()));

    struct Case {
        RkRepresentationItem* item;
        ScaleProbe* memberSystem;
        double scale;
    };
    for (const Case& c : {Case{csg.GetPointer(), resultSystem.GetPointer(), 2.0},
                          Case{solid.GetPointer(), solidSystem.GetPointer(), 3.0},
                          Case{set.GetPointer(), pointSystem.GetPointer(), 5.0}}) {
        SCOPED_TRACE(c.item->GetType());
        Writer writer(kVersion);
        // Without this setting the mesh of the result might not be registered, and the lookup of
        // its index below relies on it.
        writer.context.FileInfo().SetAlwaysWriteTessellation(true);
        ASSERT_EQ(c.item->PrepareWritePRC(writer.context), 1u);
        // Equality with a list of one value checks two things at once: the system was prepared
        // under its own scale, and it was prepared a single time.
        EXPECT_EQ(c.memberSystem->seen, (std::vector<double>{c.scale}));
        // A system the context does not know has a negative index, so 0 or more means that it was
        // registered.
        EXPECT_GE(writer.context.CoordinateSystemIndex(c.memberSystem), 0);
        EXPECT_EQ(CurrentScale(writer.context), 1.0) << "the scale comes back";
        if (c.item == csg.GetPointer()) {
            // The current scale is already back at 1.0 at this point, so the mesh's entry has to
            // hold the 2.0 under which it was registered. Taking the scale from the settings later
            // would lose the factor.
            const std::int32_t mesh = writer.context.Tessellations().IndexOf(result->BaseTessData());
            ASSERT_GE(mesh, 0);
            EXPECT_EQ(writer.context.Tessellations().CurrentScaleAt(static_cast<std::uint32_t>(mesh)), 2.0);
        }
        c.memberSystem->seen.clear();
    }
}

TEST(PrcLegacyItems, AFeatureBasedEntitysResultsArePreparedInTheLinkedContext) {
    RkgCountedPtr<RkCoordinateSystem> resultSystem(new RkCoordinateSystem(new RkGeneralTransformation3d()));
    RkgCountedPtr<RkPoint> result(new RkPoint(Point3(0, 0, 1)));
    result->SetCoordinateSystem(resultSystem.GetPointer());
    RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity());
    ASSERT_EQ(entity->AddResultItem(RkgCountedPtr<RkRepresentationItem>(result.GetPointer()), nullptr), 0u);
    Writer writer(kVersion);
    ASSERT_EQ(entity->PrepareWritePRC(writer.context), 1u);
    // The entity is written as a set and its results travel in that set's extra data, which this
    // version writes through the linked context. Registered in the main context, the system would
    // have an index in the wrong table; index 0 shows that it is the first one in the linked
    // table.
    EXPECT_LT(writer.context.CoordinateSystemIndex(resultSystem.GetPointer()), 0);
    EXPECT_EQ(writer.context.GetLinkedContext()->CoordinateSystemIndex(resultSystem.GetPointer()), 0);
}

// The reported PRC type does not say whether an item is written. RkOldBrep reports 232 and still
// writes no entity, while the pure CSG solid reports 0. Code that counts or writes items therefore
// has to ask WritesPrcRepresentationItem.
TEST(PrcLegacyItems, LegacyClassesReportTheirTypeAndFailTheirOwnRead) {
    // Each with the PRC type it reports where the code matters without a
    // write (statistics, referencability, cross-file references).
    struct Case {
        RkgCountedPtr<RkRepresentationItem> item;
        std::uint32_t prcType;
        // Not converted on writing, so they write no entity at all.
        bool unconverted = false;
    };
    const Case cases[] = {
        {RkgCountedPtr<RkRepresentationItem>(new RkOldBrep()), 232, true},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldPolyBrep()), 237, true},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldManifoldSolidBrep()), 232},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldFacetedSolidBrep()), 237},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldShellBasedSurfaceModel()), 232},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldFacetedSurface()), 237},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldPureCsgSolid()), 0, true},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldCsgSolid()), 232},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldFacetedCsgSolid()), 237},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldFeatureBasedSolid()), 232},
        {RkgCountedPtr<RkRepresentationItem>(new RkGeometricSet()), 239},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldFeatureBasedEntity()), 239},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldSurface()), 232, true},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldTrimmedSurface()), 232},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldUntrimmedSurface()), 232},
        {RkgCountedPtr<RkRepresentationItem>(new RkOldPlane()), 232},
    };
    // A type code of 0 stands where an entity would be. It is the complete output for an item that
    // converts into nothing, so a reader still finds a code in that place.
    const std::vector<std::uint8_t> zero = PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(0); });
    for (const Case& c : cases) {
        const RkgCountedPtr<RkRepresentationItem>& item = c.item;
        SCOPED_TRACE(item->GetType());
        EXPECT_EQ(item->GetPRCType(), c.prcType);
        Writer writer(kVersion);
        // Preparation succeeds for the unconverted classes as well; having nothing to write is not
        // treated as an error.
        ASSERT_EQ(item->PrepareWritePRC(writer.context), 1u);
        if (c.unconverted) {
            // The query and the actual output must agree, since a set leaves such items out of its
            // count. If the query said true for an item that writes just 0, count and content
            // would no longer match.
            EXPECT_FALSE(WritesPrcRepresentationItem(item.GetPointer()));
            EXPECT_EQ(writer.Write([&](RkSerialization& s) { WritePrcRepresentationItem(s, item.GetPointer()); }),
                      zero);
        }
        // The stream holds a well-formed item base, so the failure comes from the class having no
        // form to read and not from a lack of input. The read returns 0 and sets the status to 1.
        Reader reader(PlainBits([](RkgSerialization& o) { palvex::test::ItemBase(o, 1); }), kVersion);
        EXPECT_EQ(item->ReadPRC(reader.stream), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
    }
}

TEST(PrcLegacyItems, ConvertedItemsAreWrittenInTheLegacyItemsPlace) {
    // A CSG solid without tree over a resulting B-rep whose system scales.
    RkgCountedPtr<ScaleProbe> resultSystem(new ScaleProbe(2.0));
    RkgCountedPtr<RkOldBrep> result(new RkOldBrep(RkgCountedPtr<RkBrepData>(new RkBrepData())));
    result->SetCoordinateSystem(resultSystem.GetPointer());
    // The name is given to the resulting B-rep and not to the CSG solid. When the source record
    // later says "result", it can have come from the inner item alone.
    result->SetName(RkString("result"));
    RkgCountedPtr<RkOldCsgSolid> csg(new RkOldCsgSolid(nullptr, result.GetPointer()));
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    set->Entities().Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(1, 2, 3))));
    Writer writer(kVersion);
    // The casts give both elements of the braced list the same type, which the range loop needs.
    // Both items are prepared before either is written, in one context.
    for (RkRepresentationItem* item : {static_cast<RkRepresentationItem*>(csg.GetPointer()),
                                       static_cast<RkRepresentationItem*>(set.GetPointer())}) {
        ASSERT_EQ(item->PrepareWritePRC(writer.context), 1u);
    }
    // The scale of 2.0 is seen once over the preparation of both items, so converting the solid
    // does not prepare its result's system a second time.
    EXPECT_EQ(resultSystem->seen, (std::vector<double>{2.0}));
    const auto bytes = writer.Write([&](RkSerialization& s) {
        WritePrcRepresentationItem(s, csg.GetPointer());
        WritePrcRepresentationItem(s, set.GetPointer());
    });
    // The context keeps the converted item under the legacy one. The lookup works after the write,
    // and its type shows what the legacy item became: a B-rep model for the CSG solid, a set for
    // the geometric set.
    const RkPRCAllBase* model = writer.context.FindSubstitute(csg.GetPointer());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetType(), static_cast<std::uint32_t>(kRkBrepModelType));
    const RkPRCAllBase* written = writer.context.FindSubstitute(set.GetPointer());
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetType(), static_cast<std::uint32_t>(kRkSetType));

    // Owned by the test and filled by the read of the model. The linked mode is needed for it,
    // because the source record travels in the model's extension block.
    std::unique_ptr<RkSpecificBaseData> source;
    Reader reader(bytes, kVersion, false);
    reader.context.SourceBaseDataSlot = &source;
    RkgCountedPtr<RkRepresentationItem> out;
    ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
    ASSERT_TRUE(out && out->GetType() == kRkBrepModelType);
    ASSERT_NE(source, nullptr) << "the resulting item's record travels as the source record";
    EXPECT_EQ(RkString(source->PRCName().GetText()), RkString("result"));
    // The same output pointer is used again for the second item, so what was read first has to be
    // checked before this call. The items come back in the order in which they were written.
    ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
    ASSERT_TRUE(out && out->GetType() == kRkSetType);
    EXPECT_EQ(static_cast<RkSet&>(*out).Items().size, 1u);
    EXPECT_EQ(static_cast<RkSet&>(*out).GetSourceType(), 1000054u);
    EXPECT_EQ(reader.stream.GetStatus(), 0u);
}

TEST(PrcLegacyItems, LegacySurfacesPrepareTheirDataAndTravelAsOpenModels) {
    // The surface classes that convert go out as one open B-rep model of
    // their own kind, referring to the data their preparation registered;
    // the plain legacy surface converts into nothing and writes no entity.
    struct Case {
        const char* name;
        // A factory and not a finished item, so that a case gets B-rep data built for it alone in
        // the loop. The plane's entry ignores the data and makes a surface from its own defaults.
        std::function<RkOldSurface*(const RkgCountedPtr<RkBrepData>&)> make;
        // 0: not converted.
        std::uint32_t kind;
    };
    // An untrimmed surface and a plane both end up as kind 1000057, so the legacy plane cannot be
    // recognised after the read. Trimmed surfaces keep their own kind, 1000058.
    const Case cases[] = {
        {"surface", [](const RkgCountedPtr<RkBrepData>& d) { return new RkOldSurface(d); }, 0},
        {"trimmed", [](const RkgCountedPtr<RkBrepData>& d) { return new RkOldTrimmedSurface(d); }, 1000058},
        {"untrimmed", [](const RkgCountedPtr<RkBrepData>& d) { return new RkOldUntrimmedSurface(d); }, 1000057},
        {"plane", [](const RkgCountedPtr<RkBrepData>&) -> RkOldSurface* { return new RkOldPlane(); }, 1000057},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data is a single planar face placed in a topological context. The context matters,
        // because the body reference checked below is made of a context number and a body number.
        const palvex::test::BrepPtr data = palvex::test::Brep(
            palvex::test::ContextPtr(new RkTopoContext()), {palvex::test::Face(palvex::test::Plane().GetPointer())}, 0);
        RkgCountedPtr<RkOldSurface> surface(c.make(data));
        surface->SetName(RkString("skin"));
        // Taken from the surface and not from the data built above, since the plane does not use
        // that data. The later checks follow this pointer and so hold for a surface with data and
        // for one without.
        RkBrepData* const held = surface->GetBrepData();
        Writer writer(kVersion);
        ASSERT_EQ(surface->PrepareWritePRC(writer.context), 1u);
        std::uint32_t contextNumber = 0;
        std::uint32_t bodyIndex = 0;
        if (held != nullptr) {
            // The numbers looked up here, after preparation, are compared with those in the
            // stream. That ties the written reference to the data of this surface and not just to
            // some valid body.
            ASSERT_EQ(writer.context.ContextHelper().GetBodyReference(held, contextNumber, bodyIndex), 0u)
                << "the data is registered for the converted model's reference";
        }
        const auto bytes = writer.Write([&](RkSerialization& s) { WritePrcRepresentationItem(s, surface.GetPointer()); });
        if (c.kind == 0) {
            EXPECT_EQ(bytes, PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(0); }));
            EXPECT_EQ(writer.context.FindSubstitute(surface.GetPointer()), nullptr);
            // The plain surface wrote no entity, so there is no item head and no model to read for
            // it.
            continue;
        }
        {
            Reader reader(bytes, kVersion);
            EXPECT_EQ(palvex::test::ReadItemHead(reader), 232u);
            std::uint32_t value = 0;
            ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
            ASSERT_EQ(value != 0, held != nullptr);
            // The two numbers are in the stream just when the flag is set. Reading them without
            // data would take the closedness and the bits behind it as numbers.
            if (held != nullptr) {
                ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
                EXPECT_EQ(value, contextNumber);
                ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
                EXPECT_EQ(value, bodyIndex);
            }
            // Starts at 1, the opposite of the expected value, so the check cannot pass on a
            // variable that was not filled.
            std::uint8_t closed = 1;
            ASSERT_EQ(reader.stream.ReadBool(closed), 1u);
            EXPECT_EQ(closed, 0u) << "a surface is not closed";
        }
        // The linked mode is required for the exact kind. From the closedness alone an open model
        // would come back as 1000028, and trimmed and untrimmed surfaces would look alike.
        Reader reader(bytes, kVersion, false);
        RkgCountedPtr<RkRepresentationItem> out;
        ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
        ASSERT_TRUE(out && out->GetType() == kRkBrepModelType);
        EXPECT_EQ(static_cast<RkBrepModel&>(*out).GetSourceType(), c.kind);
        EXPECT_EQ(out->GetNameCopy(), RkString("skin"));
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        EXPECT_NE(writer.context.FindSubstitute(surface.GetPointer()), nullptr);
    }
}

TEST(PrcLegacyItems, ReferencesToALegacyItemDesignateTheItemWrittenInItsPlace) {
    // A PRC reference names the legacy item by its PRC type and unique
    // identifier, which the item written in its place carries.
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    set->Entities().Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(1, 2, 3))));
    RkgCountedPtr<RkOldBrep> result(new RkOldBrep(RkgCountedPtr<RkBrepData>(new RkBrepData())));
    // The array owns the three items for the whole test, and the writers and references below work
    // with plain pointers to them. They cover two targets, a set of type 239 and B-rep models of
    // type 232.
    const RkgCountedPtr<RkRepresentationItem> legacyItems[] = {
        RkgCountedPtr<RkRepresentationItem>(set.GetPointer()),
        RkgCountedPtr<RkRepresentationItem>(new RkOldCsgSolid(nullptr, result.GetPointer())),
        RkgCountedPtr<RkRepresentationItem>(new RkOldUntrimmedSurface()),
    };
    for (const RkgCountedPtr<RkRepresentationItem>& legacy : legacyItems) {
        SCOPED_TRACE(legacy->GetType());
        // The reference is made to the legacy item, before any converted item exists. What it
        // designates after the read must therefore be found through type and identifier, which the
        // conversion has to preserve.
        RkgCountedPtr<RkStepEntityReference> reference(new RkStepEntityReference(legacy.GetPointer()));
        Writer writer(kVersion);
        // The legacy item is prepared before its reference, in the same context, so its identifier
        // is settled by the time the reference is prepared and written.
        ASSERT_EQ(legacy->PrepareWritePRC(writer.context), 1u);
        reference->PrepareWritePRC(writer.context);
        const auto bytes = writer.Write([&](RkSerialization& s) {
            // Written twice, as two owners' lists would: one entity each
            // time, both the same converted item.
            WritePrcRepresentationItem(s, legacy.GetPointer());
            WritePrcRepresentationItem(s, legacy.GetPointer());
            reference->WritePRC(s);
        });
        for (const bool bitArrayOnly : {false, true}) {
            SCOPED_TRACE(bitArrayOnly ? "bit-array-only" : "linked");
            Reader reader(bytes, kVersion, bitArrayOnly);
            RkgCountedPtr<RkRepresentationItem> first;
            RkgCountedPtr<RkRepresentationItem> second;
            ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, first), 1u);
            ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, second), 1u);
            ASSERT_TRUE(first && second);
            EXPECT_EQ(first->GetPRCType(), legacy->GetPRCType());
            // Both copies stem from one converted item and so carry the same identifier. If the
            // second write had converted again under a new identifier, the reference would match
            // one copy at most.
            EXPECT_EQ(GetEntityUniqueId(*first, 0), GetEntityUniqueId(*second, 0));
            std::uint32_t code = 0;
            // The type code is taken off by hand because ReadPRC of the reference starts after it.
            // For the representation items above, ReadPrcRepresentationItem does this itself.
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
            ASSERT_EQ(code, 203u);
            RkgCountedPtr<RkStepEntityReference> read(new RkStepEntityReference());
            ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
            // The identifier's last holder in the read context is the second copy.
            EXPECT_EQ(read->GetReferencedEntity(), second.GetPointer());
            EXPECT_EQ(reader.stream.GetStatus(), 0u);
        }
    }
}

TEST(PrcLegacyItems, TheConvertedItemSharesTheLegacyItemsWriteIndex) {
    // Old streams refer to entities by the reader's count of what it
    // recorded. A PRC item write records nothing for the reader, so it moves
    // no index; the converted item stands in the legacy item's entry, so
    // the index a writer gives it names the legacy item.
    RkgCountedPtr<RkOldTrimmedSurface> legacy(new RkOldTrimmedSurface());
    RkgCountedPtr<RkOldBrep> unconverted(new RkOldBrep());
    Writer writer(6299);
    WriteEntityTable& table = writer.context.EntityTable();
    // The order of these calls fixes the positions: the unconverted B-rep takes entry 0 and the
    // trimmed surface entry 1. Position 1 is what the converted item is expected to report below.
    table.AddReferencedObject(unconverted.GetPointer());
    table.AddReferencedObject(legacy.GetPointer());
    table.PrepareIndices();
    ASSERT_EQ(legacy->PrepareWritePRC(writer.context), 1u);
    writer.Write([&](RkSerialization& s) {
        WritePrcRepresentationItem(s, legacy.GetPointer());
        WritePrcRepresentationItem(s, unconverted.GetPointer());
    });
    // Both items have been written by now, yet the counter has not moved and the legacy item has
    // no index. Old-style indices come from AssignWriteIndex alone in this test.
    EXPECT_EQ(table.EntityCounter, 0u);
    EXPECT_EQ(writer.context.FindWriteIndex(legacy.GetPointer()), -1) << "nothing the reader counted";
    const RkPRCAllBase* converted = writer.context.FindSubstitute(legacy.GetPointer());
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(table.IndexOfObject(converted), 1);
    EXPECT_EQ(table.AddStandIn(converted, legacy.GetPointer()), 0xFFFFFFFFu) << "listed once";
    EXPECT_EQ(table.AddStandIn(converted, unconverted.GetPointer()), 0xFFFFFFFFu);
    writer.context.AssignWriteIndex(unconverted.GetPointer(), nullptr);
    // The index is given to the converted item, not to the legacy one. The counter was at 1 after
    // the call before, so this entry gets 1, and both the legacy and the converted item then
    // answer with it. The counter ends at 2 and not 3, as the pair counts once.
    writer.context.AssignWriteIndex(converted, nullptr);
    EXPECT_EQ(writer.context.FindWriteIndex(unconverted.GetPointer()), 0);
    EXPECT_EQ(writer.context.FindWriteIndex(legacy.GetPointer()), 1);
    EXPECT_EQ(writer.context.FindWriteIndex(converted), 1);
    EXPECT_EQ(table.EntityCounter, 2u);
}

TEST(PrcLegacyItems, ASolidOrSurfaceModelTravelsAsAModelOfItsKindAndClosedness) {
    struct Case {
        const char* name;
        RkgCountedPtr<RkOldSolidModel> model;
        std::uint32_t kind;
        bool closed;
        // The kind a bit-array-only read gives from the closedness alone.
        std::uint32_t bitArrayKind;
    };
    // Here the kinds are the very ones that closedness stands for, 1000028 for open and 1000026
    // for closed. Both read modes therefore agree, unlike for a trimmed surface, whose kind is
    // lost without the extension block.
    const Case cases[] = {
        {"shell-based surface model", RkgCountedPtr<RkOldSolidModel>(new RkOldShellBasedSurfaceModel()), 1000028,
         false, 1000028},
        {"manifold solid", RkgCountedPtr<RkOldSolidModel>(new RkOldManifoldSolidBrep()), 1000026, true, 1000026},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Data in a context, so that the geometry section holds it.
        RkgCountedPtr<RkBrepData> data(new RkBrepData());
        ASSERT_EQ(data->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext())), 0);
        RkgCountedPtr<RkOldBrep> wrapped(new RkOldBrep(data));
        // The solid has no data of its own in this test; what it writes as B-rep data is that of
        // the wrapped item, which the flag read below confirms.
        c.model->SetBrepItem(wrapped);
        Writer writer(kVersion);
        ASSERT_EQ(c.model->PrepareWritePRC(writer.context), 1u);
        const auto bytes = writer.Write([&](RkSerialization& s) { WritePrcRepresentationItem(s, c.model.GetPointer()); });
        {
            Reader reader(bytes, kVersion);
            EXPECT_EQ(palvex::test::ReadItemHead(reader), 232u);
            std::uint32_t hasData = 0;
            ASSERT_EQ(reader.stream.ReadBoolean(hasData), 1u);
            EXPECT_EQ(hasData, 1u) << "the wrapped item's data";
            // The context number and the body number are read into the same variable and dropped.
            // They have to be consumed to reach the closedness, the next value in the stream.
            std::uint32_t place = 0;
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(place), 1u);
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(place), 1u);
            std::uint8_t closed = 2;
            ASSERT_EQ(reader.stream.ReadBool(closed), 1u);
            EXPECT_EQ(closed != 0, c.closed);
        }
        for (const bool bitArrayOnly : {false, true}) {
            SCOPED_TRACE(bitArrayOnly ? "bit-array-only" : "linked");
            Reader reader(bytes, kVersion, bitArrayOnly);
            RkgCountedPtr<RkRepresentationItem> out;
            ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
            ASSERT_TRUE(out && out->GetType() == kRkBrepModelType);
            EXPECT_EQ(static_cast<RkBrepModel&>(*out).GetSourceType(), bitArrayOnly ? c.bitArrayKind : c.kind);
            EXPECT_EQ(reader.stream.GetStatus(), 0u);
        }
    }
}
