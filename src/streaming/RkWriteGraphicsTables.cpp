/*
 * Gathers the session's graphics entries that a written file structure uses and turns their
 * session indices into indices of its own local tables. Work runs in three phases: Prepare calls
 * register session indices and follow references to further entries, Build stores the registered
 * entries locally, and the Get lookups then answer local indices. The remaps carry the state
 * between phases: for most kinds an entry first holds a registration position and after Build a
 * local index, while line styles and standards are stored locally as soon as they are prepared.
 * Reset starts over. The context methods at the end forward to these tables.
 */
#include "streaming/RkWriteGraphicsTables.h"

#include <bit>

#include "base/attributes/RkAttributeAccess.h"
#include "base/RkSourceForRkg.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkSerialization.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinition.h"

namespace {

constexpr std::uint32_t kUnset = WriteGraphicsTables::kUnset;
constexpr std::uint32_t kTextureApplicationType = 1001611;

// Outside a session nothing can be registered and the record stays empty.
bool InSession() noexcept { return palvex::detail::SessionLineStyles() != nullptr; }

// `count` unset entries.
void FillUnset(RkgArray<std::uint32_t>& remap, std::uint32_t count) {
    remap.Clear();
    remap.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        remap.Append(kUnset);
    }
}

// True when `index` lies in the remap and is not registered yet.
bool IsFree(const RkgArray<std::uint32_t>& remap, std::uint32_t index) noexcept {
    // The range test must come first, as it guards the read. Callers see false both for an index
    // out of range and for one already registered, and do nothing in either case.
    return index < remap.size && remap.data[index] == kUnset;
}

// An entry stored in the session after the remap was sized gets its unset
// entry when it is prepared: the remap grows to the session table's count.
template <class SessionCount>
void Cover(RkgArray<std::uint32_t>& remap, std::uint32_t index, SessionCount sessionCount) {
    // The session test comes before sessionCount is called, because the line style callable
    // dereferences a pointer that is null outside a session.
    if (index < remap.size || !InSession()) {
        return;
    }
    const std::uint32_t count = sessionCount();
    // With a remap of 4 and a session table of 7, index 5 appends three unset entries. Index 9
    // leaves the remap at 4, and IsFree then refuses it.
    if (index < count) {
        remap.Reserve(count);
        while (remap.size < count) {
            remap.Append(kUnset);
        }
    }
}

// The common first steps of the Prepare operations: the index's remap entry
// becomes its position in the registrations. False when there is nothing to
// register.
template <class SessionCount>
bool Register(RkgArray<std::uint32_t>& remap, RkgArray<std::uint32_t>& registrations, std::int32_t index,
              SessionCount sessionCount) {
    // A negative index becomes a huge value here, but the test below returns before it is used.
    const auto position = static_cast<std::uint32_t>(index);
    if (index < 0) {
        return false;
    }
    Cover(remap, position, sessionCount);
    if (!IsFree(remap, position)) {
        return false;
    }
    // Positions are dense and follow the order of first use: preparing session indices 7, 3, 7
    // gives 7 position 0 and 3 position 1, and the repeated 7 has already been turned away by
    // IsFree.
    std::int32_t found = registrations.Find(position);
    if (found < 0) {
        found = static_cast<std::int32_t>(registrations.Append(position));
    }
    remap.data[position] = static_cast<std::uint32_t>(found);
    return true;
}

// A remap entry as a signed local index; -1 outside the remap or unset.
std::int32_t Lookup(const RkgArray<std::uint32_t>& remap, std::int32_t index) noexcept {
    if (index < 0 || static_cast<std::uint32_t>(index) >= remap.size) {
        return -1;
    }
    return static_cast<std::int32_t>(remap.data[index]);
}

// Registration positions become the local indices that the stores answered,
// so that entries which came out equal share one local entry.
void RemapPositions(RkgArray<std::uint32_t>& remap, const RkgArray<std::uint32_t>& stored) {
    // If the stores answered 0, 1, 0 for three registrations, the entry holding position 2 becomes
    // 0 and shares the first local entry. This may run only once per remap: afterwards the entries
    // are local indices, and a second pass would take them for positions.
    for (std::uint32_t i = 0; i < remap.size; ++i) {
        if (remap.data[i] != kUnset) {
            remap.data[i] = stored[static_cast<std::int32_t>(remap.data[i])];
        }
    }
}

