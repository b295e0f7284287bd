// The serving-side model file: its kinds, its hold on the served model, the
// forwarding of the model-file operations, and the release of the read state
// that no pending delayed body needs any more.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/structure/RkModelFileServer.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkTopoItemTable.h"
#include "topology/RkBrepData.h"
#include "support/ServingBuilders.h"
#include "support/SessionTest.h"
#include "topology/RkClientBrepData.h"

namespace {

// Each expected string in the release test has one character per table, so this count and those
// strings must change together.
constexpr std::uint32_t kTables = 4;

// One delayed item: 'P' a pending client B-rep data, 'L' a loaded one, 'B'
// plain B-rep data, 'N' no item; and its table index.
struct Delayed {
    // Any letter other than 'P', 'L' and 'B' leaves the item null, so 'N' needs no branch of its
    // own.
    char kind;
    std::uint32_t table;
};

struct Server {
    // Builds the read state that a streamed model would leave behind: four empty tables, then one
    // delayed entry per description, in the given order. No model is served, since releasing read
    // state does not need one.
    explicit Server(const std::vector<Delayed>& delayed) : server(nullptr) {
        for (std::uint32_t i = 0; i < kTables; ++i) {
            server.ReadContext().TopoContexts().AppendTable(new RkTopoItemTable(0, nullptr, nullptr, nullptr, 0));
        }
        for (const Delayed& d : delayed) {
            RkBrepData* item = nullptr;
            if (d.kind == 'P' || d.kind == 'L') {
                // Pending and loaded data differ in the second argument alone, 0 against 1. The
                // table index goes into the data as well as into the delayed entry below, so both
                // name the same table.
                item = new RkClientBrepData(0, d.kind == 'L' ? 1 : 0, 0, 0, d.table, 0);
            } else if (d.kind == 'B') {
                item = new RkBrepData();
            }
            // The delayed entry gets a raw pointer, so the fixture keeps a counted reference of
            // its own to each item it makes.
            if (item != nullptr) {
                items.Append(RkgCountedPtr<RkBrepData>(item));
            }
            // An entry is appended even for a null item, because a null last entry is one of the
            // cases under test.
            server.DelayedItems().Append(RkDelayedItem(item, 0, d.table, 0, 1.0, 1.0));
        }
    }
    // 'x' for every table still held, '-' for a released one.
    std::string Tables() {
        std::string held;
        for (std::uint32_t i = 0; i < kTables; ++i) {
            // A released table leaves a null at its index and the later ones do not move up, so
            // position i in the string is still table i after a release.
            held += server.ReadContext().TopoContexts().GetTable(static_cast<std::int32_t>(i)) != nullptr ? 'x' : '-';
        }
        return held;
    }

    // Declared before the server and therefore destroyed after it, so the items outlive the
    // delayed list that points to them.
    RkgArray<RkgCountedPtr<RkBrepData>> items;
    RkModelFileServer server;
};

}  // namespace

