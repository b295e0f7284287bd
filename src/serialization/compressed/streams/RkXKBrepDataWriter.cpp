#include "serialization/compressed/streams/RkXKBrepDataWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/util/RkXKTolerances.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace {

// Versions whose stream layout differs.
constexpr std::uint32_t kNoFactorVersion = 3295;
constexpr std::uint32_t kFaceListVersion = 5073;
constexpr std::uint32_t kNoBaseCountVersion = 5081;
constexpr std::uint32_t kIsoCountsVersion = 5298;
constexpr std::uint32_t kPrcBodyVersion = 6300;
// A body without tolerance is written at this one (times the factor).
constexpr double kSmallestTolerance = 1e-12;
constexpr double kDefaultTolerance = 1e-8;

void Detach(RkgObjectWithAdditionalData* item) {
    // The removal, not a null pointer under the key: an entry left behind
    // would still count as the item's additional data.
    if (item != nullptr) {
        RemovePointerAttribute10001(item);
    }
}

// Every face, edge and vertex of the body, walked through its connexes: the
// walk needs no topological context, so a body the conversion left
// half-built is cleaned too.
void DetachAll(RkBrepData& body) {
    const RkBrepData::ConnexList& connexes = body.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex* connex = connexes.data[c].GetPointer();
        if (connex == nullptr) {
            continue;
        }
        for (std::uint32_t s = 0; s < connex->Shells().size; ++s) {
            const RkShell* shell = connex->Shells().data[s].GetPointer();
            if (shell == nullptr) {
                continue;
            }
            for (std::uint32_t f = 0; f < shell->Faces().size; ++f) {
                RkFace* face = shell->Faces().data[f].GetPointer();
                if (face == nullptr) {
                    continue;
                }
                Detach(face);
                for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
                    const RkLoop* loop = face->Loops().data[l].GetPointer();
                    if (loop == nullptr) {
                        continue;
                    }
                    for (std::uint32_t k = 0; k < loop->CoEdges().size; ++k) {
                        const RkCoEdge* coedge = loop->CoEdges().data[k].GetPointer();
                        RkEdge* edge = coedge != nullptr ? coedge->Edge().GetPointer() : nullptr;
                        if (edge == nullptr) {
                            continue;
                        }
                        Detach(edge->StartVertex().GetPointer());
                        Detach(edge->EndVertex().GetPointer());
                        Detach(edge);
                    }
                }
            }
        }
    }
}

bool WriteNB(RkXKSerialization& xk, std::uint32_t value) {
    return WriteNumberOfBitsThenUnsignedInteger(xk, value) != 0;
}

// Whether the value has a field of that width (the fixed-width write would
// saturate it without a word).
bool Fits(std::uint32_t value, std::uint32_t width) {
    return width >= 32 || static_cast<std::uint64_t>(value) < (std::uint64_t{1} << width);
}

}  // namespace

RkXKBrepDataWriter::RkXKBrepDataWriter(RkXKSerialization* context, RkBrepData* body) noexcept
    : body(body), context(context) {}

RkXKBrepDataWriter::~RkXKBrepDataWriter() {
    if (body && !bodyDropped) {
        DetachAll(*body);
    }
    // A listed face may not belong to the body's shells.
    for (std::uint32_t i = 0; i < faceList.size && !bodyDropped; ++i) {
        Detach(faceList.data[i].GetPointer());
    }
    body = nullptr;
    faceList.Clear();
}

std::uint32_t RkXKBrepDataWriter::GetOutputSize() const {
    const RkSerialization* stream = context != nullptr ? context->GetBitStream() : nullptr;
    return stream != nullptr ? stream->GetBufferSize() : 0;
}

std::uint8_t* RkXKBrepDataWriter::CopyOutputBytes() const {
    const RkSerialization* stream = context != nullptr ? context->GetBitStream() : nullptr;
    const std::uint32_t size = stream != nullptr ? stream->GetBufferSize() : 0;
    const std::uint8_t* bytes = stream != nullptr ? stream->GetBuffer() : nullptr;
    if (size == 0 || bytes == nullptr) {
        return nullptr;
    }
    auto* copy = static_cast<std::uint8_t*>(std::malloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, bytes, size);
    }
    return copy;
}

