/*
 * Codes the texture coordinates of a triangle's three corners, and decodes them again, using the
 * coordinate sets that each vertex has already been given. A set seen before at a vertex is
 * written as a bit and its position in that vertex's chain; a new one is written as residuals
 * against a running mean of the corners known so far. Both directions grow the chains through
 * FindOrAddUVSet, with records from the current pool, so a pool must be current. References hold
 * only if triangles are decoded in the order they were encoded, with each corner in the same
 * place.
 */
#include "tessellation/compression/PrcUVCoding.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kUVTolerance = 1.1920928955078125e-7;

// The bound is absolute near zero and relative for large values: 0 and 1e-7 match, as do 1 and
// 1.0000002 (a difference of 2e-7 against about 2.4e-7). A NaN matches nothing, itself included.
bool Near(double a, double b) {
    return std::fabs(a - b) <= kUVTolerance * (std::fmax(std::fabs(a), std::fabs(b)) + 1);
}

std::uint32_t LayerCount(const PrcUVNode* list) {
    std::uint32_t n = 0;
    for (; list != nullptr; list = list->next) {
        ++n;
    }
    return n;
}

}  // namespace

// Layers are compared pairwise and the lengths must agree too, so a list that is only the start of
// another is not equal to it. Two null lists are equal.
bool UVListsEqual(const PrcUVNode* a, const PrcUVNode* b) {
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
        if (!Near(a->u, b->u) || !Near(a->v, b->v)) {
            return false;
        }
    }
    return a == nullptr && b == nullptr;
}

// On return 0, index is the zero-based position of a matching set, or kPrcNone when the list was
// added. With A and B in the chain, C gives kPrcNone and takes position 2; C offered again gives
// 2. The link keeps the list's pointer, not a copy, so the nodes must outlive the chain.
std::int32_t FindOrAddUVSet(PrcMeshVertex& vertex, PrcUVNode* list, std::uint32_t& index) {
    index = kPrcNone;
    PrcUVSetLink** tail = &vertex.uvSets;
    std::uint32_t position = 0;
    for (PrcUVSetLink* link = vertex.uvSets; link != nullptr; link = link->next, ++position) {
        if (UVListsEqual(link->uvList, list)) {
            index = position;
            return 0;
        }
        // Adding at the tail keeps the earlier positions fixed, which references already written
        // depend on.
        tail = &link->next;
    }
    PrcMeshRecordPool* pools = GetCurrentMeshPools();
    PrcUVSetLink* added = nullptr;
    if (pools == nullptr || pools->AllocUVSetLink(added) != 0) {
        return -1;
    }
    added->uvList = list;
    added->next = nullptr;
    *tail = added;
    return 0;
}

std::int32_t EncodeCornerUV(PrcCodedDoubleArray& array, PrcMeshVertex* a, PrcMeshVertex* b, PrcMeshVertex* d,
                            const PrcMeshEdge& eAB, const PrcMeshEdge& eD, std::uint32_t t) {
    PrcMeshVertex* corners[3] = {a, b, d};
    PrcUVNode* lists[3] = {};
    if (UVListOfVertex(eAB, a, t, lists[0]) != 0 || UVListOfVertex(eAB, b, t, lists[1]) != 0 ||
        UVListOfVertex(eD, d, t, lists[2]) != 0) {
        return -1;
    }
    if (lists[0] == nullptr && lists[1] == nullptr && lists[2] == nullptr) {
        return 0;
    }
    // A triangle textured at only some corners cannot be coded; one with no texture at all
    // returned 0 above and wrote nothing, not even reuse bits.
    if (lists[0] == nullptr || lists[1] == nullptr || lists[2] == nullptr) {
        return -1;
    }
    // All three corners are looked up before any is coded, because the starting mean takes in
    // every reused corner, even one that comes after a new corner.
    std::uint32_t index[3] = {};
    for (int k = 0; k < 3; ++k) {
        if (FindOrAddUVSet(*corners[k], lists[k], index[k]) != 0) {
            return -1;
        }
    }
    const std::uint32_t layers = LayerCount(lists[0]);
    std::vector<double> mu(layers, 0.0);
    std::vector<double> mv(layers, 0.0);
    double n = 0;
    for (int k = 0; k < 3; ++k) {
        if (index[k] == kPrcNone) {
            continue;
        }
        const PrcUVNode* node = lists[k];
        for (std::uint32_t layer = 0; layer < layers; ++layer, node = node->next) {
            if (node == nullptr) {
                return -1;
            }
            mu[layer] += node->u;
            mv[layer] += node->v;
        }
        n = n + 1;
    }
    // With no reused corner the sums stay 0 as the first prediction; with one, the sum is already
    // the mean.
    if (n > 1) {
        for (std::uint32_t layer = 0; layer < layers; ++layer) {
            mu[layer] /= n;
            mv[layer] /= n;
        }
    }
    const double step = array.step;
    for (int k = 0; k < 3; ++k) {
        if (index[k] != kPrcNone) {
            array.reuseBits.WriteBit(1);
            array.references.Append(index[k]);
            continue;
        }
        array.reuseBits.WriteBit(0);
        const PrcUVNode* node = lists[k];
        for (std::uint32_t layer = 0; layer < layers; ++layer, node = node->next) {
            if (node == nullptr) {
                return -1;
            }
            // A step of 0 means no quantisation: the coordinates go out as they are, without
            // prediction.
            const double pu = step != 0 ? mu[layer] : 0.0;
            const double pv = step != 0 ? mv[layer] : 0.0;
            const double ru = node->u - pu;
            const double rv = node->v - pv;
            array.values.Append(ru);
            array.values.Append(rv);
            if (step != 0) {
                const double qu = palvex::detail::RoundToMultiple(ru, step);
                const double qv = palvex::detail::RoundToMultiple(rv, step);
                // The mean takes in the prediction plus the rounded residual, since a decoder has
                // only the rounded value. For one layer, no reused corner, step 0.01 and u of 0.5,
                // 0.52, 0.53: the residuals are 0.5, 0.02 and 0.02, as the mean goes from 0 to 0.5
                // to 0.51.
                mu[layer] = (mu[layer] * n + pu + qu) / (n + 1);
                mv[layer] = (mv[layer] * n + pv + qv) / (n + 1);
                n = n + 1;
            }
        }
    }
    return 0;
}

