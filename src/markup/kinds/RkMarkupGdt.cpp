/*
 * Copies and classifies geometric tolerance markups and owns their additional texts. Cloning goes
 * down the tree: the markup clones its tolerances, and a feature frame control clones its rows
 * through the same helper. A part that cannot be cloned raises, and the levels above either turn
 * that into null or free what they hold and pass it on. The additional texts are raw arrays, so
 * the copy constructor, the destructor and the setter must agree on who deletes them.
 */
#include "markup/kinds/RkMarkupGdt.h"

#include <string>

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"
#include "markup/RkMarkupWideCopy.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

constexpr std::uint32_t kToleranceType = 1000630;
constexpr std::uint32_t kFeatureFrameControlType = 1000631;

// The clone of each entry, in a new array of the same size. An entry whose
// clone cannot be made raises.
template <class Part>
void CloneEach(const RkgArray<RkgCountedPtr<Part>>& source, RkgArray<RkgCountedPtr<Part>>& target) {
    target.SetCapacity(0);
    target.Reserve(source.size);
    for (std::uint32_t i = 0; i < source.size; ++i) {
        const Part* const part = source.data[i].GetPointer();
        RkgCountedPtr<Part> copy;
        // A null entry stays null in its place, so positions match the source: a list of A, null,
        // B gives copy of A, null, copy of B.
        if (part != nullptr) {
            copy = part->Clone();
            // Appending the null would make a failed clone look like an entry that was empty from
            // the start.
            if (!copy) {
                RaiseStrongAssert();
            }
        }
        target.Append(copy);
    }
}

}  // namespace

// Tolerances.

RkTolerance::~RkTolerance() = default;

RKG_DEFINE_KIND(RkTolerance, kToleranceType)

bool RkTolerance::IsFeatureFrameControl() const { return false; }

RkTolerance* RkTolerance::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkFeatureFrameControl::~RkFeatureFrameControl() = default;

RKG_DEFINE_KIND(RkFeatureFrameControl, kFeatureFrameControlType)

bool RkFeatureFrameControl::IsFeatureFrameControl() const { return true; }

RkTolerance* RkFeatureFrameControl::Clone() const {
    // The counted pointer holds the new control until Detach, so the early returns below release
    // it together with the rows cloned so far.
    RkgCountedPtr<RkFeatureFrameControl> copy(new RkFeatureFrameControl());
    if (!copy) {
        return nullptr;
    }
    try {
        CloneEach(rows, copy->rows);
    } catch (const RkStrongAssertFailed&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return copy.Detach();
}

// The markup.

RkMarkupGdt::RkMarkupGdt(const RkMarkupGdt& other) : RkMarkup(other), textProperties(other.textProperties) {
    try {
        for (std::uint32_t i = 0; i < kAdditionalTextCount; ++i) {
            // Each markup needs its own array, since each destructor deletes its own. The handler
            // below deletes every slot, which relies on the slots not yet reached being null.
            additionalTexts[i] = palvex::detail::CopyMarkupWideText(other.additionalTexts[i]);
        }
        CloneEach(other.tolerances, tolerances);
    } catch (...) {
        // The body failed after the members were built: the texts are the
        // destructor's only raw resources and it does not run.
        for (RkWChar*& text : additionalTexts) {
            delete[] text;
            text = nullptr;
        }
        // Without rethrowing, a partly copied markup would pass for a finished one.
        throw;
    }
}

RkMarkupGdt::~RkMarkupGdt() {
    for (RkWChar* text : additionalTexts) {
        delete[] text;
    }
}

RKG_DEFINE_KIND(RkMarkupGdt, kRkMarkupGdtType)

std::uint32_t RkMarkupGdt::Write(void* argument) { return CallWriterEntry(kRkMarkupGdtWriter, this, argument); }

RkMarkup* RkMarkupGdt::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupGdt::ShallowCopy() const { return Clone(); }

bool RkMarkupGdt::IsGdtMarkup() const { return true; }

RkMarkupTextProperties* RkMarkupGdt::TextProperties() const { return textProperties.GetPointer(); }

std::uint32_t RkMarkupGdt::GetMarkupType(std::uint32_t& type, std::uint32_t& subType) const {
    type = 9;
    subType = 0;
    for (std::uint32_t i = 0; i < tolerances.size; ++i) {
        const RkTolerance* const tolerance = tolerances.data[i].GetPointer();
        // One feature frame control anywhere in the list is enough for sub-type 1. Null entries
        // are passed over, and an empty list keeps 0.
        if (tolerance != nullptr && tolerance->IsFeatureFrameControl()) {
            subType = 1;
            break;
        }
    }
    return 0;
}

void RkMarkupGdt::SetAdditionalText(std::uint32_t index, const RkWChar* text) {
    // An index past the last slot is ignored without notice, and the text is not kept.
    if (index >= kAdditionalTextCount) {
        return;
    }
    // The copy is made first: the new text may be the old one.
    RkWChar* const copy = palvex::detail::CopyMarkupWideText(text);
    // Nothing is freed until the copy exists, so an exception while copying leaves the old text in
    // place.
    delete[] additionalTexts[index];
    additionalTexts[index] = copy;
}
