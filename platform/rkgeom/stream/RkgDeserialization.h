#pragma once
// The bit-stream reader every PRC and native reader reads through. Reads take
// (out, flag), answer 1 on success, else 0 with out untouched and a status set
// on the input; once the status is nonzero every read answers 0, also when the
// value's bits had been buffered before the input failed. No exception leaves
// a read: a failed allocation sets status 2.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgInputSource.h"
#include "rkgeom/stream/RkgValueCoding.h"

class RkgAdditionalDataBaseTypes;
class RkgCurve;
class RkgGeometry;
class RkgSurface;

namespace palvex::detail {
struct GeometryStreamAccess;
}

// The longest String a reader takes: strings hold names and texts, while bulk
// data travels as byte blocks, so a longer length can only be damage.
constexpr std::uint32_t kRkgStringByteLimit = std::uint32_t{1} << 24;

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

    // A curve or surface in the entity form (code 0: none, and success).
    virtual std::uint32_t ReadGeometryObject(RkgCountedPtr<RkgGeometry>& out);
    virtual ~RkgDeserialization();
    virtual std::uint32_t EndSection();
    virtual std::uint32_t GetVersion() const;
    // The table of geometry read in full, for pointers that share it: each
    // curve or surface read is registered in read order and answers its
    // index, from 1 (0 when it could not be kept); Find answers null for an
    // index not given. The base keeps one list per stream; a read context
    // puts them in its own item tables.
    virtual std::uint32_t RegisterReadGeometry(RkgCountedObjectWithType* object);
    virtual RkgCountedObjectWithType* FindReadGeometry(std::uint32_t index);
    // The indices Find answers for, 1 to this count.
    std::uint32_t GetReadGeometryCount() const noexcept { return static_cast<std::uint32_t>(readGeometry.size()); }
    // The base information of a curve or surface just made. RKGEOM holds
    // none: the base accepts bit 0 and refuses 1 with status 1.
    virtual std::uint32_t ReadBaseDataWithAttributes(RkgGeometry* object);
    // Runs a schema's tokens; the base has no interpreter: 0 with status 1.
    virtual std::uint32_t ExecuteSchema(const RkgArray<std::uint32_t>& tokens);
    // An entity of a family: 10 a curve and 75 a surface in the pointer
    // form, handed out plainly (count 0 when nobody else holds it); any other
    // family answers 0 with status 1.
    virtual std::uint32_t ReadEntity(std::uint32_t family, RkgCountedObjectWithType*& out, void* extra);

    // Readers of geometry: 1 with the object (or none for the null entity),
    // else 0, out null and the input status set. Pointer form:
    static std::uint32_t DeserializeCurve(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out);
    static std::uint32_t DeserializeGeometry(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out);
    static std::uint32_t DeserializeSurface(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out);
    // Entity form (the flags are kept and ignored):
    static std::uint32_t DeserializeSurface(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out,
                                            std::uint32_t flags);
    static std::uint32_t DeserializeGeometryWithFlags(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out,
                                                      std::uint32_t flags);
    // After a type code read by the entity factory: a curve or surface code
    // reads the content and drops the object, code 0 reads nothing; both set
    // handled and answer 1. Any other code answers 0, handled clear, nothing read.
    static std::uint32_t DeserializeByPrcType(RkgDeserialization& stream, std::uint32_t type, std::uint8_t& handled);

    RkgInputBuffer* GetInput() const noexcept { return input; }
    void SetInput(RkgInputBuffer* other) noexcept { input = other; }
    std::uint32_t GetStatus() const { return input != nullptr ? input->GetStatus() : 1; }

    // Values whose bits are already buffered are read inline, in the caller;
    // the checked reads below open the section, read ahead and set statuses,
    // with the same answers.
    std::uint32_t ReadUnsignedInteger(std::uint32_t& out, std::uint32_t flag = 1) {
        palvex::detail::BitReader* const r = BufferedBits();
        std::uint32_t v = 0;
        unsigned groups = 0;
        if (r != nullptr && palvex::detail::TakeByteGroups(*r, v, groups)) {
            out = v;
            return 1;
        }
        return ReadCheckedUnsignedInteger(out, flag);
    }
    std::uint32_t ReadTypeId(std::uint32_t& out, std::uint32_t flag = 1) { return ReadUnsignedInteger(out, flag); }
    std::uint32_t ReadInteger(std::int32_t& out, std::uint32_t flag = 1);
    std::uint32_t ReadDouble(double& out, std::uint32_t flag = 1);
    std::uint32_t ReadDoubleValue(double& out, std::uint32_t flag = 1) { return ReadDouble(out, flag); }
    std::uint32_t ReadCodedValue2(double& out, std::uint32_t flag = 1) { return ReadDouble(out, flag); }
    std::uint32_t ReadCharacter(std::uint8_t& out, std::uint32_t flag = 1) {
        palvex::detail::BitReader* const r = BufferedBits();
        std::uint32_t v = 0;
        if (r != nullptr && r->Available() >= 8 && r->Get(8, v)) {
            out = static_cast<std::uint8_t>(v);
            return 1;
        }
        return ReadCheckedCharacter(out, flag);
    }
    std::uint32_t ReadBoolean(std::uint32_t& out, std::uint32_t flag = 1) {
        palvex::detail::BitReader* const r = BufferedBits();
        std::uint32_t v = 0;
        if (r != nullptr && r->Available() >= 1 && r->Get(1, v)) {
            out = v;
            return 1;
        }
        return ReadCheckedBoolean(out, flag);
    }
    std::uint32_t ReadBool(std::uint8_t& out, std::uint32_t flag = 1) {
        std::uint32_t v = 0;
        if (ReadBoolean(v, flag) == 0) {
            return 0;
        }
        out = static_cast<std::uint8_t>(v);
        return 1;
    }
    std::uint32_t ReadBit(std::uint32_t& out, std::uint32_t flag = 1) { return ReadBoolean(out, flag); }
    std::uint32_t ReadUncompressedUnsignedInteger(std::uint32_t& out, std::uint32_t flag = 1);
    std::uint32_t ReadBytes(std::uint32_t count, std::uint8_t* out, std::uint32_t flag = 1);
    // A string slot: null when absent (presence bit 0), else UTF-16 with a
    // terminating 0. Accepts surrogates coded as two 3-byte sequences; each
    // ill-formed sequence reads as U+FFFD. A length over kRkgStringByteLimit
    // fails with status 1.
    std::uint32_t ReadString(std::unique_ptr<char16_t[]>& out, std::uint32_t flag = 1);
    // The single-value forms 12071 (an UnsignedInteger), 12072 (a Double) and
    // 12074 (a count and Characters), appended to the entry's lists.
    std::uint32_t ReadBaseTypeValue1(RkgAdditionalDataBaseTypes& entry);
    std::uint32_t ReadBaseTypeValue2(RkgAdditionalDataBaseTypes& entry);
    std::uint32_t ReadBaseTypeValue3(RkgAdditionalDataBaseTypes& entry);
    // The readers above on this stream; `out` of the by-type form receives
    // whether the code was a geometry code.
    std::uint32_t DeserializeCurve(RkgCountedPtr<RkgCurve>& out);
    std::uint32_t DeserializeSurface(RkgCountedPtr<RkgSurface>& out);
    std::uint32_t DeserializeByPrcType(std::uint32_t type, std::uint8_t* out);

    // The additional-data entries read in full on this stream, which later
    // entries of old streams refer back to by position; each (null entries
    // included) is held until the stream goes. Adding raises
    // RkStrongAssertFailed when memory runs out.
    void AddSharedAdditionalData(RkgAdditionalData* entry);
    std::uint32_t GetSharedAdditionalDataCount() const noexcept { return sharedAdditionalData.size; }
    // Null past the table.
    RkgAdditionalData* GetSharedAdditionalData(std::uint32_t index) const noexcept;

