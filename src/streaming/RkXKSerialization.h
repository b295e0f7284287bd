#pragma once
// Writer state of the compressed B-rep streams, one per serialization: the
// typed one-value writes into the owner's bit stream, the settings and
// counters of the compressed body writer, and the bit codings every
// compressed record shares.
//
// Second names (one body each, the other name forwards):
//   WriteFixedWidthSignedInteger   WriteSignedWithWidth
//   GetTolerance                   GetRequestedTolerance
//   GetScaleFactor1, GetScaleFactor2   GetUnitFactor, GetScaleFactor
//   GetOwnerObject                 GetSerializedObject
// Members on other floors (see docs/layout.md): serialization/compressed/streams.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgCountedObjectWithType;
class RkProgressCounter;
class RkPRCAllBase;
class RkSerialization;
class RkSerializationWriteContext;

// Two scale factors of the body writer, 1.0 until it sets them.
class PALVEX_API RkXKSerialHelper {
public:
    RkXKSerialHelper() noexcept = default;
    RkXKSerialHelper(const RkXKSerialHelper&) = default;
    RkXKSerialHelper& operator=(const RkXKSerialHelper&) = default;
    virtual ~RkXKSerialHelper();

    double firstFactor = 1.0;
    double secondFactor = 1.0;
};

// An item the read-back mode wrote, with its flag (1 until the writer says
// otherwise).
struct PALVEX_API RkXKWrittenItem {
    RkgCountedPtr<RkgCountedObject> item;
    std::uint8_t flag = 1;
};

class PALVEX_API RkXKSerialization {
public:
    static constexpr double kDefaultTolerance = 0.1;

    RkXKSerialization() noexcept;
    RkXKSerialization(RkSerialization* owner, std::uint32_t setting) noexcept;
    RkXKSerialization(const RkXKSerialization&) = delete;
    RkXKSerialization& operator=(const RkXKSerialization&) = delete;
    virtual ~RkXKSerialization();

    virtual bool IsValid() const noexcept { return true; }
    // The requested compression tolerance.
    virtual double GetTolerance() const noexcept { return Tolerance; }
    double GetRequestedTolerance() const noexcept { return GetTolerance(); }
    void SetTolerance(double tolerance) noexcept { Tolerance = tolerance; }
    // Read-back mode: every B-rep body of a B-rep model, curve and wire body
    // written compressed is also decoded into a copy (the lists below).
    void SetReadBack(std::uint8_t flag) noexcept { readBackFlag = flag; }
    std::uint8_t GetReadBack() const noexcept { return readBackFlag; }
    // After a write in read-back mode, every written item takes its decoded
    // copy: a body's model holds the copy, a curve the copy's geometry, a
    // wire body's edge the copy's curve. The lists stay; a second call does
    // the same again. 0.
    std::int32_t StoreReadBackCopies();
    // The context whose read-back lists the compressed writes record into:
    // this one, or the one it shares them with (a file structure's stream
    // shares the lists of the file's, which the caller of the write reads).
    RkXKSerialization& ReadBackLists() noexcept { return listOwner != nullptr ? *listOwner : *this; }
    void ShareReadBackLists(RkXKSerialization& owner) noexcept {
        RkXKSerialization& lists = owner.ReadBackLists();
        listOwner = &lists != this ? &lists : nullptr;
    }

    void SetBitStream(RkSerialization* owner) noexcept { serialization = owner; }
    RkSerialization* GetBitStream() const noexcept { return serialization; }
    // The settings of `other`: setting, both flags and tolerances, the count
    // setting and the third flag; not the owner, counters, lists or scales.
    void CopySettings(const RkXKSerialization& other) noexcept;

    // Owner accessors; null (or 1.0 for the factors) without owner.
    RkSerializationWriteContext* GetSerializationContext() const noexcept;
    RkgCountedObjectWithType* GetOwnerObject() const noexcept;
    RkgCountedObjectWithType* GetSerializedObject() const noexcept { return GetOwnerObject(); }
    RkPRCAllBase* GetModelFile() const;
    double GetScaleFactor1() const noexcept;
    double GetScaleFactor2() const noexcept;
    double GetUnitFactor() const noexcept { return GetScaleFactor1(); }
    double GetScaleFactor() const noexcept { return GetScaleFactor2(); }
    RkProgressCounter* GetProgressCounter() const noexcept;

