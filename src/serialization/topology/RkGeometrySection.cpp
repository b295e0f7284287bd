// The geometry section's content: the topological contexts of a file
// structure, each followed by its bodies.

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/attributes/RkModellerAttribute.h"
#include "model/structure/RkModellerAttributeMaintenance.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcEntityFactory.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTopoContextRecord.h"
#include "topology/RkBody.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkShell.h"
#include "topology/swap/RkSwapState.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "rkgeom/core/RkgMemory.h"

namespace {

// ReadBody builds the same class for a plain code and its compressed one (153 and 155, 154 and
// 156) and picks the decoder by the code; 157 has no compressed counterpart here.
constexpr std::uint32_t kPrcTopoContext = 141;
constexpr std::uint32_t kPrcSingleWireBody = 153;
constexpr std::uint32_t kPrcBrepData = 154;
constexpr std::uint32_t kPrcSingleWireBodyCompressed = 155;
constexpr std::uint32_t kPrcBrepDataCompressed = 156;
constexpr std::uint32_t kPrcWireBody = 157;

// Writer and reader recognise the mark by this exact title, so changing it would leave the marks
// in existing files as ordinary attributes and lose the flag they stand for.
constexpr char16_t kCompressionErrorTitle[] = u"__PRC_RESERVED_ATTRIBUTE_PRCCompressionError";

bool IsCompressionErrorAttribute(const RkModellerAttribute& attribute) {
    return attribute.GetTitle().Compare(kCompressionErrorTitle) == 0;
}

bool HasCompressionErrorAttribute(const RkBody& body) {
    const RkArrayOfModellerAttributes* array = body.GetModellerAttributes();
    if (array == nullptr) {
        return false;
    }
    for (std::uint32_t i = 0; i < array->attributes.size; ++i) {
        if (IsCompressionErrorAttribute(array->attributes.data[i])) {
            return true;
        }
    }
    return false;
}

// The marks of a body that had been compressed become its context's flag.
void TakeCompressionErrorAttributes(RkBody& body, RkTopoContext* context) {
    RkArrayOfModellerAttributes* array = body.GetModellerAttributes();
    if (array == nullptr) {
        return;
    }
    // Going down keeps the indices still to be visited valid after a removal. With three entries
    // the loop visits 2, 1 and 0; with none it ends at once, because the test comes before the
    // decrement.
    for (std::uint32_t i = array->attributes.size; i-- > 0;) {
        if (IsCompressionErrorAttribute(array->attributes.data[i])) {
            // Without a context the marks are still removed, but there is no place to keep the
            // flag.
            if (context != nullptr) {
                context->SetNoSwapFlag(1);
            }
            RemoveModellerAttributeAt(array->attributes, i);
        }
    }
}

// Marks the stream as damaged before returning, so a caller that looks at the stream status alone
// sees the failure too.
std::uint32_t TracedFailure(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

// One edge of a wire body written as a single wire body of its own, after
// the registered bodies; index is the wire body's.
struct PublishedWire {
    RkWireBody* wire = nullptr;
    std::uint32_t edge = 0;
    std::uint32_t index = 0;
};

// Gives null for an empty slot as well as for another kind of body, so the write loops can pass
// any slot without testing it first.
RkWireBody* AsWireBody(RkBody* body) {
    return body != nullptr && body->IsOfType(kRkWireBodyType) ? static_cast<RkWireBody*>(body) : nullptr;
}

}  // namespace

// A null body is written as the single number 0, which ReadBody takes as an empty slot; type and
// tolerance then keep the values the caller preset.
std::uint32_t WriteBodyWithFallback(RkSerialization& stream, RkBody* body, std::uint32_t& type, double& tolerance) {
    if (body == nullptr) {
        return stream.WriteUnsignedInteger(0, "PRC_TYPE_ROOT");
    }
    // ReadBody sets this flag on the context after a compressed read, so such a body is tried in
    // compressed form again even when the stream's own option is off.
    const bool compressedOrigin = body->TopoContext() && body->GetNoSwapFlag() != 0;
    const bool compress = stream.IsBrepCompressed() || compressedOrigin;
    const bool noType = body->IsEmpty() || stream.IsNoBrep();
    if (compress) {
        if (body->SerializeCompressed(stream) == 1) {
            // A declared tolerance is no input of the coding: it goes back as
            // read, the writer's own only where the file declared none.
            const double declared = body->GetSummaryTolerance();
            tolerance = declared >= 0.0 ? declared : stream.GetBrepCompressionTolerance();
            type = noType ? 0 : body->GetPRCCompressedType();
            return 1;
        }
        // The mark that carries the origin through the plain form, once.
        if (compressedOrigin && !HasCompressionErrorAttribute(*body)) {
            // The mark has to be on the body before WritePRC runs, or it would miss the output. It
            // stays on the body afterwards, which is why a second write looks for it before adding
            // one.
            RkModellerAttribute mark(1);
            mark.SetTitle(RkString(kCompressionErrorTitle));
            AddModellerAttribute(body, mark);
        }
    }
    body->WritePRC(stream);
    // An empty body or a stream without B-rep reports type 0 although its record has just been
    // written. The plain form leaves the tolerance as the caller set it.
    type = noType ? 0 : body->GetPRCType();
    return stream.GetStatus() == 0 ? 1 : 0;
}

// A result of 1 does not promise a body: out stays null for code 0 and for a skipped entity, so
// callers must test it. It is assigned only at the very end, so a failed read leaves it null too.
std::uint32_t ReadBody(RkDeserialization& stream, RkgCountedPtr<RkBody>& out, std::uint32_t& type) {
    out.Release();
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return TracedFailure(stream);
    }
    RkgCountedPtr<RkBody> body;
    switch (code) {
        case 0:
            type = 0;
            return 1;
        case kPrcSingleWireBody:
        case kPrcSingleWireBodyCompressed:
            body = new RkSingleWireBody();
            break;
        case kPrcBrepData:
        case kPrcBrepDataCompressed:
            body = new RkBrepData();
            break;
        case kPrcWireBody:
            body = new RkWireBody();
            break;
        default:
            // An entity of another kind is stepped over where the factory can do so; its code is
            // still reported in type, with no body to go with it.
            if (palvex::detail::SkipPrcEntity(stream, code) == 1) {
                type = code;
                return 1;
            }
            return TracedFailure(stream);
    }
    // The flag goes to the stream's current context rather than the body's, since
    // RkTopoContextRecord::Read may attach the body only after this function returns.
    RkTopoContext* context = stream.TopoContext();
    std::uint32_t read = 0;
    // RkTopoContextRecord::Read compares TopoReadsToWalk() with its value from before the bodies;
    // this call lets a compressed body ask for the face walk there.
    if (code == kPrcBrepDataCompressed || code == kPrcSingleWireBodyCompressed) {
        palvex::detail::CountTopoReadToWalk();
    }
    if (code == kPrcBrepDataCompressed) {
        read = ReadCompressedBrep(stream, static_cast<RkBrepData&>(*body));
    } else if (code == kPrcSingleWireBodyCompressed) {
        read = ReadCompressedWireBody(stream, static_cast<RkSingleWireBody&>(*body));
    } else {
        read = body->ReadPRC(stream);
    }
    if (read == 0) {
        return TracedFailure(stream);
    }
    if ((code == kPrcBrepDataCompressed || code == kPrcSingleWireBodyCompressed) && context != nullptr) {
        context->SetNoSwapFlag(1);
    }
    // A plain body carrying the mark sets the same flag as a compressed one, so both forms leave
    // the context in the same state and the next write tries compression again.
    TakeCompressionErrorAttributes(*body, context);
    type = code;
    out = body;
    return 1;
}

