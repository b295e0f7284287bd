// The B-spline data record of an encoded face, and the records of the
// B-spline face kinds that carry it.

#include <cmath>

#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKBSplineCoding.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

// From this version on the face joins the B-rep writer's face list; below it, the face's item data
// goes into the stream ahead of the record.
constexpr std::uint32_t kBaseDataAfterBodyVersion = 5073;
constexpr std::uint32_t kClosureVersion = 5096;
// Below this version the data record ends after the control net.
constexpr std::uint32_t kKnotValuesVersion = 3098;
// The count goes out in 16 bits, so this is the largest that fits.
constexpr std::uint32_t kLargestKnotCount = 65535;
// From this width on values are plain doubles; it is also the largest width the knot and weight
// writers accept.
constexpr std::uint32_t kDoubleBits = 31;

// The multiplicity width of a degree (degree + 1 below 4: 2 bits, below 8:
// 3, below 16: 4, below 32: 5); 0 for a degree the record cannot hold.
std::uint32_t MultiplicityWidth(std::uint32_t degree) {
    // Widened first, so that the largest 32-bit degree does not wrap to order 0 and pass as width
    // 2. Degree 3 has order 4 and takes 3 bits, which hold multiplicities up to 7; degree 31 has
    // order 32 and gets 0.
    const std::uint64_t order = std::uint64_t{degree} + 1;
    return order < 4 ? 2 : order < 8 ? 3 : order < 16 ? 4 : order < 32 ? 5 : 0;
}

// True means written. Callers chain these calls with || and &&, so the operand order is the bit
// order and the first failure stops the writes after it.
bool Bit(RkXKSerialization& writer, bool value) { return writer.WriteBoolean(value ? 1 : 0) != 0; }

bool Bits(RkXKSerialization& writer, std::uint32_t value, std::uint32_t width) {
    return WriteFixedWidthUnsignedInteger(writer, value, width) != 0;
}

// The distinct knots of one direction: their count, then per knot the
// repeat flag or the explicit multiplicity. A multiplicity wider than its
// field, a repeat on the first knot, flags that do not match the explicit
// values, or a sum that would give the reader another number of points fail.
bool WriteMultiplicities(RkXKSerialization& writer, std::uint32_t degree, std::uint32_t pointCount,
                         const RkgArray<std::uint32_t>& explicitOnes, const RkgArray<std::uint8_t>& repeatFlags) {
    // Passing here also guarantees at least two distinct knots, which WriteKnotValues needs when
    // it subtracts 2 from the count.
    const std::uint32_t width = MultiplicityWidth(degree);
    const std::uint32_t count = repeatFlags.size;
    if (width == 0 || count < 2 || count > kLargestKnotCount || repeatFlags.data[0] != 0) {
        return false;
    }
    // Summed in 64 bits, so that huge multiplicities cannot wrap round to the expected total.
    std::uint64_t sum = 0;
    std::uint32_t next = 0;
    std::uint32_t last = 0;
    // First pass, before any bit is written: a repeat flag reuses the last explicit value. With
    // degree 3 and 6 points, flags 0 0 1 0 and explicit values 4 1 4 give 4 + 1 + 1 + 4 = 10 = 6 +
    // 3 + 1.
    for (std::uint32_t k = 0; k < count; ++k) {
        if (repeatFlags.data[k] == 0) {
            if (next >= explicitOnes.size) {
                return false;
            }
            last = explicitOnes.data[next++];
        }
        sum += last;
    }
    // Explicit values left over fail just as missing ones do, which keeps the second pass inside
    // the array.
    if (next != explicitOnes.size || sum != std::uint64_t{pointCount} + degree + 1 || !Bits(writer, count, 16)) {
        return false;
    }
    // Second pass, the same walk with output. The example above becomes 0 and 4, 0 and 1, a lone
    // 1, then 0 and 4: 13 bits after the count.
    next = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (repeatFlags.data[k] != 0) {
            if (!Bit(writer, true)) {
                return false;
            }
            continue;
        }
        const std::uint32_t m = explicitOnes.data[next++];
        // The range is tested only now, after the count has gone out, so a failure here leaves
        // part of the record in the stream.
        if (m == 0 || m >= (1u << width) || !Bit(writer, false) || !Bits(writer, m, width)) {
            return false;
        }
    }
    return true;
}

// A knot value or weight: a double from width 31 on, else a quantised value
// of width + 1 bits.
bool WriteValue(RkXKSerialization& writer, double value, std::uint32_t width, double step) {
    if (width >= kDoubleBits) {
        return writer.WriteDouble(value) != 0;
    }
    return WriteQuantizedDouble(writer, value, step, width + 1) != 0;
}

