// PRC records of the bodies, connexes and shells.

#include "streaming/RkDeserialization.h"
#include "serialization/topology/RkPrcTopology.h"
#include "topology/swap/RkSchemaInMemory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/swap/RkSwapState.h"
#include "topology/RkWireBody.h"
#include "serialization/compressed/RkCompressedBodyWrites.h"

namespace {

// The code RkBody::ReadPRC ends its level with, between the topology base and the concrete body.
constexpr std::uint32_t kBodyCode = 152;
// Written by RkWireBody::WriteSingleWireBodyPRC, where the object's own type is not that of the
// record.
constexpr std::uint32_t kSingleWireBodyCode = 153;
// The flag bits as held in memory. The record has them as 1 and 2, so both the read and
// WriteSingleWireBodyPRC translate between the two forms.
constexpr std::uint8_t kBoxBit1 = 0x10;
constexpr std::uint8_t kBoxBit2 = 0x20;
// Faces between two steps of the look-ahead over the faces' records: the
// prepare walk does little per face, so its loads are asked for further
// ahead than the write's, which also deflates what it writes.
constexpr std::uint32_t kPrepareLookAheadSpacing = 4;
constexpr std::uint32_t kWriteLookAheadSpacing = 1;

// The prepare walks' form of the IsNoBrep test the writes make on the stream. When it holds, the
// walks stop at the body and the writes put no topology under it.
bool NoBrep(RkSerializationWriteContext& context) {
    return context.FileInfo().IsNoBrep();
}

// Reads a count the rest of the section can hold, each element being at
// least one item reference (two bits).
bool ReadItemCount(RkDeserialization& stream, std::uint32_t& count) {
    // Checked before the callers reserve room, so that a damaged count fails here and not as a
    // huge allocation.
    if (!palvex::detail::ReadCount(stream, 2, count)) {
        palvex::detail::FailTopoRead(stream, 1);
        return false;
    }
    return true;
}

// One reference that must hold an item of `type`.
template <class Item>
bool ReadItemOf(RkDeserialization& stream, std::uint32_t type, RkgCountedPtr<Item>& out) {
    // Stricter than CreatePrcTopoItem, which succeeds for a null item: here a null reference, or
    // an index to an entry that was read past, is a failure. The type test has to come before the
    // cast below.
    RkgCountedPtr<RkTopoItem> item;
    if (CreatePrcTopoItem(stream, item) == 0 || !item || !item->IsOfType(type)) {
        return false;
    }
    out = static_cast<Item*>(item.GetPointer());
    return true;
}

// A count, then that many references to items of `type`; the list takes
// them only when all were read.
template <class Item>
bool ReadItemList(RkDeserialization& stream, std::uint32_t type, RkgArray<RkgCountedPtr<Item>>& list) {
    std::uint32_t count = 0;
    if (!ReadItemCount(stream, count)) {
        return false;
    }
    // Gathered apart from `list`, so that a failure half way leaves the list as it was.
    RkgArray<RkgCountedPtr<Item>> read;
    read.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<Item> item;
        if (!ReadItemOf(stream, type, item)) {
            return false;
        }
        read.Append(item);
    }
    palvex::detail::TakeArray(list, read);
    return true;
}

template <class Item>
void WriteItemList(RkSerialization& stream, const RkgArray<RkgCountedPtr<Item>>& list) {
    stream.WriteUnsignedInteger(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        stream.WriteTopoItemReference(list.data[i].GetPointer());
    }
}

// The preparation shared by the bodies that enter the context table.
std::uint32_t RegisterBodyContext(RkSerializationWriteContext& context, RkBody& body) {
    return context.ContextHelper().RegisterBody(context, &body, 1.0, body.GetScale()) != 0 ? 1 : 0;
}

}  // namespace

// Bodies.

void RkBody::WriteBodyContent(RkSerialization& stream) {
    // The behaviour character tells the reader whether a bounding box follows in a B-rep record,
    // so it goes ahead of the derived content.
    WriteBaseContent(stream);
    stream.WriteCharacter(WrittenBehaviour());
}

// Registering the entity is the body level's own step: connexes and shells call the RkTopoItem
// preparation directly and skip it.
std::uint32_t RkBody::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkTopoItem::PrepareWritePRC(context) == 0) {
        return 0;
    }
    context.RegisterEntity(this);
    return 1;
}