// The registration of a texture application's own indices; other materials
// register nothing of their own here.
void RegisterTextureApplication(RkSerializationWriteContext& context, std::uint32_t sessionMaterial) {
    const RkMaterials& sessionMaterials = palvex::detail::SessionMaterials();
    // An index past the session's materials is ignored rather than raised as an error.
    if (sessionMaterial >= sessionMaterials.Count()) {
        return;
    }
    RkMaterial* const material = sessionMaterials.Entries().data[sessionMaterial].GetPointer();
    // The type test is what makes the static_cast below valid.
    if (material != nullptr && material->IsOfType(kTextureApplicationType)) {
        static_cast<RkTextureApplication*>(material)->PrepareWriteReferences(context);
    }
}

// Each colour index of the session colour table becomes the index of the
// same colour in `local`. An index that names no session colour raises
// RkStrongAssertFailed.
RkgArray<std::uint32_t> LocalColorIndices(const RkgArray<std::uint32_t>& sessionIndices, RkRgbColors& local) {
    // The result has the order and length of the input, so the two lists can be handed to
    // UpdateColorIndices as matching pairs of old and new index. Repeated colours are therefore
    // not dropped from it.
    RkgArray<std::uint32_t> localIndices;
    localIndices.Reserve(sessionIndices.size);
    for (std::uint32_t i = 0; i < sessionIndices.size; ++i) {
        double rgb[3];
        if (!palvex::detail::ReadSessionColor(sessionIndices.data[i], rgb)) {
            RaiseStrongAssert();
        }
        localIndices.Append(local.StoreExactColor(rgb[0], rgb[1], rgb[2]));
    }
    return localIndices;
}

// Each registered session entry made local by `make` and stored by `store`;
// the remap then gives the index each store answered, so that entries which
// came out equal share one local entry.
template <class Make, class Store>
void StoreRegistered(const RkgArray<std::uint32_t>& registrations, RkgArray<std::uint32_t>& remap, Make make,
                     Store store) {
    // stored[k] is the answer for registration k. RemapPositions depends on this, so no
    // registration may be skipped in the loop, even when its entry equals an earlier one.
    RkgArray<std::uint32_t> stored;
    stored.Reserve(registrations.size);
    for (std::uint32_t i = 0; i < registrations.size; ++i) {
        stored.Append(store(make(static_cast<std::int32_t>(registrations.data[i]))));
    }
    RemapPositions(remap, stored);
}

// Appended when absent; its position.
std::uint32_t FindOrAppend(RkgArray<std::uint32_t>& list, std::uint32_t value) {
    const std::int32_t found = list.Find(value);
    return found >= 0 ? static_cast<std::uint32_t>(found) : list.Append(value);
}

}  // namespace

// Construction and Reset leave the same state, with remaps sized to the session tables of that
// moment. Entries added to the session later are taken in by Cover.
WriteGraphicsTables::WriteGraphicsTables() { Reset(); }

WriteGraphicsTables::~WriteGraphicsTables() = default;

void WriteGraphicsTables::Reset() {
    colors.Clear();
    materialRegistrations.Clear();
    materials.Clear();
    linePatterns.Clear();
    lineStyles.Clear();
    patterns.Clear();
    patternRegistrations.Clear();
    pictures.Clear();
    pictureRegistrations.Clear();
    standards.Clear();
    standardRegistrations.Clear();
    textureDefinitions.Clear();
    textureDefinitionRegistrations.Clear();
    markupColorRegistrations.Clear();
    // Markup colours are queued again from here on instead of going straight to the colour table.
    built = false;
    SizeRemaps();
}

