// The swap state of a topological context and the moves of its content to
// its swap file and back.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "support/SwapFixtures.h"
#include "support/SwapSession.h"
#include "topology/RkSwapState.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"

using namespace palvex::test;

namespace {

class SwapStateTest : public SwapSession {
protected:
    void SetUp() override {
        SwapSession::SetUp();
        SetSwapThreshold(0);
    }
    static std::string FileOf(const RkTopoContext& context) { return Narrow(context.SwapState().FileName()); }

    struct Shape {
        std::uint32_t connexes = 0, faces = 0;
        std::vector<std::uint8_t> orientations;
        bool operator==(const Shape&) const = default;
    };
    // Read without the swap state: the stored lists as they are.
    static Shape ShapeOf(const RkBrepData& data) {
        Shape shape;
        const RkBrepData::ConnexList& connexes = data.Connexes();
        shape.connexes = connexes.size;
        for (std::uint32_t c = 0; c < connexes.size; ++c) {
            const auto& shells = connexes.data[c]->Shells();
            for (std::uint32_t s = 0; s < shells.size; ++s) {
                shape.faces += shells.data[s]->Faces().size;
                for (std::uint32_t f = 0; f < shells.data[s]->Faces().size; ++f) {
                    shape.orientations.push_back(shells.data[s]->FaceOrientations().data[f]);
                }
            }
        }
        return shape;
    }
    static std::vector<double> BoxOf(RkBrepData& data) {
        Box3 box;
        EXPECT_EQ(data.GetBoundingBox(RkBrepData::kFixedBox, box), 0);
        return {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    }
    static void SetBox(RkBrepData& data) {
        Box3 box;
        box.min = Point3(0, 0, -1);
        box.max = Point3(51, 1, 2);
        ASSERT_EQ(data.SetBoundingBox(RkBrepData::kFixedBox, box), 0);
    }
};

}  // namespace

TEST_F(SwapStateTest, FlagsAndThePinsWithSwappingOffAndOn) {
    RkTopoContext context;
    EXPECT_EQ(GetEntitySwapFlags(context), 1);
    SetEntityModified(context, true);
    EXPECT_EQ(GetEntitySwapFlags(context), 3);
    EXPECT_FALSE(IsKeptInMemory(context)) << "threshold 0, no guard";
    SetSwapThreshold(0xFFFFFFFF);
    EXPECT_TRUE(IsKeptInMemory(context)) << "swapping off keeps everything";
    EXPECT_FALSE(IsKeptOnDisk(context));
}

TEST_F(SwapStateTest, OnlyDataAboveTheMinimumSizeGoesOut) {
    struct Case {
        std::uint32_t faces;
        bool out;
    };
    for (const Case c : {Case{50, false}, Case{51, true}}) {
        SCOPED_TRACE(c.faces);
        SolidFixture strip = FaceStrip(c.faces);
        SetBox(*strip.data);
        const std::uint8_t bodyBoxState = static_cast<std::uint8_t>(strip.data->BoxState());
        EXPECT_EQ(SwapOutEntity(*strip.context), 0);
        EXPECT_EQ(IsEntityInMemory(*strip.context), !c.out);
        EXPECT_EQ(FileOf(*strip.context).empty(), !c.out);
        EXPECT_EQ(EntryCount(CacheFolder()), c.out ? 1u : 0u);
        const RkBrepData& data = *strip.data;
        EXPECT_EQ(data.Connexes().size == 0, c.out) << "the read form does not swap in";
        EXPECT_EQ(strip.data->BoxState(), bodyBoxState);
        EXPECT_EQ(BoxOf(*strip.data), (std::vector<double>{0, 0, -1, 51, 1, 2}));
        EXPECT_EQ(strip.data->Connexes().size, 1u) << "the modifiable form brings the topology back";
        EXPECT_TRUE(IsEntityInMemory(*strip.context));
    }
}

TEST_F(SwapStateTest, SwappingOffAgainChangesNothing) {
    SolidFixture strip = FaceStrip(51);
    const std::uint8_t flags = GetEntitySwapFlags(*strip.context);
    SetSwapThreshold(0xFFFFFFFF);
    EXPECT_EQ(SwapOutEntity(*strip.context), 0);
    EXPECT_EQ(GetEntitySwapFlags(*strip.context), flags);
    EXPECT_TRUE(FileOf(*strip.context).empty());
    EXPECT_EQ(EntryCount(CacheFolder()), 0u);
}

TEST_F(SwapStateTest, ACopyHasItsOwnFileAndTheFileGoesWithTheContext) {
    std::string file;
    {
        SolidFixture strip = FaceStrip(51);
        ASSERT_EQ(SwapOutEntity(*strip.context), 0);
        file = FileOf(*strip.context);
        {
            const RkSwapState copy(strip.context->SwapState());
            const std::string copied = Narrow(copy.FileName());
            ASSERT_FALSE(copied.empty());
            EXPECT_NE(copied, file);
            EXPECT_EQ(FileBytes(copied), FileBytes(file));
            EXPECT_EQ(copy.Flags(), strip.context->SwapState().Flags());
            EXPECT_EQ(Mode(copied), 0600u);
        }
        EXPECT_EQ(EntryCount(CacheFolder()), 1u) << "the copy's file went with the copy";
        const RkSwapState fresh(RkSwapState{});
        EXPECT_TRUE(fresh.FileName().IsEmpty());
    }
    EXPECT_FALSE(Exists(file)) << "destroying a swapped-out context deletes its file";
    EXPECT_EQ(EntryCount(CacheFolder()), 0u);
}

TEST_F(SwapStateTest, AFailedWriteKeepsTheContentAndLeavesNoFile) {
    SolidFixture strip = FaceStrip(51);
    const Shape before = ShapeOf(*strip.data);
    const std::uint8_t flags = GetEntitySwapFlags(*strip.context);
    // Writes past 16 bytes fail as on a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::int32_t result = SwapOutEntity(*strip.context);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(GetEntitySwapFlags(*strip.context), flags) << "flags unchanged";
    EXPECT_TRUE(FileOf(*strip.context).empty());
    EXPECT_EQ(EntryCount(CacheFolder()), 0u) << "no file is left";
    EXPECT_EQ(ShapeOf(*strip.data), before);
}