private:
    palvex::detail::BitReader* Bits();
    // The open section's bits while the input is fine; null otherwise.
    palvex::detail::BitReader* BufferedBits() const noexcept {
        return input != nullptr ? input->OpenSectionBits() : nullptr;
    }
    std::uint32_t ReadCheckedUnsignedInteger(std::uint32_t& out, std::uint32_t flag);
    std::uint32_t ReadCheckedCharacter(std::uint8_t& out, std::uint32_t flag);
    std::uint32_t ReadCheckedBoolean(std::uint32_t& out, std::uint32_t flag);
    // 1 when the coding read a value and the input is still fine.
    std::uint32_t Finish(std::uint32_t code);
    template <class T, class Get>
    std::uint32_t ReadCoded(T& out, Get get);
    // Whether `count` raw bytes can be read (status 4 when too few are left),
    // checked before anything is allocated for them.
    bool CanReadBytes(std::uint32_t count);

    friend struct palvex::detail::GeometryStreamAccess;

    std::unique_ptr<RkgInputSource> ownedSource;
    std::unique_ptr<RkgInputBuffer> ownedInput;
    RkgInputBuffer* input;
    // A reference the stream keeps, handed on without touching its count
    // when the list grows (a copy would touch every object read so far).
    class HeldGeometry {
    public:
        explicit HeldGeometry(RkgCountedObjectWithType* object) noexcept : held(object) {}
        HeldGeometry(HeldGeometry&& other) noexcept { held.TakeFrom(other.held); }
        HeldGeometry(const HeldGeometry&) = delete;
        HeldGeometry& operator=(const HeldGeometry&) = delete;
        HeldGeometry& operator=(HeldGeometry&&) = delete;
        ~HeldGeometry() = default;
        RkgCountedObjectWithType* GetPointer() const noexcept { return held.GetPointer(); }

    private:
        RkgCountedPtr<RkgCountedObjectWithType> held;
    };
    std::vector<HeldGeometry> readGeometry;
    RkgArray<RkgCountedPtr<RkgAdditionalData>> sharedAdditionalData;
    // Nesting of the geometry being read (bounded against runaway input).
    std::uint32_t geometryDepth = 0;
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