void WriteGraphicsTables::PrepareMarkupColor(const float rgb[3]) {
    // Before Build the colour is only queued, as three consecutive floats. Storing it at once
    // would put it ahead of the material and pattern colours, which Build stores first, and so
    // change the local colour indices.
    if (built) {
        colors.StoreColor(rgb[0], rgb[1], rgb[2]);
        return;
    }
    markupColorRegistrations.Append(rgb[0]);
    markupColorRegistrations.Append(rgb[1]);
    markupColorRegistrations.Append(rgb[2]);
}

void WriteGraphicsTables::SizeRemaps() {
    // Outside a session the remaps get size 0, so Register refuses what it is given and the
    // lookups answer -1. The test also keeps the null line style table from being dereferenced.
    const bool inSession = InSession();
    FillUnset(lineStyleRemap, inSession ? palvex::detail::SessionLineStyles()->Count() : 0);
    FillUnset(materialRemap, inSession ? palvex::detail::SessionMaterials().Count() : 0);
    FillUnset(patternRemap, inSession ? palvex::detail::SessionPatterns().Count() : 0);
    FillUnset(pictureRemap, inSession ? palvex::detail::SessionPictures().Count() : 0);
    FillUnset(standardRemap, inSession ? palvex::detail::SessionStandards().GetCount() : 0);
    FillUnset(textureDefinitionRemap, inSession ? palvex::detail::SessionTextureDefinitions().Count() : 0);
}

// A colour index is usable when it lies in the session's flat value array and starts a triple:
// with 12 values, 9 is usable while 10 and 12 are not. Two styles without a usable index count as
// equal in colour; one with and one without do not.
bool WriteGraphicsTables::LineStyleColoursEqual(const RkCategory1LineStyle& a, const RkCategory1LineStyle& b) {
    const std::uint32_t valueCount = palvex::detail::SessionColors().Values().size;
    const auto usable = [valueCount](const RkCategory1LineStyle& style) {
        const std::uint32_t index = style.GetLineColorIndex();
        return static_cast<std::int32_t>(index) >= 0 && index < valueCount && index % 3 == 0;
    };
    const bool aUsable = usable(a);
    if (aUsable != usable(b)) {
        return false;
    }
    if (!aUsable) {
        return true;
    }
    RkRgbColor aColor;
    RkRgbColor bColor;
    a.GetRgbColor(aColor);
    b.GetRgbColor(bColor);
    // The session holds no two colours within one step of each other but
    // those read from files, which stay apart as their doubles differ.
    const auto same = [](double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); };
    // Bits are compared, so 0.0 and -0.0 differ, while a NaN equals another of the same bits.
    return same(aColor.red, bColor.red) && same(aColor.green, bColor.green) && same(aColor.blue, bColor.blue);
}

namespace {

// The materials of two styles that both hold one: both present and the
// entry's the same as the copy's, PRC base parts aside.
bool LineMaterialsSame(const RkCategory1LineStyle& entry, const RkCategory1LineStyle& copy) {
    RkgCountedPtr<RkMaterial> entryMaterial;
    RkgCountedPtr<RkMaterial> copyMaterial;
    entry.GetLineMaterial(entryMaterial);
    copy.GetLineMaterial(copyMaterial);
    return entryMaterial.GetPointer() != nullptr && copyMaterial.GetPointer() != nullptr &&
           entryMaterial->IsSame(*copyMaterial, true);
}

bool LineStylesMatch(const RkCategory1LineStyle& entry, const RkCategory1LineStyle& copy) {
    // The comparison of materials is left for later, when both styles are known to agree on
    // holding one.
    if (static_cast<double>(entry.Width()) != static_cast<double>(copy.Width()) ||
        !(entry.GetLinePattern() == copy.GetLinePattern()) ||
        !WriteGraphicsTables::LineStyleColoursEqual(entry, copy) || entry.IsLineMaterial() != copy.IsLineMaterial()) {
        return false;
    }
    if (entry.IsLineMaterial() && !LineMaterialsSame(entry, copy)) {
        return false;
    }
    // These fields must agree as well, since a match makes the session style share the local entry
    // and its own values are then not stored.
    return entry.TransparencyDefined() == copy.TransparencyDefined() &&
           entry.Transparency() == copy.Transparency() && entry.AdditionalByte(0) == copy.AdditionalByte(0) &&
           entry.AdditionalByte(1) == copy.AdditionalByte(1) && entry.AdditionalByte(2) == copy.AdditionalByte(2);
}

}  // namespace

