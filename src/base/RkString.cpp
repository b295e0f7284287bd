/*
 * Keeps each string as a handle to a counted heap block. A change either builds the new text first
 * and then swaps it in through Install, or edits the units in place after MutableText has split
 * off a shared block, so arguments may point into the string's own text and other holders see no
 * change. Blocks own new[] arrays, while the free conversion functions near the end return
 * malloc'ed buffers, so the two kinds of memory must not be mixed. Those functions work one code
 * point at a time through EncodeUtf8Char and DecodeUtf8Char.
 */
#include "base/RkString.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <string>
#include <wctype.h>

#include "rkgeom/core/RkgUtf8.h"
#include "win/TextConversion.h"
#include "win/WideFormat.h"

struct RkString::Block {
    // Null for the null text; otherwise a zero-terminated new[] array that the block owns.
    RkWChar* text;
    // The number of handles on this block. NewBlock starts it at 1 for the handle that asked for
    // it, and Release frees the block at 0.
    std::uint32_t count;
};

namespace {

int LengthOf(const RkWChar* text) noexcept {
    return text == nullptr ? 0 : static_cast<int>(std::char_traits<RkWChar>::length(text));
}

// Unit-by-unit comparison of two non-null texts: -1, 0 or 1.
int CompareUnits(const RkWChar* a, const RkWChar* b) noexcept {
    // A shorter `b` ends the loop too, because its terminator differs from the unit in `a`. For
    // "ab" against "abc" it stops at 0 against 'c' and the answer is -1.
    for (; *a != 0 && *a == *b; ++a, ++b) {
    }
    if (*a == *b) {
        return 0;
    }
    // The order is by unit value, not by code point: a surrogate pair starts at 0xD800 or above
    // and so sorts before U+FF01, although its code point is larger.
    return *a < *b ? -1 : 1;
}

const RkWChar* FindUnits(const RkWChar* text, const RkWChar* part) noexcept {
    const std::u16string_view haystack(text);
    // An empty `part` is found at 0.
    const std::size_t at = haystack.find(part);
    return at == std::u16string_view::npos ? nullptr : text + at;
}

// Case mapping and white space ignore the process locale: one C.UTF-8 locale
// object serves them all (ASCII rules when the system lacks it).
locale_t TextLocale() {
    // Created once, on first use, and never freed. A failed creation is remembered as null, so
    // callers have to test for it.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsSurrogate(RkWChar unit) noexcept { return unit >= 0xD800 && unit <= 0xDFFF; }

RkWChar MapUnit(RkWChar unit, bool upper) {
    // Half of a pair is no character by itself, so letters outside the 16-bit range keep their
    // case.
    if (IsSurrogate(unit)) {
        return unit;
    }
    const locale_t locale = TextLocale();
    if (locale == static_cast<locale_t>(nullptr)) {
        if (upper && unit >= u'a' && unit <= u'z') return static_cast<RkWChar>(unit - 32);
        if (!upper && unit >= u'A' && unit <= u'Z') return static_cast<RkWChar>(unit + 32);
        return unit;
    }
    const wint_t mapped = upper ? towupper_l(unit, locale) : towlower_l(unit, locale);
    // MapText overwrites the text in place, so one unit must give exactly one unit. A result that
    // would need a pair, or that is a surrogate value, leaves the unit as it was.
    return mapped > 0xFFFF || IsSurrogate(static_cast<RkWChar>(mapped)) ? unit : static_cast<RkWChar>(mapped);
}

bool IsSpaceUnit(RkWChar unit) {
    if (IsSurrogate(unit)) {
        return false;
    }
    const locale_t locale = TextLocale();
    if (locale == static_cast<locale_t>(nullptr)) {
        // Tab to carriage return covers the units 9 to 13.
        return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
    }
    return iswspace_l(unit, locale) != 0;
}

bool IsTrimUnit(RkWChar unit, const RkWChar* set) {
    if (set == nullptr) {
        return IsSpaceUnit(unit);
    }
    // The set is a list of single units in no particular order. An empty set matches nothing,
    // whereas null means white space.
    return std::u16string_view(set).find(unit) != std::u16string_view::npos;
}

void MapText(RkWChar* text, bool upper) {
    for (; *text != 0; ++text) {
        *text = MapUnit(*text, upper);
    }
}

std::u16string UpperCopy(const RkWChar* text) {
    std::u16string copy(text);
    MapText(copy.data(), true);
    return copy;
}

// `units` needs no terminator at `length`: Left and TrimRight pass the start of a longer text.
RkWChar* NewText(const RkWChar* units, int length) {
    auto* text = new RkWChar[static_cast<std::size_t>(length) + 1];
    std::char_traits<RkWChar>::copy(text, units, static_cast<std::size_t>(length));
    text[length] = 0;
    return text;
}

constexpr int kGrowStep = 256;

// Makes room for `needed` more elements beyond `used`, growing by 256 at a
// time; false (buffer freed) when the allocation fails.
template <class T>
bool GrowConversionBuffer(T*& buffer, int& capacity, int used, int needed) {
    if (used + needed <= capacity) {
        return true;
    }
    // With 255 elements used of 256 and 2 needed, 257 exceeds the capacity and it becomes 512. A
    // capacity of 0 with a null buffer makes realloc allocate the first 256.
    while (used + needed > capacity) {
        capacity += kGrowStep;
    }
    void* grown = std::realloc(buffer, static_cast<std::size_t>(capacity) * sizeof(T));
    if (grown == nullptr) {
        // A failed realloc leaves the old buffer allocated, so it is freed here. The null written
        // back through the reference makes a later free by the caller do nothing.
        std::free(buffer);
        buffer = nullptr;
        return false;
    }
    buffer = static_cast<T*>(grown);
    return true;
}

template <class T>
T* ShrinkConversionBuffer(T* buffer, int used) {
    // Callers have already reserved the element for the terminator, so when realloc fails the
    // larger buffer can be returned as it is.
    void* shrunk = std::realloc(buffer, (static_cast<std::size_t>(used) + 1) * sizeof(T));
    T* result = shrunk != nullptr ? static_cast<T*>(shrunk) : buffer;
    result[used] = 0;
    return result;
}

bool IsHigh(RkWChar unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(RkWChar unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point starting at text[i] (a valid pair joined); moves i past it.
std::uint32_t NextCodePoint(const RkWChar* text, std::size_t& i) noexcept {
    const RkWChar unit = text[i++];
    // Looking one unit ahead stays inside the text: after a high half at the end, the next unit is
    // the terminator, which is not a low half and is not consumed.
    if (IsHigh(unit) && IsLow(text[i])) {
        const std::uint32_t low = text[i++];
        // For 0xD83D 0xDE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000u + ((static_cast<std::uint32_t>(unit) - 0xD800u) << 10) + (low - 0xDC00u);
    }
    return unit;
}

}  // namespace

RkString::Block* RkString::NewBlock(const RkWChar* text, int length) {
    return NewBlock(text == nullptr ? nullptr : NewText(text, length));
}

RkString::Block* RkString::NewBlock(RkWChar* adoptedText) noexcept {
    return new Block{adoptedText, 1};
}

void RkString::FreeData() noexcept {
    delete[] data->text;
    delete data;
}

void RkString::Release() noexcept {
    if (--data->count == 0) {
        FreeData();
    }
}

// Takes over one count that the caller already holds: 1 in a fresh block, or the one added by the
// copy assignment. Whatever is needed from the old text must be copied before the call, since
// Release may free it.
void RkString::Install(Block* block) noexcept {
    Release();
    data = block;
}

RkString::RkString() : data(NewBlock(nullptr)) {}

RkString::RkString(const RkWChar* text) : data(NewBlock(text, LengthOf(text))) {}

RkString::RkString(const char* text) : data(nullptr) {
    if (text == nullptr) {
        data = NewBlock(nullptr);
        return;
    }
    // With -1 as the length the answer includes the terminator, so "ab" needs 3 units. An answer
    // of 0 leads to a one-unit array and thus to "", not to the null text.
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    auto* wide = new RkWChar[static_cast<std::size_t>(needed > 0 ? needed : 1)];
    wide[0] = 0;
    if (needed > 0) {
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide, needed);
    }
    data = NewBlock(wide);
}

RkString::RkString(const RkString& other) noexcept : data(other.data) { ++data->count; }

RkString& RkString::operator=(const RkString& other) noexcept {
    // Counting up first keeps the block alive on self-assignment, where Install would otherwise
    // free it as its last holder.
    ++other.data->count;
    Install(other.data);
    return *this;
}

RkString& RkString::operator=(const RkWChar* text) {
    Install(NewBlock(text, LengthOf(text)));
    return *this;
}

RkString& RkString::operator=(const char* text) {
    RkString built(text);
    return *this = built;
}

RkString::~RkString() { Release(); }

const RkWChar* RkString::GetText() const noexcept { return data->text; }

int RkString::GetLength() const noexcept { return LengthOf(data->text); }

std::uint32_t RkString::GetReferenceCount() const noexcept { return data->count; }

void RkString::Empty() { *this = u""; }

void RkString::CopyBeforeWrite() {
    if (data->text == nullptr || data->count == 1) {
        return;
    }
    Block* own = NewBlock(data->text, GetLength());
    // The count was above 1, so it cannot reach 0 here, and the remaining holders keep the old
    // block.
    --data->count;
    data = own;
}

RkWChar* RkString::MutableText() noexcept {
    CopyBeforeWrite();
    return data->text;
}

RkWChar* RkString::DetachText() {
    if (data->text == nullptr) {
        return nullptr;
    }
    // The split has to come first: clearing the pointer in a shared block would take the text away
    // from the other holders.
    RkWChar* text = MutableText();
    data->text = nullptr;
    return text;
}

RkWChar* RkString::CopyText() const {
    if (IsEmpty()) {
        return nullptr;
    }
    return NewText(data->text, GetLength());
}

int RkString::Compare(const RkWChar* text) const noexcept {
    if (data->text == text) return 0;
    // The null text ranks after every other text, so compared with "" it gives 1.
    if (data->text == nullptr) return 1;
    if (text == nullptr) return -1;
    return CompareUnits(data->text, text);
}

int RkString::CompareNoCase(const RkWChar* text) const {
    if (data->text == text) return 0;
    if (data->text == nullptr) return 1;
    if (text == nullptr) return -1;
    // Both texts are non-null here, as UpperCopy needs. The copies live until the comparison
    // returns, and the stored text keeps its case.
    return CompareUnits(UpperCopy(data->text).c_str(), UpperCopy(text).c_str());
}

bool RkString::operator!=(const RkString& other) const noexcept {
    const RkWChar* a = data->text;
    const RkWChar* b = other.data->text;
    if (a == b) return false;
    return a == nullptr || b == nullptr || CompareUnits(a, b) != 0;
}

bool RkString::IsEmpty() const noexcept { return data->text == nullptr || data->text[0] == 0; }

int RkString::Find(const RkWChar* text) const noexcept {
    // An empty own text answers -1 even when `text` is empty too, while a non-empty one finds ""
    // at 0.
    if (IsEmpty() || text == nullptr) {
        return -1;
    }
    const RkWChar* at = FindUnits(data->text, text);
    return at == nullptr ? -1 : static_cast<int>(at - data->text);
}

void RkString::MakeUpper() {
    if (data->text != nullptr) {
        MapText(MutableText(), true);
    }
}

int RkString::MakeLower() {
    if (data->text != nullptr) {
        MapText(MutableText(), false);
    }
    return GetLength();
}

// All `count` units are copied without looking for a terminator, so that many must be readable. A
// null own text counts as length 0 and simply becomes the new units.
void RkString::Append(int count, const RkWChar* units) {
    if (count <= 0 || units == nullptr) {
        return;
    }
    const int length = GetLength();
    auto* text = new RkWChar[static_cast<std::size_t>(length) + static_cast<std::size_t>(count) + 1];
    std::char_traits<RkWChar>::copy(text, data->text, static_cast<std::size_t>(length));
    std::char_traits<RkWChar>::copy(text + length, units, static_cast<std::size_t>(count));
    text[length + count] = 0;
    Install(NewBlock(text));
}

void RkString::ConcatCopy(int length1, const RkWChar* units1, int length2, const RkWChar* units2) {
    // A null run or a negative length becomes 0, so the copies below never read through a null
    // pointer.
    length1 = units1 != nullptr && length1 > 0 ? length1 : 0;
    length2 = units2 != nullptr && length2 > 0 ? length2 : 0;
    if (length1 + length2 == 0) {
        Install(NewBlock(nullptr));
        return;
    }
    auto* text = new RkWChar[static_cast<std::size_t>(length1) + static_cast<std::size_t>(length2) + 1];
    std::char_traits<RkWChar>::copy(text, units1, static_cast<std::size_t>(length1));
    std::char_traits<RkWChar>::copy(text + length1, units2, static_cast<std::size_t>(length2));
    text[length1 + length2] = 0;
    Install(NewBlock(text));
}

void RkString::Left(RkString& out, int n) const {
    const int length = GetLength();
    // Only an `n` above the length shares the block; an equal `n` makes a full copy. For a null
    // text, n = 1 gives the null text but n = 0 gives "".
    if (n > length) {
        out = *this;
    } else if (length >= 1 && n >= 1) {
        out.Install(NewBlock(data->text, n));
    } else {
        out.Empty();
    }
}

void RkString::Right(RkString& out, int n) const {
    const int length = GetLength();
    if (n < 0) {
        out.Empty();
    } else if (n < length) {
        // For "abcde" and n = 2 the copy starts at 3 and gives "de". With n = 0 it starts at the
        // terminator and gives "".
        out.Install(NewBlock(data->text + (length - n), n));
    } else {
        out = *this;
    }
}

void RkString::TrimLeft(const RkWChar* set) {
    if (IsEmpty()) {
        return;
    }
    const RkWChar* p = data->text;
    while (*p != 0 && IsTrimUnit(*p, set)) {
        ++p;
    }
    if (*p == 0) {
        Empty();
        return;
    }
    // A new block is built even when nothing was stripped, so a shared string stops sharing here;
    // TrimRight returns early in that case and keeps its block.
    Install(NewBlock(p, LengthOf(p)));
}

void RkString::TrimRight(const RkWChar* set) {
    if (IsEmpty()) {
        return;
    }
    int end = GetLength();
    if (!IsTrimUnit(data->text[end - 1], set)) {
        return;
    }
    while (end > 0 && IsTrimUnit(data->text[end - 1], set)) {
        --end;
    }
    if (end == 0) {
        Empty();
        return;
    }
    Install(NewBlock(data->text, end));
}

int RkString::Delete(int index, int count) {
    const int length = GetLength();
    index = index < 0 ? 0 : index;
    if (count < 1 || index >= length) {
        return length;
    }
    // Comparing with `length - index` avoids the sum `index + count`, which could overflow for a
    // very large count.
    count = count < length - index ? count : length - index;
    RkWChar* text = MutableText();
    // The tail moves together with its terminator. For "abcdef", index 2 and count 3, two units
    // move ('f' and the 0) and the text becomes "abf"; the array keeps its size.
    std::char_traits<RkWChar>::move(text + index, text + index + count,
                                    static_cast<std::size_t>(length - index - count) + 1);
    return length;
}

int RkString::Insert(int index, const RkWChar* text) {
    const int length = GetLength();
    const int inserted = LengthOf(text);
    if (inserted == 0) {
        return length;
    }
    index = index < 0 ? 0 : (index > length ? length : index);
    std::u16string built;
    built.reserve(static_cast<std::size_t>(length) + static_cast<std::size_t>(inserted));
    // A null text has length 0, so `index` is 0 and only the inserted units remain.
    if (data->text != nullptr) {
        built.append(data->text, static_cast<std::size_t>(index));
    }
    built.append(text, static_cast<std::size_t>(inserted));
    if (data->text != nullptr) {
        built.append(data->text + index);
    }
    Install(NewBlock(built.c_str(), static_cast<int>(built.size())));
    return static_cast<int>(built.size());
}

void RkString::Format(const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void RkString::FormatV(const RkWChar* format, va_list args) {
    // The result is complete before the old text is released, so an argument may be this string's
    // own text. An empty result gives "", not the null text.
    const std::u16string text = FormatWideV(format, args);
    *this = text.c_str();
}

int RkString::ToUtf8(char* buffer) const {
    if (data->text == nullptr) {
        buffer[0] = 0;
        return 0;
    }
    return WideToUtf8Buffer(data->text, buffer);
}

char* RkString::ToNewUtf8() const {
    if (data->text == nullptr) {
        return nullptr;
    }
    char* encoded = WideToUtf8(data->text);
    if (encoded == nullptr) {
        return nullptr;
    }
    // The encoder's buffer comes from malloc, but callers release this copy with delete[], so the
    // bytes move to a new[] array, terminator included.
    const std::size_t size = std::strlen(encoded) + 1;
    auto* copy = new char[size];
    std::memcpy(copy, encoded, size);
    std::free(encoded);
    return copy;
}

void Utf8ToRkString(const char* text, RkString& target) {
    if (text == nullptr) {
        // The cast picks the wide-text assignment; a bare nullptr would fit several overloads.
        target = static_cast<const RkWChar*>(nullptr);
        return;
    }
    RkWChar* wide = Utf8ToWide(text);
    // The assignment makes its own copy, so the buffer can be freed next. If the conversion ran
    // out of memory, `wide` is null and the target becomes the null text.
    target = wide;
    std::free(wide);
}

char* RkStringToNarrow(const RkString& text) { return text.ToNewUtf8(); }

int EncodeUtf8Char(std::uint32_t c, char* out, int available, char** next) {
    int length = 6;
    if (c < 0x80) length = 1;
    else if (c < 0x800) length = 2;
    else if (c < 0x10000) length = 3;
    else if (c < 0x200000) length = 4;
    else if (c < 0x4000000) length = 5;
    *next = out + length;
    // `next` already points past the length the sequence would need, even when nothing is written.
    if (length > available) {
        return 2;
    }
    if (length == 1) {
        out[0] = static_cast<char>(c);
        return 0;
    }
    // Continuation bytes are filled from the last to the second, six bits each. For 0x20AC with
    // length 3 they are 0xAC and 0x82, which leaves c = 2.
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (c & 0x3F));
        c >>= 6;
    }
    // The shift leaves as many leading one bits as the sequence has bytes: length 3 gives 0xE0,
    // and with the remaining 2 the first byte is 0xE2.
    const unsigned lead = (0xFF00u >> length) & 0xFFu;
    out[0] = static_cast<char>(lead | c);
    return 0;
}

std::int32_t DecodeUtf8Char(const char* in, int available, const char** next) {
    *next = in;
    if (available <= 0) {
        return -1;
    }
    std::size_t i = 0;
    const char32_t c = palvex::detail::DecodeUtf8(reinterpret_cast<const std::uint8_t*>(in),
                                                  static_cast<std::size_t>(available), i);
    *next = in + i;
    return static_cast<std::int32_t>(c);
}

RkWChar* Utf8ToWide(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const char* p = text;
    const char* end = text + std::strlen(text);
    RkWChar* buffer = nullptr;
    int capacity = 0;
    int used = 0;
    while (p < end) {
        const std::ptrdiff_t left = end - p;
        const int available = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
        const std::int32_t c = DecodeUtf8Char(p, available, &p);
        // Two units are reserved because one character may need a surrogate pair.
        if (!GrowConversionBuffer(buffer, capacity, used, 2)) {
            std::free(buffer);
            return nullptr;
        }
        if (c < 0x10000) {
            buffer[used++] = static_cast<RkWChar>(c);
            continue;
        }
        // For 0x1F600, v is 0xF600, which splits into 0xD83D and 0xDE00.
        const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000u;
        buffer[used++] = static_cast<RkWChar>(0xD800u | (v >> 10));
        buffer[used++] = static_cast<RkWChar>(0xDC00u | (v & 0x3FFu));
    }
    // Even an empty text allocates here, so it gives "" and null stays reserved for a null input
    // or a failure.
    if (!GrowConversionBuffer(buffer, capacity, used, 1)) {
        return nullptr;
    }
    return ShrinkConversionBuffer(buffer, used);
}

char* WideToUtf8(const RkWChar* text) {
    if (text == nullptr) {
        return nullptr;
    }
    char* buffer = nullptr;
    int capacity = 0;
    int used = 0;
    for (std::size_t i = 0; text[i] != 0;) {
        // Six bytes is the longest sequence EncodeUtf8Char writes, so its result needs no test
        // below.
        if (!GrowConversionBuffer(buffer, capacity, used, 6)) {
            return nullptr;
        }
        char* next = nullptr;
        EncodeUtf8Char(NextCodePoint(text, i), buffer + used, capacity - used, &next);
        used = static_cast<int>(next - buffer);
    }
    if (!GrowConversionBuffer(buffer, capacity, used, 1)) {
        return nullptr;
    }
    return ShrinkConversionBuffer(buffer, used);
}

int WideToUtf8Buffer(const RkWChar* text, char* buffer) {
    char* out = buffer;
    for (std::size_t i = 0; text != nullptr && text[i] != 0;) {
        // `out` goes in by value as the target and by address as `next`, so each call writes at
        // the old position and then advances it. The constant 6 tells nothing about the real
        // space, so the caller must provide the full size.
        EncodeUtf8Char(NextCodePoint(text, i), out, 6, &out);
    }
    *out = 0;
    return static_cast<int>(out - buffer);
}
