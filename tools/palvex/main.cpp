// The command-line host, built on the installed interface only: reads PRC
// files through the read entry and prints their product trees; translates a
// PRC file to PRC through the in-memory model, its B-reps compressed on
// request, and holds the file written to the tree of the file read; or
// tessellates the B-rep models of a PRC file, and with --out saves the model
// with each tessellation beside its exact B-rep; or, with --demo, saves its
// demonstration model (the cube and the cylinder), its B-reps compressed on
// request, reads it back and prints its tree and its tessellation. The tree
// and the tessellation figures go to standard output; progress and errors go
// to standard error, a usage error as one line.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BrepTessellation.h"
#include "DemoModel.h"
#include "HostRead.h"
#include "ModelTreePrinter.h"
#include "Progress.h"
#include "base/RkString.h"
#include "base/output/RkOutputFunctions.h"
#include "base/runtime/LibraryVersion.h"
#include "geometry/RkBrepModel.h"
#include "model/RkModelFile.h"
#include "session/RkStepSession.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "topology/RkBrepData.h"

namespace {

using palvex::host::ProgressObserver;

constexpr const char* kUsage =
    "usage: palvex [--verbose] IN.prc            read a PRC file and print its tree\n"
    "       palvex [--verbose] [--compress TOL] IN.prc --out OUT.prc\n"
    "                                            read IN.prc, write the model read as OUT.prc (its B-reps\n"
    "                                            compressed within TOL millimetres with --compress), read\n"
    "                                            that and print its tree, which must equal IN.prc's\n"
    "       palvex [--verbose] --tessellate IN.prc\n"
    "                                            read a PRC file and tessellate each of its B-rep models:\n"
    "                                            faces tessellated and failed, triangles, chord height,\n"
    "                                            largest distance of a vertex and of a centroid from the\n"
    "                                            exact surface; a file without B-rep model prints one\n"
    "                                            line saying what it holds instead\n"
    "       palvex [--verbose] --tessellate IN.prc --out OUT.prc\n"
    "                                            tessellate as above, then write the model as OUT.prc with\n"
    "                                            each B-rep model's tessellation beside its exact B-rep, and\n"
    "                                            read that back: every B-rep model must come back with both\n"
    "       palvex [--verbose] --demo [--out FILE]\n"
    "                                            save the cube-and-cylinder model as PRC, read it back,\n"
    "                                            print its tree and tessellate its B-rep models\n"
    "       palvex [--verbose] --demo --compress TOL [--out FILE]\n"
    "                                            save the cube-and-cylinder model with its B-reps\n"
    "                                            compressed within TOL millimetres, read it back and\n"
    "                                            print its tree\n"
    "       palvex --version                     print the library version\n"
    "       palvex --help | -h                   print this text\n"
    "A file written is put in place only once whole: a failed write leaves what was there as it was.\n"
    "Progress shows on standard error when it is a terminal, one line per phase redrawn in place;\n"
    "--verbose prints every progress callback instead.\n"
    "Exit codes: 0 success, 1 a read, write or tessellation failed, 2 usage.\n";

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// A tolerance in millimetres: a whole positive finite number, nothing before
// or after it.
bool ParseTolerance(const char* text, double& out) {
    if (*text == '\0' || std::isspace(static_cast<unsigned char>(*text)) != 0) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !(value > 0.0) || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// A usage error: one line naming what was wrong, not the whole usage, which
// would bury it.
int UsageError(const std::string& what) {
    std::fprintf(stderr, "palvex: %s (see palvex --help)\n", what.c_str());
    return kUsageError;
}

int Usage(std::FILE* out, int code) {
    std::fputs(kUsage, out);
    return code;
}

void Fail(ProgressObserver& progress, const std::string& line) {
    progress.Finish();
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string TreeText(RkModelFile& model) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* const out = open_memstream(&buffer, &size);
    if (out == nullptr) {
        return {};
    }
    palvex::host::PrintModelTree(model, out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// False for a device or a FIFO, which does not give back what it took: the
// tree printed is then the one written.
bool GivesBack(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

// Reads `path` through the read entry into `model`; false after saying why.
bool Read(const std::string& path, RkModelFile& model, ProgressObserver& progress) {
    progress.Note("reading \"" + path + "\"");
    SetOutputFunctions(progress.Table());
    const palvex::host::ReadOutcome outcome = palvex::host::ReadModel(path, model);
    progress.Finish();
    if (!outcome.read) {
        Fail(progress, palvex::host::ReadFailureLine(path, outcome.facts));
    }
    return outcome.read;
}

bool Write(RkModelFile& model, const std::string& path, ProgressObserver& progress, double compress = 0.0) {
    const std::string name = palvex::host::Printable(palvex::host::Utf8(RkString(model.ModelName())));
    progress.Note("saving model \"" + name + "\" as \"" + path + "\"");
    int systemError = 0;
    const std::uint32_t status = palvex::host::WriteModel(model, path, progress.Table(), systemError, compress);
    progress.Finish();
    if (status != 0) {
        Fail(progress, "palvex: " + path + ": cannot write: " +
                           (systemError != 0 ? palvex::host::SystemErrorWords(systemError)
                                             : "output status " + std::to_string(status)));
        return false;
    }
    return true;
}

// The figures of every B-rep model of the model, or the line saying there is
// none; false after saying why.
bool Tessellate(const std::string& path, RkModelFile& model, ProgressObserver& progress, bool keep = false) {
    if (palvex::host::PrintBrepTessellations(model, stdout, keep)) {
        return true;
    }
    std::fflush(stdout);
    Fail(progress, "palvex: " + path + ": a B-rep model did not tessellate whole");
    return false;
}

int ReadAndPrint(const std::string& path, ProgressObserver& progress, bool tessellate = false) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    if (!Read(path, *model, progress)) {
        return kFailed;
    }
    std::fputs(TreeText(*model).c_str(), stdout);
    if (tessellate && !Tessellate(path, *model, progress)) {
        return kFailed;
    }
    return 0;
}

int ReadAndTessellate(const std::string& path, ProgressObserver& progress) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    if (!Read(path, *model, progress)) {
        return kFailed;
    }
    return Tessellate(path, *model, progress) ? 0 : kFailed;
}

// What a B-rep model holds: its faces, and the triangles of the
// tessellation it keeps (-1 without one).
struct BrepHeld {
    std::uint32_t faces = 0;
    long long triangles = -1;
    bool operator==(const BrepHeld&) const = default;
};

std::vector<BrepHeld> HeldByBrepModels(RkModelFile& model) {
    std::vector<BrepHeld> held;
    palvex::host::ForEachBrepModel(model, [&held](RkBrepModel& brep) {
        BrepHeld one;
        one.faces = brep.GetBrepData() != nullptr ? brep.GetBrepData()->FaceCount() : 0;
        if (const RkBaseTessData* mesh = brep.BaseTessData(); mesh != nullptr) {
            one.triangles = mesh->GetNumberOfTriangles();
        } else if (const RkAnyTessData* stored = brep.GetStoredTessellation().GetPointer(); stored != nullptr) {
            one.triangles = stored->GetNumberOfTriangles();
        }
        held.push_back(one);
    });
    return held;
}

// IN's B-rep models tessellated, their figures printed, and the model with
// each tessellation written as OUT; OUT must read back with every B-rep
// model's exact faces and its tessellation's triangles.
int TessellateAndSave(const std::string& in, const std::string& out, ProgressObserver& progress) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    if (!Read(in, *model, progress)) {
        return kFailed;
    }
    // A model that did not tessellate whole is not saved as if it had.
    if (!Tessellate(in, *model, progress, true)) {
        return kFailed;
    }
    const std::vector<BrepHeld> written = HeldByBrepModels(*model);
    if (!Write(*model, out, progress)) {
        return kFailed;
    }
    if (!GivesBack(out)) {
        return 0;
    }
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    if (!Read(out, *back, progress)) {
        return kFailed;
    }
    if (HeldByBrepModels(*back) != written) {
        Fail(progress, "palvex: " + out + ": reads back without the B-rep models and tessellations written");
        return kFailed;
    }
    return 0;
}

// IN to OUT through the in-memory model, its B-reps compressed within
// `compress` when it is above 0; OUT must read back to IN's tree.
int Translate(const std::string& in, const std::string& out, ProgressObserver& progress, double compress) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    if (!Read(in, *model, progress)) {
        return kFailed;
    }
    const std::string inTree = TreeText(*model);
    if (!Write(*model, out, progress, compress)) {
        return kFailed;
    }
    if (!GivesBack(out)) {
        std::fputs(inTree.c_str(), stdout);
        return 0;
    }
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    if (!Read(out, *back, progress)) {
        return kFailed;
    }
    const std::string outTree = TreeText(*back);
    std::fputs(outTree.c_str(), stdout);
    if (outTree != inTree) {
        Fail(progress, "palvex: " + out + ": reads back to a tree other than " + in + "'s");
        return kFailed;
    }
    return 0;
}

// The demonstration: the model saved (its B-reps compressed within
// `compress` when it is above 0) and read back; its tree, and without
// compression its tessellation figures, printed.
int Demo(const char* out, ProgressObserver& progress, double compress) {
    std::string path;
    if (out != nullptr) {
        path = out;
    } else {
        const char* folder = std::getenv("TMPDIR");
        path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/palvex-XXXXXX.prc";
        const int fd = mkstemps(path.data(), 4);
        if (fd < 0) {
            Fail(progress, "palvex: " + path + ": cannot create a temporary file");
            return kFailed;
        }
        close(fd);
    }
    int code = kFailed;
    RkgCountedPtr<RkModelFile> model = palvex::host::BuildCubeAndCylinder();
    if (model.IsNull()) {
        Fail(progress, "palvex: the demonstration model could not be built");
    } else if (Write(*model, path, progress, compress)) {
        if (GivesBack(path)) {
            code = ReadAndPrint(path, progress, compress <= 0.0);
        } else {
            std::fputs(TreeText(*model).c_str(), stdout);
            code = compress > 0.0 || Tessellate(path, *model, progress) ? 0 : kFailed;
        }
    }
    if (out == nullptr) {
        std::remove(path.c_str());
    }
    return code;
}

// What the command line asks for.
struct Request {
    bool demo = false;
    bool tessellate = false;
    bool version = false;
    bool verbose = false;
    const char* input = nullptr;
    const char* out = nullptr;
    double compress = 0.0;
};

// Reads the command line into `request`: -1 when it holds a run to do, else
// the exit code, after the usage or the one line saying what was wrong.
int ParseArguments(int argc, char** argv, Request& request) {
    if (argc < 2) {
        return Usage(stderr, kUsageError);
    }
    // Each option once: a repeat is more likely a slip than a wish.
    std::string error;
    const auto once = [&error](bool& given, const char* name) {
        if (given) {
            error = std::string(name) + " given twice";
        }
        given = true;
        return error.empty();
    };
    bool outGiven = false, compressGiven = false;
    for (int i = 1; i < argc && error.empty(); ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            return Usage(stdout, 0);
        } else if (arg == "--version") {
            once(request.version, "--version");
        } else if (arg == "--verbose") {
            once(request.verbose, "--verbose");
        } else if (arg == "--demo") {
            once(request.demo, "--demo");
        } else if (arg == "--tessellate") {
            once(request.tessellate, "--tessellate");
        } else if (arg == "--out" && once(outGiven, "--out")) {
            // A value that looks like an option is taken for one left out.
            if (value == nullptr || *value == '\0' || *value == '-') {
                error = "--out needs a file name";
                if (value != nullptr && *value != '\0') {
                    error += ", not '" + std::string(value) + "'";
                }
            } else {
                request.out = value;
                ++i;
            }
        } else if (arg == "--compress" && once(compressGiven, "--compress")) {
            if (value == nullptr) {
                error = "--compress needs a positive tolerance in millimetres";
            } else if (!ParseTolerance(value, request.compress)) {
                error = "--compress needs a positive tolerance in millimetres, not '" + std::string(value) + "'";
            } else {
                ++i;
            }
        } else if (!error.empty()) {
            // A repeat, said by `once`.
        } else if (arg.empty()) {
            error = "an empty argument is no file name";
        } else if (arg[0] == '-') {
            error = "unknown option '" + arg + "'";
        } else if (request.input != nullptr) {
            error = "one input file only, not both '" + std::string(request.input) + "' and '" + arg + "'";
        } else {
            request.input = argv[i];
        }
    }
    if (!error.empty()) {
        return UsageError(error);
    }
    // The options each mode refuses, in the order they are checked.
    const std::string input = request.input != nullptr ? "the input file '" + std::string(request.input) + "'" : "";
    const struct {
        bool mode;
        const char* name;
        bool other;
        std::string otherName;
    } conflicts[] = {
        {request.version, "--version", request.demo, "--demo"},
        {request.version, "--version", request.tessellate, "--tessellate"},
        {request.version, "--version", outGiven, "--out"},
        {request.version, "--version", compressGiven, "--compress"},
        {request.version, "--version", request.verbose, "--verbose"},
        {request.version, "--version", request.input != nullptr, input},
        {request.demo, "--demo", request.tessellate, "--tessellate"},
        {request.demo, "--demo", request.input != nullptr, input},
        {request.tessellate, "--tessellate", compressGiven, "--compress"},
    };
    for (const auto& conflict : conflicts) {
        if (conflict.mode && conflict.other) {
            return UsageError(std::string(conflict.name) + " and " + conflict.otherName + " do not go together");
        }
    }
    if (request.version || request.demo) {
        return -1;
    }
    if (request.input == nullptr) {
        if (request.tessellate) {
            return UsageError("--tessellate needs an input file");
        }
        if (compressGiven) {
            return UsageError("--compress needs an input file and --out, or --demo");
        }
        if (outGiven) {
            return UsageError("--out needs an input file, or --demo");
        }
        return UsageError("no input file");
    }
    // Compression is of the file written: without one it would be lost.
    if (compressGiven && !outGiven) {
        return UsageError("--compress with an input file needs --out");
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    Request request;
    if (const int code = ParseArguments(argc, argv, request); code >= 0) {
        return code;
    }
    if (request.version) {
        std::printf("palvex %s\n", palvex::LibraryVersion());
        std::fflush(stdout);
        return 0;
    }
    // The session's tables take the graphics of every model built or read.
    StartSession(0, nullptr);
    int code = 0;
    {
        ProgressObserver progress(palvex::host::ChooseProgressMode(request.verbose, isatty(STDERR_FILENO) == 1),
                                  stderr);
        if (request.demo) {
            code = Demo(request.out, progress, request.compress);
        } else if (request.tessellate) {
            code = request.out != nullptr ? TessellateAndSave(request.input, request.out, progress)
                                          : ReadAndTessellate(request.input, progress);
        } else if (request.out == nullptr) {
            code = ReadAndPrint(request.input, progress);
        } else {
            code = Translate(request.input, request.out, progress, request.compress);
        }
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
    }
    EndSession();
    std::fflush(stdout);
    return code;
}
