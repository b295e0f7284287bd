// The legacy solid and surface models in the native format: the item base
// content, then the held exact or faceted item, CSG tree and features, each
// as a full record of its own.

#include <cstdint>

#include "base/RkTypeIds.h"
#include "geometry/features/RkCsgSelect.h"
#include "geometry/features/RkFeature.h"
#include "serialization/legacy/RkLegacySolidStreaming.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "legacy/RkOldPolyBrep.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/brep/RkOldSurface.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkReferencableTypes.h"
#include "serialization/items/RkNativeItemBlock.h"
#include "serialization/items/RkNativeLegacy.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

using palvex::detail::Damaged;

// Brings a held item into the write context ahead of the write, while a guard keeps the member's
// scale in force. RkOldPureBrep::PrepareSerialize multiplies the context's current scale into the
// one it registers its data under, so the guard has to stand before the member is prepared and
// outlive that call. A null member is skipped.
void PrepareMember(RkSerializationWriteContext& context, RkRepresentationItem* member) {
    if (member != nullptr) {
        const WriteScaleGuard scale(&context, member);
        member->PrepareSerialize(context);
    }
}

// Boolean has member, then the member's record, under the member's scale.
void WriteMember(RkSerialization& stream, RkRepresentationItem* member) {
    // The guard is built before the null test, so it is handed a null member as well; it covers
    // the flag and the whole record.
    const WriteScaleGuard scale(&stream, member);
    stream.WriteBoolean(member != nullptr ? 1 : 0);
    if (member != nullptr) {
        member->Serialize(stream);
    }
}

// The type id, then the class content.
template <class Model>
void WriteRecord(RkSerialization& stream, std::uint32_t type, Model& model) {
    // The Deserialize methods below begin after this id: the caller that picks the class has
    // already read it, as ReadPolyMember does for a poly B-rep.
    stream.WriteTypeId(type);
    model.SerializeContent(stream);
}

// The solid content, then the one member.
std::uint32_t WriteWithMember(RkSerialization& stream, RkOldSolidModel& model, RkRepresentationItem* member) {
    // The qualified name binds to the base content. The callers are themselves SerializeContent
    // methods of the model, so a dispatched call could lead straight back to them.
    model.RkOldSolidModel::SerializeContent(stream);
    WriteMember(stream, member);
    return 1;
}

// Boolean has member, then a legacy B-rep item (null for an empty record).
std::uint32_t ReadBrepMember(RkDeserialization& stream, RkgCountedPtr<RkOldPureBrep>& member) {
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return Damaged(stream);
    }
    // A flag of 0 is a valid record: the result is 1 and the member stays null.
    if (has == 0) {
        return 1;
    }
    std::uint32_t type = 0;
    // The item is put in `member` before its content is read, so a failure here can leave a partly
    // read one behind, which ReadBrepMemberInto still hands to the model. The type only serves to
    // choose the class and is dropped.
    if (ReadLegacyBrepItem(stream, member, type) != 1) {
        return Damaged(stream);
    }
    return 1;
}

// Boolean has member, then a legacy poly B-rep's record.
std::uint32_t ReadPolyMember(RkDeserialization& stream, RkgCountedPtr<RkOldPolyBrep>& member) {
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return Damaged(stream);
    }
    if (has == 0) {
        return 1;
    }
    std::uint32_t type = 0;
    // Stricter than the B-rep member: once the flag is set, type id 0 is refused like any other
    // foreign id, so an empty record does not pass here.
    if (stream.ReadTypeId(type) == 0 || type != kRkOldPolyBrepType) {
        return Damaged(stream);
    }
    // Assigned before the content is read, so that a poly B-rep whose read fails still reaches the
    // model.
    member = new RkOldPolyBrep();
    if (!member) {
        stream.Fail(kRkgInputMemory);
        return 0;
    }
    if (member->Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    return 1;
}

// The item part of a model's read.
bool ReadItemPart(RkDeserialization& stream, RkRepresentationItem& item) {
    // The qualified call reads the item part alone; the models' own Deserialize methods call this
    // function, so dispatching to them would never end.
    if (item.RkRepresentationItem::Deserialize(stream) != 0) {
        return true;
    }
    Damaged(stream);
    return false;
}

// A record that would not read back fails the write visibly.
void MarkWriteFailed(RkSerialization& stream) {
    // The first failure wins: a status already set on the output is kept, and without an output
    // there is nothing to mark.
    if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
}

// A legacy B-rep member read into a model (kept even when its read failed).
template <class Model>
std::uint32_t ReadBrepMemberInto(RkDeserialization& stream, Model& model) {
    RkgCountedPtr<RkOldPureBrep> member;
    const std::uint32_t read = ReadBrepMember(stream, member);
    // With a flag of 0 or an empty record the setter is not called, so whatever the model held
    // before stays. The read's result is returned either way, so a caller can get 0 and a model
    // with an item.
    if (member) {
        model.SetBrepItem(member);
    }
    return read;
}

