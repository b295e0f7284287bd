// The native form of feature tree nodes. Inside a table that has items to
// name (from 3051) a feature is written once and named by index afterwards,
// its parameters carry their headers and its references name the owner's
// items by position; elsewhere a feature is written in the older,
// self-contained layout, its children as plain features.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/FeatureFunctionsHandlers.h"
#include "legacy/RkFeatureFunctionsHandler.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/MarkupReferenceTable.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/legacy/CsgMemberStreaming.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "serialization/legacy/RkFeatureModuleData.h"
#include "serialization/legacy/RkFeatureTable.h"
#include "serialization/legacy/RkLegacySolidStreaming.h"

namespace {

// From this version the flags are one byte; below it they take the CSG
// operand's header (flags, identifiers, placement), and the table layout
// names one result and one reference item of the old lists.
constexpr std::uint32_t kOwnFlagsVersion = 4015;
// From this version a representation item as geometry is its type id alone.
constexpr std::uint32_t kGeometryTypeOnlyVersion = 6300;

// The writer and the reader both choose the layout through this one test, so a change to it moves
// both sides together. A table without items counts as no table: the feature then takes the older
// layout even from 3051 on.
bool InTableLayout(std::uint32_t version, const RkFeatureTable* table) {
    return version >= palvex::detail::kSharedFeatureVersion && table != nullptr && FeatureTableHasItems(*table);
}

// Marks the output corrupted only while its status is still 0, so the first error recorded is the
// one that stays. The fixed 0 lets a caller report and leave in one statement.
std::uint32_t WriteFailed(RkSerialization& stream) {
    if (RkgOutputBuffer* output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
    return 0;
}

// Feature writes and preparations nest through parameters and geometry; a
// tree deeper than its readers take (or one a caller closed into a ring)
// fails the write instead of exhausting the stack.
thread_local std::uint32_t writeDepth = 0;

// Counts one level for as long as the guard lives. The constructor counts before anyone asks
// TooDeep(), so exactly kMaxLegacyNesting nested levels pass and the next one is refused. The
// destructor also runs on that refusal, which brings the counter back to its old value, and
// copying is barred because a copy would count down twice.
class DepthGuard {
public:
    explicit DepthGuard(std::uint32_t& depth) noexcept : depth(depth) { ++depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    ~DepthGuard() { --depth; }
    bool TooDeep() const noexcept { return depth > kMaxLegacyNesting; }

private:
    std::uint32_t& depth;
};

void WriteItem(RkSerialization& stream, RkRepresentationItem& item) {
    // The guard needs a name: an unnamed temporary would be gone before Serialize runs, and the
    // item would be written outside its scope.
    const WriteScaleGuard scale(&stream, &item);
    item.Serialize(stream);
}

// The references that have an item: one without has no form to travel in.
RkgArray<const RkFeatureReferenceGeometry*> WithItems(const RkFeature::ReferenceList& list) {
    // The callers write kept.size as the count and then one entry per element, so filtering has to
    // come before counting. A list holding A, an empty slot, B without an item, and C gives two
    // entries, A and C. The pointers are borrowed from the list, which must stay unchanged while
    // they are in use.
    RkgArray<const RkFeatureReferenceGeometry*> kept;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        const RkFeatureReferenceGeometry* const reference = list.data[i].Get();
        if (reference != nullptr && !reference->Item.IsNull()) {
            kept.Append(reference);
        }
    }
    return kept;
}

// Is-solid flag and, for a solid, the face indices.
void WriteReferenceHead(RkSerialization& stream, const RkFeatureReferenceGeometry& reference) {
    std::uint8_t isSolid = 0;
    // The flag filled in here counts only if the item was accepted; a refused item is written as
    // not solid, with no face list after it.
    const bool accepted = IsAcceptedResultItem(&reference.Item, isSolid);
    const bool solid = accepted && isSolid != 0;
    stream.WriteBoolean(solid ? 1 : 0);
    if (!solid) {
        return;
    }
    std::uint32_t count = 0;
    const std::uint32_t* const indices = reference.GetFaceIndices(count);
    // A solid without an index array still writes a count of 0, because the reader expects a count
    // after every true flag.
    stream.WriteUnsignedInteger(indices != nullptr ? count : 0);
    for (std::uint32_t i = 0; indices != nullptr && i < count; ++i) {
        stream.WriteUnsignedInteger(indices[i]);
    }
}

// The item's position among the table's result items, or -1 and the item.
void WriteResultPosition(RkSerialization& stream, RkFeatureTable& table, RkRepresentationItem& item) {
    // The reader takes exactly -1 as the sign of an item written in full and rejects other
    // negative numbers, so the lookup has to answer -1 for an item it doesn't know.
    const std::int32_t position = table.ResultItemPosition(&item);
    stream.WriteInteger(position);
    if (position < 0) {
        WriteItem(stream, item);
    }
}

// A signed count that must be >= 0 and fit what the input still holds.
bool ReadSignedCount(RkDeserialization& stream, std::uint32_t elementBits, std::uint32_t& count) {
    // Reads into a signed value first so that a negative count is caught before it could turn into
    // a huge unsigned one. On failure the caller's count is left as it was.
    std::int32_t value = 0;
    if (stream.ReadInteger(value) == 0 || value < 0) {
        return false;
    }
    RkgInputBuffer* const input = stream.GetInput();
    // The product is formed in 64 bits, so a large count times elementBits cannot wrap and slip
    // through. A count of 1000 at 1 bit each passes only if the input may still hold 1000 bits,
    // which bounds the loops and allocations that follow.
    if (input == nullptr || !input->MayHold(std::uint64_t{static_cast<std::uint32_t>(value)} * elementBits)) {
        return false;
    }
    count = static_cast<std::uint32_t>(value);
    return true;
}

// A full record that must be a representation item.
std::uint32_t ReadItemInFull(RkDeserialization& stream, RkgCountedPtr<RkRepresentationItem>& out) {
    return palvex::detail::ReadMember(stream, palvex::detail::CsgMemberFactory::kObject, kRkRepresentationItemType,
                                      out);
}

// A position into `list`, or -1 for an item read in full; anything else is
// damage.
std::uint32_t ReadPositionedItem(RkDeserialization& stream, const RkFeatureTable::ItemList& list,
                                 RkgCountedPtr<RkRepresentationItem>& out) {
    std::int32_t position = 0;
    if (stream.ReadInteger(position) == 0) {
        return ReportReadFailure(stream);
    }
    if (position == -1) {
        return ReadItemInFull(stream, out);
    }
    // The sign is tested before the cast to unsigned, and the bounds before the slot is touched.
    // With a list of three, 0 to 2 name an item if the slot is filled, while 3 and -2 both fail.
    if (position < 0 || static_cast<std::uint32_t>(position) >= list.size || list.data[position].IsNull()) {
        return ReportReadFailure(stream);
    }
    out = list.data[position];
    return 1;
}

// A new reference with its is-solid flag and face indices read; a face list
// that is not empty makes it a face reference.
std::uint32_t ReadReferenceHead(RkDeserialization& stream, std::unique_ptr<RkFeatureReferenceGeometry>& out) {
    // The reference starts with kind 0 and belongs to the caller's unique_ptr from here on, so
    // every early return below leaves nothing to free by hand.
    out.reset(NewReferenceGeometry(0));
    if (!out) {
        // Running out of memory gets its own status, so it is not mistaken for damaged input.
        stream.Fail(kRkgInputMemory);
        return 0;
    }
    std::uint32_t solid = 0;
    if (stream.ReadBoolean(solid) == 0) {
        return ReportReadFailure(stream);
    }
    if (solid == 0) {
        return 1;
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return ReportReadFailure(stream);
    }
    // The indices go straight into the reference's own array. The kind is set to face only after
    // the loop, and only if something arrived: a solid flag followed by a count of 0 leaves the
    // reference without a kind.
    RkgArray<std::uint32_t>& indices = out->TopologyReference.Indices();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t index = 0;
        if (stream.ReadUnsignedInteger(index) == 0) {
            palvex::detail::ListElementFailed(stream);
            return ReportReadFailure(stream);
        }
        if (!palvex::detail::AppendReadElement(stream, indices, count, index)) {
            return 0;
        }
    }
    if (indices.size != 0) {
        out->TopologyReference.SetItemKind(kRkFaceType);
    }
    return 1;
}

bool Append(RkDeserialization& stream, RkFeature::ReferenceList& list,
            std::unique_ptr<RkFeatureReferenceGeometry>& reference) {
    // The slot is appended empty and filled afterwards. If growing the list fails, the object
    // still belongs to the unique_ptr; release() comes only when a slot exists to take it over.
    return palvex::detail::GuardAllocation(stream, [&] {
        const std::uint32_t index = list.Append(RkgOwnedPtr<RkFeatureReferenceGeometry>());
        list.data[index] = reference.release();
        return true;
    });
}

// Compares item addresses, not contents: two equal but separate items count as different. Empty
// slots are passed over.
bool NamesItem(const RkFeature::ReferenceList& list, const RkRepresentationItem* item) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i].Get() != nullptr && list.data[i]->Item.GetPointer() == item) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing

