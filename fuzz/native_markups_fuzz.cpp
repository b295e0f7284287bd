// Seeds: fuzz/corpus/native_markups
// Own-format markups and their shared parts over arbitrary plain bits. The
// first two bytes pick the stream version, the third the second version
// among its gates; the stream then starts with a markup table section that
// fills the read tables, followed by reads each chosen by a character: the
// markup factory, the creating readers of leader symbols, leader stubs and
// text properties, their references by table index, text positions, markup
// positions and leaders (the read context keeps the leaders as entities, so
// chained leaders by index can name one read before, or themselves). Every read
// answers 1 with the input fine, or 0 with a status; a part read whole
// writes at the same versions to bytes that read back equal, and a markup
// of a family with a whole body to bytes that read back as its class.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupTextPosition.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTextProperties.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/SharedMarkupPartReference.h"
#include "support/SerializedBits.h"

namespace {

// The second versions the markup layouts test, and their neighbours.
constexpr std::uint32_t kSecondVersions[] = {7094, 7171, 7172, 7317, 7318, 8226, 8227};
// Reads past this many are the same reads again.
constexpr int kMostReads = 16;

// The part written at the versions, read back with `read` into `back`.
template <class Part, class Read>
void CheckRewrite(const Part& part, std::uint32_t version, std::uint32_t second, Read read,
                  RkgCountedPtr<Part>& back) {
    RkSerializationWriteContext writeContext(version);
    writeContext.FileInfo().SecondVersion = second;
    const std::vector<std::uint8_t> bytes =
        palvex::test::SerializedBits(writeContext, [&](RkSerialization& s) { part.Serialize(s); });
    RkDeserializationContext again(version);
    again.FileInfo().SecondVersion = second;
    RkDeserialization reread(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    reread.SetReadContext(&again);
    PALVEX_FUZZ_CHECK(read(reread, back) == 1);
}

void CheckSymbol(const RkLeaderSymbol& symbol, std::uint32_t version, std::uint32_t second) {
    RkgCountedPtr<RkLeaderSymbol> back;
    CheckRewrite(symbol, version, second, ReadLeaderSymbol, back);
    // A NaN size or angle equals nothing, so the kind alone is compared.
    PALVEX_FUZZ_CHECK(back->Kind() == symbol.Kind());
}

void CheckStub(const RkMarkupLeaderStub& stub, std::uint32_t version, std::uint32_t second) {
    RkgCountedPtr<RkMarkupLeaderStub> back;
    CheckRewrite(stub, version, second, ReadLeaderStub, back);
    PALVEX_FUZZ_CHECK(back->Codes().size == stub.Codes().size && back->Values().size == stub.Values().size);
    for (std::uint32_t i = 0; i < stub.Codes().size; ++i) {
        PALVEX_FUZZ_CHECK(back->Codes()[i] == stub.Codes()[i]);
    }
}

void CheckProperties(const RkMarkupTextProperties& properties, std::uint32_t version) {
    // At the second version that keeps the metrics where they stand, the
    // record reads back to the same fields.
    RkgCountedPtr<RkMarkupTextProperties> back;
    CheckRewrite(properties, version, 8227, ReadMarkupTextProperties, back);
    PALVEX_FUZZ_CHECK(back->Weight == properties.Weight && back->HeightCode == properties.HeightCode &&
                      back->SlantFlag == properties.SlantFlag && back->FlagB == properties.FlagB);
    PALVEX_FUZZ_CHECK(version < 4071 || back->FirstValue == properties.FirstValue);
    PALVEX_FUZZ_CHECK(version < 4191 || back->ThirdValue == properties.ThirdValue);
    const RkWChar* const name = properties.FontName.GetText();
    PALVEX_FUZZ_CHECK(version < 6208 || name == nullptr || name[0] == 0 || back->FontName == properties.FontName);
}

// The markups whose bodies are read whole.
bool HasWholeBody(std::uint32_t type) {
    switch (type) {
    case kRkMarkupTextType:
    case kRkMarkupCoordinateType:
    case kRkMarkupBalloonType:
    case kRkMarkupDatumType:
    case kRkMarkupLocatorType:
    case kRkMarkupMeasurementPointType:
    case kRkMarkupRichTextType:
    case kRkMarkupNoaType:
    case kRkMarkupGraphicsType:
    case kRkMarkupGraphicsWithTextsType:
    case kRkMarkupSpotWeldingType:
    case kRkMarkupLineWeldingType:
    case kRkMarkupRoughnessType:
    case kRkMarkupFastenerType:
    case kRkMarkupRichTextGraphicsType:
    case kRkMarkupSymbolType:
    case kRkMarkupArrowType:
    case kRkMarkupTableType:
    case kRkMarkupGdtType:
    case kRkMarkupDimensionType:
        return true;
    default:
        return false;
    }
}

// A markup read whole writes at the same versions (its shared parts inline,
// no table being filled) to bytes that read back as a markup of its class.
void CheckMarkupRewrite(RkMarkup& markup, std::uint32_t version, std::uint32_t second) {
    if (!HasWholeBody(markup.GetType())) {
        return;
    }
    RkSerializationWriteContext writeContext(version);
    writeContext.FileInfo().SecondVersion = second;
    std::uint32_t written = 0;
    const std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(writeContext, [&](RkSerialization& s) {
        markup.Serialize(s);
        written = s.GetStatus();
    });
    // A part the version has no form for fails the write visibly.
    if (written != 0) {
        return;
    }
    RkDeserializationContext again(version);
    again.FileInfo().SecondVersion = second;
    RkDeserialization reread(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    reread.SetReadContext(&again);
    RkgCountedPtr<RkMarkup> back;
    PALVEX_FUZZ_CHECK(CreateMarkupFromTypeId(reread, back) == 1);
    // Below its first record (4071) a dimension travels as no markup.
    if (markup.GetType() == kRkMarkupDimensionType && version < 4071) {
        PALVEX_FUZZ_CHECK(back.GetPointer() == nullptr);
        return;
    }
    PALVEX_FUZZ_CHECK(back.GetPointer() != nullptr && back->GetType() == markup.GetType());
}

void CheckPosition(const RkMarkupPosition& position, std::uint32_t version, std::uint32_t second) {
    RkgCountedPtr<RkMarkupPosition> back;
    CheckRewrite(position, version, second, ReadMarkupPosition, back);
    // Below the typed form the reader makes a 2D or a 3D position; from it
    // the same class.
    PALVEX_FUZZ_CHECK(back);
    PALVEX_FUZZ_CHECK(second < 7318 ? back->GetType() != kRkMarkupPositionReferenceType
                                    : back->GetType() == position.GetType());
}

std::uint32_t ChainLength(const RkMarkupLeader* leader) {
    std::uint32_t length = 0;
    for (; leader != nullptr; leader = leader->GetNextLeader().GetPointer()) {
        PALVEX_FUZZ_CHECK(++length <= RkMarkupLeader::kMaxChainDepth);
    }
    return length;
}

// Written again without a current markup and read back: the same positions,
// values and chain (now inline, so no longer than the bound).
void CheckLeader(RkMarkupLeader& leader, std::uint32_t version, std::uint32_t second) {
    RkSerializationWriteContext writeContext(version);
    writeContext.FileInfo().SecondVersion = second;
    const std::vector<std::uint8_t> bytes =
        palvex::test::SerializedBits(writeContext, [&](RkSerialization& s) { leader.SerializeLeaderData(s); });
    RkDeserializationContext again(version);
    again.FileInfo().SecondVersion = second;
    RkDeserialization reread(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    reread.SetReadContext(&again);
    RkgCountedPtr<RkMarkupLeader> back;
    PALVEX_FUZZ_CHECK(ReadMarkupLeader(reread, nullptr, back) == 1);
    PALVEX_FUZZ_CHECK(back->Positions().size == leader.Positions().size);
    PALVEX_FUZZ_CHECK(back->GetEndSymbolCode() == leader.GetEndSymbolCode());
    PALVEX_FUZZ_CHECK(back->Parameters().size == leader.Parameters().size);
    PALVEX_FUZZ_CHECK(back->GetStubSelector() == leader.GetStubSelector());
    PALVEX_FUZZ_CHECK(ChainLength(back.GetPointer()) == ChainLength(&leader));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = palvex::fuzz::PickVersion(data);
    const std::uint32_t second = kSecondVersions[data[2] % std::size(kSecondVersions)];
    RkDeserializationContext context(version);
    context.FileInfo().SecondVersion = second;
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    MarkupGlobalsTables& tables = context.MarkupGlobals();
    const std::uint32_t section = version >= 6300 ? tables.ReadV6300(stream) : tables.ReadLegacy(stream);
    palvex::fuzz::CheckAnswer(stream, section);
    if (section == 0) {
        return 0;
    }
    for (int i = 0; i < kMostReads; ++i) {
        std::uint8_t choice = 0;
        if (stream.ReadCharacter(choice) == 0) {
            return 0;
        }
        std::uint32_t answer = 0;
        switch (choice % 10) {
        case 0: {
            RkgCountedPtr<RkMarkup> markup;
            answer = CreateMarkupFromTypeId(stream, markup);
            if (answer == 1 && markup.GetPointer() != nullptr) {
                CheckMarkupRewrite(*markup, version, second);
            }
            break;
        }
        case 1: {
            RkgCountedPtr<RkLeaderSymbol> symbol;
            answer = ReadLeaderSymbol(stream, symbol);
            PALVEX_FUZZ_CHECK(symbol.GetPointer() != nullptr);
            if (answer == 1) {
                CheckSymbol(*symbol, version, second);
            }
            break;
        }
        case 2: {
            RkgCountedPtr<RkMarkupLeaderStub> stub;
            answer = ReadLeaderStub(stream, stub);
            PALVEX_FUZZ_CHECK(stub.GetPointer() != nullptr);
            if (answer == 1) {
                CheckStub(*stub, version, second);
            }
            break;
        }
        case 3: {
            RkgCountedPtr<RkMarkupTextProperties> properties;
            answer = ReadMarkupTextProperties(stream, properties);
            PALVEX_FUZZ_CHECK(properties.GetPointer() != nullptr);
            if (answer == 1) {
                CheckProperties(*properties, version);
            }
            break;
        }
        case 4: {
            RkgCountedPtr<RkLeaderSymbol> symbol;
            answer = palvex::detail::ReadSharedPartReference(stream, &tables.LeaderSymbolTable, symbol,
                                                             ReadLeaderSymbol);
            break;
        }
        case 5: {
            RkgCountedPtr<RkMarkupLeaderStub> stub;
            answer = palvex::detail::ReadSharedPartReference(stream, &tables.LeaderStubTable, stub, ReadLeaderStub);
            break;
        }
        case 6: {
            RkgOwnedPtr<RkMarkupTextPosition> position;
            answer = ReadMarkupTextPosition(stream, position);
            if (answer == 1) {
                PALVEX_FUZZ_CHECK(position && position->Is3d());
                RkSerializationWriteContext writeContext(version);
                const std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(
                    writeContext, [&](RkSerialization& s) { position->Serialize(s); });
                RkDeserializationContext again(version);
                RkDeserialization reread(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
                reread.SetReadContext(&again);
                RkgOwnedPtr<RkMarkupTextPosition> back;
                PALVEX_FUZZ_CHECK(ReadMarkupTextPosition(reread, back) == 1);
            }
            break;
        }
        case 8: {
            RkgCountedPtr<RkMarkupPosition> position;
            answer = ReadMarkupPosition(stream, position);
            if (answer == 1 && position) {
                CheckPosition(*position, version, second);
            }
            break;
        }
        case 9: {
            RkgCountedPtr<RkMarkupLeader> leader;
            // Leaders read here are kept as entities, so a chained leader by
            // index can name one of them or itself. Markups are not: two that
            // link each other hold each other for good.
            context.EntityTable().KeepEntities = 1;
            answer = ReadMarkupLeader(stream, nullptr, leader);
            context.EntityTable().KeepEntities = 0;
            PALVEX_FUZZ_CHECK(leader.GetPointer() != nullptr);
            if (answer == 1) {
                CheckLeader(*leader, version, second);
            }
            break;
        }
        default: {
            RkgCountedPtr<RkMarkupTextProperties> properties;
            answer = palvex::detail::ReadSharedPartReference(stream, &tables.TextPropertiesTable, properties,
                                                             ReadMarkupTextProperties);
            // A part the table holds, or one read in place of none equal.
            PALVEX_FUZZ_CHECK(answer == 0 || properties.GetPointer() != nullptr);
        }
        }
        palvex::fuzz::CheckAnswer(stream, answer);
        if (answer == 0) {
            return 0;
        }
    }
    return 0;
}
