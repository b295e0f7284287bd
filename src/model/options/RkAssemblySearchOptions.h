#pragma once
// The directories an assembly read searches for its part files, and the cache
// of files found under them.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// One search directory.
class PALVEX_API RkAssemblySearchItem {
public:
    RkAssemblySearchItem() = default;
    RkAssemblySearchItem(const RkAssemblySearchItem&) = default;
    // Shares both texts and copies the flag.
    RkAssemblySearchItem& operator=(const RkAssemblySearchItem&) = default;
    virtual ~RkAssemblySearchItem();

    RkString Directory{u""};
    RkString LogicalName{u""};
    std::uint8_t Recursive = 0;
};

// Destroyed file cache first, then the items (reverse order of the fields).
class PALVEX_API RkAssemblySearchOptions {
public:
    RkAssemblySearchOptions() = default;
    ~RkAssemblySearchOptions() = default;

    // Newest first.
    RkgArray<RkAssemblySearchItem> SearchItems;
    std::uint8_t SearchInOtherDDNAME = 1;
    // File paths, empty until first needed.
    RkgArray<RkString> FileCache;
};

// Registers the folder of `path` (a trailing separator names the folder
// itself, else the last component counts as a file name) at the front of
// `items`, unless an item with equal folder, logical name and switch exists.
// Answers 0.
PALVEX_API std::int32_t AddSearchDirectory(RkgArray<RkAssemblySearchItem>& items, const RkString& path,
                                           const RkString& logicalName, bool recursive);
// Empties `folders`, then lists each item's folder followed, when recursive,
// by its subfolders depth first. Answers 0.
PALVEX_API std::int32_t ExpandSearchDirectories(const RkgArray<RkAssemblySearchItem>& items,
                                                RkgArray<RkString>& folders);
// `found` = the path when it exists, else the first folder/name[.extension]
// that exists under the items (subfolders of recursive items included): 0.
// -1, `found` unchanged, for an empty path or a file found nowhere.
PALVEX_API std::int32_t FindFileInSearchDirectories(const RkgArray<RkAssemblySearchItem>& items,
                                                    const RkString& path, RkString& found);
// Appends every cached file whose path contains `text` (any case unless
// `caseSensitive`). The cache is built on the first call that finds files
// and never refreshed. Answers 0.
PALVEX_API std::int32_t FindFilesInSearchDirectories(RkAssemblySearchOptions& options, const RkString& text,
                                                     RkgArray<RkString>& files, bool caseSensitive);
// The search-directory lines of the read log.
PALVEX_API void PrintSearchOptions(const RkAssemblySearchOptions& options, bool showSpecificOptions,
                                   bool showDirectories);
PALVEX_API void PrintSearchItem(const RkAssemblySearchItem& item, bool directory, bool logicalName, bool recursive);

namespace palvex::detail {

// Equal when both share one text, or both are present and equal unit by
// unit; an absent text equals nothing.
PALVEX_API bool SameRkText(const RkString& a, const RkString& b) noexcept;

// Appends folder/entry for each entry but "." and "..", to `folders` when it
// is a folder, else to `files`, sorted by name (byte order). A folder that
// cannot be listed adds nothing.
PALVEX_API void ListDirectory(const RkString& folder, RkgArray<RkString>& files, RkgArray<RkString>& folders);
// Appends the subfolders of `folder`, depth first, parent before children.
// Recursive walks enter no folder twice, so directory link loops end.
PALVEX_API void CollectSubfolders(const RkString& folder, RkgArray<RkString>& subfolders, bool recursive);
// Appends the files of `folder` and, when recursive, of its subfolders.
PALVEX_API void CollectFilesInTree(const RkString& folder, RkgArray<RkString>& files, bool recursive);
// Whether folder/name[.extension] exists (no dot for an empty extension:
// "name." names another file); `candidate` receives the path tried. An empty
// folder holds nothing.
PALVEX_API bool ExistsInFolder(const RkString& folder, const RkString& name, const RkString& extension,
                               RkString& candidate);

}  // namespace palvex::detail