void RkFeature::Serialize(RkSerialization& stream) {
    // The type id goes first because a reader needs it to create the right class before that
    // object's Deserialize can run. The result of SerializeData is dropped here, so a failure
    // reaches callers through the stream's status.
    stream.WriteTypeId(GetType());
    SerializeData(stream);
}

// Answers 0 for a failed write, 1 when the content was written and 2 when only the index of an
// earlier write was. Subclasses rely on the difference: they may append their own fields only
// after 1.
std::uint32_t RkFeature::SerializeData(RkSerialization& stream) {
    const DepthGuard depth(writeDepth);
    if (depth.TooDeep()) {
        return WriteFailed(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    RkFeatureTable* const table = GetFeatureWriteTable(stream);
    const bool tableLayout = InTableLayout(version, table);
    const auto key = reinterpret_cast<std::uintptr_t>(this);
    if (tableLayout) {
        // The map holds the index plus one, so that 0 can mean not written yet. The first feature
        // has index 0 and is stored as 1; when it is met again, true and 0 are written and nothing
        // else.
        const std::uintptr_t known = table->FeatureMap[key];
        stream.WriteBoolean(known != 0 ? 1 : 0);
        if (known != 0) {
            stream.WriteInteger(static_cast<std::int32_t>(known - 1));
            return 2;
        }
    }
    RkBooleanOperand::SerializeData(stream);
    if (version >= kOwnFlagsVersion) {
        // From 4015 the whole byte travels. The older header below keeps bit 0 alone, so flags of
        // 5 are written as 1.
        stream.WriteCharacter(Flags);
    } else {
        // The CSG operand's header with nothing in it.
        stream.WriteCharacter(static_cast<std::uint8_t>(Flags & 1));
        // A count of 0 for the identifiers, then a false flag for each placement: one from
        // kNoOldPlacementVersion on, two below it. Deserialize walks the same fields in the same
        // order, so both sides must change together.
        stream.WriteUnsignedInteger(0);
        stream.WriteBoolean(0);
        if (version < palvex::detail::kNoOldPlacementVersion) {
            stream.WriteBoolean(0);
        }
    }
    stream.WriteInteger(static_cast<std::int32_t>(Names.size));
    for (std::uint32_t i = 0; i < Names.size; ++i) {
        stream.WriteString(Names.data[i]);
    }
    // The names end the part common to both layouts; from here on the two have different fields
    // and different orders.
    return tableLayout ? SerializeTableLayout(stream, *table) : SerializeOlderLayout(stream);
}

std::uint32_t RkFeature::SerializeTableLayout(RkSerialization& stream, RkFeatureTable& table) {
    const std::uint32_t version = stream.GetVersion();
    // The number is taken and mapped before any content is written, so a descendant that refers
    // back to this feature writes an index instead of descending again. Parents are therefore
    // numbered before their children: a root gets 0 and its first new child 1. The reader enters
    // features in the opposite order, as each one is completed, which is why the index is written
    // out.
    const std::uint32_t index = table.Counter++;
    table.FeatureMap[reinterpret_cast<std::uintptr_t>(this)] = std::uintptr_t{index} + 1;
    stream.WriteInteger(static_cast<std::int32_t>(index));

    // Empty slots are skipped below, so they must not be counted either: the reader expects
    // exactly as many parameter records as this number says.
    std::uint32_t present = 0;
    for (std::uint32_t i = 0; i < Parameters.size; ++i) {
        present += Parameters.data[i].Get() != nullptr ? 1 : 0;
    }
    stream.WriteInteger(static_cast<std::int32_t>(present));
    for (std::uint32_t i = 0; i < Parameters.size; ++i) {
        if (RkFeatureParameter* const parameter = Parameters.data[i].Get();
            parameter != nullptr && parameter->Serialize(stream) == 0) {
            return WriteFailed(stream);
        }
    }
    // The handler has to be in the stream before the module chain at the end, because the reader
    // decides how to take the chain by whether it has a handler.
    SerializeGeometryAndHandler(stream);

    const RkgArray<const RkFeatureReferenceGeometry*> results = WithItems(ResultReferences);
    const RkgArray<const RkFeatureReferenceGeometry*> items = WithItems(ItemReferences);
    if (version < kOwnFlagsVersion) {
        // The first entry of each list names an item of the old lists.
        stream.WriteBoolean(results.size != 0 ? 1 : 0);
        // Below 4015 there is room for one result and one reference item. Further entries are not
        // written, and neither are face indices.
        if (results.size != 0) {
            WriteResultPosition(stream, table, *results.data[0]->Item);
        }
        stream.WriteBoolean(items.size != 0 ? 1 : 0);
        if (items.size != 0) {
            RkRepresentationItem& item = *items.data[0]->Item;
            const std::int32_t position = table.ReferenceItemPosition(&item);
            stream.WriteInteger(position);
            if (position < 0) {
                WriteItem(stream, item);
            }
        }
    } else {
        // Each entry is its head followed by its position, and the count is that of the filtered
        // list, not of ResultReferences itself.
        stream.WriteUnsignedInteger(results.size);
        for (std::uint32_t i = 0; i < results.size; ++i) {
            WriteReferenceHead(stream, *results.data[i]);
            WriteResultPosition(stream, table, *results.data[i]->Item);
        }
        stream.WriteUnsignedInteger(items.size);
        for (std::uint32_t i = 0; i < items.size; ++i) {
            WriteReferenceHead(stream, *items.data[i]);
            RkRepresentationItem& item = *items.data[i]->Item;
            const std::int32_t position = table.ReferenceItemPosition(&item);
            // An item reference is looked up in two lists. Found among the reference items, it
            // writes true and that position. Otherwise it writes false and falls back to the
            // result items: the third result item gives false and 2, and an item in neither list
            // gives false, -1 and the item in full.
            stream.WriteBoolean(position >= 0 ? 1 : 0);
            if (position >= 0) {
                stream.WriteInteger(position);
            } else {
                WriteResultPosition(stream, table, item);
            }
        }
    }
    if (palvex::detail::WriteModuleChain(stream, [&](RkSerializationWriteContext& context) {
            return context.FeatureModules().WriteFeatureData(stream, *this);
        }) == 0) {
        return WriteFailed(stream);
    }
    // The single writes above are not checked one by one; the stream's status gathers their
    // failures and decides the answer here.
    return stream.GetStatus() == 0 ? 1 : 0;
}

std::uint32_t RkFeature::SerializeOlderLayout(RkSerialization& stream) {
    // This layout has room for the first item reference alone, and it is always written in full,
    // since there are no table items to give a position in.
    const RkgArray<const RkFeatureReferenceGeometry*> items = WithItems(ItemReferences);
    stream.WriteBoolean(items.size != 0 ? 1 : 0);
    if (items.size != 0) {
        WriteItem(stream, *items.data[0]->Item);
    }
    // The children alone: the reader wraps each in a single parameter.
    std::uint32_t total = 0;
    // The total stands in front of the children, so the parameters are walked twice: once to
    // count, once to write. Parameters with 2, 0 and 3 children give 5. Which parameter a child
    // came from is not recorded.
    for (std::uint32_t i = 0; i < Parameters.size; ++i) {
        std::uint32_t count = 0;
        if (const RkFeatureParameter* const parameter = Parameters.data[i].Get(); parameter != nullptr) {
            parameter->GetFeatures(count);
        }
        total += count;
    }
    stream.WriteInteger(static_cast<std::int32_t>(total));
    for (std::uint32_t i = 0; i < Parameters.size; ++i) {
        const RkFeatureParameter* const parameter = Parameters.data[i].Get();
        std::uint32_t count = 0;
        const RkgCountedPtr<RkFeature>* const children = parameter != nullptr ? parameter->GetFeatures(count) : nullptr;
        for (std::uint32_t c = 0; c < count; ++c) {
            if (RkFeature* const child = children[c].GetPointer(); child != nullptr) {
                child->Serialize(stream);
            } else {
                // An empty child was counted in the total, so it must still take up a place in the
                // stream; type id 0 keeps the number of records right.
                stream.WriteTypeId(0);
            }
            // Serialize returns nothing, so the status is the only sign that a child failed, for
            // instance by nesting too deep. Stopping here avoids writing the rest into a failed
            // output.
            if (stream.GetStatus() != 0) {
                return 0;
            }
        }
    }
    SerializeGeometryAndHandler(stream);

    const RkgArray<const RkFeatureReferenceGeometry*> results = WithItems(ResultReferences);
    stream.WriteBoolean(results.size != 0 ? 1 : 0);
    if (results.size != 0) {
        // Named by the write index the item took when it was written before.
        const RkSerializationWriteContext* const context = stream.GetWriteContext();
        // Unlike the item reference, the result has no full form in this layout. Without a
        // context, without references in its table, or with an item that has no write index, there
        // is nothing valid to write, so the whole write fails.
        const std::int32_t index = context != nullptr && context->EntityTable().HasReferences()
                                       ? context->FindWriteIndex(results.data[0]->Item.GetPointer())
                                       : -1;
        if (index < 0) {
            TraceReadError(1, __FILE__, __LINE__);
            return WriteFailed(stream);
        }
        stream.WriteUnsignedInteger(static_cast<std::uint32_t>(index));
    }
    return 1;
}

void RkFeature::SerializeGeometryAndHandler(RkSerialization& stream) {
    RkStep* const object = geometry;
    // The operand test comes first and excludes the item test, so an object that is of both types
    // is written as an operand. Geometry of neither type is written as absent.
    const bool operand = object != nullptr && object->IsOfType(kRkBooleanOperandType);
    const bool item = object != nullptr && !operand && object->IsOfType(kRkRepresentationItemType);
    stream.WriteBoolean(operand || item ? 1 : 0);
    if (operand) {
        // Says which of the two forms follows: 1 for an operand with its type id, 0 for a
        // representation item. The presence flag goes through WriteBoolean and this one through
        // WriteBool; the reader uses the matching pair, and the two must not be swapped.
        stream.WriteBool(1);
        object->Serialize(stream);
    } else if (item) {
        stream.WriteBool(0);
        if (stream.GetVersion() < kGeometryTypeOnlyVersion) {
            WriteItem(stream, *static_cast<RkRepresentationItem*>(object));
        } else {
            stream.WriteUnsignedInteger(object->GetType());
        }
    }
    stream.WriteBoolean(FunctionsHandler != nullptr ? 1 : 0);
    if (FunctionsHandler != nullptr) {
        // Only the handler's reader type is stored. The reader looks the handler up again by this
        // number, so no handler state travels here.
        stream.WriteInteger(static_cast<std::int32_t>(FunctionsHandler->Module.ReaderType));
    }
}

void RkFeature::PrepareSerialize(RkSerializationWriteContext& context) {
    // The children and referenced items are the context's PrepareFeature
    // walk (depth first, each once, rings cut); the node prepares itself.
    RkBooleanOperand::PrepareSerialize(context);
    // The geometry is written inside this feature's record, so it has to be prepared along with
    // it.
    if (geometry != nullptr) {
        geometry->PrepareSerialize(context);
    }
}

// ---------------------------------------------------------------------------
// Reading

std::uint32_t RkFeature::Deserialize(RkDeserialization& stream) {
    if (RkBooleanOperand::Deserialize(stream) == 0) {
        return 0;
    }
    const std::uint32_t version = stream.GetVersion();
    RkFeatureTable* const table = GetFeatureReadTable(stream);
    const bool tableLayout = InTableLayout(version, table);

    // Filled only below 4015. The identifiers are of no use to the feature itself; they are handed
    // to the FeatureRecord further down.
    RkgArray<std::uint32_t> identifiers;
    if (version >= kOwnFlagsVersion) {
        if (stream.ReadCharacter(Flags) == 0) {
            return ReportReadFailure(stream);
        }
    } else {
        std::uint8_t flags = 0;
        std::uint32_t count = 0;
        if (stream.ReadCharacter(flags) == 0 || !palvex::detail::ReadCount(stream, 1, count)) {
            return ReportReadFailure(stream);
        }
        // Masked as on writing, so other bits in an old header do not reach Flags.
        Flags = static_cast<std::uint8_t>(flags & 1);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t identifier = 0;
            if (stream.ReadUnsignedInteger(identifier) == 0) {
                palvex::detail::ListElementFailed(stream);
                return ReportReadFailure(stream);
            }
            if (!palvex::detail::AppendReadElement(stream, identifiers, count, identifier)) {
                return 0;
            }
        }
        // Placements of the operand header: read as placements are, never used.
        std::unique_ptr<RkCartesianTransformation3d> placement;
        std::uint32_t placed = 0;
        if (stream.ReadBoolean(placed) == 0) {
            return ReportReadFailure(stream);
        }
        // Both placements must be consumed although nobody uses them, or the name count would be
        // read from the middle of a transformation.
        if (placed != 0 && palvex::detail::ReadOperandTransformation(stream, placement) == 0) {
            return 0;
        }
        if (version < palvex::detail::kNoOldPlacementVersion) {
            if (stream.ReadBoolean(placed) == 0) {
                return ReportReadFailure(stream);
            }
            if (placed != 0 && palvex::detail::ReadOperandTransformation(stream, placement) == 0) {
                return 0;
            }
        }
    }

    std::uint32_t nameCount = 0;
    if (!ReadSignedCount(stream, 1, nameCount)) {
        return ReportReadFailure(stream);
    }
    // Names left from an earlier state of the object would otherwise stand in front of the ones
    // read now.
    Names.Clear();
    for (std::uint32_t i = 0; i < nameCount; ++i) {
        RkString name;
        if (stream.ReadString(name) == 0) {
            palvex::detail::ListElementFailed(stream);
            return ReportReadFailure(stream);
        }
        if (!palvex::detail::AppendReadElement(stream, Names, nameCount, name)) {
            return 0;
        }
    }

    // Both layouts may leave items here instead of in the reference lists, because what becomes of
    // them depends on the version and on whether there is a table.
    PendingItems pending;
    const std::uint32_t read = tableLayout ? DeserializeTableLayout(stream, *table, pending)
                                           : DeserializeOlderLayout(stream, pending);
    if (read == 0) {
        return 0;
    }
    // The test asks for a table, not for the table layout: an old feature read in the older layout
    // beside a table without items is recorded too.
    if (version < kOwnFlagsVersion && table != nullptr && (pending.result || pending.reference)) {
        // Resolved against the entity's own items once the entity is read.
        if (!palvex::detail::GuardAllocation(stream, [&] {
                table->FeatureRecords.Append(
                    FeatureRecord(this, identifiers, pending.result.GetPointer(), pending.reference.GetPointer()));
                // Each item enters its list once, so two features that share a result item share
                // one position. The position-based read below 4015 looks in these same lists,
                // which makes the order of appending part of what later positions mean.
                if (pending.result && table->OldResultItems.Find(pending.result) < 0) {
                    table->OldResultItems.Append(pending.result);
                }
                if (pending.reference && table->OldReferenceItems.Find(pending.reference) < 0) {
                    table->OldReferenceItems.Append(pending.reference);
                }
                return true;
            })) {
            return 0;
        }
        return 1;
    }
    // No table to resolve them later: the items are the feature's first
    // references now.
    if (pending.reference && !NamesItem(ItemReferences, pending.reference.GetPointer())) {
        AddItemReference(new RkFeatureReferenceGeometry(pending.reference));
    }
    if (pending.result && !NamesItem(ResultReferences, pending.result.GetPointer())) {
        AddResultReference(new RkFeatureReferenceGeometry(pending.result));
    }
    return 1;
}

std::uint32_t RkFeature::DeserializeOlderLayout(RkDeserialization& stream, PendingItems& pending) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return ReportReadFailure(stream);
    }
    if (present != 0 && ReadItemInFull(stream, pending.reference) == 0) {
        return 0;
    }
    std::uint32_t total = 0;
    if (!ReadSignedCount(stream, 1, total)) {
        return ReportReadFailure(stream);
    }
    for (std::uint32_t i = 0; i < total; ++i) {
        RkStep* object = nullptr;
        const std::uint32_t read = CreateCsgObjectFromTypeId(stream, object);
        // Owned at once, whatever the read answered.
        const RkgCountedPtr<RkStep> held(object);
        if (read == 0) {
            palvex::detail::ListElementFailed(stream);
            return 0;
        }
        // A child of another kind is dropped, as old writers left them.
        if (object == nullptr || !object->IsOfType(kRkFeatureType)) {
            continue;
        }
        auto* const parameter = new RkFeatureParameterSingle();
        parameter->Feature = static_cast<RkFeature*>(object);
        // 0xFFFFFFFF means the parameter was not taken, so it still belongs to this function and
        // has to be deleted here.
        if (AddParameter(parameter) == 0xFFFFFFFF) {
            delete parameter;
            return ReportReadFailure(stream);
        }
    }
    if (DeserializeGeometryAndHandler(stream) == 0) {
        return 0;
    }
    std::uint32_t named = 0;
    if (stream.ReadBoolean(named) == 0) {
        return ReportReadFailure(stream);
    }
    if (named != 0) {
        std::uint32_t index = 0;
        // The entity table is asked with a signed index, so anything above 0x7FFFFFFF is refused
        // before the cast could make it negative.
        if (stream.ReadUnsignedInteger(index) == 0 || index > 0x7FFFFFFF) {
            return ReportReadFailure(stream);
        }
        RkDeserializationContext* const context = stream.GetReadContext();
        RkPRCAllBase* const entity =
            context != nullptr ? context->EntityTable().GetEntityAtIndex(static_cast<std::int32_t>(index)) : nullptr;
        // The table can hold entities of other kinds. A wrong type, an unknown index and a missing
        // context all end as a null item and fail the read, so pending.result is set only to a
        // real representation item.
        auto* const item = entity != nullptr && entity->IsOfType(kRkRepresentationItemType)
                               ? dynamic_cast<RkRepresentationItem*>(entity)
                               : nullptr;
        if (item == nullptr) {
            return ReportReadFailure(stream);
        }
        pending.result = item;
    }
    return 1;
}

