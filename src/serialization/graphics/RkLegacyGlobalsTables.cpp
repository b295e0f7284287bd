// The globals tables of a file structure below 6300. The writer walks the
// write context's tables in context order, so a context index is the file
// index; the reader stores each entry in the session's tables and keeps, per
// table, the session index of every file index for the entity readers that
// follow.

#include "serialization/graphics/RkLegacyGlobalsTables.h"

#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCoordinateSystemEntries.h"
#include "base/standards/RkStandard.h"
#include "model/standards/RkStandardsMap.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/TopoContextTables.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "serialization/graphics/RkFillPatternStreaming.h"
#include "serialization/graphics/RkMaterialStreaming.h"
#include "serialization/graphics/RkStandardStreaming.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/styles/RkPatterns.h"
#include "visual/RkRgbColors.h"

namespace {

using palvex::detail::FailPrcRead;

// Writes and reads the globals tables in the form used below 6300, where the stream version
// decides which tables are present. Both directions keep one order: colours, materials, line
// patterns, line styles, fill patterns, coordinate systems, the further tables and the standards.
// While reading, each table yields a map from file index to session index, and later tables are
// translated through the earlier maps, so the order cannot change. The material, style, pattern,
// coordinate system and standard maps stay in the context's GraphicsRemap; the colour and line
// pattern maps end with the read.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// The rows' version gates.
constexpr std::uint32_t kMaterialsVersion = 5073;
// This gate does more than add the line pattern table. Below it materials hold colour numbers
// instead of float positions, and line styles carry their dashes instead of a pattern index.
constexpr std::uint32_t kLinePatternsVersion = 5286;
constexpr std::uint32_t kFillPatternsVersion = 5313;
constexpr std::uint32_t kTopoContextsVersion = 3279;
constexpr std::uint32_t kMarkupFontsVersion = 4028;
constexpr std::uint32_t kDimensionFormatsVersion = 4071;
constexpr std::uint32_t kTessellationsVersion = 4181;
// The standards come last in the stream although other gates are lower or higher: the gates decide
// presence, not order.
constexpr std::uint32_t kStandardsVersion = 6005;
// Three map entries per colour must stay within 32 bits.
constexpr std::uint32_t kMaxColors = 1431655765;
// The least each entry takes in the stream: counts are checked against the
// bits left before a map grows for them.
constexpr std::uint32_t kColorBits = 3;
// A lower bound, not a real entry size: with 200 bits left, a count of 201 cannot be genuine.
constexpr std::uint32_t kEntryBits = 1;
constexpr double kCoordinateSystemTolerance = 1e-12;

// Puts the flag back however the write ends.
class RecordFlagScope {
public:
    // The old flag is saved in the initialiser list, before the body clears it.
    explicit RecordFlagScope(RkSerializationWriteContext& context)
        : context(context), saved(context.RecordsWrittenEntities()) {
        context.SetRecordWrittenEntities(false);
    }
    // Copying is disabled because a second object would put the flag back a second time, possibly
    // while the first scope is still active.
    RecordFlagScope(const RecordFlagScope&) = delete;
    RecordFlagScope& operator=(const RecordFlagScope&) = delete;
    ~RecordFlagScope() { context.SetRecordWrittenEntities(saved); }

private:
    // Held by reference, so the context must outlive the scope.
    RkSerializationWriteContext& context;
    bool saved;
};

// Only the lengths go into the stream, widened from float to double. ReadLinePatterns supplies
// fixed values for the other constructor arguments.
void WriteLinePatterns(RkSerialization& stream, const RkLinePatternTable& table) {
    stream.WriteUnsignedInteger(table.Count());
    for (std::uint32_t i = 0; i < table.Count(); ++i) {
        const RkgArray<float>& lengths = table.Patterns().data[i].Lengths();
        stream.WriteUnsignedInteger(lengths.size);
        for (std::uint32_t k = 0; k < lengths.size; ++k) {
            stream.WriteDouble(lengths.data[k]);
        }
    }
}

// Below 5286 a file's materials hold colour numbers, which the reader turns
// back into positions: the written copy holds numbers too, so that a table
// written at such a version reads back.
void WriteMaterial(RkSerialization& stream, RkMaterial& material) {
    // Stays empty for version 5286 and up and for texture applications, which sends those
    // materials down the direct path below.
    RkgArray<std::uint32_t> positions;
    if (stream.GetVersion() < kLinePatternsVersion && !material.IsTextureApplication()) {
        material.GetColorIndices(positions);
    }
    if (positions.size == 0) {
        material.Serialize(stream);
        return;
    }
    RkgArray<std::uint32_t> numbers;
    numbers.Reserve(positions.size);
    for (std::uint32_t i = 0; i < positions.size; ++i) {
        // A position counts floats and a colour takes three, so position 6 becomes number 2.
        // ReadMaterials multiplies by 3 to get back to 6.
        numbers.Append(positions.data[i] / 3);
    }
    // The change is made on a clone, because the material in the context's table must keep its
    // positions for later use.
    const RkgCountedPtr<RkMaterial> copy(material.Clone());
    copy->UpdateColorIndices(positions, numbers);
    copy->Serialize(stream);
}

// Below 5286 a style carries its dashes, which its own write takes from the
// session's pattern at its index; the context's styles hold indices into the
// context's own patterns, so each is written from a copy that names the
// session's equal pattern.
void WriteLineStyles(RkSerialization& stream, const WriteGraphicsTables& tables) {
    const RkCategory1LineStyles& styles = tables.LineStyles();
    if (stream.GetVersion() >= kLinePatternsVersion) {
        styles.Serialize(stream);
        return;
    }
    const RkLinePatternTable& local = tables.LinePatterns();
    stream.WriteUnsignedInteger(styles.Count());
    for (std::uint32_t i = 0; i < styles.Count(); ++i) {
        // A copy by value, so the pattern index set below does not reach the context's own style.
        RkCategory1LineStyle style = styles.Styles().data[i];
        const std::uint32_t index = style.GetLinePatternIndex();
        // Picture styles, and styles whose index lies outside the local patterns, are written with
        // the index they have.
        if (!style.IsVPicture() && index < local.Count()) {
            style.SetLinePatternIndex(RkLinePattern::StorePattern(palvex::detail::SessionLinePatterns(),
                                                                  local.Patterns().data[index], nullptr));
        }
        style.Serialize(stream);
    }
}

// Appends one map entry; the map grows by blocks, never by a count from the
// file alone.
bool AppendEntry(RkDeserialization& stream, RkgArray<std::uint32_t>& map, std::uint32_t total, std::uint32_t value) {
    // Space is reserved only when the map is full, and inside GuardAllocation, so a failed
    // allocation ends the read with false. The Append below then has room.
    if (map.size == map.capacity &&
        !palvex::detail::GuardAllocation(stream, [&] {
            map.Reserve(palvex::detail::NextListCapacity(map.capacity, total, sizeof(std::uint32_t)));
            return true;
        })) {
        return false;
    }
    map.Append(value);
    return true;
}

// A file index translated through a map; an index outside it is a damaged
// file, never a raise.
bool Translate(RkDeserialization& stream, const RkgArray<std::uint32_t>& map, std::uint64_t index,
               std::uint32_t& out) {
    // The index is 64 bits wide so that a scaled colour number cannot wrap. Number 1431655766
    // times 3 is 4294967298, which is rejected here; in 32 bits it would become 2 and pass.
    if (index >= map.size) {
        FailPrcRead(stream);
        return false;
    }
    out = map.data[index];
    return true;
}

// Each colour index of an entry becomes its session position; 0xFFFFFFFF
// stays. `scale` is 3 where the file holds colour numbers.
template <class Entry>
bool TranslateColors(RkDeserialization& stream, Entry& entry, const RkgArray<std::uint32_t>& colorMap,
                     std::uint32_t scale) {
    // Old and new indices are collected as parallel lists, element k of one matching element k of
    // the other.
    RkgArray<std::uint32_t> oldIndices;
    entry.GetColorIndices(oldIndices);
    if (oldIndices.size == 0) {
        return true;
    }
    RkgArray<std::uint32_t> newIndices;
    newIndices.Reserve(oldIndices.size);
    for (std::uint32_t i = 0; i < oldIndices.size; ++i) {
        std::uint32_t mapped = kNone;
        // With scale 3, colour number 2 looks up map entry 6, the first of the third colour's
        // three entries. The unset value is tested before scaling, since it is no index.
        if (oldIndices.data[i] != kNone &&
            !Translate(stream, colorMap, std::uint64_t{oldIndices.data[i]} * scale, mapped)) {
            return false;
        }
        newIndices.Append(mapped);
    }
    // The entry is updated after all its indices have been translated, so a failure above leaves
    // it with its file indices.
    entry.UpdateColorIndices(oldIndices, newIndices);
    return true;
}

// The map is laid out by float position, three entries per colour, and only the first holds a
// session position. If two colours land at 9 and 0, the map is 9, none, none, 0, none, none, and
// file position 3 becomes 0. A file position inside a colour, such as 4, becomes 0xFFFFFFFF and is
// not an error.
bool ReadColors(RkDeserialization& stream, RkgArray<std::uint32_t>& colorMap) {
    std::uint32_t count = 0;
    // The limit times three is 4294967295, so 3 * count below stays within 32 bits.
    if (!palvex::detail::ReadCount(stream, kColorBits, count, kMaxColors)) {
        return false;
    }
    RkRgbColors& session = palvex::detail::SessionColors();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkRgbColor color;
        if (color.Deserialize(stream) == 0) {
            return false;
        }
        const std::uint32_t position = session.StoreColor(color);
        if (!AppendEntry(stream, colorMap, 3 * count, position) || !AppendEntry(stream, colorMap, 3 * count, kNone) ||
            !AppendEntry(stream, colorMap, 3 * count, kNone)) {
            return false;
        }
    }
    return true;
}

