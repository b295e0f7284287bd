// The native record of a product definition: its items, relationships, sons
// (by position in the bound model file), features, topology references,
// markups, views, standard, drawings, tessellation and filters, each row
// gated by the stream version; and the conversions old streams need after
// their read.

#include <cstdint>

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkTypeIds.h"
#include "streaming/RkMarkupReaders.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/RkGeometricSet.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/structure/RkVisitMarks.h"
#include "model/options/RkInfoLoadFile.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "serialization/product/LegacySubFileQueries.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/items/RkItemBlockRecord.h"
#include "streaming/RkNativeObjectFactory.h"
#include "serialization/product/RkEntityKeyRecords.h"
#include "serialization/product/RkNativeOccurrences.h"
#include "serialization/product/RkNativeProduct.h"
#include "streaming/RkProductInformationRecords.h"
#include "serialization/markup/RkProductMarkupSerializationHelper.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/SubFileTable.h"
#include "serialization/graphics/RkStandardStreaming.h"
#include "serialization/markup/MarkupVersionSupport.h"
#include "model/structure/TessellateDefinitionItems.h"

namespace {

// Version gates of the rows.
constexpr std::uint32_t kFeaturesVersion = 2302;
// Both ends count. A stream of version 4190 holds the markups as a counted list of typed records;
// from 4191 the markup helper writes its own block in their place. Below 3101 there is no markup
// row.
constexpr std::uint32_t kOldMarkupsFirst = 3101;
constexpr std::uint32_t kOldMarkupsLast = 4190;
// From here up to 5121 the topology references follow the markups; from 5122 on they precede them.
// Example: 5121 reads them after the markup block, 5122 before it, and no version has both rows.
constexpr std::uint32_t kOldTopologyReferencesFirst = 3336;
constexpr std::uint32_t kTopologyReferencesVersion = 5122;
constexpr std::uint32_t kViewsVersion = 4071;
constexpr std::uint32_t kTessellationVersion = 4181;
constexpr std::uint32_t kInformationVersion = 4195;
constexpr std::uint32_t kFiltersVersion = 4203;
// From here up to 5340 the drawings are the last row, after the filters. From 5341 on they stand
// between the standard and the tessellation.
constexpr std::uint32_t kOldDrawingsFirst = 5071;
constexpr std::uint32_t kDrawingsVersion = 5341;
// Below this version links are converted on both sides: PrepareLegacyMarkupLinks before a write,
// AttachLegacyMarkupLink after a read. From it on, the preparation also asks the sub-file table
// where the content is stored.
constexpr std::uint32_t kLegacyLinksVersion = 5343;
constexpr std::uint32_t kCadIdentifierVersion = 5355;
constexpr std::uint32_t kSubFileFlagVersion = 6003;
constexpr std::uint32_t kStandardVersion = 6005;
// Item blocks of these versions go on after the flag (see ContinuesAfterItemBlocks).
constexpr std::uint32_t kItemBlocksKeepFirst = 5314;
constexpr std::uint32_t kItemBlocksKeepLast = 5339;
constexpr std::uint32_t kItemBlocksFlagFrom = 5326;
// Up to here, counted from kItemBlocksKeepFirst, the preparation goes on whatever the
// information's flag says. This matches the versions in which ContinuesAfterItemBlocks does not
// ask for the flag.
constexpr std::uint32_t kPrepareKeepLast = 5325;
constexpr std::uint32_t kPrepareEndVersion = 5340;
// The son index that version 4037 writes for a son it lost.
constexpr std::uint32_t kLostSonVersion = 4037;
constexpr std::uint32_t kLostSon = 0xFFFFFFFF;
// Flag bit 1: the content lives in the sons.
constexpr std::uint32_t kSplitFlag = 2;
// Smallest coded size of a list element.
constexpr std::uint32_t kEntryBits = 1;
// Chains of old-style links are followed this far at most.
constexpr int kMostLinks = 64;

// Records the failure in the stream and gives the caller its return value, so that `return
// Damaged(stream)` does both at once.
std::uint32_t Damaged(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

// Bit 0 of the information's flag word, which travels with it.
bool FirstValueFlag(const RkProductInformation* information) {
    // Missing information counts as a clear bit.
    return information != nullptr && (information->GetValueFlags() & 1) != 0;
}

// Whether a definition in item-block mode writes and reads on after the flag.
bool ContinuesAfterItemBlocks(std::uint32_t version, const RkProductInformation* information) {
    // Example: 5320 goes on in any case, 5330 goes on when bit 0 is set, and 5313 and 5340 stop.
    // The writer and the reader must both decide through this test, or one would expect rows the
    // other left out. The reader can ask it because the information row comes before the
    // item-block flag.
    return version >= kItemBlocksKeepFirst && version <= kItemBlocksKeepLast &&
           (version < kItemBlocksFlagFrom || FirstValueFlag(information));
}

// Counted pointers to an object nothing holds would delete it when they go:
// such an object is in no table.
bool IsHeld(const RkProductDefinition& definition) { return definition.GetReferenceCount() != 0; }

const RkSerializationFileInfo* FileInfoOf(const RkSerialization& stream) {
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    return context != nullptr ? &context->FileInfo() : nullptr;
}

// The name of the sub-file that stores the definition when that is another
// sub-file than the one being written; false otherwise (never for the
// table's main object).
bool FindLegacySubFile(const RkSerialization& stream, RkProductDefinition& definition, RkString& name) {
    // Without a write context no definition counts as stored elsewhere, so its content is written
    // in place.
    const RkSerializationFileInfo* info = FileInfoOf(stream);
    if (info == nullptr || !IsExternalProductDefinition(*info, &definition, &name)) {
        return false;
    }
    const auto* table = static_cast<const SubFileTable*>(info->LegacySubFileTable);
    // The temporary counted pointer needs a definition that something else holds. Serialize gets
    // here just for definitions that IsListed has found in the model file. The definition is
    // elsewhere when the table gives it another context than the one now writing.
    return table->FindSubFileContext(RkgCountedPtr<RkPRCAllBase>(&definition)) != table->CurrentWriteContext;
}

// Pointer identity, from the first element.
bool IsListed(RkModelFile& file, const RkProductDefinition& definition) {
    // Compares plain addresses and makes no counted pointer to the definition, so one that nothing
    // holds can be asked about too.
    const RkModelFile::DefinitionList& listed = file.ProductDefinitions();
    for (std::uint32_t i = 0; i < listed.size; ++i) {
        if (listed.data[i].GetPointer() == &definition) {
            return true;
        }
    }
    return false;
}

bool IsLegacyMainObject(const RkSerialization& stream, const RkProductDefinition& definition) {
    // Without a write context the answer is false, and Serialize then writes the true son indices
    // instead of an empty list.
    const RkSerializationFileInfo* info = FileInfoOf(stream);
    return info != nullptr && ::IsLegacyMainObject(*info, &definition);
}

// The sons that are definitions, with their positions in the model file.
void WriteSonIndices(const RkProductDefinition& definition, RkModelFile& file, RkSerialization& stream) {
    // Gathered before anything is written because the count goes first and may be smaller than the
    // number of sons. With three sons, one null and one that leads to no definition, the count is
    // 1.
    RkgArray<std::uint32_t> indices;
    const RkProductDefinition::SonList& sons = definition.Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        const RkProductDefinition* son = sons.data[i] ? RkProductDefinition::SonDefinition(*sons.data[i]) : nullptr;
        if (son != nullptr) {
            indices.Append(file.GetProductDefinitionIndex(son));
        }
    }
    stream.WriteUnsignedInteger(indices.size);
    for (std::uint32_t i = 0; i < indices.size; ++i) {
        stream.WriteUnsignedInteger(indices.data[i]);
    }
}

// The son at a position of the model file, related once: a definition that
// no relationship leads to yet gets a plain one.
void AddSonDefinition(RkProductDefinition& definition, RkProductDefinition& son) {
    // Deserialize reads the relationships before the indices, so a son usually has its
    // relationship by now and nothing is added. A second relationship to the same son would make
    // it appear twice.
    const RkProductDefinition::SonList& sons = definition.Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        if (sons.data[i] && RkProductDefinition::SonDefinition(*sons.data[i]) == &son) {
            return;
        }
    }
    definition.AddSon(RkgCountedPtr<RkProductRelationship>(
        new RkProductRelationship(RkgCountedPtr<RkStep>(&son), nullptr, nullptr)));
}

