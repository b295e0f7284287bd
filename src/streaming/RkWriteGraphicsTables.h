#pragma once
// The graphics tables of one file structure being written: session indices of
// line styles, materials, fill patterns, pictures, standards and texture
// definitions become the file structure's own, numbered from 0.

#include <cstdint>

#include "model/standards/RkStandardsMap.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterials.h"
#include "visual/styles/RkPatterns.h"
#include "visual/materials/RkPictures.h"
#include "visual/RkRgbColors.h"
#include "visual/materials/RkTextureDefinitions.h"

class RkSerializationWriteContext;
class RkgObjectWithAdditionalData;
struct RkUuid;

// Two passes: the preparation pass registers session indices through the
// Prepare operations; Build then fills the local tables, after which the
// lookups answer local indices. A remap entry of 0xFFFFFFFF is unregistered.
// A remap grows when an entry added to its session table after the remaps
// were sized is prepared. The record reads the session's tables; outside a
// session it stays empty.
class PALVEX_API WriteGraphicsTables {
public:
    static constexpr std::uint32_t kUnset = 0xFFFFFFFF;

    WriteGraphicsTables();
    WriteGraphicsTables(const WriteGraphicsTables&) = delete;
    WriteGraphicsTables& operator=(const WriteGraphicsTables&) = delete;
    ~WriteGraphicsTables();

    // Every local table and registration emptied, the remaps sized afresh.
    void Reset();
    // Each remap as long as its session table, every entry unset.
    void SizeRemaps();

    // The local index of the first local style that matches the session
    // style (its copy for the context's file structure when the context has a
    // linked context), appended when none; 0xFFFFFFFF for an index past the
    // session table.
    std::uint32_t FindOrAddLineStyle(std::uint16_t sessionIndex, const RkSerializationWriteContext& context);
    // Neither colour usable, or both usable and the same colour.
    static bool LineStyleColoursEqual(const RkCategory1LineStyle& a, const RkCategory1LineStyle& b);

    // Each answers 0 and does nothing for an index that is none, past its
    // remap or already registered.
    std::uint32_t PrepareLineStyle(RkSerializationWriteContext& context, std::uint16_t sessionIndex);
    // The line style of the graphics record the entity's work object holds;
    // 0xFFFFFFFF for a null entity.
    std::uint32_t PrepareGraphicsLineStyle(RkSerializationWriteContext& context,
                                           const RkgObjectWithAdditionalData* entity);
    std::uint32_t PrepareMaterial(RkSerializationWriteContext& context, std::int32_t sessionIndex);
    // A chained pattern (the next pattern index) is registered too.
    std::uint32_t PreparePattern(RkSerializationWriteContext& context, std::int32_t sessionIndex);
    std::uint32_t PreparePicture(RkSerializationWriteContext& context, std::uint32_t sessionIndex);
    std::uint32_t PrepareStandard(RkSerializationWriteContext& context, std::int32_t sessionIndex);
    std::uint32_t PrepareTextureDefinition(RkSerializationWriteContext& context, std::int32_t sessionIndex);

    // Local indices after Build; -1 for an index outside the remap or one not
    // registered.
    std::int32_t GetMaterialIndex(std::int32_t sessionIndex) const;
    std::int32_t GetPatternIndex(std::int32_t sessionIndex) const;
    std::int32_t GetPictureIndex(std::int32_t sessionIndex) const;
    std::int32_t GetStandardIndex(std::int32_t sessionIndex) const;
    std::int32_t GetTextureDefinitionIndex(std::int32_t sessionIndex) const;

    // Fills the local tables from the registrations, each entry dressed in
    // the PRC base data the file structure of `fileStructureUuid` gave it
    // (plain session entries for null), and re-indexes every colour,
    // material and line pattern they use. Colours are stored materials first,
    // then fill patterns, then line styles. Answers 0.
    std::uint32_t Build(const RkUuid* fileStructureUuid);

    // Markup colours (three floats): registered before Build they are stored
    // after the patterns' colours, so the table keeps its order; once the
    // tables are built they are stored at once. Matching is StoreColor's.
    void PrepareMarkupColor(const float rgb[3]);
    bool IsBuilt() const noexcept { return built; }

    const RkRgbColors& Colors() const noexcept { return colors; }
    const RkMaterials& Materials() const noexcept { return materials; }
    const RkLinePatternTable& LinePatterns() const noexcept { return linePatterns; }
    const RkCategory1LineStyles& LineStyles() const noexcept { return lineStyles; }
    const RkPatterns& Patterns() const noexcept { return patterns; }
    const RkPictures& Pictures() const noexcept { return pictures; }
    const RkStandardsMap& Standards() const noexcept { return standards; }
    const RkTextureDefinitions& TextureDefinitions() const noexcept { return textureDefinitions; }
    // Session line-style index to local line-style index.
    const RkgArray<std::uint32_t>& LineStyleRemap() const noexcept { return lineStyleRemap; }
    const RkgArray<std::uint32_t>& MaterialRegistrations() const noexcept { return materialRegistrations; }
    const RkgArray<std::uint32_t>& PatternRegistrations() const noexcept { return patternRegistrations; }
    const RkgArray<std::uint32_t>& PictureRegistrations() const noexcept { return pictureRegistrations; }
    const RkgArray<std::uint32_t>& StandardRegistrations() const noexcept { return standardRegistrations; }
    const RkgArray<std::uint32_t>& TextureDefinitionRegistrations() const noexcept {
        return textureDefinitionRegistrations;
    }

private:
    void BuildPictures(const RkUuid* fileStructureUuid);
    void BuildTextureDefinitions(const RkUuid* fileStructureUuid);
    void BuildMaterials(const RkUuid* fileStructureUuid);
    void BuildPatterns(const RkUuid* fileStructureUuid);
    void BuildLineStyleColoursAndPatterns(const RkUuid* fileStructureUuid);

    RkRgbColors colors;
    RkgArray<std::uint32_t> materialRegistrations;
    RkMaterials materials;
    RkLinePatternTable linePatterns;
    RkCategory1LineStyles lineStyles;
    RkgArray<std::uint32_t> lineStyleRemap;
    RkgArray<std::uint32_t> materialRemap;
    RkPatterns patterns;
    RkgArray<std::uint32_t> patternRemap;
    RkgArray<std::uint32_t> patternRegistrations;
    RkPictures pictures;
    RkgArray<std::uint32_t> pictureRemap;
    RkgArray<std::uint32_t> pictureRegistrations;
    RkStandardsMap standards;
    RkgArray<std::uint32_t> standardRemap;
    RkgArray<std::uint32_t> standardRegistrations;
    RkTextureDefinitions textureDefinitions;
    RkgArray<std::uint32_t> textureDefinitionRemap;
    RkgArray<std::uint32_t> textureDefinitionRegistrations;

    RkgArray<float> markupColorRegistrations;
    bool built = false;
};
