// The root context's list of file structures with its index by UUID, the
// UUIDs given to file structures that have none, where another file structure
// finds an entity, and the description each file structure has in the header.
#include "model/RkFileStructure.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/FileStructureUuid.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkReferencableTypes.h"
#include "streaming/RkSerialization.h"

namespace {

// Passed to the buffer that the digest in AssignFileStructureUuid is written through.
constexpr std::uint32_t kDigestCapacity = 1000000;
// Decides which identifier means none in FindOwningFileStructure: version 7042 uses 0xFFFFFFFF,
// version 7043 uses 0.
constexpr std::uint32_t kIdentifierZeroVersion = 7043;

// A context without a root counts as its own root, so the functions below take a root or one of
// its children alike.
RkSerializationWriteContext& RootOf(RkSerializationWriteContext& context) {
    return context.GetRootContext() != nullptr ? *context.GetRootContext() : context;
}

const RkSerializationWriteContext& RootOf(const RkSerializationWriteContext& context) {
    return context.GetRootContext() != nullptr ? *context.GetRootContext() : context;
}

}  // namespace

// Adds the child to the root's list once: a repeated call finds it there and returns the same
// position.
std::uint32_t AddChildContext(RkSerializationWriteContext& context, RkSerializationWriteContext* child) {
    RkSerializationWriteContext& root = RootOf(context);
    const std::int32_t at = root.children.Find(child);
    return at >= 0 ? static_cast<std::uint32_t>(at) : root.children.Append(child);
}

std::int32_t IndexOfChildContext(const RkSerializationWriteContext& context, const RkSerializationWriteContext* child) {
    // The cast only matches the list's element type; the child is compared by address.
    return RootOf(context).children.Find(const_cast<RkSerializationWriteContext*>(child));
}

// An index past the end gives null rather than reading outside the list.
RkSerializationWriteContext* GetChildContext(const RkSerializationWriteContext& context, std::uint32_t index) {
    const RkSerializationWriteContext& root = RootOf(context);
    return index < root.children.size ? root.children.data[index] : nullptr;
}

