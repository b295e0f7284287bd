#pragma once
// Only what decodes reaches the file: a compressed entity is written into
// scratch serializations bound like the target, its decoded part is read
// back from the scratch bytes, and only then are the bits appended to the
// target, bit for bit. A write or decode that fails leaves the target as it
// was, so that the caller can write the plain form in its place.

#include <cstdint>
#include <functional>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkDeserializationContext;
class RkSerialization;
class RkXKSerialization;

namespace palvex::detail {

// The steps of one compressed entity. Each answers true on success; an
// empty step does nothing and succeeds.
struct XKScratchSteps {
    // What precedes the decoded part (a type code, a header, the body's PRC
    // part); not decoded here.
    std::function<bool(RkSerialization& scratch)> writePrefix;
    // The decoded part, from its first bit in a scratch of its own.
    std::function<bool(RkSerialization& scratch)> writeDecoded;
    // Reads the decoded part back. `in` stands at its first bit with the
    // name and graphics state the writer had there, its read context at the
    // target's version (the recorded compressed version below 6300) with a
    // current topological context record.
    std::function<bool(RkDeserialization& in)> decode;
    // The read context the decode runs with instead of a fresh one (the
    // read-back's, which carries the globals tables); its version fields
    // and current record are set for the decode and restored after it.
    RkDeserializationContext* readContext = nullptr;
};

// Runs the steps and commits: 1 when the bits are in `target` and it has
// taken over the scratch's name, graphics and progress state and the
// additional-data entries written in full there; 0 when a step failed, with
// nothing written into `target`. The decode knows the entries the target
// had written before, as a reader of the stream would.
PALVEX_API std::uint32_t CommitThroughScratch(RkSerialization& target, const XKScratchSteps& steps);

// A serialization writing plain bits into memory, bound like `target`: its
// write context, object, root context, writer data, coding block (with the
// encoding scrambler when the target scrambles), XK settings, scales,
// progress, current name and graphics and the additional-data entries it
// wrote in full. Nothing is written on binding.
class PALVEX_API XKScratchStream {
public:
    explicit XKScratchStream(const RkSerialization& target);
    XKScratchStream(const XKScratchStream&) = delete;
    XKScratchStream& operator=(const XKScratchStream&) = delete;
    ~XKScratchStream();

    RkSerialization& Stream() noexcept;
    // The bits written so far.
    std::uint64_t BitCount() const noexcept;
    // Closes the section and gives the bytes (the last one padded with 0
    // bits); null when none were written.
    const std::uint8_t* CloseAndGetBytes(std::uint32_t& size);

private:
    struct Parts;
    Parts* parts;
};

// While it lives, the compressed records of `xk` go into `stream` instead of
// its own serialization (the body writer's state stays in `xk`).
class PALVEX_API XKBitStreamRedirect {
public:
    XKBitStreamRedirect(RkXKSerialization& xk, RkSerialization& stream) noexcept;
    XKBitStreamRedirect(const XKBitStreamRedirect&) = delete;
    XKBitStreamRedirect& operator=(const XKBitStreamRedirect&) = delete;
    ~XKBitStreamRedirect();

private:
    RkXKSerialization& writer;
    RkSerialization* previous;
};

}  // namespace palvex::detail
