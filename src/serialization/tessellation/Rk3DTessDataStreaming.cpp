// The PRC 3D tessellation (172) with its face records, and the entry points
// of its compressed form (173).
//
// From 7047 a mesh whose normals are to be recomputed travels without them:
// the writer drops the normal slots of the triangulated indices, the reader
// rebuilds the layout from the face records and computes the normals from
// the crease angle.

#include <algorithm>
#include <new>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/TessellationStreaming.h"
#include "serialization/tessellation/PrcTessellationValues.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

using palvex::detail::FailTessellationRead;

constexpr std::uint32_t kMeshCode = 172;
constexpr std::uint32_t kFaceCode = 174;
// From it has-loops travels; below it reads as has-faces.
constexpr std::uint32_t kHasLoopsVersion = 7039;
// From it the must-recalculate block follows the flags and the crease angle
// leaves the end of the entity.
constexpr std::uint32_t kRecalculateVersion = 7047;

// Every entry of every face's full layout, in face then layout order, as
// visit(face, position, isNormal) with its position in the triangulated
// indices; a face's walk ends when visit answers false. The layout, not the
// triangles, decides: a fan or strip too short to make a triangle still has
// its entries, which the reader's size check counts and the validation reads.
template <class Visit>
void ForEachLayoutSlot(const Rk3DTessData& mesh, Visit visit) {
    using palvex::detail::FaceTessEntry;
    using palvex::detail::FaceTessRun;
    for (std::uint32_t f = 0; f < mesh.faceRecords.size; ++f) {
        const RkFaceTessData& face = mesh.faceRecords.data[f];
        const std::uint64_t first = face.startTriangulated;
        palvex::detail::WalkFaceTessEntries(
            face, [&](const FaceTessRun&, std::uint32_t, std::uint32_t, FaceTessEntry what, std::uint64_t entry) {
                return visit(f, first + entry, what == FaceTessEntry::Normal);
            });
    }
}

// The full layout of a stripped array, then the normals. `stripped` says
// whether `read` lacks the normal slots.
// `read` is taken over when it becomes the indices as it is.
std::int32_t RebuildIndices(Rk3DTessData& mesh, RkgArray<std::uint32_t>& read, bool stripped) {
    if (read.size == 0) {
        return 0;
    }
    if (!stripped) {
        palvex::detail::TakeArray(mesh.triangulatedIndices, read);
        return 0;
    }
    // A face with more data entries than `read` holds cannot be filled: its
    // walk stops there, so a damaged count never makes it long.
    bool tooShort = false;
    std::uint64_t length = 0;
    std::uint64_t normalEntries = 0;
    std::uint32_t face = 0;
    std::uint64_t faceData = 0;
    ForEachLayoutSlot(mesh, [&](std::uint32_t f, std::uint64_t position, bool normal) {
        if (f != face) {
            face = f;
            faceData = 0;
        }
        if (position + 1 > length) {
            length = position + 1;
        }
        if (normal) {
            ++normalEntries;
        } else if (++faceData > read.size) {
            tooShort = true;
            return false;
        }
        return true;
    });
    if (tooShort) {
        return -1;
    }
    if (length == 0) {
        // No face says where the normal slots lie: the values stay as read.
        palvex::detail::TakeArray(mesh.triangulatedIndices, read);
        return 0;
    }
    // Every slot that is no normal slot takes a value of `read`.
    if (length > 0xFFFFFFFFu || length > read.size + normalEntries) {
        return -1;
    }
    std::vector<std::uint8_t> normalSlot(static_cast<std::size_t>(length), 0);
    ForEachLayoutSlot(mesh, [&](std::uint32_t, std::uint64_t position, bool normal) {
        if (normal) {
            normalSlot[position] = 1;
        }
        return true;
    });
    std::uint64_t dataSlots = 0;
    for (std::uint8_t slot : normalSlot) {
        dataSlots += slot == 0 ? 1 : 0;
    }
    // A short array would leave data slots without values.
    if (dataSlots > read.size) {
        return -1;
    }
    RkgArray<std::uint32_t> full(static_cast<std::uint32_t>(length));
    std::uint32_t next = 0;
    for (std::uint32_t p = 0; p < full.size; ++p) {
        full.data[p] = normalSlot[p] != 0 ? 0 : read.data[next++];
    }
    palvex::detail::TakeArray(mesh.triangulatedIndices, full);
    mesh.normals.Clear();
    for (int i = 0; i < 3; ++i) {
        mesh.normals.Append(0.0f);
    }
    const double radians = mesh.creaseAngle * std::numbers::pi / 180.0;
    return mesh.RecomputeNormals(mesh.Coordinates().size / 3, radians) == 0 ? 0 : -1;
}

