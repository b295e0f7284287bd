#include "model/RkProductInformation.h"

#include <sys/stat.h>

#include <memory>

#include "model/options/RkOldProductInformation.h"

namespace {

struct FileStamp {
    std::uint32_t time;
    std::uint32_t size;
};

// The low 32 bits of the modification time and of the size of the file at
// the name's UTF-8 path; false when the file cannot be queried.
bool QueryFileStamp(const RkString& name, FileStamp& stamp) {
    const std::unique_ptr<char[]> path(name.ToNewUtf8());
    struct stat status {};
    if (path == nullptr || ::stat(path.get(), &status) != 0) {
        return false;
    }
    stamp.time = static_cast<std::uint32_t>(status.st_mtime);
    stamp.size = static_cast<std::uint32_t>(status.st_size);
    return true;
}

}  // namespace

RkProductInformation::RkProductInformation() noexcept : fileTime(0), fileSize(0), oldFormatValue(0) {}

RkProductInformation::RkProductInformation(const RkProductInformation& other)
    : RkMemoryManageableObject(other),
      strings(other.strings),
      fileName(other.fileName),
      fileTime(other.fileTime),
      fileSize(other.fileSize),
      tolerancingStandard(other.tolerancingStandard),
      oldFormatValue(other.oldFormatValue) {}

RkProductInformation& RkProductInformation::operator=(const RkProductInformation& other) {
    if (&other == this) {
        return *this;
    }
    RkMemoryManageableObject::operator=(other);
    strings = other.strings;
    fileName = other.fileName;
    fileTime = other.fileTime;
    fileSize = other.fileSize;
    tolerancingStandard = other.tolerancingStandard;
    oldFormatValue = other.oldFormatValue;
    return *this;
}

RkProductInformation::~RkProductInformation() = default;

std::uint32_t RkProductInformation::CopyToRecord(RkOldProductInformation& record) const {
    record.Strings() = strings;
    record.SetValue1(DoubleValue1());
    record.SetValue2(DoubleValue2());
    record.SetValue16(DoubleValue16());
    record.SetValue32(DoubleValue32());
    record.SetValue8(DoubleValue8());
    record.SetUnit(Unit());
    record.SetFileName(fileName);
    record.SetFormatName(GetFormatName());
    record.SetTolerancingStandard(tolerancingStandard);
    record.SetShortValue(FlagValue());
    record.SetValueFlags(GetValueFlags(), true);
    return 0;
}

void RkProductInformation::PrintOptions() const {}

bool RkProductInformation::IsNotOlderThan(const RkProductInformation& other) const {
    return fileTime >= other.fileTime;
}

bool RkProductInformation::IsSameAs(const RkProductInformation*, const RkProductInformation* other,
                                    const void*) const {
    return IsCompatibleWith(other, nullptr);
}

bool RkProductInformation::IsFileModified() const {
    if (fileName.IsEmpty()) {
        return false;
    }
    FileStamp stamp{};
    if (!QueryFileStamp(fileName, stamp)) {
        return fileTime != 0 || fileSize != 0;
    }
    return stamp.time != fileTime || stamp.size != fileSize;
}

bool RkProductInformation::IsGeneric() const { return false; }

bool RkProductInformation::IsVersionAtLeast(const RkProductInformation&) const { return false; }

RkOldReaderSpecificAdditionalInfo* RkProductInformation::OldReaderSpecificAdditionalInfo() const { return nullptr; }

RkString RkProductInformation::GetFormatName() const { return RkString(); }

std::int32_t RkProductInformation::Compare(const RkProductInformation& other) const {
    const auto own = static_cast<std::int32_t>(ModellerType());
    const auto others = static_cast<std::int32_t>(other.ModellerType());
    if (own != others) {
        return own < others ? -1 : 1;
    }
    return fileName.Compare(other.fileName.GetText());
}

void RkProductInformation::SetFileNameAndStat(const RkString& name) {
    fileName = name;
    if (fileName.IsEmpty()) {
        fileTime = 0;
        fileSize = 0;
        return;
    }
    FileStamp stamp{};
    if (QueryFileStamp(fileName, stamp)) {
        fileTime = stamp.time;
        fileSize = stamp.size;
    }
}

bool RkProductInformation::IsSameFile(const RkProductInformation& other, std::uint8_t* modified) const {
    if (fileName.CompareNoCase(other.fileName.GetText()) != 0) {
        return false;
    }
    if (modified != nullptr) {
        *modified = (fileSize != other.fileSize || fileTime != other.fileTime) ? 1 : 0;
    }
    return true;
}

bool RkProductInformation::IsSameFileAndCompatible(const RkProductInformation& other, std::uint8_t* modified) const {
    return IsSameFile(other, modified) && IsCompatibleWith(&other, nullptr);
}

double RkProductInformation::EffectiveValue(std::uint16_t code, double fallback) const {
    double value = fallback;
    GetDefaultValue(code, value);
    return value;
}

double RkProductInformation::DoubleValue1() const {
    return EffectiveValue(RkProductValueCode::kDoubleValue1, DefaultDoubleValue1());
}

double RkProductInformation::DoubleValue2() const {
    return EffectiveValue(RkProductValueCode::kDoubleValue2, DefaultDoubleValue2());
}

double RkProductInformation::Unit() const { return EffectiveValue(RkProductValueCode::kUnit, DefaultUnit()); }

double RkProductInformation::DoubleValue8() const {
    return EffectiveValue(RkProductValueCode::kDoubleValue8, DefaultDoubleValue8());
}

double RkProductInformation::DoubleValue16() const {
    return EffectiveValue(RkProductValueCode::kDoubleValue16, DefaultDoubleValue16());
}

double RkProductInformation::DoubleValue32() const {
    return EffectiveValue(RkProductValueCode::kDoubleValue32, DefaultDoubleValue32());
}

std::uint16_t RkProductInformation::FlagValue() const {
    std::uint16_t value = DefaultFlagValue();
    GetDefaultValue(RkProductValueCode::kFlagValue, value);
    return value;
}
