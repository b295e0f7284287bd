// The extra-geometry section's content: per topological context the summary
// of its bodies and the graphics of its faces.

#include <string>

#include "base/RkGraphics.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTopoContextRecord.h"
#include "topology/RkBrepData.h"
#include "topology/RkWireBody.h"
#include "topology/RkFace.h"
#include "topology/swap/RkGraphicsInMemory.h"
#include "topology/RkTopoContext.h"

namespace {

// Before this version the section carries graphics alone. ReadExtraGeometry then reads no
// summaries, leaves the graphics unapplied and does not settle the pending references.
constexpr std::uint32_t kSummaryVersion = 7045;

// Every failed read leaves a status and a trace.
std::uint32_t TracedFailure(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}
// The one kind WriteGraphics writes and the only one whose entries ReadGraphics keeps.
constexpr std::uint32_t kFaceKind = 149;
constexpr std::uint32_t kCompressionToleranceKey = 110;

}  // namespace

// For these types a Double follows the type in the summary. Writer and reader both ask this
// function, so a type added here changes the layout on both sides.
bool IsCompressedBodyType(std::uint32_t type) noexcept { return type == 155 || type == 156 || type == 173; }

// Types 155 and 156 make the same classes as 153 and 154. A type not listed, 173 included, leaves
// the output null and still answers 1, so callers must test the pointer and not the status.
std::uint32_t CreateBodyOfType(std::uint32_t type, RkgCountedPtr<RkBody>& out) {
    out.Release();
    if (type == 153 || type == 155) {
        out = new RkSingleWireBody();
    } else if (type == 154 || type == 156) {
        out = new RkBrepData();
    } else if (type == 157) {
        out = new RkWireBody();
    }
    return 1;
}

std::uint32_t AttachCompressionTolerance(RkPRCAllBase* item, double tolerance) {
    if (item == nullptr) {
        return 1;
    }
    auto* entry = new RkgAdditionalDataBaseTypes(kCompressionToleranceKey, 1, 0);
    // A negative tolerance means that none is known: the entry is still attached, but without a
    // value.
    if (tolerance >= 0.0) {
        entry->doubles.Append(tolerance);
    }
    item->AddAdditionalData(entry);
    return 1;
}

std::uint32_t RkTopoContextRecord::WriteGeometrySummary(RkSerialization& stream) const {
    std::uint32_t result = stream.WriteUnsignedInteger(BodyTypes.size);
    for (std::uint32_t i = 0; i < BodyTypes.size; ++i) {
        result = stream.WriteUnsignedInteger(BodyTypes.data[i]);
        if (IsCompressedBodyType(BodyTypes.data[i])) {
            // A missing tolerance is written as 0.0 rather than left out, because the reader
            // expects a Double after each compressed type and would otherwise lose its place.
            result = stream.WriteDouble(i < BodyTolerances.size ? BodyTolerances.data[i] : 0.0);
        }
    }
    return result;
}

std::uint32_t RkTopoContextRecord::WriteGraphics(RkSerialization& stream) const {
    const RkGraphics defaultGraphics = DefaultFaceGraphics();
    // The stream's current graphics start from the defaults, as ReadGraphics has them start on its
    // side. Both ends must begin from the same value.
    stream.SetCurrentGraphics(defaultGraphics);
    // A count of zero kinds is a complete block, so the reader needs no special case.
    if (stream.IsNoBrep() || !Context) {
        return stream.WriteUnsignedInteger(0);
    }
    // Swapping is off: a context is always in memory, so its kept graphics
    // are never what is written.
    RkgArray<RkBody*> ordered;
    // Only bodies that belong to this record's context are passed on; empty places and bodies that
    // have moved to another context are left out.
    GetBodiesInOrder(ordered);
    RkgArray<RkBody*> bodies;
    for (std::uint32_t i = 0; i < ordered.size; ++i) {
        if (ordered.data[i] != nullptr && ordered.data[i]->TopoContext().GetPointer() == Context.GetPointer()) {
            bodies.Append(ordered.data[i]);
        }
    }
    RkgArray<RkgCountedPtr<RkFace>> faces;
    // The order of this list matters, since the block carries no face numbers and ApplyGraphics
    // pairs entries with faces by position.
    Context->CollectTopoItems(faces, 0, &bodies);
    bool hasGraphics = false;
    for (std::uint32_t i = 0; i < faces.size && !hasGraphics; ++i) {
        const RkSpecificBaseData* record = faces.data[i] ? faces.data[i]->GetSpecificBaseData() : nullptr;
        // One face that differs from the defaults is enough to write the block. When no face does,
        // the block is left out, and with it the record of which faces held default graphics.
        hasGraphics = record != nullptr && !GraphicsRecordEquals(*record, defaultGraphics);
    }
    if (!hasGraphics) {
        return stream.WriteUnsignedInteger(0);
    }
    // One kind follows, then its number and the face count. Each face then has a flag, with
    // graphics only where the flag is 1, so faces without a record still hold their position.
    stream.WriteUnsignedInteger(1);
    stream.WriteUnsignedInteger(kFaceKind);
    std::uint32_t result = stream.WriteUnsignedInteger(faces.size);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        const RkSpecificBaseData* record = faces.data[i] ? faces.data[i]->GetSpecificBaseData() : nullptr;
        result = stream.WriteBool(record != nullptr ? 1 : 0);
        if (record != nullptr) {
            result = stream.WriteGraphics(*record);
        }
    }
    return result;
}

