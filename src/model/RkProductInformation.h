#pragma once
// What is known of a product's source file and of the reader options that
// produced it.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkOldProductInformation;
class RkOldReaderSpecificAdditionalInfo;
class RkSerialization;
struct ProductStatusRecord;

// Value codes: bits of the flag word that says which values an information
// holds as set.
namespace RkProductValueCode {
constexpr std::uint16_t kDoubleValue1 = 1;
constexpr std::uint16_t kDoubleValue2 = 2;
constexpr std::uint16_t kUnit = 4;
constexpr std::uint16_t kDoubleValue8 = 8;
constexpr std::uint16_t kDoubleValue16 = 16;
constexpr std::uint16_t kDoubleValue32 = 32;
constexpr std::uint16_t kFlagValue = 64;
constexpr std::uint16_t kFileName = 128;
constexpr std::uint16_t kFormatName = 256;
}  // namespace RkProductValueCode

// The abstract base: file identity (name, low 32 bits of the modification
// time and of the size, 0 meaning not recorded) and the value interface that
// each reader answers from its own options. It is written inside its owner,
// never as an entity of its own.
class PALVEX_API RkProductInformation : public RkMemoryManageableObject {
public:
    // Empty strings, time, size and the old-format value 0.
    RkProductInformation() noexcept;
    // Strings shared, the rest copied.
    RkProductInformation(const RkProductInformation& other);
    RkProductInformation& operator=(const RkProductInformation& other);
    ~RkProductInformation() override;

