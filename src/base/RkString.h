#pragma once
// The library's text type and the UTF-8 conversions of PRC strings.

#include <cstdarg>
#include <cstdint>

#include "rkgeom/core/RkgArrayStorage.h"
#include "rkgeom/core/RkgDefs.h"

// A handle to a shared, counted block holding a UTF-16 text, so that a copy
// costs one increment; a holder copies the text only when it changes it. A
// null text (default, null pointer) and the empty text "" are different
// values; lengths treat the null text as 0. Counts are plain: strings that
// share a block stay on one thread.
class PALVEX_API RkString {
public:
    // Null text.
    RkString();
    // A copy of `text`, or the null text for null.
    RkString(const RkWChar* text);
    // `text` decoded from UTF-8 (a bad byte gives U+FFFD), or the null text.
    RkString(const char* text);
    // Shares the other's block.
    RkString(const RkString& other) noexcept;
    RkString& operator=(const RkString& other) noexcept;
    // The new block is built before the old one is released, so the string's
    // own text may be assigned.
    RkString& operator=(const RkWChar* text);
    RkString& operator=(const char* text);
    ~RkString();

    // The text, null for the null text.
    const RkWChar* GetText() const noexcept;
    // Units before the terminator; 0 for the null text.
    int GetLength() const noexcept;
    // Holders of this string's block (1 when it is its own).
    std::uint32_t GetReferenceCount() const noexcept;

    // Assigns "".
    void Empty();
    // Makes a shared block with a text the string's own.
    void CopyBeforeWrite();
    // The text buffer, handed to the caller (delete[]); the string is left
    // with the null text. Other holders of the block keep their text.
    RkWChar* DetachText();
    // A new[] copy owned by the caller; null for the null or empty text.
    RkWChar* CopyText() const;

    // 0 for the same pointer (two nulls included), 1 when the own text is
    // null, -1 when `text` is null, else the unit-by-unit comparison.
    int Compare(const RkWChar* text) const noexcept;
    // The same, comparing the upper-case forms (independent of the locale).
    int CompareNoCase(const RkWChar* text) const;
    // A null text differs from every non-null text, "" included.
    bool operator!=(const RkString& other) const noexcept;
    bool operator==(const RkString& other) const noexcept { return !(*this != other); }
    // True for the null text and for "".
    bool IsEmpty() const noexcept;
    // Index of the first occurrence of `text`, -1 when none (or own text empty).
    int Find(const RkWChar* text) const noexcept;

    void MakeUpper();
    // Answers the length.
    int MakeLower();
    // Appends `count` units of `units`.
    void Append(int count, const RkWChar* units);
    // Becomes the two runs joined; a total length 0 gives the null text.
    void ConcatCopy(int length1, const RkWChar* units1, int length2, const RkWChar* units2);
    // The first `n` units into `out`; `out` shares this block when n exceeds
    // the length.
    void Left(RkString& out, int n) const;
    // The last `n` units into `out`; `out` shares this block when n is at
    // least the length.
    void Right(RkString& out, int n) const;
    // Strip the units of `set` (white space for null) at the start or the end.
    void TrimLeft(const RkWChar* set = nullptr);
    void TrimRight(const RkWChar* set = nullptr);
    // Removes up to `count` units at `index`; answers the length before.
    int Delete(int index, int count);
    // Inserts `text` at `index` (clamped to the text); answers the new length.
    int Insert(int index, const RkWChar* text);

    // Wide printf conventions of the platform formatter; the result is never
    // cut. Text from outside belongs in an argument, never in `format`.
    void Format(const RkWChar* format, ...);
    void FormatV(const RkWChar* format, va_list args);

    // UTF-8 into `buffer` (at least 3 bytes per unit plus 1) and a
    // terminator; answers the bytes before it. The null text writes one 0.
    int ToUtf8(char* buffer) const;
    // A new[] UTF-8 copy owned by the caller; null for the null text.
    char* ToNewUtf8() const;

private:
    struct Block;

    explicit RkString(Block* block) noexcept : data(block) {}
    static Block* NewBlock(const RkWChar* text, int length);
    static Block* NewBlock(RkWChar* adoptedText) noexcept;
    void Release() noexcept;
    void FreeData() noexcept;
    void Install(Block* block) noexcept;
    RkWChar* MutableText() noexcept;

    Block* data;
};

// Assigns the decoded text (Utf8ToWide), or the null text for a null text.
PALVEX_API void Utf8ToRkString(const char* text, RkString& target);
// A new[] UTF-8 copy owned by the caller, null for a null text.
PALVEX_API char* RkStringToNarrow(const RkString& text);

// Decodes zero-terminated UTF-8 (3-byte surrogate halves that pair up accepted,
// each ill-formed sequence one U+FFFD); the result is malloc'ed and owned by
// the caller; null for a null text or when memory runs out.
PALVEX_API RkWChar* Utf8ToWide(const char* text);
// Encodes UTF-16 text: a valid surrogate pair gives one 4-byte sequence, a lone
// surrogate 3 bytes. The result is malloc'ed and owned by the caller.
PALVEX_API char* WideToUtf8(const RkWChar* text);
// The same into a buffer of at least 3 bytes per unit plus 1; answers the byte
// count before the terminator.
PALVEX_API int WideToUtf8Buffer(const RkWChar* text, char* buffer);
// Writes the sequence of code point `c` (up to six bytes, 31 bits) at `out`;
// `next` is set past it. 0 on success, 2 when it does not fit in `available`.
PALVEX_API int EncodeUtf8Char(std::uint32_t c, char* out, int available, char** next);
// The character at `in`, decoded as every UTF-8 route decodes it
// (palvex::detail::DecodeUtf8): U+FFFD for an ill-formed sequence, -1 when no
// byte is available. `next` is set past what was read.
PALVEX_API std::int32_t DecodeUtf8Char(const char* in, int available, const char** next);

// Array slots hold constructed strings: a fresh slot is the null text and a
// copy shares the block.
template <>
struct RkgArrayStorage<RkString> : palvex::detail::ArrayAssignment<RkString> {
    static constexpr RkgArrayStorageKind kind = RkgArrayStorageKind::ElementOrdinary;
    static constexpr bool countsInsertedElement = false;
};