std::uint32_t RkFeature::DeserializeTableLayout(RkDeserialization& stream, RkFeatureTable& table,
                                                PendingItems& pending) {
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0 || index < 0) {
        return ReportReadFailure(stream);
    }
    std::uint32_t count = 0;
    if (!ReadSignedCount(stream, 1, count)) {
        return ReportReadFailure(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // A raw pointer that belongs to this function until AddParameter accepts it. Features
        // nested in the parameter are read, and entered in the table, before this one goes on.
        RkFeatureParameter* parameter = nullptr;
        if (ReadFeatureParameter(stream, parameter) == 0) {
            palvex::detail::ListElementFailed(stream);
            return 0;
        }
        if (AddParameter(parameter) == 0xFFFFFFFF) {
            delete parameter;
            return ReportReadFailure(stream);
        }
    }
    if (DeserializeGeometryAndHandler(stream) == 0) {
        return 0;
    }
    const RkFeatureTable::ItemList& results = *FeatureTableResultItems(table);
    const RkFeatureTable::ItemList& references = *FeatureTableReferenceItems(table);
    if (stream.GetVersion() < kOwnFlagsVersion) {
        // Result first, then reference, as the writer puts them. The two differ only in the list a
        // position points into and the pending slot the item goes to, so one loop serves both.
        for (auto [list, out] : {std::pair{&table.OldResultItems, &pending.result},
                                 std::pair{&table.OldReferenceItems, &pending.reference}}) {
            std::uint32_t present = 0;
            if (stream.ReadBoolean(present) == 0) {
                return ReportReadFailure(stream);
            }
            if (present != 0 && ReadPositionedItem(stream, *list, *out) == 0) {
                return 0;
            }
        }
    } else {
        std::uint32_t entries = 0;
        // Two bits per entry is a lower bound, since each entry holds at least an is-solid flag
        // and one more field. It rejects counts the rest of the input cannot contain.
        if (!palvex::detail::ReadCount(stream, 2, entries)) {
            return ReportReadFailure(stream);
        }
        for (std::uint32_t i = 0; i < entries; ++i) {
            std::unique_ptr<RkFeatureReferenceGeometry> reference;
            if (ReadReferenceHead(stream, reference) == 0 ||
                ReadPositionedItem(stream, results, reference->Item) == 0) {
                palvex::detail::ListElementFailed(stream);
                return 0;
            }
            if (!Append(stream, ResultReferences, reference)) {
                return 0;
            }
        }
        if (!palvex::detail::ReadCount(stream, 2, entries)) {
            return ReportReadFailure(stream);
        }
        for (std::uint32_t i = 0; i < entries; ++i) {
            std::unique_ptr<RkFeatureReferenceGeometry> reference;
            std::uint32_t listed = 0;
            if (ReadReferenceHead(stream, reference) == 0 || stream.ReadBoolean(listed) == 0) {
                palvex::detail::ListElementFailed(stream);
                return ReportReadFailure(stream);
            }
            // A listed item must have a real position among the reference items; -1 is damage
            // here. Only an unlisted one is looked up among the result items, where -1 announces
            // the item in full.
            if (listed != 0) {
                std::int32_t position = 0;
                if (stream.ReadInteger(position) == 0 || position < 0 ||
                    static_cast<std::uint32_t>(position) >= references.size || references.data[position].IsNull()) {
                    return ReportReadFailure(stream);
                }
                reference->Item = references.data[position];
            } else if (ReadPositionedItem(stream, results, reference->Item) == 0) {
                return 0;
            }
            if (!Append(stream, ItemReferences, reference)) {
                return 0;
            }
        }
    }
    // Depends on FunctionsHandler having been read above; moving this ahead of it would make every
    // chain look unbound.
    if (palvex::detail::ReadModuleChain(stream, FunctionsHandler != nullptr, [&](RkDeserializationContext& context) {
            return context.FeatureModules().ReadFeatureData(stream, *this);
        }) == 0) {
        return ReportReadFailure(stream);
    }
    // Named only once whole: an index met while the content is still being
    // read would make the feature its own descendant.
    if (!palvex::detail::GuardAllocation(stream, [&] {
            // Here the key is the index plus one and the value the feature's address, the reverse
            // of the writer's use of the map. The feature with index 4 is found under key 5.
            table.FeatureMap[static_cast<std::uintptr_t>(index) + 1] = reinterpret_cast<std::uintptr_t>(this);
            // The map stores a bare address, which keeps nothing alive. This counted entry holds
            // the feature for as long as the table may be asked for it.
            table.ReadFeatures.Append(RkgCountedPtr<RkFeature>(this));
            return true;
        })) {
        return 0;
    }
    return 1;
}

