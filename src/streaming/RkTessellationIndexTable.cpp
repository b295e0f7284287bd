/*
 * Numbers the tessellations of a stream, writes and reads their list, and links items to them by
 * position. In a write table the map runs from object to index and Add hands out the numbers; in a
 * read table it runs from index to object. References read from the stream wait as pending links,
 * and both readers resolve them once the whole list is in. The map holds one counted reference per
 * entry, taken and given back by hand.
 */
#include "streaming/RkTessellationIndexTable.h"

#include "tessellation/stored/StoredFormOfMesh.h"

#include <algorithm>
#include <string>

#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "tessellation/compression/PrcTess3DWriter.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/RkGraphicsRequest.h"
#include "streaming/TessellationStreaming.h"
#include "tessellation/containers/RkAnyTessData.h"

namespace {

// Versions at which the layout of the list changes. Version 6200, for example, has no leading
// integer, a Bool ahead of each plain tessellation and an index after it.
constexpr std::uint32_t kCurrentForm = 6300;
constexpr std::uint32_t kIndexAfterTessellation = 6261;
constexpr std::uint32_t kCompressedFlag = 6166;
constexpr std::uint32_t kLeadingInteger = 6174;
constexpr std::uint32_t kOldFlag = 4267;

// The reader takes a Bool ahead of each tessellation only below 4267 (an old
// flag) and from 6166 below 6300 (the compressed flag); a Bool written in
// between would shift everything after it.
bool HasFlagBeforeTessellation(std::uint32_t version) {
    return version < kOldFlag || (version >= kCompressedFlag && version < kCurrentForm);
}

// The map keeps addresses as plain integers and counts nothing itself, so each entry made needs
// one Hold and each entry removed one Drop.
void Hold(RkMemoryManageableObject* object) { object->AddReference(); }

void Drop(RkMemoryManageableObject* object) {
    if (object != nullptr && object->RemoveReference() == 0) {
        delete object;
    }
}

RkMemoryManageableObject* AsObject(std::uintptr_t value) { return reinterpret_cast<RkMemoryManageableObject*>(value); }

std::uintptr_t AsValue(const RkMemoryManageableObject* object) { return reinterpret_cast<std::uintptr_t>(object); }

// Every failed read leaves a status and a trace.
std::uint32_t TracedFailure(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

// The content of a PRC tessellation without its PRC code, as the factory by
// class reads it after the class.
void WriteContentAfterClass(RkBaseTessData& form, RkSerialization& stream) {
    if (form.IsOfType(kRk3DTessDataType)) {
        static_cast<Rk3DTessData&>(form).WriteContent(stream);
    } else if (form.IsOfType(kRk3DWireTessDataType)) {
        static_cast<Rk3DWireTessData&>(form).WriteContent(stream);
    } else if (form.IsOfType(kRkMarkupTessDataType)) {
        static_cast<RkMarkupTessData&>(form).WriteContent(stream);
    } else {
        form.WritePRC(stream);
    }
}

// A failure that the stream's status reports on its own.
std::uint32_t Damaged(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

}  // namespace

RkTessellationIndexTable::RkTessellationIndexTable(std::uint8_t tableDirection) : direction(tableDirection) {}

RkTessellationIndexTable::~RkTessellationIndexTable() { ReleaseAll(); }

// The held objects are the keys of a write table but the values of a read table; taking the wrong
// side would treat positions as addresses.
void RkTessellationIndexTable::ReleaseAll() {
    RkgArray<std::uintptr_t> held;
    if (direction == kWrite) {
        map.GetKeys(held);
    } else {
        map.GetValues(held);
    }
    // The map is emptied before the drops, so it has no address of a destroyed object while
    // destructors run.
    map.RemoveAll();
    for (std::uint32_t i = 0; i < held.size; ++i) {
        Drop(AsObject(held.data[i]));
    }
}

void RkTessellationIndexTable::Clear() { ReleaseAll(); }

// Adding an object again changes nothing: it keeps its first index and the scales given with it.
// Null and read tables are passed over as well.
void RkTessellationIndexTable::Add(RkMemoryManageableObject* tessellation, double unitFactor, double treeScale,
                                   double currentScale) {
    std::uintptr_t known = 0;
    if (tessellation == nullptr || direction != kWrite || map.Lookup(AsValue(tessellation), known)) {
        return;
    }
    // The right side is evaluated first, so the count is taken before the key goes in: the first
    // object gets 0, the second 1. Inserting first would shift every index by one.
    map[AsValue(tessellation)] = map.GetCount();
    Hold(tessellation);
    // The three lists grow in step with the map, so entry i of each belongs to the object with
    // index i. Write depends on this.
    unitFactors.Append(unitFactor);
    treeScales.Append(treeScale);
    currentScales.Append(currentScale);
}

void RkTessellationIndexTable::Add(RkMemoryManageableObject* tessellation, const RkSerializationWriteContext& context) {
    // Settings values 4, 5 and 6: unit factor, tree scale, current scale.
    const double* settings = context.GetWriteSettings();
    Add(tessellation, settings[4], settings[5], settings[6]);
}

// Answers -1 both for an object that was never added and for a read table, whose keys are
// positions and not addresses.
std::int32_t RkTessellationIndexTable::IndexOf(const RkMemoryManageableObject* tessellation) const {
    std::uintptr_t index = 0;
    if (direction != kWrite || !map.Lookup(AsValue(tessellation), index)) {
        return -1;
    }
    return static_cast<std::int32_t>(index);
}

RkMemoryManageableObject* RkTessellationIndexTable::GetAt(std::uint32_t index) const {
    return direction == kRead ? AsObject(map.GetValue(index)) : nullptr;
}

// A null tessellation leaves the position as it was, and storing the same object again takes no
// second reference.
void RkTessellationIndexTable::Store(std::uint32_t index, RkMemoryManageableObject* tessellation) {
    std::uintptr_t old = 0;
    const bool had = map.Lookup(index, old);
    if (tessellation == nullptr || (had && old == AsValue(tessellation))) {
        return;
    }
    // The new object is held before the old one is dropped, because the old one's destruction
    // could release the last other reference to it.
    Hold(tessellation);
    map[index] = AsValue(tessellation);
    if (had) {
        Drop(AsObject(old));
    }
}

std::uint32_t RkTessellationIndexTable::AddPendingLink(std::uint32_t reference, RkPRCAllBase* object,
                                                       RkDeserialization* stream) {
    if (reference == 0 || object == nullptr) {
        return PALVEX_TRACE_READ();
    }
    RkPendingTessellationLink link;
    // References in the stream are biased by one, with 0 for none: reference 5 means position 4.
    // The test above keeps 0 from wrapping round to 4294967295.
    link.Index = reference - 1;
    link.Item = object;
    // The place is recorded now because a bad reference shows up only after the list is read, when
    // the stream has long moved on.
    if (stream != nullptr) {
        link.Section = static_cast<std::uint8_t>(stream->ReadPlace().Section);
        // An object whose own PRC type is 0 is recorded under the entity type the stream is at.
        link.EntityType = object->GetPRCType() != 0 ? object->GetPRCType() : stream->ReadPlace().EntityType;
        if (const RkgInputBuffer* input = stream->GetInput(); input != nullptr) {
            link.SectionByte = input->SectionStartByte();
            link.BitOffset = input->SectionBitsRead();
        }
    }
    pending.Append(link);
    return 1;
}

// Looks at the newest link only, so it has to be called before another link is added. When that
// link belongs to some other object it answers 0 and changes nothing.
std::uint32_t RkTessellationIndexTable::ReplacePendingObject(const RkPRCAllBase* oldObject, RkPRCAllBase* newObject) {
    if (pending.size == 0 || pending.data[pending.size - 1].Item.GetPointer() != oldObject) {
        return 0;
    }
    pending.data[pending.size - 1].Item = newObject;
    return 1;
}

// Works through the links in the order they were added and stops at the first failure; objects
// linked before it keep their tessellation.
std::uint32_t RkTessellationIndexTable::ResolvePendingLinks(std::uint8_t keepPrcForm, RkDeserialization* stream) {
    for (std::uint32_t i = 0; i < pending.size; ++i) {
        const RkPendingTessellationLink& link = pending.data[i];
        // With 5 tessellations at positions 0 to 4, a link to position 9 is reported as biased
        // reference 10, the number as the stream had it. Without a stream the same link still
        // fails, in AttachTessellation, but with no place to report.
        if (stream != nullptr && GetAt(link.Index) == nullptr) {
            // The read fails at the link, not where the section ends.
            return palvex::detail::FailDamagedAtRecordedPlace(
                *stream,
                "the tessellation reference (biased " + std::to_string(link.Index + 1) + ") names none of the " +
                    std::to_string(GetCount()) + " tessellations",
                link.Section, link.EntityType, link.SectionByte, link.BitOffset);
        }
        if (AttachTessellation(pending.data[i].Index, pending.data[i].Item.GetPointer(), keepPrcForm) == 0) {
            return PALVEX_TRACE_READ();
        }
    }
    return 1;
}

// Matches the kind of object with the kind of tessellation: representation items take any stored
// or PRC form except markup, while markups and leaders take markup only. A pair that does not
// match is left unlinked and still answers 1; only an empty position is a failure.
std::uint32_t RkTessellationIndexTable::AttachTessellation(std::uint32_t index, RkPRCAllBase* object,
                                                           std::uint8_t keepPrcForm) {
    RkMemoryManageableObject* tessellation = GetAt(index);
    if (tessellation == nullptr) {
        return PALVEX_TRACE_READ();
    }
    if (object == nullptr) {
        return 1;
    }
    if (object->IsOfType(kRkRepresentationItemType)) {
        auto* item = static_cast<RkRepresentationItem*>(object);
        if (tessellation->IsOfType(kRkAnyTessDataType)) {
            item->SetStoredTessellation(static_cast<RkAnyTessData*>(tessellation));
        } else if (tessellation->IsOfType(kRkBaseTessDataType) && !tessellation->IsOfType(kRkMarkupTessDataType)) {
            item->SetBaseTessData(static_cast<RkBaseTessData*>(tessellation));
            // The PRC form is already set at this point and goes only once the conversion has
            // worked, so a failed one leaves the item with its PRC form. Poly wires are not
            // converted. Two items that name the same position each get a converted tessellation
            // of their own here.
            if (keepPrcForm == 0 && !item->IsOfType(kRkPolyWireType) && item->BaseTessData() != nullptr) {
                RkgCountedPtr<RkAnyTessData> stored;
                if (ConvertToStoredTessellation(item->BaseTessData(), stored) == 0) {
                    item->SetStoredTessellation(stored.GetPointer());
                    item->RemoveBaseTessData();
                }
            }
        }
    } else if (tessellation->IsOfType(kRkMarkupTessDataType)) {
        auto* markupTessellation = static_cast<RkMarkupTessData*>(tessellation);
        if (object->IsOfType(kRkMarkupType)) {
            static_cast<RkMarkup*>(object)->SetTessellation(markupTessellation);
        } else if (object->IsOfType(kRkMarkupLeaderType)) {
            static_cast<RkMarkupLeader*>(object)->SetTessellation(markupTessellation);
        }
    }
    return 1;
}

std::uint32_t RkTessellationIndexTable::CountTriangles() const {
    RkgArray<std::uintptr_t> held;
    if (direction == kWrite) {
        map.GetKeys(held);
    } else {
        map.GetValues(held);
    }
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < held.size; ++i) {
        const RkMemoryManageableObject* tessellation = AsObject(held.data[i]);
        // The two kinds count their triangles through different classes; an object of neither kind
        // adds nothing.
        if (tessellation->IsOfType(kRkAnyTessDataType)) {
            total += static_cast<const RkAnyTessData*>(tessellation)->GetNumberOfTriangles();
        } else if (tessellation->IsOfType(kRkBaseTessDataType)) {
            total += static_cast<const RkBaseTessData*>(tessellation)->GetNumberOfTriangles();
        }
    }
    return total;
}

// Meant for a table made with kWrite, where the keys are the objects and Add has filled the scale
// lists that the loop indexes.
void RkTessellationIndexTable::Write(RkSerialization& stream) const {
    RkgArray<RkMemoryManageableObject*> ordered;
    // The map is not walked in index order, so each object is put into a slot by its number: one
    // added third has value 2 and lands in slot 2.
    for (std::uint32_t i = 0; i < map.GetCount(); ++i) {
        ordered.Append(nullptr);
    }
    RkMapPtrToPtr::Position at = map.GetCount() != 0 ? RkMapPtrToPtr::StartPosition() : nullptr;
    while (at != nullptr) {
        std::uintptr_t key = 0;
        std::uintptr_t value = 0;
        map.GetNextAssoc(at, key, value);
        if (direction == kWrite && value < ordered.size) {
            ordered.data[value] = AsObject(key);
        }
    }
    const std::uint32_t version = stream.GetVersion();
    // Stored tessellations are turned into PRC forms only from 6300 and outside item block mode;
    // otherwise they serialize themselves.
    const bool prcForms = version >= kCurrentForm && !stream.IsItemBlockMode();
    // The reader passes over a leading Integer in these versions.
    if (version < kLeadingInteger) {
        stream.WriteInteger(0);
    }
    stream.WriteUnsignedInteger(ordered.size);
    // The save lends the stored arrays: moving them out would empty the model.
    RkGraphicsRequest lend;
    lend.KeepStoredTessellation = 1;
    lend.Flag = 0;
    for (std::uint32_t i = 0; i < ordered.size; ++i) {
        if (stream.IsInterrupted()) {
            // An interrupted write ends with fewer tessellations than the count already written.
            return;
        }
        RkMemoryManageableObject* tessellation = ordered.data[i];
        // Each tessellation goes out under the scales recorded when it was added, not those in
        // force now. A current scale of 0.5 and a tree scale of 2 give 1.
        stream.SetScales(currentScales.data[i] * treeScales.data[i], unitFactors.data[i]);
        const bool stored = tessellation->IsOfType(kRkAnyTessDataType);
        RkgCountedPtr<RkBaseTessData> form;
        if (prcForms && stored) {
            auto* storedTessellation = static_cast<RkAnyTessData*>(tessellation);
            if (storedTessellation->MakeTessData(lend, form) == 0 && form) {
                form->SetFlags(static_cast<std::uint8_t>(form->GetFlags() | RkBaseTessData::kHasFaces));
            } else if (storedTessellation->IsOfType(kRkStoredWTessDataType)) {
                // When no form can be made, an empty one of the matching kind takes its place.
                // Skipping the entry would break the count and shift the positions after it.
                form = new Rk3DWireTessData();
            } else {
                form = new Rk3DTessData();
            }
        } else if (!stored && tessellation->IsOfType(kRkBaseTessDataType)) {
            form = static_cast<RkBaseTessData*>(tessellation);
        }
        // A compressed tessellation is told apart by its flag, or from 6300
        // by its PRC code: other versions write it plainly.
        if (form && form->IsOfType(kRk3DTessDataType) && version >= kCompressedFlag &&
            (stream.IsTessellationCompressed() || (form->GetFlags() & RkBaseTessData::kCompressed) != 0)) {
            auto& mesh = static_cast<Rk3DTessData&>(*form);
            CompressedTessParameters parameters;
            parameters.recalculateNormals = mesh.mustRecalculateNormals;
            parameters.creaseAngle = &mesh.creaseAngle;
            // Only an answer of 1 ends the entry here; with any other the same mesh goes on to the
            // plain form below.
            if (mesh.WriteCompressed(parameters, stream) == 1) {
                continue;
            }
        }
        if (HasFlagBeforeTessellation(version)) {
            // For a reader from 6166 the 0 says that a plain form follows; below 4267 it fills the
            // old flag, whose value Read drops.
            stream.WriteBool(0);
        }
        if (stored && !prcForms) {
            static_cast<RkAnyTessData*>(tessellation)->Serialize(stream);
        } else if (form) {
            // A PRC tessellation in a list without PRC forms travels as its
            // class and its content, which the globals-list reader reads:
            // the class stands in for the PRC code, so the code is not written.
            if (prcForms) {
                form->WritePRC(stream);
            } else {
                stream.WriteTypeCode(form->GetType());
                WriteContentAfterClass(*form, stream);
            }
        }
        if (version < kIndexAfterTessellation) {
            // Read stores the tessellation under this number, so it has to be the position that
            // the items' references were made from.
            stream.WriteUnsignedInteger(i);
        }
    }
}

std::uint8_t RkTessellationIndexTable::KeepPrcForm(const RkDeserialization& stream) {
    const RkDeserializationContext* context = stream.GetReadContext();
    // Conversion to the stored form needs a read context whose option is 0; without a context the
    // PRC form is kept.
    return context == nullptr || context->TessellationOption != 0 ? 1 : 0;
}

// Takes the fields in the order of the stream's version, so each version test here has to agree
// with its counterpart in Write. A field read or skipped wrongly shifts everything after it.
std::uint32_t RkTessellationIndexTable::Read(RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (version < kLeadingInteger) {
        std::int32_t ignored = 0;
        if (stream.ReadInteger(ignored) == 0) {
            return TracedFailure(stream);
        }
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return TracedFailure(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (version < kOldFlag) {
            std::uint8_t old = 0;
            if (stream.ReadBool(old) == 0) {
                return Damaged(stream);
            }
        }
        std::uint8_t compressed = 0;
        if (version >= kCompressedFlag && stream.ReadBool(compressed) == 0) {
            // A flag that cannot be read counts as 0, which sends the read on to the plain branch.
            compressed = 0;
        }
        RkgCountedPtr<RkMemoryManageableObject> tessellation;
        if (compressed != 0) {
            RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData());
            // ReadCompressed answers 0 on success, the reverse of the other reads in this loop,
            // where 0 is the failure.
            if (mesh->ReadCompressed(stream) != 0) {
                return Damaged(stream);
            }
            mesh->SetCompressedFlag(1);
            tessellation = mesh.GetPointer();
        } else if (ReadTessellationByTypeCode(stream, 0, tessellation) == 0) {
            return TracedFailure(stream);
        }
        // From 6261 the position is simply the loop count. Before that the number behind the
        // tessellation decides, so entries may come in any order, and of two with the same number
        // the later replaces the earlier.
        std::uint32_t key = i;
        if (version < kIndexAfterTessellation && stream.ReadUnsignedInteger(key) == 0) {
            return TracedFailure(stream);
        }
        Store(key, tessellation.GetPointer());
        if (stream.IsInterrupted()) {
            return Damaged(stream);
        }
    }
    // Linking waits for the end of the list because a reference may name any position in it.
    return ResolvePendingLinks(KeepPrcForm(stream), &stream) != 0 ? 1 : TracedFailure(stream);
}

// Unlike Read, it expects neither flags nor indexes, only the count and the PRC tessellations. It
// converts in the table before linking, so items that share a position share one stored
// tessellation.
std::uint32_t RkTessellationIndexTable::ReadAndConvert(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return TracedFailure(stream);
    }
    const std::uint8_t keep = KeepPrcForm(stream);
    // The positions a poly wire refers to keep their PRC form.
    RkgArray<std::uint32_t> keptPositions;
    // The pending links have to be complete before this call, since they alone tell which
    // positions poly wires use. With the PRC form kept throughout, there is nothing to gather.
    if (keep == 0) {
        for (std::uint32_t i = 0; i < pending.size; ++i) {
            const RkPRCAllBase* item = pending.data[i].Item.GetPointer();
            if (item != nullptr && item->IsOfType(kRkPolyWireType)) {
                keptPositions.Append(pending.data[i].Index);
            }
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkMemoryManageableObject> tessellation;
        if (ReadPRCTessellation(stream, 0, tessellation) == 0) {
            return TracedFailure(stream);
        }
        RkgCountedPtr<RkAnyTessData> stored;
        // If a poly wire and another item share position 3, the table keeps the PRC form there,
        // and AttachTessellation later converts it for the other item alone. Markup stays as it is
        // because markups and leaders accept no stored form.
        const bool convert = keep == 0 && keptPositions.Find(i) < 0 && tessellation &&
                             tessellation->IsOfType(kRkBaseTessDataType) &&
                             !tessellation->IsOfType(kRkMarkupTessDataType);
        if (convert && ConvertToStoredTessellation(static_cast<RkBaseTessData*>(tessellation.GetPointer()),
                                                   stored) == 0) {
            Store(i, stored.GetPointer());
        } else {
            // A failed conversion ends here too, so the position keeps its PRC form instead of
            // staying empty, and links to it still resolve.
            Store(i, tessellation.GetPointer());
        }
        if (stream.IsInterrupted()) {
            return Damaged(stream);
        }
    }
    return ResolvePendingLinks(keep, &stream) != 0 ? 1 : TracedFailure(stream);
}

std::int32_t ConvertToStoredTessellation(RkBaseTessData* tessellation, RkgCountedPtr<RkAnyTessData>& out) {
    // Emptied first, so a caller never finds an earlier result in it after a failure.
    out.Release();
    if (tessellation == nullptr) {
        return -1;
    }
    out = palvex::detail::MakeStoredTessellation(*tessellation);
    return out ? 0 : -1;
}