// The base level of the body reads. Flags and context are set here, before the derived class goes
// on, since RkBrepData::ReadPRC asks IsBoundingBoxSet() to know whether a box follows its
// connexes.
std::uint32_t RkBody::ReadPRC(RkDeserialization& stream) {
    if (RkTopoItem::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint8_t behaviour = 0;
    if (stream.ReadCharacter(behaviour) == 0) {
        return PALVEX_TRACE_READ();
    }
    // Bits another writer sets beyond the two box bits carry nothing here,
    // and go back as read.
    SetFlags(static_cast<std::uint8_t>((behaviour & 1 ? kBoxBit1 : 0) | (behaviour & 2 ? kBoxBit2 : 0)));
    // A character of 7, for example, sets the flags to 0x30 and is itself kept as 7.
    KeepDeclaredBehaviour(behaviour);
    // Bodies read under a context share it. A body read without one gets a context of its own,
    // built from Flags(), which is why the flags are set first.
    RkTopoContext* const current = stream.TopoContext();
    if (current != nullptr) {
        SetTopoContext(RkgCountedPtr<RkTopoContext>(current));
    } else {
        RkgCountedPtr<RkTopoContext> own(new RkTopoContext(Flags()));
        SetTopoContext(own);
    }
    return palvex::detail::EndTopoEntity(stream, kBodyCode);
}

// B-rep data.

void RkBrepData::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(GetPRCType(), "PRC_TYPE_TOPO_BrepData");
    WriteContent(stream);
}

// Without B-rep the list is written as a count of 0 and not left out, because RkBrepData::ReadPRC
// reads a count in either case. The box does not depend on that choice.
void RkBrepData::WriteContent(RkSerialization& stream) {
    WriteBodyContent(stream);
    if (stream.IsNoBrep()) {
        stream.WriteUnsignedInteger(0);
    } else {
        WriteItemList(stream, connexes);
    }
    // No marker goes before the box: the reader relies on the behaviour character alone, so this
    // test has to agree with what WriteBodyContent wrote.
    if (IsBoundingBoxSet()) {
        // Written at the single precision the box always travelled with.
        for (const double value : box) {
            // 0.1, for example, goes out as 0.10000000149011612, the nearest float widened again.
            stream.WriteDouble(static_cast<double>(static_cast<float>(value)));
        }
    }
}

// The body and its context are registered before the two early returns, so a body whose connexes
// are not visited is still known to the write.
std::uint32_t RkBrepData::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkBody::PrepareWritePRC(context) == 0 || RegisterBodyContext(context, *this) == 0) {
        return 0;
    }
    if (NoBrep(context)) {
        return 1;
    }
    // A swapped-out context is copied as it was swapped, with the schemas it
    // was written with: visiting the connexes would bring the topology back
    // into memory.
    RkTopoContext* const topo = TopoContext().GetPointer();
    if (context.AllowsSwapCopy() && topo != nullptr && !IsEntityInMemory(*topo)) {
        // With or without kept schemas the connexes stay unvisited and the preparation succeeds.
        if (const RkSchemaInMemory* const kept = RkSwapState::SchemasInMemory(*topo)) {
            kept->Restore(context.SchemaRegistry());
        }
        return 1;
    }
    // Null connexes are passed over; the first one that fails ends the walk.
    for (std::uint32_t i = 0; i < connexes.size; ++i) {
        if (connexes.data[i] && connexes.data[i]->PrepareWritePRC(context) == 0) {
            return 0;
        }
    }
    return 1;
}

// Reads in the order WriteContent writes: the body level, the connexes, then the box if the flags
// announce one.
std::uint32_t RkBrepData::ReadPRC(RkDeserialization& stream) {
    if (RkBody::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (!ReadItemList(stream, kRkConnexType, connexes)) {
        return PALVEX_TRACE_READ();
    }
    if (IsBoundingBoxSet()) {
        for (double& value : box) {
            double widened = 0.0;
            if (stream.ReadDouble(widened) == 0) {
                return PALVEX_TRACE_READ();
            }
            // The same narrowing as in the write, so that a box read from a record and written
            // again keeps its values.
            value = static_cast<double>(static_cast<float>(widened));
        }
    }
    return palvex::detail::EndTopoEntity(stream, GetPRCType());
}

std::uint32_t RkBrepData::SerializeCompressed(RkSerialization& stream) { return WriteCompressedBrep(stream, *this); }

// Single wire body.

void RkSingleWireBody::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(GetPRCType(), "PRC_TYPE_TOPO_SingleWireBody");
    WriteContent(stream);
}