// Answers the local index of an equal style, adding the style when there is none. The local styles
// keep their session colour, pattern and material indices until Build rewrites them, so comparing
// them with a session copy holds only before Build.
std::uint32_t WriteGraphicsTables::FindOrAddLineStyle(std::uint16_t sessionIndex,
                                                      const RkSerializationWriteContext& context) {
    const RkCategory1LineStyles* const session = palvex::detail::SessionLineStyles();
    if (session == nullptr || sessionIndex >= session->Count()) {
        return kUnset;
    }
    RkCategory1LineStyle copy;
    // With a linked context the copy is made for the UUID of the file structure being written;
    // otherwise the session's style is copied as it is.
    if (context.GetLinkedContext() != nullptr) {
        session->GetLineStyleCopy(copy, sessionIndex, context.FileStructureRecord().GetFileStructureUuid());
    } else {
        copy = session->Styles().data[sessionIndex];
    }
    const RkgArray<RkCategory1LineStyle>& local = lineStyles.Styles();
    for (std::uint32_t i = 0; i < local.size; ++i) {
        if (LineStylesMatch(local.data[i], copy)) {
            return i;
        }
    }
    const std::uint16_t added = lineStyles.FindOrAdd(copy, nullptr);
    // kNoStyle is translated to the unset value, so the remap entry written from it stays free and
    // a later call tries again.
    return added == RkCategory1LineStyles::kNoStyle ? kUnset : added;
}

// Line styles have no registration list: the style is stored locally at once and the remap takes
// its local index, which Build leaves as it is. Build changes only the colour, pattern and
// material indices inside the stored style.
std::uint32_t WriteGraphicsTables::PrepareLineStyle(RkSerializationWriteContext& context, std::uint16_t sessionIndex) {
    if (sessionIndex == RkCategory1LineStyles::kNoStyle) {
        return 0;
    }
    const std::uint32_t local = FindOrAddLineStyle(sessionIndex, context);
    Cover(lineStyleRemap, sessionIndex, [] { return palvex::detail::SessionLineStyles()->Count(); });
    // An index past the session's styles ends here as well, before the session table is read
    // below.
    if (!IsFree(lineStyleRemap, sessionIndex)) {
        return 0;
    }
    lineStyleRemap.data[sessionIndex] = local;
    const RkCategory1LineStyle& style = palvex::detail::SessionLineStyles()->Styles().data[sessionIndex];
    // The line material itself is not registered here: BuildMaterials collects it from the stored
    // style. What a texture application refers to must still be registered now, because Build
    // follows no references.
    if (style.IsLineMaterial()) {
        RegisterTextureApplication(context, style.GetLineMaterialIndex());
    }
    return 0;
}

// Only a null entity gives the unset value. An entity whose attribute is absent or of another
// class answers 0 like one whose style was prepared, so the result does not tell whether anything
// was registered.
std::uint32_t WriteGraphicsTables::PrepareGraphicsLineStyle(RkSerializationWriteContext& context,
                                                            const RkgObjectWithAdditionalData* entity) {
    if (entity == nullptr) {
        return kUnset;
    }
    const auto* const source = dynamic_cast<const RkSourceForRkg*>(GetPointerAttribute10000(entity));
    if (source != nullptr) {
        context.PrepareWriteLineStyle(source->BaseData().GetLineStyleIndex());
    }
    return 0;
}

std::uint32_t WriteGraphicsTables::PrepareMaterial(RkSerializationWriteContext& context, std::int32_t sessionIndex) {
    // References are followed on the first registration alone. A repeated index returns at once,
    // which also ends a chain of references that comes back to this material.
    if (Register(materialRemap, materialRegistrations, sessionIndex,
                 [] { return palvex::detail::SessionMaterials().Count(); })) {
        RegisterTextureApplication(context, static_cast<std::uint32_t>(sessionIndex));
    }
    return 0;
}

