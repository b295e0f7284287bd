/*
 * Writes and reads the bytes that open a PRC stream in both forms and prepares the string coding
 * block from the seed they carry. In the current form the seed is the last word of the file
 * structure's UUID; in the old form it is a stored clock value, from which the scramble table is
 * also built. Reading fills the versions in the read context's file info, which the later readers
 * branch on, so a header has to be read before anything else. Writer and reader of a form must
 * keep the same field order and the same version limits.
 */
#include "streaming/RkPrcHeader.h"

#include "base/output/MessageFileScrambler.h"
#include "model/options/RkInfoLoadFile.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "model/options/RkApplicationUuid.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/WriteClock.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/RkXKSerialization.h"

namespace {

// Three letters, two 4-byte versions and one 16-byte UUID: 3 + 8 + 16 = 27.
constexpr std::uint32_t kPrcHeaderSize = 27;
constexpr std::uint32_t kLegacyHeaderSize = 21;
constexpr std::uint32_t kCompressionFlagVersion = 3094;
constexpr std::uint32_t kUnshiftedVersionLimit = 100000;
constexpr std::uint32_t kLegacyCheckVersion = 4195;
constexpr std::uint32_t kLegacySwitchVersion = 3136;

// Without an attached load record the code is dropped, and the caller learns of the refusal only
// from the 0 returned by the reader.
void Refuse(RkDeserialization& stream, std::int32_t code) {
    if (RkInfoLoadFile* record = stream.GetStatusRecord()) {
        record->Status = code;
    }
}

// The 27-byte prefix plus the 16 bytes of the application UUID.
constexpr std::uint32_t kPrcHeaderBytes = 43;

// Stores the lowest byte first on any host and returns the place after the word, so calls can be
// chained. 6300, which is 0x189C, becomes 9C 18 00 00.
std::uint8_t* PutWord(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        *at++ = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return at;
}

// A null UUID is written as 16 zero bytes, which keeps the header at its fixed 43 bytes.
std::uint8_t* PutUuid(std::uint8_t* at, const RkUuid* uuid) {
    for (int i = 0; i < 4; ++i) {
        at = PutWord(at, uuid != nullptr ? uuid->Words[i] : 0);
    }
    return at;
}

// Reads the four words in stored order. A failure part of the way leaves the words before it
// already changed, so the result is of use only on true.
bool ReadRawUuid(RkDeserialization& stream, RkUuid& out) {
    for (std::uint32_t& word : out.Words) {
        if (stream.ReadUncompressedUnsignedInteger(word) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::uint32_t GetPrcHeaderSize() { return kPrcHeaderSize; }

std::uint32_t GetLegacyHeaderSize() { return kLegacyHeaderSize; }

void BuildScrambleTable(std::uint8_t* table, std::int32_t seed) {
    std::uint8_t base[RkStringCodingBlock::kTableSize];
    palvex::detail::MessageFileKeySequence(base);
    // The remainder keeps the sign of the seed. Seed 300 gives 44, so table[0] is base[44]; seed
    // -5 gives -5, which becomes a shift of 0. Old-form seeds are unsigned words cast to signed,
    // so a stored seed from 2147483648 on also takes the unrotated table, on the writing and the
    // reading side alike.
    const std::int32_t remainder = seed % 256;
    const std::uint32_t shift = remainder > 0 ? static_cast<std::uint32_t>(remainder) : 0;
    for (std::uint32_t i = 0; i < RkStringCodingBlock::kTableSize; ++i) {
        table[i] = base[(i + shift) % RkStringCodingBlock::kTableSize];
    }
}

std::uint32_t WritePrcHeaderBytes(RkStringCodingBlock& block, RkSerialization& stream) {
    RkSerializationWriteContext* context = stream.GetWriteContext();
    if (context == nullptr) {
        return 0;
    }
    const RkSerializationFileInfo& info = context->FileInfo();
    const RkFileStructureContext& record = context->FileStructureRecord();
    const RkUuid* structure = record.GetFileStructureUuid();
    std::uint8_t bytes[kPrcHeaderBytes] = {'P', 'R', 'C'};
    std::uint8_t* at = PutWord(bytes + 3, info.MinimalVersionForRead);
    at = PutWord(at, info.Version);
    at = PutUuid(at, structure);
    PutUuid(at, record.GetApplicationUuid());
    // ReadPrcHeaderBytes takes the same word as its seed, so both ends agree without a seed field
    // of its own. No structure UUID means seed 0, matching the zero words written for it.
    block.Seed = structure != nullptr ? structure->Words[3] : 0;
    stream.WriteBytes(kPrcHeaderBytes, bytes, nullptr, 1);
    return kPrcHeaderBytes;
}

std::uint32_t WriteLegacyHeader(RkStringCodingBlock& block, RkSerialization& stream) {
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    if (context == nullptr || stream.GetVersion() >= RkSerializationFileInfo::kCurrentFormVersion) {
        return 0;
    }
    const RkSerializationFileInfo& info = context->FileInfo();
    stream.WriteUnsignedInteger(kPrcLegacyMagic);
    block.Seed = static_cast<std::uint64_t>(palvex::detail::WriteClockSeconds());
    // The stream stores 32 bits of the clock value. The table below is built from this narrowed
    // value because it is the one a reader gets back.
    const auto seed = static_cast<std::uint32_t>(block.Seed);
    stream.WriteUnsignedInteger(seed);
    stream.WriteUnsignedInteger(info.Version);
    // Streams below 3094 have no flag here, and the compression version follows only a set flag.
    // ReadLegacyHeader tests the same limit; moving one without the other shifts each later field.
    if (info.Version >= kCompressionFlagVersion) {
        const bool compressed = stream.IsBrepCompressed();
        stream.WriteBoolean(compressed ? 1 : 0);
        if (compressed) {
            stream.WriteUnsignedInteger(GetXKWriteVersion());
        }
    }
    const std::uint32_t result = stream.WriteCharacter(info.Flags);
    BuildScrambleTable(block.Table, static_cast<std::int32_t>(seed));
    block.MakeEncodingScrambler();
    return result;
}

void WriteStreamPreamble(RkSerialization& stream) {
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    const std::uint32_t version = stream.GetVersion();
    // In item block mode below version 4195 a true answer from the query leaves the header out
    // altogether.
    if (context != nullptr && context->ItemBlockMode && version < kLegacyCheckVersion && stream.StreamQuery()) {
        return;
    }
    // From version 6300 on this call writes nothing, and the range test below skips the switch as
    // well, so the preamble is empty for the current form.
    WriteLegacyHeader(stream.CodingBlock(), stream);
    if (version >= kLegacySwitchVersion && version < RkSerializationFileInfo::kCurrentFormVersion &&
        stream.HasItemBlocks() && stream.GetOutput() != nullptr) {
        stream.GetOutput()->LegacySwitch();
    }
}

std::uint32_t ReadPrcHeaderBytes(RkStringCodingBlock& block, RkDeserialization& stream) {
    RkDeserializationContext* context = stream.GetReadContext();
    std::uint8_t letters[3];
    if (context == nullptr || stream.ReadBytes(3, letters) == 0) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    if (letters[0] != 'P' || letters[1] != 'R' || letters[2] != 'C') {
        Refuse(stream, kPrcReadCorrupted);
        return 0;
    }
    std::uint32_t minimal = 0;
    // A minimal version below 6300 cannot belong to this form, so it counts as damage and not as
    // an old file.
    if (stream.ReadUncompressedUnsignedInteger(minimal) == 0 || minimal < RkSerializationFileInfo::kCurrentFormVersion) {
        Refuse(stream, kPrcReadCorrupted);
        return 0;
    }
    // Any authoring version is read; only what the stream asks of its reader is refused.
    if (minimal > GetPRCVersion()) {
        Refuse(stream, kPrcReadVersionNotSupported);
        return 0;
    }
    std::uint32_t authoring = 0;
    // A stream cannot ask its reader for more than the version that wrote it: minimal 7000 with
    // authoring 6900 is refused. The file info is changed only after both versions pass.
    if (stream.ReadUncompressedUnsignedInteger(authoring) == 0 || authoring < minimal) {
        Refuse(stream, kPrcReadCorrupted);
        return 0;
    }
    RkSerializationFileInfo& info = context->FileInfo();
    info.Version = authoring;
    info.MinimalVersionForRead = minimal;
    info.SecondVersion = authoring;
    // The compressed readers ask the version of the file read last: an
    // earlier file's must not stay.
    SetXKReadVersion(authoring);
    RkUuid uuid;
    if (!ReadRawUuid(stream, uuid)) {
        Refuse(stream, kPrcReadCorrupted);
        return 0;
    }
    context->FileStructureRecord().SetFileStructureUuid(uuid);
    block.Seed = uuid.Words[3];
    return 1;
}

std::uint32_t ReadPrcHeaderWithApplication(RkStringCodingBlock& block, RkDeserialization& stream) {
    if (ReadPrcHeaderBytes(block, stream) == 0 ||
        stream.GetReadContext()->FileInfo().Version < RkSerializationFileInfo::kCurrentFormVersion) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    RkDeserializationContext* context = stream.GetReadContext();
    RkUuid application;
    if (!ReadRawUuid(stream, application)) {
        return 0;
    }
    RkFileStructureContext& record = context->FileStructureRecord();
    record.SetApplicationUuid(application);
    // A cleared flag (of the root, or of a child's master) lets the
    // application decide: user data of other writers stays unread bits.
    const RkDeserializationContext* governing = context->GetMaster() != nullptr ? context->GetMaster() : context;
    // A child looks at its master's flag but sets its own. When the governing flag is already set,
    // this context's value is left as it was.
    if (governing->UserDataOpaque == 0) {
        context->UserDataOpaque = IsOwnApplicationUuid(application) ? 0 : 1;
    }
    // The lookup uses the structure UUID that the prefix read has just stored, so it cannot move
    // ahead of that read.
    context->FileStructurePosition = context->FindFileStructureContext(*record.GetFileStructureUuid());
    return 1;
}

std::uint32_t ReadLegacyHeader(RkStringCodingBlock& block, RkDeserialization& stream) {
    RkDeserializationContext* context = stream.GetReadContext();
    if (context == nullptr) {
        return 0;
    }
    std::uint32_t magic = 0;
    std::uint32_t seed = 0;
    std::uint32_t version = 0;
    if (stream.ReadUnsignedInteger(magic) == 0 || magic != kPrcLegacyMagic || stream.ReadUnsignedInteger(seed) == 0 ||
        stream.ReadUnsignedInteger(version) == 0) {
        return 0;
    }
    block.Seed = seed;
    RkSerializationFileInfo& info = context->FileInfo();
    info.Version = version;
    info.MinimalVersionForRead = version;
    info.SecondVersion = version;
    if (stream.GetVersion() >= kCompressionFlagVersion) {
        std::uint32_t compressed = 0;
        if (stream.ReadBoolean(compressed) == 0) {
            return 0;
        }
        // With the flag clear no compression version is stored, and the stream's own version
        // stands in for it, still with any offset it carries.
        std::uint32_t compression = version;
        if (compressed != 0 && stream.ReadUnsignedInteger(compression) == 0) {
            return 0;
        }
        SetXKReadVersion(&stream, compression);
        info.SetBrepCompressed(compressed != 0);
    }
    // A stored 310004000 is above 100000 and becomes 4000, which replaces the three versions set
    // above. A value from 100001 to 309999999 is refused, and one up to 100000 is taken as it
    // stands.
    if (version > kUnshiftedVersionLimit) {
        // Between the two the subtraction would wrap: no writer stores that.
        if (version < kPrcLegacyVersionOffset) {
            stream.Fail(kRkgInputDamaged);
            return 0;
        }
        version -= kPrcLegacyVersionOffset;
        info.Version = version;
        info.MinimalVersionForRead = version;
        info.SecondVersion = version;
    }
    std::uint8_t flags = 0;
    if (stream.ReadCharacter(flags) == 0) {
        return 0;
    }
    info.SetFlags(flags);
    // Built last, as in the writer, from the seed word read near the start; the decoding scrambler
    // is made once the table is filled.
    BuildScrambleTable(block.Table, static_cast<std::int32_t>(seed));
    block.MakeDecodingScrambler();
    return 1;
}

std::uint32_t ReadAnyPrcHeader(RkStringCodingBlock& block, RkDeserialization& stream) {
    RkgInputBuffer* input = stream.GetInput();
    const bool current = input != nullptr && input->IsCurrentFormat();
    // The format of the input chooses the reader, not the bytes; a stream without an input takes
    // the old form.
    if ((current ? ReadPrcHeaderWithApplication(block, stream) : ReadLegacyHeader(block, stream)) == 0) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    return 1;
}

std::int32_t ReadStreamPreamble(RkDeserialization& stream) {
    const std::int32_t result = static_cast<std::int32_t>(ReadAnyPrcHeader(stream.HeaderRecord(), stream));
    if (result <= 0) {
        return result;
    }
    const RkSerializationFileInfo& info = stream.GetReadContext()->FileInfo();
    RkgInputBuffer* input = stream.GetInput();
    // Below version 4195, a file whose info requests the check stops here with 0 when the check
    // answers true, although its header was read.
    if (info.IsLegacyCheckRequested() && info.Version < kLegacyCheckVersion && input->LegacyCheck()) {
        return 0;
    }
    if (info.Version >= kLegacySwitchVersion && info.HasItemBlocks()) {
        // The switch's own answer replaces the header's 1. ReadPrcFileStructureHeaders goes on
        // only when it gets exactly 1.
        return static_cast<std::int32_t>(input->LegacySwitch());
    }
    return result;
}
