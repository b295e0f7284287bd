#pragma once
// The Slw reader's options: the product information with its additional
// block and named entries, and the read parameters.
// Members on other floors (see docs/layout.md): RkAdditionalProductInformationSlwvek in serialization/product;
//   RkProductInformationSlwvek in serialization/product.

#include <cstdint>
#include <memory>

#include "base/RkString.h"
#include "model/RkProductInformation.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkAdditionalProductInformationSlwvek {
public:
    RkAdditionalProductInformationSlwvek() = default;
    RkAdditionalProductInformationSlwvek(const RkAdditionalProductInformationSlwvek& other) = default;
    RkAdditionalProductInformationSlwvek& operator=(const RkAdditionalProductInformationSlwvek& other) = default;
    virtual ~RkAdditionalProductInformationSlwvek();
    // The five fields; the result of the last write.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // 1, or 0 after a read failure.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    virtual void PrepareSerialize(RkSerialization& stream) const;

    // The three texts case-sensitively and the codes; not the number.
    bool IsEqual(const RkAdditionalProductInformationSlwvek& other) const;
    // The texts in order, then the codes.
    std::int32_t Compare(const RkAdditionalProductInformationSlwvek& other) const;

    RkString Text1;
    RkString Text2;
    std::int32_t Number = -1;
    RkString Text3;
    std::uint16_t Code = 0;
};

struct PALVEX_API RkSlwEntry {
    void SetSecondValue(std::int32_t value) noexcept {
        SecondValue = value;
        HasSecondValue = true;
    }
    // The values, and the names case-sensitively.
    bool operator==(const RkSlwEntry& other) const;

    RkString Name;
    std::uint32_t Value = 0xFFFFFFFFu;
    std::int32_t SecondValue = -1;
    bool HasSecondValue = false;
};

// Entries in storage of exactly the capacity asked for.
class PALVEX_API RkSlwEntryArray {
public:
    // `size` default entries, the first `size` of `source` assigned in when given.
    explicit RkSlwEntryArray(std::uint32_t size = 0, const RkSlwEntry* source = nullptr);
    RkSlwEntryArray(const RkSlwEntryArray& other);
    RkSlwEntryArray& operator=(const RkSlwEntryArray& other);
    ~RkSlwEntryArray();

    void Clear() noexcept;
    // Storage of `capacity` entries when larger than now; the size stays.
    void GrowTo(std::uint32_t capacity);
    // Grows by doubling when full.
    void Append(const RkSlwEntry& entry);

    RkSlwEntry& operator[](std::uint32_t index) { return data[index]; }
    const RkSlwEntry& operator[](std::uint32_t index) const { return data[index]; }
    std::uint32_t Size() const noexcept { return size; }
    std::uint32_t Capacity() const noexcept { return capacity; }

private:
    std::unique_ptr<RkSlwEntry[]> data;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
};

class PALVEX_API RkProductInformationSlwvek : public RkProductInformation {
public:
    RkProductInformationSlwvek() = default;
    RkProductInformationSlwvek(const RkProductInformationSlwvek& other);
    ~RkProductInformationSlwvek() override;

    // Writes the owner's status bits of the older versions too.
    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    // False for every code, the file name included.
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    // Codes 4, 16 and 32.
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    // The blocks, then the entries in order, names case-sensitively.
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;
    // The base order, the blocks, the entry counts, the values, the names.
    std::int32_t Compare(const RkProductInformation& other) const override;

    RkAdditionalProductInformationSlwvek Additional;
    RkSlwEntryArray Entries;
};

class PALVEX_API RkReadSlwParameters : public RkReadParameters {
public:
    RkReadSlwParameters() = default;
    RkReadSlwParameters(const RkReadSlwParameters& other) = default;
    ~RkReadSlwParameters() override;
    // 22.
    std::uint32_t GetReaderType() const override;
    // The general part; the flag and the text from Slw parameters only.
    std::int32_t CopyFrom(const RkReadParameters& source) override;

    bool Flag1 = false;
    RkString Text;
};