// Needs the complete colour map. The session index of each material is appended in file order,
// which is how ReadLineStyles and later entity readers look it up.
bool ReadMaterials(RkDeserialization& stream, const RkgArray<std::uint32_t>& colorMap,
                   RkgArray<std::uint32_t>& materialMap) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return false;
    }
    // Below 5286 materials hold colour numbers, not float positions.
    const std::uint32_t scale = stream.GetVersion() < kLinePatternsVersion ? 3 : 1;
    RkMaterials& session = palvex::detail::SessionMaterials();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkMaterial> material;
        bool converted = false;
        if (ReadLegacyMaterial(stream, material, converted) == 0 || !material) {
            return false;
        }
        // Colours are translated before the conversion below, so the generic material is built
        // from values that already refer to the session.
        if (!TranslateColors(stream, *material, colorMap, scale)) {
            return false;
        }
        // A material flagged as converted is stored as an RkMaterialGeneric built from its nine
        // colour, shininess and intensity values.
        if (converted) {
            const RkMaterial& source = *material;
            RkgCountedPtr<RkMaterial> generic(new RkMaterialGeneric(
                source.Ambient(), source.Diffuse(), source.Emissive(), source.Specular(), source.Shininess(),
                source.AmbientIntensity(), source.DiffuseIntensity(), source.EmissiveIntensity(),
                source.SpecularIntensity()));
            material = generic;
        }
        if (!AppendEntry(stream, materialMap, count, session.StoreMaterial(material, false, nullptr))) {
            return false;
        }
    }
    return true;
}

