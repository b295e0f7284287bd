// The PRC base content of the two roots (attributes, name, identifiers and,
// for an RkStep, graphics), its preparation, and the user-data frame that
// closes every PRC entity.

#include "streaming/RkPrcBaseContent.h"

#include <memory>

#include "base/RkGraphics.h"
#include "base/RkPRCBase.h"
#include "base/RkStep.h"
#include "rkgeom/stream/RkgBitStream.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkAttributeList.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkReferencableTypes.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

// From this version the two CAD identifiers travel beside the unique one.
constexpr std::uint32_t kCadIdentifiersVersion = 7043;
// From this version name and graphics belong to the base content only.
constexpr std::uint32_t kPrcFormVersion = 6300;
// Schema codes of the base content without and with graphics.
constexpr std::uint32_t kBaseSchemaCode = 1;
constexpr std::uint32_t kGraphicsSchemaCode = 2;


// The order on the stream is CAD identifier, CAD persistent identifier, unique identifier. Below
// version 7043 only the last is written, so version 7042 carries one number and 7043 carries
// three. ReadIdentifiers must keep the same order and the same version test.
void WriteIdentifiers(const RkIdentifierTriple& identifiers, RkSerialization& stream) {
    if (stream.GetVersion() >= kCadIdentifiersVersion) {
        stream.WriteUnsignedInteger(identifiers.CadIdentifier);
        stream.WriteUnsignedInteger(identifiers.CadPersistentIdentifier);
    }
    stream.WriteUnsignedInteger(identifiers.PrcUniqueIdentifier);
}

// Below version 7043 the two CAD fields keep the values they had before the call. No status is set
// here; the callers do that through FailPrcRead.
bool ReadIdentifiers(RkIdentifierTriple& identifiers, RkDeserialization& stream) {
    if (stream.GetVersion() >= kCadIdentifiersVersion &&
        (stream.ReadUnsignedInteger(identifiers.CadIdentifier) == 0 ||
         stream.ReadUnsignedInteger(identifiers.CadPersistentIdentifier) == 0)) {
        return false;
    }
    return stream.ReadUnsignedInteger(identifiers.PrcUniqueIdentifier) != 0;
}

using palvex::detail::FailPrcRead;

}  // namespace

// The roots.

std::uint32_t RkPRCAllBase::WriteAttributes(RkSerialization& stream) {
    WriteAttributeList(GetAdditionalDataList(), stream);
    return 1;
}

// Builds the schema into the write context's registry. The overrides in both roots call this first
// and then add their own preparation.
std::uint32_t RkPRCAllBase::PrepareWritePRC(RkSerializationWriteContext& context) {
    BuildSchema(context.SchemaRegistry());
    return 1;
}

std::uint32_t RkPRCAllBase::ReadPRC(RkDeserialization& stream) {
    std::unique_ptr<RkgAdditionalDataList> list;
    if (ReadAttributeList(list, stream) == 0) {
        return FailPrcRead(stream);
    }
    // An empty block leaves what the entity holds: its list is not replaced
    // by nothing.
    if (list != nullptr) {
        // The entity takes over the list, hence the release from the unique pointer.
        SetAdditionalDataList(list.release());
    }
    return 1;
}

std::uint32_t RkPRCBase::WriteBaseContent(RkSerialization& stream) {
    WriteAttributes(stream);
    stream.WriteName(RkString(GetName()));
    // Nothing on the stream says whether identifiers follow. The reader repeats this same type
    // test, so a type whose answer changed would shift every field after the name.
    if (IsReferencableEntity(this)) {
        WriteIdentifiers(Identifiers(), stream);
    }
    return 1;
}

std::uint32_t RkPRCBase::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkPRCAllBase::PrepareWritePRC(context);
    if (IsReferencableEntity(this)) {
        // Only referencable entities are registered, the same ones that get identifiers written.
        context.RegisterEntity(this);
    }
    return 1;
}