std::uint32_t ReadSonIndices(RkDeserialization& stream, RkProductDefinition& definition, RkModelFile& file) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return Damaged(stream);
    }
    // Positions are resolved at once, so the model file's list must already hold the definitions
    // when this record is read.
    RkModelFile::DefinitionList& all = file.ProductDefinitions();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t index = 0;
        if (stream.ReadUnsignedInteger(index) == 0) {
            return Damaged(stream);
        }
        if (index < all.size && all.data[index].GetPointer() != nullptr) {
            // A definition that names itself as its son damages the record.
            if (all.data[index].GetPointer() == &definition) {
                return Damaged(stream);
            }
            AddSonDefinition(definition, *all.data[index]);
        } else if (!(index == kLostSon && stream.GetVersion() == kLostSonVersion)) {
            // Index 0xFFFFFFFF is skipped in a stream of version 4037 and fails in any other. An
            // index past the list, or one whose entry is null, fails at every version.
            return Damaged(stream);
        }
    }
    return 1;
}

// Serves both places of this row; the version picks the place, and the layout is the same in each.
void WriteTopologyReferences(const RkProductDefinition::TopologyReferenceList& references, RkSerialization& stream) {
    stream.WriteUnsignedInteger(references.size);
    for (std::uint32_t i = 0; i < references.size; ++i) {
        stream.WriteTypeId(kRkReferenceOnTopoItemType);
        references.data[i]->SerializeContent(stream);
    }
}

