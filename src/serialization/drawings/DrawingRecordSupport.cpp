/*
 * Holds the steps that drawing records share for geometry and for native child objects. Geometry
 * has two layouts chosen by the stream's version: a presence Boolean followed by the native
 * content, or from kDrawingPrcFormVersion on the PRC form without that Boolean. Writer and readers
 * must switch at the same version, or the stream gets out of step. Failed reads go through
 * FailPrcRead, while a failed write is marked on the output buffer.
 */
#include "serialization/drawings/DrawingRecordSupport.h"

#include "base/RkStep.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerializationWriteContext.h"

namespace palvex::detail {

void WriteDrawingGeometry(RkSerialization& stream, const RkgGeometry* geometry) {
    if (stream.GetVersion() >= kDrawingPrcFormVersion) {
        if (geometry == nullptr) {
            // In the PRC form an unsigned 0 stands for no geometry.
            stream.WriteUnsignedInteger(0);
            return;
        }
        geometry->SerializePRC(stream);
        return;
    }
    stream.WriteBoolean(geometry != nullptr ? 1 : 0);
    if (geometry != nullptr) {
        geometry->Serialize(stream);
    }
}

namespace {

// Below 6300 the Boolean, then `plain` when set; from 6300 `flagged`.
template <class Geometry, class Plain, class Flagged>
bool ReadDrawingGeometry(RkDeserialization& stream, RkgCountedPtr<Geometry>& out, Plain plain, Flagged flagged) {
    out = nullptr;
    if (stream.GetVersion() >= kDrawingPrcFormVersion) {
        // Short-circuiting keeps FailPrcRead from running after a good read; its result then
        // becomes the answer.
        return flagged() != 0 || FailPrcRead(stream) != 0;
    }
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return FailPrcRead(stream) != 0;
    }
    // An absent geometry is a success with `out` null; `plain` runs only when the Boolean was set.
    return present == 0 || plain() != 0 || FailPrcRead(stream) != 0;
}

}  // namespace

bool ReadDrawingCurve(RkDeserialization& stream, RkgCountedPtr<RkgCurve>& out) {
    // Both lambdas write to the same `out`, and the version decides which one of them runs.
    return ReadDrawingGeometry(
        stream, out, [&] { return RkgDeserialization::DeserializeGeometry(stream, out); },
        [&] { return RkgDeserialization::DeserializeGeometryWithFlags(stream, out, 0); });
}

bool ReadDrawingSurface(RkDeserialization& stream, RkgCountedPtr<RkgSurface>& out) {
    return ReadDrawingGeometry(
        stream, out, [&] { return RkgDeserialization::DeserializeSurface(stream, out); },
        [&] { return RkgDeserialization::DeserializeSurface(stream, out, 0); });
}

bool ReadsDrawingFullLists(const RkDeserialization& stream) {
    // Below this version short mode left nothing out.
    constexpr std::uint32_t kShortListsVersion = 5340;
    // A stream outside short mode has full lists at any version. In short mode version 5339 still
    // has them, and 5340 is the first that doesn't.
    return !stream.IsShortMode() || stream.GetVersion() < kShortListsVersion;
}

void DrawingWriteFailed(RkSerialization& stream, const char* what) {
    // Only a status of 0 is replaced, so an earlier error on the output survives; the trace below
    // is made in either case.
    if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
    TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__), what);
}

void WriteNativeObject(RkSerialization& stream, RkgCountedObjectWithType* object) {
    // The cast gives null for a null object too, so the test below separates the two: a null
    // object is passed on as a null child without failure, while one that isn't an RkStep marks
    // the output first.
    auto* const step = dynamic_cast<RkStep*>(object);
    if (object != nullptr && step == nullptr) {
        DrawingWriteFailed(stream, "object without a native record");
    }
    WriteDrawingChild(stream, step);
}

bool ReadNativeObject(RkDeserialization& stream, std::uint32_t kind, RkgCountedPtr<RkgCountedObjectWithType>& out) {
    if (CreateObjectFromTypeId(stream, out) == 0) {
        out = nullptr;
        FailPrcRead(stream);
        return false;
    }
    // The type can be checked only once the object has been created from the stream. Kind 0
    // accepts any type, and a null object passes too, so success doesn't promise a non-null `out`.
    if (out && kind != 0 && !out->IsOfType(kind)) {
        out = nullptr;
        FailPrcRead(stream);
        return false;
    }
    return true;
}

bool ReadOptionalNativeObject(RkDeserialization& stream, std::uint32_t kind,
                              RkgCountedPtr<RkgCountedObjectWithType>& out) {
    out = nullptr;
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        FailPrcRead(stream);
        return false;
    }
    // A cleared Boolean means nothing follows: the answer is true with `out` null.
    return present == 0 || ReadNativeObject(stream, kind, out);
}

void PrepareNativeObject(RkSerializationWriteContext& context, RkgCountedObjectWithType* object) {
    // Null and objects that aren't RkPRCAllBase fail the cast and are passed over, so callers
    // needn't check first.
    if (auto* const entity = dynamic_cast<RkPRCAllBase*>(object); entity != nullptr) {
        entity->PrepareSerialize(context);
    }
}

}  // namespace palvex::detail
