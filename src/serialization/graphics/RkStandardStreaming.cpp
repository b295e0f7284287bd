// Standards, norms and their attributes in the own format, and their
// creating readers.

#include "serialization/graphics/RkStandardStreaming.h"

#include <new>

#include "base/RkTypeIds.h"
#include "base/standards/RkStandard.h"
#include "base/standards/RkStandardAttrib.h"
#include "base/util/ThreadNestingScope.h"
#include "model/standards/RkNorme.h"
#include "model/standards/RkStandardsMap.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

// Stands in the result of ReadStandardsTable for a table entry that holds no standard.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// Smallest coded size of a list entry: one bit of a value or a type id.
constexpr std::uint32_t kEntryBits = 1;
// Standards hold standards: deeper than this is a damaged stream.
constexpr std::uint32_t kMostStandardNesting = 64;

// Has no content: it serves as the template argument that names the nesting scope used in
// CreateStandardEntryFromTypeId.
struct StandardNesting {};

// Always returns false, so a reader can report and fail in one expression, as in `read != 0 ||
// TraceFailure(...)`. The line is passed in by the caller, because __LINE__ in here would name
// this function for every error.
bool TraceFailure(const char* what, std::uint32_t line) {
    TraceReadError(1, __FILE__, line, what);
    return false;
}

// Room for one more entry of a list whose count is `total`: false, status 2,
// when memory runs out.
template <class T>
bool RoomForOneMore(RkDeserialization& stream, RkgArray<T>& list, std::uint32_t total) {
    if (list.size < list.capacity) {
        return true;
    }
    return palvex::detail::GuardAllocation(stream, [&] {
        // Growing here, inside the guard, means that the Append that follows finds a free slot and
        // does not have to allocate outside it. Callers must therefore call this before each
        // Append.
        list.Reserve(palvex::detail::NextListCapacity(list.capacity, total, sizeof(T)));
        return true;
    });
}

// A null entry of a list travels as the no-object type id.
template <class T>
void WriteEntry(RkSerialization& stream, T* entry) {
    if (entry == nullptr) {
        // The id keeps the entry's place in the list, so the number of entries matches the count
        // written before them. CreateAndRead turns it back into a null pointer and success.
        stream.WriteTypeId(kNoStandardTypeId);
    } else {
        entry->Serialize(stream);
    }
}

// The count, then each entry through `read` (one of the creating readers),
// appended in order, null entries included. False once one fails.
template <class T, class Read>
bool ReadEntries(RkDeserialization& stream, RkgArray<RkgCountedPtr<T>>& list, Read read) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return TraceFailure("standard list count", __LINE__);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<T> entry;
        // Each entry is read completely, with its own nested lists, before the next begins. After
        // a failure the entries appended so far stay in the list. The list is not cleared here, so
        // callers do that first.
        if (read(stream, entry) == 0) {
            return false;
        }
        if (!RoomForOneMore(stream, list, count)) {
            return false;
        }
        list.Append(entry);
    }
    return true;
}

// Steps shared by the creating readers: the type id, 10000 for no object;
// false when it cannot be read.
bool ReadCreatorType(RkDeserialization& stream, std::uint32_t& type) {
    type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return TraceFailure("standard type id", __LINE__);
    }
    return true;
}

// Creates with `make` (null for an id of another class), puts the object in
// `out`, then reads its content.
template <class T, class Make>
std::uint32_t CreateAndRead(RkDeserialization& stream, RkgCountedPtr<T>& out, Make make) {
    out = nullptr;
    std::uint32_t type = 0;
    if (!ReadCreatorType(stream, type)) {
        return 0;
    }
    // No object is a valid outcome: the result is 1 and `out` stays null. Callers that need an
    // object have to test the pointer.
    if (type == kNoStandardTypeId) {
        return 1;
    }
    T* created = nullptr;
    // Only the creation is covered by this handler. The content is read further down, where the
    // list readers guard their own allocations.
    try {
        created = make(type);
    } catch (const std::bad_alloc&) {
        palvex::detail::AllocationFailed(stream);
        return 0;
    }
    // The id was readable but `make` knows no class for it. The read has to stop, since nothing
    // here tells how long the unknown content is.
    if (created == nullptr) {
        TraceFailure("standard record of another class", __LINE__);
        return 0;
    }
    // The counted pointer takes the object before its content is read, so it has an owner if
    // Deserialize fails. In that case the caller gets 0 together with a partly read object.
    out = created;
    return created->Deserialize(stream) != 0 ? 1 : 0;
}

}  // namespace

