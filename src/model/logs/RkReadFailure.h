#pragma once
// Where and why a read stopped: the status record of a load fills it, and the
// read log carries it back to whoever asked for the read.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

// The PRC sections a read goes through, in file order.
enum class RkReadSection : std::uint8_t {
    kNone = 0,
    kHeader,
    kGlobals,
    kTree,
    kTessellation,
    kGeometry,
    kExtraGeometry,
    kModelFile,
};
// "header", "globals", "tree", "tessellation", "geometry", "extra geometry",
// "model file"; "" for kNone.
PALVEX_API const char* ReadSectionName(RkReadSection section);

// Where and why a read stopped, as far as the reader knew.
struct PALVEX_API RkReadFailure {
    enum Kind : std::uint8_t {
        kNoFailure = 0,
        // The bytes do not hold what the format says they must.
        kDamaged = 1,
        // A well-formed entity of a type this version does not read yet.
        kNotReadYet = 2,
        // The file cannot be opened for reading (no such file, a directory,
        // no read permission): no reader was asked. Reason names the file
        // and the system's reason; there is no section, entity or bit.
        kCannotOpen = 3,
    };
    Kind What = kNoFailure;
    RkReadSection Section = RkReadSection::kNone;
    // The PRC type code of the entity being read, 0 when none was; its
    // published name (PRC_TYPE_...), empty for a code outside the table.
    std::uint32_t EntityType = 0;
    RkString EntityName{u""};
    // The byte of the file where the section starts, and the bits read into
    // its content (inflated when the section is compressed); for a file cut
    // short, the bits of the section the file still holds.
    std::uint64_t SectionByte = 0;
    std::uint64_t BitOffset = 0;
    // One line, without newline.
    RkString Reason{u""};
};

// The failure in words, one line without newline: "damaged at section S,
// entity type T, bit B: reason" (each part the reader knew), "holds entity
// type T (NAME), which this version does not read yet", or for kCannotOpen
// the reason itself ("cannot open" when it is empty); "" for kNoFailure.
PALVEX_API RkString ReadFailureText(const RkReadFailure& failure);
