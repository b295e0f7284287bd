/*
 * Gives a step its optional record of name, graphics and identifiers, along with default answers
 * for the virtual calls. The record is created on the first real name and owned through one
 * pointer, so each reader tests for null first. Copying a step duplicates the record. Write goes
 * through a process-wide hook that must be installed beforehand.
 */
#include "base/RkStep.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kNoWriterBound = 0xFFFFFFFF;

// Constant initialization makes this null before any dynamic initializer runs, so a hook installed
// during start-up is not overwritten.
constinit palvex::detail::StepWriterHook stepWriter = nullptr;

std::unique_ptr<RkSpecificBaseData> CopyRecord(const RkSpecificBaseData* source) {
    if (source == nullptr) {
        return nullptr;
    }
    return std::make_unique<RkSpecificBaseData>(*source);
}

}  // namespace

RkStep::RkStep(const RkStep& other) : RkPRCAllBase(other), specificBaseData(CopyRecord(other.GetSpecificBaseData())) {}

RkStep& RkStep::operator=(const RkStep& other) {
    if (this == &other) {
        return *this;
    }
    RkPRCAllBase::operator=(other);
    // The copy is complete before the old record is freed; a source without a record leaves this
    // step without one.
    specificBaseData = CopyRecord(other.GetSpecificBaseData());
    return *this;
}

RkStep::~RkStep() = default;

std::uint32_t RkStep::GetType() const { return kRkStepType; }

bool RkStep::IsOfType(std::uint32_t type) const { return type == kRkStepType || type == kRkMemoryManageableObjectType; }

const RkWChar* RkStep::GetName() const {
    return specificBaseData != nullptr ? specificBaseData->PRCName().GetText() : nullptr;
}

void RkStep::SetName(const RkString& name) {
    if (specificBaseData != nullptr) {
        specificBaseData->PRCName().Assign(name.GetText());
        return;
    }
    // An empty name creates no record, but on an existing record it is assigned above and the
    // graphics stay.
    if (name.IsEmpty()) {
        return;
    }
    SetSpecificBaseData(new RkSpecificBaseData(0, name, RkGraphics::kNoIndex, RkGraphics::kNoIndex));
}

void RkStep::SetName(const RkWChar* name) {
    if (specificBaseData != nullptr) {
        const RkString wrapped(name);
        specificBaseData->PRCName().Assign(wrapped.GetText());
        return;
    }
    // Only null is turned away here, so an empty text does create a record, unlike in the overload
    // above.
    if (name == nullptr) {
        return;
    }
    SetSpecificBaseData(new RkSpecificBaseData(0, RkString(name), RkGraphics::kNoIndex, RkGraphics::kNoIndex));
}

RkString RkStep::GetNameCopy() const {
    const RkWChar* text = GetName();
    return text != nullptr ? RkString(text) : RkString(u"");
}

bool RkStep::HasName() const { return specificBaseData != nullptr && !specificBaseData->PRCName().IsNull(); }

void RkStep::WritePRC(RkSerialization&) {}

std::uint32_t RkStep::Write(void* argument) {
    // Without a hook the answer is 0xFFFFFFFF and nothing is written.
    return stepWriter == nullptr ? kNoWriterBound : stepWriter(this, argument);
}

void RkStep::Serialize(RkSerialization&) {}

std::uint32_t RkStep::GetBrepModels(RkgArray<RkBrepModel*>& models) {
    // The caller's array may hold earlier results; a zero size makes it read as empty.
    models.size = 0;
    return 0;
}

std::uint32_t RkStep::GetPolyBrepModels(RkgArray<RkPolyBrepModel*>& models) {
    models.size = 0;
    return 0;
}

void RkStep::SetSpecificBaseData(RkSpecificBaseData* record) noexcept {
    // Takes ownership of record, and null removes the present one. Resetting to the pointer
    // already held would delete the record and keep a dangling pointer.
    if (record == specificBaseData.get()) {
        return;
    }
    specificBaseData.reset(record);
}

std::uint16_t RkStep::GetLayer() const noexcept {
    // A step without a record answers 0, not kNoIndex.
    return specificBaseData != nullptr ? specificBaseData->GetLayerIndex() : 0;
}

namespace palvex::detail {

// Replaces any earlier hook; null brings back the unbound answer of Write.
void InstallStepWriter(StepWriterHook hook) noexcept { stepWriter = hook; }

}  // namespace palvex::detail
