/*
 * Stores titles and typed values, and compares, copies and displays them. A title is one string
 * plus a flag: a numeric id is written into the string as hexadecimal and parsed back by
 * GetTitleId when it is displayed or compared. A single value is a tagged union whose kind decides
 * whether its bytes own heap text, so copying, assigning, freeing and comparing all depend on that
 * kind. The list class builds each value in a temporary and appends it to its array.
 */
#include "base/attributes/RkModellerAttribute.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "base/output/RkMessageText.h"

namespace {

// Display titles of the document-property ids 2 to 19 (the summary
// information of OLE structured storage): catalogue key and default text.
struct DocumentPropertyTitle {
    const RkWChar* key;
    const RkWChar* defaultText;
};

constexpr std::uint32_t kFirstDocumentPropertyId = 2;
// The row index is the id minus 2, so the rows must stay in id order without gaps: id 4 reads row
// 2, "Author".
constexpr DocumentPropertyTitle kDocumentPropertyTitles[] = {
    {u"STEP:2702", u"Title"},
    {u"STEP:2703", u"Subject"},
    {u"STEP:2704", u"Author"},
    {u"STEP:2705", u"Keywords"},
    {u"STEP:2706", u"Comments"},
    {u"STEP:2707", u"Template"},
    {u"STEP:2708", u"Last Saved By"},
    {u"STEP:2709", u"Revision Number"},
    {u"STEP:2710", u"Total Editing Time"},
    {u"STEP:2711", u"Last Printed"},
    {u"STEP:2712", u"Create Time/Date"},
    {u"STEP:2713", u"Last saved Time/Date"},
    {u"STEP:2714", u"Number of Pages"},
    {u"STEP:2715", u"Number of Words"},
    {u"STEP:2716", u"Number of Characters"},
    {u"STEP:2717", u"Thumbnail"},
    {u"STEP:2718", u"Name of Creating Application"},
    {u"STEP:2719", u"Security"},
};
constexpr std::uint32_t kDocumentPropertyCount = std::size(kDocumentPropertyTitles);

// Id 19 gives index 17, the last row. Id 20 gives 18, which equals the row count, so it falls
// through to the numbered form, by default "Attribute Id 20".
RkString DisplayTitleOfId(std::uint32_t id) {
    if (id >= kFirstDocumentPropertyId && id - kFirstDocumentPropertyId < kDocumentPropertyCount) {
        const DocumentPropertyTitle& row = kDocumentPropertyTitles[id - kFirstDocumentPropertyId];
        return RkString(GetMsgText(row.key, row.defaultText));
    }
    RkString text;
    // The cast matches %d, so with the default format ids from 0x80000000 up show as negative
    // numbers: 0xFFFFFFFF prints as -1.
    text.Format(GetMsgFormat(u"STEP:2750", u"Attribute Id %d"), static_cast<std::int32_t>(id));
    return text;
}

// The caller owns the result and must release it with delete[]. An empty text still yields a
// one-byte allocation, so null and empty stay distinct.
char* CopyNarrowText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t length = std::strlen(text);
    char* const copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

// --- RkAttributeEntry ---

RkAttributeEntry::RkAttributeEntry(const RkAttributeEntry& other) noexcept
    : RkMemoryManageableObject(other), title(other.title), titleIsId(other.titleIsId) {}

RkAttributeEntry& RkAttributeEntry::operator=(const RkAttributeEntry& other) noexcept {
    if (this != &other) {
        title = other.title;
        titleIsId = other.titleIsId;
    }
    return *this;
}

RkAttributeEntry::~RkAttributeEntry() = default;

void RkAttributeEntry::SetTitle(const RkString& newTitle) {
    title = newTitle;
    titleIsId = 0;
}

void RkAttributeEntry::SetTitleId(std::uint32_t id) {
    char hex[16];
    // A 32-bit id needs at most eight digits and the terminator, so the buffer cannot truncate. Id
    // 19 becomes "13", id 255 "ff".
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(id));
    title = hex;
    titleIsId = 1;
}