template <class Model>
std::uint32_t ReadPolyMemberInto(RkDeserialization& stream, Model& model) {
    RkgCountedPtr<RkOldPolyBrep> member;
    const std::uint32_t read = ReadPolyMember(stream, member);
    if (member) {
        model.SetPolyItem(member);
    }
    return read;
}

}  // namespace

// Solid model base.

void RkOldSolidModel::PrepareSerialize(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareSerialize(context);
    // Both kinds are prepared because the base does not know which one the concrete class will
    // write; the one not held is null and is skipped.
    PrepareMember(context, GetBrepItem());
    PrepareMember(context, GetPolyItem());
}

// Writes the item part alone. Derived models put their member after it, the order in which
// ReadItemPart and the member readers take them back.
std::uint32_t RkOldSolidModel::SerializeContent(RkSerialization& stream) { return SerializeItemData(stream); }

// Models over one exact or faceted item.

void RkOldManifoldSolidBrep::Serialize(RkSerialization& stream) {
    WriteRecord(stream, kRkOldManifoldSolidBrepType, *this);
}

std::uint32_t RkOldManifoldSolidBrep::SerializeContent(RkSerialization& stream) {
    return WriteWithMember(stream, *this, GetBrepItem());
}

std::uint32_t RkOldManifoldSolidBrep::Deserialize(RkDeserialization& stream) {
    // When the item part fails, the member is not tried, since the stream no longer stands at its
    // flag.
    return ReadItemPart(stream, *this) ? ReadBrepMemberInto(stream, *this) : 0;
}

void RkOldShellBasedSurfaceModel::Serialize(RkSerialization& stream) {
    // The layout is that of the manifold solid, item part and B-rep member, so only the type id
    // tells the two records apart.
    WriteRecord(stream, kRkOldShellBasedSurfaceModelType, *this);
}

std::uint32_t RkOldShellBasedSurfaceModel::SerializeContent(RkSerialization& stream) {
    return WriteWithMember(stream, *this, GetBrepItem());
}

std::uint32_t RkOldShellBasedSurfaceModel::Deserialize(RkDeserialization& stream) {
    return ReadItemPart(stream, *this) ? ReadBrepMemberInto(stream, *this) : 0;
}

void RkOldFacetedSolidBrep::Serialize(RkSerialization& stream) {
    WriteRecord(stream, kRkOldFacetedSolidBrepType, *this);
}

std::uint32_t RkOldFacetedSolidBrep::SerializeContent(RkSerialization& stream) {
    // The member is the poly item here, and the reader accepts nothing but a legacy poly B-rep in
    // its place.
    return WriteWithMember(stream, *this, GetPolyItem());
}

std::uint32_t RkOldFacetedSolidBrep::Deserialize(RkDeserialization& stream) {
    return ReadItemPart(stream, *this) ? ReadPolyMemberInto(stream, *this) : 0;
}

void RkOldFacetedSurface::Serialize(RkSerialization& stream) { WriteRecord(stream, kRkOldFacetedSurfaceType, *this); }

std::uint32_t RkOldFacetedSurface::SerializeContent(RkSerialization& stream) {
    return WriteWithMember(stream, *this, GetPolyItem());
}

std::uint32_t RkOldFacetedSurface::Deserialize(RkDeserialization& stream) {
    return ReadItemPart(stream, *this) ? ReadPolyMemberInto(stream, *this) : 0;
}

// CSG solids.

std::uint32_t RkOldPureCsgSolid::RecordPrcType() const {
    // Preparation, write and read all take the type from here, so they agree on how the item data
    // is treated. A class whose own PRC type is not referencable goes under that of RkOldCsgSolid.
    const std::uint32_t own = GetPRCType();
    return IsReferencablePrcType(own) ? own : RkOldCsgSolid::kPrcType;
}

void RkOldPureCsgSolid::PrepareSerialize(RkSerializationWriteContext& context) {
    palvex::detail::PrepareItemDataAs(*this, context, RecordPrcType());
    // The tree is prepared without a scale guard, unlike the two members after it.
    if (root) {
        root->PrepareSerialize(context);
    }
    PrepareMember(context, GetBrepItem());
    PrepareMember(context, GetPolyItem());
}

void RkOldPureCsgSolid::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkOldCsgSolidType);
    SerializeContent(stream);
    // The record carries the type id of RkOldCsgSolid, whose content has a member flag after the
    // tree. This 0 is that flag: without it, RkOldCsgSolid::Deserialize would take the next
    // record's first bit for it.
    stream.WriteBoolean(0);
}

std::uint32_t RkOldPureCsgSolid::SerializeContent(RkSerialization& stream) {
    palvex::detail::SerializeItemDataAs(*this, stream, RecordPrcType());
    stream.WriteBoolean(root ? 1 : 0);
    if (root) {
        root->Serialize(stream);
    }
    return 1;
}