void RkSingleWireBody::WriteContent(RkSerialization& stream) {
    WriteBodyContent(stream);
    // Without B-rep a null reference fills the slot, which ReadPRC accepts as a body without edge.
    stream.WriteTopoItemReference(stream.IsNoBrep() ? nullptr : wireEdge.GetPointer());
}

std::uint32_t RkSingleWireBody::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkBody::PrepareWritePRC(context) == 0 || RegisterBodyContext(context, *this) == 0) {
        return 0;
    }
    // A body without edge is no failure: its context is registered and nothing is left to prepare.
    if (NoBrep(context) || !wireEdge) {
        return 1;
    }
    return wireEdge->PrepareWritePRC(context);
}

std::uint32_t RkSingleWireBody::ReadPRC(RkDeserialization& stream) {
    if (RkBody::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    RkgCountedPtr<RkTopoItem> item;
    // Called directly and not through ReadItemOf, because a null item is allowed here. Only a
    // reference that cannot be read fails the body.
    if (CreatePrcTopoItem(stream, item) == 0) {
        return PALVEX_TRACE_READ();
    }
    // Another class in the slot leaves the body without edge.
    wireEdge = item && item->IsOfType(kRkWireEdgeType) ? static_cast<RkWireEdge*>(item.GetPointer()) : nullptr;
    return palvex::detail::EndTopoEntity(stream, GetPRCType());
}

std::uint32_t RkSingleWireBody::SerializeCompressed(RkSerialization& stream) {
    return WriteCompressedWireBody(stream, *this);
}

// Wire body.

void RkWireBody::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(GetPRCType(), "PRC_TYPE_TOPO_WireBody");
    WriteContent(stream);
}

void RkWireBody::WriteContent(RkSerialization& stream) {
    WriteBodyContent(stream);
    // The count of 0 keeps the layout whole for ReadPRC, which reads a count in either case.
    if (stream.IsNoBrep()) {
        stream.WriteUnsignedInteger(0);
        return;
    }
    WriteItemList(stream, wireEdges);
}

// Writes one wire edge as a single wire body record of its own. Edge 0 carries the base content
// and behaviour of the whole body; later edges carry only the box bits, so the name, attributes
// and identifier are written once. A body with three edges gives three records, the first of them
// named.
void RkWireBody::WriteSingleWireBodyPRC(RkSerialization& stream, std::uint32_t edge) {
    stream.WriteUnsignedInteger(kSingleWireBodyCode, "PRC_TYPE_TOPO_SingleWireBody");
    if (edge == 0) {
        WriteBodyContent(stream);
    } else {
        // No base information; the same bounding-box behaviour.
        stream.WriteBool(0);
        const std::uint8_t box = Flags() & (kBoxBit1 | kBoxBit2);
        // Flags of 0x30 give 3 and flags of 0x10 give 1, the reverse of the mapping in
        // RkBody::ReadPRC.
        stream.WriteCharacter(static_cast<std::uint8_t>((box & kBoxBit1 ? 1 : 0) | (box & kBoxBit2 ? 2 : 0)));
    }
    // An index past the list is answered with a null reference, which is how edge 0 of an empty
    // body is written.
    const bool held = !stream.IsNoBrep() && edge < wireEdges.size;
    stream.WriteTopoItemReference(held ? wireEdges.data[edge].GetPointer() : nullptr);
}

// Never 0: an empty body counts as one, so that its base content still has a record to travel in.
// Sizes 0 and 1 give 1, and 3 gives 3.
std::uint32_t RkWireBody::PublishedBodyCount() const { return wireEdges.size > 1 ? wireEdges.size : 1; }