// One direction's knot values: 1 uniform; 01, the width and the interior
// intervals; 001, the width and the two end intervals. The grid is the one
// the reader derives from the width.
bool WriteKnotValues(RkXKSerialization& writer, std::uint8_t mode, std::uint32_t bits, const RkgArray<double>& stored,
                     std::uint32_t knotCount) {
    // Uniform knots need the flag alone; the stored values and the width are not looked at.
    if (mode == 0) {
        return Bit(writer, true);
    }
    if (mode != 1 && mode != 2) {
        return false;
    }
    // Five distinct knots bound four intervals, of which mode 1 expects three stored values; mode
    // 2 expects two for any knot count.
    const std::uint32_t expected = mode == 1 ? knotCount - 2 : 2;
    if (stored.size != expected || bits == 0 || bits > kDoubleBits) {
        return false;
    }
    // Mode 1 gives 0 1 and mode 2 gives 0 0 1, followed by the 6-bit width.
    if (!Bit(writer, false) || (mode == 2 && !Bit(writer, false)) || !Bit(writer, true) || !Bits(writer, bits, 6)) {
        return false;
    }
    // A width of 10 gives a step of 1/512. At width 31 the step is computed but not used, since
    // the values go out as doubles.
    const double step = 1.0 / PowerOfInteger(2.0, static_cast<std::int32_t>(bits) - 1);
    for (std::uint32_t k = 0; k < stored.size; ++k) {
        if (!WriteValue(writer, stored.data[k], bits, step)) {
            return false;
        }
    }
    return true;
}

// A 0 bit alone stands for a face without weights. Otherwise there is one weight for each control
// point, in the order of the array.
bool WriteWeights(RkXKSerialization& writer, const RkXKBSplineSurface& face, std::uint32_t pointCount) {
    if (face.weights.size == 0) {
        return Bit(writer, false);
    }
    const std::uint32_t bits = face.weightBits;
    if (face.weights.size != pointCount || bits == 0 || bits > kDoubleBits || !Bit(writer, true) ||
        !Bits(writer, bits, 6)) {
        return false;
    }
    // Unlike the knot grid, the weight step is stored in the record; doubles need none, so width
    // 31 leaves it out.
    if (bits < kDoubleBits && writer.WriteDouble(face.weightStep) == 0) {
        return false;
    }
    for (std::uint32_t k = 0; k < face.weights.size; ++k) {
        if (!WriteValue(writer, face.weights.data[k], bits, face.weightStep)) {
            return false;
        }
    }
    return true;
}

