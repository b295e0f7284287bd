// The globals tables read back: graphics are not kept per file but merged
// into the session's tables, an equal entry reused; the read context keeps,
// per table, the session index of each file index, which the entity readers
// of the later sections translate through.

#include "serialization/graphics/RkGlobalsSection.h"

#include <memory>
#include <string>
#include <utility>

#include "base/RkPRCBaseDataList.h"
#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCoordinateSystemEntries.h"
#include "model/RkFileStructure.h"
#include "model/options/RkInfoLoadFile.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"
#include "serialization/items/RkPrcItems.h"
#include "model/options/RkReadPrcParameters.h"
#include "serialization/graphics/RkStandardStreaming.h"
#include "serialization/graphics/RkFillPatternStreaming.h"
#include "serialization/graphics/RkMaterialStreaming.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/styles/RkPatterns.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkPictures.h"
#include "visual/RkRgbColors.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinition.h"
#include "visual/materials/RkTextureDefinitions.h"
#include "visual/drawing/RkSolidPattern.h"

namespace {

using palvex::detail::FailPrcRead;

// Marks a file entry without a session counterpart. It is also the none value of the indices the
// entries carry, so Translate passes none through unchanged.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kPictureCode = 703;
constexpr std::uint32_t kTextureDefinitionCode = 712;
constexpr std::uint32_t kLinePatternCode = 721;
constexpr std::uint32_t kLineStyleCode = 701;
constexpr std::uint32_t kTextureApplicationCode = 711;
constexpr std::uint32_t kSolidPatternCode = 725;
// The reader type whose parameters may be cast to RkReadPrcParameters.
constexpr std::uint32_t kPrcReaderType = 24;
// Three entries per colour must stay countable in 32 bits.
constexpr std::uint32_t kMostColours = 1431655765;
constexpr double kCoordinateSystemTolerance = 1e-12;

// Every count of the tables is checked against what the section holds
// before anything is sized by it: each entry takes at least one bit.
bool ReadCount(RkDeserialization& stream, std::uint32_t& count) {
    // At one bit per entry this is only a lower bound, but it keeps a damaged count from sizing an
    // array far beyond what the input could hold.
    return stream.ReadUnsignedInteger(count) != 0 && palvex::detail::CountFits(*stream.GetInput(), count, 1);
}

// Every slot starts as none, so the table readers can simply move on past an entry they do not
// store, and the later entries keep their file positions.
void Fill(RkgArray<std::uint32_t>& array, std::uint32_t count) {
    array.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        array.Append(kNone);
    }
}

std::uint32_t Translate(const RkgArray<std::uint32_t>& array, std::uint32_t index) {
    // An index past the table quietly becomes none: in a table of 6, index 7 gives kNone. Callers
    // that must report such an index as an error check it before they translate.
    return index < array.size ? array.data[index] : kNone;
}

// The colour indices an entry reports, translated and set back.
template <class Entry>
void TranslateColours(Entry& entry, const RkgArray<std::uint32_t>& colours) {
    RkgArray<std::uint32_t> old;
    entry.GetColorIndices(old);
    if (old.size == 0) {
        return;
    }
    // The two lists run in parallel: translated[i] replaces old[i]. Both are complete before the
    // entry is changed, so the entry gets its whole mapping in one call and not index by index.
    RkgArray<std::uint32_t> translated;
    for (std::uint32_t i = 0; i < old.size; ++i) {
        translated.Append(Translate(colours, old.data[i]));
    }
    entry.UpdateColorIndices(old, translated);
}

// Reads past an entity of a code the table does not hold: it translates to
// none and the read goes on.
bool SkipEntity(RkDeserialization& stream, std::uint32_t type) {
    return palvex::detail::SkipPrcEntity(stream, type) != 0;
}

