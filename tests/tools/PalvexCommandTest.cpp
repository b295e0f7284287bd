// The `palvex` program run as a host runs it: a save with --out leaves a PRC
// file that the fast check takes; the tessellation figures it prints hold
// the meshes to their surfaces; --compress stores the B-reps compressed.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostRead.h"
#include "geometry/RkBrepModel.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/options/RkInfoFastCheck.h"
#include "topology/RkBrepData.h"
#include "serialization/core/RkPrcFastCheck.h"
#include "model/options/RkSerializationFileInfo.h"
#include "support/SessionTest.h"

namespace {

class PalvexCommandTest : public palvex::test::SessionTest {};

TEST_F(PalvexCommandTest, ASaveWithOutLeavesAFileTheFastCheckTakes) {
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-palvex-out.prc";
    std::remove(path.c_str());
    const std::string command = std::string("'") + PALVEX_CLI + "' --out '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << "the file stays after the run";
    std::fseek(file, 0, SEEK_END);
    EXPECT_GT(std::ftell(file), 0);
    std::fclose(file);

    RkInfoFastCheck check(RkString(path.c_str()));
    RkSerializationFileInfo info;
    EXPECT_EQ(PrcFastCheck(&check, &info), 0);
    EXPECT_EQ(check.Status, 0);
    std::remove(path.c_str());
}

// The figures of each "brep model" line of the command's output.
struct FigureLine {
    unsigned tessellated = 0, failed = 0, triangles = 0;
    double chord = 0.0, vertex = -1.0, centroid = -1.0;
};

std::vector<FigureLine> Figures(const std::string& arguments) {
    std::vector<FigureLine> lines;
    const std::string command = std::string("'") + PALVEX_CLI + "' " + arguments + " 2>&1";
    std::FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return lines;
    }
    char text[512];
    while (std::fgets(text, sizeof text, out) != nullptr) {
        FigureLine f;
        if (std::sscanf(text,
                        "brep model: %u faces tessellated, %u failed, %u triangles, chord height %lf, vertex distance "
                        "%lf, centroid distance %lf",
                        &f.tessellated, &f.failed, &f.triangles, &f.chord, &f.vertex, &f.centroid) == 6) {
            lines.push_back(f);
        }
    }
    EXPECT_EQ(pclose(out), 0) << command;
    return lines;
}

// Vertices on their surfaces; centroids within twice the chord height (the
// chord height bounds each direction of a doubly curved cell, and a
// centroid takes the sagitta of both). Curved faces show a centroid
// distance, planes none.
TEST_F(PalvexCommandTest, TessellationFiguresHoldTheMeshesToTheirSurfaces) {
    const std::string analytic = std::string("--tessellate '") + PALVEX_TEST_FIXTURES + "/prc/brep_analytic.prc'";
    const struct {
        const char* name;
        std::string arguments;
        std::size_t models;
        bool curved[4];
    } runs[] = {
        {"demo", "", 2, {false, true}},
        {"brep_analytic", analytic, 4, {true, true, true, true}},
    };
    for (const auto& run : runs) {
        const std::vector<FigureLine> lines = Figures(run.arguments);
        ASSERT_EQ(lines.size(), run.models) << run.name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const FigureLine& f = lines[i];
            EXPECT_GT(f.tessellated, 0u) << run.name << " " << i;
            EXPECT_EQ(f.failed, 0u) << run.name << " " << i;
            EXPECT_GE(f.triangles, 2 * f.tessellated) << run.name << " " << i;
            EXPECT_GT(f.chord, 0.0) << run.name << " " << i;
            EXPECT_GE(f.vertex, 0.0) << run.name << " " << i;
            EXPECT_LE(f.vertex, 1e-5) << run.name << " " << i;
            EXPECT_LE(f.centroid, 2.0 * f.chord) << run.name << " " << i;
            if (run.curved[i]) {
                EXPECT_GT(f.centroid, 0.05 * f.chord) << run.name << " " << i << ": chords cut into a curved face";
            } else {
                EXPECT_EQ(f.centroid, 0.0) << run.name << " " << i;
            }
        }
    }
}

}  // namespace

namespace {

int RunPalvex(const std::string& arguments) {
    const std::string command = std::string("'") + PALVEX_CLI + "' " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// --compress saves the demonstration with compressed B-reps: each body of
// the file reads back as read from compressed data.
TEST_F(PalvexCommandTest, CompressSavesTheBrepsCompressedAndRefusesOtherUses) {
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-palvex-compress.prc";
    std::remove(path.c_str());
    ASSERT_EQ(RunPalvex("--compress 0.01 --out '" + path + "'"), 0);
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    ASSERT_TRUE(palvex::host::ReadModel(path, *model).read);
    ASSERT_EQ(model->ProductOccurences().size, 1u);
    const RkProductOccurence& assembly = *model->ProductOccurences().data[0];
    ASSERT_EQ(assembly.Sons().size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        RkPartDefinition* part = assembly.Sons().data[i]->GetPartDefinition();
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->RepresentationItems().size, 1u);
        auto* brep = dynamic_cast<RkBrepModel*>(part->RepresentationItems().data[0].GetPointer());
        ASSERT_NE(brep, nullptr);
        ASSERT_NE(brep->GetBrepData(), nullptr);
        EXPECT_EQ(brep->GetBrepData()->GetNoSwapFlag(), 1) << i;
    }
    model->ClearProductOccurences();
    std::remove(path.c_str());

    const std::string fixture = std::string("'") + PALVEX_TEST_FIXTURES + "/prc/brep_analytic.prc'";
    for (const std::string& arguments :
         {std::string("--compress"), std::string("--compress 0"), std::string("--compress -1"),
          std::string("--compress 0.01x"), std::string("--compress nan"), std::string("--compress 0.01 --compress 0.1"),
          "--compress 0.01 " + fixture, "--compress 0.01 --tessellate " + fixture,
          std::string("--compress 0.01 --version")}) {
        EXPECT_EQ(RunPalvex(arguments), 2) << arguments;
    }
}