std::uint32_t RkAttributeEntry::GetTitleId() const {
    if (titleIsId == 0 || title.GetText() == nullptr) {
        return 0;
    }
    const std::unique_ptr<char[]> narrow(RkStringToNarrow(title));
    if (narrow == nullptr) {
        return 0;
    }
    // strtoul reads what "%lx" reads (blanks, sign, "0x"), without the
    // undefined overflow of a scanf conversion.
    char* end = nullptr;
    // Base 16 mirrors the "%x" of SetTitleId: "13" comes back as 19. Reading stops at the first
    // character that is no hexadecimal digit.
    const unsigned long id = std::strtoul(narrow.get(), &end, 16);
    if (end == narrow.get()) {
        return 0;
    }
    return static_cast<std::uint32_t>(id);
}

RkString RkAttributeEntry::GetTitleText() const { return IsTitleId() ? RkString() : title; }

RkString RkAttributeEntry::GetTitle() const { return IsTitleId() ? DisplayTitleOfId(GetTitleId()) : title; }

bool RkAttributeEntry::operator==(const RkAttributeEntry& other) const {
    // The flags are compared first because the strings alone can coincide: id 19 and the text
    // title "13" hold the same characters.
    if (titleIsId != other.titleIsId) {
        return false;
    }
    if (IsTitleId()) {
        return GetTitleId() == other.GetTitleId();
    }
    return !(title != other.title);
}