std::uint32_t RkFeature::DeserializeGeometryAndHandler(RkDeserialization& stream) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return ReportReadFailure(stream);
    }
    if (present == 0) {
        // Written without geometry: read without, not with the default.
        AdoptGeometry(nullptr);
    } else {
        std::uint8_t operand = 0;
        if (stream.ReadBool(operand) == 0) {
            return ReportReadFailure(stream);
        }
        if (operand != 0) {
            RkStep* object = nullptr;
            const std::uint32_t read = CreateCsgObjectFromTypeId(stream, object);
            // A count of 0 means the object was created just now and can be taken over as it is.
            if (object != nullptr && object->GetReferenceCount() != 0) {
                // Held elsewhere (a feature named by index): the geometry is
                // the feature's own copy.
                const RkgCountedPtr<RkStep> held(object);
                SetGeometry(object);
            } else {
                AdoptGeometry(object);
            }
            // Checked only after the object has found an owner, so an object that was created but
            // not read completely is not lost.
            if (read == 0) {
                return 0;
            }
        } else if (stream.GetVersion() < kGeometryTypeOnlyVersion) {
            RkgCountedPtr<RkRepresentationItem> item;
            if (ReadItemInFull(stream, item) == 0) {
                return 0;
            }
            SetGeometry(item.GetPointer());
        } else {
            // The type id alone: the geometry stays the default one.
            std::uint32_t type = 0;
            if (stream.ReadUnsignedInteger(type) == 0) {
                return ReportReadFailure(stream);
            }
        }
    }
    std::uint32_t bound = 0;
    if (stream.ReadBoolean(bound) == 0) {
        return ReportReadFailure(stream);
    }
    if (bound != 0) {
        std::int32_t readerType = 0;
        if (stream.ReadInteger(readerType) == 0) {
            return ReportReadFailure(stream);
        }
        // A lookup may also give null. The table layout then treats the feature as unbound and
        // accepts only an empty module chain.
        FunctionsHandler = GetFeatureFunctionsHandler(static_cast<std::uint32_t>(readerType));
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Atoms

void RkFeatureAtomInt::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    SerializeData(stream);
}

