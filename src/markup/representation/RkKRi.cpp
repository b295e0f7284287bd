/*
 * Gives the representation classes their default answers, their kind test and their way of writing
 * colours. The kind test walks a fixed table rather than the C++ class hierarchy, so the two have
 * to be kept in step. Colours go through WriteColor, which skips one the state already has as
 * current. The anchor queries report that there is none until a derived class overrides them.
 */
#include "markup/representation/RkKRi.h"

#include "base/RkTypeIds.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "rkgeom/core/RkgKind.h"

namespace palvex::detail {

// The relation runs one way: a table (14) accepts the note code 7, but a note does not accept 14.
// The root code 0 is accepted only by the root itself.
bool RepresentationKindAccepts(std::uint32_t ownKind, std::uint32_t type) noexcept {
    if (type == kRkMemoryManageableObjectType || type == ownKind) {
        return true;
    }
    switch (ownKind) {
    case RkKRi::kKindRoot:
    case RkKRi::kKindMarkup:
        return false;
    case RkKRi::kKindLink:
        return type == RkKRi::kKindMarkup;
    case RkKRi::kKindTable:
    case RkKRi::kKindNoa:
        return type == RkKRi::kKindNote || type == RkKRi::kKindLink || type == RkKRi::kKindMarkup;
    // A new kind that does not derive from the link base, or that has further bases, needs a case
    // of its own above.
    default:
        // Every other kind derives from the link base.
        return type == RkKRi::kKindLink || type == RkKRi::kKindMarkup;
    }
}

}  // namespace palvex::detail

RkKRi::RkKRi() noexcept = default;

// Assignment does the copying, so the list of copied members exists once; a new member has to be
// added there or copies lose it.
RkKRi::RkKRi(const RkKRi& other) : RkMemoryManageableObject(other) { *this = other; }

RkKRi& RkKRi::operator=(const RkKRi& other) {
    if (&other == this) {
        return *this;
    }
    RkMemoryManageableObject::operator=(other);
    color[0] = other.color[0];
    color[1] = other.color[1];
    color[2] = other.color[2];
    flags = other.flags;
    label = other.label;
    secondLabel = other.secondLabel;
    index = other.index;
    return *this;
}

RkKRi::~RkKRi() = default;

std::uint32_t RkKRi::GetType() const { return kKindRoot; }

bool RkKRi::IsOfType(std::uint32_t type) const { return palvex::detail::RepresentationKindAccepts(kKindRoot, type); }

std::uint32_t RkKRi::GetPRCType() const { return 0; }

RKG_DEFINE_CLONE(RkKRi, RkKRi)

const std::uint8_t* RkKRi::LineColor(const RkMarkupTessParam& parameters) const { return parameters.LineColor; }

const std::uint8_t* RkKRi::Color(const RkMarkupTessParam& parameters) const { return parameters.BaseTextColor; }

void RkKRi::WriteColor(RkMarkupTessData& buffer, RkKGraphicState& state, const std::uint8_t rgb[3],
                       std::uint8_t force) {
    // Copied first: the colour may be the state's own bytes.
    const std::uint8_t r = rgb[0];
    const std::uint8_t g = rgb[1];
    const std::uint8_t b = rgb[2];
    // The state keeps its old current colour, so the next unforced call compares with that one and
    // not with the colour forced here.
    if (force != 0) {
        buffer.SetColor(r, g, b);
        return;
    }
    const std::uint8_t* current = state.GetCurrentColor();
    if (current != nullptr && current[0] == r && current[1] == g && current[2] == b) {
        return;
    }
    buffer.SetColor(r, g, b);
    // This also replaces the top of the colour stack; a caller that needs the old top brackets the
    // drawing with PushColor and PopColor.
    state.SetColor(r, g, b);
}

void RkKRi::ApplyColor(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                       std::uint8_t force) {
    // Reads the parameter directly and not through Color, so a class that overrides Color has to
    // override this method as well to draw with it.
    WriteColor(buffer, state, parameters.BaseTextColor, force);
}

void RkKRi::GetLabel2(RkString& out) const { out = secondLabel; }

// The output is left untouched, so it may be used only when the answer is true.
bool RkKRi::GetAnchor3d(Point3& /*out*/, const RkMarkupTessParam& /*parameters*/, RkKGraphicState& /*state*/) {
    return false;
}

bool RkKRi::ComputeReferencePoint(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) {
    // The call is virtual: a class that overrides only GetAnchor3d gets the matching reference
    // point too.
    return GetAnchor3d(out, parameters, state);
}

bool RkKRi::GetAnchor2d(double& /*x*/, double& /*y*/) const { return false; }

void RkKRi::SetFlagBit2(std::uint8_t on) {
    // Other bits are kept: flags of 12 become 8 when this bit is cleared.
    flags = on != 0 ? (flags | kFlagBit2) : (flags & ~kFlagBit2);
}

void RkKRi::SetFlagBit3(std::uint8_t on) noexcept {
    flags = on != 0 ? (flags | kFlagBit3) : (flags & ~kFlagBit3);
}