// `old` streams wrote the type id as an UnsignedInteger, which codes alike.
std::uint32_t ReadTopologyReferences(RkDeserialization& stream, RkProductDefinition::TopologyReferenceList& out,
                                     bool old) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return Damaged(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t typeId = 0;
        const std::uint32_t read = old ? stream.ReadUnsignedInteger(typeId) : stream.ReadTypeId(typeId);
        if (read == 0 || typeId != kRkReferenceOnTopoItemType) {
            return Damaged(stream);
        }
        RkgCountedPtr<RkReferenceOnTopoItem> reference(new RkReferenceOnTopoItem());
        // Appended before it is read, so after a failure the list still ends with the partly read
        // reference. The caller gives up the whole record in that case.
        out.Append(reference);
        if (reference->Deserialize(stream) == 0) {
            return Damaged(stream);
        }
    }
    return 1;
}

// Each entry is followed without a null test, so a list handed in here must hold no null;
// WriteOldMarkups drops them first.
template <class List>
void WriteRecords(const List& list, RkSerialization& stream) {
    stream.WriteUnsignedInteger(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        list.data[i]->Serialize(stream);
    }
}

void WriteDrawings(const RkProductDefinition::DrawingList& drawings, RkSerialization& stream) {
    WriteRecords(drawings, stream);
}

// Handed to the drawing reader as a plain function. The cast holds because ReadDrawings passes the
// definition itself as the owner.
void AddDefinitionDrawing(RkPRCAllBase* owner, const RkgCountedPtr<RkDrawing>& drawing) {
    static_cast<RkProductDefinition*>(owner)->AddDrawing(drawing);
}

std::uint32_t ReadDrawings(RkDeserialization& stream, RkProductDefinition& definition) {
    return palvex::detail::ReadNativeDrawings(stream, &definition, &AddDefinitionDrawing);
}

// Same pattern for the views: Deserialize passes `this` as the owner, which makes the cast valid.
void AddDefinitionView(RkPRCAllBase* owner, const RkgCountedPtr<RkView>& view) {
    static_cast<RkProductDefinition*>(owner)->AddView(view);
}

// The collected markups whose class the version knows, counted, each with
// its record.
void WriteOldMarkups(const RkProductDefinition& definition, RkSerialization& stream) {
    RkMarkupList markups;
    definition.CollectMarkups(markups);
    // Filtered into a second list first, since the count must match the records that follow. With
    // five markups of which the version knows three, the count is 3.
    RkMarkupList written;
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        if (markups.data[i] && IsMarkupTypeInVersion(markups.data[i].GetPointer(), stream.GetVersion())) {
            written.Append(markups.data[i]);
        }
    }
    WriteRecords(written, stream);
}

std::uint32_t ReadOldMarkups(RkDeserialization& stream, RkProductDefinition& definition) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return Damaged(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkMarkup> markup;
        if (CreateMarkupFromTypeId(stream, markup) == 0) {
            return Damaged(stream);
        }
        // Markups hang on a definition through annotation entities, so each one read gets an
        // annotation item of its own.
        RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
        item->GetMarkup() = markup;
        definition.AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(item.GetPointer()));
    }
    return 1;
}