// Works in two ways. After the geometry was read, the summary is checked against the bodies
// already there; without it, the summary is the source, and empty bodies of the declared types are
// made in a new context so that references have something to point to.
std::uint32_t RkTopoContextRecord::ReadGeometrySummary(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return TracedFailure(stream);
    }
    if (count == 0) {
        return 1;
    }
    if (GeometryRead != 0) {
        // The summary must describe as many bodies as the geometry did, or the places below would
        // not correspond.
        if (count != BodyTypes.size) {
            return TracedFailure(stream);
        }
    } else {
        BodyTypes.Clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            BodyTypes.Append(0);
        }
        Context = new RkTopoContext(0);
    }
    // Sized for all bodies in advance, because ReadDouble writes straight into the entry and
    // uncompressed types must hold 0.0 at their own place.
    BodyTolerances.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        BodyTolerances.Append(0.0);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type = 0;
        if (stream.ReadUnsignedInteger(type) == 0) {
            return TracedFailure(stream);
        }
        if (GeometryRead != 0) {
            // A type of 0 is accepted at any place; another value has to equal the type the
            // geometry gave.
            if (type != 0 && type != BodyTypes.data[i]) {
                return TracedFailure(stream);
            }
        } else if (type != 0 && GetBody(i + 1) == nullptr) {
            // Places are counted from 0 here but bodies from 1, hence i + 1. A body already stored
            // at the place is kept.
            RkgCountedPtr<RkBody> body;
            CreateBodyOfType(type, body);
            // For a type that CreateBodyOfType does not make, no body is stored, yet the type is
            // still recorded below.
            if (body) {
                body->SetTopoContext(Context);
                StoreBody(i + 1, body.GetPointer());
            }
        }
        BodyTypes.data[i] = type;
        if (IsCompressedBodyType(type) && stream.ReadDouble(BodyTolerances.data[i]) == 0) {
            return TracedFailure(stream);
        }
        // The body read keeps the declared value for the next save.
        if (RkBody* body = GeometryRead != 0 && IsCompressedBodyType(type) ? GetBody(i + 1) : nullptr) {
            body->KeepSummaryTolerance(BodyTolerances.data[i]);
        }
    }
    return 1;
}

// Entries of other kinds are read and dropped, because the stream must still move past them to
// reach the next kind.
std::uint32_t RkTopoContextRecord::ReadGraphics(RkDeserialization& stream) {
    std::uint32_t kinds = 0;
    if (stream.ReadUnsignedInteger(kinds) == 0) {
        return TracedFailure(stream);
    }
    for (std::uint32_t k = 0; k < kinds; ++k) {
        std::uint32_t kind = 0;
        std::uint32_t count = 0;
        if (stream.ReadUnsignedInteger(kind) == 0 || !palvex::detail::ReadCount(stream, 1, count)) {
            return TracedFailure(stream);
        }
        const bool faces = kind == kFaceKind;
        if (faces) {
            FaceGraphicsFlags.Clear();
            FaceGraphics.Clear();
        }
        // Carried from entry to entry within one kind and reset to the defaults for the next. An
        // entry without graphics therefore stores the value carried so far, and its flag of 0
        // keeps ApplyGraphics from using it.
        RkGraphics working = DefaultFaceGraphics();
        stream.CurrentGraphics() = working;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t has = 0;
            if (stream.ReadBool(has) == 0) {
                return TracedFailure(stream);
            }
            if (has != 0 && stream.ReadGraphics(working) == 0) {
                return TracedFailure(stream);
            }
            if (faces) {
                // The two lists grow together, so that an index means the same face in both.
                FaceGraphicsFlags.Append(has);
                FaceGraphics.Append(working);
            }
        }
    }
    return 1;
}