std::uint32_t RkPRCBase::ReadPRC(RkDeserialization& stream) {
    if (RkPRCAllBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    RkString read;
    if (stream.ReadName(read) == 0) {
        return FailPrcRead(stream);
    }
    PRCName().Assign(read.GetText());
    if (IsReferencableEntity(this)) {
        if (!ReadIdentifiers(Identifiers(), stream)) {
            return FailPrcRead(stream);
        }
        // Comes after the identifiers are read, so the context sees the entity with its final
        // ones. A stream without a read context skips the step.
        if (RkDeserializationContext* context = stream.GetReadContext(); context != nullptr) {
            context->FinishEntityRead(this);
        }
    }
    if (stream.ReadSchemaForType(kBaseSchemaCode) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

std::uint32_t RkStep::WriteBaseContent(RkSerialization& stream) {
    // A step without a record still writes every field, taken from this default record, because
    // ReadPRC expects name, identifiers and graphics unconditionally.
    const RkSpecificBaseData none;
    const RkSpecificBaseData* const own = GetSpecificBaseData();
    const RkSpecificBaseData& record = own != nullptr ? *own : none;
    WriteAttributes(stream);
    record.WriteName(stream);
    // Every class that writes this form has a referencable type.
    WriteIdentifiers(record.Identifiers(), stream);
    stream.WriteGraphics(record);
    return 1;
}

std::uint32_t RkStep::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkPRCAllBase::PrepareWritePRC(context);
    if (const RkSpecificBaseData* record = GetSpecificBaseData(); record != nullptr) {
        record->PrepareWritePRC(context);
    }
    return 1;
}

std::uint32_t RkStep::ReadPRC(RkDeserialization& stream) {
    if (RkPRCAllBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    // The record stays in the unique pointer until its fields are complete; a failure before the
    // hand-over destroys it and leaves the entity's present record in place.
    auto record = std::make_unique<RkSpecificBaseData>();
    if (record->ReadName(stream) == 0 || !ReadIdentifiers(record->Identifiers(), stream) ||
        stream.ReadSchemaForType(kBaseSchemaCode) == 0) {
        return FailPrcRead(stream);
    }
    // Starts with no indices and shown, the state that holds for whatever ReadGraphics does not
    // set.
    RkGraphics graphics(RkGraphics::kNoIndex, RkGraphics::kNoIndex, 0);
    graphics.SetShow(true, true);
    if (stream.ReadGraphics(graphics) == 0) {
        return FailPrcRead(stream);
    }
    // Assigns only the graphics base part, so the name and identifiers just read into the record
    // survive.
    static_cast<RkGraphics&>(*record) = graphics;
    SetSpecificBaseData(record.release());
    // The schema data of code 1 sits between identifiers and graphics, that of code 2 after the
    // graphics. The record already belongs to the entity here, so a failure now does not take it
    // back.
    if (stream.ReadSchemaForType(kGraphicsSchemaCode) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

// The record of an RkStep.

std::uint32_t RkSpecificBaseData::PrepareWritePRC(RkSerializationWriteContext& context) const {
    // A record without a line style has nothing to prepare.
    if (GetLineStyleIndex() != kNoIndex) {
        context.PrepareWriteLineStyle(GetLineStyleIndex());
    }
    return 1;
}

std::uint32_t RkSpecificBaseData::WriteName(RkSerialization& stream) const { return WriteNameField(stream); }

std::uint32_t RkSpecificBaseData::ReadName(RkDeserialization& stream) {
    if (ReadNameField(stream) == 0) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    return 1;
}

std::uint32_t RkSpecificBaseData::WriteNameAndGraphics(RkSerialization& stream) const {
    // The 0 given from version 6300 on means that this older form does not apply: nothing is
    // written and no status is set.
    if (stream.GetVersion() >= kPrcFormVersion) {
        return 0;
    }
    WriteName(stream);
    stream.WriteGraphics(*this);
    return 1;
}

std::uint32_t RkSpecificBaseData::ReadNameAndGraphics(RkDeserialization& stream) {
    // This 0 consumes nothing and sets no status, unlike the one below, which follows a failed
    // field and marks the stream damaged. A caller has to look at the version or the status to
    // tell them apart.
    if (stream.GetVersion() >= kPrcFormVersion) {
        return 0;
    }
    if (ReadName(stream) == 0 || stream.ReadGraphics(*this) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

// The user-data frame.

std::uint32_t palvex::detail::FailPrcRead(RkDeserialization& stream, const char* file, std::uint32_t line) {
    // The file and line come from default arguments, which are evaluated at the call, so the trace
    // shows the failing reader and not this function.
    stream.Fail(kRkgInputDamaged);
    return TraceReadError(1, file, line);
}

void palvex::detail::WritePrcUserData(RkSerialization& stream, const RkPRCAllBase& entity,
                                      const PrcExtensionWriter& extension) {
    // A kept bit array replaces the whole block, so `extension` is not called for such an entity.
    if (WriteBitArray(stream, kPrcUserDataKey, &entity)) {
        return;
    }
    SaveWriteContext linked(stream);
    {
        // The inner braces end the block before the write context is restored; without them the
        // block would close after the restore.
        const RkgUserDataScope block(stream);
        if (extension) {
            extension(stream);
        }
    }
    RestoreWriteContext(linked);
}

namespace {

// Bits read so far from the open section.
std::uint64_t BitsConsumed(RkDeserialization& stream) {
    // Gives 0 without an input or an open section. Callers use the difference between two calls,
    // not the number itself.
    RkgInputBuffer* const input = stream.GetInput();
    palvex::detail::BitReader* const bits = input != nullptr ? input->SectionBits() : nullptr;
    return bits != nullptr ? bits->BitsConsumed() : 0;
}

}  // namespace

std::uint32_t palvex::detail::SkipPrcBits(RkDeserialization& stream, std::uint32_t bits) {
    RkgInputBuffer* const input = stream.GetInput();
    // A size larger than the section can hold is refused before any bit is read.
    if (input == nullptr || !CountFits(*input, bits, 1)) {
        return FailPrcRead(stream);
    }
    std::uint32_t word = 0;
    // One read takes at most 32 bits: 70 bits go as 32, 32 and 6. For 0 bits the loop does not run
    // and the answer is 1.
    for (std::uint32_t left = bits; left > 0;) {
        const std::uint32_t n = left < 32 ? left : 32;
        if (input->ReadBits(n, word) == 0) {
            return FailPrcRead(stream);
        }
        left -= n;
    }
    return 1;
}

std::uint32_t palvex::detail::ReadPrcUserData(RkDeserialization& stream, RkPRCAllBase& entity,
                                              const PrcExtensionReader& extension, PrcUserDataContext where) {
    if (stream.IsBitArrayOnly()) {
        return ReadBitArray(stream, kPrcUserDataKey, &entity) != 0 ? 1 : FailPrcRead(stream);
    }
    // Declared outside the if so that it outlives the switch and covers the size as well as the
    // block.
    RkReadContextGuard linked;
    if (where == PrcUserDataContext::Linked) {
        SwitchReadContext(linked, stream);
    }
    std::uint32_t bits = 0;
    if (stream.ReadUnsignedInteger(bits) == 0) {
        return FailPrcRead(stream);
    }
    // An empty block ends here, which is why an extension reader never gets a size of 0.
    if (bits == 0) {
        return 1;
    }
    if (!extension) {
        return SkipPrcBits(stream, bits);
    }
    // The block's size bounds its fields: what a reader does not know is
    // passed over, and a reader that ran past the block read damage.
    const std::uint64_t start = BitsConsumed(stream);
    if (extension(stream, bits) == 0) {
        return FailPrcRead(stream);
    }
    // With a block of 100 bits, a reader that used 60 leaves 40 to pass over, while one that used
    // 110 fails. Since `used` is at most `bits` after the test, the cast below loses nothing.
    const std::uint64_t used = BitsConsumed(stream) - start;
    if (used > bits) {
        return FailPrcRead(stream);
    }
    return SkipPrcBits(stream, bits - static_cast<std::uint32_t>(used));
}

std::uint32_t palvex::detail::ReadPrcEntityEnd(RkDeserialization& stream, RkPRCAllBase& entity, std::uint32_t code,
                                               const PrcExtensionReader& extension, PrcUserDataContext where) {
    // The schema data stands before the user data, so it must be consumed first or the block's
    // size would be read from the wrong place.
    if (stream.ReadSchemaForType(code) == 0) {
        return FailPrcRead(stream);
    }
    return ReadPrcUserData(stream, entity, extension, where);
}
