#pragma once
// The bit-stream writer every PRC and native writer writes through.

#include <cstdint>
#include <memory>
#include <vector>

#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgValueCoding.h"

class RkgCurve;
class RkgSurface;

namespace palvex::detail {
struct UserDataBlock;
}

class PALVEX_API RkgSerialization {
public:
    // Writes into a memory output of its own until SetOutput attaches another.
    RkgSerialization();
    RkgSerialization(const RkgSerialization&) = delete;
    RkgSerialization& operator=(const RkgSerialization&) = delete;

    // Slots, in this order.
    virtual ~RkgSerialization();
    virtual std::uint32_t GetVersion() const;
    virtual bool StreamQuery() const;
    virtual std::uint32_t EndSection();
    virtual const char* GetOutputKeyText() const;
    virtual void* GetCollectedGeometry() const;
    virtual bool HasLegacyOption() const;
    virtual bool HasItemBlocks() const;
    virtual bool IsItemBlockMode() const;
    virtual std::uint32_t RegisterTopoItemCategory2(const void* item);
    virtual std::uint32_t RegisterTopoItemCategory1(const void* item);
    // The pointer form of a curve or surface: Boolean already-stored (always
    // 0: every member is written in full), then the entity form, or
    // UnsignedInteger 0 for none. Defined with the curve classes.
    virtual std::uint32_t SerializeSurface(const RkgSurface* surface);
    virtual std::uint32_t SerializeCurve(const RkgCurve* curve);
    // The base information of a curve or surface: RKGEOM holds none and
    // writes Boolean 0; the library's serialization writes its own.
    virtual std::uint32_t WriteBaseData(const void* object);
    // Texts in UTF-16, null = absent: presence bit, UTF-8 byte count, the bytes.
    virtual std::uint32_t WriteAnsiString(const char16_t* text);
    virtual std::uint32_t WriteString(const char16_t* text);
    virtual std::uint32_t WriteWideString(const char16_t* text);

    // An output the serialization does not own; null returns to its own.
    void SetOutput(RkgOutputBuffer* target);
    RkgOutputBuffer* GetOutput() const noexcept { return output; }
    bool IsReady() const noexcept { return output != nullptr && output->GetStatus() == 0; }
    std::uint32_t GetStatus() const noexcept { return output != nullptr ? output->GetStatus() : 1; }
    // Bytes of the own memory output, or of the memory sink under the attached one.
    const std::uint8_t* GetBuffer() const;
    std::uint32_t GetBufferSize() const;

    // Writes take (value, debug name, flag), ignore the last two and answer 1
    // while the output status is 0. The common case (a section open on a fine
    // output, no user-data block, no mirror) puts the bits here at once; the
    // rest goes through the checked writes.
    std::uint32_t WriteUnsignedInteger(std::uint32_t value, const char* = nullptr, std::uint32_t = 1) {
        if (palvex::detail::BitWriter* w = DirectBits()) {
            palvex::detail::PutUnsignedInteger(*w, value);
            return Done();
        }
        return CheckedUnsignedInteger(value);
    }
    std::uint32_t WriteTypeId(std::uint32_t value, const char* name = nullptr, std::uint32_t flag = 1) {
        return WriteUnsignedInteger(value, name, flag);
    }
    std::uint32_t WriteUnsignedIntegerWithBitCount(std::uint32_t value, std::uint32_t, const char* name = nullptr,
                                                   std::uint32_t flag = 1) {
        return WriteUnsignedInteger(value, name, flag);
    }
    std::uint32_t WriteInteger(std::int32_t value, const char* = nullptr, std::uint32_t = 1) {
        if (palvex::detail::BitWriter* w = DirectBits()) {
            palvex::detail::PutInteger(*w, value);
            return Done();
        }
        return CheckedInteger(value);
    }
    std::uint32_t WriteDouble(double value, const char* = nullptr, std::uint32_t = 1) {
        if (palvex::detail::BitWriter* w = DirectBits()) {
            palvex::detail::PutDouble(*w, value);
            return Done();
        }
        return CheckedDouble(value);
    }
    std::uint32_t WriteCharacter(std::uint8_t value, const char* = nullptr, std::uint32_t = 1) {
        if (palvex::detail::BitWriter* w = DirectBits()) {
            w->Put(value, 8);
            return Done();
        }
        return CheckedCharacter(value);
    }
    std::uint32_t WriteBoolean(std::uint32_t value, const char* = nullptr, std::uint32_t = 1) {
        if (palvex::detail::BitWriter* w = DirectBits()) {
            w->Put(value != 0 ? 1u : 0u, 1);
            return Done();
        }
        return CheckedBoolean(value);
    }
    std::uint32_t WriteBool(std::uint8_t value, const char* name = nullptr, std::uint32_t flag = 1) {
        return WriteBoolean(value, name, flag);
    }
    std::uint32_t WriteBit(std::uint32_t value, const char* name = nullptr, std::uint32_t flag = 1) {
        return WriteBoolean(value, name, flag);
    }
    // The low n bits of v, most significant first; n 0-32 (above: status 1).
    std::uint32_t WriteBits(std::uint32_t value, std::uint32_t n, std::uint32_t category = 0);
    // Four bytes, least significant first: raw outside a section, 8-bit groups inside.
    std::uint32_t WriteUncompressedUnsignedInteger(std::uint32_t value, const char* name = nullptr,
                                                   std::uint32_t flag = 1);
    std::uint32_t WriteBytes(std::uint32_t count, const std::uint8_t* bytes, const char* name = nullptr,
                             std::uint32_t flag = 1);
    std::uint32_t WriteByteArray(std::uint32_t count, const std::uint8_t* bytes, const char* name = nullptr,
                                 std::uint32_t flag = 1) {
        return WriteBytes(count, bytes, name, flag);
    }

