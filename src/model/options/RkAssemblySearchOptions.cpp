/*
 * Keeps the list of folders an assembly read searches and finds part files under them. One path
 * looks up a single file by probing the disk on each call, item by item, and stops at the first
 * hit. The other matches a text against a cache of file paths, which is filled from the same items
 * when it is found empty. Both rest on the same directory listing and on walks that remember the
 * folders they entered, by device and inode, so link loops end.
 */
#include "model/options/RkAssemblySearchOptions.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/runtime/RkModule.h"
#include "model/logs/LogLines.h"

namespace {

using palvex::detail::LogArgument;
using palvex::detail::LogText;
using palvex::detail::PrintLogLine;
using palvex::detail::PrintLogNewline;

constexpr RkWChar kSeparator[] = u"/";

// The narrow copy is owned here and freed on return; a null result becomes an empty string.
std::string Utf8(const RkString& text) {
    const std::unique_ptr<char[]> bytes(RkStringToNarrow(text));
    return bytes == nullptr ? std::string() : std::string(bytes.get());
}

RkString FromUtf8(const std::string& text) {
    RkString result;
    Utf8ToRkString(text.c_str(), result);
    return result;
}

// Success of stat is the only test, so a folder counts as existing just as a file does, and a link
// whose target is gone does not.
bool Exists(const RkString& path) {
    struct stat status {};
    return !path.IsEmpty() && stat(Utf8(path).c_str(), &status) == 0;
}

// The separator is added even when the folder already ends in one: "/a/" and "b" give "/a//b",
// which POSIX resolves like "/a/b". Code that compares such paths as text sees them as different.
RkString Joined(const RkString& folder, const RkString& name) {
    RkString path = folder;
    path.Append(1, kSeparator);
    path.Append(name.GetLength(), LogArgument(name));
    return path;
}

// The folders a recursive walk has entered, by device and inode.
using VisitedFolders = std::set<std::pair<dev_t, ino_t>>;

// False when the folder was entered before (or cannot be examined).
bool Enter(const RkString& folder, VisitedFolders& visited) {
    // stat follows links, so a link to a folder yields the identity of its target, and a second
    // route to the same folder is recognised whatever its path looks like.
    struct stat status {};
    if (stat(Utf8(folder).c_str(), &status) != 0) {
        return false;
    }
    return visited.emplace(status.st_dev, status.st_ino).second;
}

void CollectSubfoldersFrom(const RkString& folder, RkgArray<RkString>& subfolders, bool recursive,
                           VisitedFolders& visited) {
    RkgArray<RkString> files;
    RkgArray<RkString> folders;
    palvex::detail::ListDirectory(folder, files, folders);
    for (std::uint32_t i = 0; i < folders.size; ++i) {
        const RkString& subfolder = folders[static_cast<std::int32_t>(i)];
        // Without recursion there is no loop to break, so the visited set is not consulted and
        // each direct subfolder is listed, even two links to one target.
        if (recursive && !Enter(subfolder, visited)) {
            continue;
        }
        // Appending before descending is what puts a parent ahead of its children.
        subfolders.Append(subfolder);
        if (recursive) {
            CollectSubfoldersFrom(subfolder, subfolders, true, visited);
        }
    }
}

void CollectFilesFrom(const RkString& folder, RkgArray<RkString>& out, bool recursive, VisitedFolders& visited) {
    RkgArray<RkString> folders;
    // Files go straight into the result while folders stay local, so the files of a folder come
    // before those of its subfolders.
    palvex::detail::ListDirectory(folder, out, folders);
    if (!recursive) {
        return;
    }
    for (std::uint32_t i = 0; i < folders.size; ++i) {
        const RkString& subfolder = folders[static_cast<std::int32_t>(i)];
        if (Enter(subfolder, visited)) {
            CollectFilesFrom(subfolder, out, true, visited);
        }
    }
}

// Whether a recursive item other than `item` already covers its folder: the
// other folder is shorter and a prefix of this one ending at a separator.
bool IsCovered(const RkgArray<RkAssemblySearchItem>& items, std::uint32_t index) {
    const std::u16string_view folder(LogArgument(items[static_cast<std::int32_t>(index)].Directory));
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const RkAssemblySearchItem& other = items[static_cast<std::int32_t>(i)];
        const std::u16string_view prefix(LogArgument(other.Directory));
        // The length test drops equal folders as well, so two items with the same folder never
        // cover each other and neither gets lost. It also keeps folder[prefix.size()] below within
        // range.
        if (i == index || other.Recursive == 0 || prefix.empty() || prefix.size() >= folder.size() ||
            folder.substr(0, prefix.size()) != prefix) {
            continue;
        }
        // A plain prefix is not enough: "/a" covers "/a/b", where the next character is a
        // separator, but not "/ab". A prefix that itself ends in a separator, such as "/", needs
        // no further check.
        if (prefix.back() == u'/' || folder[prefix.size()] == u'/') {
            return true;
        }
    }
    return false;
}