// The entries of the faces' full layouts that are not normal slots: what a
// stripped array must hold. Counted per run, never per triangle.
std::uint64_t CountDataEntries(const RkgArray<RkFaceTessData>& faces) {
    using namespace palvex::detail;
    std::uint64_t total = 0;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        WalkFaceTessLayout(faces.data[f], [&](const FaceTessRun& run) {
            std::uint64_t normals = 0;
            if (IsFaceTessTriangleKind(run.kind)) {
                normals = IsFaceTessOneNormalKind(run.kind) ? 1 : 3;
            } else {
                normals = run.singleNormal ? 1 : run.vertices;
            }
            const std::uint64_t perEntity = run.entriesPerEntity > normals ? run.entriesPerEntity - normals : 0;
            total += perEntity * run.entities;
            return true;
        });
    }
    return total;
}

// Two faces whose layouts claim a common entry, as (first, second) in face
// order; none: (0, 0). Without its normal slots a mesh keeps no place of
// its own for each face's entries, so neither the writer nor the reader of
// the stripped form can share them.
std::pair<std::uint32_t, std::uint32_t> FacesSharingEntries(const RkgArray<RkFaceTessData>& faces) {
    struct Span {
        std::uint64_t first;
        std::uint64_t end;
        std::uint32_t face;
    };
    std::vector<Span> spans;
    spans.reserve(faces.size);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        std::uint64_t entries = 0;
        palvex::detail::WalkFaceTessLayout(faces.data[f], [&](const palvex::detail::FaceTessRun& run) {
            entries = run.firstEntry + run.Entries();
            return true;
        });
        if (entries != 0) {
            const std::uint64_t first = faces.data[f].startTriangulated;
            spans.push_back({first, first + entries, f});
        }
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.first != b.first ? a.first < b.first : a.face < b.face;
    });
    // The span reaching furthest so far overlaps any that starts before its end.
    std::size_t furthest = 0;
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[furthest].end) {
            return std::minmax(spans[furthest].face, spans[i].face);
        }
        if (spans[i].end > spans[furthest].end) {
            furthest = i;
        }
    }
    return {0, 0};
}

void WriteUnsignedList(RkSerialization& stream, const RkgArray<std::uint32_t>& values) {
    stream.WriteUnsignedInteger(values.size);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        stream.WriteUnsignedInteger(values.data[i]);
    }
}

// The face records after their count: 174 read into its position, any other
// code passed over by the file's schema, its position kept default.
bool ReadFaceRecords(RkDeserialization& stream, RkgArray<RkFaceTessData>& out) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return false;
    }
    RkgArray<RkFaceTessData> faces;
    const auto grow = [&] {
        faces.Reserve(palvex::detail::NextListCapacity(faces.capacity, count, sizeof(RkFaceTessData)));
        return true;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t code = 0;
        if (stream.ReadUnsignedInteger(code) != 1) {
            palvex::detail::ListElementFailed(stream);
            return false;
        }
        if (faces.size == faces.capacity && !palvex::detail::GuardAllocation(stream, grow)) {
            return false;
        }
        faces.Append(RkFaceTessData());
        if (code == kFaceCode) {
            if (faces.data[faces.size - 1].ReadPRC(stream) == 0) {
                return false;
            }
        } else if (stream.ReadSchemaForType(code) == 0) {
            return false;
        }
    }
    palvex::detail::TakeArray(out, faces);
    return true;
}

}  // namespace

std::uint32_t Rk3DTessData::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kMeshCode);
    return WriteContent(stream);
}

std::uint32_t Rk3DTessData::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkBaseTessData::PrepareWritePRC(context);
    for (std::uint32_t i = 0; i < faceRecords.size; ++i) {
        faceRecords.data[i].PrepareWritePRC(context);
    }
    return 1;
}