// The answer is 0 whether the pattern was registered now, was known before or has an index out of
// range.
std::uint32_t WriteGraphicsTables::PreparePattern(RkSerializationWriteContext& context, std::int32_t sessionIndex) {
    if (!Register(patternRemap, patternRegistrations, sessionIndex,
                  [] { return palvex::detail::SessionPatterns().Count(); })) {
        return 0;
    }
    const RkPattern* const pattern = palvex::detail::SessionPatterns().Entries()[sessionIndex].GetPointer();
    // The remap entry is set before the chain is followed, so a chain that
    // loops back ends.
    if (pattern != nullptr) {
        pattern->PrepareNextPattern(context);
    }
    return 0;
}

std::uint32_t WriteGraphicsTables::PreparePicture(RkSerializationWriteContext& /*context*/,
                                                  std::uint32_t sessionIndex) {
    // An index with the top bit set turns negative in the cast and is refused by Register. The
    // result can be ignored, since no further entries are followed from a picture here.
    Register(pictureRemap, pictureRegistrations, static_cast<std::int32_t>(sessionIndex),
             [] { return palvex::detail::SessionPictures().Count(); });
    return 0;
}

std::uint32_t WriteGraphicsTables::PrepareStandard(RkSerializationWriteContext& /*context*/,
                                                   std::int32_t sessionIndex) {
    if (!Register(standardRemap, standardRegistrations, sessionIndex,
                  [] { return palvex::detail::SessionStandards().GetCount(); })) {
        return 0;
    }
    // Register has left the registration position in the remap, and it is replaced below. If
    // session standards 4 and 9 are equal and are prepared in that order, they take positions 0
    // and 1, yet both remap entries end as 0. Build has no step for standards, so this index is
    // already final.
    const RkgCountedPtr<RkStandard> standard = palvex::detail::SessionStandards().GetAt(sessionIndex);
    // Equal standards share one local entry: the lookup answers the entry's
    // position, not the registration's.
    standardRemap.data[sessionIndex] = static_cast<std::uint32_t>(FindOrAddEqualEntry(standards, standard));
    return 0;
}

std::uint32_t WriteGraphicsTables::PrepareTextureDefinition(RkSerializationWriteContext& context,
                                                            std::int32_t sessionIndex) {
    if (Register(textureDefinitionRemap, textureDefinitionRegistrations, sessionIndex,
                 [] { return palvex::detail::SessionTextureDefinitions().Count(); })) {
        const RkgCountedPtr<RkTextureDefinition>& definition =
            palvex::detail::SessionTextureDefinitions().Entries()[sessionIndex];
        // The definition's picture has to be registered during the Prepare phase, because
        // BuildPictures stores just what is registered when Build starts.
        if (definition.GetPointer() != nullptr) {
            definition->PrepareWritePicture(context);
        }
    }
    return 0;
}

// Materials need two steps, because Build rewrites materialRegistrations and leaves the remap
// alone. If session material 7 was registered second, the remap gives 1, and entry 1 of the
// registrations gives the local index. Before Build that entry still holds the session index 7. A
// -1 from the first step passes through the second unchanged.
std::int32_t WriteGraphicsTables::GetMaterialIndex(std::int32_t sessionIndex) const {
    const std::int32_t position = Lookup(materialRemap, sessionIndex);
    return Lookup(materialRegistrations, position);
}

// Meaningful after Build; before it the remap still holds the registration position. The same goes
// for pictures and texture definitions.
std::int32_t WriteGraphicsTables::GetPatternIndex(std::int32_t sessionIndex) const {
    return Lookup(patternRemap, sessionIndex);
}

std::int32_t WriteGraphicsTables::GetPictureIndex(std::int32_t sessionIndex) const {
    return Lookup(pictureRemap, sessionIndex);
}

// Valid as soon as the standard is prepared, without waiting for Build.
std::int32_t WriteGraphicsTables::GetStandardIndex(std::int32_t sessionIndex) const {
    return Lookup(standardRemap, sessionIndex);
}

std::int32_t WriteGraphicsTables::GetTextureDefinitionIndex(std::int32_t sessionIndex) const {
    return Lookup(textureDefinitionRemap, sessionIndex);
}

