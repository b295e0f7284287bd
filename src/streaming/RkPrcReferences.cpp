// References across file structures (205) and onto topological items (206),
// the type tables behind them, and the key strings and key names.

#include "streaming/RkPrcReferences.h"

#include <new>
#include <string>

#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkReferencableTypes.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "topology/RkBody.h"

namespace {

using palvex::detail::FailPrcRead;

// From this version every reference opens with its own code.
constexpr std::uint32_t kReferenceCodeVersion = 7046;
constexpr std::uint32_t kEntityReferenceCode = 205;
constexpr std::uint32_t kTopoReferenceCode = 206;
// What a reference on an item of no topology kind is written as.
constexpr std::uint32_t kFaceCode = 149;
// Every index costs at least one bit.
constexpr std::uint32_t kIndexBits = 1;

// Two tables are needed because several class ids share a code. 1000008, 1000015 and 1000016 all
// map to 148, while 148 maps back to 1000008 alone, so a kind may return from a round trip as
// another class id of the same code.
struct TypeRow {
    std::uint32_t typeId;
    std::uint32_t prcType;
};

// Class ids in order; PRC codes 0 have no topology form.
constexpr TypeRow kTopologyTypes[] = {
    {1000002, 144}, {1000003, 143}, {1000004, 144}, {1000005, 143}, {1000006, 146}, {1000007, 147},
    {1000008, 148}, {1000009, 149}, {1000010, 150}, {1000011, 151}, {1000012, 154}, {1000013, 0},
    {1000014, 141}, {1000015, 148}, {1000016, 148}, {1000017, 145}, {1000018, 153}, {1000019, 157},
};

// The codes readers create, each with the class that the code names first.
constexpr TypeRow kTopologyClasses[] = {
    {1000014, 141}, {1000003, 143}, {1000002, 144}, {1000017, 145}, {1000006, 146}, {1000007, 147}, {1000008, 148},
    {1000009, 149}, {1000010, 150}, {1000011, 151}, {1000018, 153}, {1000012, 154}, {1000019, 157},
};

// The UUID of the file structure the stream writes; null without a context.
const RkUuid* WrittenUuid(const RkSerialization& stream) {
    // The entity reference writer compares this UUID with the target's to decide whether the short
    // same-file form will do.
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    return context != nullptr ? context->FileStructureRecord().GetFileStructureUuid() : nullptr;
}

// The digit's value, 0 to 15 in either letter case, or -1 for another character: u'b' gives 1 + 10
// = 11.
int HexDigit(RkWChar c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// Searches from the end, because an entity name may hold dots of its own while a hexadecimal key
// holds none. In "a.b.3F" the result is 3, which leaves "a.b" as the name.
int LastDot(const RkString& text) {
    const RkWChar* units = text.GetText();
    for (int i = text.GetLength() - 1; i >= 0; --i) {
        if (units[i] == u'.') {
            return i;
        }
    }
    return -1;
}

// The units of `text` from `start` to its end.
RkString Tail(const RkString& text, int start) {
    RkString out;
    text.Right(out, text.GetLength() - start);
    return out;
}

// Makes the object first and lets ReadPRC fill it. `oldCode` matters only below
// kReferenceCodeVersion, where the caller has already consumed the kind from the stream; from that
// version on ReadPRC reads the kind itself.
std::uint32_t ReadTopoReference(RkDeserialization& stream, std::uint32_t oldCode, RkPRCAllBase*& out) {
    RkReferenceOnTopoItem* reference = nullptr;
    try {
        reference = new RkReferenceOnTopoItem();
    } catch (const std::bad_alloc&) {
        stream.Fail(kRkgInputMemory);
        return PALVEX_TRACE_READ();
    }
    // Holds a count during the read, so that a failure releases the object unless the context has
    // taken hold of it too.
    RkgCountedPtr<RkReferenceOnTopoItem> held(reference);
    if (stream.GetVersion() < kReferenceCodeVersion) {
        reference->SetItemKind(static_cast<std::uint32_t>(TypeIdOfPrcTopologyType(oldCode)));
    }
    if (reference->ReadPRC(stream) == 0) {
        // A pending body reference may name it: it lives with the context.
        if (RkDeserializationContext* context = stream.GetReadContext(); context != nullptr) {
            context->HoldFactoryEntity(reference);
        }
        return FailPrcRead(stream);
    }
    // Gives up the local count without destroying the object. The caller receives a bare pointer
    // and has to take a count of its own to keep it.
    held.Detach();
    out = reference;
    return 1;
}

// A reference into another file structure by a zero UUID names none a
// reader can find: the write fails.
void FailOnZeroUuid(RkSerialization& stream, const RkUuid& uuid) {
    // Sets the status only when none is set, so the first error stays the reported one. The
    // callers still write the UUID afterwards; the status alone marks the output as failed.
    if (uuid.IsZero() && stream.GetOutput() != nullptr && stream.GetStatus() == 0) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
}

}  // namespace

// Tables.

std::uint32_t PrcTopologyTypeOfTypeId(std::uint32_t typeId) noexcept {
    // 0 has two sources: an id with no row, and 1000013, whose row holds 0. Callers cannot tell
    // them apart.
    for (const TypeRow& row : kTopologyTypes) {
        if (row.typeId == typeId) {
            return row.prcType;
        }
    }
    return 0;
}

// Searches kTopologyClasses, where each code occurs once, so 144 gives 1000002 and not 1000004.
// The readers in this file store the result as an unsigned item kind, without a check for -1.
std::int32_t TypeIdOfPrcTopologyType(std::uint32_t prcType) noexcept {
    for (const TypeRow& row : kTopologyClasses) {
        if (row.prcType == prcType) {
            return static_cast<std::int32_t>(row.typeId);
        }
    }
    return -1;
}

// 147 is left out although both tables hold it; WriteContent therefore tests for it separately.
// Codes such as 141, 153, 154 and 157 are in the tables too but fail this test.
bool IsTopologyPrcType(std::uint32_t prcType) noexcept {
    return (prcType >= 143 && prcType <= 146) || (prcType >= 148 && prcType <= 151);
}

bool IsTopologyEntity(const RkgCountedObjectWithType* object) {
    return object != nullptr && IsTopologyPrcType(object->GetPRCType());
}

// Entity references.

std::uint32_t RkReferenceUniqueIdentifier::Write(RkSerialization& stream) const {
    // The order written here is the order ReadPrcReference and ReadEntityReferenceFields consume:
    // code, kind, same-file flag, UUID when the flag is 0, index. A change on one side needs the
    // same change on the other.
    if (stream.GetVersion() >= kReferenceCodeVersion) {
        stream.WriteUnsignedInteger(kEntityReferenceCode);
    }
    stream.WriteUnsignedInteger(Type);
    const RkUuid* written = WrittenUuid(stream);
    // Without a write context there is no UUID to compare with, so the reference is written with
    // its full UUID.
    const bool same = written != nullptr && *written == Uuid;
    stream.WriteBool(same ? 1 : 0);
    if (!same) {
        FailOnZeroUuid(stream, Uuid);
        Uuid.Write(stream);
    }
    // The signed index travels as its unsigned bit pattern and is cast back on reading: -1 goes
    // out as 4294967295 and returns as -1.
    stream.WriteUnsignedInteger(static_cast<std::uint32_t>(Index));
    return 1;
}

// Shared by entity references and references on topological items. The last field is an index for
// the first and the geometry context number for the second, so it gets no range check here.
std::uint32_t palvex::detail::ReadEntityReferenceFields(RkDeserialization& stream, RkReferenceUniqueIdentifier& out) {
    std::uint8_t same = 0;
    if (stream.ReadBool(same) == 0) {
        return FailPrcRead(stream);
    }
    if (same != 0) {
        // A set flag means that no UUID follows in the stream; it is taken from the file structure
        // being read. Without a read context it becomes the zero UUID.
        const RkDeserializationContext* context = stream.GetReadContext();
        out.Uuid = context != nullptr ? *context->FileStructureRecord().GetFileStructureUuid() : RkUuid();
    } else if (out.Uuid.Read(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t index = 0;
    if (stream.ReadUnsignedInteger(index) == 0) {
        return FailPrcRead(stream);
    }
    out.Index = static_cast<std::int32_t>(index);
    return 1;
}

// A result of 1 with `out` still null is no failure: the reference was left pending for the owner,
// or a foreign entity was consumed. Callers must test the result, not the pointer. A null owner
// asks for a target that has already been read.
std::uint32_t ReadPrcReference(RkDeserialization& stream, RkPRCAllBase* owner, RkPRCAllBase*& out) {
    out = nullptr;
    const bool coded = stream.GetVersion() >= kReferenceCodeVersion;
    RkReferenceUniqueIdentifier reference;
    std::uint32_t code = 0;
    if (coded) {
        if (stream.ReadUnsignedInteger(code) == 0) {
            return FailPrcRead(stream);
        }
    } else {
        // The kind alone tells the two forms apart.
        if (stream.ReadUnsignedInteger(reference.Type) == 0) {
            return FailPrcRead(stream);
        }
        // The referencable kinds are tested first, so a kind that both tests accept counts as an
        // entity reference. A kind that neither accepts fails the read, since the layout of what
        // follows is then unknown.
        if (IsReferencablePrcType(reference.Type)) {
            code = kEntityReferenceCode;
        } else if (IsTopologyPrcType(reference.Type)) {
            code = kTopoReferenceCode;
        } else {
            return FailPrcRead(stream);
        }
    }
    if (code == kTopoReferenceCode) {
        return ReadTopoReference(stream, reference.Type, out);
    }
    // Another code belongs to a foreign entity; the schema reader consumes its data so that the
    // stream stands at the next item.
    if (code != kEntityReferenceCode) {
        return stream.ReadSchemaForType(code) != 0 ? 1 : FailPrcRead(stream);
    }
    // In the coded form the kind comes after the code and is read here. In the older form it has
    // already been read above, and a second read would take the same-file flag for it.
    if ((coded && stream.ReadUnsignedInteger(reference.Type) == 0) ||
        palvex::detail::ReadEntityReferenceFields(stream, reference) == 0) {
        return FailPrcRead(stream);
    }
    RkDeserializationContext* context = stream.GetReadContext();
    RkPRCAllBase* target = context != nullptr ? context->ResolveReference(reference) : nullptr;
    // Without an owner nothing could receive the target later, so a missing target fails at once
    // instead of being left pending.
    if (owner == nullptr) {
        if (target == nullptr) {
            return palvex::detail::FailDanglingIndex(stream, 0,
                                                     "the reference (type " + std::to_string(reference.Type) +
                                                         ", identifier " + std::to_string(reference.Index) +
                                                         ") names no entity read before it");
        }
        out = target;
        return 1;
    }
    if (target != nullptr) {
        out = target;
    } else if (context != nullptr) {
        RkPendingReference pending{RkgCountedPtr<RkPRCAllBase>(owner), RkgCountedPtr<RkPRCAllBase>(), reference};
        // Where it was read: a target still missing when the read ends fails
        // the read there, with the owner as the referring entity.
        const palvex::detail::PrcReadPlace& place = stream.ReadPlace();
        pending.Section = static_cast<std::uint8_t>(place.Section);
        // The owner's own PRC type is used when it has one; for an owner of type 0 the entity type
        // at the read place stands in.
        pending.EntityType = owner->GetPRCType() != 0 ? owner->GetPRCType() : place.EntityType;
        if (const RkgInputBuffer* input = stream.GetInput(); input != nullptr) {
            pending.SectionByte = input->SectionStartByte();
            pending.BitOffset = input->SectionBitsRead();
        }
        context->AddPendingReference(pending);
    }
    stream.ReadSchemaForType(kEntityReferenceCode);
    return 1;
}

// References on topological items, PRC form.

std::uint32_t RkReferenceOnTopoItem::PrepareWritePRC(RkSerializationWriteContext&) { return 1; }

// ReadPrcReference consumes the code before ReadPRC runs, which is why ReadPRC itself starts at
// the kind.
void RkReferenceOnTopoItem::WritePRC(RkSerialization& stream) {
    if (stream.GetVersion() >= kReferenceCodeVersion) {
        stream.WriteUnsignedInteger(kTopoReferenceCode, "PRC_TYPE_MISC_ReferenceOnTopology");
    }
    WriteContent(stream);
}

void RkReferenceOnTopoItem::WriteContent(RkSerialization& stream) {
    // The target's own kind and every index: a face code with one index would
    // make every edge, coedge or vertex reference a face reference.
    const std::uint32_t type = PrcTopologyTypeOfTypeId(GetItemKind());
    // 1000012 maps to 154, which fails the test and goes out as 149; 1000007 maps to 147, which
    // the second condition lets through. An id without a row gives 0 and also goes out as 149.
    stream.WriteUnsignedInteger(IsTopologyPrcType(type) || type == 147 ? type : kFaceCode);
    // A body is no referencable entity: its file structure is the one whose
    // geometry table holds it, this one first.
    const auto* body =
        brepData && brepData->IsOfType(kRkBrepDataType) ? static_cast<const RkBody*>(brepData.GetPointer()) : nullptr;
    RkSerializationWriteContext* context = stream.GetWriteContext();
    const RkSerializationWriteContext* owning = nullptr;
    std::uint32_t contextNumber = 0;
    std::uint32_t bodyIndex = 0;
    if (body != nullptr && context != nullptr) {
        // 0 means found here, and only then are the two numbers used. They index the geometry
        // tables of the owning file structure, so they belong with its UUID.
        if (context->FindGeometryReference(body, contextNumber, bodyIndex) == 0) {
            owning = context;
        } else {
            // The other file structures are children of the root, so the search goes up to the
            // root and across. It stops at the first child that knows the body and skips this
            // context, which was searched already.
            RkSerializationWriteContext& root = context->GetRootContext() != nullptr ? *context->GetRootContext() : *context;
            for (std::uint32_t i = 0; i < root.GetChildCount() && owning == nullptr; ++i) {
                const RkSerializationWriteContext* child = GetChildContext(root, i);
                if (child != nullptr && child != context &&
                    child->FindGeometryReference(body, contextNumber, bodyIndex) == 0) {
                    owning = child;
                }
            }
        }
    }
    const bool present = owning != nullptr;
    const RkUuid uuid = present ? *owning->FileStructureRecord().GetFileStructureUuid() : RkUuid();
    const bool same = owning == context;
    // Without a located body the reference ends after this flag, and the item indices are not
    // written. The presence flag uses WriteBoolean and the same-file flag WriteBool, matching
    // ReadBoolean and ReadBool in the reader; the two are not interchangeable.
    stream.WriteBoolean(present ? 1 : 0);
    if (!present) {
        return;
    }
    stream.WriteBool(same ? 1 : 0);
    if (!same) {
        FailOnZeroUuid(stream, uuid);
        uuid.Write(stream);
    }
    stream.WriteUnsignedInteger(contextNumber);
    stream.WriteUnsignedInteger(bodyIndex);
    stream.WriteUnsignedInteger(indices.size);
    for (std::uint32_t i = 0; i < indices.size; ++i) {
        stream.WriteUnsignedInteger(indices.data[i]);
    }
}

// Mirrors WriteContent: kind, presence, location, body index, item indices. Below
// kReferenceCodeVersion the kind must be set by the caller beforehand, as ReadTopoReference does.
std::uint32_t RkReferenceOnTopoItem::ReadPRC(RkDeserialization& stream) {
    if (stream.GetVersion() >= kReferenceCodeVersion) {
        std::uint32_t type = 0;
        if (stream.ReadUnsignedInteger(type) == 0) {
            return FailPrcRead(stream);
        }
        SetItemKind(static_cast<std::uint32_t>(TypeIdOfPrcTopologyType(type)));
    }
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return FailPrcRead(stream);
    }
    if (present != 0) {
        RkReferenceUniqueIdentifier located;
        if (palvex::detail::ReadEntityReferenceFields(stream, located) == 0) {
            return 0;
        }
        // The index field was the context number; the body index follows.
        const auto contextNumber = static_cast<std::uint32_t>(located.Index);
        std::uint32_t bodyIndex = 0;
        if (stream.ReadUnsignedInteger(bodyIndex) == 0) {
            return FailPrcRead(stream);
        }
        RkDeserializationContext* context = stream.GetReadContext();
        if (context == nullptr) {
            return FailPrcRead(stream);
        }
        // A body of this same file structure may be resolved later, so the result is not tested
        // here. A body of another one must resolve now, and failing to find its context or the
        // body fails the read.
        if (located.Uuid == *context->FileStructureRecord().GetFileStructureUuid()) {
            context->ResolveGeometryReference(contextNumber, bodyIndex, this, &stream);
        } else {
            const std::int32_t at = context->FindFileStructureIndex(located.Uuid);
            RkDeserializationContext* other =
                at >= 0 ? context->GetChildContext(static_cast<std::uint32_t>(at)) : nullptr;
            if (other == nullptr ||
                other->GeometryReferences().ResolveBodyReference(&stream, contextNumber, bodyIndex, this, 0) == 0) {
                return FailPrcRead(stream);
            }
        }
        std::uint32_t count = 0;
        // The count is read against the least cost of one index before memory is reserved for it.
        if (!palvex::detail::ReadCount(stream, kIndexBits, count)) {
            return FailPrcRead(stream);
        }
        // Filled apart and assigned only when complete, so a read that breaks off midway leaves
        // `indices` as it was.
        RkgArray<std::uint32_t> read;
        read.Reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t index = 0;
            if (stream.ReadUnsignedInteger(index) == 0) {
                return FailPrcRead(stream);
            }
            read.Append(index);
        }
        indices = read;
    }
    // Runs for an absent body too: the schema data of the type follows in either case.
    return stream.ReadSchemaForType(kTopoReferenceCode) != 0 ? 1 : FailPrcRead(stream);
}

// Key strings.

std::int32_t ParseUuidKeyString(RkReferenceUniqueIdentifier& out, const RkString& key) {
    // Turns the text into bytes, two digits each, and decodes them as a stream: the UUID words,
    // the kind, then the index. `out` changes only on success. Characters behind a complete key
    // are no error; the returned length shows where the key ended.
    const int length = key.GetLength();
    if (length % 2 != 0) {
        return -1;
    }
    const RkWChar* text = key.GetText();
    RkgArray<std::uint8_t> bytes;
    bytes.Reserve(static_cast<std::uint32_t>(length / 2));
    for (int i = 0; i < length; i += 2) {
        // Exactly two digits: the runtime's "%x" would take "1g" as 1.
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return -1;
        }
        // The first digit is the high half: "3F" gives 3 << 4 | 15 = 63.
        bytes.Append(static_cast<std::uint8_t>(high << 4 | low));
    }
    RkDeserialization stream(bytes.data, bytes.size, 1);
    RkReferenceUniqueIdentifier read;
    std::uint32_t index = 0;
    for (std::uint32_t& word : read.Uuid.Words) {
        if (stream.ReadUnsignedInteger(word) == 0) {
            return -1;
        }
    }
    if (stream.ReadUnsignedInteger(read.Type) == 0 || stream.ReadUnsignedInteger(index) == 0) {
        return -1;
    }
    read.Index = static_cast<std::int32_t>(index);
    out = read;
    // The coding is RKGEOM's and fixed: the key of what was read is exactly
    // the characters it used.
    RkString used;
    MakeUuidKeyString(used, read);
    return used.GetLength();
}

