#include "model/RkProductInformation.h"

#include <sys/stat.h>

#include <memory>

#include "model/RkOldProductInformation.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "serialization/core/ProductInformationStreaming.h"
#include "serialization/core/ProductStatusRecord.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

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

// Third versions from this on leave the names, the file name and its stamp to
// the owner's file structure.
constexpr std::uint32_t kFileFieldsDroppedVersion = 7085;
// The versions that carry the base's last u32.
constexpr std::uint32_t kOldFormatValueFirst = 5326;
constexpr std::uint32_t kOldFormatValueLast = 7042;
// The first version with word 3.
constexpr std::uint32_t kWord3Version = 6055;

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

std::uint32_t RkProductInformation::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    const std::uint32_t version = stream.GetVersion();
    if (version < palvex::detail::kProductInformationClassVersion) {
        // Older streams know only the flat record.
        RkOldProductInformation record;
        CopyToRecord(record);
        return record.Serialize(stream);
    }
    std::uint32_t result = stream.WriteBool(IsGeneric() ? 1 : 0);
    if (!IsGeneric()) {
        result = stream.WriteInteger(static_cast<std::int32_t>(ModellerType()));
    }
    result = stream.WriteInteger(status.Word2);
    if (stream.GetSecondVersion() < kFileFieldsDroppedVersion) {
        result = stream.WriteUnsignedInteger(strings.size);
        for (std::uint32_t i = 0; i < strings.size; ++i) {
            result = stream.WriteString(strings[i]);
        }
        result = stream.WriteString(fileName);
        result = stream.WriteUnsignedInteger(fileTime);
        result = stream.WriteUnsignedInteger(fileSize);
    }
    result = stream.WriteString(tolerancingStandard);
    if (version >= kOldFormatValueFirst && version <= kOldFormatValueLast) {
        result = stream.WriteUnsignedInteger(oldFormatValue);
    }
    if (version >= kWord3Version) {
        result = stream.WriteInteger(status.Word3);
    }
    return result;
}

std::uint32_t RkProductInformation::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    const std::uint32_t version = stream.GetVersion();
    if (version < kProductInformationClassVersion) {
        return ProductReadFailed(stream);
    }
    if (ReadProductInteger(stream, status.Word2) == 0) {
        return 0;
    }
    if (stream.GetThirdVersion() < kFileFieldsDroppedVersion) {
        if (ReadProductStrings(stream, strings) == 0) {
            return 0;
        }
        if (ReadProductString(stream, fileName) == 0 || ReadProductUnsigned(stream, fileTime) == 0 ||
            ReadProductUnsigned(stream, fileSize) == 0) {
            return 0;
        }
    }
    if (ReadProductString(stream, tolerancingStandard) == 0) {
        return 0;
    }
    if (version >= kOldFormatValueFirst && version <= kOldFormatValueLast &&
        ReadProductUnsigned(stream, oldFormatValue) == 0) {
        return 0;
    }
    if (version >= kWord3Version && ReadProductInteger(stream, status.Word3) == 0) {
        return 0;
    }
    return 1;
}

void RkProductInformation::PrepareSerialize() {}