void BuildFileCache(RkAssemblySearchOptions& options) {
    const RkgArray<RkAssemblySearchItem>& items = options.SearchItems;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // A covered folder is reached through the walk of the wider item, so walking it again
        // would put its files in the cache twice.
        if (IsCovered(items, i)) {
            continue;
        }
        const RkAssemblySearchItem& item = items[static_cast<std::int32_t>(i)];
        VisitedFolders visited;
        // The starting folder is entered first, so a link below that leads back to it is not
        // walked again. The set is new for each item and does not carry over to the next.
        Enter(item.Directory, visited);
        CollectFilesFrom(item.Directory, options.FileCache, item.Recursive != 0, visited);
    }
}

}  // namespace

namespace palvex::detail {

bool SameRkText(const RkString& a, const RkString& b) noexcept {
    return a.GetText() != nullptr && b.GetText() != nullptr && a.Compare(b.GetText()) == 0;
}

void ListDirectory(const RkString& folder, RkgArray<RkString>& files, RkgArray<RkString>& folders) {
    const std::string path = Utf8(folder);
    // The deleter closes the directory on every way out, exceptions included, and is not run for a
    // null handle.
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(path.c_str()), &closedir);
    if (directory == nullptr) {
        return;
    }
    // The names are copied because a later readdir call may overwrite the entry. Sorting them
    // gives a stable result, as readdir promises no order.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory.get())) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat status {};
        const std::string entryPath = path + "/" + name;
        // An entry that stat cannot examine, such as a dangling link, is treated as a file.
        const bool isFolder = stat(entryPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        (isFolder ? folders : files).Append(Joined(folder, FromUtf8(name)));
    }
}

void CollectSubfolders(const RkString& folder, RkgArray<RkString>& subfolders, bool recursive) {
    VisitedFolders visited;
    Enter(folder, visited);
    CollectSubfoldersFrom(folder, subfolders, recursive, visited);
}

void CollectFilesInTree(const RkString& folder, RkgArray<RkString>& files, bool recursive) {
    VisitedFolders visited;
    Enter(folder, visited);
    CollectFilesFrom(folder, files, recursive, visited);
}

// The candidate is written even when the answer is false, so callers must copy it to their result
// only on true.
bool ExistsInFolder(const RkString& folder, const RkString& name, const RkString& extension, RkString& candidate) {
    candidate = Joined(folder, name);
    if (!extension.IsEmpty()) {
        candidate.Append(1, u".");
        candidate.Append(extension.GetLength(), extension.GetText());
    }
    // An item without a folder (a bare name or an empty path was added)
    // would make "/name": it never sends the search to the root folder.
    return !folder.IsEmpty() && Exists(candidate);
}

}  // namespace palvex::detail

RkAssemblySearchItem::~RkAssemblySearchItem() = default;

std::int32_t AddSearchDirectory(RkgArray<RkAssemblySearchItem>& items, const RkString& path,
                                const RkString& logicalName, bool recursive) {
    // The buffer is filled with NULs, and reading it back through c_str takes only the text before
    // the first one.
    std::u16string folder(RkMaxPath, u'\0');
    SplitFilePath(path.GetText(), folder.data(), nullptr, nullptr);
    RkAssemblySearchItem item;
    item.Directory = folder.c_str();
    item.LogicalName = logicalName;
    item.Recursive = recursive ? 1 : 0;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const RkAssemblySearchItem& existing = items[static_cast<std::int32_t>(i)];
        if (palvex::detail::SameRkText(existing.Directory, item.Directory) &&
            palvex::detail::SameRkText(existing.LogicalName, item.LogicalName) &&
            existing.Recursive == item.Recursive) {
            return 0;
        }
    }
    // Inserting at the front makes the newest item the first one searched, so its files win over
    // files of the same name under older items.
    items.InsertAt(0, item);
    return 0;
}

// Overlapping items are not merged: a recursive "/a" followed by an item "/a/b" can list "/a/b"
// twice.
std::int32_t ExpandSearchDirectories(const RkgArray<RkAssemblySearchItem>& items, RkgArray<RkString>& folders) {
    folders.Clear();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const RkAssemblySearchItem& item = items[static_cast<std::int32_t>(i)];
        folders.Append(item.Directory);
        if (item.Recursive != 0) {
            palvex::detail::CollectSubfolders(item.Directory, folders, true);
        }
    }
    return 0;
}