TEST(RkModelFileServerTest, ReleasesTheTablesNoPendingItemNeeds) {
    // The rows expect two outcomes. When the last entry is not pending client data, all tables and
    // entries go, even if an earlier entry is pending. Otherwise the entries stay, and a table
    // goes if an entry before the first pending one names it and no entry from there on does. For
    // L1 L0 P3 L1 P3, table 0 goes, table 1 stays because of the later L1, and table 2 stays
    // because nothing names it.
    const struct {
        const char* name;
        std::vector<Delayed> delayed;
        std::string tables;
        std::uint32_t itemsLeft;
    } rows[] = {
        {"no delayed item", {}, "----", 0},
        {"last item loaded, an earlier one pending", {{'P', 0}, {'L', 1}}, "----", 0},
        {"last item null", {{'P', 0}, {'N', 1}}, "----", 0},
        {"last item no client data", {{'P', 0}, {'B', 1}}, "----", 0},
        {"first item pending", {{'P', 0}, {'L', 1}, {'P', 2}}, "xxxx", 3},
        {"tables before the first pending one", {{'L', 0}, {'B', 1}, {'P', 2}, {'P', 2}}, "--xx", 4},
        {"a table shared across the first pending one", {{'L', 1}, {'L', 0}, {'P', 3}, {'L', 1}, {'P', 3}},
         "-xxx", 5},
        {"an index outside the list", {{'L', 0xFFFFFFFF}, {'P', 2}}, "xxxx", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Server s(row.delayed);
        // The result is 0 in each row, also for the index 0xFFFFFFFF that matches no table, so a
        // bad index is passed over without an error.
        EXPECT_EQ(s.server.ReleaseDelayedReadData(), 0u);
        EXPECT_EQ(s.Tables(), row.tables);
        // The entries are dropped together or kept together: what is left is 0 or the full number
        // of the row, even where some tables were released.
        EXPECT_EQ(s.server.DelayedItems().size, row.itemsLeft);
    }
}

// ---- the server object ----

namespace {

// ToNewUtf8 hands over an array that the caller must delete, so the text is copied first. A null
// result becomes "(null)", which keeps it distinct from an empty name in the comparisons.
std::string Utf8(const RkWChar* text) {
    char* bytes = RkString(text).ToNewUtf8();
    std::string copy = bytes != nullptr ? bytes : "(null)";
    delete[] bytes;
    return copy;
}

// A model file that says when it goes.
struct WatchedModelFile : RkModelFile {
    // The flag is held by reference and written in the destructor, so it must outlive the model
    // file.
    explicit WatchedModelFile(bool& gone) : gone(gone) {}
    ~WatchedModelFile() override { gone = true; }
    bool& gone;
};

// A model with content of its own, to tell its answers from an empty one's.
struct RkModelFileServerForwarding : palvex::test::SessionTest {
    // The base set-up runs first so that the session exists before the solids are built. The one
    // definition appended here takes index 0, which the later index checks count on, and the unit
    // makes the model's answer differ from an empty file's.
    void SetUp() override {
        palvex::test::SessionTest::SetUp();
        served = std::make_unique<palvex::test::ServedSolids>(palvex::test::CubeCylinderGrid());
        served->model->ProductDefinitions().Append(RkgCountedPtr<RkProductDefinition>(new RkProductDefinition()));
        served->model->ProductInformation().SetUnitValue(25.4);
    }
    void TearDown() override {
        // Dropped by hand because the member would otherwise live until the fixture is destroyed,
        // which is after the session has been torn down.
        served.reset();
        palvex::test::SessionTest::TearDown();
    }
    std::unique_ptr<palvex::test::ServedSolids> served;
};

}  // namespace

TEST(RkModelFileServerObject, IsAModelFileOfItsOwnKind) {
    RkModelFileServer server;
    EXPECT_EQ(server.GetType(), 1000049u);
    for (const std::uint32_t type : {1000049u, 1000047u, 1000044u, 1000040u}) {
        EXPECT_TRUE(server.IsOfType(type)) << type;
    }
    // This id lies between two accepted ones, 1000044 and 1000047, so the test would catch a check
    // by range instead of by listed ids.
    EXPECT_FALSE(server.IsOfType(1000045));
    EXPECT_FALSE(RkModelFile().IsOfType(1000049));
    EXPECT_EQ(server.GetPRCType(), 301u);
    EXPECT_EQ(server.Reserved(), 0xFFFFFFFFu);
    RkgCountedPtr<RkModelFile> none;
    // Asking for the served model is allowed without one and gives null, unlike the forwarded
    // operations, which raise.
    EXPECT_TRUE(server.ServedModelFile(none).IsNull());
}

TEST(RkModelFileServerObject, HoldsOneReferenceToTheServedModel) {
    bool gone = false;
    {
        RkgCountedPtr<RkModelFile> held(new WatchedModelFile(gone));
        // Counts are compared with this starting value: the server adds one reference, the out
        // pointer a second, and both are gone after the inner scope.
        const std::uint32_t before = held->GetReferenceCount();
        {
            RkModelFileServer server(held.GetPointer());
            EXPECT_EQ(held->GetReferenceCount(), before + 1);
            RkgCountedPtr<RkModelFile> out;
            EXPECT_EQ(&server.ServedModelFile(out), &out);
            EXPECT_EQ(out.GetPointer(), held.GetPointer());
            EXPECT_EQ(held->GetReferenceCount(), before + 2);
        }
        EXPECT_EQ(held->GetReferenceCount(), before);
        EXPECT_FALSE(gone);
    }
    EXPECT_TRUE(gone);

    // Held by the server alone, the model goes with it.
    gone = false;
    // The server receives a bare new object, so its reference is the sole one and deleting the
    // server must destroy the model.
    auto* server = new RkModelFileServer(new WatchedModelFile(gone));
    EXPECT_FALSE(gone);
    delete server;
    EXPECT_TRUE(gone);
}

TEST_F(RkModelFileServerForwarding, EveryQueryAnswersTheServedModels) {
    RkModelFile& model = *served->model;
    RkModelFileServer server(&model);
    // The calls go through the base type, as callers that know nothing of servers make them, so an
    // operation the server fails to override shows up here.
    RkModelFile& asModel = server;
    RkModelFile empty;
    // Each row: the answer through the server must be the served model's,
    // and differ from what an empty model file answers.
    const struct {
        const char* name;
        std::function<std::string(RkModelFile&)> answer;
    } rows[] = {
        {"ModelName", [](RkModelFile& m) { return Utf8(m.ModelName()); }},
        {"ProductDefinitions", [](RkModelFile& m) { return std::to_string(m.ProductDefinitions().size); }},
        {"ProductOccurences", [](RkModelFile& m) { return std::to_string(m.ProductOccurences().size); }},
        {"EntityCount", [](RkModelFile& m) { return std::to_string(m.EntityCount()); }},
        {"HasNoContent", [](RkModelFile& m) { return std::to_string(m.HasNoContent()); }},
        {"HasNoEntities", [](RkModelFile& m) { return std::to_string(m.HasNoEntities()); }},
        {"Unit", [](RkModelFile& m) { return std::to_string(m.Unit()); }},
        {"GetProductDefinitionIndex",
         [&](RkModelFile& m) {
             // The definition asked for is the served model's in all three calls, so the empty
             // file is asked for one it does not hold.
             return std::to_string(m.GetProductDefinitionIndex(model.ProductDefinitions().data[0].GetPointer()));
         }},
        {"CollectPartDefinitions (through the forwarded lists)",
         [](RkModelFile& m) {
             RkgArray<RkgCountedPtr<RkPartDefinition>> parts;
             m.CollectPartDefinitions(parts);
             return std::to_string(parts.size);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.answer(asModel), row.answer(model));
        // Without this check a server answering from its own empty base part could pass wherever
        // the served model happens to give the same answer.
        EXPECT_NE(row.answer(asModel), row.answer(empty));
    }
    // The lists are the served model's own.
    EXPECT_EQ(&asModel.ProductDefinitions(), &model.ProductDefinitions());
    // Equal addresses mean that no copy is handed out, so a change made through one object is seen
    // through the other.
    EXPECT_EQ(&asModel.ProductOccurences(), &model.ProductOccurences());
    EXPECT_EQ(&server.DefaultProductInformation(), &model.ProductInformation());
    EXPECT_EQ(&server.ModellerInformation(), &model.ModellerInformationHolder());
}

TEST_F(RkModelFileServerForwarding, ChangesThroughTheServerReachTheServedModelExceptItsOwnLists) {
    RkModelFile& model = *served->model;
    RkModelFileServer server(&model);
    RkModelFile& asModel = server;

    // A box that no computation gives: the served model's answer replaces it.
    Box3 box(Point3(5, 5, 5), Point3(6, 6, 6));
    EXPECT_EQ(asModel.ComputeBoundingBox(&box), &box);
    // The two boxes start from different values, so they could not agree if neither call wrote its
    // result.
    Box3 direct(Point3(7, 7, 7), Point3(8, 8, 8));
    model.ComputeBoundingBox(&direct);
    EXPECT_EQ(box.min.x, direct.min.x);
    EXPECT_EQ(box.max.x, direct.max.x);
    EXPECT_NE(box.min.x, 5.0);

    asModel.SetNameOrDefault(RkString(u"renamed"));
    EXPECT_EQ(RkString(model.ModelName()), RkString(u"renamed"));

    RkProductInformationGeneric information;
    information.SetUnitValue(1000.0);
    server.SetDefaultProductInformation(information);
    EXPECT_EQ(model.Unit(), 1000.0);
    EXPECT_EQ(server.Unit(), 1000.0);

    // An unshared record is adopted, a shared one copied.
    auto* unshared = new RkModellerInformation(3, u"adopted");
    // Nothing else refers to this record, so the model takes the object itself and the pointers
    // match. The second record is also held by a counted pointer here, so the model must end with
    // another object of the same type, 4.
    server.SetModellerInformation(unshared);
    EXPECT_EQ(model.GetModellerInformation(), unshared);
    RkgCountedPtr<RkModellerInformation> shared(new RkModellerInformation(4, u"copied"));
    server.SetModellerInformation(shared.GetPointer());
    ASSERT_NE(model.GetModellerInformation(), nullptr);
    EXPECT_NE(model.GetModellerInformation(), shared.GetPointer());
    EXPECT_EQ(model.GetModellerInformation()->ModellerType(), 4u);

    RkgCountedPtr<RkProductDefinition> definition(new RkProductDefinition());
    asModel.AddProductDefinition(definition.GetPointer());
    // Index 1, because the definition from the set-up already stands at 0.
    EXPECT_EQ(model.GetProductDefinitionIndex(definition.GetPointer()), 1u);
    EXPECT_EQ(asModel.RemoveProductDefinition(definition), 1u);
    EXPECT_EQ(model.ProductDefinitions().size, 1u);

    // The root list is changed directly: a root added through the server
    // lands in the server's own, unseen part.
    RkgCountedPtr<RkProductOccurence> extra(new RkProductOccurence());
    asModel.AddProductOccurence(extra.GetPointer(), false);
    EXPECT_EQ(model.ProductOccurences().size, 1u);
    EXPECT_EQ(asModel.ProductOccurences().size, 1u);
    // The qualified name selects the base version without virtual dispatch, so it empties the
    // server's own list, where the extra root went.
    server.RkModelFile::ClearProductOccurences();
}

TEST(RkModelFileServerObject, ForwardingWithoutAServedModelRaises) {
    RkModelFileServer server;
    RkModelFile& asModel = server;
    EXPECT_THROW(asModel.ModelName(), RkStrongAssertFailed);
    EXPECT_THROW(asModel.ProductOccurences(), RkStrongAssertFailed);
    EXPECT_THROW(asModel.EntityCount(), RkStrongAssertFailed);
    EXPECT_THROW(server.DefaultProductInformation(), RkStrongAssertFailed);
    std::uint8_t* out = nullptr;
    EXPECT_THROW(server.SerializeModel(true, out), RkStrongAssertFailed);
    // The output pointer is still null, so the missing model is noticed before anything is handed
    // to the caller.
    EXPECT_EQ(out, nullptr);
}