// ---- value coding ----

namespace palvex::detail {

void WriteStandardTypeId(RkSerialization& stream, std::uint32_t typeId) { stream.WriteTypeId(typeId); }

void WriteStandardValue(RkSerialization& stream, double value) { stream.WriteDouble(value); }

// Widening a float to double is exact, so narrowing it again in the matching reader gives the same
// float.
void WriteStandardValue(RkSerialization& stream, float value) { stream.WriteDouble(static_cast<double>(value)); }

void WriteStandardValue(RkSerialization& stream, std::int32_t value) { stream.WriteInteger(value); }

void WriteStandardValue(RkSerialization& stream, std::uint32_t value) { stream.WriteUnsignedInteger(value); }

void WriteStandardValue(RkSerialization& stream, const RkString& value) { stream.WriteString(value); }

void WriteStandardValue(RkSerialization& stream, const RkgArray<double>& values) {
    stream.WriteUnsignedInteger(values.size);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        stream.WriteDouble(values.data[i]);
    }
}

void WriteStandardValue(RkSerialization& stream, const RkgArray<std::uint32_t>& values) {
    stream.WriteUnsignedInteger(values.size);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        // Elements travel as signed integers, unlike a single std::uint32_t, which is written
        // unsigned. The array reader must stay on the signed form to match: 0xFFFFFFFF goes out as
        // -1.
        stream.WriteInteger(static_cast<std::int32_t>(values.data[i]));
    }
}

bool ReadStandardValue(RkDeserialization& stream, double& value) {
    return stream.ReadDouble(value) != 0 || TraceFailure("standard double", __LINE__);
}

bool ReadStandardValue(RkDeserialization& stream, float& value) {
    // Read into a local double first, so `value` changes only when the read succeeded.
    double wide = 0;
    if (stream.ReadDouble(wide) == 0) {
        return TraceFailure("standard float", __LINE__);
    }
    value = static_cast<float>(wide);
    return true;
}

bool ReadStandardValue(RkDeserialization& stream, std::int32_t& value) {
    return stream.ReadInteger(value) != 0 || TraceFailure("standard integer", __LINE__);
}

bool ReadStandardValue(RkDeserialization& stream, std::uint32_t& value) {
    return stream.ReadUnsignedInteger(value) != 0 || TraceFailure("standard unsigned integer", __LINE__);
}

bool ReadStandardValue(RkDeserialization& stream, RkString& value) {
    return stream.ReadString(value) != 0 || TraceFailure("standard string", __LINE__);
}

bool ReadStandardValue(RkDeserialization& stream, RkgArray<double>& values) {
    values.Clear();
    return ReadCountedList(stream, kEntryBits, &RkgDeserialization::ReadDouble, values) ||
           TraceFailure("standard double array", __LINE__);
}

bool ReadStandardValue(RkDeserialization& stream, RkgArray<std::uint32_t>& values) {
    values.Clear();
    // The elements arrive signed and are converted one by one at the end, -1 becoming 0xFFFFFFFF.
    // `values` stays empty unless the whole list was read.
    RkgArray<std::int32_t> bits;
    if (!ReadCountedList(stream, kEntryBits, &RkgDeserialization::ReadInteger, bits)) {
        return TraceFailure("standard integer array", __LINE__);
    }
    if (!GuardAllocation(stream, [&] {
            // Reserving the full size inside the guard leaves the loop below with appends that
            // need no further memory.
            values.Reserve(bits.size);
            return true;
        })) {
        return false;
    }
    for (std::uint32_t i = 0; i < bits.size; ++i) {
        values.Append(static_cast<std::uint32_t>(bits.data[i]));
    }
    return true;
}

}  // namespace palvex::detail

// ---- attributes ----

void RkStandardAttrib::Serialize(RkSerialization&) {}

// The base has no content, so it reads nothing and succeeds; derived readers can call it first
// without consuming anything.
std::uint32_t RkStandardAttrib::Deserialize(RkDeserialization&) { return 1; }

