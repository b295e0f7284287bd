/*
 * Manages the RTF buffer of the rich-text note and the copying of that note and of the kind
 * derived from it. The buffer is owned through a raw pointer, so the copy constructor, SetRtfText
 * and the destructor must agree: a non-null pointer comes from new[], and the length counts the
 * whole buffer. A failed allocation raises, and Clone turns that into null.
 */
#include "markup/kinds/RkMarkupRichText.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// `length` bytes of `data` in a new buffer; raises when it cannot be made.
char* CopyBytes(const char* data, std::size_t length, std::size_t size) {
    // The buffer may be larger than the bytes copied; the rest is uninitialised and left to the
    // caller to fill.
    char* const buffer = new (std::nothrow) char[size];
    if (buffer == nullptr) {
        RaiseStrongAssert();
    }
    std::memcpy(buffer, data, length);
    return buffer;
}

}  // namespace

RkMarkupRichText::RkMarkupRichText(const RkMarkupRichText& other)
    : RkMarkup(other),
      textPosition(palvex::detail::CopyTextPosition(other.textPosition.Get())),
      frameType(other.frameType),
      alternativeTexts(other.alternativeTexts),
      wrappingWidth(other.wrappingWidth),
      alignmentMode(other.alignmentMode) {
    // The stored length already counts the zero byte, so one size serves for both allocation and
    // copy. Without data the pointer and length keep their defaults, null and 0.
    if (other.rtfData != nullptr && other.rtfLength > 0) {
        const auto size = static_cast<std::size_t>(other.rtfLength);
        rtfData = CopyBytes(other.rtfData, size, size);
        rtfLength = other.rtfLength;
    }
}

RkMarkupRichText::~RkMarkupRichText() { delete[] rtfData; }

RKG_DEFINE_KIND(RkMarkupRichText, kRkMarkupRichTextType)

std::uint32_t RkMarkupRichText::Write(void* argument) {
    return CallWriterEntry(kRkMarkupRichTextWriter, this, argument);
}

RkMarkup* RkMarkupRichText::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupRichText::ShallowCopy() const { return Clone(); }

bool RkMarkupRichText::IsTextMarkup() const { return true; }

void RkMarkupRichText::SetRtfText(const char* data, std::int32_t length) {
    // Freeing the old buffer would destroy the very bytes to be copied. The length argument is
    // ignored in this case.
    if (data != nullptr && data == rtfData) {
        return;
    }
    // The length with its zero byte must stay an i32: refused before the
    // markup changes.
    if (data != nullptr && length == INT32_MAX) {
        RaiseStrongAssert();
    }
    // Pointer and length are reset before the allocation, so if CopyBytes raises, the destructor
    // does not free the old buffer a second time.
    delete[] rtfData;
    rtfData = nullptr;
    rtfLength = 0;
    if (data == nullptr || length <= 0) {
        return;
    }
    const auto bytes = static_cast<std::size_t>(length);
    // For length 3, four bytes are allocated, three copied, index 3 set to zero and rtfLength
    // becomes 4.
    rtfData = CopyBytes(data, bytes, bytes + 1);
    rtfData[bytes] = 0;
    rtfLength = length + 1;
}

RkMarkupNoa::~RkMarkupNoa() = default;

RKG_DEFINE_KIND(RkMarkupNoa, kRkMarkupNoaType)

std::uint32_t RkMarkupNoa::Write(void* argument) { return CallWriterEntry(kRkMarkupNoaWriter, this, argument); }

// The copy runs the rich text's copy constructor, so the RTF buffer is duplicated while the
// graphics entity stays shared.
RkMarkup* RkMarkupNoa::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupNoa::ShallowCopy() const { return Clone(); }