bool ReadTessellationParameters(RkDeserializationContext& context, RkDeserialization& stream) {
    double ratio = 0.0;
    double angle = 0.0;
    // Both values are read before either is stored, so a failed read leaves the parameters
    // untouched.
    if (stream.ReadDouble(ratio) == 0 || stream.ReadDouble(angle) == 0) {
        return false;
    }
    const RkInfoLoadFile* status = stream.GetStatusRecord();
    // The reader type is tested before the cast, because the status record holds its parameters
    // under a more general type. The caller's parameters are overwritten only if Flag2 is set,
    // while the file structure's own parameters below take the file's values regardless.
    if (status != nullptr && status->ReadParameters != nullptr &&
        status->ReadParameters->GetReaderType() == kPrcReaderType &&
        static_cast<const RkReadPrcParameters*>(status->ReadParameters)->Flag2 != 0) {
        status->ReadParameters->Tessellation.SizeToChordRatio = ratio;
        status->ReadParameters->Tessellation.Angle = angle;
    }
    if (RkFileStructure* structure = context.FileStructureRecord().FileStructure(); structure != nullptr) {
        RkGraphicParameters& parameters = structure->GetFileStructureGlobals()->TessellationParameters();
        parameters.SizeToChordRatio = ratio;
        parameters.Angle = angle;
    }
    return true;
}

bool ReadColours(RkDeserialization& stream, ReadGraphicsRemap& remap) {
    std::uint32_t count = 0;
    // The limit is the largest count whose triple still fits: 3 * 1431655765 is 4294967295. The
    // second fit check asks for three bits per colour, since each one holds three components.
    if (!ReadCount(stream, count) || count > kMostColours ||
        !palvex::detail::CountFits(*stream.GetInput(), count, 3)) {
        return false;
    }
    // Colour indices count components, not colours, so colour i sits at position 3 * i: the third
    // colour has index 6. The two positions after each colour stay none.
    Fill(remap.Colors, 3 * count);
    RkRgbColors& session = palvex::detail::SessionColors();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkRgbColor colour;
        if (colour.Deserialize(stream) == 0) {
            return false;
        }
        // Kept apart from a near colour: the file's doubles are written back.
        remap.Colors.data[3 * i] = session.StoreExactColor(colour.red, colour.green, colour.blue);
    }
    return true;
}

// A counted list of entities of one code: `read` reads one (after its code)
// and answers its session index in `out`; an entity of another code is read
// past and translates to none.
template <class Read>
bool ReadCodedList(RkDeserialization& stream, RkgArray<std::uint32_t>& translation, std::uint32_t code, Read read) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, count)) {
        return false;
    }
    Fill(translation, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type = 0;
        if (stream.ReadUnsignedInteger(type) == 0) {
            return false;
        }
        // An entity of another code uses up its position. With three entries of which the second
        // is foreign, the result could be 5, none, 9, and index 2 still names the third entry.
        if (type != code) {
            if (!SkipEntity(stream, type)) {
                return false;
            }
            continue;
        }
        // The callback writes its session index straight into the slot. Entries stored before a
        // later one fails stay in the session table; nothing here takes them back.
        if (!read(translation.data[i])) {
            return false;
        }
    }
    return true;
}

bool ReadPictures(RkDeserialization& stream, ReadGraphicsRemap& remap, const RkUuid* uuid) {
    return ReadCodedList(stream, remap.Pictures, kPictureCode, [&](std::uint32_t& out) {
        // Owned before it reads, so a failed read frees the picture, and only a completely read
        // one reaches the session table.
        RkgCountedPtr<RkPicture> picture(new RkPicture());
        if (picture->ReadPRC(stream) == 0) {
            return false;
        }
        out = palvex::detail::SessionPictures().StorePicture(picture, uuid);
        return true;
    });
}

bool ReadTextureDefinitions(RkDeserialization& stream, ReadGraphicsRemap& remap, const RkUuid* uuid) {
    return ReadCodedList(stream, remap.TextureDefinitions, kTextureDefinitionCode, [&](std::uint32_t& out) {
        RkgCountedPtr<RkTextureDefinition> definition(new RkTextureDefinition());
        // The type code is already consumed by ReadCodedList, so the definition reads on from its
        // content.
        if (definition->ReadPRC(stream) == 0) {
            return false;
        }
        out = palvex::detail::SessionTextureDefinitions().StoreTextureDefinition(definition, uuid);
        return true;
    });
}

