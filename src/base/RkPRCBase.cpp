/*
 * Gives two entity bases their copying, naming, type answers and comparison; the second adds a
 * file structure UUID to the first. Name changes pass through RkPRCName::Assign, so an entity owns
 * its text and shares none with its source. CopyFromStep is the bridge from a step, whose name and
 * identifiers sit in an optional record, to the inline members here.
 */
#include "base/RkPRCBase.h"

#include "base/RkStep.h"
#include "base/RkTypeIds.h"

RkPRCBase& RkPRCBase::operator=(const RkPRCBase& other) {
    if (this == &other) {
        return *this;
    }
    RkPRCAllBase::operator=(other);
    name = other.name;
    identifiers = other.identifiers;
    return *this;
}

RkPRCBase::~RkPRCBase() = default;

std::uint32_t RkPRCBase::GetType() const { return kRkPRCBaseType; }

bool RkPRCBase::IsOfType(std::uint32_t type) const {
    return type == kRkPRCBaseType || type == kRkMemoryManageableObjectType;
}

const RkWChar* RkPRCBase::GetName() const { return name.GetText(); }

void RkPRCBase::SetName(const RkString& text) { name.Assign(text.GetText()); }

void RkPRCBase::SetName(const RkWChar* text) { name.Assign(text); }

// A missing name comes back as an empty string, so a caller that must tell the two apart asks
// HasName.
RkString RkPRCBase::GetNameCopy() const {
    const RkWChar* text = GetName();
    return text != nullptr ? RkString(text) : RkString(u"");
}

std::uint32_t RkPRCBase::CopyFromStep(const RkStep& step) {
    // Without a record the present name and identifiers stay. A record without a name clears the
    // name, because Assign takes the null.
    if (const RkSpecificBaseData* record = step.GetSpecificBaseData(); record != nullptr) {
        identifiers = record->Identifiers();
        name.Assign(step.GetName());
    }
    // The clone keeps the two entities from sharing one list; a step without a list leaves the
    // present one in place.
    if (step.GetAdditionalDataList() != nullptr) {
        SetAdditionalDataList(step.CloneAdditionalDataList());
    }
    return 0;
}

bool RkPRCBase::HasName() const { return GetName() != nullptr; }

void RkPRCBase::WritePRC(RkSerialization&) {}

bool RkPRCBase::operator==(const RkPRCBase& other) const noexcept {
    if (this == &other) {
        return true;
    }
    return AdditionalDataList() == other.AdditionalDataList() && name == other.name &&
           identifiers == other.identifiers;
}

RkPRCBaseWithFileStructure& RkPRCBaseWithFileStructure::operator=(const RkPRCBaseWithFileStructure& other) {
    if (this == &other) {
        return *this;
    }
    RkPRCBase::operator=(other);
    fileStructureUuid = other.fileStructureUuid;
    return *this;
}

RkPRCBaseWithFileStructure::~RkPRCBaseWithFileStructure() = default;

bool RkPRCBaseWithFileStructure::operator!=(const RkPRCBaseWithFileStructure& other) const noexcept {
    if (this == &other) {
        return false;
    }
    // Equal names and identifiers under two different UUIDs still answer true here.
    return !(RkPRCBase::operator==(other) && fileStructureUuid == other.fileStructureUuid);
}