// Reads `count` records through the factory into `take`.
template <class Take>
std::uint32_t ReadFactoryList(RkDeserialization& stream, Take&& take) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return Damaged(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkgCountedObjectWithType> object;
        const std::uint32_t read = CreateObjectFromTypeId(stream, object);
        // `take` runs even when the object's read failed, so it must cope with a null or partly
        // read object. Its answer decides whether an object of the wrong class is an error: the
        // item reader refuses such an object, the feature reader passes over it.
        if (!take(object) || read == 0) {
            return Damaged(stream);
        }
    }
    return 1;
}

RkProductDefinition* FirstUnsplitUnder(RkProductDefinition& definition, palvex::detail::VisitMarkScope& marks,
                                       std::uint32_t depth) {
    // Tested before the depth and the marks, so an unsplit definition is answered wherever the
    // walk meets it, even at depth 64.
    if ((definition.Status().flags & kSplitFlag) == 0) {
        return &definition;
    }
    // The marks end the walk on a definition already visited, which covers loops and sons shared
    // by several fathers; the depth bounds the recursion. Either one closes just this branch, and
    // the search goes on with the next son.
    if (depth >= 64 || !marks.Mark(&definition, 1)) {
        return nullptr;
    }
    const RkProductDefinition::SonList& sons = definition.Sons();
    // Depth first, in son order. If a split root has a split son without sons and then an unsplit
    // son, the first branch gives null and the second son is the answer.
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        RkProductDefinition* son = sons.data[i] ? RkProductDefinition::SonDefinition(*sons.data[i]) : nullptr;
        if (son == nullptr) {
            continue;
        }
        if (RkProductDefinition* found = FirstUnsplitUnder(*son, marks, depth + 1); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// Answers this definition itself when its split bit is clear, and null when no unsplit one is
// reached. One set of marks serves the whole search.
RkProductDefinition* RkProductDefinition::FirstUnsplitDefinition() {
    palvex::detail::VisitMarkScope marks;
    return FirstUnsplitUnder(*this, marks, 0);
}

void RkProductDefinition::PrepareSerialize(RkSerializationWriteContext& context) {
    const std::uint32_t version = context.GetVersion();
    // Must come before the counted pointers to `this` made below, which would delete a definition
    // nothing else holds when they go.
    if (!IsHeld(*this)) {
        return;
    }
    // Stays null without a sub-file table, below version 5343, or when a split definition has no
    // unsplit one below it. The content is then prepared in the calling context.
    RkSerializationWriteContext* target = nullptr;
    if (const auto* table = static_cast<const SubFileTable*>(context.FileInfo().LegacySubFileTable);
        table != nullptr && version >= kLegacyLinksVersion) {
        // A split definition keeps its content in its sons, so the context is looked up for the
        // first unsplit one below it.
        RkProductDefinition* holder = (status.flags & kSplitFlag) != 0 ? FirstUnsplitDefinition() : this;
        if (holder != nullptr) {
            target = table->FindSubFileContext(RkgCountedPtr<RkPRCAllBase>(holder));
        }
    }
    const RkgCountedPtr<RkProductDefinition> self(this);
    if (version < kLegacyLinksVersion) {
        PrepareLegacyMarkupLinks(self, context);
    }
    RkSerializationWriteContext& into = target != nullptr ? *target : context;
    const UnitScopeGuard scale(&into, *this);
    // Prepared in the calling context even when the content goes to another one: Serialize writes
    // the step data and the information before it tells where the content is.
    RkStep::PrepareSerialize(context);
    if (productInformation) {
        productInformation->PrepareSerialize();
    }
    // In item-block mode the content is left out where no later row will need it. Example: 5320
    // goes on, 5330 goes on when bit 0 of the information's flags is set, 5340 stops. A change
    // here has to be weighed against ContinuesAfterItemBlocks, which decides what Serialize
    // writes.
    if (context.ItemBlockMode && (version >= kPrepareEndVersion || (!FirstValueFlag(productInformation.Get()) &&
                                                                   (version < kItemBlocksKeepFirst ||
                                                                    version > kPrepareKeepLast)))) {
        return;
    }
    // The sub-file's own context also writes this definition's step data and information, so both
    // are prepared a second time there.
    if (target != nullptr) {
        // A target exists just when the calling context is at 5343 or later, but the target has a
        // version of its own, which may still need the old links.
        if (into.GetVersion() < kLegacyLinksVersion) {
            PrepareLegacyMarkupLinks(self, into);
        }
        RkStep::PrepareSerialize(into);
        if (productInformation) {
            productInformation->PrepareSerialize();
        }
    }
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // Made anew for each item and gone before the next one, so one item's scale does not reach
        // another.
        const WriteScaleGuard guard(&into, items.data[i].GetPointer());
        items.data[i]->PrepareSerialize(into);
    }
    for (std::uint32_t i = 0; i < features.size; ++i) {
        into.PrepareFeature(features.data[i].GetPointer());
    }
    for (std::uint32_t i = 0; i < topologyReferences.size; ++i) {
        topologyReferences.data[i]->PrepareSerialize(into);
    }
    if (tessellation) {
        tessellation->PrepareSerializeTessellations(into);
    }
    RkMarkupList markups;
    CollectMarkups(markups);
    palvex::detail::PrepareNativeMarkups(markups, into);
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        sons.data[i]->PrepareSerialize(into);
    }
    for (std::uint32_t i = 0; i < views.size; ++i) {
        views.data[i]->PrepareSerialize(into);
    }
    for (std::uint32_t i = 0; i < filters.size; ++i) {
        filters.data[i]->PrepareSerialize(into);
    }
    for (std::uint32_t i = 0; i < drawings.size; ++i) {
        drawings.data[i]->PrepareSerialize(into);
    }
    if (standard) {
        standard->PrepareSerialize(into);
    }
}

