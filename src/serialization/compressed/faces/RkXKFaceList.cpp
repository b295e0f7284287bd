#include "serialization/compressed/core/XKReadChecks.h"
#include "serialization/compressed/faces/RkXKFaceList.h"

#include <new>

#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/output/RkOutputFunctions.h"
#include "base/runtime/RkProgressCounter.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkXKDeserialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataReader.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

namespace {

palvex::detail::XKFaceCreator faceCreator = &CreateXKFace;

// The smallest coded sizes of the counted records: a connex or a shell
// record takes at least one bit, a face record its 5-bit type code and more.
constexpr std::uint32_t kConnexBits = 1;
constexpr std::uint32_t kShellBits = 1;
constexpr std::uint32_t kFaceBits = 6;
// The most faces a shell's count reserves room for, whatever the bits left;
// past it, one face for each kReservedFaceBits bits left (at most
// kMostReservedFaces): a count is only checked at kFaceBits a face, and the
// room a false count reserves (97 bytes a face: tables and lists) stays
// within 7 times the bytes left.
constexpr std::uint32_t kReservedFaces = 1u << 18;
constexpr std::uint32_t kReservedFaceBits = 128;
constexpr std::uint32_t kMostReservedFaces = 1u << 26;

using palvex::detail::XKInputOf;

// Marks the input (status `code` unless one is set) and traces; 0.
std::int32_t Failed(RkXKDeserialization& stream, std::uint32_t code = kRkgInputDamaged) {
    if (RkgInputBuffer* input = XKInputOf(stream)) {
        input->Fail(code);
    }
    return static_cast<std::int32_t>(TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__)));
}

using palvex::detail::XKCountFits;

// The faces of a shell of `count` the tables make room for at once.
std::uint32_t ReservedFaces(RkXKDeserialization& stream, std::uint32_t count) {
    if (count <= kReservedFaces) {
        return count;
    }
    // Only of an open section of a fine input, where asking for no bits
    // reads and opens nothing (in a zlib section: what is inflated so far).
    RkgInputBuffer* input = XKInputOf(stream);
    const bool open = input != nullptr && input->OpenSectionBits() != nullptr;
    const std::uint64_t held = open ? palvex::detail::BitsLeftInSection(*input, 0) / kReservedFaceBits : 0;
    if (held <= kReservedFaces) {
        return kReservedFaces;
    }
    const std::uint64_t most = held < kMostReservedFaces ? held : kMostReservedFaces;
    return most < count ? static_cast<std::uint32_t>(most) : count;
}

std::uint32_t Plus(std::uint32_t size, std::uint32_t more) {
    const std::uint64_t sum = std::uint64_t{size} + more;
    return sum < 0xFFFFFFFFu ? static_cast<std::uint32_t>(sum) : 0xFFFFFFFFu;
}

// Room for `faces` more faces in both tables, in the shell's lists and in
// the reader's face list: grown face by face, by the library's tenth, each
// list of a large body was copied, into fresh pages, about ten times its
// final size.
void ReserveMaps(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkShell& shell, std::uint32_t faces) {
    GetFaceSenseMap()->Reserve(GetFaceSenseMap()->GetCount() + faces);
    GetCoEdgeToFaceMap()->Reserve(GetCoEdgeToFaceMap()->GetCount() + 4 * std::uintptr_t{faces});
    shell.ReserveFaces(Plus(shell.Faces().size, faces));
    if (reader != nullptr && stream.GetVersion() >= 5073) {
        reader->faceList.Reserve(Plus(reader->faceList.size, faces));
    }
}

bool IsFactoryType(std::uint32_t type) {
    return (type >= kRkXKIsoPlaneType && type <= kRkXKIsoBSplineSurfaceType) ||
           (type >= kRkXKAnaPlaneType && type <= kRkXKAnaBSplineSurfaceType) || type == kRkXKAnaGenericFaceType;
}

bool CancelRequested(const RkProgressCounter& progress) {
    if (progress.observer == nullptr) {
        return false;
    }
    const auto* flag = static_cast<const std::int32_t*>(progress.observer->context);
    return flag != nullptr && *flag != 0;
}

}  // namespace

namespace palvex::detail {

XKFaceCreator InstallXKFaceCreator(XKFaceCreator creator) noexcept {
    const XKFaceCreator previous = faceCreator;
    faceCreator = creator != nullptr ? creator : &CreateXKFace;
    return previous;
}

}  // namespace palvex::detail

std::int32_t ReadXKFace(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace& face, std::uint8_t* sense) {
    std::uint32_t type = 0;
    if (ReadXKTypeCode(stream, type) == 0) {
        return Failed(stream);
    }
    if (!IsFactoryType(type)) {
        return Failed(stream, 1);
    }
    // Held while it is read, so that a failed read frees it.
    RkgCountedPtr<RkXKFace> object(faceCreator(type));
    if (object.IsNull()) {
        return Failed(stream, 2);
    }
    if (object->Read(stream, reader, &face, sense) == 0) {
        return Failed(stream);
    }
    if (object->IsIsoFace()) {
        // The deletion list takes it over, unless the read handed it to a
        // holder of its own: then it lives as long as that holder.
        if (object->GetReferenceCount() == 1) {
            RegisterXKFaceForDeletion(object.Detach());
        }
    } else if (GetPointerAttribute10001(&face) == nullptr) {
        SetPointerAttribute10001(&face, object.Get());
    }
    if (face.Loops().size == 1) {
        face.SetOuterLoopIndex(0);
    }
    return 1;
}

