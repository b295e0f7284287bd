#pragma once
// The one line the host prints for a file it could not read, from the facts
// the read gave: the load code and the failure the read log brought back,
// and what the host saw of the file itself (the system error of its open, the
// first bytes, the version). A missing fact drops its words, never the line.

#include <cstdint>
#include <optional>
#include <string>

#include "model/logs/RkReadFailure.h"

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
    // Where and why the read stopped, as the read log brought it back.
    RkReadFailure failure;
};

// "palvex: FILE: <what went wrong>", without the line end.
std::string ReadFailureLine(const std::string& file, const ReadFacts& facts);

}  // namespace palvex::host