std::uint32_t Rk3DTessData::WriteContent(RkSerialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    const std::uint8_t flagBits = GetFlags();
    const bool recalculateBlock = version >= kRecalculateVersion;
    const bool stripped = recalculateBlock && mustRecalculateNormals != 0;
    // Faces sharing entries have no place of their own in the stripped
    // array, so no reader could give them their values back.
    if (const auto shared = stripped ? FacesSharingEntries(faceRecords) : std::pair<std::uint32_t, std::uint32_t>{};
        shared.first != shared.second) {
        if (stream.GetOutput() != nullptr && stream.GetStatus() == 0) {
            stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
        }
        return 0;
    }
    // A face whose entries name nothing in the arrays written would make
    // every reader refuse the mesh: the write fails rather than write it.
    RkgArray<std::uint32_t> kept;
    if (stripped) {
        StripNormalIndices(kept);
    }
    RkgArray<std::uint32_t>& written = stripped ? kept : triangulatedIndices;
    if ((stripped && kept.size != 0 && CountDataEntries(faceRecords) > kept.size) ||
        !IndicesReadBack(written, stripped, stripped ? 0 : normals.size)) {
        if (stream.GetOutput() != nullptr && stream.GetStatus() == 0) {
            stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
        }
        return 0;
    }
    WriteBaseContent(stream);
    stream.WriteBool((flagBits & kHasFaces) != 0 ? 1 : 0);
    if (version >= kHasLoopsVersion) {
        stream.WriteBool((flagBits & kHasLoops) != 0 ? 1 : 0);
    }
    if (recalculateBlock) {
        stream.WriteBool(stripped ? 1 : 0);
        if (stripped) {
            stream.WriteCharacter(normalsRecalculationFlags);
            stream.WriteDouble(creaseAngle);
        }
    }
    if (stripped) {
        stream.WriteUnsignedInteger(0);
    } else {
        palvex::detail::WriteFloatsAsDoubles(stream, normals);
    }
    WriteUnsignedList(stream, wireIndices);
    WriteUnsignedList(stream, written);
    stream.WriteUnsignedInteger(faceRecords.size);
    for (std::uint32_t i = 0; i < faceRecords.size; ++i) {
        faceRecords.data[i].WritePRC(stream);
    }
    palvex::detail::WriteFloatsAsDoubles(stream, textureCoordinates);
    if (!recalculateBlock) {
        stream.WriteDouble(creaseAngle);
    }
    return 1;
}

void Rk3DTessData::StripNormalIndices(RkgArray<std::uint32_t>& out) const {
    out.Clear();
    if (mustRecalculateNormals == 0) {
        out = triangulatedIndices;
        return;
    }
    std::vector<std::uint8_t> normalSlot(triangulatedIndices.size, 0);
    // The reader rebuilds from the same layout walk, so what is kept here is
    // exactly what it puts back.
    ForEachLayoutSlot(*this, [&](std::uint32_t, std::uint64_t position, bool normal) {
        if (position >= normalSlot.size()) {
            return false;
        }
        if (normal) {
            normalSlot[position] = 1;
        }
        return true;
    });
    std::uint32_t kept = 0;
    for (std::uint8_t slot : normalSlot) {
        kept += slot == 0 ? 1 : 0;
    }
    out.Reserve(kept);
    for (std::uint32_t p = 0; p < triangulatedIndices.size; ++p) {
        if (normalSlot[p] == 0) {
            out.Append(triangulatedIndices.data[p]);
        }
    }
}

std::int32_t Rk3DTessData::RestoreNormalIndices(const RkgArray<std::uint32_t>& read) {
    RkgArray<std::uint32_t> copy(read);
    return RebuildIndices(*this, copy, mustRecalculateNormals != 0);
}