// The most a reader reserves for a list before its elements arrive; past it
// the list doubles as they do, so a false count costs at most twice what the
// elements that really arrived take.
constexpr std::uint32_t kFirstReservationBytes = std::uint32_t{64} << 10;

// Reads an element count and checks it before anything is allocated for it:
// false, with status 1, above `limit` or when the section cannot hold `count`
// elements of at least `elementBits` each (in a zlib section, as far as the
// bounded look-ahead shows: the list must then grow as elements arrive).
PALVEX_API bool ReadCount(RkgDeserialization& stream, std::uint32_t elementBits, std::uint32_t& count,
                          std::uint32_t limit = 0xFFFFFFFFu);
// After a list element failed: elements that ran out before the count was
// reached mean a damaged count (status 1).
PALVEX_API void ListElementFailed(RkgDeserialization& stream);
// Sets status 2 on the stream's input.
PALVEX_API void AllocationFailed(RkgDeserialization& stream);

// The first reservation of a list of `count` elements of `elementSize` bytes,
// or its doubling once full, never past `count`.
constexpr std::uint32_t NextListCapacity(std::uint32_t capacity, std::uint32_t count, std::size_t elementSize) {
    const std::uint64_t first = kFirstReservationBytes / elementSize;
    const std::uint64_t next = capacity == 0 ? (first > 0 ? first : 1) : std::uint64_t{capacity} * 2;
    return next < count ? static_cast<std::uint32_t>(next) : count;
}

// Gives `target` the storage of `source` and `source` that of `target`;
// allocates nothing.
template <class T>
void TakeArray(RkgArray<T>& target, RkgArray<T>& source) noexcept {
    std::swap(target.data, source.data);
    std::swap(target.size, source.size);
    std::swap(target.capacity, source.capacity);
}

// Runs `body`, which grows or copies what a read made: a failed allocation
// (RkgArray raises RkStrongAssertFailed for a block it cannot get) sets status
// 2 and answers false.
template <class Body>
bool GuardAllocation(RkgDeserialization& stream, Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
    } catch (const RkStrongAssertFailed&) {
    }
    AllocationFailed(stream);
    return false;
}

// A checked count, then that many values, each with `read`, appended to `list`.
// On failure `list` is unchanged: status 1 when the elements ran out, 2 when
// memory did.
template <class T>
bool ReadCountedList(RkgDeserialization& stream, std::uint32_t elementBits,
                     std::uint32_t (RkgDeserialization::*read)(T&, std::uint32_t), RkgArray<T>& list,
                     std::uint32_t limit = 0xFFFFFFFFu) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, elementBits, count, limit)) {
        return false;
    }
    RkgArray<T> items;
    const auto grow = [&] {
        items.Reserve(NextListCapacity(items.capacity, count, sizeof(T)));
        return true;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        T v{};
        if ((stream.*read)(v, 1) == 0) {
            ListElementFailed(stream);
            return false;
        }
        if (items.size == items.capacity && !GuardAllocation(stream, grow)) {
            return false;
        }
        items.Append(v);  // into reserved room: nothing is allocated
    }
    if (list.size == 0) {
        TakeArray(list, items);
        return true;
    }
    return GuardAllocation(stream, [&] {
        list.AppendArray(items);
        return true;
    });
}

}  // namespace palvex::detail