std::uint32_t RkTopoContextRecord::Write(RkSerialization& stream) {
    RkInMemoryStateGuard guard(Context.GetPointer());
    if (Context) {
        SwapInEntity(*Context);
        // The walks of the context mark it modified; the write is one of them.
        SetEntityModified(*Context, true);
        Context->WritePRC(stream);
    }
    RkgArray<RkBody*> bodies;
    GetBodiesInOrder(bodies);
    // A wire body of several edges is published as one single wire body per
    // edge: the first keeps the wire body's index, so that the indices items
    // refer to stay; the others follow the registered bodies.
    RkgArray<PublishedWire> extra;
    // With OwnBodyForms set, wire bodies keep their own form: no extra entries arise and the loop
    // below sends them through WriteBodyWithFallback.
    if (OwnBodyForms == 0) {
        for (std::uint32_t i = 0; i < bodies.size; ++i) {
            RkWireBody* wire = AsWireBody(bodies.data[i]);
            // Edge 0 goes in the wire body's own slot, so the extras begin at 1. For a B-rep, a
            // wire body of three edges and another B-rep, extra holds edges 1 and 2 with index 1,
            // and the count becomes 3 + 2 = 5.
            for (std::uint32_t edge = 1; wire != nullptr && edge < wire->PublishedBodyCount(); ++edge) {
                extra.Append(PublishedWire{wire, edge, i});
            }
        }
    }
    const std::uint32_t count = bodies.size + extra.size;
    stream.WriteUnsignedInteger(count);
    BodyTypes.Clear();
    BodyTolerances.Clear();
    // The loop below fills these by index, so they need their full size first; slots not reached
    // after an interruption keep 0.
    for (std::uint32_t i = 0; i < count; ++i) {
        BodyTypes.Append(0);
        BodyTolerances.Append(0.0);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (stream.IsInterrupted()) {
            break;
        }
        // An extra wire takes the scale of the body it came from: in the example of five slots,
        // slot 4 is extra 1, whose index is 1. A body with no scale entry gets 1.0.
        const std::uint32_t scaleIndex = i < bodies.size ? i : extra.data[i - bodies.size].index;
        stream.SetScales(scaleIndex < BodyScales.size ? BodyScales.data[scaleIndex] : 1.0, UnitFactor);
        if (i >= bodies.size) {
            const PublishedWire& part = extra.data[i - bodies.size];
            part.wire->WriteSingleWireBodyPRC(stream, part.edge);
            BodyTypes.data[i] = stream.IsNoBrep() ? 0 : kPrcSingleWireBody;
        } else if (RkWireBody* wire = OwnBodyForms == 0 ? AsWireBody(bodies.data[i]) : nullptr; wire != nullptr) {
            wire->WriteSingleWireBodyPRC(stream, 0);
            BodyTypes.data[i] = wire->NumberOfWireEdges() == 0 || stream.IsNoBrep() ? 0 : kPrcSingleWireBody;
        } else {
            WriteBodyWithFallback(stream, bodies.data[i], BodyTypes.data[i], BodyTolerances.data[i]);
        }
    }
    // Reached after an interruption too, since the loop is left by break and not by return.
    ForgetItemIndices();
    return stream.GetStatus() == 0 ? 1 : 0;
}

