// The traversal coding of the compressed 3D tessellation. The reader
// (RebuildTess3DMesh) replays this walk over the arrays it leaves, so the
// order of every step, and the arithmetic of every prediction, is part of
// the format.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcMeshAdjacency.h"
#include "tessellation/compression/PrcMeshAnalysis.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcUVCoding.h"

namespace {

std::uint32_t OtherSide(const PrcMeshEdge& e, std::uint32_t t) {
    return e.triangle[0] == t ? e.triangle[1] : e.triangle[0];
}

PrcMeshEdge* Between(PrcMeshVertex* p, PrcMeshVertex* q) {
    return FindEdge(&p->edges, p, q);
}

// v on the grid of step, each coordinate the product step · q that the
// reader forms from the integer q the stream carries (so a zero is +0 on
// both ends); false beyond 2^30 steps.
bool Snap(const PrcPt& v, double step, PrcPt& out) {
    double c[3] = {v.x, v.y, v.z};
    for (double& value : c) {
        const double ratio = std::fabs(value) / step;
        if (!(ratio <= double{1u << 30})) {
            return false;
        }
        const auto q = static_cast<std::int32_t>(std::floor(ratio + 0.5));
        value = step * static_cast<double>(value < 0 ? -q : q);
    }
    out = PrcPt(c[0], c[1], c[2]);
    return true;
}

class Traversal {
public:
    Traversal(PrcMeshAnalysis& a, std::uint8_t recalculate, double step, const PrcPt& centre, RkgArray<PrcPt>& r,
              RkgArray<std::uint8_t>& flags, RkgArray<std::uint32_t>& refs, RkgArray<std::uint8_t>& codes,
              RkgArray<std::uint32_t>& faces, PrcByteBitStream& bits, RkgArray<std::uint16_t>& normalCodes,
              RkgArray<std::uint8_t>& orientation, RkgArray<std::uint8_t>& colours,
              RkgArray<std::uint16_t>& styles, PrcCodedDoubleArray& texture)
        : analysis(a), mesh(*a.mesh), recalculate(recalculate), step(step), centre(centre), residuals(r),
          vertexFlags(flags), references(refs), gateCodes(codes), triangleFaces(faces), normalBits(bits),
          normalCodes(normalCodes), orientationFlags(orientation), colourBytes(colours), styleValues(styles),
          texture(texture) {}

    std::int32_t Run();

private:
    PrcPt& P(const PrcMeshVertex* v) { return analysis.points.data[v->index]; }
    PrcMeshVertex* Corner(std::uint32_t t, std::uint32_t k) {
        const std::uint32_t p = analysis.triangleIndices.data[3 * t + k];
        return p < mesh.vertexCount && p < analysis.points.size ? mesh.vertices + p : nullptr;
    }
    // Writes one vertex occurrence. New vertices get `predict` applied to
    // give their residual and reconstructed position.
    template <class Predict>
    bool WriteVertex(PrcMeshVertex* v, Predict predict);
    bool Triangle(PrcMeshEdge& g, std::uint32_t tNew, std::uint32_t tOld, bool startGate);
    bool Code(PrcMeshVertex* v, std::uint32_t t, PrcMeshVertex* e0, PrcMeshVertex* e1, PrcMeshVertex* x,
              const PrcMeshEdge& side, PrcPt& out);

    PrcMeshAnalysis& analysis;
    PrcMesh& mesh;
    std::uint8_t recalculate;
    double step;
    PrcPt centre;
    RkgArray<PrcPt>& residuals;
    RkgArray<std::uint8_t>& vertexFlags;
    RkgArray<std::uint32_t>& references;
    RkgArray<std::uint8_t>& gateCodes;
    RkgArray<std::uint32_t>& triangleFaces;
    PrcByteBitStream& normalBits;
    RkgArray<std::uint16_t>& normalCodes;
    RkgArray<std::uint8_t>& orientationFlags;
    RkgArray<std::uint8_t>& colourBytes;
    RkgArray<std::uint16_t>& styleValues;
    PrcCodedDoubleArray& texture;

