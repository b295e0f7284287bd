/*
 * Decodes the values of compressed B-rep and tessellation records from the bit stream of an owning
 * deserialization. Typed reads forward to the owner, while raw bit fields go straight to the
 * owner's input buffer; the free functions combine these fields into signed, quantised, point and
 * type codes. Both routes advance the same stream, so reads must follow the order in which the
 * fields were written. A result of 0 means that nothing usable was read. The version of the last
 * header is kept once for the whole process, beside the state of each stream.
 */
#include "streaming/RkXKDeserialization.h"

#include "base/RkXKTypeIds.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkXKSerialization.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkVertex.h"

namespace {

std::uint32_t xkReadVersion = 0xFFFFFFFFu;

// Folds the two absent cases, no owner and an owner without input, into one null, so callers need
// a single test.
RkgInputBuffer* InputOf(const RkXKDeserialization& stream) {
    RkDeserialization* owner = stream.GetBitStream();
    return owner != nullptr ? owner->GetInput() : nullptr;
}

// A width no field of the format has: the stream is damaged.
std::uint32_t DamagedWidth(RkXKDeserialization& stream) {
    // The 0 returned below lets a caller reject a width in one return statement; without an input
    // there is nothing to mark.
    if (RkgInputBuffer* input = InputOf(stream)) {
        input->Fail(kRkgInputDamaged);
    }
    return 0;
}

}  // namespace

RkXKDeserialization::RkXKDeserialization() noexcept = default;

RkXKDeserialization::RkXKDeserialization(RkDeserialization* owner, std::uint32_t value) noexcept
    : setting(value), deserialization(owner) {}

// Member destruction would empty these tables in the same order only as long as their declarations
// stay in place; the explicit calls keep the order if members are moved.
RkXKDeserialization::~RkXKDeserialization() {
    firstCoEdgeTable.Clear();
    vertexTable.Clear();
    edgeTable.Clear();
}

RkDeserializationContext* RkXKDeserialization::GetReadContext() const noexcept {
    return deserialization != nullptr ? deserialization->GetReadContext() : nullptr;
}

RkPRCAllBase* RkXKDeserialization::GetModelFile() const {
    return deserialization != nullptr ? deserialization->GetModelFile() : nullptr;
}

RkTopoContext* RkXKDeserialization::TopoContext() const {
    return deserialization != nullptr ? deserialization->TopoContext() : nullptr;
}

RkProgressCounter* RkXKDeserialization::GetProgressCounter() const noexcept {
    return deserialization != nullptr ? &deserialization->Progress() : nullptr;
}

// The two zeros differ: without an owner the answer is 0, while a recorded 0 is replaced by the
// version the compressed writer uses.
std::uint32_t RkXKDeserialization::GetVersion() const {
    if (deserialization == nullptr) {
        return 0;
    }
    // 0 is no version a writer codes: read as the oldest form, a body the
    // writer put in its own form would not read back.
    const std::uint32_t recorded = deserialization->GetReadVersion();
    return recorded != 0 ? recorded : GetXKWriteVersion();
}

// Hands on the owner's version as it is, a 0 included, so for a stream without a recorded version
// it can differ from GetVersion.
std::uint32_t RkXKDeserialization::GetVersionForGeometry() const {
    return deserialization != nullptr ? deserialization->GetVersion() : 0;
}

std::uint32_t RkXKDeserialization::GetInputStatus() const {
    const RkgInputBuffer* input = InputOf(*this);
    return input != nullptr ? input->GetStatus() : 1;
}

void RkXKDeserialization::SetInputStatus(std::uint32_t status) {
    if (RkgInputBuffer* input = InputOf(*this)) {
        input->SetStatus(status);
    }
}

