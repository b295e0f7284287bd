/*
 * Exercises the table that routes an object's Write call to a plug-in function. The fixture holds
 * one object per class together with the table index its Write must reach, and runs them while
 * nothing is bound, after one module is bound and after a second format replaces the first. The
 * table is global state shared by the tests, so the fixture resets it in TearDown. The last test
 * needs no session and checks how an entry and a format combine into the exported function name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RkStep.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkSet.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkCsgSelect.h"
#include "geometry/features/RkFeature.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "model/RkGeometricSet.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "plugins/writers/WriterEntryTable.h"
#include "support/SessionTest.h"
#include "topology/RkFace.h"
#include "visual/RkRgbColors.h"

namespace {

// The answer of an entry that no module has filled. It differs from kNoWriter, which is what a
// bind attempt returns when it could bind nothing, so a test can tell the two outcomes apart.
constexpr std::uint32_t kUnbound = 0xFFFFFFFF;
constexpr std::uint32_t kNoWriter = 0xFFFFFFFE;

// Type-erased handle on one object. The closure in write holds the object through a shared
// pointer, so the object lives exactly as long as copies of this record do.
struct Written {
    std::string name;
    std::uint32_t entry;
    std::function<std::uint32_t(void*)> write;
};

// A representation item with no Write of its own.
class PlainItem final : public RkRepresentationItem {
public:
    RkRepresentationItem* Clone() const override { return new PlainItem(*this); }
    RkRepresentationItem* ShallowCopy() const override { return new PlainItem(*this); }
};

// One object of every class whose Write exists, with the entry it must use.
class WriterDispatchTest : public palvex::test::SessionTest {
protected:
    // The order matters: the global table goes back to unbound first, then the objects are
    // destroyed while the session still exists, and the session ends last.
    void TearDown() override {
        ResetWriterFunctions();
        objects.clear();
        SessionTest::TearDown();
    }

    // Write is called on the concrete type T, so a class without its own Write resolves to its
    // nearest base's at this point. The closure captures the shared pointer by value because
    // std::function needs a copyable callable.
    template <class T>
    void Add(const char* name, std::uint32_t entry) {
        auto object = std::make_shared<T>();
        objects.push_back({name, entry, [object](void* argument) { return object->Write(argument); }});
    }

    // The numbers are indices into the writer table, not positions in this list. They have gaps,
    // because some entries belong to no class listed here.
    void SetUp() override {
        SessionTest::SetUp();
        Add<RkStep>("RkStep", 0);
        Add<RkRgbColors>("RkRgbColors", 1);
        Add<RkModelFile>("RkModelFile", 2);
        Add<RkProductRelationship>("RkProductRelationship", 3);
        Add<RkProductDefinition>("RkProductDefinition", 4);
        Add<RkProductOccurence>("RkProductOccurence", 5);
        Add<RkPartDefinition>("RkPartDefinition", 6);
        // Recorded under the base's name: PlainItem inherits Write, so calling it must land on
        // entry 7.
        Add<PlainItem>("RkRepresentationItem", 7);
        Add<RkGeometricSet>("RkGeometricSet", 8);
        Add<RkPoint>("RkPoint", 9);
        Add<RkCurve>("RkCurve", 10);
        Add<RkTransformation3d>("RkTransformation3d", 13);
        Add<RkCartesianTransformation3d>("RkCartesianTransformation3d", 14);
        Add<RkGeneralTransformation3d>("RkGeneralTransformation3d", 15);
        Add<RkCoordinateSystem>("RkCoordinateSystem", 16);
        Add<RkCsgPrimitive>("RkCsgPrimitive", 18);
        Add<RkBooleanResult>("RkBooleanResult", 17);
        Add<RkImportedSolid>("RkImportedSolid", 40);
        Add<RkFeature>("RkFeature", 50);
        Add<RkBrepModel>("RkBrepModel", 73);
        Add<RkPolyBrepModel>("RkPolyBrepModel", 74);
        Add<RkSet>("RkSet", 75);
        Add<RkPointSet>("RkPointSet", 76);
        // Classes without an entry of their own use their nearest base's.
        Add<RkFace>("RkFace", 0);
        Add<RkCsgSelect>("RkCsgSelect", 18);
    }

    std::vector<Written> objects;
};

}  // namespace

TEST_F(WriterDispatchTest, EveryClassAnswersUnboundBeforeAnyBinding) {
    for (const Written& object : objects) {
        EXPECT_EQ(object.write(nullptr), kUnbound) << object.name;
    }
    for (std::uint32_t k = 0; k < kRkWriterEntryCount; ++k) {
        EXPECT_EQ(CallWriterEntry(k, nullptr, nullptr), kUnbound) << k;
    }
    // The index one past the end must give the unbound answer as well, so the call checks its
    // range before it reads the table.
    EXPECT_EQ(CallWriterEntry(kRkWriterEntryCount, nullptr, nullptr), kUnbound);
}

TEST_F(WriterDispatchTest, ABoundModuleServesEveryEntryAndEachClassItsOwn) {
    ASSERT_EQ(BindWriterModule(6, RkString(u"xtwriter")), 0u);
    for (std::uint32_t k = 0; k < kRkWriterEntryCount; ++k) {
        // With a null argument this module's functions answer their own entry number, which shows
        // that slot k received function k and not a neighbour's.
        EXPECT_EQ(CallWriterEntry(k, nullptr, nullptr), k);
    }
    for (const Written& object : objects) {
        EXPECT_EQ(object.write(nullptr), object.entry) << object.name;
    }
}

TEST_F(WriterDispatchTest, BindingAnotherFormatDropsTheEarlierBindings) {
    // The same module as in the test above, this time named with its file extension; both
    // spellings must bind.
    ASSERT_EQ(BindWriterModule(6, RkString(u"xtwriter.dll")), 0u);
    ASSERT_EQ(BindWriterModule(2, RkString(u"catpointwriter")), 0u);
    for (const Written& object : objects) {
        // The argument passes to the module unchanged.
        const std::uint32_t expected = object.name == "RkPoint" ? 1005u : kUnbound;
        // With argument 5 the point writer of the second module answers 1005. The other classes
        // answer unbound again, although format 6 had filled their slots a moment before.
        EXPECT_EQ(object.write(reinterpret_cast<void*>(std::uintptr_t{5})), expected) << object.name;
    }
    // Looks at the slots directly, which also covers the entries that no object in the list
    // reaches.
    for (std::uint32_t k = 0; k < kRkWriterEntryCount; ++k) {
        if (k != kRkPointWriter) {
            EXPECT_EQ(WriterEntryTable[k], &palvex::detail::UnboundWriterEntry) << k;
        }
    }
}

TEST_F(WriterDispatchTest, FormatsWithoutBinderAndMissingModulesChangeNothing) {
    ASSERT_EQ(BindWriterModule(6, RkString(u"xtwriter")), 0u);
    const auto bound = WriterEntryTable;
    // The module name is one that binds under format 2 in the test above, so these refusals come
    // from the format number alone.
    for (const std::int32_t format : {4, -1, 43, 0, 42}) {
        EXPECT_EQ(BindWriterModule(format, RkString(u"catpointwriter")), kNoWriter) << format;
    }
    EXPECT_EQ(BindWriterModule(18, RkString(u"nosuchwriter")), kNoWriter);
    EXPECT_EQ(BindWriterModule(18, RkString()), kNoWriter);
    EXPECT_EQ(WriterEntryTable, bound);
    // Calls the binder of format 6 directly with a null argument. It must refuse before it touches
    // the table, which still holds the earlier bindings.
    EXPECT_EQ(WriterBinderTable[6](nullptr), kNoWriter);
    EXPECT_EQ(WriterEntryTable, bound);

    EXPECT_EQ(ResetWriterFunctions(), 0u);
    for (const RkWriterEntry entry : WriterEntryTable) {
        EXPECT_EQ(entry, &palvex::detail::UnboundWriterEntry);
    }
}

// A name is the class name, then Writer, then the suffix of the format: entry 0 with format 2
// gives RkStep + Writer + Cat.
TEST(WriterEntryNames, FollowTheClassAndTheFormatSuffix) {
    struct Case {
        std::uint32_t entry;
        std::int32_t format;
        const char* name;
    };
    for (const Case c : {Case{0, 2, "RkStepWriterCat"}, Case{78, 33, "RkNewPureFaceWriterU3d"},
                         Case{61, 18, "RkMarkupDimensionWriterStep"}, Case{9, 16, "RkPointWriterProe"},
                         Case{70, 31, "RkMarkupSymbolWriterPs"}}) {
        std::string name;
        ASSERT_TRUE(palvex::detail::WriterEntryName(c.entry, c.format, name));
        EXPECT_EQ(name, c.name);
    }
    // The preset text shows that a refused call leaves the output alone. Entry 79 is one past the
    // highest accepted entry, 78; formats 4 and 43 have no name to give.
    std::string name = "kept";
    EXPECT_FALSE(palvex::detail::WriterEntryName(79, 2, name));
    EXPECT_FALSE(palvex::detail::WriterEntryName(0, 4, name));
    EXPECT_FALSE(palvex::detail::WriterEntryName(0, 43, name));
    EXPECT_EQ(name, "kept");
    // Formats without a binder hold null in the table, so counting the other slots gives the
    // number of formats that can be bound.
    std::uint32_t binders = 0;
    for (const RkWriterBinder binder : WriterBinderTable) {
        binders += binder != nullptr ? 1 : 0;
    }
    EXPECT_EQ(binders, 14u);
}