bool ReadLinePatterns(RkDeserialization& stream, RkgArray<std::uint32_t>& patternMap) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return false;
    }
    RkLinePatternTable& session = palvex::detail::SessionLinePatterns();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgArray<float> lengths;
        std::uint32_t lengthCount = 0;
        // The inner count is checked against the remaining input as well, since it drives a second
        // list.
        if (!palvex::detail::ReadCount(stream, kEntryBits, lengthCount)) {
            return false;
        }
        for (std::uint32_t k = 0; k < lengthCount; ++k) {
            float length = 0.0f;
            if (!palvex::detail::ReadFloatValue(stream, length)) {
                palvex::detail::ListElementFailed(stream);
                return false;
            }
            // The list grows when full, in steps from NextListCapacity, not by one reservation of
            // lengthCount.
            if (lengths.size == lengths.capacity &&
                !palvex::detail::GuardAllocation(stream, [&] {
                    lengths.Reserve(palvex::detail::NextListCapacity(lengths.capacity, lengthCount, sizeof(float)));
                    return true;
                })) {
                return false;
            }
            lengths.Append(length);
        }
        // The file holds nothing but lengths, so the remaining arguments are the same for each
        // pattern read here.
        const RkLinePattern pattern(lengths, 0.0f, false);
        // The session index is recorded in file order even if the session already had the pattern,
        // so map position i stays file pattern i.
        if (!AppendEntry(stream, patternMap, count, RkLinePattern::StorePattern(session, pattern, nullptr))) {
            return false;
        }
    }
    return true;
}

