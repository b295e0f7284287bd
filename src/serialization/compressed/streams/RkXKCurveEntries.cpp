// The entries of the compressed curve items and single wire bodies. A write
// goes through a scratch serialization and is decoded there before its
// bits reach the stream: a curve whose bits would not read back is left to
// the caller's plain form with nothing of it written. In read-back mode the
// decoded item is kept beside the written one.

#include <functional>

#include "geometry/RkCurve.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/RkCompressedBodyWrites.h"
#include "serialization/compressed/streams/RkXKCurveStreams.h"
#include "serialization/compressed/streams/RkXKScratchCommit.h"
#include "topology/RkWireBody.h"

namespace {

constexpr std::uint32_t kCompressedWireBodyCode = 155;

using CopyList = RkgArray<RkgCountedPtr<RkgCountedObject>>;

// The item enters the written list once, its copy at the same position; an
// item met again keeps its first copy.
void KeepReadBackCopy(RkgArray<RkXKWrittenItem>& written, CopyList& copies, RkgCountedObject* item,
                      RkgCountedObject* copy) {
    for (std::uint32_t k = 0; k < written.size; ++k) {
        if (written.data[k].item.GetPointer() == item) {
            return;
        }
    }
    RkXKWrittenItem entry;
    entry.item = item;
    entry.flag = 1;
    written.Append(entry);
    copies.Append(RkgCountedPtr<RkgCountedObject>(copy));
}

// Writes the item's stream into the scratch through the stream's own
// compressed writer state, decodes it with `decode` and commits. 1 when the
// bits are in the stream.
template <class Item>
std::uint32_t CommitCurveStream(RkSerialization& stream, Item& item,
                                const std::function<bool(RkDeserialization&)>& decode) {
    RkXKSerialization& xk = stream.XKSerialization();
    palvex::detail::XKScratchSteps steps;
    steps.writeDecoded = [&](RkSerialization& scratch) {
        const palvex::detail::XKBitStreamRedirect redirect(xk, scratch);
        RkXKCurveWriter writer(&xk, &item);
        return WriteXKCurveStream(writer) == 1;
    };
    steps.decode = decode;
    return palvex::detail::CommitThroughScratch(stream, steps);
}

}  // namespace

std::uint32_t WriteCompressedCurve(RkSerialization& stream, RkCurve& curve) {
    RkgCountedPtr<RkCurve> copy;
    const auto decode = [&](RkDeserialization& in) {
        std::uint32_t compressed = 0;
        if (in.ReadBoolean(compressed) == 0 || compressed != 1) {
            return false;
        }
        const RkgCountedPtr<RkCurve> read(new RkCurve());
        if (ReadCompressedCurve(in, *read) != 1) {
            return false;
        }
        copy = read;
        return true;
    };
    if (CommitCurveStream(stream, curve, decode) != 1) {
        return 0;
    }
    // A file structure's stream records into the lists of the file's.
    if (stream.XKSerialization().readBackFlag != 0) {
        RkXKSerialization& lists = stream.XKSerialization().ReadBackLists();
        KeepReadBackCopy(lists.writtenCurves, lists.curveCopies, &curve, copy.GetPointer());
    }
    return 1;
}

std::uint32_t WriteCompressedWireBody(RkSerialization& stream, RkSingleWireBody& body) {
    RkgCountedPtr<RkSingleWireBody> copy;
    const auto decode = [&](RkDeserialization& in) {
        std::uint32_t code = 0;
        if (in.ReadUnsignedInteger(code) == 0 || code != kCompressedWireBodyCode) {
            return false;
        }
        const RkgCountedPtr<RkSingleWireBody> read(new RkSingleWireBody());
        if (ReadCompressedWireBody(in, *read) != 1) {
            return false;
        }
        copy = read;
        return true;
    };
    if (CommitCurveStream(stream, body, decode) != 1) {
        return 0;
    }
    if (stream.XKSerialization().readBackFlag != 0) {
        RkXKSerialization& lists = stream.XKSerialization().ReadBackLists();
        KeepReadBackCopy(lists.writtenWireBodies, lists.wireBodyCopies, &body, copy.GetPointer());
    }
    return 1;
}

std::uint32_t ReadCompressedCurve(RkDeserialization& stream, RkCurve& curve) {
    RkXKCurveReader reader(&stream.XKDeserialization(), &curve);
    return ReadXKCurveStream(reader) == 1 ? 1 : 0;
}

std::uint32_t ReadCompressedWireBody(RkDeserialization& stream, RkSingleWireBody& body) {
    if (body.RkBody::ReadPRC(stream) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    RkXKCurveReader reader(&stream.XKDeserialization(), &body);
    return ReadXKCurveStream(reader) == 1 ? 1 : 0;
}