std::int32_t FindFileInSearchDirectories(const RkgArray<RkAssemblySearchItem>& items, const RkString& path,
                                         RkString& found) {
    if (path.IsEmpty()) {
        return -1;
    }
    // A path that exists as given wins over the search directories. Past this point its folder
    // part is dropped and only name and extension are looked for.
    if (Exists(path)) {
        found = path;
        return 0;
    }
    std::u16string name(RkMaxPath, u'\0');
    std::u16string extension(RkMaxPath, u'\0');
    if (!SplitFilePath(path.GetText(), nullptr, name.data(), extension.data())) {
        return -1;
    }
    const RkString fileName(name.c_str());
    const RkString fileExtension(extension.c_str());
    RkString candidate;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const RkAssemblySearchItem& item = items[static_cast<std::int32_t>(i)];
        if (palvex::detail::ExistsInFolder(item.Directory, fileName, fileExtension, candidate)) {
            found = candidate;
            return 0;
        }
        if (item.Recursive == 0) {
            continue;
        }
        // The subfolders are read from disk on each call, not taken from the file cache, so files
        // added since then are seen. The whole tree of one item is tried before the next item.
        RkgArray<RkString> subfolders;
        palvex::detail::CollectSubfolders(item.Directory, subfolders, true);
        for (std::uint32_t k = 0; k < subfolders.size; ++k) {
            if (palvex::detail::ExistsInFolder(subfolders[static_cast<std::int32_t>(k)], fileName, fileExtension,
                                               candidate)) {
                found = candidate;
                return 0;
            }
        }
    }
    return -1;
}

std::int32_t FindFilesInSearchDirectories(RkAssemblySearchOptions& options, const RkString& text,
                                          RkgArray<RkString>& files, bool caseSensitive) {
    // An empty cache is the only sign of not being built, so when the walk finds nothing it is
    // repeated on the next call.
    if (options.FileCache.size == 0) {
        BuildFileCache(options);
    }
    RkString searched(LogArgument(text));
    if (!caseSensitive) {
        searched.MakeUpper();
    }
    const std::u16string_view needle(LogArgument(searched));
    for (std::uint32_t i = 0; i < options.FileCache.size; ++i) {
        const RkString& cached = options.FileCache[static_cast<std::int32_t>(i)];
        // Upper case is applied to a copy, so the path appended below keeps its real spelling.
        RkString compared(LogArgument(cached));
        if (!caseSensitive) {
            compared.MakeUpper();
        }
        // The whole path is searched, folders included: "bolt" also finds "/bolts/nut.prt". An
        // empty needle matches every cached file.
        if (std::u16string_view(LogArgument(compared)).find(needle) != std::u16string_view::npos) {
            files.Append(cached);
        }
    }
    return 0;
}

void PrintSearchOptions(const RkAssemblySearchOptions& options, bool showSpecificOptions, bool showDirectories) {
    if (showDirectories && options.SearchItems.size != 0) {
        PrintLogNewline();
        PrintLogLine(u"STEP:1132", u"Search directories\n");
        for (std::uint32_t i = 0; i < options.SearchItems.size; ++i) {
            // The switch for the specific section also decides whether each item shows its logical
            // name.
            PrintSearchItem(options.SearchItems[static_cast<std::int32_t>(i)], true, showSpecificOptions, true);
            PrintLogNewline();
        }
    }
    if (showSpecificOptions) {
        PrintLogNewline();
        palvex::detail::PrintSectionHeader(LogText(u"STEP:1040", u"Specific assembly read options"));
        PrintLogNewline();
        PrintLogLine(u"STEP:1141", u"Search in other DDNAME        : %s\n",
                     palvex::detail::YesNoText(options.SearchInOtherDDNAME != 0));
    }
}

void PrintSearchItem(const RkAssemblySearchItem& item, bool directory, bool logicalName, bool recursive) {
    if (directory) {
        PrintLogLine(u"STEP:1133", u"Directory                     : %s\n", LogArgument(item.Directory));
    }
    if (logicalName) {
        // An item without a logical name still gets its line, with the catalogue's "N/A" text as
        // the value.
        const RkWChar* const name = item.LogicalName.IsEmpty() ? LogText(u"STEP:1998", u"N/A")
                                                                : LogArgument(item.LogicalName);
        PrintLogLine(u"STEP:1142", u"Logical name                  : %s\n", name);
    }
    if (recursive) {
        PrintLogLine(u"STEP:1134", u"Recursive search              : %s\n",
                     palvex::detail::YesNoText(item.Recursive != 0));
    }
}
