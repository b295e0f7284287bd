/*
 * Checks how a B-rep is made ready for compression, using small planar faces in one shell and a
 * data class whose later steps return chosen statuses. Preparation passes the context's settings
 * to the tessellator and gives faces their outer loops; building vertices, orienting coedges where
 * a sense is undetermined and checking validity come after that. The call counters show how far a
 * run got before it stopped. The tessellator's granularity and flag are global and outlive a test,
 * so a test that reads one sets it first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/TopologyBuilders.h"
#include "tessellation/TessSettings.h"
#include "meshgeometry/BrepDataPreparation.h"

namespace {

using namespace palvex::test;

// B-rep data whose last three steps answer scripted statuses and count
// their calls.
class ScriptedBrep : public RkBrepData {
public:
    // Zero lets a step succeed. The validity status defaults to 6, a nonzero value that can be
    // recognised when it comes back through the status argument.
    std::int32_t verticesStatus = 0;
    std::int32_t orientationStatus = 0;
    std::uint32_t validityStatus = 6;
    int verticesCalls = 0;
    int orientationCalls = 0;
    int validityCalls = 0;
    std::uint8_t validityFlags = 0;

    std::int32_t BuildVertices() override {
        ++verticesCalls;
        return verticesStatus;
    }
    std::int32_t ComputeCoEdgeOrientations() override {
        ++orientationCalls;
        return orientationStatus;
    }
    std::uint32_t CheckValidity(std::uint8_t flags, RkgArray<RkTopoCheckRecord>*) override {
        ++validityCalls;
        validityFlags = flags;
        return validityStatus;
    }
};

LoopPtr OrientedLoop(std::uint8_t orientation = 1) { return Loop({CoEdge(Edge())}, orientation); }

// An outerIndex of -1 means no outer loop is set; its 16 bits read as unsigned are 65535. The
// index is stored without regard to count, which lets a test set 3 on a face of one loop.
FacePtr FaceWithLoops(std::uint32_t count, std::int16_t outerIndex = -1) {
    FacePtr face(new RkFace(Plane().GetPointer()));
    for (std::uint32_t i = 0; i < count; ++i) {
        face->AddLoop(OrientedLoop());
    }
    face->SetOuterLoopIndex(outerIndex);
    return face;
}

ContextPtr ContextWithParameters(std::uint8_t noSwap = 0) {
    ContextPtr context(new RkTopoContext);
    context->SetContextParameters(0.0005, 0.01, 0.05, 1.0);
    context->SetNoSwapFlag(noSwap);
    return context;
}

// One shell of the faces, each with its sense byte.
RkgCountedPtr<ScriptedBrep> Data(const ContextPtr& context, const std::vector<std::pair<FacePtr, std::uint8_t>>& faces) {
    RkgCountedPtr<ScriptedBrep> data(new ScriptedBrep);
    ShellPtr shell(new RkShell);
    for (const auto& [face, sense] : faces) {
        EXPECT_EQ(shell->AddFace(face, sense), 0);
    }
    data->AddConnex(Connex({shell}));
    // A null context leaves the data without one, which is the state the first test needs.
    if (context) {
        EXPECT_EQ(data->SetTopoContext(context), 0);
    }
    return data;
}

}  // namespace

TEST(PrepareBrepDataForCompression, WithoutContextFailsBeforeAnyFace) {
    FacePtr face = FaceWithLoops(1);
    RkgCountedPtr<ScriptedBrep> data = Data(ContextPtr(), {{face, 1}});
    std::int32_t status = 0;
    EXPECT_EQ(PrepareBrepDataForCompression(*data, status), -1);
    EXPECT_EQ(status, -1);
    // A face of one loop would get index 0 if it were visited, so -1 shows that the run ended
    // before the faces.
    EXPECT_EQ(face->GetOuterLoopIndex(), -1);
    EXPECT_EQ(data->verticesCalls, 0);
    EXPECT_EQ(data->validityCalls, 0);
}

TEST(PrepareBrepDataForCompression, HandsTheNoSwapByteToTheTessellator) {
    for (std::uint8_t flag : {std::uint8_t{1}, std::uint8_t{0}, std::uint8_t{7}}) {
        // The global flag starts at a value other than the expected one: 9 when 0 is expected,
        // otherwise 0. A match therefore means the call wrote it. The 7 shows that the byte is
        // passed whole and not reduced to 0 or 1.
        SetTessContextFlag(flag == 0 ? 9 : 0);
        RkgCountedPtr<ScriptedBrep> data = Data(ContextWithParameters(flag), {{FaceWithLoops(1), 1}});
        std::int32_t status = 0;
        EXPECT_EQ(PrepareBrepDataForCompression(*data, status), 0);
        EXPECT_EQ(GetTessContextFlag(), flag);
    }
}

TEST(PrepareBrepDataForCompression, OuterLoopsSensesAndTheValidityStatus) {
    struct Case {
        const char* label;
        std::uint32_t loops;
        std::int16_t outerIndex;
        std::uint8_t sense;
        std::int16_t expectedIndex;
        int orientationCalls;
    };
    // An index that is already set is kept as it is, even 3 on a face of one loop. Senses 0 and 1
    // need no coedge orientation; 2 does.
    const std::vector<Case> cases = {
        {"no loop keeps 65535", 0, -1, 1, -1, 0},
        {"one loop gets 0", 1, -1, 1, 0, 0},
        {"a set index stays, two loops", 2, 1, 1, 1, 0},
        {"a set index stays, one loop", 1, 3, 0, 3, 0},
        {"undetermined sense orients the coedges", 1, -1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        // A face of one loop or none is not tessellated: the stripe
        // tessellator's granularity stays as it was.
        SetTessGranularity(0.0002);
        FacePtr face = FaceWithLoops(c.loops, c.outerIndex);
        RkgCountedPtr<ScriptedBrep> data = Data(ContextWithParameters(), {{face, c.sense}});
        std::int32_t status = 0;
        EXPECT_EQ(PrepareBrepDataForCompression(*data, status), 0) << c.label;
        // The validity result goes out through status while the call still returns 0, so a nonzero
        // status alone does not mean that preparation failed.
        EXPECT_EQ(status, 6) << c.label;
        EXPECT_EQ(face->GetOuterLoopIndex(), c.expectedIndex) << c.label;
        EXPECT_EQ(data->verticesCalls, 1) << c.label;
        EXPECT_EQ(data->orientationCalls, c.orientationCalls) << c.label;
        EXPECT_EQ(data->validityCalls, 1) << c.label;
        EXPECT_EQ(data->validityFlags, 4) << c.label;
        EXPECT_EQ(*GetTessGranularity(), 0.0002) << c.label;
    }
}

TEST(PrepareBrepDataForCompression, FailingStepsAnswerTheirStatus) {
    {
        // The landed stripe tessellator finds no outer loop.
        SetTessGranularity(0.0002);
        // Two loops and no set index send this face to the tessellator. Its failure ends the run,
        // so the later face, which would have got index 0, keeps -1.
        FacePtr face = FaceWithLoops(2);
        FacePtr later = FaceWithLoops(1);
        RkgCountedPtr<ScriptedBrep> data = Data(ContextWithParameters(), {{face, 1}, {later, 1}});
        std::int32_t status = 0;
        EXPECT_EQ(PrepareBrepDataForCompression(*data, status), -1);
        EXPECT_EQ(status, 14);
        EXPECT_EQ(face->GetOuterLoopIndex(), -1);
        EXPECT_EQ(later->GetOuterLoopIndex(), -1);
        EXPECT_EQ(data->verticesCalls, 0);
        // The context's settings went to the tessellator.
        EXPECT_EQ(*GetTessGranularity(), 0.0005);
    }
    {
        // Without behaviour bit 0 no loop orientation is worked out.
        FacePtr face(new RkFace(Plane().GetPointer()));
        face->AddLoop(OrientedLoop(2));
        RkgCountedPtr<ScriptedBrep> data = Data(ContextWithParameters(), {{face, 1}});
        std::int32_t status = 0;
        EXPECT_EQ(PrepareBrepDataForCompression(*data, status), -1);
        EXPECT_EQ(status, 4);
        EXPECT_EQ(data->verticesCalls, 0);
    }
    struct Case {
        const char* label;
        std::int32_t vertices;
        std::int32_t orientation;
        std::int32_t status;
        int validityCalls;
    };
    const std::vector<Case> cases = {
        {"vertices", 5, 0, 5, 0},
        {"coedge orientations", 0, 8, 8, 0},
    };
    for (const Case& c : cases) {
        // Sense 2 makes the run reach the coedge step, so its scripted failure can take effect.
        RkgCountedPtr<ScriptedBrep> data = Data(ContextWithParameters(), {{FaceWithLoops(1), 2}});
        data->verticesStatus = c.vertices;
        data->orientationStatus = c.orientation;
        std::int32_t status = 0;
        EXPECT_EQ(PrepareBrepDataForCompression(*data, status), -1) << c.label;
        EXPECT_EQ(status, c.status) << c.label;
        EXPECT_EQ(data->validityCalls, c.validityCalls) << c.label;
    }
}

TEST(ComputeFaceOuterLoop, LoopCountsDecideBeforeAnyTessellation) {
    ContextPtr context = ContextWithParameters();
    RkgCountedPtr<ScriptedBrep> data = Data(context, {});
    ShellPtr shell(new RkShell);
    struct Case {
        std::uint32_t loops;
        std::int16_t before;
        std::int32_t status;
        std::int16_t after;
    };
    // The stripe tessellator answers -1 for a face its shell does not hold,
    // and the face keeps no outer loop.
    const std::vector<Case> cases = {{0, 4, 0, -1}, {1, 4, 0, 0}, {2, 4, -1, -1}, {3, -1, -1, -1}};
    // Called directly, the function replaces an index that was already set: 4 becomes -1 for no
    // loop and 0 for one loop. With two or more loops it needs the tessellator, which fails
    // because the shell is empty.
    for (const Case& c : cases) {
        FacePtr face = FaceWithLoops(c.loops, c.before);
        EXPECT_EQ(ComputeFaceOuterLoop(*context, *shell, face, 0, 0.5, *data), c.status) << c.loops;
        EXPECT_EQ(face->GetOuterLoopIndex(), c.after) << c.loops;
    }
}
