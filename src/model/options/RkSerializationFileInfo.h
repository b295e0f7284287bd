/*
 * Packs a stream's yes/no choices into two bytes beside its version numbers, with a named reader
 * and setter for single bits. The item blocks bit lives in both bytes, so its setter and the two
 * whole-byte setters keep the copies equal. A direct write to the public byte fields skips that
 * mirroring, so a change of that bit has to go through the setters.
 */
#pragma once
// The versions and options a PRC or native stream carries, held by the write
// and read contexts.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkSerializationFileInfo {
public:
    // Version from which a stream has the current header form.
    static constexpr std::uint32_t kCurrentFormVersion = 6300;

    RkSerializationFileInfo() noexcept = default;
    // All seven fields; the sub-file table pointer itself, not what it points to.
    RkSerializationFileInfo(const RkSerializationFileInfo& other) noexcept = default;
    RkSerializationFileInfo& operator=(const RkSerializationFileInfo& other) noexcept = default;

    // Only for a version between 1 and 6299.
    bool IsLegacyOption() const noexcept {
        // Version 0 is the default and counts as not known. With Flags at 0x01, version 6299
        // answers true, while 0 and 6300 answer false although the bit stays stored.
        return Version != 0 && Version < kCurrentFormVersion && (Flags & kLegacyOptionBit) != 0;
    }
    // Stores the bit whatever the version is, so IsLegacyOption can still answer false afterwards.
    void SetLegacyOption(bool on) noexcept { SetBit(Flags, kLegacyOptionBit, on); }
    bool HasItemBlocks() const noexcept { return (Options & kItemBlocksBit) != 0; }
    void SetItemBlocks(bool on) noexcept {
        SetBit(Options, kItemBlocksBit, on);
        SetBit(Flags, kItemBlocksBit, on);
    }
    bool IsBrepCompressed() const noexcept { return (Options & kBrepCompressedBit) != 0; }
    void SetBrepCompressed(bool on) noexcept { SetBit(Options, kBrepCompressedBit, on); }
    bool IsTessellationCompressed() const noexcept { return (Options & kTessellationCompressedBit) != 0; }
    void SetTessellationCompressed(bool on) noexcept { SetBit(Options, kTessellationCompressedBit, on); }
    bool AlwaysWriteTessellation() const noexcept { return (Options & kAlwaysTessellationBit) != 0; }
    void SetAlwaysWriteTessellation(bool on) noexcept { SetBit(Options, kAlwaysTessellationBit, on); }
    bool SavesAttributes() const noexcept { return (Options & kSaveAttributesBit) != 0; }
    void SetSaveAttributes(bool on) noexcept { SetBit(Options, kSaveAttributesBit, on); }
    bool IsNoBrep() const noexcept { return (Options & kNoBrepBit) != 0; }
    void SetNoBrep(bool on) noexcept { SetBit(Options, kNoBrepBit, on); }
    // Needs both bits: Options at 0x04 (Brep only) makes this false and IsNothingCompressed false
    // too, so the two are not opposites.
    bool IsAllCompressed() const noexcept { return (Options & kCompressedBits) == kCompressedBits; }
    bool IsNothingCompressed() const noexcept { return (Options & kCompressedBits) == 0; }
    void SetCompressed(bool on) noexcept { SetBit(Options, kCompressedBits, on); }
    // The whole byte; bit 1 then follows in the other byte.
    void SetOptions(std::uint8_t value) noexcept {
        // With Flags at 0x01, SetOptions(0x06) leaves Options 0x06 and Flags 0x03; the other bits
        // of Flags are kept.
        Options = value;
        SetBit(Flags, kItemBlocksBit, (value & kItemBlocksBit) != 0);
    }
    void SetFlags(std::uint8_t value) noexcept {
        Flags = value;
        SetBit(Options, kItemBlocksBit, (value & kItemBlocksBit) != 0);
    }
    bool IsLegacyCheckRequested() const noexcept { return (Flags & kLegacyCheckBit) != 0; }

    std::uint32_t Version = 0;
    std::uint32_t MinimalVersionForRead = 0;
    // The internal version of the stream.
    std::uint32_t SecondVersion = 0;
    std::uint8_t Options = 0;
    std::uint8_t Flags = 0;
    std::uint32_t CompressionVersion = 0;
    // Not owned.
    void* LegacySubFileTable = nullptr;

private:
    static constexpr std::uint8_t kLegacyOptionBit = 0x01;
    static constexpr std::uint8_t kItemBlocksBit = 0x02;
    static constexpr std::uint8_t kBrepCompressedBit = 0x04;
    // Has the value of kBrepCompressedBit but is tested in Flags, not in Options, so the two do
    // not collide.
    static constexpr std::uint8_t kLegacyCheckBit = 0x04;
    static constexpr std::uint8_t kTessellationCompressedBit = 0x08;
    static constexpr std::uint8_t kAlwaysTessellationBit = 0x10;
    static constexpr std::uint8_t kSaveAttributesBit = 0x20;
    static constexpr std::uint8_t kNoBrepBit = 0x40;
    static constexpr std::uint8_t kCompressedBits = kBrepCompressedBit | kTessellationCompressedBit;

    static void SetBit(std::uint8_t& byte, std::uint8_t bits, bool on) noexcept {
        // The operands are promoted to int, hence the cast back to a byte. Clearing 0x0C from 0x0E
        // leaves 0x02.
        byte = static_cast<std::uint8_t>(on ? byte | bits : byte & ~bits);
    }
};