// Styles refer to colours, materials and line patterns, so those three maps must be filled before
// this runs. Each style is translated on a copy and then entered in the session.
bool ReadLineStyles(RkDeserialization& stream, const RkgArray<std::uint32_t>& colorMap,
                    const RkgArray<std::uint32_t>& materialMap, const RkgArray<std::uint32_t>& patternMap,
                    RkgArray<std::uint32_t>& styleMap) {
    // The whole set is read into a local object first; a failed read therefore leaves the
    // session's styles untouched.
    RkCategory1LineStyles read;
    if (read.Deserialize(stream) == 0) {
        return false;
    }
    RkCategory1LineStyles* const session = palvex::detail::SessionLineStylesForUpdate();
    if (session == nullptr) {
        return FailPrcRead(stream) != 0;
    }
    // Below 5286 the dashes came with the style, so its pattern index is not a file index and must
    // not go through patternMap, which is empty at those versions.
    const bool indexedPatterns = stream.GetVersion() >= kLinePatternsVersion;
    for (std::uint32_t i = 0; i < read.Count(); ++i) {
        RkCategory1LineStyle style = read.Styles().data[i];
        if (style.IsLineMaterial()) {
            // Below 5073 no materials are read and the map is empty, so line materials keep the
            // number from the file.
            const std::uint32_t material = style.GetLineMaterialIndex();
            // A material the file does not list keeps its number.
            if (material < materialMap.size) {
                style.SetLineMaterialIndex(materialMap.data[material]);
            }
        } else if (style.ColorField() != kNone) {
            std::uint32_t color = kNone;
            // Unlike a material index, a colour outside the map fails the read. No scale is
            // applied: the field is looked up as a float position at all versions.
            if (!Translate(stream, colorMap, style.ColorField(), color)) {
                return false;
            }
            style.SetLineColorIndex(color);
        }
        if (indexedPatterns) {
            std::uint32_t pattern = 0;
            if (!Translate(stream, patternMap, style.GetLinePatternIndex(), pattern)) {
                return false;
            }
            style.SetLinePatternIndex(pattern);
        }
        // The lookup comes after the translations, because the session's styles refer to session
        // indices and must be compared on the same terms.
        if (!AppendEntry(stream, styleMap, read.Count(), session->FindOrAdd(style, nullptr))) {
            return false;
        }
    }
    return true;
}

// This table exists from 5313 on, above the 5286 gate, so its colours are float positions and the
// scale is 1.
bool ReadFillPatterns(RkDeserialization& stream, const RkgArray<std::uint32_t>& colorMap,
                      RkgArray<std::uint32_t>& fillMap) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return false;
    }
    RkPatterns& session = palvex::detail::SessionPatterns();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkPattern> pattern;
        if (ReadFillPattern(stream, pattern) == 0) {
            stream.Fail(1);
            return false;
        }
        // An empty pattern keeps this value and still takes a place in the map. Skipping it would
        // shift the file indices of the patterns after it.
        std::uint32_t index = kNone;
        if (pattern) {
            // The next pattern and a solid pattern's material keep their file
            // numbering: only colours are translated here.
            if (!TranslateColors(stream, *pattern, colorMap, 1)) {
                return false;
            }
            index = session.FindOrAdd(pattern, nullptr);
        }
        if (!AppendEntry(stream, fillMap, count, index)) {
            return false;
        }
    }
    return true;
}