std::uint32_t WriteXKIndexWidth(RkXKBrepDataWriter& writer, std::uint32_t& width) {
    const std::uint64_t m = writer.xkEdgeCount > writer.xkVertexCount ? writer.xkEdgeCount : writer.xkVertexCount;
    std::uint32_t w = 1;
    std::uint64_t p = 1;
    while (m > p) {
        p *= 2;
        ++w;
    }
    width = w;
    if (writer.context == nullptr) {
        return 0;
    }
    writer.context->indexWidth = w;
    return WriteNB(*writer.context, w) ? 1 : 0;
}

std::int32_t WriteXKShell(RkXKBrepDataWriter& writer, RkShell& shell) {
    if (writer.context == nullptr) {
        return -1;
    }
    RkXKSerialization& xk = *writer.context;
    const RkShell::FaceList& faces = shell.Faces();
    const RkgArray<std::uint8_t>& orientations = shell.FaceOrientations();
    const std::uint32_t n = faces.size;
    if (orientations.size != n) {
        return -1;
    }
    if (n == 1) {
        if (xk.WriteBoolean(1) == 0) {
            return -1;
        }
    } else if (xk.WriteBoolean(0) == 0 || !WriteNB(xk, n)) {
        return -1;
    }
    // Every face must carry its compressed face before a bit of a record
    // goes out.
    RkgArray<RkXKFace*> objects;
    objects.Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        RkFace* face = faces.data[i].GetPointer();
        auto* attached = face != nullptr ? static_cast<RkgCountedObjectWithType*>(GetXKAttachment(face)) : nullptr;
        auto* object = attached != nullptr && attached->IsOfType(kRkXKFaceType) ? static_cast<RkXKFace*>(attached)
                                                                                 : nullptr;
        if (object == nullptr) {
            return -1;
        }
        objects.Append(object);
    }
    // Iso faces first: their records number the iso range of the edges and
    // vertices.
    for (std::uint32_t pass = 0; pass < 2; ++pass) {
        const bool iso = pass == 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            RkXKFace* object = objects.data[i];
            if (object->IsIsoFace() != iso) {
                continue;
            }
            if (object->Write(faces.data[i].GetPointer(), orientations.data[i], xk, &writer) == 0) {
                return -1;
            }
        }
    }
    if (GetXKWriteVersion() >= kIsoCountsVersion) {
        for (std::uint32_t i = 0; i < n; ++i) {
            if (xk.WriteBoolean(objects.data[i]->IsIsoFace() ? 1 : 0) == 0) {
                return -1;
            }
        }
    }
    return 0;
}