void RkProductDefinition::Serialize(RkSerialization& stream) {
    auto* file = dynamic_cast<RkModelFile*>(stream.GetModelFile());
    // Sons travel as positions in the model file, so a definition outside its list writes nothing
    // at all, not even a type id.
    if (file == nullptr || !IsListed(*file, *this)) {
        return;
    }
    if (productInformation.IsNull()) {
        RaiseStrongAssert();
    }
    const std::uint32_t version = stream.GetVersion();
    stream.WriteTypeId(kRkProductDefinitionType);
    {
        // The item-block record, attached later, takes the key list's place.
        const palvex::detail::EntityKeyListScope keys(*this, stream);
        const palvex::detail::ItemBlockRecordScope blocks(*this, stream);
        // The step data and the CAD identifier must be written while both scopes are open. At the
        // closing brace they end in reverse order, the item-block record first, all before the
        // information row.
        SerializeStepData(stream);
        if (version >= kCadIdentifierVersion) {
            palvex::detail::WriteNativeCadIdentifier(*this, stream);
        }
    }
    if (version >= kInformationVersion) {
        productInformation->Serialize(stream, palvex::detail::StatusRecordOf(status));
        const bool itemBlocks = stream.IsItemBlockMode();
        stream.WriteBoolean(itemBlocks ? 1 : 0);
        // The reader repeats this test with the flag it has just read, so both sides leave the
        // record at the same place.
        if (itemBlocks && !ContinuesAfterItemBlocks(version, productInformation.Get())) {
            return;
        }
    }
    RkString subFile;
    // The answer matters from version 6003 on. Earlier streams have no row for it and carry the
    // content here even if another sub-file stores the definition.
    const bool elsewhere = FindLegacySubFile(stream, *this, subFile);
    if (version >= kSubFileFlagVersion) {
        // The flag means that the content is here: 1 when it follows, 0 when the son indices and
        // the sub-file's name stand in for it. The reader takes those two in the same order.
        stream.WriteBoolean(elsewhere ? 0 : 1);
        if (elsewhere) {
            WriteSonIndices(*this, *file, stream);
            stream.WriteString(subFile);
            return;
        }
    }
    RkSerializationWriteContext* context = stream.GetWriteContext();
    {
        const UnitScopeGuard scale(context, *this);
        if (!palvex::detail::WriteNativeItems(items, stream)) {
            return;
        }
    }
    stream.WriteUnsignedInteger(sons.size);
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        sons.data[i]->Serialize(stream);
        // Asked after each relationship, so an interrupted write ends here without the rows that
        // follow.
        if (palvex::detail::NativeWriteInterrupted(stream)) {
            return;
        }
    }
    if (IsLegacyMainObject(stream, *this)) {
        // An empty list keeps the row in place. On reading, the sons then come from the
        // relationships alone.
        stream.WriteUnsignedInteger(0);
    } else {
        WriteSonIndices(*this, *file, stream);
    }
    box.Serialize(stream);
    if (version >= kFeaturesVersion) {
        WriteRecords(features, stream);
    }
    if (version >= kTopologyReferencesVersion) {
        WriteTopologyReferences(topologyReferences, stream);
    }
    if (version >= kOldMarkupsFirst && version <= kOldMarkupsLast) {
        WriteOldMarkups(*this, stream);
    }
    if (version > kOldMarkupsLast) {
        RkProductDefinitionMarkupSerializationHelper markups(this);
        markups.Write(stream);
    }
    if (version >= kOldTopologyReferencesFirst && version < kTopologyReferencesVersion) {
        WriteTopologyReferences(topologyReferences, stream);
    }
    // From here on the rows are nested by version: each early return also drops the later rows, as
    // the reader's nested conditions do. A new row must be placed at the same point on both sides.
    if (version < kViewsVersion) {
        return;
    }
    palvex::detail::WriteNativeViews(views, stream, this);
    if (version >= kStandardVersion) {
        stream.WriteBoolean(standard ? 1 : 0);
        if (standard) {
            standard->Serialize(stream);
        }
    }
    if (version >= kDrawingsVersion) {
        WriteDrawings(drawings, stream);
    }
    if (version < kTessellationVersion) {
        return;
    }
    palvex::detail::WriteNativeProductTessellation(tessellation.Get(), stream);
    if (version < kFiltersVersion) {
        return;
    }
    stream.WriteUnsignedInteger(filters.size);
    for (std::uint32_t i = 0; i < filters.size; ++i) {
        filters.data[i]->Serialize(stream);
    }
    // Reached by all the versions it concerns, since 5071 lies above the limits of the early
    // returns before it. Example: 5200 writes its drawings here, after the filters.
    if (version >= kOldDrawingsFirst && version < kDrawingsVersion) {
        WriteDrawings(drawings, stream);
    }
}

