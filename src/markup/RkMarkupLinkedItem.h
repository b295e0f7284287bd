#pragma once
// A link from a markup, leader or view to a model entity. The holder of a
// linked item registers itself as a referencing father of the item's targets,
// so that a dying target can clear the links to it.

#include <cstdint>

#include "base/RkPRCAllBase.h"
#include "base/RkStep.h"
#include "rkgeom/RkgCountedPtr.h"
#include "rkgeom/RkgDefs.h"

// Holds its main and second targets as the entity-reference classes will;
// until those exist it derives from RkStep directly and answers their ids in
// its kind test. Flags, value byte and symbol come with the markup model.
class PALVEX_API RkMarkupLinkedItem : public RkStep {
public:
    RkMarkupLinkedItem() noexcept = default;
    explicit RkMarkupLinkedItem(const RkgCountedPtr<RkPRCAllBase>& mainTarget);
    // Both targets shared; no father is registered.
    RkMarkupLinkedItem(const RkMarkupLinkedItem& other) = default;
    RkMarkupLinkedItem& operator=(const RkMarkupLinkedItem&) = delete;
    ~RkMarkupLinkedItem() override;

    // 1000603; also 1000604 and 1000903.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // 204.
    std::uint32_t GetPRCType() const override;

    RkPRCAllBase* GetMainTarget() const noexcept { return mainTarget.GetPointer(); }
    RkPRCAllBase* GetSecondTarget() const noexcept { return secondTarget.GetPointer(); }
    void SetSecondTarget(RkPRCAllBase* target) { secondTarget = target; }

    // Registers the father on the targets (the second one only with
    // `alsoSecond`). 0xFFFFFFFF without a main target or when it keeps no
    // fathers; else the registration's result.
    std::uint32_t AddReferenceFather(RkPRCAllBase* father, bool alsoSecond);
    // The counterpart; 0 without a main target.
    std::uint32_t RemoveReferenceFather(RkPRCAllBase* father, bool alsoSecond);

private:
    RkgCountedPtr<RkPRCAllBase> mainTarget;
    RkgCountedPtr<RkPRCAllBase> secondTarget;
};