void WriteGraphicsTables::BuildPictures(const RkUuid* fileStructureUuid) {
    const RkPictures& session = palvex::detail::SessionPictures();
    // Without a UUID the session's own picture is stored and shared, not cloned. That works
    // because nothing here changes a picture's contents, unlike materials and patterns, whose
    // colour indices are rewritten.
    StoreRegistered(
        pictureRegistrations, pictureRemap,
        [&](std::int32_t index) {
            RkgCountedPtr<RkPicture> picture;
            if (fileStructureUuid != nullptr) {
                return session.GetPictureCopy(picture, index, fileStructureUuid);
            }
            return picture = session.Entries()[index];
        },
        [this](const RkgCountedPtr<RkPicture>& picture) { return pictures.StorePicture(picture, nullptr); });
}

void WriteGraphicsTables::BuildTextureDefinitions(const RkUuid* fileStructureUuid) {
    const RkTextureDefinitions& session = palvex::detail::SessionTextureDefinitions();
    // Works as for pictures: a copy made for the UUID when there is one, otherwise the session's
    // own definition.
    StoreRegistered(
        textureDefinitionRegistrations, textureDefinitionRemap,
        [&](std::int32_t index) {
            RkgCountedPtr<RkTextureDefinition> definition;
            if (fileStructureUuid != nullptr) {
                return session.GetTextureDefinitionCopy(definition, index, fileStructureUuid);
            }
            return definition = session.Entries()[index];
        },
        [this](const RkgCountedPtr<RkTextureDefinition>& definition) {
            return textureDefinitions.StoreTextureDefinition(definition, nullptr);
        });
}

// Merges the materials of the local line styles with the registered ones, so that a session
// material used by both is built once, then gives both kinds of user their local index.
void WriteGraphicsTables::BuildMaterials(const RkUuid* fileStructureUuid) {
    // U: the distinct session materials, those of the line styles first.
    RkgArray<std::uint32_t> distinct;
    // Runs parallel to the local styles, with the unset value for a style that holds no material.
    RkgArray<std::uint32_t> stylePositions;
    // If three styles use material 8, none and 3, and 3 and 5 are registered, the distinct list
    // becomes 8, 3, 5. The style positions are then 0, unset, 1, and the registrations change from
    // 3, 5 to 1, 2.
    for (std::uint32_t i = 0; i < lineStyles.Count(); ++i) {
        const RkCategory1LineStyle& style = lineStyles.Styles().data[i];
        stylePositions.Append(style.IsLineMaterial() ? FindOrAppend(distinct, style.GetLineMaterialIndex())
                                                     : kUnset);
    }
    for (std::uint32_t i = 0; i < materialRegistrations.size; ++i) {
        // From here to the store's answer, this list holds positions in the distinct list instead
        // of session indices.
        materialRegistrations.data[i] = FindOrAppend(distinct, materialRegistrations.data[i]);
    }

    const RkMaterials& session = palvex::detail::SessionMaterials();
    RkgArray<RkgCountedPtr<RkMaterial>> built;
    built.Reserve(distinct.size);
    for (std::uint32_t k = 0; k < distinct.size; ++k) {
        const auto index = static_cast<std::int32_t>(distinct.data[k]);
        RkgCountedPtr<RkMaterial> material;
        if (fileStructureUuid != nullptr) {
            session.GetMaterialCopy(material, index, fileStructureUuid);
        } else {
            // A clone is needed because the colour indices are rewritten below; on the session's
            // own object that would replace session indices with local ones.
            material = session.Entries()[index]->Clone();
        }
        if (material.GetPointer() == nullptr) {
            RaiseStrongAssert();
        }
        if (!material->IsTextureApplication()) {
            RkgArray<std::uint32_t> sessionColors;
            material->GetColorIndices(sessionColors);
            material->UpdateColorIndices(sessionColors, LocalColorIndices(sessionColors, colors));
        }
        built.Append(material);
    }
    RkgArray<std::uint32_t> stored;
    // The whole batch goes in at once, in the order of the distinct list, so stored[k] answers for
    // distinct[k]. The loops below index it by those positions.
    materials.StoreMaterials(built, stored, false, nullptr);

    // Every user of a U position takes the index the store answered for it.
    for (std::uint32_t i = 0; i < materialRegistrations.size; ++i) {
        materialRegistrations.data[i] = stored[static_cast<std::int32_t>(materialRegistrations.data[i])];
    }
    // The style's session material index is overwritten here, which is why its position was noted
    // before.
    for (std::uint32_t i = 0; i < lineStyles.Count(); ++i) {
        if (stylePositions.data[i] != kUnset) {
            lineStyles.StyleAt(i).SetLineMaterialIndex(stored[static_cast<std::int32_t>(stylePositions.data[i])]);
        }
    }
}