// The net is stored with V running fastest, point (i, j) at i * countV + j. A 3 by 4 net is
// written as point 0, then 1 2 3, then 4 8, then 5 6 7 9 10 11. The caller has checked that the
// net is not empty and that the arrays match its size.
bool WriteNet(RkXKSerialization& writer, const RkXKBSplineSurface& face, double step) {
    const std::uint32_t countU = face.controlPointCountU;
    const std::uint32_t countV = face.controlPointCountV;
    // The header fields hold the widths without the added 1, while the values below are written
    // with it.
    const std::uint32_t boundary = XKControlValueBits(face.maxBoundaryComponent, step) + 1;
    const std::uint32_t interior = XKControlValueBits(face.maxInteriorComponent, step) + 1;
    if (!Bits(writer, boundary - 1, 20) || !Bits(writer, interior - 1, 20)) {
        return false;
    }
    // The first point bypasses the quantised coding and is serialised straight into the underlying
    // stream.
    RkSerialization* owner = writer.GetBitStream();
    if (owner == nullptr || face.controlPoints.data[0].Serialize(*owner) == 0) {
        return false;
    }
    for (std::uint32_t j = 1; j < countV; ++j) {
        if (WriteQuantizedPoint(writer, face.controlPoints.data[j], step, boundary) == 0) {
            return false;
        }
    }
    for (std::uint32_t i = 1; i < countU; ++i) {
        if (WriteQuantizedPoint(writer, face.controlPoints.data[i * countV], step, boundary) == 0) {
            return false;
        }
    }
    // Only these inner points carry a 2-bit code: 0 writes no component, 1 writes z, 2 writes x
    // and y, 3 writes all three. Codes stored for the first row and column are ignored.
    for (std::uint32_t i = 1; i < countU; ++i) {
        for (std::uint32_t j = 1; j < countV; ++j) {
            const std::uint32_t at = i * countV + j;
            const std::uint32_t code = face.pointCodes.data[at];
            const Point3& value = face.controlPoints.data[at];
            if (code > 3 || !Bits(writer, code, 2)) {
                return false;
            }
            bool written = true;
            if (code == 1) {
                written = WriteQuantizedDouble(writer, value.z, step, interior) != 0;
            } else if (code == 2) {
                written = WriteQuantizedDouble(writer, value.x, step, interior) != 0 &&
                          WriteQuantizedDouble(writer, value.y, step, interior) != 0;
            } else if (code == 3) {
                written = WriteQuantizedPoint(writer, value, step, interior) != 0;
            }
            if (!written) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// Writes degrees, multiplicities, closure flags, net, knot values and weights in that order, U
// before V, and returns 1 or 0. Bits written before a failure are not taken back.
std::uint32_t WriteXKBSplineData(const RkXKBSplineSurface& face, RkXKSerialization& writer) {
    const std::uint32_t version = GetXKWriteVersion();
    // One fifth of the tolerance: 0.001 gives a step of 0.0002. The net's widths and its quantised
    // values must use this same step.
    const double step = *GetXKTolerance() / 5.0;
    // The product is taken in 64 bits, as 65536 by 65536 would wrap to 0 in 32. Matching it with
    // the array size also keeps the 32-bit indices of WriteNet in range.
    const std::uint64_t points = std::uint64_t{face.controlPointCountU} * face.controlPointCountV;
    if (points == 0 || points != face.controlPoints.size || face.pointCodes.size != face.controlPoints.size ||
        !(step > 0.0)) {
        return 0;
    }
    // The oldest layout carries neither knot values nor weights: a face that
    // needs them cannot be written in it.
    if (version < kKnotValuesVersion && (face.knotModeU != 0 || face.knotModeV != 0 || face.weights.size != 0)) {
        return 0;
    }
    // Both degrees are tested before the first bit; those that pass are at most 30 and fit the
    // 5-bit fields.
    if (MultiplicityWidth(face.degreeU) == 0 || MultiplicityWidth(face.degreeV) == 0 ||
        !Bits(writer, face.degreeU, 5) || !Bits(writer, face.degreeV, 5) ||
        !WriteMultiplicities(writer, face.degreeU, face.controlPointCountU, face.multiplicitiesU, face.repeatFlagsU) ||
        !WriteMultiplicities(writer, face.degreeV, face.controlPointCountV, face.multiplicitiesV, face.repeatFlagsV)) {
        return 0;
    }
    if (version >= kClosureVersion && (!Bit(writer, face.closedU != 0) || !Bit(writer, face.closedV != 0))) {
        return 0;
    }
    if (!WriteNet(writer, face, step)) {
        return 0;
    }
    if (version < kKnotValuesVersion) {
        return 1;
    }
    // The size of the repeat flags is the number of distinct knots, not the sum of their
    // multiplicities.
    if (!WriteKnotValues(writer, face.knotModeU, face.knotBitsU, face.knotsU, face.repeatFlagsU.size) ||
        !WriteKnotValues(writer, face.knotModeV, face.knotBitsV, face.knotsV, face.repeatFlagsV.size) ||
        !WriteWeights(writer, face, face.controlPoints.size)) {
        return 0;
    }
    return 1;
}

std::uint32_t RkXKBSplineSurface::Write(RkFace*, std::uint8_t, RkXKSerialization& writer, RkXKBrepDataWriter*) {
    // The id has no code: the type code write refuses it, and nothing follows.
    if (WriteXKTypeCode(writer, kRkXKBSplineSurfaceType) == 0) {
        return 0;
    }
    return WriteXKBSplineData(*this, writer);
}

std::uint32_t RkXKAnaBSplineSurface::Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                                          RkXKBrepDataWriter* brepWriter) {
    // The order of the operands is the layout: type code, common face part, spline data.
    return WriteXKTypeCode(writer, kRkXKAnaBSplineSurfaceType) != 0 &&
                   WriteXKFaceCommon(*this, face, sense, writer, brepWriter) != 0 &&
                   WriteXKBSplineData(*this, writer) != 0
               ? 1
               : 0;
}

std::uint32_t RkXKIsoBSplineSurface::Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                                          RkXKBrepDataWriter* brepWriter) {
    // The type code is written here and not in WriteXKIsoBSplineFace, so another caller of that
    // function has to supply its own.
    return WriteXKTypeCode(writer, kRkXKIsoBSplineSurfaceType) != 0 &&
                   WriteXKIsoBSplineFace(*this, face, sense, writer, brepWriter) != 0
               ? 1
               : 0;
}

std::uint32_t WriteXKIsoBSplineFace(RkXKIsoBSplineSurface& xk, RkFace* face, std::uint8_t sense,
                                    RkXKSerialization& writer, RkXKBrepDataWriter* brepWriter) {
    // One loop of four sides, checked before anything is written.
    if (face == nullptr || face->Loops().size != 1 || face->Loops().data[0].IsNull() ||
        face->Loops().data[0]->CoEdges().size != 4) {
        return 0;
    }
    const RkLoop& loop = *face->Loops().data[0];
    // All four coedges are fetched up front, so a null one fails before any output; both loops
    // below index this array.
    RkCoEdge* coedges[4];
    for (std::uint32_t k = 0; k < 4; ++k) {
        coedges[k] = loop.CoEdges().data[k].GetPointer();
        if (coedges[k] == nullptr) {
            return 0;
        }
    }
    if (GetXKWriteVersion() < kBaseDataAfterBodyVersion) {
        RkSerialization* stream = writer.GetBitStream();
        if (stream == nullptr || face->SerializeTopoItemData(*stream) == 0) {
            return 0;
        }
    } else if (brepWriter != nullptr) {
        // The list takes a counted reference at once, even if the rest of the record then fails.
        brepWriter->faceList.Append(RkgCountedPtr<RkFace>(face));
    }
    // The face sense as it is: the reversed flag concerns the other kinds.
    if (!Bit(writer, sense == 1) || !Bit(writer, loop.GetOrientationWithSurface() == 1) ||
        !Bit(writer, xk.firstBoundaryLowBit != 0) || !Bit(writer, xk.firstBoundaryHighBit != 0) ||
        !Bit(writer, xk.ascendingBoundaries != 0) || WriteXKBSplineData(xk, writer) == 0) {
        return 0;
    }
    // Remembers which sides were coded here, since the corner loop needs this for both neighbours
    // of a corner.
    bool fresh[4];
    for (std::uint32_t k = 0; k < 4; ++k) {
        // An index of all ones marks an edge without an index yet, whose curve is coded here; any
        // other value is written as a reference of indexWidth bits.
        fresh[k] = xk.sideEdgeIndices[k] == 0xFFFFFFFFu;
        if (!fresh[k]) {
            if (!Bit(writer, true) || !Bits(writer, xk.sideEdgeIndices[k], writer.indexWidth)) {
                return 0;
            }
            continue;
        }
        bool written = Bit(writer, false);
        // After the 0 bit, 1 means kind 1, 0 0 means kind 0, and 0 1 means kind 2 with its circle
        // record following.
        switch (xk.sideKinds[k]) {
            case 0: written = written && Bit(writer, false) && Bit(writer, false); break;
            case 1: written = written && Bit(writer, true); break;
            case 2: {
                RkXKCurve* circle = xk.sideCircles[k].GetPointer();
                Point3 start;
                Point3 end;
                const RkgCountedPtr<RkVertex> from = coedges[k]->StartVertex();
                const RkgCountedPtr<RkVertex> to = coedges[k]->EndVertex();
                if (!from.IsNull()) {
                    from->Point(start);
                }
                if (!to.IsNull()) {
                    to->Point(end);
                }
                written = written && circle != nullptr && Bit(writer, false) && Bit(writer, true) &&
                          circle->Write(writer, coedges[k], start, end) != 0;
                break;
            }
            default: written = false; break;
        }
        if (!written) {
            return 0;
        }
        // Counts only the sides coded here; references skip it through the continue above.
        ++writer.edgeCounter;
    }
    // Corner k, between sides k - 1 and k, is the start of coedge k in loop
    // direction; the coedge that made the vertex owns its record.
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Side 0 wraps round to side 3.
        const std::uint32_t previous = (k + 3) % 4;
        // A corner is written only when both its sides were coded here. If side 1 alone is a
        // reference, corners 1 and 2 are skipped and 0 and 3 are written.
        if (!fresh[k] || !fresh[previous]) {
            continue;
        }
        // A coedge with orientation 0 runs against the loop, so its end vertex is the corner where
        // the loop enters it.
        const RkgCountedPtr<RkVertex> corner =
            coedges[k]->GetOrientationWithLoop() == 0 ? coedges[k]->EndVertex() : coedges[k]->StartVertex();
        // The lower side number is the owner: side 0 for corners 0 and 1, side 1 for corner 2,
        // side 2 for corner 3.
        if (corner.IsNull() ||
            WriteXKVertex(writer, coedges[k < previous ? k : previous], corner.GetPointer()) == 0) {
            return 0;
        }
    }
    return 1;
}