// Reads the rows in the order Serialize writes them. The type id at the head of the record is not
// read here, so the caller must already have consumed it.
std::uint32_t RkProductDefinition::Deserialize(RkDeserialization& stream) {
    auto* file = dynamic_cast<RkModelFile*>(stream.GetModelFile());
    if (file == nullptr || RkStep::Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    if (version >= kCadIdentifierVersion && !palvex::detail::ReadNativeCadIdentifier(*this, stream)) {
        return Damaged(stream);
    }
    std::uint32_t flag = 0;
    if (version >= kInformationVersion) {
        if (palvex::detail::ReadNativeProductInformation(stream, productInformation, status) == 0) {
            return 0;
        }
        if (stream.ReadBoolean(flag) == 0) {
            return Damaged(stream);
        }
        // The record is complete at this point. This return and the one for content stored
        // elsewhere both leave without FinishRead.
        if (flag != 0 && !ContinuesAfterItemBlocks(version, productInformation.Get())) {
            return 1;
        }
    }
    if (version >= kSubFileFlagVersion) {
        if (stream.ReadBoolean(flag) == 0) {
            return Damaged(stream);
        }
        if (flag == 0) {
            RkString name;
            if (ReadSonIndices(stream, *this, *file) == 0 || stream.ReadString(name) == 0) {
                return Damaged(stream);
            }
            // Stays null without a read context, which then counts as a sub-file that was not
            // found.
            RkgCountedPtr<RkPRCAllBase> named;
            if (RkDeserializationContext* context = stream.GetReadContext(); context != nullptr) {
                context->SubFiles().GetObjectByName(named, name.GetText());
            }
            // A name that leads back to this very definition is treated like one that leads
            // nowhere, since there is no other content to take over.
            if (auto* source = dynamic_cast<RkProductDefinition*>(named.GetPointer());
                source != nullptr && source != this) {
                TakeOverContent(*source);
                // The table entry is switched to this definition, so that the name now leads to
                // it. The new counted pointer needs a definition that is held already. The read
                // context exists here, because `named` could not have been filled without it.
                if (IsHeld(*this)) {
                    stream.GetReadContext()->SubFiles().SetEntryObject(named, RkgCountedPtr<RkPRCAllBase>(this));
                }
            } else if (status.status != RkProductStatus::kUnknown) {
                // A sub-file that cannot be found is no damage to the stream: the record still
                // succeeds and just the load status tells of it. An unknown status is left as it
                // was.
                SetLoadStatus(RkProductStatus::kError);
            }
            return 1;
        }
    }
    if (ReadFactoryList(stream, [&](const RkgCountedPtr<RkgCountedObjectWithType>& object) {
            auto* item = dynamic_cast<RkRepresentationItem*>(object.GetPointer());
            if (item == nullptr) {
                return false;
            }
            // An item listed twice is kept once, so there may be fewer items than the count in the
            // stream. The statistics count it each time.
            items.AppendUnique(RkgCountedPtr<RkRepresentationItem>(item));
            CountReadEntityForStatistics(stream, item, 0);
            return true;
        }) == 0) {
        return 0;
    }
    if (palvex::detail::ReadNativeRecords<RkProductRelationship>(
            stream, kRkProductRelationshipType, [&](const RkgCountedPtr<RkProductRelationship>& relationship) {
                // A relationship that leads back to its own definition fails the record. One that
                // leads to no definition, or is already among the sons, is read and left out
                // without an error.
                if (SonDefinition(*relationship) == this) {
                    return false;
                }
                if (sons.Find(relationship) < 0 && SonDefinition(*relationship) != nullptr) {
                    AddSon(relationship);
                }
                return true;
            }) == 0) {
        return 0;
    }
    std::uint32_t count = 0;
    // Must follow the relationships: AddSonDefinition then finds the sons they lead to and adds
    // plain relationships just for the rest.
    if (ReadSonIndices(stream, *this, *file) == 0 || box.Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    if (version >= kFeaturesVersion && ReadFactoryList(stream, [&](const RkgCountedPtr<RkgCountedObjectWithType>& o) {
            if (auto* feature = dynamic_cast<RkFeature*>(o.GetPointer());
                feature != nullptr && feature->IsOfType(kRkFeatureType)) {
                features.AppendUnique(RkgCountedPtr<RkFeature>(feature));
            }
            return true;
        }) == 0) {
        return 0;
    }
    // These streams have no markup row; their markups are found as cyclic fathers of the items,
    // which must therefore be read by now.
    if (version < kOldMarkupsFirst) {
        ConvertLegacyMarkupFathers();
    }
    if (version >= kTopologyReferencesVersion && ReadTopologyReferences(stream, topologyReferences, false) == 0) {
        return 0;
    }
    if (version >= kOldMarkupsFirst && version <= kOldMarkupsLast && ReadOldMarkups(stream, *this) == 0) {
        return 0;
    }
    if (version > kOldMarkupsLast) {
        // A markup block that fails leaves the stream where no later row
        // starts: the record fails with it.
        RkProductDefinitionMarkupSerializationHelper markups(this);
        if (markups.Read(stream) == 0) {
            return Damaged(stream);
        }
        // Concerns versions 4191 to 5342. The sons must already be in place, because each link is
        // matched against the relationships of its definition.
        if (version < kLegacyLinksVersion) {
            RkMarkupList collected;
            CollectMarkups(collected);
            for (std::uint32_t i = 0; i < collected.size; ++i) {
                RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> links;
                CopyOldMarkupLinkedItems(collected.data[i].GetPointer(), links);
                for (std::uint32_t l = 0; l < links.size; ++l) {
                    AttachLegacyMarkupLink(*links.data[l], *this);
                }
            }
        }
    }
    if (version >= kOldTopologyReferencesFirst && version < kTopologyReferencesVersion &&
        ReadTopologyReferences(stream, topologyReferences, true) == 0) {
        return 0;
    }
    if (version >= kViewsVersion) {
        if (palvex::detail::ReadNativeViews(stream, this, &AddDefinitionView) == 0) {
            return 0;
        }
        if (version >= kStandardVersion) {
            if (stream.ReadBoolean(flag) == 0) {
                return Damaged(stream);
            }
            RkgCountedPtr<RkNorme> norm;
            if (flag != 0 && CreateStandardFromTypeId(stream, norm) == 0) {
                return Damaged(stream);
            }
            // With flag 0 `norm` is null, so this also clears a standard set earlier.
            standard = norm;
        }
        if (version >= kDrawingsVersion && ReadDrawings(stream, *this) == 0) {
            return 0;
        }
        if (version >= kTessellationVersion) {
            if (palvex::detail::ReadNativeProductTessellation(stream, tessellation) == 0) {
                return 0;
            }
            // Works on the items read above, so it cannot move ahead of them.
            if (tessellation) {
                TessellateProductDefinitionItems(*tessellation, *this, 0);
            }
            if (version >= kFiltersVersion) {
                if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
                    return Damaged(stream);
                }
                for (std::uint32_t i = 0; i < count; ++i) {
                    RkgCountedPtr<RkFilter> filter(new RkFilter());
                    filters.Append(filter);
                    if (filter->Deserialize(stream) == 0) {
                        return Damaged(stream);
                    }
                }
                if (version >= kOldDrawingsFirst && version < kDrawingsVersion && ReadDrawings(stream, *this) == 0) {
                    return 0;
                }
            }
        }
    }
    // Runs last, when all rows are in place, and just when the load request brings read
    // parameters.
    if (const RkInfoLoadFile* request = stream.GetStatusRecord();
        request != nullptr && request->ReadParameters != nullptr) {
        FinishRead(*request->ReadParameters);
    }
    return 1;
}

void RkProductDefinition::ConvertLegacyMarkupFathers() {
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (items.data[i]) {
            ConvertItemMarkupFathers(*this, *items.data[i]);
        }
    }
}

