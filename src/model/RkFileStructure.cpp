/*
 * Sets up a PRC file structure around its five sections, tessellates its parts after a read and
 * carries the PRC internal version in a reserved attribute. Both constructors point the sections
 * back at the structure before anything else happens. After a read, the occurrence walk yields a
 * list with a parallel index array, which picks the parts to tessellate; the results may then go
 * to a swap file. The two version functions are a pair: one stores the number on an entity, the
 * other takes it back, and both clear the old reserved attributes through the same helper.
 */
#include "model/RkFileStructure.h"

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/attributes/RkModellerAttribute.h"
#include "base/RkTypeIds.h"
#include "model/structure/RkModellerAttributeMaintenance.h"
#include "model/structure/RkOccurrenceWalk.h"
#include "model/options/RkReadParameters.h"
#include "model/options/RkApplicationUuid.h"
#include "topology/swap/SwapOutEntity.h"

using palvex::detail::kPRCInternalVersionAttributeTitle;

namespace {

constexpr std::uint32_t kSectionType = 1001700;
constexpr std::uint32_t kNoSwapFile = 2;
constexpr std::uint32_t kIntegerAttribute = 1;

bool IsReserved(const RkModellerAttribute& attribute) {
    return attribute.GetTitle() == RkString(kPRCInternalVersionAttributeTitle);
}

// Walks the entity's attributes, handing each reserved one to `take` before
// removing it.
template <class Take>
void RemoveReservedAttributes(RkPRCAllBase& entity, Take take) {
    RkArrayOfModellerAttributes* array = entity.GetModellerAttributes();
    if (array == nullptr) {
        return;
    }
    // The index moves on only past an attribute that stays. After a removal the next attribute is
    // expected in the same slot, so stepping on would miss it: with reserved ones at 0 and 1, both
    // are removed at i = 0.
    for (std::uint32_t i = 0; i < array->attributes.size;) {
        if (!IsReserved(array->attributes.data[i])) {
            ++i;
            continue;
        }
        // The callback gets a reference into the array, so it has to run before the removal and
        // must not keep that reference.
        take(array->attributes.data[i]);
        RemoveModellerAttributeAt(array->attributes, i);
    }
}

}  // namespace

namespace palvex::detail {

// The header's extern declaration gives this constant external linkage; a const pointer at
// namespace scope would otherwise be local to this file. Attributes are recognised by this exact
// text, so changing it would leave those already stored under the old title unrecognised.
const char* const kPRCInternalVersionAttributeTitle = "__PRC_RESERVED_ATTRIBUTE_PRCInternalVersion";

}  // namespace palvex::detail

RkFileStructureSection::~RkFileStructureSection() = default;
RKG_DEFINE_KIND(RkFileStructureSection, kSectionType)
std::uint32_t RkFileStructureSection::GetPRCType() const { return 0; }

RkFileStructureGlobals::~RkFileStructureGlobals() = default;
RKG_DEFINE_KIND(RkFileStructureGlobals, 1001701)
std::uint32_t RkFileStructureGlobals::GetPRCType() const { return 303; }

RkFileStructureTree::~RkFileStructureTree() = default;
RKG_DEFINE_KIND(RkFileStructureTree, 1001702)
std::uint32_t RkFileStructureTree::GetPRCType() const { return 304; }

RkFileStructureTessellation::~RkFileStructureTessellation() = default;
RKG_DEFINE_KIND(RkFileStructureTessellation, 1001703)
std::uint32_t RkFileStructureTessellation::GetPRCType() const { return 305; }

RkFileStructureGeometry::~RkFileStructureGeometry() = default;
RKG_DEFINE_KIND(RkFileStructureGeometry, 1001704)
std::uint32_t RkFileStructureGeometry::GetPRCType() const { return 306; }

RkFileStructureExtraGeometry::~RkFileStructureExtraGeometry() = default;
RKG_DEFINE_KIND(RkFileStructureExtraGeometry, 1001705)
std::uint32_t RkFileStructureExtraGeometry::GetPRCType() const { return 307; }

RkFileStructure::RkFileStructure() { AdoptSections(); }

// A null occurrence gives the same empty structure as the default constructor, not a list holding
// a null entry.
RkFileStructure::RkFileStructure(RkgCountedPtr<RkProductOccurence> occurrence) {
    AdoptSections();
    if (occurrence) {
        occurrences.SetCapacity(1);
        occurrences.Append(occurrence);
    }
}