void WriteGraphicsTables::BuildPatterns(const RkUuid* fileStructureUuid) {
    const RkPatterns& session = palvex::detail::SessionPatterns();
    StoreRegistered(
        patternRegistrations, patternRemap,
        [&](std::int32_t index) {
            RkgCountedPtr<RkPattern> pattern;
            if (fileStructureUuid != nullptr) {
                session.GetPatternCopy(pattern, index, fileStructureUuid);
            } else {
                // Cloned for the same reason as materials: the colour indices are about to be
                // replaced.
                pattern = session.Entries()[index]->Clone();
            }
            if (pattern.GetPointer() == nullptr) {
                RaiseStrongAssert();
            }
            RkgArray<std::uint32_t> sessionColors;
            pattern->GetColorIndices(sessionColors);
            pattern->UpdateColorIndices(sessionColors, LocalColorIndices(sessionColors, colors));
            return pattern;
        },
        [this](const RkgCountedPtr<RkPattern>& pattern) { return patterns.FindOrAdd(pattern, nullptr); });
}

// Moves the local styles from session to local colour and pattern indices. Both maps are filled
// before any style is changed, because a style's colour and pattern are still looked up through
// its session index while the maps are built.
void WriteGraphicsTables::BuildLineStyleColoursAndPatterns(const RkUuid* fileStructureUuid) {
    RkgArray<std::uint32_t> colorMap;
    // Sized by values, not by colours, because a colour index points at the first of its three
    // values. Session index 6 uses slot 6, and the two slots after it stay unset.
    FillUnset(colorMap, palvex::detail::SessionColors().Values().size);
    for (std::uint32_t i = 0; i < lineStyles.Count(); ++i) {
        const RkCategory1LineStyle& style = lineStyles.Styles().data[i];
        // A style with a line material is treated as having no colour of its own; BuildMaterials
        // has already dealt with its material.
        const std::uint32_t color = style.IsLineMaterial() ? kUnset : style.GetLineColorIndex();
        if (color != kUnset) {
            RkRgbColor rgb;
            style.GetRgbColor(rgb);
            colorMap[static_cast<std::int32_t>(color)] = colors.StoreExactColor(rgb.red, rgb.green, rgb.blue);
        }
    }

    RkgArray<std::uint32_t> patternMap;
    FillUnset(patternMap, palvex::detail::SessionLinePatterns().Count());
    for (std::uint32_t i = 0; i < lineStyles.Count(); ++i) {
        const RkCategory1LineStyle& style = lineStyles.Styles().data[i];
        // Such a style's index names a picture, so using it as a slot in the pattern map would be
        // wrong.
        if (style.IsVPicture()) {
            continue;
        }
        RkLinePattern scratch;
        if (fileStructureUuid != nullptr) {
            style.GetLinePattern(scratch, fileStructureUuid);
        } else {
            scratch = style.GetLinePattern();
        }
        // The slot is the session's pattern index, so styles sharing a session pattern all read
        // the same local index in the last loop.
        patternMap[static_cast<std::int32_t>(style.GetLinePatternIndex())] =
            RkLinePattern::StorePattern(linePatterns, scratch, nullptr);
    }

    for (std::uint32_t i = 0; i < lineStyles.Count(); ++i) {
        RkCategory1LineStyle& style = lineStyles.StyleAt(i);
        if (!style.IsLineMaterial()) {
            const std::uint32_t color = style.ColorField();
            // An unset colour stays unset and must not be used as an index into the map.
            style.SetLineColorIndex(color != kUnset ? colorMap[static_cast<std::int32_t>(color)] : kUnset);
        }
        // Vector-picture styles keep their picture index.
        if (!style.IsVPicture()) {
            style.SetLinePatternIndex(patternMap[static_cast<std::int32_t>(style.GetLinePatternIndex())]);
        }
    }
}

