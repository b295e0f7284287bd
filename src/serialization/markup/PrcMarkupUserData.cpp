#include "serialization/markup/PrcMarkupUserData.h"

#include <vector>

#include "base/RkPRCAllBase.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"

namespace palvex::detail {

namespace {

// The field's bits as the kept bit array holds them: the count, the full
// 32-bit words, then the remaining bits right-aligned in one more word.
bool ReadFieldWords(RkDeserialization& stream, std::uint32_t bits, RkgArray<std::uint32_t>& words) {
    RkgInputBuffer* const input = stream.GetInput();
    if (input == nullptr || !CountFits(*input, bits, 1)) {
        return false;
    }
    words.Reserve(bits / 32 + 2);
    words.Append(bits);
    for (std::uint32_t left = bits; left > 0;) {
        const std::uint32_t n = left < 32 ? left : 32;
        std::uint32_t word = 0;
        if (input->ReadBits(n, word) == 0) {
            return false;
        }
        words.Append(word);
        left -= n;
    }
    return true;
}

// The same bits as bytes, first bit in the high bit of the first byte.
std::vector<std::uint8_t> FieldBytes(const RkgArray<std::uint32_t>& words) {
    const std::uint32_t bits = words.data[0];
    std::vector<std::uint8_t> bytes;
    bytes.reserve(bits / 8 + 4);
    for (std::uint32_t i = 1; i < words.size; ++i) {
        const std::uint32_t used = i * 32 <= bits ? 32 : bits % 32;
        const std::uint32_t aligned = used == 32 ? words.data[i] : words.data[i] << (32 - used);
        for (std::uint32_t b = 0; b * 8 < used; ++b) {
            bytes.push_back(static_cast<std::uint8_t>(aligned >> (24 - 8 * b)));
        }
    }
    return bytes;
}

void KeepBits(RkPRCAllBase& keeper, const RkgArray<std::uint32_t>& words) {
    keeper.RemoveAdditionalData(kPrcUserDataKey);
    auto* entry = new RkgAdditionalDataBaseTypes(kPrcUserDataKey, 1, 0);
    entry->words = words;
    keeper.AddAdditionalData(entry);
}

}  // namespace

std::uint32_t ReadUserDataBlock(RkDeserialization& stream, RkPRCAllBase& keeper,
                                const std::function<bool(RkDeserialization& block)>& parse, UserDataOutcome& outcome) {
    outcome = UserDataOutcome::kEmpty;
    std::uint32_t bits = 0;
    if (stream.ReadUnsignedInteger(bits) == 0) {
        return FailPrcRead(stream);
    }
    if (bits == 0) {
        return 1;
    }
    RkgArray<std::uint32_t> words;
    if (!ReadFieldWords(stream, bits, words)) {
        return FailPrcRead(stream);
    }
    RkDeserializationContext* context = stream.GetReadContext();
    if (context != nullptr && context->GetLinkedContext() != nullptr) {
        context = context->GetLinkedContext();
    }
    const std::vector<std::uint8_t> bytes = FieldBytes(words);
    bool read = false;
    {
        RkDeserialization block(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        block.InheritFrom(stream, context);
        // The block's failures are the block's: the load request hears of
        // the file's only.
        block.GetStatusRecordSlot()->Record = nullptr;
        block.SetCurrentName(stream.CurrentName());
        block.CurrentGraphics() = stream.CurrentGraphics();
        RkgInputBuffer* const input = block.GetInput();
        // The bytes round the block up to whole bytes: a reader that goes on
        // into that padding ran past the block as much as one that ran out.
        read = parse(block) && input->GetStatus() == 0 && input->SectionBitsRead() <= bits;
        if (read) {
            stream.SetCurrentName(block.CurrentName());
            stream.CurrentGraphics() = block.CurrentGraphics();
        }
    }
    if (!read) {
        KeepBits(keeper, words);
        outcome = UserDataOutcome::kKept;
        return 1;
    }
    outcome = UserDataOutcome::kRead;
    return 1;
}

}  // namespace palvex::detail