std::int32_t WriteBrepData(RkXKBrepDataWriter& writer, std::uint8_t endSection) {
    RkXKSerialization* xk = writer.context;
    RkSerialization* stream = xk != nullptr ? xk->GetBitStream() : nullptr;
    if (stream == nullptr || !writer.body) {
        return -1;
    }
    RkBrepData& body = *writer.body;
    const std::uint32_t version = GetXKWriteVersion();

    double t = body.GetTolerance();
    if (!(t >= kSmallestTolerance)) {
        t = kDefaultTolerance;
    }
    double tolerance = t * static_cast<double>(xk->toleranceFactor);
    // The reader refuses a stream whose grid would be empty or endless.
    if (!std::isfinite(tolerance) || tolerance <= 0.0) {
        return -1;
    }
    if (xk->WriteDouble(tolerance) == 0) {
        return -1;
    }
    if (version < kNoFactorVersion && xk->WriteUnsignedInteger(xk->toleranceFactor) == 0) {
        return -1;
    }
    // Keep-coded mode: values coded under a finer tolerance cannot be kept
    // under this one; under a coarser one they are, and the state follows
    // them while the stream keeps the value written.
    if (IsXKKeepCodedGeometry() != 0) {
        const double coded = GetXKCodedTolerance();
        if (coded != tolerance) {
            if (tolerance > coded) {
                SetXKKeepCodedGeometry(0);
            } else {
                tolerance = coded;
            }
        }
    }
    SetXKEpsilon(1e-9);
    SetXKFineTolerance(tolerance / 100);
    SetXKTolerance(tolerance);
    SetXKTenthTolerance(tolerance / 10);
    SetXKQuantizationStep(tolerance / 100);

    std::uint32_t width = 0;
    if (WriteXKIndexWidth(writer, width) == 0) {
        return -1;
    }
    if (version >= kIsoCountsVersion) {
        if (!Fits(writer.isoVertexCount, width) || !Fits(writer.isoEdgeCount, width)) {
            return -1;
        }
        if (WriteFixedWidthUnsignedInteger(*xk, writer.isoVertexCount, width) == 0 ||
            WriteFixedWidthUnsignedInteger(*xk, writer.isoEdgeCount, width) == 0) {
            return -1;
        }
    }

    const RkBrepData::ConnexList& connexes = body.Connexes();
    // The reader takes a body without connex for a cut stream.
    if (connexes.size == 0) {
        return -1;
    }
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        if (connexes.data[c].IsNull()) {
            return -1;
        }
        for (std::uint32_t s = 0; s < connexes.data[c]->Shells().size; ++s) {
            if (connexes.data[c]->Shells().data[s].IsNull()) {
                return -1;
            }
        }
    }
    if (connexes.size == 1 && connexes.data[0]->Shells().size == 1) {
        if (xk->WriteBoolean(1) == 0 || WriteXKShell(writer, *connexes.data[0]->Shells().data[0]) != 0) {
            return -1;
        }
    } else {
        if (xk->WriteBoolean(0) == 0 || !WriteNB(*xk, connexes.size)) {
            return -1;
        }
        for (std::uint32_t c = 0; c < connexes.size; ++c) {
            const RkConnex::ShellList& shells = connexes.data[c]->Shells();
            if (!WriteNB(*xk, shells.size)) {
                return -1;
            }
            for (std::uint32_t s = 0; s < shells.size; ++s) {
                if (WriteXKShell(writer, *shells.data[s]) != 0) {
                    return -1;
                }
            }
        }
    }

    if (version >= kFaceListVersion) {
        const std::uint32_t k = writer.faceList.size;
        if (version < kNoBaseCountVersion && xk->WriteUnsignedInteger(k) == 0) {
            return -1;
        }
        for (std::uint32_t i = 0; i < k; ++i) {
            RkFace* face = writer.faceList.data[i].GetPointer();
            if (face == nullptr) {
                return -1;
            }
            // The base data count any additional data as the face's own: the
            // compressed object, and the iso mark a compressed read leaves,
            // stay out of them while they are written. Counted, a read body
            // would gain base data its built form never wrote.
            const RkgCountedPtr<RkgCountedObject> attached(GetPointerAttribute10001(face));
            if (attached) {
                RemovePointerAttribute10001(face);
            }
            const RkgCountedPtr<RkgAdditionalData> isoMark = face->GetAdditionalData(kRkIsoFaceReadKey);
            if (isoMark) {
                face->RemoveAdditionalData(kRkIsoFaceReadKey);
            }
            const std::uint32_t written =
                version < kPrcBodyVersion ? face->SerializeTopoItemData(*stream) : (face->WriteBaseContent(*stream), 1);
            if (isoMark) {
                face->AddAdditionalData(isoMark.GetPointer());
            }
            if (attached) {
                SetPointerAttribute10001(face, attached.GetPointer());
            }
            if (written == 0 || stream->GetStatus() != 0) {
                return -1;
            }
        }
    }
    if (endSection != 0) {
        stream->EndSection();
    }
    return stream->GetStatus() == 0 ? 0 : -1;
}
