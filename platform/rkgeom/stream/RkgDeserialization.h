#pragma once
// The bit-stream reader every PRC and native reader reads through. Reads take
// (out, flag), answer 1 on success, else 0 with out untouched and a status set
// on the input; once the status is nonzero every read answers 0.

#include <cstdint>
#include <memory>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgInputSource.h"

class RkgAdditionalDataBaseTypes;
class RkgCurve;
class RkgSurface;
template <class T>
class RkgCountedPtr;

class PALVEX_API RkgDeserialization {
public:
    // Over an input the caller owns (null: none yet).
    explicit RkgDeserialization(RkgInputBuffer* input = nullptr);
    // A source read as a current stream of its whole size.
    explicit RkgDeserialization(RkgInputSource* source);
    RkgDeserialization(RkgInputSource* source, std::uint32_t size, std::uint8_t legacy);
    // Caller bytes, not copied.
    RkgDeserialization(const std::uint8_t* bytes, std::uint32_t size, std::uint8_t legacy);
    RkgDeserialization(const RkgDeserialization&) = delete;
    RkgDeserialization& operator=(const RkgDeserialization&) = delete;

    virtual ~RkgDeserialization();
    virtual std::uint32_t EndSection();
    virtual std::uint32_t GetVersion() const;
    // Runs a schema's tokens; the base has no interpreter: 0 with status 1.
    virtual std::uint32_t ExecuteSchema(const RkgArray<std::uint32_t>& tokens);

    RkgInputBuffer* GetInput() const noexcept { return input; }
    void SetInput(RkgInputBuffer* other) noexcept { input = other; }
    std::uint32_t GetStatus() const { return input != nullptr ? input->GetStatus() : 1; }

    std::uint32_t ReadUnsignedInteger(std::uint32_t& out, std::uint32_t flag = 1);
    std::uint32_t ReadTypeId(std::uint32_t& out, std::uint32_t flag = 1) { return ReadUnsignedInteger(out, flag); }
    std::uint32_t ReadInteger(std::int32_t& out, std::uint32_t flag = 1);
    std::uint32_t ReadDouble(double& out, std::uint32_t flag = 1);
    std::uint32_t ReadDoubleValue(double& out, std::uint32_t flag = 1) { return ReadDouble(out, flag); }
    std::uint32_t ReadCodedValue2(double& out, std::uint32_t flag = 1) { return ReadDouble(out, flag); }
    std::uint32_t ReadCharacter(std::uint8_t& out, std::uint32_t flag = 1);
    std::uint32_t ReadBoolean(std::uint32_t& out, std::uint32_t flag = 1);
    std::uint32_t ReadBool(std::uint8_t& out, std::uint32_t flag = 1);
    std::uint32_t ReadBit(std::uint32_t& out, std::uint32_t flag = 1) { return ReadBoolean(out, flag); }
    std::uint32_t ReadUncompressedUnsignedInteger(std::uint32_t& out, std::uint32_t flag = 1);
    std::uint32_t ReadBytes(std::uint32_t count, std::uint8_t* out, std::uint32_t flag = 1);
    // A string slot: null when absent (presence bit 0), else UTF-16 with a
    // terminating 0. Accepts surrogates coded as two 3-byte sequences.
    std::uint32_t ReadString(std::unique_ptr<char16_t[]>& out, std::uint32_t flag = 1);
    // The single-value forms 12071 (an UnsignedInteger), 12072 (a Double) and
    // 12074 (a count and Characters), appended to the entry's lists.
    std::uint32_t ReadBaseTypeValue1(RkgAdditionalDataBaseTypes& entry);
    std::uint32_t ReadBaseTypeValue2(RkgAdditionalDataBaseTypes& entry);
    std::uint32_t ReadBaseTypeValue3(RkgAdditionalDataBaseTypes& entry);
    // The PRC forms of curves and surfaces, and of the geometry entities by
    // PRC type, come with the curve and surface classes: 0 with status 1
    // until then, `out` untouched.
    std::uint32_t DeserializeCurve(RkgCountedPtr<RkgCurve>& out);
    std::uint32_t DeserializeSurface(RkgCountedPtr<RkgSurface>& out);
    std::uint32_t DeserializeByPrcType(std::uint32_t type, std::uint8_t* out);

private:
    palvex::detail::BitReader* Bits();
    std::uint32_t Finish(std::uint32_t code);
    // Whether `count` raw bytes can be read (status 4 when too few are left),
    // checked before anything is allocated for them.
    bool CanReadBytes(std::uint32_t count);

    std::unique_ptr<RkgInputSource> ownedSource;
    std::unique_ptr<RkgInputBuffer> ownedInput;
    RkgInputBuffer* input;
};

// Keeps the last failing (file, line) and a count for tests; prints nothing, returns 0.
PALVEX_API std::uint32_t TraceReadError(std::uint32_t code, const char* file, std::uint32_t line,
                                        const char* extra = nullptr);

namespace palvex::detail {
struct ReadErrorTrace {
    const char* file = nullptr;
    std::uint32_t line = 0;
    std::uint32_t code = 0;
    std::uint64_t count = 0;
};
PALVEX_API ReadErrorTrace& LastReadError();

// Reads an element count and checks it against the bits left in the section,
// before anything is allocated for it: false, with status 1 when they cannot
// hold `count` elements of at least `elementBits` each.
PALVEX_API bool ReadCount(RkgDeserialization& stream, std::uint32_t elementBits, std::uint32_t& count);

// A checked count, then that many values, each with `read`, appended to `list`.
template <class T>
bool ReadCountedList(RkgDeserialization& stream, std::uint32_t elementBits,
                     std::uint32_t (RkgDeserialization::*read)(T&, std::uint32_t), RkgArray<T>& list) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, elementBits, count)) {
        return false;
    }
    list.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        T v{};
        if ((stream.*read)(v, 1) == 0) {
            return false;
        }
        list.Append(v);
    }
    return true;
}
}  // namespace palvex::detail