// A texture application held back until its next application has a session index. The position is
// its file index, where that session index goes once the material is stored.
struct WaitingApplication {
    std::uint32_t position;
    RkgCountedPtr<RkMaterial> material;
};

// A texture application is stored once the material its next-texture index
// names is, rounds repeated while one is stored: a chain in any file order
// is stored whole, and a cycle never.
void StoreTextureApplications(RkgArray<WaitingApplication>& waiting, ReadGraphicsRemap& remap,
                              const RkUuid* uuid) {
    RkMaterials& session = palvex::detail::SessionMaterials();
    // Each further round needs at least one application stored in the round before, so the loop
    // ends. If entry 0 names entry 1 and entry 1 names none, round one stores 1, round two stores
    // 0 and round three finds nothing left.
    for (bool stored = true; stored;) {
        stored = false;
        for (std::uint32_t i = 0; i < waiting.size; ++i) {
            WaitingApplication& entry = waiting.data[i];
            // An empty pointer marks an application stored in an earlier round.
            if (!entry.material) {
                continue;
            }
            auto& application = static_cast<RkTextureApplication&>(*entry.material.GetPointer());
            const std::uint32_t next = application.GetNextTextureApplicationIndex();
            // The next application has no session index yet, either because it is still waiting or
            // because it will never get one. In the second case this application is never stored
            // and its own slot stays none.
            if (next != kNone && Translate(remap.Materials, next) == kNone) {
                continue;
            }
            if (next != kNone) {
                // Done before StoreMaterial, so that what goes into the session table carries
                // session indices. The index must be translated once only, which the emptied
                // pointer ensures.
                application.SetNextTextureApplicationIndex(Translate(remap.Materials, next));
            }
            if (const std::uint32_t generic = application.GetMaterialGenericIndex(); generic != kNone) {
                // Needs no waiting: materials that are not texture applications were stored while
                // the table was read. A generic material that was passed over turns into none.
                application.SetMaterialGenericIndex(Translate(remap.Materials, generic));
            }
            remap.Materials.data[entry.position] = session.StoreMaterial(entry.material, false, uuid);
            entry.material.Release();
            stored = true;
        }
    }
}

bool ReadMaterials(RkDeserialization& stream, ReadGraphicsRemap& remap, const RkUuid* uuid) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, count)) {
        return false;
    }
    Fill(remap.Materials, count);
    RkgArray<WaitingApplication> waiting;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkMaterial> material;
        if (ReadPRCMaterial(stream, material) == 0) {
            return false;
        }
        // The entity was passed over. Its slot stays none and the following materials keep their
        // indices.
        if (!material) {
            continue;
        }
        // Set aside, since an application may name a material further down the table whose session
        // index is not known yet.
        if (material->IsOfType(kRkTextureApplicationType)) {
            waiting.Append(WaitingApplication{i, material});
            continue;
        }
        // Colours are translated before the material is stored, so the session compares and keeps
        // session colour indices, not those of the file.
        TranslateColours(*material, remap.Colors);
        remap.Materials.data[i] = palvex::detail::SessionMaterials().StoreMaterial(material, false, uuid);
    }
    // An application's generic material and next application are materials
    // of the same table: one past it names nothing.
    for (std::uint32_t i = 0; i < waiting.size; ++i) {
        const auto& application = static_cast<const RkTextureApplication&>(*waiting.data[i].material);
        for (const auto& [index, what] :
             {std::pair<std::uint32_t, const char*>{application.GetMaterialGenericIndex(), "generic material"},
              std::pair<std::uint32_t, const char*>{application.GetNextTextureApplicationIndex(),
                                                    "next application"}}) {
            // Translate would turn such an index into none without a word, so the check comes
            // before any application is stored. With 4 materials the valid indices are 0 to 3, and
            // 4 fails the read.
            if (index != kNone && index >= count) {
                palvex::detail::FailDanglingIndex(stream, kTextureApplicationCode,
                                                  std::string("the texture application's ") + what + " index (" +
                                                      std::to_string(index) + ") names none of the " +
                                                      std::to_string(count) + " materials");
                return false;
            }
        }
    }
    StoreTextureApplications(waiting, remap, uuid);
    // Marked here and not by the caller, and only after the waiting applications have their
    // session indices as well.
    remap.MarkRead(ReadGraphicsRemap::kMaterialsRead);
    return true;
}

