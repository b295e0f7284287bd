/*
 * Changes single entries of vertex index lists and makes reversed copies of lists and faces. The
 * fan and strip overloads forward to one routine for each storage, pairs or plain offsets, and
 * Holds decides there between overwriting and appending. The reversing functions fill a local
 * array and assign it at the end.
 */
#include "tessellation/polybrep/PolyBrepEntityIndexEditing.h"

#include "tessellation/containers/RkPolyFace.h"

namespace {

constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

// The cast lets one comparison reject both ends: -1 becomes 4294967295, which is below no 32-bit
// size.
bool Holds(std::uint32_t size, std::int32_t i) { return static_cast<std::uint32_t>(i) < size; }

}  // namespace

std::uint32_t SetPointIndex(RkgArray<PointNormalIndex>& indices, std::int32_t i, std::uint32_t value) {
    if (Holds(indices.size, i)) {
        indices.data[static_cast<std::uint32_t>(i)].point = value;
        return value;
    }
    // With four entries and i = 9 the pair lands at position 4 and 4 is returned. Its normal stays
    // unset until SetNormalIndex is called with that position.
    return indices.Append(PointNormalIndex{value, kNoIndex});
}

std::uint32_t SetNormalIndex(RkgArray<PointNormalIndex>& indices, std::int32_t i, std::uint32_t value) {
    if (Holds(indices.size, i)) {
        indices.data[static_cast<std::uint32_t>(i)].normal = value;
        return value;
    }
    // When i equals the size, setting the point and then the normal fills one pair, because the
    // first call has already created entry i.
    return indices.Append(PointNormalIndex{kNoIndex, value});
}

std::uint32_t SetPointIndex(RkTriangleFan& fan, std::int32_t i, std::uint32_t value) {
    return SetPointIndex(fan.Indices, i, value);
}

std::uint32_t SetNormalIndex(RkTriangleFan& fan, std::int32_t i, std::uint32_t value) {
    return SetNormalIndex(fan.Indices, i, value);
}

std::uint32_t SetPointIndex(RkTriangleStripe& strip, std::int32_t i, std::uint32_t value) {
    return SetPointIndex(strip.Indices, i, value);
}

std::uint32_t SetNormalIndex(RkTriangleStripe& strip, std::int32_t i, std::uint32_t value) {
    return SetNormalIndex(strip.Indices, i, value);
}

namespace {

std::uint32_t SetPlainIndex(RkgArray<std::uint32_t>& indices, std::int32_t i, std::uint32_t value) {
    if (Holds(indices.size, i)) {
        indices.data[static_cast<std::uint32_t>(i)] = value;
        return value;
    }
    return indices.Append(value);
}

}  // namespace

std::uint32_t SetPointIndex(RkTriangleFanNoNormal& fan, std::int32_t i, std::uint32_t value) {
    return SetPlainIndex(fan.PointIndices, i, value);
}

std::uint32_t SetPointIndex(RkTriangleStripeNoNormal& strip, std::int32_t i, std::uint32_t value) {
    return SetPlainIndex(strip.PointIndices, i, value);
}

std::int32_t ReverseIndexArray(const RkgArray<std::uint32_t>& in, RkgArray<std::uint32_t>& out) {
    // Built apart first: in and out may be the same array.
    RkgArray<std::uint32_t> reversed(in.size);
    for (std::uint32_t j = 0; j < in.size; ++j) {
        // For 5, 6, 7 this writes 7, 6, 5. An empty input never gets here, so the subtraction
        // cannot wrap.
        reversed.data[j] = in.data[in.size - 1 - j];
    }
    out = reversed;
    return 0;
}

std::int32_t RkPolyFaceNoNormal::CopyReversed(const RkPolyFaceNoNormal& source, RkPolyFaceNoNormal& target) {
    // Built apart first: source and target may be one face.
    RkgArray<RkgArray<std::uint32_t>> loops(source.Loops.size);
    // The loops keep their order; only the entries inside each one are reversed.
    for (std::uint32_t k = 0; k < source.Loops.size; ++k) {
        (void)ReverseIndexArray(source.Loops.data[k], loops.data[k]);
    }
    // The normal is negated along with the reversed loops, so that it still agrees with the
    // direction in which they run.
    const float normal[3] = {-source.Normal[0], -source.Normal[1], -source.Normal[2]};
    target.Loops = loops;
    for (int c = 0; c < 3; ++c) {
        target.Normal[c] = normal[c];
    }
    return 0;
}