    // One value each into the owner's stream; the owner's answer, 0
    // without owner.
    std::uint32_t WriteBit(std::uint32_t flag);
    // The one-bit write of every compressed record.
    std::uint32_t WriteBoolean(std::uint8_t value);
    std::uint32_t WriteCharacter(std::uint8_t value);
    std::uint32_t WriteInteger(std::int32_t value);
    std::uint32_t WriteUnsignedInteger(std::uint32_t value);
    // The width is not written: the value goes as a PRC unsigned integer.
    std::uint32_t WriteUnsignedIntegerWithWidth(std::uint32_t value, std::int32_t width);
    std::uint32_t WriteDouble(double value);
    std::uint32_t WriteTypeId(std::uint32_t type);
    std::uint32_t WriteBooleanValue(std::uint32_t value);
    std::uint32_t WriteBits(std::uint32_t value, std::uint32_t count, std::uint32_t category);

    std::uint32_t setting = 0;
    // Edges (and curves) and vertices written in full by the body writer.
    std::uint32_t edgeCounter = 0;
    std::uint32_t vertexCounter = 0;
    // Bits of every edge, curve and vertex index field.
    std::uint32_t indexWidth = 0;
    // Reset by the conversion of a body.
    std::uint8_t resetFlag = 0;
    // The tolerance factor, set per body by the compressed write entry.
    std::uint32_t toleranceFactor = 100;
    // The requested compression tolerance, in millimetres.
    double Tolerance = kDefaultTolerance;
    // Kept and copied; nothing reads it.
    double secondTolerance = 1e-6;
    // Read-back mode: written items are decoded again into copies.
    std::uint8_t readBackFlag = 0;
    RkgArray<RkXKWrittenItem> writtenBodies;
    RkgArray<RkgCountedPtr<RkgCountedObject>> bodyCopies;
    RkgArray<RkXKWrittenItem> writtenCurves;
    RkgArray<RkgCountedPtr<RkgCountedObject>> curveCopies;
    RkgArray<RkXKWrittenItem> writtenWireBodies;
    RkgArray<RkgCountedPtr<RkgCountedObject>> wireBodyCopies;
    RkXKSerialHelper scale;
    // Kept and copied; nothing reads it.
    std::uint8_t thirdFlag = 1;

private:
    RkSerialization* serialization = nullptr;
    RkXKSerialization* listOwner = nullptr;
};

// The version of the compressed form the writers write: the library's PRC
// version, unless a test has set another (palvex::detail).
PALVEX_API std::uint32_t GetXKWriteVersion() noexcept;

namespace palvex::detail {
// Sets the version GetXKWriteVersion answers (0: the library's) and answers
// the previous setting. Only tests of the older layouts set it, through
// XKWriteVersionScope; the library never does.
PALVEX_API std::uint32_t SetXKWriteVersion(std::uint32_t version) noexcept;
}  // namespace palvex::detail

// The bit codings of the compressed records, most significant bit first.
// Each answers 1, or 0 when the owner's stream did not take every bit or
// the value has no coding (bits already written stay: the caller abandons
// the record).
// value in width bits; a value of 2^width or more is written as all ones.
PALVEX_API std::uint32_t WriteFixedWidthUnsignedInteger(RkXKSerialization& writer, std::uint32_t value,
                                                        std::uint32_t width);
// Its width in 5 bits, then the value in that width; 0 above 2^30.
PALVEX_API std::uint32_t WriteNumberOfBitsThenUnsignedInteger(RkXKSerialization& writer, std::uint32_t value);
// A sign bit (1: negative), then the magnitude in width − 1 bits (all ones
// when it does not fit); 0 for a width outside 1..32.
PALVEX_API std::uint32_t WriteFixedWidthSignedInteger(RkXKSerialization& writer, std::int32_t value,
                                                      std::uint32_t width);
inline std::uint32_t WriteSignedWithWidth(RkXKSerialization& writer, std::int32_t value, std::uint32_t width) {
    return WriteFixedWidthSignedInteger(writer, value, width);
}
// Sign bit, then |value / step| rounded (0.5 down) in width − 1 bits, all
// ones when it does not fit. 0 for a width outside 1..63 and for a value
// of 2^32 steps or more, whose magnitude has no 32-bit form.
PALVEX_API std::uint32_t WriteQuantizedDouble(RkXKSerialization& writer, double value, double step,
                                              std::uint32_t width);
PALVEX_API std::uint32_t WriteQuantizedPoint(RkXKSerialization& writer, const Point3& point, double step,
                                             std::uint32_t width);
// A 6-bit width b and the point quantised on the process-wide step in b
// bits per coordinate, or b = 31 and three doubles beyond 2^30 steps.
PALVEX_API std::uint32_t WriteXKPoint(RkXKSerialization& writer, const Point3& point);
// The prefix code of a face kind, loop marker or curve kind; 0 for an id
// that has no code (nothing written).
PALVEX_API std::uint32_t WriteXKTypeCode(RkXKSerialization& writer, std::uint32_t type);
