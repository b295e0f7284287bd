// The native records of the library's additional-data entries: the pointer
// attribute, the has-attribute marker and the modeller-attribute array, whose
// attributes travel in the single-value form.

#include <limits>
#include <memory>
#include <new>
#include <string>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/attributes/RkOldModellerAttribute.h"
#include "base/attributes/RkPHasAttribute.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "legacy/brep/RkOldSurface.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"

namespace {

// From this version a time travels as one unsigned integer and a value type under its own number;
// below it the old codes and the pair of day and time units apply.
constexpr std::uint32_t kPrcFormVersion = RkSerializationFileInfo::kCurrentFormVersion;
// From this version a title may be an id.
constexpr std::uint32_t kTitleIdVersion = 5084;
// Below this version a pointer attribute to an obsolete fathers record is
// not kept for writing.
constexpr std::uint32_t kFathersPersistentVersion = 3101;
// The old stream codes of the value types: text 5 (7 is read as text too),
// anything without a value 4.
constexpr std::int32_t kOldTextCode = 5;
constexpr std::int32_t kOldAlternateTextCode = 7;
constexpr std::int32_t kOldNoneCode = 4;
// Old time values: days since an epoch three days off, and six-second units.
constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr std::int32_t kDayOffset = 3;
constexpr std::uint32_t kTimeUnit = 6;
// One below the largest integer, so that the length plus the terminating zero still fits.
constexpr std::int32_t kLongestText = std::numeric_limits<std::int32_t>::max() - 1;
constexpr std::uint32_t kCharacterBits = 8;
// Smallest coded size of one attribute: a title bit and a type.
constexpr std::uint32_t kAttributeBits = 2;

// Marks the input as damaged and gives 0, so a reader can return the call directly. A stream
// without input just gives 0.
std::uint32_t Damaged(RkgDeserialization& stream) {
    if (stream.GetInput() != nullptr) {
        stream.GetInput()->Fail(kRkgInputDamaged);
    }
    return 0;
}

std::uint32_t Traced(RkgDeserialization& stream) {
    Damaged(stream);
    return TraceReadError(static_cast<std::uint32_t>(-1), __FILE__, static_cast<std::uint32_t>(__LINE__));
}

// The single write calls are not checked; the stream's status at the end decides between 1 and 0.
std::uint32_t Written(const RkgSerialization& stream) { return stream.GetStatus() == 0 ? 1 : 0; }

// The writer writes an entity only when the native factory can read it back.
// A legacy plane answers its base's type id, but its record reads back as a
// plane item: another entity than the one the attribute named.
RkStep* WritableEntity(RkgCountedObject* value) {
    // A null value fails the cast as well and is written as an absent entity.
    auto* step = dynamic_cast<RkStep*>(value);
    if (step == nullptr || !step->IsOfType(kRkRepresentationItemType) ||
        !palvex::detail::IsNativeFactoryType(step->GetType()) || dynamic_cast<RkOldPlane*>(step) != nullptr) {
        return nullptr;
    }
    return step;
}

// Integer, real and time keep their numbers; text becomes 5 and everything else 4. TypeOfOldCode
// turns these back.
std::int32_t OldTypeCode(std::uint32_t type) {
    switch (type) {
        case RkSingleModellerAttribute::kInteger:
        case RkSingleModellerAttribute::kReal:
        case RkSingleModellerAttribute::kTime:
            return static_cast<std::int32_t>(type);
        case RkSingleModellerAttribute::kText:
            return kOldTextCode;
        default:
            return kOldNoneCode;
    }
}

// Codes 5 and 7 both become text, so a text read under 7 is written again under 5. An unknown code
// counts as no value, and the reader then takes nothing more for it.
std::uint32_t TypeOfOldCode(std::int32_t code) {
    switch (code) {
        case RkSingleModellerAttribute::kInteger:
        case RkSingleModellerAttribute::kReal:
        case RkSingleModellerAttribute::kTime:
            return static_cast<std::uint32_t>(code);
        case kOldTextCode:
        case kOldAlternateTextCode:
            return RkSingleModellerAttribute::kText;
        default:
            return RkSingleModellerAttribute::kNone;
    }
}

void WriteTime(RkgSerialization& stream, std::uint32_t time) {
    if (stream.GetVersion() >= kPrcFormVersion) {
        stream.WriteUnsignedInteger(time);
        return;
    }
    // The reader's two Integers: the time reads back rounded down to six
    // seconds.
    stream.WriteInteger(static_cast<std::int32_t>(time / kSecondsPerDay) + kDayOffset);
    // A time of 90005 is written as day 4 (1 + 3) and 600 units (3605 / 6), and reads back as
    // 86400 + 3600 = 90000.
    stream.WriteInteger(static_cast<std::int32_t>(time % kSecondsPerDay / kTimeUnit));
}

bool ReadTime(RkDeserialization& stream, std::uint32_t& time) {
    if (stream.GetVersion() >= kPrcFormVersion) {
        return stream.ReadUnsignedInteger(time) != 0;
    }
    std::int32_t days = 0;
    std::int32_t units = 0;
    if (stream.ReadInteger(days) == 0 || stream.ReadInteger(units) == 0) {
        return false;
    }
    // A day below 3 would make the unsigned day count wrap, so it gives time 0 whatever the units
    // say, and the read still succeeds.
    time = days >= kDayOffset ? static_cast<std::uint32_t>(days - kDayOffset) * kSecondsPerDay +
                                    static_cast<std::uint32_t>(units) * kTimeUnit
                              : 0;
    return true;
}

void WriteText(RkgSerialization& stream, const char* text) {
    // The flag keeps a null text apart from an empty one: null is the flag 0 alone, an empty text
    // is the flag 1 followed by length 0.
    stream.WriteBoolean(text != nullptr ? 1 : 0);
    if (text == nullptr) {
        return;
    }
    // The terminating zero is neither counted nor written; ReadText adds its own.
    const std::size_t length = std::char_traits<char>::length(text);
    stream.WriteInteger(static_cast<std::int32_t>(length));
    for (std::size_t i = 0; i < length; ++i) {
        stream.WriteCharacter(static_cast<std::uint8_t>(text[i]));
    }
}

// A text into a new[] buffer (null when absent); its length is checked
// before anything is allocated for it.
std::uint32_t ReadText(RkDeserialization& stream, char*& out) {
    // The pointer is overwritten without freeing, so the caller must not pass one that owns a
    // buffer. It stays null on failure and for an absent text.
    out = nullptr;
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return Damaged(stream);
    }
    if (present == 0) {
        return 1;
    }
    std::int32_t length = 0;
    if (stream.ReadInteger(length) == 0) {
        return Damaged(stream);
    }
    // The sign is tested before the cast, since -1 would turn into 4294967295 characters.
    if (length < 0 || length > kLongestText ||
        !palvex::detail::CountFits(*stream.GetInput(), static_cast<std::uint32_t>(length), kCharacterBits)) {
        return Traced(stream);
    }
    // The non-throwing form gives null, which is reported through the stream. The smart pointer
    // frees the buffer if a character cannot be read halfway.
    std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<std::size_t>(length) + 1]);
    if (text == nullptr) {
        palvex::detail::AllocationFailed(stream);
        return 0;
    }
    for (std::int32_t i = 0; i < length; ++i) {
        std::uint8_t c = 0;
        if (stream.ReadCharacter(c) == 0) {
            return Damaged(stream);
        }
        text[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    text[static_cast<std::size_t>(length)] = '\0';
    // From here the buffer belongs to the caller.
    out = text.release();
    return 1;
}

// The attribute interface passes the general stream, while entities need the native one. With
// another kind of stream the result is null: a pointer attribute is then written without its
// entity, and reading fails.
RkSerialization* NativeWriter(RkgSerialization& stream) { return dynamic_cast<RkSerialization*>(&stream); }
RkDeserialization* NativeReader(RkgDeserialization& stream) { return dynamic_cast<RkDeserialization*>(&stream); }

}  // namespace

