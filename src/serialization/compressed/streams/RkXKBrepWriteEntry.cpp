// The compressed write of one B-rep body (PRC 156): a manifold copy of the
// body, its tolerance factor, its conversion into the compressed model,
// then the header, the body's PRC part and the body stream, which reach the
// caller's stream only once they decode. Anything that fails refuses the
// body: the caller then writes it plain.

#include <cmath>
#include <optional>

#include "brepservices/healer/RkBrepHealer.h"
#include "base/RkTypeIds.h"
#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"
#include "base/util/RkXKTolerances.h"
#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgMemory.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/RkCompressedBodyWrites.h"
#include "serialization/compressed/conversion/RkXKConversion.h"
#include "serialization/compressed/streams/RkXKBrepDataReader.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "serialization/compressed/streams/RkXKBrepWriteEntry.h"
#include "serialization/compressed/streams/RkXKScratchCommit.h"
#include "serialization/compressed/streams/RkXKSerializeRoundTrip.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"
#include "topology/swap/RkSwapState.h"

namespace {

constexpr std::uint32_t kPrcBrepDataCompressed = 156;
constexpr std::uint32_t kPrcBodyVersion = 6300;
// Versions whose factor rules differ.
constexpr std::uint32_t kCheckedBodyVersion = 3098;
constexpr std::uint32_t kFactorVersion = 3295;
constexpr std::uint32_t kScaledFactorVersion = 5084;
constexpr double kOldLargestFactor = 100.0;
constexpr double kLargestFactor = 4294967295.0;
constexpr double kSmallestTolerance = 1e-12;
constexpr double kDefaultTolerance = 1e-8;
// An XK factor not above this counts as unset.
constexpr double kLeastXKFactor = 1e-12;

constexpr char16_t kStoredPlainKey[] = u"STEP:2500";
constexpr char16_t kStoredPlainText[] = u"Error in PRC creation; corresponding item will be stored uncompressed\n";

// The warning through the stream's own table, when it has one; with `error`
// also the process-wide error. The catalogue text is an argument, never
// the format.
void WarnStoredPlain(RkSerialization& stream, bool error) {
    const RkWChar* text = GetMsgText(kStoredPlainKey, kStoredPlainText);
    const RkOutputFunctions* table = stream.Progress().observer;
    if (table == nullptr || table->reportWarning == nullptr) {
        return;
    }
    table->reportWarning(nullptr, u"%s", text);
    if (error) {
        GetOutputFunctions().reportError(nullptr, u"%s", text);
    }
}

// What every refusal leaves: the Boolean 0 that says "plain" below 6300,
// nothing from 6300.
std::uint32_t Refuse(RkSerialization& stream) {
    if (stream.GetVersion() < kPrcBodyVersion) {
        stream.WriteBoolean(0, nullptr, 1);
    }
    return 0;
}

// The largest whole multiple of the body tolerance within the requested
// one divided by the caller's two XK factors (as the curve writers divide
// it; a second factor not above 1e-12 is unset) and from 5084 by the
// stream's two scales, at least 1; below 5084 at most 100. Clamped to a
// u32: a tiny body tolerance or scale would otherwise overflow the
// conversion.
std::uint32_t ToleranceFactor(const RkXKSerialization& xk, double bodyTolerance, std::uint32_t version) {
    const double t = bodyTolerance < kSmallestTolerance ? kDefaultTolerance : bodyTolerance;
    const double second = xk.scale.secondFactor > kLeastXKFactor ? xk.scale.secondFactor : 1.0;
    double r = xk.GetRequestedTolerance() / (second * xk.scale.firstFactor) / t;
    if (version >= kScaledFactorVersion) {
        r /= xk.GetScaleFactor1() * xk.GetScaleFactor2();
    }
    if (!(r >= 1.0)) {
        return 1;
    }
    if (r > kOldLargestFactor && version < kScaledFactorVersion) {
        return 100;
    }
    const double whole = std::floor(r);
    return whole >= kLargestFactor ? 0xFFFFFFFFu : static_cast<std::uint32_t>(whole);
}

bool HeldByBrepModel(const RkBrepData& body) {
    const RkRepresentationItem* owner = body.GetOwner();
    return owner != nullptr && owner->IsOfType(kRkBrepModelType);
}

// The copy joins the lists unless the body is there already: a body met
// twice keeps its first copy.
void RecordReadBack(RkXKSerialization& xk, RkBrepData& body, const RkgCountedPtr<RkBrepData>& copy) {
    for (std::uint32_t i = 0; i < xk.writtenBodies.size; ++i) {
        if (xk.writtenBodies.data[i].item.GetPointer() == &body) {
            return;
        }
    }
    RkXKWrittenItem written;
    written.item = &body;
    xk.writtenBodies.Append(written);
    xk.bodyCopies.Append(RkgCountedPtr<RkgCountedObject>(copy.GetPointer()));
}

palvex::detail::XKModelBuild modelBuild = nullptr;

}  // namespace

namespace palvex::detail {
XKModelBuild SetXKModelBuild(XKModelBuild build) noexcept {
    const XKModelBuild previous = modelBuild;
    modelBuild = build;
    return previous;
}
}  // namespace palvex::detail