// Key names.

RkEntityKeyNames::RkEntityKeyNames() noexcept = default;

// An entity named "Bolt" gives "Bolt." followed by its key. The key comes from the file structure
// that owns the entity, so a name can be built only for an entity that FindOwningFileStructure
// locates.
void RkEntityKeyNames::BuildKeyName(RkString& out, RkPRCAllBase& entity, RkSerializationWriteContext& context) const {
    out = RkString();
    RkReferenceUniqueIdentifier located;
    if (FindOwningFileStructure(context, entity, located) != 0) {
        return;
    }
    RkString prefix;
    // A step without specific base data gets an empty name but keeps the dot, so ParseKeyName can
    // still find where the key starts. An entity of neither type gets the bare key, without a dot.
    if (entity.IsOfType(kRkStepType)) {
        const bool hasData = static_cast<const RkStep&>(entity).GetSpecificBaseData() != nullptr;
        prefix = hasData ? entity.GetNameCopy() : RkString();
        prefix.Append(1, u".");
    } else if (entity.IsOfType(kRkPRCBaseType)) {
        prefix = entity.GetNameCopy();
        prefix.Append(1, u".");
    }
    RkString key;
    MakeUuidKeyString(key, located);
    out.ConcatCopy(prefix.GetLength(), prefix.GetText(), key.GetLength(), key.GetText());
}