    std::uint32_t triangleCount = 0;
    std::vector<std::uint32_t> writingNumber;
    std::uint32_t nextNumber = 0;
    std::vector<std::uint8_t> visited;
    PrcGateList gates;
    std::vector<std::uint8_t> normalKnown;
    std::vector<PrcPt> faceNormals;
    std::vector<std::uint8_t> firstTriangle;
    std::uint32_t highestFace = 0;
    std::uint32_t normalCounter = 0;
};

template <class Predict>
bool Traversal::WriteVertex(PrcMeshVertex* v, Predict predict) {
    // Every vertex a triangle names has its point.
    if (v->index >= analysis.points.size || v->index >= writingNumber.size()) {
        return false;
    }
    std::uint32_t& number = writingNumber[v->index];
    if (number != kPrcNone) {
        vertexFlags.Append(1);
        references.Append(number);
        return true;
    }
    vertexFlags.Append(0);
    if (MarkSeveralNormals(*v, analysis.cornerNormals) != 0) {
        return false;
    }
    PrcPt residual{0, 0, 0};
    if (!predict(residual)) {
        return false;
    }
    number = nextNumber++;
    residuals.Append(residual);
    return true;
}

bool Traversal::Code(PrcMeshVertex* v, std::uint32_t t, PrcMeshVertex* e0, PrcMeshVertex* e1, PrcMeshVertex* x,
                     const PrcMeshEdge& side, PrcPt& out) {
    std::uint32_t corner = 0;
    if (CornerOfVertex(side, v, t, corner) != 0 || corner >= analysis.cornerNormals.size) {
        return false;
    }
    const PrcPt n = analysis.cornerNormals.data[corner];
    return v->CodeNormal(normalCounter++, P(e0), P(e1), P(x), n, normalBits, normalCodes, out) == 0;
}

bool Traversal::Triangle(PrcMeshEdge& g, std::uint32_t tNew, std::uint32_t tOld, bool startGate) {
    if (g.lo == nullptr || g.hi == nullptr || g.lo->index >= writingNumber.size() ||
        g.hi->index >= writingNumber.size()) {
        return false;
    }
    const bool loFirst = writingNumber[g.lo->index] < writingNumber[g.hi->index];
    PrcMeshVertex* earlier = loFirst ? g.lo : g.hi;
    PrcMeshVertex* later = loFirst ? g.hi : g.lo;
    g.flags = static_cast<std::uint8_t>(g.flags | 1u);
    PrcMeshVertex* x = nullptr;
    std::uint32_t f = 0;
    // The face of the new triangle's own side: searching the faces around
    // the gate can find the old triangle's face on both new edges.
    if (ThirdVertexOfTriangle(mesh, g, tNew, x) != 0 || FaceIdOfSide(g, tNew, f) != 0 ||
        f >= analysis.flat.size) {
        return false;
    }
    triangleFaces.Append(f);
    highestFace = f > highestFace ? f : highestFace;
    visited[tNew] = 1;

    if (g.lo == g.hi || (tOld != kPrcNone && tOld >= triangleCount)) {
        return false;
    }
    const bool local = tOld != kPrcNone && visited[tOld] != 0 && !startGate;
    const bool written = WriteVertex(x, [&](PrcPt& residual) {
        const PrcPt m = (P(g.lo) + P(g.hi)) / 2;
        PrcPt& px = P(x);
        if (!local) {
            if (!Snap(px - m, step, residual)) {
                return false;
            }
            px = residual + m;
            return true;
        }
        PrcPt e = P(earlier) - P(later);
        if (e.Normalize() != 0) {
            return false;
        }
        PrcMeshVertex* c = nullptr;
        if (ThirdVertexOfTriangle(mesh, g, tOld, c) != 0) {
            return false;
        }
        const PrcPt& pc = P(c);
        PrcPt w = Cross(pc - m, e);
        PrcPt u{0, 0, 0};
        if (w.Normalize() != 0 && e.BuildFrame(u, w) != 0) {
            return false;
        }
        u = Cross(w, e);
        if (u.Normalize() != 0) {
            return false;
        }
        if (PrcPt::Dot(u, m - pc) > 0) {
            u = -u;
            w = -w;
        }
        const PrcPt d = px - m;
        if (!Snap(PrcPt(PrcPt::Dot(d, e), PrcPt::Dot(d, u), PrcPt::Dot(d, w)), step, residual)) {
            return false;
        }
        // The reader's order of the sum, so that both ends agree bit for bit.
        px = ((m + residual.x * e) + residual.y * u) + residual.z * w;
        return true;
    });
    if (!written) {
        return false;
    }

    PrcMeshEdge* toLater = Between(later, x);
    PrcMeshEdge* toEarlier = Between(earlier, x);
    if (toLater == nullptr || toEarlier == nullptr) {
        return false;
    }
    PrcPt normal{0, 0, 0};
    const bool flat = analysis.flat.data[f] != 0;
    if (recalculate == 0) {
        if (flat && normalKnown[f] != 0) {
            normal = faceNormals[f];
        } else if (!Code(earlier, tNew, earlier, later, x, g, normal)) {
            return false;
        }
        if (flat && normalKnown[f] == 0) {
            faceNormals[f] = normal;
        }
        normalKnown[f] = 1;
    }
    const PrcPt X = Cross(P(x) - (P(earlier) + P(later)) / 2, P(later) - P(earlier));
    bool swapped = false;
    if (recalculate != 0) {
        // The stored normal of the earlier corner says which way the
        // triangle faces.
        std::uint32_t corner = 0;
        if (CornerOfVertex(g, earlier, tNew, corner) != 0 || corner >= analysis.cornerNormals.size) {
            return false;
        }
        const std::uint8_t against = PrcPt::Dot(X, analysis.cornerNormals.data[corner]) < 0 ? 1 : 0;
        orientationFlags.Append(against);
        swapped = against != 0;
    } else {
        swapped = PrcPt::Dot(normal, X) < 0;
    }
    PrcMeshEdge* first = swapped ? toEarlier : toLater;
    PrcMeshEdge* second = swapped ? toLater : toEarlier;
    std::uint8_t code = 0;
    for (const auto& [bit, edge] : {std::pair{1u, first}, std::pair{2u, second}}) {
        if ((edge->flags & 1u) != 0) {
            continue;
        }
        const std::uint32_t across = OtherSide(*edge, tNew);
        if (across == kPrcNone || across >= triangleCount || visited[across] != 0) {
            continue;
        }
        if (gates.Push(edge) != 0) {
            return false;
        }
        edge->flags = static_cast<std::uint8_t>(edge->flags | 1u);
        code = static_cast<std::uint8_t>(code | bit);
    }
    PrcPt laterNormal = normal;
    PrcPt xNormal = normal;
    if (recalculate == 0 && !flat) {
        if (!Code(later, tNew, earlier, later, x, g, laterNormal) ||
            !Code(x, tNew, earlier, later, x, *second, xNormal)) {
            return false;
        }
    }
    if (recalculate == 0 && analysis.codedNormals != nullptr) {
        analysis.codedNormals->Append(normal);
        analysis.codedNormals->Append(laterNormal);
        analysis.codedNormals->Append(xNormal);
    }
    if (EncodeCornerUV(texture, earlier, later, x, g, *second, tNew) != 0) {
        return false;
    }
    gateCodes.Append(code);

    std::uint32_t r = 0;
    if (FaceIdOfSide(g, tNew, r) != 0) {
        return false;
    }
    if (analysis.hasColours.size == 1) {
        r = 0;
    }
    if (r >= firstTriangle.size() || r >= analysis.severalStyles.size || r >= analysis.hasColours.size) {
        return false;
    }
    std::uint16_t style = 0;
    std::uint8_t lo[5];
    std::uint8_t hi[5];
    if (StyleAndColoursOfSide(g, tNew, style, lo, hi) != 0) {
        return false;
    }
    if (firstTriangle[r] != 0 || analysis.severalStyles.data[r] != 0) {
        styleValues.Append(style);
    }
    if (analysis.hasColours.data[r] != 0) {
        std::uint16_t unusedStyle = 0;
        std::uint8_t xlo[5];
        std::uint8_t xhi[5];
        if (StyleAndColoursOfSide(*second, tNew, unusedStyle, xlo, xhi) != 0) {
            return false;
        }
        const std::uint8_t* ofEarlier = loFirst ? lo : hi;
        const std::uint8_t* ofLater = loFirst ? hi : lo;
        const std::uint8_t* ofX = second->lo == x ? xlo : xhi;
        for (const std::uint8_t* bytes : {ofEarlier, ofLater, ofX}) {
            for (int k = 0; k < 5; ++k) {
                colourBytes.Append(bytes[k]);
            }
        }
    }
    firstTriangle[r] = 0;
    return true;
}

std::int32_t Traversal::Run() {
    triangleCount = analysis.triangleIndices.size / 3;
    if (triangleCount == 0 || mesh.vertices == nullptr || !(step > 0)) {
        return -1;
    }
    writingNumber.assign(std::max<std::size_t>(analysis.points.size, std::size_t{3} * triangleCount), kPrcNone);
    visited.assign(triangleCount, 0);
    normalKnown.assign(analysis.flat.size, 0);
    faceNormals.assign(analysis.flat.size, PrcPt(0, 0, 0));
    firstTriangle.assign(std::max<std::uint32_t>(analysis.hasColours.size, 1), 1);
    residuals.size = 0;
    vertexFlags.size = 0;
    references.size = 0;
    gateCodes.size = 0;
    triangleFaces.size = 0;
    orientationFlags.size = 0;
    colourBytes.size = 0;
    styleValues.size = 0;
    residuals.Reserve(3 * triangleCount);
    vertexFlags.Reserve(3 * triangleCount);
    gateCodes.Reserve(3 * triangleCount);
    triangleFaces.Reserve(triangleCount);
    colourBytes.Reserve(15 * triangleCount);
    styleValues.Reserve(triangleCount);

    std::uint32_t nextStart = 0;
    while (nextStart < triangleCount) {
        PrcMeshEdge* g = nullptr;
        if (gates.Pop(g) != 0) {
            const std::uint32_t t = nextStart++;
            if (visited[t] != 0) {
                continue;
            }
            PrcMeshVertex* a = Corner(t, 0);
            PrcMeshVertex* b = Corner(t, 1);
            if (a == nullptr || b == nullptr || a == b) {
                return -1;
            }
            visited[t] = 1;
            const bool wroteA = WriteVertex(a, [&](PrcPt& residual) {
                if (!Snap(P(a) - centre, step, residual)) {
                    return false;
                }
                P(a) = residual + centre;
                return true;
            });
            const bool wroteB = wroteA && WriteVertex(b, [&](PrcPt& residual) {
                if (!Snap(P(b) - P(a), step, residual)) {
                    return false;
                }
                P(b) = residual + P(a);
                return true;
            });
            g = wroteB ? Between(a, b) : nullptr;
            if (g == nullptr || !Triangle(*g, t, OtherSide(*g, t), true)) {
                return -1;
            }
            continue;
        }
        const std::uint32_t t0 = g->triangle[0];
        const std::uint32_t t1 = g->triangle[1];
        if (t0 >= triangleCount || t1 >= triangleCount) {
            return -1;
        }
        if (visited[t0] == visited[t1]) {
            continue;
        }
        const std::uint32_t tNew = visited[t0] == 0 ? t0 : t1;
        if (!Triangle(*g, tNew, tNew == t0 ? t1 : t0, false)) {
            return -1;
        }
    }
    texture.reuseBits.FlushBits();
    analysis.flat.size = highestFace + 1;
    return 0;
}

}  // namespace

