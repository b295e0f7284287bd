#pragma once
// The product-information record of the own format: the class made for a
// reader type, the read of the record, the reserved attributes that carry a
// sub-file's source file data, and the unit scope of a product definition's
// write.

#include <cstdint>

#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkDeserialization;
class RkProductDefinition;
class RkProductOccurence;
class RkSerializationWriteContext;
struct ProductStatusRecord;

// A default-constructed information of the reader class of a reader type;
// null for a type without one. The caller owns it.
PALVEX_API RkProductInformation* CreateProductInformationForType(std::uint32_t readerType);

// From version 4113 the generic flag, for a reader's information its reader
// type (a type without class gives a generic), then the object's content;
// below 4113 the old record taken over by a generic. 1 with `out` holding the
// information, else 0 with the input status set; `out` then holds the object
// made with what it read, or null when none was made (a failed flag, type or
// old record, or a failed allocation).
PALVEX_API std::uint32_t ReadProductInformation(RkDeserialization& stream, RkgOwnedPtr<RkProductInformation>& out,
                                                ProductStatusRecord& status);

// The reserved modeller attributes under which a sub-file's root occurrence
// carries its source file, from second version 7085 on.
constexpr const char16_t* kReservedProductInformationTitle = u"__PRC_RESERVED_ATTRIBUTE_ZuqF_ProductInformation";
constexpr const char16_t* kReservedTextualInformationTitle =
    u"__PRC_RESERVED_ATTRIBUTE_ZuqF_ProductTextualInformation";

// Replaces the occurrence's reserved attributes with the file path, size and
// time of its effective product information (when it has a file name) and
// one text entry per textual information. 0, or -1 without information.
PALVEX_API std::int32_t AddReservedProductInformation(RkProductOccurence& occurrence);
// Gives the reserved attributes back to the effective product information
// and removes them; entries of another title or kind are ignored. 0, or -1
// without information.
PALVEX_API std::int32_t ApplyReservedProductInformation(RkProductOccurence& occurrence);

// For the time of a product definition's write: the write settings' unit
// factor is the definition's unit and, when the context's scale table lists
// the definition, the tree scale its entry. Both are put back at the end,
// also when the write throws.
class PALVEX_API UnitScopeGuard {
public:
    // A null context changes nothing; the saved values are then 1.0.
    UnitScopeGuard(RkSerializationWriteContext* context, const RkProductDefinition& definition);
    UnitScopeGuard(const UnitScopeGuard&) = delete;
    UnitScopeGuard& operator=(const UnitScopeGuard&) = delete;
    ~UnitScopeGuard();

    double SavedUnit() const noexcept { return savedUnit; }
    double SavedScale() const noexcept { return savedScale; }

private:
    RkSerializationWriteContext* context;
    const RkProductDefinition* definition;
    double* settings = nullptr;
    double savedUnit = 1.0;
    double savedScale = 1.0;
};