namespace {

void ConvertItemFathersAt(RkProductDefinition& definition, RkRepresentationItem& item, std::uint32_t depth) {
    if (const RkArrayOfCyclicReferenceFathers* fathers = CyclicReferenceFathers(&item); fathers != nullptr) {
        for (std::uint32_t i = 0; i < fathers->GetCount(); ++i) {
            auto* markup = dynamic_cast<RkMarkup*>(fathers->GetFather(i));
            // The object must pass both the C++ cast and the type id test; other fathers are left
            // alone.
            if (markup == nullptr || !markup->IsOfType(kRkMarkupType)) {
                continue;
            }
            RkgCountedPtr<RkAnnotationItem> wrapped(new RkAnnotationItem());
            wrapped->GetMarkup() = RkgCountedPtr<RkMarkup>(markup);
            definition.AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(wrapped.GetPointer()));
        }
    }
    auto* set = dynamic_cast<RkGeometricSet*>(&item);
    // The depth limit ends the recursion for sets that contain one another. At depth 64 the set's
    // own fathers have still been converted, but its members are not visited.
    if (set == nullptr || !item.IsOfType(kRkGeometricSetType) || depth >= 64) {
        return;
    }
    const RkGeometricSet::MemberList* lists[] = {&set->Points(), &set->Curves(), &set->Surfaces(), &set->Entities()};
    for (const RkGeometricSet::MemberList* list : lists) {
        for (std::uint32_t i = 0; i < list->size; ++i) {
            if (list->data[i] && list->data[i]->IsOfType(kRkRepresentationItemType)) {
                ConvertItemFathersAt(definition, *list->data[i], depth + 1);
            }
        }
    }
}

}  // namespace