bool ReadCoordinateSystems(RkDeserialization& stream, RkgArray<std::uint32_t>& systemMap) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type = 0;
        // The type id is consumed here, ahead of Deserialize, and no type but the plain coordinate
        // system is accepted.
        if (stream.ReadTypeId(type) == 0) {
            return false;
        }
        if (type != kRkCoordinateSystemType) {
            stream.Fail(1);
            return false;
        }
        // The counted pointer drops its reference on the failure return as well as at the end of
        // the pass.
        RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
        if (system->Deserialize(stream) == 0) {
            return false;
        }
        // A system equal to a session entry within 1e-12 yields that entry's index, so several
        // file indices can map to one session system.
        const std::uint32_t index =
            palvex::detail::SessionCoordinateSystemIndex(system.GetPointer(), kCoordinateSystemTolerance);
        if (!AppendEntry(stream, systemMap, count, index)) {
            return false;
        }
    }
    return true;
}

// The further tables of a full read; each row's reader marks its own damage.
bool ReadFurtherTables(RkDeserializationContext& context, RkDeserialization& stream) {
    // The gates rise in stream order. A file of version 4100 has the topology, markup and
    // dimension tables but no tessellations.
    const std::uint32_t version = stream.GetVersion();
    if (version >= kTopoContextsVersion && ReadTopoItemTableList(context.TopoContexts(), stream) == 0) {
        return false;
    }
    if (version >= kMarkupFontsVersion && context.MarkupGlobals().ReadLegacy(stream) == 0) {
        return false;
    }
    if (version >= kDimensionFormatsVersion && context.DimensionParts().Read(stream) == 0) {
        return false;
    }
    if (version >= kTessellationsVersion && context.TessellationReferences().Read(stream) == 0) {
        return false;
    }
    return true;
}

}  // namespace

// Colours, line styles and coordinate systems are written at any version, the rest by gate.
// Version 5300, for example, has materials and line patterns but neither fill patterns nor
// standards. A changed gate or order must be matched in ReadLegacyGlobalsTables, since the stream
// does not mark absent tables.
void WriteLegacyGlobalsTables(RkSerializationWriteContext& context, RkSerialization& stream, bool partial) {
    // Runs before any table is written, for a partial write too.
    PrepareWriteTables(context);
    WriteGraphicsTables& tables = context.GraphicsTables();
    // A partial write uses the graphics tables as they stand; a full one fills them first, with
    // the file structure's UUID only if there is a linked context.
    if (!partial) {
        const RkUuid* const uuid =
            context.GetLinkedContext() != nullptr ? context.FileStructureRecord().GetFileStructureUuid() : nullptr;
        FillWriteGraphicsTables(tables, uuid);
    }
    // The materials and coordinate systems written here are table entries,
    // not entities of the file structure.
    const RecordFlagScope recordFlag(context);
    const std::uint32_t version = stream.GetVersion();

    // The array holds three floats per colour, so nine values give a count of 3 and passes at 0, 3
    // and 6.
    const RkgArray<float>& colors = tables.Colors().Values();
    stream.WriteUnsignedInteger(colors.size / 3);
    for (std::uint32_t i = 0; i + 3 <= colors.size; i += 3) {
        RkRgbColor(colors.data + i).Serialize(stream);
    }
    if (version >= kMaterialsVersion) {
        const RkgArray<RkgCountedPtr<RkMaterial>>& materials = tables.Materials().Entries();
        stream.WriteUnsignedInteger(materials.size);
        for (std::uint32_t i = 0; i < materials.size; ++i) {
            WriteMaterial(stream, *materials.data[i].GetPointer());
        }
    }
    if (version >= kLinePatternsVersion) {
        WriteLinePatterns(stream, tables.LinePatterns());
    }
    // Not behind a gate: at older versions WriteLineStyles changes the form of the styles instead
    // of leaving them out.
    WriteLineStyles(stream, tables);
    if (version >= kFillPatternsVersion) {
        const RkgArray<RkgCountedPtr<RkPattern>>& patterns = tables.Patterns().Entries();
        stream.WriteUnsignedInteger(patterns.size);
        for (std::uint32_t i = 0; i < patterns.size; ++i) {
            patterns.data[i].GetPointer()->WritePRC(stream);
        }
    }
    const RkgArray<RkCoordinateSystem*>& systems = context.CoordinateSystems();
    stream.WriteUnsignedInteger(systems.size);
    for (std::uint32_t i = 0; i < systems.size; ++i) {
        // The reader expects a type id before each system's data, so Serialize has to put it
        // there.
        systems.data[i]->Serialize(stream);
    }
    // These tables have no marker in the stream, so a partial write can be read back only with
    // partial set.
    if (!partial) {
        if (version >= kTopoContextsVersion) {
            WriteTopoItemTableList(context.TopoContexts(), stream);
        }
        if (version >= kMarkupFontsVersion) {
            context.MarkupGlobals().WriteLegacy(stream);
        }
        if (version >= kDimensionFormatsVersion) {
            context.DimensionParts().Write(stream);
        }
        if (version >= kTessellationsVersion) {
            context.Tessellations().Write(stream);
        }
    }
    // Outside the partial block on purpose of the format: the standards follow in a partial write
    // too, and the reader expects them there.
    if (version >= kStandardsVersion) {
        palvex::detail::WriteStandardsTable(stream, tables.Standards());
    }
}