std::uint32_t RkFeatureAtomInt::SerializeData(RkSerialization& stream) {
    const std::uint32_t written = RkFeature::SerializeData(stream);
    // After 2 the stream holds just an index to an atom whose value is already written. Another
    // integer there would be taken for the next field and shift everything behind it.
    if (written == 1) {
        stream.WriteInteger(Value);
    }
    return written;
}

std::uint32_t RkFeatureAtomInt::Deserialize(RkDeserialization& stream) {
    // In the table layout the base read has already entered this atom under its index. That is
    // early, but nothing that could name the atom is read before its value.
    if (RkFeature::Deserialize(stream) == 0) {
        return 0;
    }
    return stream.ReadInteger(Value) != 0 ? 1 : ReportReadFailure(stream);
}

void RkFeatureAtomDouble::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    SerializeData(stream);
}

std::uint32_t RkFeatureAtomDouble::SerializeData(RkSerialization& stream) {
    const std::uint32_t written = RkFeature::SerializeData(stream);
    // The value follows a full record only; an atom named by index has its double in the first
    // record.
    if (written == 1) {
        stream.WriteDouble(Value);
    }
    return written;
}

std::uint32_t RkFeatureAtomDouble::Deserialize(RkDeserialization& stream) {
    if (RkFeature::Deserialize(stream) == 0) {
        return 0;
    }
    // Read last because the writer appends it after everything the base class writes, module chain
    // included.
    return stream.ReadDouble(Value) != 0 ? 1 : ReportReadFailure(stream);
}