// Found keys are appended, so earlier entries of `references` stay; pass an empty array to count
// the keys of this name. `namePart` is set only on success.
bool RkEntityKeyNames::ParseKeyName(const RkString& name, RkgArray<RkReferenceUniqueIdentifier>& references,
                                    RkString* namePart) const {
    const int dot = LastDot(name);
    if (name.IsEmpty() || dot < 0) {
        return false;
    }
    const RkString key = Tail(name, dot + 1);
    RkReferenceUniqueIdentifier first;
    // The first key is read from the run of hexadecimal digits that opens
    // the text: a separator and a second key may follow it.
    int digits = 0;
    while (digits < key.GetLength() && HexDigit(key.GetText()[digits]) >= 0) {
        ++digits;
    }
    RkString leading;
    // ParseUuidKeyString refuses an odd length, so an odd last digit is cut off: a run of 41
    // digits is tried as 40.
    key.Left(leading, digits - digits % 2);
    const std::int32_t used = ParseUuidKeyString(first, leading);
    if (used < 0) {
        return false;
    }
    references.Append(first);
    if (used < key.GetLength()) {
        // One separator between two keys.
        const RkString rest = Tail(key, used + 1);
        RkReferenceUniqueIdentifier second;
        // The second key counts only when it uses up the whole rest. Otherwise it is dropped
        // without an error and the name still parses with one reference.
        if (!rest.IsEmpty() && ParseUuidKeyString(second, rest) == rest.GetLength()) {
            references.Append(second);
        }
    }
    if (namePart != nullptr) {
        name.Left(*namePart, dot);
    }
    return true;
}

RkPRCAllBase* RkEntityKeyNames::ResolveKeyName(const RkString& name, const RkDeserializationContext& context) const {
    RkgArray<RkReferenceUniqueIdentifier> references;
    // A name with two keys gives null, since it does not settle on one entity. Null also comes
    // back when the single key parses but the context finds no target.
    if (!ParseKeyName(name, references) || references.size != 1) {
        return nullptr;
    }
    return context.ResolveReference(references.data[0]);
}

// `out` is emptied before the inputs are read, so it must not be the same string as `base` or
// `keyName`. The dot is not copied: base "Nut." and "Bolt.3F" give "Nut.3F", while base "Nut"
// gives "Nut3F".
void RkEntityKeyNames::ReplaceKeyNamePrefix(RkString& out, const RkString& base, const RkString& keyName) const {
    out = RkString();
    const int dot = LastDot(keyName);
    if (base.IsEmpty() || keyName.IsEmpty() || dot < 0) {
        return;
    }
    const RkString key = Tail(keyName, dot + 1);
    out.ConcatCopy(base.GetLength(), base.GetText(), key.GetLength(), key.GetText());
}
