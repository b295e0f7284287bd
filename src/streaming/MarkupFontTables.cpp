// The font names and font families of the globals section.

#include "fontmgr/RkFontMgr.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// The highest of the PRC character sets; others read as the default set.
constexpr std::uint32_t kLastPrcCharSet = 31;
// A key record takes at least its size and its attribute byte.
constexpr std::uint32_t kKeyRecordBits = 9;
// A family record takes at least its name, character set and key count.
constexpr std::uint32_t kFamilyRecordBits = 3;

// Turns a null text into an empty string, so that the font lookup is handed a real pointer.
const char16_t* TextOf(const RkString& name) { return name.GetText() != nullptr ? name.GetText() : u""; }

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// The position of the element that `order` (the sought value against an
// element: negative, 0, positive) finds equal; the scan ends at the first
// element that sorts after the value. -1 when none.
template <class T, class Order>
std::int32_t FindSorted(const RkgArray<T>& list, Order order) {
    // This relies on the list being sorted by the same order. Seeking 6 in 3, 5, 9 stops at 9,
    // where the order turns negative, and answers -1 without looking further.
    for (std::uint32_t i = 0; i < list.size; ++i) {
        const int o = order(list.data[i]);
        if (o == 0) {
            return static_cast<std::int32_t>(i);
        }
        if (o < 0) {
            break;
        }
    }
    return -1;
}

// `value` inserted before the first element that sorts after it, unless an
// equal one is there.
template <class T, class Order>
void InsertSorted(RkgArray<T>& list, const T& value, Order order) {
    // An equal element returns before anything changes, so adding twice is harmless. Putting 6
    // into 3, 5, 9 inserts at position 2; 12 passes every element and is appended after the loop.
    for (std::uint32_t i = 0; i < list.size; ++i) {
        const int o = order(list.data[i]);
        if (o == 0) {
            return;
        }
        if (o < 0) {
            list.InsertAt(i, value);
            return;
        }
    }
    list.Append(value);
}

}  // namespace

int CompareFontKeys(const RkFontKey& a, const RkFontKey& b) {
    if (a.FontStyleIndex() != b.FontStyleIndex()) {
        return Sign(a.FontStyleIndex() - b.FontStyleIndex());
    }
    if (a.FontSizeIndex() != b.FontSizeIndex()) {
        return Sign(a.FontSizeIndex() - b.FontSizeIndex());
    }
    // Plain char is signed on some platforms and unsigned on others; the cast fixes one order for
    // both. Attribute byte 0x80 becomes -128 and so sorts before 0x00.
    const auto attributesA = static_cast<std::int8_t>(a.GetAttributes());
    const auto attributesB = static_cast<std::int8_t>(b.GetAttributes());
    return Sign(int{attributesA} - int{attributesB});
}

void FontFamilyRecord::AddKey(const RkFontKey& key) {
    // The sought key goes first in the comparison, as InsertSorted expects; swapping the two
    // arguments would reverse the order and break IndexOfKey's early stop.
    InsertSorted(Keys, key, [&key](const RkFontKey& entry) { return CompareFontKeys(key, entry); });
}

std::int32_t FontFamilyRecord::IndexOfKey(const RkFontKey& key) const {
    return FindSorted(Keys, [&key](const RkFontKey& entry) { return CompareFontKeys(key, entry); });
}

void FontFamilyRecord::Write(RkSerialization& stream) const {
    stream.WriteString(Name);
    stream.WriteUnsignedInteger(CharSet);
    stream.WriteUnsignedInteger(Keys.size);
    for (std::uint32_t i = 0; i < Keys.size; ++i) {
        // The size is widened before one is added, so 65535 is stored as 65536 instead of wrapping
        // to 0, which Read takes as a key without a font to look up.
        stream.WriteUnsignedInteger(std::uint32_t{Keys.data[i].GetFontSize()} + 1);
        stream.WriteCharacter(static_cast<std::uint8_t>(Keys.data[i].GetAttributes()));
    }
}

std::uint32_t FontFamilyRecord::Read(RkDeserialization& stream) {
    std::uint32_t charSet = 0;
    std::uint32_t count = 0;
    if (stream.ReadString(Name) == 0 || stream.ReadUnsignedInteger(charSet) == 0) {
        stream.Fail(1);
        return 0;
    }
    // The default value lies above the limit too, so a family written with it comes back
    // unchanged, while 32, for example, also turns into the default.
    CharSet = charSet > kLastPrcCharSet ? kDefaultCharSet : charSet;
    Keys.Clear();
    if (!palvex::detail::ReadCount(stream, kKeyRecordBits, count)) {
        stream.Fail(1);
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t size = 0;
        std::uint8_t attributes = 0;
        if (stream.ReadUnsignedInteger(size) == 0 || stream.ReadCharacter(attributes) == 0) {
            stream.Fail(1);
            return 0;
        }
        // The writer stores a 16-bit size plus one.
        if (size > 0x10000) {
            stream.Fail(1);
            return 0;
        }
        RkFontKey key;
        // A stored 13 asks for size 12. A stored 0, or a font that is not found, skips the block
        // and leaves the key as constructed, which is not an error.
        if (size != 0 && FontLibFindFontKey(TextOf(Name), static_cast<std::uint16_t>(size - 1),
                                            static_cast<char>(attributes), key,
                                            static_cast<EPRCCharSet>(CharSet))) {
            // The font manager may answer with a font of another family; the added attribute marks
            // such a key as differing from the record's name.
            if (Name.Compare(key.GetFontFamilyName()) != 0) {
                key.AddAttributes(FontAttribute64);
            }
            // Only so that the font manager loads the font.
            FontLibCreateTextByVector(key, u"a", nullptr);
        }
        // Keys are appended in stream order, even the default ones. Going through AddKey would
        // merge equal keys and shift the positions of those after them, and with them the flat
        // indices that GetFontKey resolves.
        if (!palvex::detail::AppendReadElement(stream, Keys, count, key)) {
            return 0;
        }
    }
    return 1;
}