void RkProductDefinition::ConvertItemMarkupFathers(RkProductDefinition& definition, RkRepresentationItem& item) {
    ConvertItemFathersAt(definition, item, 0);
}

void RkProductDefinition::AttachLegacyMarkupLink(RkLinkedItem& item, RkProductDefinition& definition) {
    RkLinkedItem* link = &item;
    RkProductDefinition* owner = &definition;
    // Each step goes one definition down. Say the first link targets A's relationship to B and its
    // linked entity is a second link, which targets B's relationship to C and has a third. The
    // first relationship then gets the second link, and the second relationship gets the third.
    // The third has no next link, so the walk ends. The step limit stops a chain that closes on
    // itself.
    for (int step = 0; step < kMostLinks && link != nullptr && owner != nullptr; ++step) {
        auto* relationship = dynamic_cast<RkProductRelationship*>(link->GetTarget());
        auto* next = dynamic_cast<RkLinkedItem*>(link->GetLinkedEntity());
        // The chain ends quietly when the target is no relationship, when there is no next link,
        // or when the relationship does not belong to the definition reached so far.
        if (relationship == nullptr || next == nullptr ||
            owner->Sons().Find(RkgCountedPtr<RkProductRelationship>(relationship)) < 0) {
            return;
        }
        relationship->AddLinkedItem(RkgCountedPtr<RkLinkedItem>(next));
        owner = SonDefinition(*relationship);
        // Deserialize adds just relationships that lead to a definition, so a son read from a
        // stream has one here.
        if (owner == nullptr) {
            RaiseStrongAssert();
        }
        link = next;
    }
}
