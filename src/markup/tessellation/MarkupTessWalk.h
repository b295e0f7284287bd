#pragma once
// The walk every reader of a markup buffer shares: a code cursor and a float
// cursor, every block entered (the openings' own floats only), each entry
// classified as the code stream says. Reads go through the arrays' checked
// access, so a stream the validation has not seen raises rather than strays.

#include <cstdint>

#include "fontmgr/RkFontKey.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace palvex::detail {

// Room for `more` elements past the size, grown by the arrays' own rule so
// that a stream built entry by entry costs linear time. A size past 32 bits
// raises RkStrongAssertFailed.
template <class T>
void ReserveMore(RkgArray<T>& array, std::uint64_t more) {
    const std::uint64_t needed = std::uint64_t{array.size} + more;
    if (needed > 0xFFFFFFFFu) {
        RaiseStrongAssert();
    }
    if (needed <= array.capacity) {
        return;
    }
    std::uint64_t grown = array.capacity;
    while (grown < needed) {
        const std::uint64_t next = NextArrayCapacity(static_cast<std::uint32_t>(grown), static_cast<std::uint32_t>(grown));
        grown = next > grown ? next : needed;
    }
    array.Reserve(static_cast<std::uint32_t>(grown < needed ? needed : grown));
}

// Where a walk stands and what the entry there says.
struct MarkupTessCursor {
    std::uint64_t n = 0;
    std::uint64_t f = 0;
    std::uint32_t word = 0;
    std::uint32_t floats = 0;
    std::uint32_t count = 0;
};

inline std::uint32_t MarkupCodeAt(const RkgArray<std::uint32_t>& codes, std::uint64_t index) {
    return codes[static_cast<std::int32_t>(index)];
}

inline float MarkupFloatAt(const RkgArray<float>& floats, std::uint64_t index) {
    return floats[static_cast<std::int32_t>(index)];
}

inline Point3 MarkupPointAt(const RkgArray<float>& floats, std::uint64_t index) {
    return Point3(MarkupFloatAt(floats, index), MarkupFloatAt(floats, index + 1), MarkupFloatAt(floats, index + 2));
}

inline RkMatrix MarkupMatrixAt(const RkgArray<float>& floats, std::uint64_t index) {
    double values[16];
    for (int i = 0; i < 16; ++i) {
        values[i] = MarkupFloatAt(floats, index + static_cast<std::uint64_t>(i));
    }
    return RkMatrix(values);
}

// The key a Font entry names: family, then style, size and attributes from
// the style word.
inline RkFontKey MarkupFontKey(std::uint32_t family, std::uint32_t style) {
    RkFontKey key;
    key.Set(static_cast<int>(family), static_cast<int>(style >> 24), static_cast<int>((style & 0xFFF000u) >> 12));
    key.SetAttributes(static_cast<char>(style & 0xFFu));
    return key;
}

inline bool IsMarkupEntryOfKind(const MarkupTessCursor& at, std::uint32_t kind) {
    return RkMarkupTessData::Classify(at.word) == RkMarkupTessData::EntryClass::ExtraData &&
           RkMarkupTessData::KindOf(at.word) == kind;
}

// Calls `visit(cursor)` for each entry in order until it answers false; the
// cursor then steps over the entry (into a block).
template <class Visit>
void WalkMarkupTess(const RkgArray<std::uint32_t>& codes, Visit visit) {
    MarkupTessCursor at;
    while (at.n + 1 < codes.size) {
        at.word = MarkupCodeAt(codes, at.n);
        at.floats = MarkupCodeAt(codes, at.n + 1);
        at.count = RkMarkupTessData::CountOf(at.word);
        if (!visit(at)) {
            return;
        }
        if (RkMarkupTessData::IsBlockCode(at.word)) {
            const bool matrix = RkMarkupTessData::Classify(at.word) == RkMarkupTessData::EntryClass::Matrix;
            at.f += at.floats != 0 ? (matrix ? 16 : 3) : 0;
            at.n += 2;
        } else {
            at.f += at.floats;
            at.n += std::uint64_t{at.count} + 2;
        }
    }
}

}  // namespace palvex::detail