// The single-value form.

std::uint32_t RkOldModellerAttribute::WriteContent(RkgSerialization& stream) const {
    // The order is title, type, value, and ReadContent depends on it: the flag tells how to read
    // the title, the type how to read the value.
    const std::uint32_t version = stream.GetVersion();
    if (version >= kTitleIdVersion) {
        stream.WriteBool(titleIsId);
        if (titleIsId != 0) {
            stream.WriteInteger(static_cast<std::int32_t>(titleId));
        } else {
            stream.WriteString(title.GetText());
        }
    } else {
        // An id cannot travel here: its text is empty.
        stream.WriteString(titleIsId != 0 ? u"" : title.GetText());
    }
    const std::uint32_t type = single.kind;
    stream.WriteInteger(version >= kPrcFormVersion ? static_cast<std::int32_t>(type) : OldTypeCode(type));
    // The switch uses the attribute's own type, not the code just written, so one set of cases
    // serves both forms.
    switch (type) {
        case RkSingleModellerAttribute::kInteger:
            // The unsigned word travels as a signed integer with the same bits: 4294967295 goes
            // out as -1, and the cast in ReadContent restores it.
            stream.WriteInteger(static_cast<std::int32_t>(single.value.word));
            break;
        case RkSingleModellerAttribute::kReal:
            stream.WriteDouble(single.value.real);
            break;
        case RkSingleModellerAttribute::kTime:
            WriteTime(stream, single.value.word);
            break;
        case RkSingleModellerAttribute::kText:
            WriteText(stream, single.value.text);
            break;
        default:
            break;
    }
    return Written(stream);
}