// Indices count from 1. With types 154 and 156 and tolerances 0.0 and 0.01, index 1 gives 154 with
// -1.0, for no tolerance, and index 2 gives 156 with 0.01. Without any summary the type is 0 and
// the caller's tolerance is left alone.
std::uint32_t RkTopoContextRecord::GetBodySummary(std::uint32_t index, std::uint32_t& type, double& tolerance) const {
    if (BodyTypes.size == 0) {
        type = 0;
        return 1;
    }
    if (index == 0 || index > BodyTypes.size) {
        return PALVEX_TRACE_READ();
    }
    type = BodyTypes.data[index - 1];
    tolerance = IsCompressedBodyType(type) && index <= BodyTolerances.size ? BodyTolerances.data[index - 1] : -1.0;
    return 1;
}

std::uint32_t RkContextSerializationHelper::WriteExtraGeometry(RkSerialization& stream) {
    std::uint32_t result = stream.WriteUnsignedInteger(records.size);
    for (std::uint32_t i = 0; i < records.size; ++i) {
        // The current record is set only while its own part is being written, and
        // ReadExtraGeometry does the same.
        currentRecord = records.data[i];
        currentRecord->WriteGeometrySummary(stream);
        result = currentRecord->WriteGraphics(stream);
        currentRecord = nullptr;
    }
    return result;
}

std::uint32_t RkContextSerializationHelper::ReadExtraGeometry(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return TracedFailure(stream);
    }
    GrowRecords(count);
    const bool summaries = stream.GetVersion() >= kSummaryVersion;
    for (std::uint32_t i = 0; i < count; ++i) {
        currentRecord = ReadRecordAt(i);
        // The order is fixed by the format and by need: the summary comes first in the stream, and
        // the graphics must be read before they can be applied. The first failing step stops the
        // rest.
        const bool read = (!summaries || currentRecord->ReadGeometrySummary(stream) != 0) &&
                          currentRecord->ReadGraphics(stream) != 0 &&
                          (!summaries || currentRecord->ApplyGraphics() != 0);
        // Cleared before the result is tested, so a failed read does not leave a record selected.
        currentRecord = nullptr;
        if (!read) {
            return TracedFailure(stream);
        }
    }
    if (summaries && ApplySummaryToPendingReferences(stream) == 0) {
        return TracedFailure(stream);
    }
    return 1;
}

// Does nothing once the geometry has resolved the references. Otherwise each pending item is bound
// to the body its summary declares, and the first reference that names no body fails the whole
// read.
std::uint32_t RkContextSerializationHelper::ApplySummaryToPendingReferences(RkDeserialization& stream) {
    if (geometryResolved != 0) {
        return 1;
    }
    for (std::uint32_t i = 0; i < pending.size; ++i) {
        const RkPendingBodyReference reference = pending.data[i];
        if (reference.Item == nullptr) {
            continue;
        }
        // The geometry was not read: the summary alone says which bodies
        // there are. Indices 0 and above the count name no record, and an
        // index past a record's summary, or at a place it leaves empty, no
        // body: left unresolved, the item would read as whole without it.
        if (reference.ContextIndex - 1 >= records.size || records.data[reference.ContextIndex - 1] == nullptr) {
            return palvex::detail::FailDanglingBodyReference(
                stream, reference, "the extra geometry holds " + std::to_string(records.size) + " contexts");
        }
        const RkTopoContextRecord& record = *records.data[reference.ContextIndex - 1];
        if (reference.BodyIndex == 0 || reference.BodyIndex > record.BodyTypes.size ||
            record.BodyTypes.data[reference.BodyIndex - 1] == 0) {
            return palvex::detail::FailDanglingBodyReference(
                stream, reference,
                "its context's summary holds " + std::to_string(record.BodyTypes.size) + " bodies" +
                    (reference.BodyIndex - 1 < record.BodyTypes.size ? ", none at that place" : ""));
        }
        ResolveBodyReference(&stream, reference.ContextIndex, reference.BodyIndex, reference.Item, 1);
        std::uint32_t type = 0;
        double tolerance = -1.0;
        if (record.GetBodySummary(reference.BodyIndex, type, tolerance) == 0) {
            return TracedFailure(stream);
        }
        if (type != 0) {
            // For an uncompressed type the tolerance is -1.0 here, which attaches an entry without
            // a value.
            AttachCompressionTolerance(reference.Item, tolerance);
        }
    }
    return 1;
}