std::uint32_t RkWireBody::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkBody::PrepareWritePRC(context) == 0) {
        return 0;
    }
    // The wire edges are not prepared.
    return RegisterBodyContext(context, *this);
}

std::uint32_t RkWireBody::ReadPRC(RkDeserialization& stream) {
    if (RkBody::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    // Unlike the single edge of RkSingleWireBody, a null item or one of another class in this list
    // fails the read.
    if (!ReadItemList(stream, kRkWireEdgeType, wireEdges)) {
        return PALVEX_TRACE_READ();
    }
    return palvex::detail::EndTopoEntity(stream, GetPRCType());
}

// Connex.

void RkConnex::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(GetPRCType(), "PRC_TYPE_TOPO_Connex");
    WriteContent(stream);
}

// No IsNoBrep test is needed at this level: the B-rep body then writes no connex references.
void RkConnex::WriteContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    WriteItemList(stream, shells);
}

std::uint32_t RkConnex::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkTopoItem::PrepareWritePRC(context) == 0) {
        return 0;
    }
    // Null shells are passed over; the first failure is handed up and stops the body's preparation
    // too.
    for (std::uint32_t i = 0; i < shells.size; ++i) {
        if (shells.data[i] && shells.data[i]->PrepareWritePRC(context) == 0) {
            return 0;
        }
    }
    return 1;
}

std::uint32_t RkConnex::ReadPRC(RkDeserialization& stream) {
    if (RkTopoItem::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    // The shells are replaced only when the whole list was read; a null shell or an item of
    // another class fails the connex.
    if (!ReadItemList(stream, kRkShellType, shells)) {
        return PALVEX_TRACE_READ();
    }
    return palvex::detail::EndTopoEntity(stream, GetPRCType());
}

// Shell.

void RkShell::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(GetPRCType(), "PRC_TYPE_TOPO_Shell");
    WriteContent(stream);
}

// Each face reference is followed at once by its orientation, not by a second list. `orientations`
// runs parallel to `faces` and is indexed by the face count, so it has to hold at least as many
// entries.
void RkShell::WriteContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    stream.WriteBool(closed);
    stream.WriteUnsignedInteger(faces.size);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        // Asked for ahead of writing face `i`, so that the records of the faces after it are
        // already loading meanwhile.
        palvex::detail::LookAheadOfFace(faces.data, faces.size, i, kWriteLookAheadSpacing);
        stream.WriteTopoItemReference(faces.data[i].GetPointer());
        stream.WriteCharacter(orientations.data[i]);
    }
}

std::uint32_t RkShell::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkTopoItem::PrepareWritePRC(context) == 0) {
        return 0;
    }
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        palvex::detail::LookAheadOfFace(faces.data, faces.size, i, kPrepareLookAheadSpacing);
        // The look-ahead above only starts loads; the preparation itself happens here, with null
        // faces passed over.
        if (faces.data[i] && faces.data[i]->PrepareWritePRC(context) == 0) {
            return 0;
        }
    }
    return 1;
}

std::uint32_t RkShell::ReadPRC(RkDeserialization& stream) {
    if (RkTopoItem::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint8_t isClosed = 0;
    std::uint32_t count = 0;
    if (stream.ReadBool(isClosed) == 0 || !ReadItemCount(stream, count)) {
        return PALVEX_TRACE_READ();
    }
    // Set before the faces are read, so a failure among them leaves the new closed value beside
    // the old lists.
    closed = isClosed;
    // Both lists are built apart and taken together after the loop, so that a failed read cannot
    // leave faces and orientations of different lengths.
    FaceList readFaces;
    RkgArray<std::uint8_t> readOrientations;
    readFaces.Reserve(count);
    readOrientations.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkFace> face;
        std::uint8_t orientation = 0;
        // A null face fails the shell here, and the orientation is read only after a valid face,
        // in the order WriteContent puts them.
        if (!ReadItemOf(stream, kRkFaceType, face) || stream.ReadCharacter(orientation) == 0) {
            return PALVEX_TRACE_READ();
        }
        readFaces.Append(face);
        readOrientations.Append(orientation);
    }
    palvex::detail::TakeArray(faces, readFaces);
    palvex::detail::TakeArray(orientations, readOrientations);
    return palvex::detail::EndTopoEntity(stream, GetPRCType());
}