// Returns 1 when all tables present at this version were read, else 0. Entries stored in the
// session before a failure stay there, and the maps may then be only partly filled.
std::uint32_t ReadLegacyGlobalsTables(RkDeserializationContext& context, RkDeserialization& stream, bool partial) {
    const std::uint32_t version = stream.GetVersion();
    ReadGraphicsRemap& remap = context.GraphicsRemap();
    // The colour and line-pattern maps live for this read only.
    RkgArray<std::uint32_t> colorMap;
    // Stays empty below 5286, where ReadLineStyles does not consult it.
    RkgArray<std::uint32_t> linePatternMap;
    if (!ReadColors(stream, colorMap)) {
        return PALVEX_TRACE_READ();
    }
    // Cleared before the version test, so a file without this table leaves an empty map and not
    // the one from an earlier read. The other maps in remap are handled the same way.
    remap.Materials.Clear();
    if (version >= kMaterialsVersion && !ReadMaterials(stream, colorMap, remap.Materials)) {
        return PALVEX_TRACE_READ();
    }
    if (version >= kLinePatternsVersion && !ReadLinePatterns(stream, linePatternMap)) {
        return PALVEX_TRACE_READ();
    }
    remap.LineStyles.Clear();
    // Takes the three maps built above, which is why this call cannot move up.
    if (!ReadLineStyles(stream, colorMap, remap.Materials, linePatternMap, remap.LineStyles)) {
        return PALVEX_TRACE_READ();
    }
    remap.Patterns.Clear();
    if (version >= kFillPatternsVersion && !ReadFillPatterns(stream, colorMap, remap.Patterns)) {
        return 0;
    }
    remap.CoordinateSystems.Clear();
    if (!ReadCoordinateSystems(stream, remap.CoordinateSystems)) {
        return PALVEX_TRACE_READ();
    }
    // The flag must match the one used for writing; otherwise the next bits would be taken for the
    // wrong table.
    if (!partial && !ReadFurtherTables(context, stream)) {
        return PALVEX_TRACE_READ();
    }
    remap.Standards.Clear();
    if (version >= kStandardsVersion && !palvex::detail::ReadStandardsTable(stream, remap.Standards)) {
        return PALVEX_TRACE_READ();
    }
    return 1;
}