void MarkupGlobalsTables::AddFontName(const RkString& name) {
    InsertSorted(fontNames, name, [&name](const RkString& entry) { return name.Compare(entry.GetText()); });
}

std::int32_t MarkupGlobalsTables::FindFontName(const RkString& name) const {
    return FindSorted(fontNames, [&name](const RkString& entry) { return name.Compare(entry.GetText()); });
}

RkString& MarkupGlobalsTables::GetFontName(RkString& out, std::int32_t index) const {
    // An index of -1, which FindFontName answers for an absent name, gives the empty string here.
    out = index >= 0 && static_cast<std::uint32_t>(index) < fontNames.size ? fontNames.data[index] : RkString(u"");
    return out;
}

void MarkupGlobalsTables::AddFontKey(const RkFontKey& key, std::uint8_t byName) {
    const RkString name(key.GetFontFamilyName());
    if (byName != 0) {
        AddFontName(name);
        return;
    }
    // The new record is complete, key included, before the search, so that it can be inserted or
    // appended as it stands. If the family already exists the record is dropped and only its key
    // is added; the family then keeps the character set of its first key.
    FontFamilyRecord record;
    record.Name = name;
    record.CharSet = key.GetCharSet();
    record.AddKey(key);
    for (std::uint32_t i = 0; i < fontFamilies.size; ++i) {
        const int order = name.Compare(fontFamilies.data[i].Name.GetText());
        if (order == 0) {
            fontFamilies.data[i].AddKey(key);
            return;
        }
        if (order < 0) {
            fontFamilies.InsertAt(i, record);
            return;
        }
    }
    fontFamilies.Append(record);
}

std::int32_t MarkupGlobalsTables::IndexOfFontKey(const RkFontKey& key, std::uint8_t byName) const {
    const RkString name(key.GetFontFamilyName());
    if (byName != 0) {
        return FindFontName(name);
    }
    // Counts the keys of the families passed so far. With families of 3 and 2 keys, the second key
    // of the second family has index 3 + 1 = 4. Inserting a key or family in front shifts later
    // indices, so an index holds only while the lists stay unchanged.
    std::int32_t before = 0;
    for (std::uint32_t i = 0; i < fontFamilies.size; ++i) {
        const FontFamilyRecord& record = fontFamilies.data[i];
        const int order = name.Compare(record.Name.GetText());
        if (order == 0) {
            const std::int32_t inRecord = record.IndexOfKey(key);
            // The -1 must not be added to the sum: 3 - 1 would name the last key of the family
            // before.
            return inRecord < 0 ? -1 : before + inRecord;
        }
        if (order < 0) {
            break;
        }
        before += static_cast<std::int32_t>(record.Keys.size);
    }
    return -1;
}

RkFontKey& MarkupGlobalsTables::GetFontKey(RkFontKey& out, std::uint32_t flatIndex) const {
    for (std::uint32_t i = 0; i < fontFamilies.size; ++i) {
        const FontFamilyRecord& record = fontFamilies.data[i];
        // Undoes IndexOfFontKey's sum: with families of 3 and 2 keys, index 4 fails against 3,
        // becomes 1 and picks the second family's second key. Index 5 runs down to 0 after the
        // last family and gets the default key.
        if (flatIndex < record.Keys.size) {
            out = record.Keys.data[flatIndex];
            return out;
        }
        flatIndex -= record.Keys.size;
    }
    out = RkFontKey();
    return out;
}

std::uint32_t MarkupGlobalsTables::WriteFontFamilies(RkSerialization& stream) const {
    stream.WriteString(DefaultFontFamilyName);
    stream.WriteUnsignedInteger(fontFamilies.size);
    for (std::uint32_t i = 0; i < fontFamilies.size; ++i) {
        fontFamilies.data[i].Write(stream);
    }
    return 1;
}

std::uint32_t MarkupGlobalsTables::ReadFontFamilies(RkDeserialization& stream) {
    fontFamilies.Clear();
    std::uint32_t count = 0;
    if (stream.ReadString(DefaultFontFamilyName) == 0 ||
        !palvex::detail::ReadCount(stream, kFamilyRecordBits, count)) {
        stream.Fail(1);
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        FontFamilyRecord record;
        const std::uint32_t read = record.Read(stream);
        // What was read of a failed record stays, as the records before it.
        if (!palvex::detail::AppendReadElement(stream, fontFamilies, count, record) || read == 0) {
            return 0;
        }
    }
    return 1;
}