void RkStandardAttrib::PrepareSerialize(RkSerializationWriteContext&) {}

void RkStandardAttribWithName::Serialize(RkSerialization& stream) {
    // The id is written here and not in WriteContent, because the reader consumes it before the
    // object exists: CreateAndRead picks the class from it, and Deserialize then reads the content
    // alone.
    stream.WriteTypeId(kRkStandardAttribWithNameType);
    WriteContent(stream);
}

std::uint32_t RkStandardAttribWithName::WriteContent(RkSerialization& stream) const {
    stream.WriteString(name);
    return 1;
}

std::uint32_t RkStandardAttribWithName::Deserialize(RkDeserialization& stream) {
    return RkStandardAttrib::Deserialize(stream) != 0 && palvex::detail::ReadStandardValue(stream, name) ? 1 : 0;
}

// ---- standards ----

void RkStandard::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkStandardType);
    WriteContent(stream);
}

std::uint32_t RkStandard::WriteContent(RkSerialization& stream) const {
    stream.WriteUnsignedInteger(standards.size);
    for (std::uint32_t i = 0; i < standards.size; ++i) {
        WriteEntry(stream, standards.data[i].GetPointer());
    }
    return 1;
}

std::uint32_t RkStandard::Deserialize(RkDeserialization& stream) {
    // ReadEntries appends, so without this a second read into the same object would keep the old
    // entries in front of the new ones.
    standards.Clear();
    // This closes a recursion: each entry is created by CreateStandardEntryFromTypeId, which calls
    // Deserialize on it and so comes back here for its children. The depth limit sits in that
    // function.
    return ReadEntries(stream, standards, CreateStandardEntryFromTypeId) ? 1 : 0;
}

void RkStandard::PrepareSerialize(RkSerializationWriteContext&) {}

void RkStandardGeneral::Serialize(RkSerialization& stream) {
    // A general standard writes its own id and then reuses the content of the base. Calling
    // RkStandard::Serialize instead would put a second id into the stream.
    stream.WriteTypeId(kRkStandardGeneralType);
    WriteContent(stream);
}

std::uint32_t RkStandardGeneral::WriteContent(RkSerialization& stream) const {
    // The nested standards of the base come first, then the name, then the attributes. Deserialize
    // goes through the same three steps in the same order.
    RkStandard::WriteContent(stream);
    stream.WriteString(name);
    stream.WriteUnsignedInteger(attributes.size);
    for (std::uint32_t i = 0; i < attributes.size; ++i) {
        WriteEntry(stream, attributes.data[i].GetPointer());
    }
    return 1;
}

std::uint32_t RkStandardGeneral::Deserialize(RkDeserialization& stream) {
    if (RkStandard::Deserialize(stream) == 0 || !palvex::detail::ReadStandardValue(stream, name)) {
        return 0;
    }
    // Cleared only after the base part and the name were read, so a failure before this point
    // leaves the old attributes in place.
    attributes.Clear();
    return ReadEntries(stream, attributes, CreateStandardAttribFromTypeId) ? 1 : 0;
}

// ---- norms ----

void RkNorme::PrepareSerialize(RkSerializationWriteContext& context) {
    for (std::uint32_t i = 0; i < standards.size; ++i) {
        // Empty slots have nothing to register. The others must be announced to the context before
        // Serialize runs, because WriteContent asks it for the index of each one.
        if (standards.data[i] != kNoStandard) {
            context.PrepareWriteStandard(static_cast<std::int32_t>(standards.data[i]));
        }
    }
}

void RkNorme::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkNormeType);
    WriteContent(stream);
}

std::uint32_t RkNorme::WriteContent(RkSerialization& stream) const {
    stream.WriteString(name);
    stream.WriteUnsignedInteger(standards.size);
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    for (std::uint32_t i = 0; i < standards.size; ++i) {
        const std::uint32_t slot = standards.data[i];
        // -1 stands for no standard. It is written for an empty slot and also when the stream has
        // no write context, so the number of values still matches the count above.
        std::int32_t written = -1;
        if (slot != kNoStandard && context != nullptr) {
            // A slot is a position in this session and means nothing to another reader, so the
            // context translates it into the index used in the stream. Deserialize does the
            // reverse through the read context.
            written = context->GetWriteStandardIndex(static_cast<std::int32_t>(slot));
        }
        stream.WriteInteger(written);
    }
    return 1;
}

