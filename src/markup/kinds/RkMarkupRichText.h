#pragma once
// The rich-text markup. Its content (texts, properties, frames) comes with
// the markup families; here it is the base of the rich text with graphics.

#include <cstdint>

#include "markup/RkMarkup.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkMarkupRichText : public RkMarkup {
public:
    RkMarkupRichText() noexcept = default;
    RkMarkupRichText(const RkMarkupRichText& other) = default;
    ~RkMarkupRichText() override;

    // 1000612, then the markup's ids.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    // A text markup.
    bool IsTextMarkup() const override;
};