std::int32_t PrcMeshAnalysis::EncodeTraversal(std::uint8_t mustRecalculate, const double* tolerance, PrcPt& centre,
                                              RkgArray<PrcPt>& residuals, RkgArray<std::uint8_t>& vertexFlags,
                                              RkgArray<std::uint32_t>& references, RkgArray<std::uint8_t>& gateCodes,
                                              RkgArray<std::uint32_t>& triangleFaces, PrcByteBitStream& normalBits,
                                              RkgArray<std::uint16_t>& normalCodes,
                                              RkgArray<std::uint8_t>& orientationFlags,
                                              RkgArray<std::uint8_t>& colourBytes,
                                              RkgArray<std::uint16_t>& styleValues, PrcCodedDoubleArray& texture) {
    if (mesh == nullptr || tolerance == nullptr) {
        return -1;
    }
    centre.x = static_cast<float>(centre.x);
    centre.y = static_cast<float>(centre.y);
    centre.z = static_cast<float>(centre.z);
    try {
        Traversal walk(*this, mustRecalculate, *tolerance, centre, residuals, vertexFlags, references, gateCodes,
                       triangleFaces, normalBits, normalCodes, orientationFlags, colourBytes, styleValues, texture);
        return walk.Run();
    } catch (const RkStrongAssertFailed&) {
    } catch (const std::bad_alloc&) {
    }
    return -1;
}