std::uint32_t Rk3DTessData::ReadPRC(RkDeserialization& stream) {
    // Arrays the read sizes raise on exhausted memory, and the iterators on
    // a face that disagrees with the arrays: both end the read as a status.
    try {
        const std::uint32_t version = stream.GetVersion();
        // Lent arrays belong to their lender: the read lets go of them
        // rather than replacing (and so freeing) them.
        if ((GetBorrowed() & kBorrowedStorage) != 0) {
            ForgetStorage(normals);
            ForgetStorage(textureCoordinates);
        }
        if (ReadBaseContent(stream) == 0) {
            return 0;
        }
        std::uint8_t hasFaces = 0;
        if (stream.ReadBool(hasFaces) != 1) {
            return FailTessellationRead(stream);
        }
        std::uint8_t hasLoops = hasFaces;
        if (version >= kHasLoopsVersion && stream.ReadBool(hasLoops) != 1) {
            return FailTessellationRead(stream);
        }
        std::uint8_t bits = GetFlags();
        bits = static_cast<std::uint8_t>(hasFaces != 0 ? bits | kHasFaces : bits & ~kHasFaces);
        bits = static_cast<std::uint8_t>(hasLoops != 0 ? bits | kHasLoops : bits & ~kHasLoops);
        SetFlags(bits);
        bool stripped = false;
        if (version >= kRecalculateVersion) {
            std::uint8_t recalculate = 0;
            if (stream.ReadBool(recalculate) != 1) {
                return FailTessellationRead(stream);
            }
            mustRecalculateNormals = recalculate != 0 ? 1 : 0;
            if (recalculate != 0 &&
                (stream.ReadCharacter(normalsRecalculationFlags) != 1 || stream.ReadDouble(creaseAngle) != 1)) {
                return FailTessellationRead(stream);
            }
            stripped = recalculate != 0;
        }
        RkgArray<std::uint32_t> read;
        if (!palvex::detail::ReadFloatsFromDoubles(stream, normals) ||
            !palvex::detail::ReadUnsignedList(stream, wireIndices) ||
            !palvex::detail::ReadUnsignedList(stream, read) || !ReadFaceRecords(stream, faceRecords) ||
            !palvex::detail::ReadFloatsFromDoubles(stream, textureCoordinates)) {
            return FailTessellationRead(stream);
        }
        if (version < kRecalculateVersion && stream.ReadDouble(creaseAngle) != 1) {
            return FailTessellationRead(stream);
        }
        if (stream.ReadSchemaForType(kMeshCode) == 0) {
            return FailTessellationRead(stream);
        }
        // A stripped array too short for the faces' data is damage, not a
        // mesh to trim: the rebuild would have nothing to put in its slots.
        if (const auto [face, other] = stripped && read.size != 0 ? FacesSharingEntries(faceRecords)
                                                                   : std::pair<std::uint32_t, std::uint32_t>{};
            face != other) {
            return stream.FailDamaged("3D tessellation without normals: faces " + std::to_string(face) + " and " +
                                      std::to_string(other) + " share triangulated entries");
        }
        if (const std::uint64_t needed = CountDataEntries(faceRecords);
            stripped && read.size != 0 && needed > read.size) {
            return stream.FailDamaged("3D tessellation: its faces need " + std::to_string(needed) +
                                      " triangulated indices without normals, the array holds " +
                                      std::to_string(read.size));
        }
        // An index naming nothing breaks the published layout: the read
        // fails rather than hand on a mesh with faces silently emptied.
        if (std::string problem; !ValidateIndices(read, stripped, &problem)) {
            return stream.FailDamaged("3D tessellation: " + problem);
        }
        if (RebuildIndices(*this, read, stripped) != 0) {
            return FailTessellationRead(stream);
        }
        return 1;
    } catch (const std::bad_alloc&) {
        palvex::detail::AllocationFailed(stream);
    } catch (const RkStrongAssertFailed&) {
        stream.Fail(kRkgInputDamaged);
    }
    return PALVEX_TRACE_READ();
}

std::uint32_t Rk3DTessData::WriteCompressed(const CompressedTessParameters& parameters, RkSerialization& stream) {
    return static_cast<std::uint32_t>(WriteCompressedTess3D(stream, *this, parameters));
}

std::int32_t Rk3DTessData::ReadCompressed(RkDeserialization& stream) {
    // A read that set a status failed, whatever the coder answered.
    const std::uint32_t answer = ReadCompressedTess3D(stream, *this);
    return answer == 0 && stream.GetStatus() == 0 ? 0 : -1;
}
