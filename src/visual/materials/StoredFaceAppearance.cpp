// The face queries of stored tessellations that read the session's line
// styles, materials, textures and pictures. They sit with the visual
// attributes because the tessellation floor cannot include them.
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkMaterials.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkPictures.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinition.h"
#include "visual/materials/RkTextureDefinitions.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Formats 7 and 5 are also the ones MakeSampleTextureStyle picks for two components (grey and
// alpha) and four (RGBA).
bool IsTexturedPictureFormat(std::uint32_t format) { return format == 2 || format == 5 || format == 7; }

// A texture application whose definition's picture is textured, or whose
// chain of next applications reaches one. The chain is followed at most once
// round the material table, so a chain that loops ends.
bool MaterialHasTexturedPicture(const RkMaterial* material) {
    const RkMaterials& materials = palvex::detail::SessionMaterials();
    const RkTextureDefinitions& definitions = palvex::detail::SessionTextureDefinitions();
    const RkPictures& pictures = palvex::detail::SessionPictures();
    // With three materials in the table the body runs at most four times, for hops 0 to 3. A chain
    // without repeats visits no more than three entries, so the bound cuts only chains that loop.
    for (std::uint32_t hops = 0; material != nullptr && hops <= materials.Count(); ++hops) {
        // The kind must be tested before the cast below, on every hop, because a next index can
        // lead to a material of another kind.
        if (!material->IsTextureApplication()) {
            return false;
        }
        const auto& application = static_cast<const RkTextureApplication&>(*material);
        const std::uint32_t definition = application.GetTextureDefinitionIndex();
        // A definition or picture index past its table rules out only this application's picture;
        // the search still goes on to the next application.
        if (definition < definitions.Count()) {
            const std::uint32_t picture = definitions.Entries().data[definition].GetPointer()->GetPictureIndex();
            if (picture < pictures.Count() && IsTexturedPictureFormat(pictures.Entries().data[picture].GetPointer()->Format())) {
                return true;
            }
        }
        const std::uint32_t next = application.GetNextTextureApplicationIndex();
        if (next == kNone || next >= materials.Count()) {
            return false;
        }
        material = materials.Entries().data[next].GetPointer();
    }
    return false;
}

}  // namespace

// False means that the face has no record, and then the output is left untouched. A face whose
// style is missing or past the table still answers true, with 255.
bool RkAnyTessData::GetFaceTransparency(std::uint32_t face, std::uint8_t& transparency) const {
    std::uint32_t count = 0;
    const RkAnySolidFaceTessData* const records = GetFaceRecords(count);
    if (records == nullptr || face >= count) {
        return false;
    }
    const RkgArray<std::uint16_t>& styles = records[face].lineAttributes;
    // Only the face's first style counts here; HasMixedTransparency is the query that compares the
    // others. A face without styles takes 65535, which goes through the same range test as a
    // stored index.
    const std::uint32_t style = styles.size != 0 ? styles.data[0] : 65535u;
    const RkCategory1LineStyles* const table = palvex::detail::SessionLineStyles();
    transparency = table != nullptr && style < table->Count() ? table->Styles().data[style].Transparency() : 0xFF;
    return true;
}

// Works in two steps: it first picks the style array and the range from first to end that belong
// to the face, then tests those styles until one leads to a textured picture.
bool RkAnyTessData::HasTexturedPicture(std::uint32_t face) const {
    std::uint32_t count = 0;
    const RkAnySolidFaceTessData* const records = GetFaceRecords(count);
    if (records == nullptr) {
        return false;
    }
    const RkgArray<std::uint16_t>* styles = nullptr;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    // With styles {4, 9, 2} in a single flagged record, face 1 gives the range 1 to 2, so only
    // style 9 is tested. Otherwise the face number selects a record and all of that record's
    // styles are tested.
    if (count == 1 && IsFlag0x10()) {
        // One record carries a style per face: face i's is style i.
        styles = &records[0].lineAttributes;
        // The limit is the number of styles, not of records, since count is 1 in this branch.
        if (face >= styles->size) {
            return false;
        }
        first = face;
        end = face + 1;
    } else {
        if (face >= count) {
            return false;
        }
        styles = &records[face].lineAttributes;
        end = styles->size;
    }
    const RkCategory1LineStyles* const table = palvex::detail::SessionLineStyles();
    if (table == nullptr) {
        return false;
    }
    for (std::uint32_t s = first; s < end; ++s) {
        const std::uint16_t index = styles->data[s];
        if (index >= table->Count()) {
            continue;
        }
        const RkCategory1LineStyle& style = table->Styles().data[index];
        // This test has to come before GetLineMaterial, which raises for a style that holds no
        // material. A material index past the table gives null instead, and
        // MaterialHasTexturedPicture answers false for that.
        if (!style.IsLineMaterial()) {
            continue;
        }
        RkgCountedPtr<RkMaterial> material;
        style.GetLineMaterial(material);
        if (MaterialHasTexturedPicture(material.GetPointer())) {
            return true;
        }
    }
    return false;
}
