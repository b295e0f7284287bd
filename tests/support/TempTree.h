#pragma once
// A temporary folder tree for tests that touch files: made under /tmp,
// removed with everything in it when the tree goes.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace palvex::test {

class TempTree {
public:
    TempTree() {
        std::string pattern = "/tmp/palvex-tree-XXXXXX";
        root = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempTree() {
        std::error_code ignored;
        if (!root.empty()) {
            std::filesystem::remove_all(root, ignored);
        }
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    bool IsValid() const { return !root.empty(); }
    // root + "/" + relative, or the root for "".
    std::string Path(const std::string& relative = {}) const {
        return relative.empty() ? root : root + "/" + relative;
    }
    void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
    // Writes `text` to the file, making its folders first.
    std::string WriteFile(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = Path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    // A symbolic link at `relative` to the absolute `target`.
    void Link(const std::string& relative, const std::string& target) const {
        std::filesystem::create_directory_symlink(target, Path(relative));
    }

private:
    std::string root;
};

}  // namespace palvex::test