// The title is set as soon as it is read, the value only at the end. After a failure in between,
// the attribute has the new title and its earlier value.
std::uint32_t RkOldModellerAttribute::ReadContent(RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    // Stays 0 below kTitleIdVersion, where the stream has no such flag and the title is a string.
    std::uint8_t isId = 0;
    if (version >= kTitleIdVersion && stream.ReadBool(isId) == 0) {
        return Damaged(stream);
    }
    if (isId != 0) {
        std::int32_t id = 0;
        if (stream.ReadInteger(id) == 0) {
            return Damaged(stream);
        }
        SetTitleId(static_cast<std::uint32_t>(id));
    } else {
        RkString text;
        if (stream.ReadString(text) == 0) {
            return Damaged(stream);
        }
        SetTitle(text);
    }
    std::int32_t code = 0;
    if (stream.ReadInteger(code) == 0) {
        return Damaged(stream);
    }
    // From here on only the library's own type numbers matter; an old code 5 has already become
    // kText.
    const std::uint32_t type = version >= kPrcFormVersion ? static_cast<std::uint32_t>(code) : TypeOfOldCode(code);
    RkSingleModellerAttribute value;
    switch (type) {
        case RkSingleModellerAttribute::kInteger: {
            std::int32_t word = 0;
            if (stream.ReadInteger(word) == 0) {
                return Damaged(stream);
            }
            value.value.word = static_cast<std::uint32_t>(word);
            break;
        }
        case RkSingleModellerAttribute::kReal:
            if (stream.ReadDouble(value.value.real) == 0) {
                return Damaged(stream);
            }
            break;
        case RkSingleModellerAttribute::kTime:
            if (!ReadTime(stream, value.value.word)) {
                return Damaged(stream);
            }
            break;
        case RkSingleModellerAttribute::kText:
            if (ReadText(stream, value.value.text) == 0) {
                // ReadText has already reported its failure, which may be a failed allocation
                // rather than damaged input, so nothing is added here.
                return 0;
            }
            break;
        default:
            // Type 0 and the types this form does not know carry no value.
            break;
    }
    // The kind is set only once its value has been read, and both reach the attribute in one
    // assignment.
    value.kind = type;
    single = value;
    return 1;
}

// The pointer attribute.

std::uint32_t RkPointerAttribute::Serialize(RkgSerialization& stream) const {
    stream.WriteTypeId(kRkPointerAttributeType);
    SerializeData(stream);
    RkSerialization* writer = NativeWriter(stream);
    // The flag below is taken from this result, not from the stored value, so an entity that
    // cannot be written leaves flag 0 and no record that a reader would stumble over.
    RkStep* entity = writer != nullptr ? WritableEntity(value.GetPointer()) : nullptr;
    stream.WriteBoolean(entity != nullptr ? 1 : 0);
    if (entity != nullptr) {
        // The entity writes its type id first, which is what CreateObjectFromTypeId needs to make
        // the object again.
        entity->Serialize(*writer);
    }
    return Written(stream);
}

