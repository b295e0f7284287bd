#pragma once
// Markups whose content is graphics: plain graphics (with the PRC markup
// type they stand for), graphics with positioned texts, and rich text with
// graphics. Once their tessellation is drawn they may drop the source
// graphics' attached item (ClearGraphicsAttachment).
// Members on other floors (see docs/layout.md): RkMarkupGraphics in serialization/markup; RkMarkupGraphicsWithTexts
//   in serialization/markup; RkMarkupRichTextGraphics in serialization/markup.

#include <cstdint>

#include "base/RkStep.h"
#include "base/RkStringWithFont.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/RkMarkup.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkMarkupGraphics : public RkMarkup {
public:
    RkMarkupGraphics() noexcept = default;
    // The graphics entity shared, the type pair copied.
    RkMarkupGraphics(const RkMarkupGraphics& other) = default;
    ~RkMarkupGraphics() override;

    // 1000624, then the markup's ids.
    RKG_KIND(RkMarkup);
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    // The stored pair.
    std::uint32_t GetMarkupType(std::uint32_t& type, std::uint32_t& subType) const override;
    // Slot 32: the graphics entity's attached item (a representation item's
    // stored tessellation) is released; nothing else changes.
    virtual void ClearGraphicsAttachment();

    // Own format: type id 1000624, then the body: the markup base's, the
    // graphics entity behind its flag, then from 6300 the type pair, below
    // it the legacy pair. 0 (the output failed) when the base body fails.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeGraphicsData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The base's, then the graphics entity's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // Stores both; 0.
    std::uint32_t SetMarkupType(const std::uint32_t& type, std::uint32_t subType);
    bool IsDimension() const noexcept { return prcType == 2; }
    // The pair of the markup kind (dimension kind 0).
    void SetMarkupKind(std::uint32_t markupKind);
    // A dimension of this dimension kind.
    void SetDimensionKind(std::uint32_t dimensionKind);
    std::uint32_t GetMarkupKind() const;
    // 0 unless the stored type is a dimension.
    std::uint32_t GetDimensionKind() const;

    RkStep* GetGraphics() const noexcept { return graphics.GetPointer(); }
    void SetGraphics(RkStep* entity) { graphics = entity; }

private:
    RkgCountedPtr<RkStep> graphics;
    std::uint32_t prcType = 0;
    std::uint32_t prcSubType = 0;
};

class PALVEX_API RkMarkupGraphicsWithTexts : public RkMarkupGraphics {
public:
    RkMarkupGraphicsWithTexts() noexcept = default;
    // Texts and their points copied entry by entry.
    RkMarkupGraphicsWithTexts(const RkMarkupGraphicsWithTexts& other) = default;
    ~RkMarkupGraphicsWithTexts() override;

    // 1000627, then the graphics' ids.
    RKG_KIND(RkMarkupGraphics);
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;

    // Own format: type id 1000627, then the graphics body and the texts,
    // each with its point (below 4349 without its font name).
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeGraphicsWithTextsData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The graphics', then the texts' font names.
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // Appends a copy of the text and of its point; answers the new index.
    std::uint32_t AddText(const RkStringWithFont* text, const Point2* point);
    const RkgArray<RkStringWithFont>& Texts() const noexcept { return texts; }
    const RkgArray<Point2>& TextPositions() const noexcept { return textPositions; }

private:
    RkgArray<RkStringWithFont> texts;
    RkgArray<Point2> textPositions;
};

class PALVEX_API RkMarkupRichTextGraphics : public RkMarkupRichText {
public:
    RkMarkupRichTextGraphics() noexcept = default;
    RkMarkupRichTextGraphics(const RkMarkupRichTextGraphics& other) = default;
    ~RkMarkupRichTextGraphics() override;

    // 1000625, then the rich text's ids.
    RKG_KIND(RkMarkupRichText);
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    // As RkMarkupGraphics's, on its own graphics entity.
    virtual void ClearGraphicsAttachment();

    // Own format: type id 1000625, then the rich text's body and the
    // graphics entity behind its flag.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeRichTextGraphicsData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The rich text's, then the graphics entity's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    RkStep* GetGraphics() const noexcept { return graphics.GetPointer(); }
    void SetGraphics(RkStep* entity) { graphics = entity; }

private:
    RkgCountedPtr<RkStep> graphics;
};
