#pragma once
// One self-contained unit of a PRC file: the occurrences that start its part
// of the product tree, its identifier counter, its UUIDs and its five
// sections (globals, tree, tessellation, geometry, extra geometry), which
// live and die with it.
// Members on other floors (see docs/layout.md): RkFileStructure in serialization/product;
//   RkFileStructureExtraGeometry in serialization/product; RkFileStructureGeometry in serialization/product;
//   RkFileStructureGlobals in serialization/graphics; RkFileStructureTessellation in serialization/product;
//   RkFileStructureTree in serialization/product.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "model/options/RkSerializationFileInfo.h"
#include "base/RkUuid.h"
#include "tessellation/RkGraphicParameters.h"

class RkFileStructure;
class RkReadParameters;

// A section knows its file structure by a plain pointer: it never keeps it
// alive.
class PALVEX_API RkFileStructureSection : public RkPRCBase {
public:
    RkFileStructureSection() noexcept = default;
    // A section of `fileStructure`, as the writers build them on the stack.
    explicit RkFileStructureSection(RkFileStructure* fileStructure) noexcept : owner(fileStructure) {}
    RkFileStructureSection(const RkFileStructureSection&) = delete;
    RkFileStructureSection& operator=(const RkFileStructureSection&) = delete;
    ~RkFileStructureSection() override;

    // 1001700, PRC 0.
    RKG_KIND(RkPRCBase);
    std::uint32_t GetPRCType() const override;

    RkFileStructure* GetOwner() const noexcept { return owner; }
    void SetOwner(RkFileStructure* fileStructure) noexcept { owner = fileStructure; }

private:
    RkFileStructure* owner = nullptr;
};

class PALVEX_API RkFileStructureGlobals : public RkFileStructureSection {
public:
    RkFileStructureGlobals() = default;
    using RkFileStructureSection::RkFileStructureSection;
    ~RkFileStructureGlobals() override;

    // 1001701, PRC 303.
    RKG_KIND(RkFileStructureSection);
    std::uint32_t GetPRCType() const override;
    // The referenced file structures, the write context's tables, then the
    // linked context's in the user data.
    void WritePRC(RkSerialization& stream) override;
    // After the type code; the tables merge into the session's. 1 or 0.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // The file structure's tessellation chord ratio and angle.
    RkGraphicParameters& TessellationParameters() noexcept { return tessellationParameters; }
    const RkGraphicParameters& TessellationParameters() const noexcept { return tessellationParameters; }

private:
    RkGraphicParameters tessellationParameters;
};

class PALVEX_API RkFileStructureTree : public RkFileStructureSection {
public:
    RkFileStructureTree() = default;
    using RkFileStructureSection::RkFileStructureSection;
    ~RkFileStructureTree() override;
    // 1001702, PRC 304.
    RKG_KIND(RkFileStructureSection);
    std::uint32_t GetPRCType() const override;
    void WritePRC(RkSerialization& stream) override;
    // After the type code: 1, or 0 with a status set or a trace.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
};

class PALVEX_API RkFileStructureTessellation : public RkFileStructureSection {
public:
    RkFileStructureTessellation() = default;
    using RkFileStructureSection::RkFileStructureSection;
    ~RkFileStructureTessellation() override;
    // 1001703, PRC 305.
    RKG_KIND(RkFileStructureSection);
    std::uint32_t GetPRCType() const override;
    void WritePRC(RkSerialization& stream) override;
    // After the type code: 1, or 0 with a status set or a trace.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
};

class PALVEX_API RkFileStructureGeometry : public RkFileStructureSection {
public:
    RkFileStructureGeometry() = default;
    using RkFileStructureSection::RkFileStructureSection;
    ~RkFileStructureGeometry() override;
    // 1001704, PRC 306.
    RKG_KIND(RkFileStructureSection);
    std::uint32_t GetPRCType() const override;
    void WritePRC(RkSerialization& stream) override;
    // After the type code: 1, or 0 with a status set or a trace.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
};

class PALVEX_API RkFileStructureExtraGeometry : public RkFileStructureSection {
public:
    RkFileStructureExtraGeometry() = default;
    using RkFileStructureSection::RkFileStructureSection;
    ~RkFileStructureExtraGeometry() override;
    // 1001705, PRC 307.
    RKG_KIND(RkFileStructureSection);
    std::uint32_t GetPRCType() const override;
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // After the type code: 1, or 0 with a status set or a trace.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
};