bool ReadLinePatterns(RkDeserialization& stream, RkgArray<std::uint32_t>& local, const RkUuid* uuid) {
    // The translation goes into the caller's local array and not into the remap, because the line
    // styles read next are its only users here.
    return ReadCodedList(stream, local, kLinePatternCode, [&](std::uint32_t& out) {
        RkLinePattern pattern;
        if (pattern.ReadPRC(stream) == 0) {
            return false;
        }
        out = RkLinePattern::StorePattern(palvex::detail::SessionLinePatterns(), pattern, uuid);
        return true;
    });
}

void TranslateStyle(RkCategory1LineStyle& style, const ReadGraphicsRemap& remap,
                    const RkgArray<std::uint32_t>& linePatterns) {
    if (style.IsLineMaterial()) {
        const std::uint32_t material = style.GetLineMaterialIndex();
        // A material index past the table turns the style into a coloured one without a colour. An
        // index inside the table is replaced by its session index, which may itself be none.
        if (material < remap.Materials.size) {
            style.SetLineMaterialIndex(remap.Materials.data[material]);
        } else {
            style.SetLineColorIndex(kNone);
        }
    } else if (style.ColorField() != kNone) {
        style.SetLineColorIndex(Translate(remap.Colors, style.ColorField()));
    }
    // A picture style names a fill pattern, and fill patterns are read after the line styles. Its
    // index is left as the file gave it, for TranslatePictureStyles to resolve.
    if (!style.IsVPicture()) {
        const std::uint32_t pattern = Translate(linePatterns, style.GetLinePatternIndex());
        const bool valid = pattern != kNone && pattern < palvex::detail::SessionLinePatterns().Count();
        // A style falls back to session line pattern 0 when its own was passed over or lies
        // outside the table; it is never left with none.
        style.SetLinePatternIndex(valid ? pattern : 0);
    }
}

bool ReadLineStyles(RkDeserialization& stream, ReadGraphicsRemap& remap, const RkgArray<std::uint32_t>& linePatterns,
                    const RkUuid* uuid, RkgArray<std::uint32_t>& pictureStyles) {
    // The file's styles are read into a table of their own, so a failed read adds none of them to
    // the session.
    auto table = std::make_unique<RkCategory1LineStyles>();
    if (table->ReadPRC(stream) == 0) {
        return false;
    }
    RkCategory1LineStyles* session = palvex::detail::SessionLineStylesForUpdate();
    if (session == nullptr) {
        return false;
    }
    Fill(remap.LineStyles, table->Count());
    for (std::uint32_t i = 0; i < table->Count(); ++i) {
        // Works on a copy, translated before FindOrAdd so that it is compared with the session's
        // styles by session indices.
        RkCategory1LineStyle style(table->Styles().data[i]);
        TranslateStyle(style, remap, linePatterns);
        const std::uint16_t index = session->FindOrAdd(style, uuid);
        // The session answers in 16 bits and has its own value for no style, so that value is
        // mapped to the 32-bit none. Plain widening would make it look like a real index.
        remap.LineStyles.data[i] = index == RkCategory1LineStyles::kNoStyle ? kNone : index;
        if (style.IsVPicture()) {
            // Two entries per picture style: file style 4 with picture index 2 appends 4, then 2.
            // TranslatePictureStyles walks the array in steps of two and depends on this order.
            pictureStyles.Append(i);
            pictureStyles.Append(style.GetVPictureIndex());
        }
    }
    return true;
}

