// Runs a fuzz entry function over files and folders of inputs without
// libFuzzer: the ordinary build's replay of every committed corpus input.
// With --seeds-pass-header first, it runs the target's seed check instead
// over the .prc files of the folders (but *_cut.prc, cut short on purpose):
// every one must get past the header.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Defined by the whole-file targets only.
extern "C" int PalvexFuzzSeedPassesHeader(const std::uint8_t* data, std::size_t size) __attribute__((weak));

namespace {

bool Load(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int Replay(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    if (!Load(file, bytes)) {
        return 1;
    }
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

int CheckSeed(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    if (!Load(file, bytes)) {
        return 1;
    }
    if (PalvexFuzzSeedPassesHeader(bytes.data(), bytes.size()) == 0) {
        std::fprintf(stderr, "seed %s stops at the header\n", file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int failures = 0;
    std::size_t count = 0;
    int first = 1;
    const bool seedCheck = argc > 1 && std::string(argv[1]) == "--seeds-pass-header";
    if (seedCheck) {
        if (PalvexFuzzSeedPassesHeader == nullptr) {
            std::fprintf(stderr, "replay: this target has no seed check\n");
            return 1;
        }
        first = 2;
    }
    for (int i = first; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(root)) {
            for (const auto& entry : std::filesystem::directory_iterator(root)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(root);
        }
        for (const auto& file : files) {
            if (seedCheck) {
                // A copy cut short on purpose is a damaged input, not a
                // real file.
                if (file.extension() != ".prc" || file.stem().string().ends_with("_cut")) {
                    continue;
                }
                failures += CheckSeed(file);
            } else {
                failures += Replay(file);
            }
            ++count;
        }
    }
    if (seedCheck) {
        std::printf("checked %zu seeds\n", count);
    } else {
        std::printf("replayed %zu inputs\n", count);
    }
    return failures == 0 && count > 0 ? 0 : 1;
}
