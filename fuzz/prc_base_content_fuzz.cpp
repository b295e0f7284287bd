// Seeds: tests/fixtures/prc
// The pieces of the PRC base content over arbitrary bytes: the identifier
// pair, a name, an attributes block, the base data of a curve and graphics
// records in both forms, specific base data, the base content of both PRC
// roots, the name-and-graphics form and an entity's user data. The first
// two bytes pick the version (3000 to 8227, so every identifier form is
// reached), the third the reader (bit 0x40: the entity-level ones) and the
// read context's item-block and keep-raw switches; the rest is the plain-bit
// stream.
#include <cstdint>
#include <memory>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/RkIdentifierTriple.h"
#include "base/RkPRCBase.h"
#include "base/RkStep.h"
#include "rkgeom/curves/RkgLine.h"
#include "streaming/RkAttributeList.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkStepIdentifier.h"

namespace {

// A referencable RkPRCBase: its identifiers are read and filed.
class Referencable : public RkPRCBase {
public:
    std::uint32_t GetPRCType() const override { return 320; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = palvex::fuzz::PickVersion(data);
    const std::uint8_t choice = data[2];
    RkDeserializationContext context(version);
    context.ItemBlockMode = (choice & 0x10) != 0 ? 1 : 0;
    context.UserDataOpaque = (choice & 0x20) != 0 ? 1 : 0;
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    context.GraphicsRemap().LineStyles.Append(0);
    context.GraphicsRemap().LineStyles.Append(0x12345);
    context.CreateLinkedContext();
    // Bit 0x40 picks the entity-level readers; the others keep their choices.
    switch ((choice & 0x40) != 0 ? 7 + (choice & 0x0F) % 4 : choice % 7) {
        case 0: {
            RkIdentifierTriple pair;
            palvex::fuzz::CheckAnswer(stream, ReadStepIdentifier(pair, stream));
            break;
        }
        case 1: {
            RkString name;
            palvex::fuzz::CheckAnswer(stream, stream.ReadName(name));
            break;
        }
        case 2: {
            std::unique_ptr<RkgAdditionalDataList> list;
            const int answer = ReadAttributeList(list, stream);
            palvex::fuzz::CheckAnswer(stream, static_cast<std::uint32_t>(answer));
            PALVEX_FUZZ_CHECK(answer == 0 || list == nullptr || list->size > 0 || context.ItemBlockMode != 0);
            break;
        }
        case 3: {
            RkGraphics record(1, 2, 3);
            const std::uint32_t answer = stream.ReadGraphics(record);
            palvex::fuzz::CheckAnswer(stream, answer);
            PALVEX_FUZZ_CHECK(answer == 1 || record == RkGraphics(1, 2, 3));
            PALVEX_FUZZ_CHECK(record.GetLineStyleIndex() == 0 || record.GetLineStyleIndex() == 0xFFFF ||
                              answer == 0);
            break;
        }
        case 4: {
            RkGraphics record(1, 2, 3);
            const int answer = ReadLegacyGraphicsContent(record, stream);
            palvex::fuzz::CheckAnswer(stream, static_cast<std::uint32_t>(answer));
            PALVEX_FUZZ_CHECK(answer == 1 || record == RkGraphics(1, 2, 3));
            break;
        }
        case 6: {
            RkSpecificBaseData record;
            palvex::fuzz::CheckAnswer(stream, record.Deserialize(stream));
            break;
        }
        case 7: {
            RkgCountedPtr<RkStep> step(new RkStep());
            const std::uint32_t answer = step->ReadPRC(stream);
            palvex::fuzz::CheckAnswer(stream, answer);
            // A failed read keeps no new record.
            PALVEX_FUZZ_CHECK(answer == 1 || step->GetSpecificBaseData() == nullptr);
            break;
        }
        case 8: {
            RkgCountedPtr<Referencable> entity(new Referencable());
            palvex::fuzz::CheckAnswer(stream, entity->ReadPRC(stream));
            break;
        }
        case 9: {
            RkSpecificBaseData record;
            const std::uint32_t answer = record.ReadNameAndGraphics(stream);
            if (version >= 6300) {
                PALVEX_FUZZ_CHECK(answer == 0 && stream.GetStatus() == 0);
            } else {
                palvex::fuzz::CheckAnswer(stream, answer);
            }
            break;
        }
        case 10: {
            RkgCountedPtr<RkStep> step(new RkStep());
            palvex::fuzz::CheckAnswer(stream, palvex::detail::ReadPrcUserData(stream, *step));
            break;
        }
        default: {
            RkgLine line(Point3(), Point3(1, 0, 0));
            const std::uint32_t answer = stream.ReadBaseData(&line);
            palvex::fuzz::CheckAnswer(stream, answer);
            // A failed read attaches nothing.
            PALVEX_FUZZ_CHECK(answer == 1 || line.GetAdditionalDataList() == nullptr);
            break;
        }
    }
    return 0;
}