// Works in two passes: the first reads the reuse bits and references and sums the reused sets, the
// second rebuilds the new sets from the mean and appends u, v per layer to out in corner order. A
// failure may leave out, the cursors and the chains partly advanced.
std::int32_t DecodeCornerUV(PrcCodedDoubleArray& array, PrcMeshVertex* a, PrcMeshVertex* b, PrcMeshVertex* d,
                            std::uint32_t layers, std::uint32_t& indexCursor, std::uint32_t& valueCursor,
                            RkgArray<double>& out) {
    PrcMeshVertex* corners[3] = {a, b, d};
    if (a == nullptr || b == nullptr || d == nullptr || layers == 0) {
        return -1;
    }
    std::vector<double> mu(layers, 0.0);
    std::vector<double> mv(layers, 0.0);
    // Holds the reused corners' coordinates until the second pass, u and v per layer and corner:
    // with 2 layers, corner 1's layer 1 sits at 6 and 7.
    std::vector<double> known(6 * std::size_t{layers}, 0.0);
    bool reused[3] = {};
    double n = 0;
    for (int k = 0; k < 3; ++k) {
        std::uint32_t bit = 0;
        if (array.reuseBits.ReadBit(bit) != 0) {
            return -1;
        }
        reused[k] = bit != 0;
        if (!reused[k]) {
            continue;
        }
        n = n + 1;
        if (indexCursor >= array.references.size) {
            return -1;
        }
        std::uint32_t steps = array.references.data[indexCursor++];
        const PrcUVSetLink* link = corners[k]->uvSets;
        while (link != nullptr && steps > 0) {
            link = link->next;
            --steps;
        }
        // The reference points past the end of this vertex's chain.
        if (link == nullptr) {
            return -1;
        }
        const PrcUVNode* node = link->uvList;
        for (std::uint32_t layer = 0; layer < layers; ++layer, node = node->next) {
            if (node == nullptr) {
                return -1;
            }
            known[2 * (k * layers + layer)] = node->u;
            known[2 * (k * layers + layer) + 1] = node->v;
            mu[layer] += node->u;
            mv[layer] += node->v;
        }
    }
    if (n > 1) {
        for (std::uint32_t layer = 0; layer < layers; ++layer) {
            mu[layer] /= n;
            mv[layer] /= n;
        }
    }
    const double step = array.step;
    PrcMeshRecordPool* pools = GetCurrentMeshPools();
    for (int k = 0; k < 3; ++k) {
        if (reused[k]) {
            for (std::uint32_t layer = 0; layer < layers; ++layer) {
                out.Append(known[2 * (k * layers + layer)]);
                out.Append(known[2 * (k * layers + layer) + 1]);
            }
            continue;
        }
        PrcUVNode* first = nullptr;
        PrcUVNode** tail = &first;
        for (std::uint32_t layer = 0; layer < layers; ++layer) {
            double u = 0;
            double v = 0;
            if (step == 0) {
                if (valueCursor + 2 > array.values.size) {
                    return -1;
                }
                u = array.values.data[valueCursor];
                v = array.values.data[valueCursor + 1];
            } else {
                if (valueCursor + 2 > array.quantised.size) {
                    return -1;
                }
                // The cast makes the stored multiple signed: 0xFFFFFFFF at step 0.01 is a residual
                // of -0.01. The mean is read here before this corner's value enters it below.
                u = step * static_cast<std::int32_t>(array.quantised.data[valueCursor]) + mu[layer];
                v = step * static_cast<std::int32_t>(array.quantised.data[valueCursor + 1]) + mv[layer];
                mu[layer] = (mu[layer] * n + u) / (n + 1);
                mv[layer] = (mv[layer] * n + v) / (n + 1);
                n = n + 1;
            }
            valueCursor += 2;
            out.Append(u);
            out.Append(v);
            PrcUVNode* node = nullptr;
            if (pools == nullptr || pools->AllocUVNode(node) != 0) {
                return -1;
            }
            SetUVNode(*node, u, v);
            node->next = nullptr;
            *tail = node;
            tail = &node->next;
        }
        // The rebuilt set joins the vertex's chain so that later triangles can refer to it by
        // position. One marked new that matches a set already there is refused.
        std::uint32_t index = 0;
        if (FindOrAddUVSet(*corners[k], first, index) != 0 || index != kPrcNone) {
            return -1;
        }
    }
    return 0;
}

// The cursors belong to the caller and must be carried from one triangle to the next, since each
// call reads on from where the last one stopped.
std::int32_t PrcCodedDoubleArray::DecodeTriangle(PrcMeshVertex* a, PrcMeshVertex* b, PrcMeshVertex* d,
                                                 std::uint32_t layers, std::uint32_t& indexCursor,
                                                 std::uint32_t& valueCursor, RkgArray<double>& out) {
    return DecodeCornerUV(*this, a, b, d, layers, indexCursor, valueCursor, out);
}