RkFileStructure::~RkFileStructure() = default;

// The sections are direct members and the structure cannot be copied, so these plain pointers stay
// valid as long as the sections do. Until this runs, each section's owner is null.
void RkFileStructure::AdoptSections() noexcept {
    globals.SetOwner(this);
    tree.SetOwner(this);
    tessellation.SetOwner(this);
    geometry.SetOwner(this);
    extraGeometry.SetOwner(this);
    MakeOwnApplicationUuid(applicationUuid);
}

RKG_DEFINE_KIND(RkFileStructure, kRkModelFileType)

std::uint32_t RkFileStructure::GetPRCType() const { return 302; }

void RkFileStructure::CollectProductOccurences(RkProductOccurenceList& list, RkgArray<std::uint32_t>* indices) {
    // One mark scope covers the walks from all roots, so marks set under one root are still in
    // place when the next is walked. A scope inside the loop would make each root start afresh.
    palvex::detail::VisitMarkScope marks;
    for (std::uint32_t i = 0; i < occurrences.size; ++i) {
        CollectOccurencesRecursively(occurrences.data[i].GetPointer(), list, indices, false, true, marks);
    }
}

void RkFileStructure::ProcessAfterRead(const RkReadParameters& parameters) {
    const RkTessellationRecord& record = parameters.Tessellation;
    if (record.TessellateAfterRead == 0) {
        return;
    }
    // Only the graphic parameters, the base part of the record, are copied. This comes before the
    // early returns below, so the globals receive them even when no part gets a tessellation.
    globals.TessellationParameters() = static_cast<const RkGraphicParameters&>(record);

    RkProductOccurenceList list;
    RkgArray<std::uint32_t> indices;
    CollectProductOccurences(list, &indices);
    RkgArray<RkProductTessellation*> tessellations;
    bool keep = false;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        RkPartDefinition* const part = list.data[i]->GetPartDefinition();
        // An entry stands for itself when its index equals its position; otherwise it refers to
        // another entry and is skipped. With indices {0, 1, 0}, entries 0 and 1 are handled and
        // entry 2 is passed over, which keeps a shared part from being listed twice.
        if (indices.data[i] != i || part == nullptr) {
            continue;
        }
        // A tessellation the part already has is kept as it is; only a missing one is requested.
        if (part->GetTessellation() == nullptr) {
            part->ProcessAfterRead(parameters);
        }
        // Asked again because the call above may have made one, or may still have left none.
        // Tessellations that existed before are gathered here too, so they take part in the swap.
        if (RkProductTessellation* made = part->GetTessellation()) {
            tessellations.Append(made);
            keep = keep || made->Results().size != 0;
        }
    }
    // Swapping out needs at least one tessellation with results. If all are empty, or the option
    // has the value that rules out a swap file, everything stays in memory.
    if (!keep || record.IntOption2 == kNoSwapFile) {
        return;
    }
    RkString name;
    // Zero is the answer that lets the swap go ahead; on any other the tessellations are left as
    // they are.
    if (MakeSwapFileName(this, u"pmt", name) == 0) {
        SwapOutEntityList(name, tessellations);
    }
}

std::int32_t SetPRCInternalVersionAttribute(const RkSerializationFileInfo& info, RkPRCAllBase& entity) {
    // Clearing first keeps repeated calls from piling up version attributes; the removed values
    // are dropped because the info supplies the new one.
    RemoveReservedAttributes(entity, [](const RkModellerAttribute&) {});
    RkModellerAttribute attribute(info.SecondVersion);
    attribute.SetTitle(RkString(kPRCInternalVersionAttributeTitle));
    AddModellerAttribute(&entity, attribute);
    return 0;
}

// Without a reserved attribute holding an integer, the info keeps the version it had. Otherwise
// each integer overwrites the one before: values 5 and then 7 leave 7.
std::int32_t TakePRCInternalVersionAttribute(RkPRCAllBase& entity, RkSerializationFileInfo& info) {
    RemoveReservedAttributes(entity, [&info](const RkModellerAttribute& attribute) {
        for (std::uint32_t i = 0; i < attribute.values.size; ++i) {
            if (attribute.values.data[i].kind == kIntegerAttribute) {
                info.SecondVersion = attribute.values.data[i].value.word;
            }
        }
    });
    return 0;
}