std::uint32_t RkTopoContextRecord::ApplyGraphics() {
    // Without geometry there are no faces to receive the graphics. The lists are then kept, and
    // BuildGraphicsInMemory can still code them.
    if (FaceGraphics.size == 0 || GeometryRead == 0 || !Context) {
        return 1;
    }
    RkgArray<RkgCountedPtr<RkFace>> faces;
    Context->CollectTopoItems(faces, 0);
    // Entries and faces match by position only, so a differing count is refused before any face is
    // touched.
    if (faces.size != FaceGraphics.size) {
        return PALVEX_TRACE_READ();
    }
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace* face = faces.data[i].GetPointer();
        if (i >= FaceGraphicsFlags.size || FaceGraphicsFlags.data[i] == 0 || face == nullptr) {
            continue;
        }
        RkSpecificBaseData* record = face->GetSpecificBaseData();
        if (record == nullptr) {
            record = new RkSpecificBaseData();
            face->SetSpecificBaseData(record);
        }
        // Only the graphics part of the record is overwritten; what else the face's base data
        // holds stays.
        static_cast<RkGraphics&>(*record) = FaceGraphics.data[i];
    }
    FaceGraphicsFlags.Clear();
    FaceGraphics.Clear();
    return 1;
}

namespace {

// Codes one face against the previous graphics.
void KeepFaceGraphics(RkGraphicsInMemory& kept, const RkGraphics& graphics, RkGraphics& previous) {
    // Starting from the defaults, faces with graphics A, A, B, A are kept as new, same, new, new:
    // the comparison is with the last new value, not with all earlier ones.
    if (GraphicsRecordEquals(graphics, previous)) {
        kept.AddSame();
    } else {
        kept.AddNew(graphics);
        previous = graphics;
    }
}

}  // namespace

std::uint32_t RkTopoContextRecord::BuildGraphicsInMemory(RkgOwnedPtr<RkGraphicsInMemory>& out) const {
    out = new RkGraphicsInMemory();
    RkGraphicsInMemory& kept = *out;
    RkGraphics previous = DefaultFaceGraphics();
    bool found = false;
    // A record that was read takes its graphics from the lists ReadGraphics filled; any other
    // takes them from the faces of its context.
    if (Direction == kRead) {
        kept.Reserve(FaceGraphics.size);
        for (std::uint32_t i = 0; i < FaceGraphics.size; ++i) {
            if (i < FaceGraphicsFlags.size && FaceGraphicsFlags.data[i] != 0) {
                found = true;
                KeepFaceGraphics(kept, FaceGraphics.data[i], previous);
            } else {
                // Faces without graphics get an entry too, which keeps positions aligned, and they
                // leave the previous graphics unchanged for the next comparison.
                kept.AddNone();
            }
        }
    } else if (Context) {
        RkgArray<RkgCountedPtr<RkFace>> faces;
        Context->CollectTopoItems(faces, 0);
        kept.Reserve(faces.size);
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            const RkSpecificBaseData* record =
                faces.data[i] ? faces.data[i]->GetSpecificBaseData() : nullptr;
            if (record != nullptr) {
                found = true;
                KeepFaceGraphics(kept, *record, previous);
            } else {
                kept.AddNone();
            }
        }
    }
    if (!found) {
        // This destroys the object that kept refers to, so kept must not be used afterwards. The
        // status is 0 either way: an empty output is what tells that no face has graphics.
        out = nullptr;
    } else {
        kept.Trim();
    }
    return 0;
}

void RkTopoContextRecord::LoadGraphicsInMemory(const RkGraphicsInMemory& kept) {
    // Fills the same two lists as ReadGraphics does, so ApplyGraphics can take over from here.
    kept.Decode(FaceGraphicsFlags, FaceGraphics);
}
