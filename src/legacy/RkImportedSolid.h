#pragma once
// A legacy CSG primitive standing for the solid of another product of the
// assembly: the occurrence whose part holds that solid. Old files recorded a
// product relationship instead, kept under key 10151. The members that reach
// the product structure are defined on the model floor.
// Members on other floors (see docs/layout.md): model/structure, serialization/legacy.

#include <cstdint>

#include "legacy/csg/RkCsgPrimitive.h"
// The key-10151 entry the solid keeps its product relationship in.
#include "markup/RkOldMarkupLinkedItem.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkProductOccurence;

class PALVEX_API RkImportedSolid : public RkCsgPrimitive {
public:
    RkImportedSolid() noexcept;
    // The primitive part, the occurrence shared, and the key-10151 entry
    // holding the source's object (null when the source has none).
    RkImportedSolid(const RkImportedSolid& other);
    RkImportedSolid& operator=(const RkImportedSolid&) = delete;
    ~RkImportedSolid() override;
    // Forwards to the ImportedSolid writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000124, then the primitive chain.
    RKG_KIND(RkCsgPrimitive);
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40, in any mode: a copy of each item of the occurrence's effective
    // part definition, named "Imported element" and placed by the
    // occurrence's effective location, then the primitive's transformation;
    // a legacy solid or surface model without exact or faceted data is left
    // out. 0xFFFFFFFF with nothing made without an occurrence. Defined on the
    // model floor.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    // Needs a stream bound to a model file: the primitive content, then
    // whether the occurrence is among the write context's occurrences and
    // its position there. Unbound, the output fails and nothing is written.
    // Below 6131 the older layout follows: whether a relationship is kept
    // under key 10151, and its record.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    // The primitive's preparation; below 6131 the kept relationship's too.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // From 6131 the position in the read context's occurrences; below, the
    // old layout with a product relationship, which is kept under key 10151
    // and recorded by the definition it names.
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    RkProductOccurence* ImportedOccurrence() const noexcept;
    void SetImportedOccurrence(RkProductOccurence* occurrence);

private:
    RkgCountedPtr<RkProductOccurence> importedOccurrence;
};
