#pragma once
// The one line the host prints for a file it could not read, from the facts
// the read gave: the load code, the system error of the open, the first
// bytes and the version of the file, and what the reader reported about the
// place of the damage. A missing fact drops its words, never the line.

#include <cstdint>
#include <optional>
#include <string>

namespace palvex::host {

struct ReadFacts {
    // The load code: -1002 cannot open, -1003 not a PRC file, -1006 damaged,
    // -1007 version too new; any other value cannot be read.
    std::int32_t code = 0;
    // errno of the failed open; 0 unknown.
    int systemError = 0;
    // The first bytes of the file, at most three (empty for an empty file).
    std::optional<std::string> firstBytes;
    // The version the file asks its reader for.
    std::optional<std::uint32_t> version;
    // The newest version this reader reads.
    std::uint32_t newestVersion = 0;
    // Where the read stopped, when the reader says.
    std::optional<std::string> section;
    std::optional<std::uint32_t> entityType;
    // The published name of entityType ("PRC_TYPE_TESS_3D").
    std::optional<std::string> entityName;
    std::optional<std::uint64_t> bit;
    std::optional<std::string> reason;
    // The entity is valid but this version has no reader for it.
    bool notReadYet = false;
};

// "palvex: FILE: <what went wrong>", without the line end.
std::string ReadFailureLine(const std::string& file, const ReadFacts& facts);

}  // namespace palvex::host