// Belongs after the last Prepare call and before the lookups. It replaces session indices and
// positions in place, so a further Build needs a Reset and new Prepare calls first; otherwise
// local indices would be read as session indices.
std::uint32_t WriteGraphicsTables::Build(const RkUuid* fileStructureUuid) {
    // Nothing is built outside a session, and markup colours go on being queued because built
    // stays false.
    if (!InSession()) {
        return 0;
    }
    // Materials, patterns, markup colours and line styles fill the same local colour table in this
    // order, so reordering the steps changes the colour indices that are written.
    BuildPictures(fileStructureUuid);
    BuildTextureDefinitions(fileStructureUuid);
    BuildMaterials(fileStructureUuid);
    BuildPatterns(fileStructureUuid);
    // Written as i + 2 rather than size - 2, which would wrap around for an empty list. Six values
    // give triples at 0 and 3.
    for (std::uint32_t i = 0; i + 2 < markupColorRegistrations.size; i += 3) {
        const float* rgb = markupColorRegistrations.data + i;
        colors.StoreColor(rgb[0], rgb[1], rgb[2]);
    }
    BuildLineStyleColoursAndPatterns(fileStructureUuid);
    built = true;
    return 0;
}

// The context passes itself along, so that references found while preparing are registered in
// these same tables.
std::uint32_t RkSerializationWriteContext::PrepareWriteLineStyle(std::uint16_t sessionIndex) {
    return graphicsTables.PrepareLineStyle(*this, sessionIndex);
}

std::uint32_t RkSerializationWriteContext::PrepareWriteMaterial(std::int32_t sessionIndex) {
    return graphicsTables.PrepareMaterial(*this, sessionIndex);
}

// Gives the local index only after Build, as the registrations hold session indices until then.
std::int32_t RkSerializationWriteContext::GetWriteMaterialIndex(std::int32_t sessionIndex) const {
    return graphicsTables.GetMaterialIndex(sessionIndex);
}

std::uint32_t RkSerializationWriteContext::PrepareWritePattern(std::uint32_t sessionIndex) {
    // An index with the top bit set becomes negative and is refused, leaving nothing registered.
    return graphicsTables.PreparePattern(*this, static_cast<std::int32_t>(sessionIndex));
}

std::int32_t RkSerializationWriteContext::GetWritePatternIndex(std::int32_t sessionIndex) const {
    return graphicsTables.GetPatternIndex(sessionIndex);
}

std::uint32_t RkSerializationWriteContext::PrepareWritePicture(std::uint32_t sessionIndex) {
    return graphicsTables.PreparePicture(*this, sessionIndex);
}

std::int32_t RkSerializationWriteContext::GetWritePictureIndex(std::int32_t sessionIndex) const {
    return graphicsTables.GetPictureIndex(sessionIndex);
}

std::uint32_t RkSerializationWriteContext::PrepareWriteTextureDefinition(std::int32_t sessionIndex) {
    return graphicsTables.PrepareTextureDefinition(*this, sessionIndex);
}

std::int32_t RkSerializationWriteContext::GetWriteTextureDefinitionIndex(std::int32_t sessionIndex) const {
    return graphicsTables.GetTextureDefinitionIndex(sessionIndex);
}

std::uint32_t RkSerializationWriteContext::PrepareWriteStandard(std::int32_t sessionIndex) {
    return graphicsTables.PrepareStandard(*this, sessionIndex);
}

std::int32_t RkSerializationWriteContext::GetWriteStandardIndex(std::int32_t sessionIndex) const {
    // Needs only the matching Prepare call, as standards are stored locally right away.
    return graphicsTables.GetStandardIndex(sessionIndex);
}