// Shares its type id and kind test with the model file; GetPRCType (302
// against 301) tells them apart.
class PALVEX_API RkFileStructure : public RkPRCBase {
public:
    // No occurrences, next identifier 1, zero UUID, the library's own
    // application UUID.
    RkFileStructure();
    // The same, with the occurrence (when given) as the only one.
    explicit RkFileStructure(RkgCountedPtr<RkProductOccurence> occurrence);
    RkFileStructure(const RkFileStructure&) = delete;
    RkFileStructure& operator=(const RkFileStructure&) = delete;
    ~RkFileStructure() override;

    // 1000047, PRC 302.
    RKG_KIND(RkPRCBase);
    std::uint32_t GetPRCType() const override;
    // The entity that closes the tree section: its type code, base content,
    // next identifier, first root position + 1 (0 for none) and user data.
    void WritePRC(RkSerialization& stream) override;
    // Its own base, then the globals, tree, tessellation and geometry
    // sections.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // Reads its own type code; another code is read past as the entity it
    // names. The root position becomes the read record's only one.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    RkProductOccurenceList& ProductOccurences() noexcept { return occurrences; }
    const RkProductOccurenceList& ProductOccurences() const noexcept { return occurrences; }
    std::uint32_t GetNextUniqueIdentifier() const noexcept { return nextUniqueIdentifier; }
    void SetNextUniqueIdentifier(std::uint32_t value) noexcept { nextUniqueIdentifier = value; }
    const RkUuid* GetFileStructureUuid() const noexcept { return &fileStructureUuid; }
    void SetFileStructureUuid(const RkUuid& uuid) noexcept { fileStructureUuid = uuid; }
    const RkUuid* ApplicationUuid() const noexcept { return &applicationUuid; }
    void SetApplicationUuid(const RkUuid& uuid) noexcept { applicationUuid = uuid; }

    RkFileStructureGlobals* GetFileStructureGlobals() noexcept { return &globals; }
    const RkFileStructureGlobals* GetFileStructureGlobals() const noexcept { return &globals; }
    RkFileStructureTree* GetFileStructureTree() noexcept { return &tree; }
    const RkFileStructureTree* GetFileStructureTree() const noexcept { return &tree; }
    RkFileStructureTessellation* GetFileStructureTessellation() noexcept { return &tessellation; }
    const RkFileStructureTessellation* GetFileStructureTessellation() const noexcept { return &tessellation; }
    RkFileStructureGeometry* GetFileStructureGeometry() noexcept { return &geometry; }
    const RkFileStructureGeometry* GetFileStructureGeometry() const noexcept { return &geometry; }
    RkFileStructureExtraGeometry* GetFileStructureExtraGeometry() noexcept { return &extraGeometry; }
    const RkFileStructureExtraGeometry* GetFileStructureExtraGeometry() const noexcept { return &extraGeometry; }

    // The structure's own occurrences and the internal prototypes they reach,
    // never external data; no mark stays behind.
    void CollectProductOccurences(RkProductOccurenceList& list, RkgArray<std::uint32_t>* indices);
    // With the read's tessellation switch on: the globals take the read's
    // graphic parameters and every part not tessellated yet is tessellated
    // once, however many occurrences share it.
    void ProcessAfterRead(const RkReadParameters& parameters);

private:
    void AdoptSections() noexcept;

    RkProductOccurenceList occurrences;
    std::uint32_t nextUniqueIdentifier = 1;
    RkUuid fileStructureUuid;
    RkUuid applicationUuid;
    RkFileStructureGlobals globals;
    RkFileStructureTree tree;
    RkFileStructureTessellation tessellation;
    RkFileStructureGeometry geometry;
    RkFileStructureExtraGeometry extraGeometry;
};

namespace palvex::detail {

// The title of the reserved attribute recording the PRC internal version.
PALVEX_API extern const char* const kPRCInternalVersionAttributeTitle;

}  // namespace palvex::detail

// Replaces every reserved attribute of the entity by one holding the info's
// internal version. Answers 0.
PALVEX_API std::int32_t SetPRCInternalVersionAttribute(const RkSerializationFileInfo& info, RkPRCAllBase& entity);
// Moves the reserved attributes' value (the last integer wins) into the info
// and removes them. Answers 0.
PALVEX_API std::int32_t TakePRCInternalVersionAttribute(RkPRCAllBase& entity, RkSerializationFileInfo& info);