// This and the typed reads below share one pattern: a missing owner or a null out gives the same 0
// as a failed read, and nothing is consumed.
std::uint32_t RkXKDeserialization::ReadBitValue(std::uint32_t* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadBit(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadBit(std::uint8_t* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadBool(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadCharacter(std::uint8_t* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadCharacter(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadInteger(std::int32_t* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadInteger(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadUnsignedInteger(std::uint32_t* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadUnsignedInteger(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadDouble(double* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadDouble(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadDoubleValue(double* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadDoubleValue(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadTypeId(std::uint32_t* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadTypeId(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadBooleanValue(std::uint32_t* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadBoolean(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadCodedValue2(double* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadCodedValue2(*out, flag) : 0;
}

// Bypasses the owner's typed reads and takes the whole field from the input in one call. Once the
// input has failed no more bits are taken, and out is written only after a complete read.
std::uint32_t RkXKDeserialization::ReadInputBits(std::uint32_t n, std::uint32_t* out) {
    RkgInputBuffer* input = InputOf(*this);
    if (input == nullptr || out == nullptr || input->HasFailed()) {
        return 0;
    }
    // The result is a 32-bit value, so a larger width can only come from bad data; it fails the
    // input instead of just answering 0.
    if (n > 32) {
        input->Fail(kRkgInputDamaged);
        return 0;
    }
    std::uint32_t value = 0;
    if (input->ReadBits(n, value) == 0) {
        input->Fail(kRkgInputDamaged);
        return 0;
    }
    *out = value;
    return 1;
}

// One Boolean per bit, most significant first, is what a raw read of n bits
// gives on this stream; the codec's Rkg-level routines hold the bodies of the
// signed and self-sized forms, since the codec reads them below this floor.
std::uint32_t ReadBits(RkXKDeserialization& stream, std::uint32_t n, std::uint32_t& out) {
    return stream.ReadInputBits(n, &out);
}

std::uint32_t ReadSignedBits(RkXKDeserialization& stream, std::uint32_t n, std::int32_t& out) {
    RkDeserialization* owner = stream.GetBitStream();
    return owner != nullptr && palvex::detail::ReadSignedWithWidth(*owner, n, out) ? 1 : 0;
}

// The width n counts the sign bit. With n = 5 and step 0.5, the bits 1 0110 give sign 1 and
// magnitude 6, so the result is 6 * -1 * 0.5 = -3. Width 1 holds a sign alone and gives zero.
std::uint32_t ReadQuantizedValue(RkXKDeserialization& stream, std::uint32_t n, double step, double& out) {
    // Wider would decode a 32-bit magnitude that no signed value holds.
    if (n < 1 || n > 32) {
        // The test comes before any bit is consumed. It also keeps n - 1 below from wrapping to
        // 0xFFFFFFFF when n is 0.
        return DamagedWidth(stream);
    }
    std::uint32_t sign = 0;
    std::uint32_t magnitude = 0;
    if (ReadBits(stream, 1, sign) == 0 || ReadBits(stream, n - 1, magnitude) == 0) {
        return 0;
    }
    // The magnitude has at most 31 bits here, so the cast to a signed integer cannot turn it
    // negative.
    out = static_cast<double>(static_cast<std::int32_t>(magnitude)) * (sign != 0 ? -1.0 : 1.0) * step;
    return 1;
}

std::uint32_t ReadQuantizedVector(RkXKDeserialization& stream, std::uint32_t n, double step, Point3& out) {
    // The coordinates gather in a local point, and the || chain stops at the first failure. The
    // bits already taken are not given back, so the stream cannot be read again from the start of
    // the vector.
    Point3 p;
    if (ReadQuantizedValue(stream, n, step, p.x) == 0 || ReadQuantizedValue(stream, n, step, p.y) == 0 ||
        ReadQuantizedValue(stream, n, step, p.z) == 0) {
        return 0;
    }
    out = p;
    return 1;
}

std::uint32_t ReadNumberOfBitsThenUnsignedInteger(RkXKDeserialization& stream, std::uint32_t& out) {
    RkDeserialization* owner = stream.GetBitStream();
    return owner != nullptr && palvex::detail::ReadSizedUnsigned(*owner, out) ? 1 : 0;
}

// Width 4, for example, takes 6 + 3 * 4 = 18 bits in all, each coordinate being a sign and a
// magnitude of 0 to 7 steps.
std::uint32_t ReadCompressedPoint(RkXKDeserialization& stream, Point3& out) {
    std::uint32_t b = 0;
    if (ReadBits(stream, 6, b) == 0) {
        return 0;
    }
    // Width 0 is the origin in the published layout; writers never emit it.
    if (b == 0) {
        out = Point3(0, 0, 0);
        return 1;
    }
    // The step is fetched at each call and is not part of the record, so it must equal the one
    // used in writing or the point comes back scaled.
    if (b < 31) {
        return ReadQuantizedVector(stream, b, *GetXKQuantizationStep(), out);
    }
    RkDeserialization* owner = stream.GetBitStream();
    Point3 p;
    if (owner == nullptr || p.Deserialize(*owner) == 0) {
        return 0;
    }
    out = p;
    return 1;
}

// A first bit of 0 announces a face or marker code of 4 bits, a 1 a curve code of 2 or 4 bits. The
// position of an id in its table is its code in the stream, so reordering either table changes the
// meaning of existing data. For example, 0 0010 is kRkXKIsoPlaneType and 1 01 is kRkXKCircleType.
std::uint32_t ReadXKTypeCode(RkXKDeserialization& stream, std::uint32_t& type) {
    static constexpr std::uint32_t kFaceIds[16] = {
        kRkXKLoopEndType,     kRkXKFaceEndType,     kRkXKIsoPlaneType,        kRkXKIsoCylinderType,
        kRkXKIsoTorusType,    kRkXKIsoSphereType,   kRkXKIsoConeType,         kRkXKIsoBSplineSurfaceType,
        kRkXKAnaPlaneType,    kRkXKAnaCylinderType, kRkXKAnaTorusType,        kRkXKAnaSphereType,
        kRkXKAnaConeType,     kRkXKAnaBSplineSurfaceType, kRkXKAnaGenericFaceType, kRkXKNoFaceKindType};
    static constexpr std::uint32_t kCurveIds[6] = {kRkXKLineType,           kRkXKCircleType,
                                                   kRkXKBSplineHermiteCurveType, kRkXKReservedCurveType1,
                                                   kRkXKCompositeCurveType, kRkXKReservedCurveType2};
    std::uint8_t curve = 0;
    if (stream.ReadBit(&curve) == 0) {
        return 0;
    }
    std::uint32_t v = 0;
    if (curve == 0) {
        if (ReadBits(stream, 4, v) == 0) {
            return 0;
        }
        // Four bits give 0 to 15, which is exactly the extent of the table, so no range test is
        // needed.
        type = kFaceIds[v];
        return 1;
    }
    if (ReadBits(stream, 2, v) == 0) {
        return 0;
    }
    // The value 3 is an escape to two more bits: 1 11 01 gives w = 1, v = 4 and so
    // kRkXKCompositeCurveType.
    if (v == 3) {
        std::uint32_t w = 0;
        if (ReadBits(stream, 2, w) == 0) {
            return 0;
        }
        v = 3 + w;
    }
    // Only w = 3 gets here, as v = 6, one past the table. The input is not marked as failed,
    // unlike for a width above 32.
    if (v >= 6) {
        return 0;
    }
    type = kCurveIds[v];
    return 1;
}

// The process-wide value is set even without a deserialization or read context. For file versions
// below 6300 GetVersion relies on the compression version stored here, so this must run before the
// compressed bodies are read.
void SetXKReadVersion(RkDeserialization* deserialization, std::uint32_t version) {
    xkReadVersion = version;
    if (deserialization != nullptr && deserialization->GetReadContext() != nullptr) {
        deserialization->GetReadContext()->FileInfo().CompressionVersion = version;
    }
}

// Leaves the file information of every deserialization alone, so GetVersion does not see this
// value.
void SetXKReadVersion(std::uint32_t version) noexcept { xkReadVersion = version; }

std::uint32_t GetXKReadVersion() noexcept { return xkReadVersion; }
