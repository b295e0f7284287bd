// The `palvex` program run as a host runs it: a save with --out leaves a PRC
// file that the fast check takes; the tessellation figures it prints hold
// the meshes to their surfaces; --compress stores the B-reps compressed, of
// the demonstration and of a file translated; a write that fails leaves its
// target as it was and says why.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "BrepTessellation.h"
#include "HostRead.h"
#include "geometry/RkBrepModel.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/options/RkInfoFastCheck.h"
#include "topology/RkBrepData.h"
#include "base/RkTypeIds.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "streaming/RkPrcFastCheck.h"
#include "model/options/RkSerializationFileInfo.h"
#include "support/SessionTest.h"

namespace {

class PalvexCommandTest : public palvex::test::SessionTest {};

TEST_F(PalvexCommandTest, ASaveWithOutLeavesAFileTheFastCheckTakes) {
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-palvex-out.prc";
    std::remove(path.c_str());
    const std::string command = std::string("'") + PALVEX_CLI + "' --demo --out '" + path + "' > /dev/null";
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
        {"demo", "--demo", 2, {false, true}},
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

// Each B-rep model of the file at `path` read as read from compressed data;
// `models` of them.
void ExpectCompressedBreps(const std::string& path, std::size_t models) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    ASSERT_TRUE(palvex::host::ReadModel(path, *model).read) << path;
    std::vector<RkProductOccurence*> occurrences;
    for (std::uint32_t i = 0; i < model->ProductOccurences().size; ++i) {
        occurrences.push_back(model->ProductOccurences().data[i].GetPointer());
    }
    std::size_t seen = 0;
    for (std::size_t k = 0; k < occurrences.size(); ++k) {
        const RkProductOccurence& occurrence = *occurrences[k];
        for (std::uint32_t i = 0; i < occurrence.Sons().size; ++i) {
            occurrences.push_back(occurrence.Sons().data[i].GetPointer());
        }
        const RkPartDefinition* part = occurrence.GetPartDefinition();
        for (std::uint32_t i = 0; part != nullptr && i < part->RepresentationItems().size; ++i) {
            auto* brep = dynamic_cast<RkBrepModel*>(part->RepresentationItems().data[i].GetPointer());
            ASSERT_NE(brep, nullptr) << path;
            ASSERT_NE(brep->GetBrepData(), nullptr) << path;
            EXPECT_EQ(brep->GetBrepData()->GetNoSwapFlag(), 1) << path << " model " << seen;
            ++seen;
        }
    }
    EXPECT_EQ(seen, models) << path;
    model->ClearProductOccurences();
}

// --compress saves the B-reps compressed: each body of the file reads back
// as read from compressed data, and the plain translation's do not.
TEST_F(PalvexCommandTest, CompressSavesTheBrepsCompressed) {
    const std::string base = ::testing::TempDir() + std::to_string(getpid()) + "-palvex-";
    const std::string demo = base + "demo-compress.prc";
    const std::string translated = base + "translate-compress.prc";
    const std::string plain = base + "translate-plain.prc";
    const std::string fixture = std::string("'") + PALVEX_TEST_FIXTURES + "/prc/brep_analytic.prc'";
    ASSERT_EQ(RunPalvex("--demo --compress 0.01 --out '" + demo + "'"), 0);
    ExpectCompressedBreps(demo, 2);
    ASSERT_EQ(RunPalvex("--compress 0.01 " + fixture + " --out '" + translated + "'"), 0);
    ExpectCompressedBreps(translated, 4);
    ASSERT_EQ(RunPalvex(fixture + " --out '" + plain + "'"), 0);
    {
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        ASSERT_TRUE(palvex::host::ReadModel(plain, *model).read);
        const RkPartDefinition* part = model->ProductOccurences().data[0]->GetPartDefinition();
        ASSERT_NE(part, nullptr);
        auto* brep = dynamic_cast<RkBrepModel*>(part->RepresentationItems().data[0].GetPointer());
        ASSERT_NE(brep, nullptr);
        EXPECT_NE(brep->GetBrepData()->GetNoSwapFlag(), 1) << "a plain write reads as compressed: the check is blind";
        model->ClearProductOccurences();
    }
    for (const std::string& path : {demo, translated, plain}) {
        std::remove(path.c_str());
    }
}

namespace {

// What each B-rep model of the file at `path` holds, in tree order: its
// exact faces and the triangles of the tessellation it keeps (-1 without).
std::vector<std::pair<std::uint32_t, long long>> BrepsHeld(const std::string& path) {
    std::vector<std::pair<std::uint32_t, long long>> held;
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    EXPECT_TRUE(palvex::host::ReadModel(path, *model).read) << path;
    palvex::host::ForEachBrepModel(*model, [&held](RkBrepModel& brep) {
        const RkBrepData* data = brep.GetBrepData();
        long long triangles = -1;
        if (const RkBaseTessData* mesh = brep.BaseTessData(); mesh != nullptr) {
            triangles = mesh->GetNumberOfTriangles();
        } else if (const RkAnyTessData* stored = brep.GetStoredTessellation().GetPointer(); stored != nullptr) {
            // Read from a PRC 3D tessellation marked calculated, with faces.
            EXPECT_EQ(stored->GetType(), kRkCalcArrayOfSolidFaceTessDataType);
            triangles = stored->GetNumberOfTriangles();
        }
        held.emplace_back(data != nullptr ? data->FaceCount() : 0, triangles);
    });
    model->ClearProductOccurences();
    return held;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// --tessellate --out saves every B-rep model with its tessellation beside
// its exact B-rep: the file reads back with both, as many triangles as the
// figures printed, the tree shows them, and a translation of that file
// writes the same bytes again.
TEST_F(PalvexCommandTest, ATessellatedSaveKeepsTheMeshesBesideTheExactBrepsAndSavesAgainTheSame) {
    const std::string base = ::testing::TempDir() + std::to_string(getpid()) + "-palvex-";
    const std::string fixture = std::string(PALVEX_TEST_FIXTURES) + "/prc/brep_analytic.prc";
    const std::string first = base + "tessellated.prc";
    const std::string second = base + "tessellated-again.prc";
    const std::vector<FigureLine> lines = Figures("--tessellate '" + fixture + "' --out '" + first + "'");
    ASSERT_EQ(lines.size(), 4u);
    const auto untessellated = BrepsHeld(fixture);
    const auto held = BrepsHeld(first);
    ASSERT_EQ(held.size(), lines.size());
    ASSERT_EQ(untessellated.size(), held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(untessellated[i].second, -1) << i << ": the fixture holds no tessellation";
        EXPECT_EQ(held[i].first, untessellated[i].first) << i << ": the exact B-rep is kept";
        EXPECT_GT(held[i].second, 0) << i;
        EXPECT_EQ(held[i].second, static_cast<long long>(lines[i].triangles)) << i;
    }
    // The tree names each model's triangles.
    const std::string command = std::string("'") + PALVEX_CLI + "' '" + first + "'";
    std::FILE* tree = popen(command.c_str(), "r");
    ASSERT_NE(tree, nullptr);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, tree) != nullptr) {
        text += buffer;
    }
    EXPECT_EQ(pclose(tree), 0);
    EXPECT_NE(text.find(", " + std::to_string(lines[0].triangles) + " triangles\n"), std::string::npos) << text;
    // Read then save is a fixed point.
    ASSERT_EQ(RunPalvex("'" + first + "' --out '" + second + "'"), 0);
    EXPECT_EQ(BrepsHeld(second), held);
    EXPECT_EQ(FileBytes(second), FileBytes(first));
    for (const std::string& path : {first, second}) {
        std::remove(path.c_str());
    }
}

namespace {

struct RunResult {
    int code = -1;
    std::string error;
};

// The program run with `arguments`, its files held to `sizeLimit` bytes when
// above 0 (SIGXFSZ ignored, so a write past the limit fails with EFBIG, as
// on a full disk); its stdout dropped, its stderr kept.
RunResult RunPalvexLimited(const std::vector<std::string>& arguments, rlim_t sizeLimit = 0) {
    std::vector<std::string> words{PALVEX_CLI};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int pipe[2];
    RunResult run;
    if (::pipe(pipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (sizeLimit > 0) {
            const rlimit limit{sizeLimit, sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN);
        }
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(pipe[1], STDERR_FILENO);
        ::close(pipe[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        run.error.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.code = WEXITSTATUS(status);
    }
    return run;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in `folder`, sorted: a failed write leaves no file of its own.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class HostWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ::testing::TempDir() + std::to_string(getpid()) + "-palvex-write";
        ::mkdir(folder.c_str(), 0755);
        input = folder + "/in.prc";
        const std::string fixture = Contents(std::string(PALVEX_TEST_FIXTURES) + "/prc/brep_analytic.prc");
        std::ofstream(input, std::ios::binary) << fixture;
        // Well past the 100 bytes the limited runs may write.
        ASSERT_GT(Contents(input).size(), 600u);
    }
    void TearDown() override {
        for (const std::string& name : Entries(folder)) {
            std::remove((folder + "/" + name).c_str());
        }
        ::rmdir(folder.c_str());
    }

    std::string folder;
    std::string input;
};

// Full disks (a size limit, /dev/full) and missing folders: exit 1, one line
// naming the cause, and the target (the input itself, in place) as it was.
TEST_F(HostWriteTest, AFailedWriteLeavesTheTargetAsItWasAndSaysWhy) {
    const std::string other = folder + "/earlier.prc";
    std::ofstream(other, std::ios::binary) << "an earlier file\n";
    const struct {
        std::string out;
        rlim_t limit;
        const char* cause;
    } cases[] = {
        {input, 100, "file too large"},
        {other, 100, "file too large"},
        {"/dev/full", 0, "disk full"},
        {folder + "/no-such-folder/out.prc", 0, "no such folder"},
    };
    for (const auto& c : cases) {
        // A device is never read: /dev/full gives zeros without end.
        const bool file = c.out.rfind(folder, 0) == 0;
        const std::vector<std::string> before = Entries(folder);
        const std::string kept = file ? Contents(c.out) : std::string();
        const RunResult run = RunPalvexLimited({input, "--out", c.out}, c.limit);
        EXPECT_EQ(run.code, 1) << c.out << "\n" << run.error;
        EXPECT_NE(run.error.find("palvex: " + c.out + ": cannot write: " + c.cause + "\n"), std::string::npos)
            << c.out << "\n" << run.error;
        if (file) {
            EXPECT_EQ(Contents(c.out), kept) << c.out << " changed";
        }
        EXPECT_EQ(Entries(folder), before) << c.out;
    }
}

// A write that completes replaces the target, the input itself too, and
// through a link the file it names; a device takes the bytes directly.
TEST_F(HostWriteTest, ACompleteWriteReplacesTheTargetOrFillsTheDevice) {
    ::chmod(input.c_str(), 0640);
    const std::vector<std::string> before = Entries(folder);
    const std::string original = Contents(input);
    const RunResult inPlace = RunPalvexLimited({input, "--out", input});
    EXPECT_EQ(inPlace.code, 0) << inPlace.error;
    EXPECT_NE(Contents(input), original) << "the translation writes a file of its own";
    struct stat status {};
    ASSERT_EQ(::stat(input.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << "the replacement keeps the permissions";
    EXPECT_EQ(Entries(folder), before);
    // Through a link, the file it names is replaced and the link stays.
    const std::string link = folder + "/link.prc";
    ASSERT_EQ(::symlink("in.prc", link.c_str()), 0);
    std::ofstream(input, std::ios::binary | std::ios::trunc) << original;
    const RunResult linked = RunPalvexLimited({link, "--out", link});
    EXPECT_EQ(linked.code, 0) << linked.error;
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_NE(Contents(input), original);
    const RunResult device = RunPalvexLimited({input, "--out", "/dev/null"});
    EXPECT_EQ(device.code, 0) << device.error;
    EXPECT_EQ(device.error.find("palvex:"), std::string::npos) << device.error;
}

}  // namespace