std::uint32_t RkNorme::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadStandardValue(stream, name) || !palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return 0;
    }
    const RkDeserializationContext* context = stream.GetReadContext();
    standards.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t written = 0;
        if (!palvex::detail::ReadStandardValue(stream, written) || !RoomForOneMore(stream, standards, count)) {
            return 0;
        }
        // A negative index, or a stream without a read context, gives an empty slot and not an
        // error. The entry is appended all the same, which keeps the later ones at their
        // positions.
        std::uint32_t slot = kNoStandard;
        if (written >= 0 && context != nullptr) {
            slot = context->GetReadStandardIndex(static_cast<std::uint32_t>(written));
        }
        standards.Append(slot);
    }
    return 1;
}

// ---- creating readers ----

std::uint32_t CreateStandardFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkNorme>& out) {
    // Creates norms only, despite the general name: any id other than the norm's, apart from the
    // one for no object, makes the read fail. Standards go through CreateStandardEntryFromTypeId.
    return CreateAndRead(stream, out, [](std::uint32_t type) -> RkNorme* {
        return type == kRkNormeType ? new RkNorme() : nullptr;
    });
}

std::uint32_t CreateStandardEntryFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkStandard>& out) {
    // Has to be a named local that lives until the return, so that the depth covers the whole read
    // of this entry, including the nested calls made from its Deserialize.
    const palvex::detail::ThreadNestingScope<StandardNesting> nesting;
    if (nesting.Depth() > kMostStandardNesting) {
        // CreateAndRead is not reached on this path, so its reset of `out` has to be made here.
        out = nullptr;
        palvex::detail::FailPrcRead(stream);
        return 0;
    }
    // The general standard has its own id although it derives from RkStandard, so each id creates
    // exactly its own class. A null result makes CreateAndRead fail.
    return CreateAndRead(stream, out, [](std::uint32_t type) -> RkStandard* {
        if (type == kRkStandardType) {
            return new RkStandard();
        }
        return type == kRkStandardGeneralType ? new RkStandardGeneral() : nullptr;
    });
}

std::uint32_t CreateStandardAttribFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkStandardAttrib>& out) {
    // The class is chosen elsewhere by id, and the object starts empty; CreateAndRead then fills
    // it through its own Deserialize.
    return CreateAndRead(stream, out,
                         [](std::uint32_t type) { return palvex::detail::CreateEmptyStandardAttrib(type); });
}

// ---- globals tables ----

namespace palvex::detail {

void WriteStandardsTable(RkSerialization& stream, const RkStandardsMap& standards) {
    const RkgArray<RkgCountedPtr<RkStandard>>& entries = standards.Standards();
    stream.WriteUnsignedInteger(entries.size);
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        // Null entries are written too, as the no-object id, so an entry's place in the table
        // equals its position in the map.
        WriteEntry(stream, entries.data[i].GetPointer());
    }
}

// Builds a translation from the table to the session: positions[i] is the session position of the
// i-th entry read. The two can differ, since the session map may already hold standards from
// elsewhere.
bool ReadStandardsTable(RkDeserialization& stream, RkgArray<std::uint32_t>& positions) {
    positions.Clear();
    std::uint32_t count = 0;
    if (!ReadCount(stream, kEntryBits, count)) {
        return false;
    }
    RkStandardsMap& session = SessionStandards();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkStandard> standard;
        if (ReadStandard(stream, standard) == 0) {
            // A refused type id leaves the status to the reader of the table.
            FailPrcRead(stream);
            return false;
        }
        // Room is made before the standard is looked up or added, so a lack of memory here stops
        // the read before this entry reaches the session map.
        if (!RoomForOneMore(stream, positions, count)) {
            return false;
        }
        // An entry without standard never enters the session map, whose
        // entries are all set.
        positions.Append(standard ? static_cast<std::uint32_t>(FindOrAddEqualEntry(session, standard)) : kNone);
    }
    return true;
}

}  // namespace palvex::detail
