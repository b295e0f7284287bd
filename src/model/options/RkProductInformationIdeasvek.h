#pragma once
// What the Ideas reader records of a read: its additional information, three
// values and a generic information for the reader's own use.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkString.h"
#include "model/options/RkOldReaderSpecificAdditionalInfo.h"
#include "model/RkProductInformation.h"
#include "model/options/RkProductInformationGeneric.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkgCountedObject;

class PALVEX_API RkReaderIdeasAdditionalInfo : public RkOldReaderSpecificAdditionalInfo {
public:
    RkReaderIdeasAdditionalInfo(const RkString& name = RkString(), std::uint32_t first = 0xFFFFFFFFu,
                                std::uint32_t second = 0xFFFFFFFFu, std::uint32_t third = 0xFFFFFFFFu);
    // The name shared, the numbers, number list and first object list
    // copied; the second object list starts empty.
    RkReaderIdeasAdditionalInfo(const RkReaderIdeasAdditionalInfo& other);
    RkReaderIdeasAdditionalInfo& operator=(const RkReaderIdeasAdditionalInfo&) = delete;
    virtual ~RkReaderIdeasAdditionalInfo();

    RkString Name;
    std::uint32_t FirstNumber;
    std::uint32_t SecondNumber;
    std::uint32_t ThirdNumber;
    RkgArray<std::uint32_t> Numbers;
    RkgArray<RkgCountedPtr<RkgCountedObject>> FirstObjects;
    RkgArray<RkgCountedPtr<RkgCountedObject>> SecondObjects;
};

class PALVEX_API RkProductInformationIdeasvek : public RkProductInformation {
public:
    // The file name set empty, so nothing is recorded.
    RkProductInformationIdeasvek();
    // The generic information starts as a new default object.
    RkProductInformationIdeasvek(const RkProductInformationIdeasvek& other);
    ~RkProductInformationIdeasvek() override;

    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    // Codes 1 and 4.
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    // 5.
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    // The metre source: every code 1 to 32.
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    // Names and file name.
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;
    // The embedded additional information.
    RkOldReaderSpecificAdditionalInfo* OldReaderSpecificAdditionalInfo() const override;
    // The base order, then the second values, then the additional second numbers.
    std::int32_t Compare(const RkProductInformation& other) const override;

    // Mutable: handed out by a const slot for the reader to fill.
    mutable RkReaderIdeasAdditionalInfo Additional;
    std::int32_t FirstValue = 0;
    std::uint32_t SecondValue = 0;
    std::int32_t ThirdValue = -1;
    RkProductInformationGeneric Generic;
};