std::uint32_t RkTopoContextRecord::Read(RkDeserialization& stream) {
    // The arrays of the bodies (poles, knots, loops, coedges) come from the
    // arena their objects come from, when the read has one: they die with
    // their objects, and a block freed on its own goes back to its chunk.
    const palvex::detail::ArrayArenaScope arrays(palvex::detail::ServingObjectArena());
    // Set before anything can fail, so the record counts as read even when the read fails or skips
    // its entity.
    GeometryRead = 1;
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return TracedFailure(stream);
    }
    // Another entity in the context's place is skipped and the read succeeds without creating a
    // context or any bodies.
    if (code != kPrcTopoContext) {
        return palvex::detail::SkipPrcEntity(stream, code) == 1 ? 1 : TracedFailure(stream);
    }
    Context = new RkTopoContext(0);
    if (Context->ReadPRC(stream) == 0) {
        return TracedFailure(stream);
    }
    // The bit is on while the bodies are read and is taken back below unless one B-rep passes the
    // face test.
    Context->SetBehaviourBit3(true);
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return TracedFailure(stream);
    }
    SizeMapForCount(BodyMap, count, true);
    BodyTypes.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        BodyTypes.Append(0);
    }
    bool passed = false;
    // The faces of this record's bodies are all read below (its item table
    // starts empty): while no read asks for the walk, it would answer false.
    const std::uint64_t readsToWalk =
        ItemTables[0].size == 0 ? palvex::detail::TopoReadsToWalk() : ~std::uint64_t{0};
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkBody> body;
        if (ReadBody(stream, body, BodyTypes.data[i]) == 0) {
            return TracedFailure(stream);
        }
        if (body) {
            if (body->TopoContext().GetPointer() != Context.GetPointer()) {
                body->SetTopoContext(Context);
            }
            // Bodies are stored under one-based numbers, the first under 1. An empty or skipped
            // slot stores nothing but still uses up its number, so later bodies keep theirs.
            StoreBody(i + 1, body.GetPointer());
            // The walk runs only if a read since the start of the loop asked for it, or if the
            // item table was not empty, where the all-ones start value makes the comparison
            // differ. One passing body is enough and ends the testing.
            if (!passed && body->IsOfType(kRkBrepDataType) && palvex::detail::TopoReadsToWalk() != readsToWalk) {
                passed = static_cast<RkBrepData&>(*body).TestFacesForBehaviourBit3();
            }
        }
        if (stream.IsInterrupted()) {
            return TracedFailure(stream);
        }
    }
    if (!passed) {
        Context->SetBehaviourBit3(false);
    }
    Context->SettleReadValues();
    if (ApplyGraphics() == 0) {
        return TracedFailure(stream);
    }
    // The items are dropped only once ApplyGraphics has succeeded.
    ClearItems();
    return 1;
}

