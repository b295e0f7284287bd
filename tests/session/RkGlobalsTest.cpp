// Load-time globals: their defaults, the clean-up stack, and the unload order.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "serialization/legacy/RkFeatureTable.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "session/RkGlobals.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "topology/RkBrepData.h"

namespace {

using palvex::detail::CleanupStack;
using palvex::detail::LoadTimeGlobal;

std::string cleanupLog;

// Notes its construction and destruction in the log.
class Recorder {
public:
    explicit Recorder(char name = '?') : name(name) { cleanupLog += '+'; cleanupLog += name; }
    ~Recorder() { cleanupLog += '-'; cleanupLog += name; }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    char name;
};

// Writes its name straight to the error stream when destroyed, so that a
// child process shows where its clean-up ran among the library's output.
class ExitProbe {
public:
    explicit ExitProbe(const char* line = "") : line(line) {}
    ~ExitProbe() { [[maybe_unused]] const ssize_t written = write(2, line.data(), line.size()); }
    std::string line;
};

constinit LoadTimeGlobal<ExitProbe> firstProbe;
constinit LoadTimeGlobal<ExitProbe> secondProbe;

}  // namespace

TEST(LoadTimeGlobals, RowsHoldTheirDefaultsAfterLoad) {
    const Box2& uv = palvex::detail::TriangulationUvBox();
    EXPECT_EQ(uv.min.x, 1.0);
    EXPECT_EQ(uv.min.y, 0.0);
    EXPECT_EQ(uv.max.x, -1.0);
    EXPECT_EQ(uv.max.y, 0.0);
    const Box3& box = palvex::detail::TessellationBox();
    EXPECT_EQ(box.min.x, 1.0);
    EXPECT_EQ(box.max.x, -1.0);
    EXPECT_EQ(box.min.y + box.min.z + box.max.y + box.max.z, 0.0);
    EXPECT_EQ(palvex::detail::FeatureHandlerList().size, 0u);
    EXPECT_EQ(palvex::detail::FeatureHandlerList().data, nullptr);
    const RkgArray<void*>* lists[] = {
        &palvex::detail::FirstCompressedGeometryList(),
        &palvex::detail::SecondCompressedGeometryList(),
        &palvex::detail::PlotList(),
    };
    EXPECT_EQ(palvex::detail::ReaderHandlerList().size, 0u);
    EXPECT_EQ(palvex::detail::ReaderHandlerList().data, nullptr);
    for (const RkgArray<void*>* list : lists) {
        EXPECT_EQ(list->size, 0u);
        EXPECT_EQ(list->data, nullptr);
    }
    EXPECT_EQ(palvex::detail::EmptyPointList().size, 0u);
    const RkFeatureTable::ItemList* const featureLists[] = {
        &palvex::detail::FeatureTableEmptyResultItems(),
        &palvex::detail::FeatureTableEmptyReferenceItems(),
    };
    EXPECT_NE(featureLists[0], featureLists[1]);
    for (const RkFeatureTable::ItemList* list : featureLists) {
        EXPECT_EQ(list->size, 0u);
        EXPECT_EQ(list->data, nullptr);
    }
    EXPECT_EQ(palvex::detail::EmptyConnexList().size, 0u);
    EXPECT_EQ(palvex::detail::EmptyConnexList().data, nullptr);
}

TEST(LoadTimeGlobals, SharedBrepModelIsAnEmptyDefaultModel) {
    const RkBrepModel& model = palvex::detail::DefaultBrepModel();
    EXPECT_EQ(model.GetType(), kRkBrepModelType);
    EXPECT_EQ(model.GetBrepData(), nullptr);
    EXPECT_EQ(model.GetSourceType(), 0u);
    EXPECT_EQ(model.GetReferenceCount(), 0u);
}

TEST(LoadTimeGlobals, PatternSizesAreUndefinedButForTheInchKinds) {
    const auto& sizes = palvex::detail::StandardPatternSizes();
    for (std::uint32_t kind = 0; kind < palvex::detail::kStandardPatternKindCount; ++kind) {
        const double expected = kind >= 7 ? 25.4 : -1.0;
        EXPECT_EQ(sizes[kind].x, expected) << kind;
        EXPECT_EQ(sizes[kind].y, expected) << kind;
    }
}

TEST(CleanupStack, RunsRowsAndFirstUseDefaultsOnceEachInReverseOrder) {
    cleanupLog.clear();
    CleanupStack cleanups;
    LoadTimeGlobal<Recorder> first;
    LoadTimeGlobal<Recorder> second;
    LoadTimeGlobal<Recorder> onFirstUse;
    first.Build(cleanups, 'a');
    second.Build(cleanups, 'b');
    EXPECT_FALSE(onFirstUse.IsBuilt());
    Recorder& built = onFirstUse.GetOrBuild(cleanups);
    EXPECT_EQ(&onFirstUse.GetOrBuild(cleanups), &built);
    EXPECT_EQ(cleanupLog, "+a+b+?");

    cleanups.RunAll();
    EXPECT_EQ(cleanupLog, "+a+b+?-?-b-a");
    EXPECT_TRUE(cleanups.IsEmpty());
    EXPECT_FALSE(first.IsBuilt());
    cleanups.RunAll();
    EXPECT_EQ(cleanupLog, "+a+b+?-?-b-a");
}

// The child fills the list rows (a row its clean-up missed would show in the
// leak report and fail the exit code) and builds two defaults on first use.
// The unload line is on standard error, where the probes write too.
TEST(LoadTimeGlobalsDeathTest, UnloadPrintsItsMessageThenCleansUpInReverse) {
    EXPECT_EXIT(
        {
            palvex::detail::FeatureHandlerList().Append(nullptr);
            palvex::detail::ReaderHandlerList().Append(nullptr);
            palvex::detail::FirstCompressedGeometryList().Append(nullptr);
            palvex::detail::SecondCompressedGeometryList().Append(nullptr);
            palvex::detail::PlotList().Append(nullptr);
            palvex::detail::EmptyPointList().Append(Point3(1.0, 2.0, 3.0));
            firstProbe.Build(palvex::detail::LibraryCleanups(), "first\n");
            secondProbe.Build(palvex::detail::LibraryCleanups(), "second\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Eq("PALVEX.DLL Terminating!\nsecond\nfirst\n"));
}