std::int32_t RkAttributeEntry::IndexInArray(const RkgArray<RkModellerAttribute>& attributes) const {
    for (std::uint32_t i = 0; i < attributes.size; ++i) {
        // The cast limits the comparison to the title part; the attribute's values play no role.
        if (*this == static_cast<const RkAttributeEntry&>(attributes.data[i])) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// --- RkSingleModellerAttribute ---

RkSingleModellerAttribute::RkSingleModellerAttribute(const char* text) : kind(kText) {
    value.text = CopyNarrowText(text);
}

RkSingleModellerAttribute::RkSingleModellerAttribute(const RkSingleModellerAttribute& other)
    : RkAttributeEntry(other) {
    CopyValueFrom(other);
}

RkSingleModellerAttribute& RkSingleModellerAttribute::operator=(const RkSingleModellerAttribute& other) {
    // Without this test a self-assignment would free the text before copying it.
    if (this == &other) {
        return *this;
    }
    RkAttributeEntry::operator=(other);
    // Must run while the kind still describes the old value and before CopyValueFrom overwrites
    // the pointer, or the old text would leak.
    FreeText();
    CopyValueFrom(other);
    return *this;
}

RkSingleModellerAttribute::~RkSingleModellerAttribute() { FreeText(); }

// For other kinds the bytes are no pointer and must not be deleted. Zeroing them leaves a null
// text, so a second call does no harm.
void RkSingleModellerAttribute::FreeText() noexcept {
    if (kind == kText) {
        delete[] value.text;
        value.raw = 0;
    }
}

// The target holds no own text when this runs.
void RkSingleModellerAttribute::CopyValueFrom(const RkSingleModellerAttribute& other) {
    // The target is a kind 0 value until the copy exists. If the allocation throws during an
    // assignment, its destructor then finds nothing to free.
    value.raw = 0;
    kind = kNone;
    if (other.kind == kText) {
        value.text = CopyNarrowText(other.value.text);
    } else {
        value.raw = other.value.raw;
    }
    kind = other.kind;
}

// Assigning a fresh object releases any old text and clears the title, so a caller that wants a
// title must set it after this call.
void RkSingleModellerAttribute::SetIntegerValue(std::uint32_t number) {
    RkSingleModellerAttribute fresh;
    fresh.kind = kInteger;
    fresh.value.word = number;
    *this = fresh;
}

void RkSingleModellerAttribute::SetRealValue(double number) {
    RkSingleModellerAttribute fresh;
    fresh.kind = kReal;
    fresh.value.real = number;
    *this = fresh;
}

void RkSingleModellerAttribute::SetTimeValue(std::uint32_t time, std::uint8_t /*unused*/) {
    RkSingleModellerAttribute fresh;
    fresh.kind = kTime;
    fresh.value.word = time;
    *this = fresh;
}

void RkSingleModellerAttribute::SetTextValue(const char* text) {
    // The kind is tested first because the bytes are a pointer only for text. Setting null on a
    // null text also ends here.
    if (kind == kText && value.text == text) {
        return;
    }
    // Copied before the old text goes, since `text` may point into it.
    char* const copy = CopyNarrowText(text);
    FreeText();
    kind = kText;
    value.text = copy;
}

bool RkSingleModellerAttribute::operator==(const RkSingleModellerAttribute& other) const {
    if (!RkAttributeEntry::operator==(other) || kind != other.kind) {
        return false;
    }
    switch (kind) {
        case kNone:
            return true;
        case kInteger:
        case kTime:
            return value.word == other.value.word;
        case kReal:
            // A NaN makes a value unequal even to its own copy, while 0.0 and -0.0 are equal.
            return !std::isnan(value.real) && !std::isnan(other.value.real) && value.real == other.value.real;
        case kText:
            // strcmp must not receive null. A null text equals only another null text, not an
            // empty one.
            if (value.text == nullptr || other.value.text == nullptr) {
                return value.text == other.value.text;
            }
            return std::strcmp(value.text, other.value.text) == 0;
        default:
            // A kind a reader set that the library does not know: its bytes.
            return value.raw == other.value.raw;
    }
}

// --- RkModellerAttribute ---

RkModellerAttribute& RkModellerAttribute::operator=(const RkModellerAttribute& other) {
    if (this != &other) {
        RkAttributeEntry::operator=(other);
        values = other.values;
    }
    return *this;
}

RkModellerAttribute::RkModellerAttribute(std::uint32_t value) { AddIntegerValue(value); }

RkModellerAttribute::~RkModellerAttribute() = default;

void RkModellerAttribute::AddIntegerValue(std::uint32_t number) {
    RkSingleModellerAttribute single;
    single.SetIntegerValue(number);
    // The temporary's title part is empty, so an added value has no title of its own; the
    // attribute's title is kept in its base.
    values.Append(single);
}

void RkModellerAttribute::AddRealValue(double number) {
    RkSingleModellerAttribute single;
    single.SetRealValue(number);
    values.Append(single);
}

void RkModellerAttribute::AddTimeValue(std::uint32_t time, std::uint8_t unused) {
    RkSingleModellerAttribute single;
    single.SetTimeValue(time, unused);
    values.Append(single);
}

void RkModellerAttribute::AddTextValue(const char* text) {
    RkSingleModellerAttribute single;
    // The text is copied here, before Append touches the array.
    single.SetTextValue(text);
    values.Append(single);
}

void RkModellerAttribute::SetIntegerValue(std::uint32_t number) {
    // Only the list is reset. The attribute keeps its title, unlike
    // RkSingleModellerAttribute::SetIntegerValue, which clears it.
    values.size = 0;
    AddIntegerValue(number);
}

void RkModellerAttribute::SetRealValue(double number) {
    values.size = 0;
    AddRealValue(number);
}

void RkModellerAttribute::SetTimeValue(std::uint32_t time, std::uint8_t unused) {
    values.size = 0;
    AddTimeValue(time, unused);
}

void RkModellerAttribute::SetTextValue(const char* text) {
    values.size = 0;
    AddTextValue(text);
}

bool RkModellerAttribute::operator==(const RkModellerAttribute& other) const {
    // The sizes must match before the loop, which indexes both arrays with one bound. Two empty
    // lists are equal.
    if (!RkAttributeEntry::operator==(other) || values.size != other.values.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < values.size; ++i) {
        // Compares each value's own title part, kind and content, so one NaN real makes an
        // attribute unequal even to itself.
        if (values.data[i] != other.values.data[i]) {
            return false;
        }
    }
    return true;
}
