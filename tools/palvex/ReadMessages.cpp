/*
 * Words the reason a file could not be read, choosing by load code. Three codes are explained from
 * what the host saw of the file; the others take the reader's own failure text, then fall back to
 * general words or the bare status.
 */
#include "ReadMessages.h"

#include <cstdio>
#include <cstring>

#include "ModelTreePrinter.h"

namespace palvex::host {
namespace {

constexpr std::int32_t kSystemError = -1002;
constexpr std::int32_t kWrongType = -1003;
constexpr std::int32_t kBadContent = -1006;
constexpr std::int32_t kVersionNotSupported = -1007;

std::string CannotOpen(const ReadFacts& facts) {
    if (facts.systemError == 0) {
        return "cannot open";
    }
    return std::string("cannot open: ") + std::strerror(facts.systemError);
}

// No value means the bytes are unknown, an empty string that the file held none. Bytes "%PD" give
// "(starts with 25 50 44)".
std::string NotPrc(const ReadFacts& facts) {
    if (!facts.firstBytes) {
        return "not a PRC file";
    }
    if (facts.firstBytes->empty()) {
        return "not a PRC file (empty)";
    }
    std::string text = "not a PRC file (starts with";
    for (const char byte : *facts.firstBytes) {
        // Room for a space, two digits and the terminator; without the unsigned cast a byte such
        // as 0xff could widen to more digits.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(byte));
        text += hex;
    }
    return text + ")";
}

// Version 12 with newest 10 gives "PRC version 12 needs a newer reader (this one reads up to 10)";
// a newest version of 0 drops the bracket.
std::string TooNew(const ReadFacts& facts) {
    std::string text = "PRC version";
    if (facts.version) {
        text += ' ';
        text += std::to_string(*facts.version);
    }
    text += " needs a newer reader";
    if (facts.newestVersion != 0) {
        text += " (this one reads up to ";
        text += std::to_string(facts.newestVersion);
        text += ')';
    }
    return text;
}

std::string What(const ReadFacts& facts) {
    switch (facts.code) {
        case kSystemError: return CannotOpen(facts);
        case kWrongType: return NotPrc(facts);
        case kVersionNotSupported: return TooNew(facts);
        default: break;
    }
    // The reader's own account of where it stopped says most.
    const std::string failure = Utf8(ReadFailureText(facts.failure));
    if (!failure.empty()) {
        return failure;
    }
    if (facts.code == kBadContent) {
        return "damaged";
    }
    // A code of 0 names no error, so it is not shown as a status.
    if (facts.code == 0) {
        return "cannot be read";
    }
    return "cannot be read (status " + std::to_string(facts.code) + ")";
}

}  // namespace

std::string ReadFailureLine(const std::string& file, const ReadFacts& facts) {
    return "palvex: " + file + ": " + What(facts);
}

}  // namespace palvex::host