std::uint32_t WriteCompressedBrep(RkSerialization& stream, RkBrepData& body) {
    RkTopoContext* const context = body.TopoContext().GetPointer();
    if (context == nullptr) {
        RaiseStrongAssert();
    }
    const std::uint32_t version = GetXKWriteVersion();
    RkXKSerialization& xk = stream.XKSerialization();

    // The manifold gate, the copy, its conversion and the decode check make
    // and drop some tens of objects per face, which nothing keeps after the
    // write: from an arena of the write's own they cost no heap call each,
    // and their teardown only counts them off their chunks. A swapped-out
    // body is swapped in by the reading steps, into the caller's body: it
    // keeps the heap.
    const palvex::detail::OwnedObjectArena arena(IsEntityInMemory(*context));
    const palvex::detail::ObjectArenaScope objects(arena.Get());
    const palvex::detail::ArrayArenaScope arrays(arena.Get());

    // Manifold gate, on a copy: the caller's body never changes.
    const bool manifold = body.IsManifold(nullptr);
    RkBrepData* copied = nullptr;
    if (body.CopyTopology(copied) != 0 || copied == nullptr) {
        WarnStoredPlain(stream, false);
        return Refuse(stream);
    }
    const RkgCountedPtr<RkBrepData> copy(copied);
    if (!manifold && (RkBrepHealer::MakeManifold(*copy) != 0 || !copy->IsManifold(nullptr))) {
        WarnStoredPlain(stream, false);
        return Refuse(stream);
    }

    // A body read from compressed data keeps its coded geometry.
    const bool readCompressed = context->GetNoSwapFlag() != 0;
    SetXKKeepCodedGeometry(0);
    if (readCompressed) {
        SetXKKeepCodedGeometry(1);
        SetXKCodedTolerance(context->GetTolerance());
    }
    if (version >= kFactorVersion) {
        xk.toleranceFactor = readCompressed ? 1 : ToleranceFactor(xk, body.GetTolerance(), version);
    }

    RkXKBrepDataWriter writer(&xk, copy.GetPointer());
    writer.bodyDropped = true;
    if (version < kCheckedBodyVersion && !CheckXKCompressibleBody(writer)) {
        return Refuse(stream);
    }
    const std::int32_t status = modelBuild != nullptr ? modelBuild(writer) : BuildXKModel(writer);
    if (status != 0) {
        if (status < 0) {
            WarnStoredPlain(stream, true);
        }
        return Refuse(stream);
    }

    // Read-back keeps the decoded copy of a B-rep model's body; its read
    // context carries the globals tables the body's base data refer to.
    const bool readBack = xk.readBackFlag != 0 && HeldByBrepModel(body);
    std::optional<RkDeserializationContext> readBackContext;
    // What the read-back keeps (the globals tables, the decoded copy) comes
    // from the heap: it would hold the arena's chunks after the write.
    std::optional<palvex::detail::ObjectArenaScope> keptObjects;
    std::optional<palvex::detail::ArrayArenaScope> keptArrays;
    if (readBack) {
        keptObjects.emplace(nullptr);
        keptArrays.emplace(nullptr);
    }
    if (readBack && SerializeRoundTrip(xk.GetSerializedObject(), xk.GetSerializationContext(),
                                       &readBackContext.emplace(stream.GetVersion())) != 0) {
        WarnStoredPlain(stream, false);
        return Refuse(stream);
    }

    RkgCountedPtr<RkBrepData> decodedCopy;
    palvex::detail::XKScratchSteps steps;
    steps.writePrefix = [&](RkSerialization& scratch) {
        if (scratch.GetVersion() < kPrcBodyVersion) {
            return scratch.WriteBoolean(1, nullptr, 1) != 0;
        }
        scratch.WriteUnsignedInteger(kPrcBrepDataCompressed, nullptr, 1);
        // The body's PRC part with no box after it: the flag byte a
        // compressed body was read with, else 0.
        copy->WriteBaseContent(scratch);
        const bool declared = readCompressed && body.HasDeclaredBehaviour();
        scratch.WriteCharacter(declared ? body.WrittenBehaviour() : 0, nullptr, 1);
        return scratch.GetStatus() == 0;
    };
    steps.writeDecoded = [&](RkSerialization& scratch) {
        const palvex::detail::XKBitStreamRedirect redirect(xk, scratch);
        return WriteBrepData(writer, 0) == 0;
    };
    steps.decode = [&](RkDeserialization& in) {
        RkBrepData* empty = nullptr;
        if (RkBrepData::CreateEmpty(nullptr, context->Behaviour(), empty) != 0 || empty == nullptr) {
            return false;
        }
        const RkgCountedPtr<RkBrepData> decoded(empty);
        decoded->TopoContext()->SetTolerance(context->GetTolerance());
        RkXKBrepDataReader reader(&in.XKDeserialization(), decoded.GetPointer());
        // Only a read-back keeps the decoded copy.
        reader.checkOnly = !readBack;
        if (ReadBrepData(reader) != 1) {
            return false;
        }
        // The reader gives the context the stream's tolerance; the copy
        // stands for the body and keeps the body's.
        decoded->TopoContext()->SetTolerance(context->GetTolerance());
        decodedCopy = decoded;
        return true;
    };
    steps.readContext = readBack ? &*readBackContext : nullptr;
    if (palvex::detail::CommitThroughScratch(stream, steps) == 0) {
        WarnStoredPlain(stream, false);
        return Refuse(stream);
    }
    if (readBack && decodedCopy) {
        RecordReadBack(xk.ReadBackLists(), body, decodedCopy);
    }
    return 1;
}