// The type id that Serialize puts in front is not read here; it must have been consumed before the
// call.
std::uint32_t RkPointerAttribute::Deserialize(RkgDeserialization& stream) {
    RkDeserialization* reader = NativeReader(stream);
    if (reader == nullptr || RkgAdditionalData::Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return Damaged(stream);
    }
    // An absent entity is a valid record: the value is cleared and the read succeeds.
    if (present == 0) {
        SetValue(nullptr);
        return 1;
    }
    RkgCountedPtr<RkgCountedObjectWithType> entity;
    if (CreateObjectFromTypeId(*reader, entity) == 0) {
        return Traced(stream);
    }
    // Clearing the flag is what keeps the attribute out of later writes, because the base block
    // counts and writes only entries whose second flag is set.
    if (reader->GetVersion() < kFathersPersistentVersion &&
        dynamic_cast<RkArrayOfCyclicReferenceFathers*>(entity.GetPointer()) != nullptr) {
        SetFlag2(0);
    }
    SetValue(entity.GetPointer());
    return 1;
}

// The has-attribute marker: the object it holds is never written.

std::uint32_t RkPHasAttribute::Serialize(RkgSerialization& stream) const {
    stream.WriteTypeId(kRkPHasAttributeType);
    SerializeData(stream);
    // The constant 0 stands where a pointer attribute has its presence flag, and no entity follows
    // it.
    stream.WriteBoolean(0);
    return Written(stream);
}

std::uint32_t RkPHasAttribute::Deserialize(RkgDeserialization& stream) {
    // The flag is read only to move past it; its value is ignored, and no object is read even when
    // it is 1.
    std::uint32_t unused = 0;
    if (RkgAdditionalData::Deserialize(stream) == 0 || stream.ReadBoolean(unused) == 0) {
        return Damaged(stream);
    }
    return 1;
}

// The attribute array.

std::uint32_t RkArrayOfModellerAttributes::Serialize(RkgSerialization& stream) const {
    stream.WriteTypeId(kRkArrayOfModellerAttributesType);
    if (SerializeData(stream) == 0) {
        return 0;
    }
    // The count must match the loop below exactly, since the reader takes that many attributes
    // with no mark between them.
    stream.WriteUnsignedInteger(attributes.size);
    for (std::uint32_t i = 0; i < attributes.size; ++i) {
        // Each attribute is turned into a temporary of the single-value form, and the stored array
        // stays as it is. A failed write shows in the status checked after the loop.
        RkOldModellerAttribute(attributes.data[i]).WriteContent(stream);
    }
    return Written(stream);
}

std::uint32_t RkArrayOfModellerAttributes::Deserialize(RkgDeserialization& stream) {
    RkDeserialization* reader = NativeReader(stream);
    std::uint32_t count = 0;
    // The reader is tested first because the attributes need the native stream. The count is read
    // with the smallest size of an attribute, before the loop relies on it.
    if (reader == nullptr || RkgAdditionalData::Deserialize(stream) == 0 ||
        !palvex::detail::ReadCount(stream, kAttributeBits, count)) {
        return Damaged(stream);
    }
    // Attributes gather in a local array, so a failure at any element leaves the member as it was.
    RkgArray<RkModellerAttribute> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkOldModellerAttribute old;
        if (old.ReadContent(*reader) == 0) {
            palvex::detail::ListElementFailed(stream);
            return Damaged(stream);
        }
        // Copying titles and growing the arrays can run out of memory; the guard turns that into a
        // false result, and the read ends with 0.
        const bool kept = palvex::detail::GuardAllocation(stream, [&] {
            RkModellerAttribute attribute;
            // The title stays in the form it was read in, id or text, so the next write can choose
            // the same form.
            if (old.IsTitleId()) {
                attribute.SetTitleId(old.GetTitleId());
            } else {
                attribute.SetTitle(old.GetTitle());
            }
            // Each attribute read back gets exactly one value, even when its type is none.
            attribute.values.Append(old.Single());
            read.Append(attribute);
            return true;
        });
        if (!kept) {
            return 0;
        }
    }
    // Reached only when the whole count has been read; a count of 0 therefore leaves an empty
    // array and succeeds.
    palvex::detail::TakeArray(attributes, read);
    return 1;
}