bool ReadFillPatterns(RkDeserialization& stream, ReadGraphicsRemap& remap, const RkUuid* uuid) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, count)) {
        return false;
    }
    Fill(remap.Patterns, count);
    RkPatterns& session = palvex::detail::SessionPatterns();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkPattern> pattern;
        if (ReadFillPattern(stream, pattern) == 0) {
            // ReadFillPattern may return 0 after an allocation failure or a damaged entity; either
            // way the stream is told of the failure before the table is given up.
            stream.Fail(kRkgInputDamaged);
            return false;
        }
        // An entity of another code gives success without a pattern, so its slot stays none.
        if (!pattern) {
            continue;
        }
        // Has to come before FindOrAdd, which should see the pattern with session colours.
        TranslateColours(*pattern, remap.Colors);
        if (pattern->IsOfType(kRkSolidPatternType)) {
            auto& solid = static_cast<RkSolidPattern&>(*pattern.GetPointer());
            if (solid.IsMaterial()) {
                const std::uint32_t material = solid.GetMaterialIndex();
                // None is allowed and handled below; any other index must name one of the file's
                // materials. With 3 materials, index 3 already fails the read.
                if (material != kNone && material >= remap.Materials.size) {
                    palvex::detail::FailDanglingIndex(stream, kSolidPatternCode,
                                                      "the solid pattern's material index (" +
                                                          std::to_string(material) + ") names none of the " +
                                                          std::to_string(remap.Materials.size) + " materials");
                    return false;
                }
                if (material < remap.Materials.size) {
                    solid.SetMaterialIndex(remap.Materials.data[material]);
                } else {
                    // Reached only for a material index of none: the pattern becomes a colour
                    // pattern without a colour.
                    solid.SetColorIndex(kNone);
                }
            }
        }
        remap.Patterns.data[i] = session.FindOrAdd(pattern, uuid);
    }
    // Chained patterns name each other by file index.
    for (std::uint32_t i = 0; i < remap.Patterns.size; ++i) {
        if (remap.Patterns.data[i] == kNone) {
            continue;
        }
        RkgCountedPtr<RkPattern> stored;
        session.GetPattern(static_cast<std::int32_t>(remap.Patterns.data[i]), stored);
        if (stored && stored->GetNextPatternIndex() != kNone) {
            const auto next = static_cast<std::int32_t>(stored->GetNextPatternIndex());
            stored->SetNextPatternIndex(remap.GetReadPatternIndex(next));
        }
    }
    return true;
}

// Line styles drawn with a picture pattern name a fill pattern, known only
// now: (file style, picture index) pairs. One past the fill patterns names
// nothing: false, the read failed.
bool TranslatePictureStyles(RkDeserialization& stream, const RkgArray<std::uint32_t>& pictureStyles,
                            const ReadGraphicsRemap& remap) {
    RkCategory1LineStyles* session = palvex::detail::SessionLineStylesForUpdate();
    const RkPatterns& patterns = palvex::detail::SessionPatterns();
    for (std::uint32_t i = 0; i + 1 < pictureStyles.size; i += 2) {
        // Compared with the number of file entries, passed-over ones included, because the index
        // is still a file index. The message adds 1 to show the value as the stream holds it:
        // index 5 is reported as 6.
        if (pictureStyles.data[i + 1] >= remap.Patterns.size) {
            palvex::detail::FailDanglingIndex(stream, kLineStyleCode,
                                              "the line style's picture pattern index (biased " +
                                                  std::to_string(pictureStyles.data[i + 1] + 1) +
                                                  ") names none of the " + std::to_string(remap.Patterns.size) +
                                                  " fill patterns");
            return false;
        }
        // The first of the pair is a position in the file's table and goes through the remap to
        // reach the session style that has to be updated.
        const std::uint32_t style = remap.LineStyles.data[pictureStyles.data[i]];
        // A style that got no session index has nothing to update, so the pair is skipped and the
        // read goes on.
        if (session == nullptr || style == kNone || style >= session->Count()) {
            continue;
        }
        const std::uint32_t pattern = Translate(remap.Patterns, pictureStyles.data[i + 1]);
        // The fill pattern may exist in the file and still have no session index, if its entity
        // was passed over. The style then falls back to pattern 0.
        const bool valid = pattern != kNone && patterns.IsValidIndex(static_cast<std::int32_t>(pattern));
        session->StyleAt(style).SetVPictureIndex(valid ? pattern : 0);
    }
    return true;
}