void RkFeatureAtomString::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    SerializeData(stream);
}

std::uint32_t RkFeatureAtomString::SerializeData(RkSerialization& stream) {
    const std::uint32_t written = RkFeature::SerializeData(stream);
    // As with the other atoms, a 0 or 2 from the base leaves the string out and is passed on
    // unchanged, so the caller still sees which form was written.
    if (written == 1) {
        stream.WriteString(Value);
    }
    return written;
}

std::uint32_t RkFeatureAtomString::Deserialize(RkDeserialization& stream) {
    if (RkFeature::Deserialize(stream) == 0) {
        return 0;
    }
    return stream.ReadString(Value) != 0 ? 1 : ReportReadFailure(stream);
}

// ---------------------------------------------------------------------------
// The module-data record buffer

void SetModuleData(FeatureModuleBlock* record, std::uint8_t* data, std::uint32_t count) {
    if (record == nullptr) {
        return;
    }
    // The same pointer again changes only the size and leaves the ownership alone. Freeing first
    // would leave the record pointing at deleted memory: an owned block of 64 bytes set again with
    // a size of 16 stays owned and valid.
    if (data != record->Data) {
        if (record->OwnsData != 0) {
            delete[] record->Data;
        }
        // The new buffer is only borrowed. The caller keeps it alive while the record uses it and
        // frees it afterwards.
        record->OwnsData = 0;
        record->Data = data;
    }
    record->Size = count;
}