std::int32_t ReadShellFaces(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkShell& shell,
                            RkgArray<std::uint8_t>& faceFlags) {
    std::uint8_t single = 0;
    if (stream.ReadBit(&single) == 0) {
        return Failed(stream);
    }
    std::uint32_t count = 1;
    if (single != 0) {
        shell.SetClosed(0);
    } else {
        if (ReadNumberOfBitsThenUnsignedInteger(stream, count) == 0) {
            return Failed(stream);
        }
        if (!XKCountFits(stream, count, kFaceBits)) {
            return Failed(stream);
        }
    }
    if (reader != nullptr && count >= palvex::detail::XKReadArenaFaces()) {
        reader->OpenReadArena();
    }
    if (GetFaceSenseMap() == nullptr) {
        CreateXKReadMaps();
    }
    // Room for the shell's faces and, at four a face, their coedges, made
    // at once rather than by doubling (each doubling of a million faces'
    // tables a copy into fresh pages): up to a bound, since a count is only
    // checked against the bits left.
    const std::uint32_t reserved = ReservedFaces(stream, count);
    if (reserved <= kReservedFaces) {
        ReserveMaps(stream, reader, shell, reserved);
    } else {
        try {
            ReserveMaps(stream, reader, shell, reserved);
        } catch (const std::bad_alloc&) {
            // Room past 2^18 faces is only a head start: without it the
            // read goes on as the tables' growth lets it, as it would have.
            ReserveMaps(stream, reader, shell, kReservedFaces);
        }
    }
    RkProgressCounter* progress = stream.GetProgressCounter();
    for (std::uint32_t i = 0; i < count; ++i) {
        const RkgCountedPtr<RkFace> face(new RkFace());
        std::uint8_t sense = 2;
        if (ReadXKFace(stream, reader, *face, &sense) == 0) {
            return 0;
        }
        if (shell.AddFace(face, sense) != 0) {
            return Failed(stream);
        }
        // The face was made above: it has no entry yet.
        (*GetFaceSenseMap())[*face] =
            static_cast<std::uintptr_t>(static_cast<std::intptr_t>(static_cast<std::int8_t>(sense)));
        if (progress != nullptr) {
            if (CancelRequested(*progress)) {
                return 0;
            }
            AdvanceProgress(*progress, 1);
        }
    }
    if (stream.GetVersion() < 5298) {
        return 1;
    }
    faceFlags.Clear();
    faceFlags.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t flag = 0;
        if (stream.ReadBit(&flag) == 0) {
            return Failed(stream);
        }
        faceFlags.Append(flag);
    }
    return 1;
}

std::int32_t ReadConnexes(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkBrepData& body,
                          RkgArray<RkgArray<std::uint8_t>>& shellFlags) {
    // A body the factory left without context has nowhere to mark the read.
    RkTopoContext* context = body.TopoContext().GetPointer();
    if (context == nullptr) {
        return Failed(stream);
    }
    context->SetBehaviourBit2(true);
    std::uint8_t single = 0;
    if (stream.ReadBit(&single) == 0) {
        return Failed(stream);
    }
    if (single != 0) {
        shellFlags.Clear();
        shellFlags.Append(RkgArray<std::uint8_t>());
        const RkgCountedPtr<RkConnex> connex(new RkConnex());
        const RkgCountedPtr<RkShell> shell(new RkShell());
        const std::int32_t result = ReadShellFaces(stream, reader, *shell, shellFlags.data[0]);
        connex->AddShell(shell);
        body.AddConnex(connex);
        return result;
    }
    std::uint32_t connexCount = 0;
    if (ReadNumberOfBitsThenUnsignedInteger(stream, connexCount) == 0) {
        return Failed(stream);
    }
    // The writer stores a body without connex plain: a count of 0 is the
    // zero padding of a stream cut after the body's header.
    if (connexCount == 0 || !XKCountFits(stream, connexCount, kConnexBits)) {
        return Failed(stream);
    }
    for (std::uint32_t c = 0; c < connexCount; ++c) {
        const RkgCountedPtr<RkConnex> connex(new RkConnex());
        std::uint32_t shellCount = 0;
        if (ReadNumberOfBitsThenUnsignedInteger(stream, shellCount) == 0) {
            return Failed(stream);
        }
        if (!XKCountFits(stream, shellCount, kShellBits)) {
            return Failed(stream);
        }
        for (std::uint32_t s = 0; s < shellCount; ++s) {
            shellFlags.Append(RkgArray<std::uint8_t>());
            const RkgCountedPtr<RkShell> shell(new RkShell());
            if (ReadShellFaces(stream, reader, *shell, shellFlags.data[shellFlags.size - 1]) == 0) {
                return 0;
            }
            connex->AddShell(shell);
        }
        body.AddConnex(connex);
    }
    return 1;
}