bool ReadCoordinateSystems(RkDeserialization& stream, ReadGraphicsRemap& remap) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, count)) {
        return false;
    }
    Fill(remap.CoordinateSystems, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkRepresentationItem> item;
        if (ReadPrcRepresentationItem(stream, item) == 0) {
            return false;
        }
        // The list may hold other representation items, or none at all for an entry. Those are
        // read so that the stream advances, but their slots stay none.
        if (item && item->IsOfType(kRkCoordinateSystemType)) {
            remap.CoordinateSystems.data[i] = palvex::detail::SessionCoordinateSystemIndex(
                static_cast<RkCoordinateSystem*>(item.GetPointer()), kCoordinateSystemTolerance);
        }
    }
    return true;
}

}  // namespace

// The tables follow each other without any directory, so the order of the calls is the format: a
// table read too early, late or twice would misread all that follows. It also serves translation,
// since materials need the colours, line styles need materials and line patterns, and picture
// styles need the fill patterns.
std::uint32_t ReadGlobalsContent(RkDeserializationContext& context, RkDeserialization& stream, bool withoutFonts) {
    if (stream.GetInput() == nullptr) {
        // ReadCount dereferences the input without a check of its own, so a stream without one is
        // turned away here.
        return FailPrcRead(stream);
    }
    RkFileStructureContext& record = context.FileStructureRecord();
    // The stored entries are tied to the file structure's identifier only when there is a linked
    // context and a file structure to ask; otherwise the stores receive null.
    const RkUuid* uuid =
        context.GetLinkedContext() != nullptr && record.FileStructure() != nullptr ? record.GetFileStructureUuid()
                                                                                   : nullptr;
    // A named object, so its scope lasts until the function returns, through every table and on
    // each early exit. An unnamed temporary would end on this line.
    const RkBaseDataReadScope records;
    ReadGraphicsRemap& remap = context.GraphicsRemap();
    RkgArray<std::uint32_t> linePatterns;
    RkgArray<std::uint32_t> pictureStyles;
    // Each table counts as read once whole: the indices of the later ones
    // (and of the later sections) into it must name its entries.
    const auto read = [&remap](bool whole, ReadGraphicsRemap::Table table) {
        if (whole) {
            remap.MarkRead(table);
        }
        return whole;
    };
    // The chain stops at the first failure, so no table is read from a position a failed one left
    // behind. ReadMaterials is not wrapped in the helper because it marks its own table.
    if (!ReadTessellationParameters(context, stream) ||
        (!withoutFonts && context.MarkupGlobals().ReadFontFamilies(stream) == 0) ||
        !read(ReadColours(stream, remap), ReadGraphicsRemap::kColoursRead) ||
        !read(ReadPictures(stream, remap, uuid), ReadGraphicsRemap::kPicturesRead) ||
        !read(ReadTextureDefinitions(stream, remap, uuid), ReadGraphicsRemap::kTextureDefinitionsRead) ||
        !ReadMaterials(stream, remap, uuid) || !ReadLinePatterns(stream, linePatterns, uuid)) {
        return FailPrcRead(stream);
    }
    // The line pattern translation is local and gone after this function, so its size is kept in
    // the remap. The table is marked before the line styles are read, as they refer to it.
    remap.LinePatternCount = linePatterns.size;
    remap.MarkRead(ReadGraphicsRemap::kLinePatternsRead);
    if (!read(ReadLineStyles(stream, remap, linePatterns, uuid, pictureStyles), ReadGraphicsRemap::kLineStylesRead) ||
        !ReadFillPatterns(stream, remap, uuid) || !TranslatePictureStyles(stream, pictureStyles, remap)) {
        return FailPrcRead(stream);
    }
    if (!ReadCoordinateSystems(stream, remap)) {
        return FailPrcRead(stream);
    }
    // These closing parts are read only without a linked context. Omitting fonts also omits the
    // markup and dimension parts, but the standards table is read in both cases.
    if (context.GetLinkedContext() == nullptr) {
        if (!withoutFonts &&
            (context.MarkupGlobals().ReadV6300(stream) == 0 || context.DimensionParts().Read(stream) == 0)) {
            return FailPrcRead(stream);
        }
        if (!palvex::detail::ReadStandardsTable(stream, remap.Standards)) {
            return FailPrcRead(stream);
        }
    }
    return 1;
}