std::uint32_t RkOldPureCsgSolid::Deserialize(RkDeserialization& stream) {
    if (palvex::detail::DeserializeItemDataAs(*this, stream, RecordPrcType()) == 0) {
        return Damaged(stream);
    }
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return Damaged(stream);
    }
    if (has == 0) {
        return 1;
    }
    RkgCountedPtr<RkStep> element;
    const std::uint32_t read = ReadLegacySolidObject(stream, element);
    if (element) {
        // ReadLegacySolidObject also serves the feature list below, so the object it gives need
        // not be a CSG operand; the class is checked at run time before it becomes the root.
        auto* const tree = dynamic_cast<RkCsgBooleanOperand*>(element.GetPointer());
        if (tree == nullptr) {
            return Damaged(stream);
        }
        root = tree;
    }
    // The root is set even when this result reports a failure, so a partly read tree stays with
    // the solid.
    return read;
}

void RkOldCsgSolid::Serialize(RkSerialization& stream) { WriteRecord(stream, kRkOldCsgSolidType, *this); }

std::uint32_t RkOldCsgSolid::SerializeContent(RkSerialization& stream) {
    RkOldPureCsgSolid::SerializeContent(stream);
    WriteMember(stream, GetBrepItem());
    return 1;
}

std::uint32_t RkOldCsgSolid::Deserialize(RkDeserialization& stream) {
    // Any result but 1 from the tree becomes 0, and the member is left unread because its flag
    // comes after the whole tree.
    if (RkOldPureCsgSolid::Deserialize(stream) != 1) {
        return 0;
    }
    return ReadBrepMemberInto(stream, *this);
}

void RkOldFacetedCsgSolid::Serialize(RkSerialization& stream) { WriteRecord(stream, kRkOldFacetedCsgSolidType, *this); }

std::uint32_t RkOldFacetedCsgSolid::SerializeContent(RkSerialization& stream) {
    // The tree comes first and the poly item after it, matching the order in Deserialize.
    RkOldPureCsgSolid::SerializeContent(stream);
    WriteMember(stream, GetPolyItem());
    return 1;
}

std::uint32_t RkOldFacetedCsgSolid::Deserialize(RkDeserialization& stream) {
    if (RkOldPureCsgSolid::Deserialize(stream) != 1) {
        return 0;
    }
    return ReadPolyMemberInto(stream, *this);
}

// Feature-based solid.

void RkOldFeatureBasedSolid::PrepareSerialize(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareSerialize(context);
    // The guard lives to the end of the method, so the features are prepared under the B-rep
    // item's scale too. PrepareMember would not do: its guard ends with the member.
    const WriteScaleGuard scale(&context, brepItem.GetPointer());
    if (brepItem) {
        brepItem->PrepareSerialize(context);
    }
    // As a feature-based entity's: the items the features name (result
    // references included) are registered, so that their write finds them.
    for (std::uint32_t i = 0; i < elements.size; ++i) {
        context.PrepareFeature(elements.data[i].GetPointer());
    }
}

void RkOldFeatureBasedSolid::Serialize(RkSerialization& stream) {
    WriteRecord(stream, kRkOldFeatureBasedSolidType, *this);
}

std::uint32_t RkOldFeatureBasedSolid::SerializeContent(RkSerialization& stream) {
    RkOldSolidModel::SerializeContent(stream);
    // As in the preparation, the scale holds for the feature list as well as the B-rep item, which
    // is why WriteMember is not used.
    const WriteScaleGuard scale(&stream, brepItem.GetPointer());
    stream.WriteBoolean(brepItem ? 1 : 0);
    if (brepItem) {
        brepItem->Serialize(stream);
    }
    stream.WriteUnsignedInteger(elements.size);
    for (std::uint32_t i = 0; i < elements.size; ++i) {
        if (elements.data[i]) {
            elements.data[i]->Serialize(stream);
        } else {
            // The reader refuses an empty feature record: the write fails
            // visibly rather than lay down a list that does not read back.
            stream.WriteTypeId(0);
            MarkWriteFailed(stream);
        }
    }
    return 1;
}

std::uint32_t RkOldFeatureBasedSolid::Deserialize(RkDeserialization& stream) {
    if (!ReadItemPart(stream, *this) || ReadBrepMemberInto(stream, *this) != 1) {
        return 0;
    }
    std::uint32_t count = 0;
    // The 1 is the least size of a feature record, just as ReadFaceKinds passes 2 for its two
    // Bools.
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return Damaged(stream);
    }
    // Features gather in a local list that is handed to the solid on every way out of the loop. If
    // the third of five records fails, the solid keeps the first two and the read still reports
    // the failure.
    ElementList read;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkStep> element;
        const std::uint32_t result = ReadLegacySolidObject(stream, element);
        if (result != 1) {
            palvex::detail::TakeArray(elements, read);
            return result;
        }
        // An empty record gives a null element and is refused along with objects of other types.
        // The static_cast below relies on this test.
        if (!element || !element->IsOfType(kRkFeatureType)) {
            palvex::detail::TakeArray(elements, read);
            return Damaged(stream);
        }
        if (!palvex::detail::GuardAllocation(stream, [&] {
                read.Append(RkgCountedPtr<RkFeature>(static_cast<RkFeature*>(element.GetPointer())));
                return true;
            })) {
            palvex::detail::TakeArray(elements, read);
            return 0;
        }
    }
    palvex::detail::TakeArray(elements, read);
    return 1;
}

