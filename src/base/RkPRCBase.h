#pragma once
// The PRC base data held inline: name and identifier triple.
// Members on other floors (see docs/layout.md): serialization/items, streaming.

#include <cstdint>

#include "base/RkIdentifierTriple.h"
#include "base/RkPRCAllBase.h"
#include "base/RkPRCName.h"
#include "rkgeom/core/RkgDefs.h"
#include "base/RkUuid.h"

// Base of the PRC entities that are no RkStep (graphics tables, product
// structure). Classes below it append their own slots after 16.
class RkStep;

class PALVEX_API RkPRCBase : public RkPRCAllBase {
public:
    // No name, identifiers 0.
    RkPRCBase() noexcept = default;
    // The root part (cloned entries, count 0), a fresh copy of the name, the identifiers.
    RkPRCBase(const RkPRCBase& other) = default;
    RkPRCBase& operator=(const RkPRCBase& other);
    ~RkPRCBase() override;

    // Slot 1: 1000044.
    std::uint32_t GetType() const override;
    // Slot 2: 1000044, then 1000040.
    bool IsOfType(std::uint32_t type) const override;

    // Slot 5: the stored text, null when none.
    const RkWChar* GetName() const override;
    // Slot 6.
    void SetName(const RkString& name) override;
    // Slot 7.
    void SetName(const RkWChar* name) override;
    // Slot 8.
    RkString GetNameCopy() const override;
    // Slot 9: slot 5 gives a text.
    bool HasName() const override;

    // Takes the step's identifiers and name when it has a record, then a
    // clone of its additional-data list when it has one. Answers 0.
    std::uint32_t CopyFromStep(const RkStep& step);
    // CopyFromStep under the name the entity readers use.
    std::uint32_t AssignFromStep(const RkStep& step) { return CopyFromStep(step); }
    // A native base block written for an RkStep (streams below 6300): its
    // name, identifiers and additional data are taken over, graphics are
    // not. 1, or 0 with the input status set; from 6300 0 without reading.
    std::uint32_t DeserializeStepData(RkDeserialization& stream);

    void WritePRC(RkSerialization& stream) override;
    // The schema, then the registration of a referencable entity.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // What WriteBaseContent wrote, then the schema data of type 1.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // The base content: attributes, name by difference and, for a
    // referencable entity, the identifiers (the two CAD ones from 7043).
    std::uint32_t WriteBaseContent(RkSerialization& stream);

    RkPRCName& PRCName() noexcept { return name; }
    const RkPRCName& PRCName() const noexcept { return name; }
    RkIdentifierTriple& Identifiers() noexcept { return identifiers; }
    const RkIdentifierTriple& Identifiers() const noexcept { return identifiers; }

    // Requires the same additional-data list object (in practice: neither has
    // one), so two entities with separate but equal lists differ; then equal
    // names and identifiers.
    bool operator==(const RkPRCBase& other) const noexcept;
    bool operator!=(const RkPRCBase& other) const noexcept { return !(*this == other); }

private:
    RkPRCName name;
    RkIdentifierTriple identifiers;
};

// PRC base data that also name the file structure they belong to.
class PALVEX_API RkPRCBaseWithFileStructure : public RkPRCBase {
public:
    RkPRCBaseWithFileStructure() noexcept = default;
    RkPRCBaseWithFileStructure(const RkPRCBaseWithFileStructure& other) = default;
    RkPRCBaseWithFileStructure& operator=(const RkPRCBaseWithFileStructure& other);
    ~RkPRCBaseWithFileStructure() override;

    // All zero: no file structure.
    const RkUuid& GetFileStructureUuid() const noexcept { return fileStructureUuid; }
    void SetFileStructureUuid(const RkUuid& uuid) noexcept { fileStructureUuid = uuid; }

    // Differ when the PRC base parts differ or the file structures do.
    bool operator!=(const RkPRCBaseWithFileStructure& other) const noexcept;
    // Kept as the negation, so that the base's comparison cannot answer for
    // two bases of different file structures.
    bool operator==(const RkPRCBaseWithFileStructure& other) const noexcept { return !(*this != other); }

private:
    RkUuid fileStructureUuid;
};