std::uint32_t RkContextSerializationHelper::WriteTopoContexts(RkSerialization& stream) {
    stream.WriteUnsignedInteger(records.size);
    for (std::uint32_t i = 0; i < records.size; ++i) {
        currentRecord = records.data[i];
        // Swapping is off, so no context is ever copied from a swap file.
        currentRecord->Write(stream);
        // Reset before the interruption test, so that leaving the loop early does not keep a
        // record current.
        currentRecord = nullptr;
        if (stream.IsInterrupted()) {
            break;
        }
    }
    return stream.GetStatus() == 0 ? 1 : 0;
}

std::uint32_t RkContextSerializationHelper::ReadTopoContexts(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return TracedFailure(stream);
    }
    GrowRecords(count);
    // The references are checked against the count before any record is read, so a bad one fails
    // early; they are resolved only after the loop, when the bodies of all records exist.
    if (ValidatePendingBodyReferences(pending, count, &stream) == 0) {
        return TracedFailure(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        currentRecord = ReadRecordAt(i);
        const std::uint32_t read = currentRecord->Read(stream);
        currentRecord = nullptr;
        if (read == 0) {
            return TracedFailure(stream);
        }
    }
    if (ResolvePendingBodyReferences(&stream) == 0) {
        return TracedFailure(stream);
    }
    return 1;
}

std::uint32_t RkContextSerializationHelper::ReadSingleTopoContext(RkDeserialization& stream) {
    // Works only on a helper that has no records yet; otherwise it refuses with 0, consuming
    // nothing and not marking the stream as damaged.
    if (records.size != 0) {
        return 0;
    }
    GrowRecords(1);
    if (ValidatePendingBodyReferences(pending, 1, &stream) == 0) {
        return TracedFailure(stream);
    }
    currentRecord = ReadRecordAt(0);
    // This number stands before the context's code and has to be consumed for Read to start at the
    // right place; its value is not used.
    std::uint32_t leading = 0;
    if (stream.ReadUnsignedInteger(leading) == 0) {
        currentRecord = nullptr;
        return TracedFailure(stream);
    }
    const std::uint32_t read = currentRecord->Read(stream);
    currentRecord = nullptr;
    if (read == 0) {
        return TracedFailure(stream);
    }
    return ResolvePendingBodyReferences(&stream) != 0 ? 1 : TracedFailure(stream);
}