    // Slot 5: the base content of the stream's version, the owner's words 2
    // and 3 among it; a subclass writes its own fields after it. Below version
    // 4113 the old record instead (CopyToRecord), and nothing after it.
    // Answers the result of the last write.
    virtual std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const;
    // Slot 6: the base content from word 2 on (the owner has read the generic
    // flag and the modeller type); 1, or 0 with input status 1 when none is
    // recorded, the fields read so far kept.
    virtual std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status);
    // Slot 7: nothing to prepare.
    virtual void PrepareSerialize();
    // Slot 8: a new copy of the own class; null when memory runs out.
    virtual RkProductInformation* Clone() const = 0;
    // Slots 9 to 11: the value of a code the information holds as set.
    virtual bool GetValue(std::uint16_t code, RkString& out) const = 0;
    virtual bool GetValue(std::uint16_t code, std::uint16_t& out) const = 0;
    virtual bool GetValue(std::uint16_t code, double& out) const = 0;
    // Slots 12 and 13.
    virtual bool HasValue(std::uint16_t code) const = 0;
    virtual std::uint16_t GetValueFlags() const = 0;
    // Slots 14 and 15: the effective value of a code, set or not.
    virtual bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const = 0;
    virtual bool GetDefaultValue(std::uint16_t code, double& out) const = 0;
    // The slots above under the names the per-format options use: the value
    // held as set (stored) and the effective value of a code.
    bool GetStringValue(std::uint16_t code, RkString& out) const { return GetValue(code, out); }
    bool GetStoredFlagValue(std::uint16_t code, std::uint16_t& out) const { return GetValue(code, out); }
    bool GetStoredDoubleValue(std::uint16_t code, double& out) const { return GetValue(code, out); }
    bool GetFlagValue(std::uint16_t code, std::uint16_t& out) const { return GetDefaultValue(code, out); }
    bool GetDoubleValue(std::uint16_t code, double& out) const { return GetDefaultValue(code, out); }
    // Slot 16: the reader type id.
    virtual std::uint32_t ModellerType() const = 0;
    // Slot 17: takes the values over from an old record; 0 on success.
    virtual std::uint32_t CopyFromRecord(const RkOldProductInformation& record) = 0;
    // Slot 18: the strings, the effective values, the three texts and the
    // short value into `record`, whose flags receive this information's
    // (added to those it has). Answers 0.
    virtual std::uint32_t CopyToRecord(RkOldProductInformation& record) const;
    // Slot 19: the option page; nothing at this level.
    virtual void PrintOptions() const;
    // Slot 20: this recorded time, unsigned, is not below the other's.
    virtual bool IsNotOlderThan(const RkProductInformation& other) const;
    // The same comparison under the name the per-format options use.
    bool IsAtLeastAsRecentAs(const RkProductInformation& other) const { return IsNotOlderThan(other); }
    // Slot 21: IsCompatibleWith(other, null); `first` and `unused` are for
    // the readers that refine it.
    virtual bool IsSameAs(const RkProductInformation* first, const RkProductInformation* other,
                          const void* unused) const;
    // Slot 22: the same reader and the same options.
    virtual bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const = 0;
    // Slot 23: the file on disk no longer has the recorded time and size; a
    // missing file counts as modified only when something was recorded.
    virtual bool IsFileModified() const;
    // Slot 24.
    virtual bool IsGeneric() const;
    // Slot 25: null at this level.
    virtual RkOldReaderSpecificAdditionalInfo* OldReaderSpecificAdditionalInfo() const;
    // Slot 26: no text at this level.
    virtual RkString GetFormatName() const;
    // Slot 27: by reader type (signed), then by file name, case-sensitive.
    virtual std::int32_t Compare(const RkProductInformation& other) const;
    // Slot 28: this information's source version is not below the other's,
    // for the same file; only readers that record a version answer true.
    virtual bool IsVersionAtLeast(const RkProductInformation& other) const;

    RkString* GetFileName() noexcept { return &fileName; }
    const RkString* GetFileName() const noexcept { return &fileName; }
    // Shares the name; the recorded time and size stay.
    void SetFileName(const RkString& name) noexcept { fileName = name; }
    // Shares the name, then records the file's time and size: 0 for an empty
    // name, unchanged when the file cannot be queried.
    void SetFileNameAndStat(const RkString& name);
    const RkString& TolerancingStandard() const noexcept { return tolerancingStandard; }
    void SetTolerancingStandard(const RkString& standard) noexcept { tolerancingStandard = standard; }

    std::uint32_t FileTime() const noexcept { return fileTime; }
    std::uint32_t FileSize() const noexcept { return fileSize; }
    void SetFileTime(std::uint32_t time) noexcept { fileTime = time; }
    void SetFileSize(std::uint32_t size) noexcept { fileSize = size; }
    RkgArray<RkString>& Strings() noexcept { return strings; }
    const RkgArray<RkString>& Strings() const noexcept { return strings; }
    // Carried for the older native versions only.
    std::uint32_t OldFormatValue() const noexcept { return oldFormatValue; }
    void SetOldFormatValue(std::uint32_t value) noexcept { oldFormatValue = value; }

    // The names equal ignoring case; then `modified`, when given, receives 1
    // when the recorded sizes or times differ, else 0.
    bool IsSameFile(const RkProductInformation& other, std::uint8_t* modified) const;
    // IsSameFile, then IsCompatibleWith(other, null).
    bool IsSameFileAndCompatible(const RkProductInformation& other, std::uint8_t* modified) const;

    // The effective values: the code's default, overwritten by
    // GetDefaultValue when the information knows the code.
    double DoubleValue1() const;
    double DoubleValue2() const;
    double Unit() const;
    double DoubleValue8() const;
    double DoubleValue16() const;
    double DoubleValue32() const;
    std::uint16_t FlagValue() const;

    static constexpr double DefaultDoubleValue1() noexcept { return 0.001; }
    static constexpr double DefaultDoubleValue2() noexcept { return 1e-6; }
    static constexpr double DefaultUnit() noexcept { return 1.0; }
    static constexpr double DefaultDoubleValue8() noexcept { return 1.0; }
    static constexpr double DefaultDoubleValue16() noexcept { return 0.001; }
    static constexpr double DefaultDoubleValue32() noexcept { return 10000.0; }
    static constexpr std::uint16_t DefaultFlagValue() noexcept { return 3; }

private:
    double EffectiveValue(std::uint16_t code, double fallback) const;

    RkgArray<RkString> strings;
    RkString fileName;
    std::uint32_t fileTime;
    std::uint32_t fileSize;
    RkString tolerancingStandard;
    std::uint32_t oldFormatValue;
};