    // While set, every bit-level write is repeated on it.
    RkgSerialization* mirror = nullptr;

    // The exact number of bits written into the output so far (raw bytes
    // count 8 each); bits of a user-data block still open are not counted.
    std::uint64_t GetWrittenBitCount() const noexcept;
    // The first `count` bits of `bytes`, most significant first, written as
    // bits (so the mirror and an open user-data block get them too). 1, or 0
    // when the output failed or `bytes` is null with a count.
    std::uint32_t AppendBits(const std::uint8_t* bytes, std::uint64_t count);
    // Every bit this serialization has written, onto `target` bit for bit.
    // The output must be a plain memory output (no deflate): its section is
    // closed first. 1, or 0 (nothing written) for another kind of output,
    // a failed output or a user-data block still open.
    std::uint32_t AppendWrittenBits(RkgSerialization& target);

    // The additional-data entries written in full on this stream, which old
    // streams let later entries refer back to; each is held until the
    // stream goes.
    void AddSharedAdditionalData(RkgAdditionalData* entry);
    std::uint32_t GetSharedAdditionalDataCount() const noexcept { return sharedAdditionalData.size; }
    // Null past the table.
    RkgAdditionalData* GetSharedAdditionalData(std::uint32_t index) const noexcept;

private:
    friend class RkgUserDataScope;

    // The open section's writer, at once in the common case (no user-data
    // block, a section open, the output fine); else through OpenBits.
    palvex::detail::BitWriter* Bits() {
        if (output != nullptr && userData.empty() && output->IsSectionOpen() && output->GetStatus() == 0) {
            return output->SectionBits();
        }
        return OpenBits();
    }
    palvex::detail::BitWriter* OpenBits();
    // The open section's writer when a value may go straight into it: no
    // mirror to repeat it on, no user-data block, a section open on a fine
    // output; else null.
    palvex::detail::BitWriter* DirectBits() noexcept {
        if (mirror == nullptr && userData.empty() && output != nullptr && output->IsSectionOpen() &&
            output->GetStatus() == 0) {
            return output->SectionBits();
        }
        return nullptr;
    }
    // The writes of every other case: the section opened, the user-data
    // block or the mirror served.
    std::uint32_t CheckedUnsignedInteger(std::uint32_t value);
    std::uint32_t CheckedInteger(std::int32_t value);
    std::uint32_t CheckedDouble(double value);
    std::uint32_t CheckedCharacter(std::uint8_t value);
    std::uint32_t CheckedBoolean(std::uint32_t value);
    // Puts one value with `Put`, repeats it on the mirror with `repeat`; 1
    // while the output is fine.
    template <auto Put, class T>
    std::uint32_t WriteValue(T value, std::uint32_t (RkgSerialization::*repeat)(T, const char*, std::uint32_t));
    std::uint32_t Done() const noexcept { return output != nullptr && output->GetStatus() == 0 ? 1 : 0; }
    void Fail(std::uint32_t code);
    std::uint32_t WriteUtf16(const char16_t* text);
    void OpenUserData();
    void CloseUserData();

    std::unique_ptr<RkgMemoryBuffer> ownOutput;
    RkgOutputBuffer* output;
    std::vector<std::unique_ptr<palvex::detail::UserDataBlock>> userData;
    RkgArray<RkgCountedPtr<RkgAdditionalData>> sharedAdditionalData;
};

// A user-data block: its destructor writes, into the enclosing level, the
// UnsignedInteger bit count and then the bits written while it was open.
class PALVEX_API RkgUserDataScope {
public:
    explicit RkgUserDataScope(RkgSerialization& serialization);
    ~RkgUserDataScope();
    RkgUserDataScope(const RkgUserDataScope&) = delete;
    RkgUserDataScope& operator=(const RkgUserDataScope&) = delete;

private:
    RkgSerialization& stream;
};

// An output over a sink for the old form: one plain bit stream from its first
// bit, with the same codings; attaches itself to the serialization.
namespace palvex::detail {
// The count of `list` as an UnsignedInteger, then each value with `write`.
template <class T>
void WriteCountedList(RkgSerialization& stream, const RkgArray<T>& list,
                      std::uint32_t (RkgSerialization::*write)(T, const char*, std::uint32_t)) {
    stream.WriteUnsignedInteger(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        (stream.*write)(list.data[i], nullptr, 1);
    }
}
}  // namespace palvex::detail

class PALVEX_API RkgLegacyOutput : public RkgOutputBuffer {
public:
    RkgLegacyOutput(RkgSerialization& serialization, RkgOutputSink* sink);
};
