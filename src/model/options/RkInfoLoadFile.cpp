#include "model/options/RkInfoLoadFile.h"

namespace {

constexpr std::uint16_t kBit1 = 1;
constexpr std::uint16_t kBit2 = 2;
constexpr std::uint16_t kBit4 = 4;

void SetBit(std::uint16_t& flags, std::uint16_t bit, bool set) {
    flags = set ? static_cast<std::uint16_t>(flags | bit) : static_cast<std::uint16_t>(flags & ~bit);
}

}  // namespace

void RkLoadFileEntry::SetFlag1(bool value) { SetBit(Flags, kBit1, !value); }
void RkLoadFileEntry::SetFlag2(bool value) { SetBit(Flags, kBit2, value); }
void RkLoadFileEntry::SetFlag4(bool value) { SetBit(Flags, kBit4, value); }

RkInfoLoadFile::RkInfoLoadFile(const RkString& filePath, RkReadParameters* readParameters)
    : FilePath(filePath), ReadParameters(readParameters) {}

RkInfoLoadFile::~RkInfoLoadFile() = default;