// Binary search, which holds only while uuidIndex stays sorted by Compare; InsertChildUuid keeps
// that order. The result is a position in children, not in the index.
std::int32_t FindChildByUuid(const RkSerializationWriteContext& context, const RkUuid& uuid) {
    const RkSerializationWriteContext& root = RootOf(context);
    std::uint32_t low = 0;
    std::uint32_t high = root.uuidIndex.size;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const int order = uuid.Compare(root.uuidIndex.data[middle].Uuid);
        if (order == 0) {
            // An entry may name a child beyond the list; it then counts as not found, so a result
            // other than -1 can index children.
            const std::uint32_t child = root.uuidIndex.data[middle].Child;
            return child < root.children.size ? static_cast<std::int32_t>(child) : -1;
        }
        if (order < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return -1;
}

std::int32_t RkSerializationWriteContext::FindFileStructureIndex(const RkReferenceUniqueIdentifier& reference) const {
    return FindChildByUuid(*this, reference.Uuid);
}

// Takes the root itself, since it edits root.uuidIndex directly. The child's UUID must be final by
// now: changing it later would leave the entry under the old value. A missing child is entered
// with a default UUID. Returns the place in the index.
std::uint32_t InsertChildUuid(RkSerializationWriteContext& root, std::uint32_t childIndex) {
    RkSerializationWriteContext* child = GetChildContext(root, childIndex);
    const RkUuid uuid = child != nullptr ? *child->FileStructureRecord().GetFileStructureUuid() : RkUuid();
    std::uint32_t at = root.uuidIndex.size;
    // Walks back from the end until an entry is smaller than the new UUID. With A and C present, B
    // passes C, stops at A and goes in at 1. An equal UUID is passed too, so a duplicate lands
    // before the older one.
    while (at > 0 && uuid.Compare(root.uuidIndex.data[at - 1].Uuid) != 1) {
        --at;
    }
    root.uuidIndex.InsertAt(at, RkSerializationWriteContext::UuidIndexEntry{uuid, childIndex});
    return at;
}

// The order matters: the identity's UUID is taken over first, a digest fills in one that is still
// zero, and only then is the UUID entered in the root's index. The number counts from one.
void AssignFileStructureUuid(RkSerializationWriteContext& context, std::uint32_t number) {
    RkFileStructureContext& record = context.FileStructureRecord();
    RkFileStructureIdentity& name = record.Identity();
    // Kinds 5 and 6 are kReferenceOnly and kOwnFileKeptUuid: here the identity's UUID overrules
    // the record's.
    if ((name.WriteKind == 5 || name.WriteKind == 6) && name.Uuid != *record.GetFileStructureUuid()) {
        record.SetFileStructureUuid(name.Uuid);
    }
    if (record.FileStructure() != nullptr && record.GetFileStructureUuid()->IsZero()) {
        RkgArray<std::uint8_t> bytes;
        {
            // The sink, buffer and serialization live only in this block, so they are gone before
            // the bytes are turned into a UUID.
            RkgMemoryOutputSink sink(bytes);
            RkgOutputBuffer out(&sink, kDigestCapacity, 0);
            RkSerializationWriteContext fresh;
            RkSerialization digest;
            digest.SetOutput(&out);
            digest.SetWriteContext(&fresh);
            context.UniqueIdTables().WriteDigest(digest);
            digest.EndSection();
            digest.SetOutput(nullptr);
        }
        RkUuid uuid;
        MakeFileStructureUuid(uuid, bytes, number);
        record.SetFileStructureUuid(uuid);
        // The name refers to the record's own identity, so for these two kinds both now carry the
        // new UUID.
        if (name.WriteKind == RkFileStructureIdentity::kOwnFileNewUuid || name.WriteKind == RkFileStructureIdentity::kInFull) {
            name.Uuid = uuid;
        }
    }
    if (RkSerializationWriteContext* root = context.GetRootContext()) {
        // The one-based number becomes a position in children: number 1 is child 0. It must be at
        // least 1 here.
        InsertChildUuid(*root, number - 1);
    } else if (context.uuidIndex.size > context.children.size) {
        context.uuidIndex.SetCapacity(context.children.size);
    }
}

// Returns 0 when an owner is found and -1 otherwise; this is a status, not a position. On -1 the
// reference is left as it was.
std::int32_t FindOwningFileStructure(RkSerializationWriteContext& context, RkPRCAllBase& entity,
                                     RkReferenceUniqueIdentifier& out) {
    const std::uint32_t none = context.GetVersion() < kIdentifierZeroVersion ? 0xFFFFFFFF : 0;
    const std::uint32_t identifier = GetEntityUniqueId(entity, none);
    const std::uint32_t type = entity.GetPRCType();
    // Without an identifier, an entity of a referencable type cannot be named. Other types go on
    // with the none value, which is stored as index -1 below version 7043.
    if (identifier == none && IsReferencablePrcType(type)) {
        return -1;
    }
    const auto found = [&](const RkSerializationWriteContext& owner) {
        out.Uuid = *owner.FileStructureRecord().GetFileStructureUuid();
        out.Type = type;
        out.Index = static_cast<std::int32_t>(identifier);
        return 0;
    };
    // The entity's own context is asked first, so it wins over its siblings; a result of 0 is
    // taken as the entity belonging there.
    if (context.UniqueIdTables().MarkWritten(&entity, false) == 0) {
        return found(context);
    }
    RkSerializationWriteContext& root = RootOf(context);
    for (std::uint32_t i = 0; i < root.GetChildCount(); ++i) {
        RkSerializationWriteContext* child = GetChildContext(root, i);
        // The starting context has already been asked and is passed over.
        if (child != &context && child->UniqueIdTables().MarkWritten(&entity, false) == 0) {
            return found(*child);
        }
    }
    return -1;
}

// The order is fixed: UUID words, reserved word, offset count, offsets. With no offsets the count
// 0 ends the description.
void WriteFileStructureDescription(const RkFileStructureContext& record, RkSerialization& stream) {
    const RkUuid* uuid = record.GetFileStructureUuid();
    for (const std::uint32_t word : uuid->Words) {
        stream.WriteUncompressedUnsignedInteger(word, nullptr, 0);
    }
    // The published descriptor's reserved word is 0 for every structure, one
    // written in reference form too (its sections are a valid empty file
    // structure). Files that carry 2 there still read (kind 3).
    stream.WriteUncompressedUnsignedInteger(0, nullptr, 1);
    const RkgArray<std::uint32_t>& offsets = record.GetSectionOffsets();
    stream.WriteUncompressedUnsignedInteger(offsets.size, nullptr, 0);
    for (std::uint32_t i = 0; i < offsets.size; ++i) {
        stream.WriteUncompressedUnsignedInteger(offsets.data[i], nullptr, 0);
    }
}