void AdoptModuleData(FeatureModuleBlock* record, std::uint8_t* data, std::uint32_t count) {
    if (record == nullptr) {
        return;
    }
    if (data != record->Data) {
        if (record->OwnsData != 0) {
            delete[] record->Data;
        }
        // The record now frees the buffer itself, with delete[] as above, so it must come from
        // new[] and the caller must not free it as well.
        record->OwnsData = 1;
        record->Data = data;
    }
    record->Size = count;
}

// ---------------------------------------------------------------------------
// Module chains

namespace palvex::detail {

std::uint32_t WriteModuleChain(RkSerialization& stream,
                               const std::function<std::uint32_t(RkSerializationWriteContext&)>& write) {
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    // Without a context nothing is written and that counts as success. ReadModuleChain likewise
    // consumes nothing without one.
    if (context == nullptr) {
        return 1;
    }
    RkgOutputBuffer* const output = stream.GetOutput();
    // Taken before the callback runs, since comparing the bit counts is how an empty write is
    // noticed: 1200 bits before and 1200 after means that no chain was written. Without an output
    // there is nothing to compare.
    const std::uint64_t before = output != nullptr ? output->WrittenBitCount() : 0;
    if (write(*context) == 0) {
        return 0;
    }
    // A module that cannot be used writes nothing, yet the reader reads a
    // chain wherever a handler is bound: an empty one stands for it.
    if (output != nullptr && output->WrittenBitCount() == before) {
        stream.WriteBoolean(0);
    }
    return 1;
}

std::uint32_t ReadModuleChain(RkDeserialization& stream, bool bound,
                              const std::function<std::uint32_t(RkDeserializationContext&)>& read) {
    RkDeserializationContext* const context = stream.GetReadContext();
    if (context == nullptr) {
        return 1;
    }
    if (bound) {
        // The callback reads the chain from its first flag on, so nothing may be consumed before
        // it is called.
        return read(*context);
    }
    // Nothing to hand a chain to: only the empty one can stand here.
    std::uint32_t present = 0;
    // A set flag would announce data that nobody here can skip, so it fails the read rather than
    // leave the stream at an unknown place.
    return stream.ReadBoolean(present) != 0 && present == 0 ? 1 : 0;
}

}  // namespace palvex::detail
