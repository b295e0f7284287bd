#pragma once
// How the host reads and writes a model: every file is read through the
// plug-in framework's read entry (the reader chosen by extension and fast
// check), every file is written through the model file's PRC write.

#include <cstdint>
#include <string>

#include "ReadMessages.h"

class RkModelFile;
struct RkOutputFunctions;

namespace palvex::host {

struct ReadOutcome {
    bool read = false;
    // Why not, when not.
    ReadFacts facts;
};

// Reads `path` into `model` (which should be empty); the callbacks of the
// library's output table run during the read.
ReadOutcome ReadModel(const std::string& path, RkModelFile& model);

// What the host finds about a file that did not read, on top of the load
// code it has: the open's system error (a file that cannot be opened or read
// is code -1002 whatever the reader said), the first bytes and the version
// the header asks for.
void AddFileFacts(const std::string& path, ReadFacts& facts);

// Saves `model` as PRC to `path`, its B-reps compressed at the tolerance
// (millimetres) when it is above 0; 0, or the output status of the write (a
// file that cannot be opened, written, synced or put in place is not 0), with
// the system error in `systemError` when the system gave one (else 0). The
// file is written beside `path` and renamed over it once whole, so that a
// failure leaves `path` as it was; a path naming no regular file (a device,
// a FIFO) is written directly.
std::uint32_t WriteModel(RkModelFile& model, const std::string& path, RkOutputFunctions* callbacks,
                         int& systemError, double compressTolerance = 0.0);

// A system error in the few words a person acts on: "disk full",
// "permission denied", "no such folder", else the system's own words.
std::string SystemErrorWords(int error);

}  // namespace palvex::host
