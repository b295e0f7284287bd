/*
 * Turns a view, a markup or a ready representation into a filled tessellation buffer. Each drawing
 * path starts a graphic state under the parameter's matrix, creates or clears the buffer, labels
 * it, sets bits in its behaviour byte and then draws. For a markup the representation is built
 * first, because building fills the per-markup parameter fields that stamping and drawing read. A
 * markup whose stored buffer is marked as embedded is not drawn again. Results are 0 for success,
 * -1 for failure and 200 when there is nothing to draw.
 */
#include "markup/RkMarkupTessScope.h"

#include "base/RkString.h"
#include "geometry/RkMatrix.h"
#include "base/standards/RkStandard.h"
#include "markup/RkMarkup.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiLink.h"
#include "markup/representation/RkKRiMarkup.h"
#include "markup/representation/graphics/RkKRiGraphics.h"
#include "markup/representation/graphics/RkKRiGraphicsText.h"
#include "markup/representation/graphics/RkKRiGraphicsWithTexts.h"
#include "markup/representation/notes/RkKRiNoa.h"
#include "markup/representation/notes/RkKRiNote.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// A drawing state under the parameter's matrix when it is to be applied and
// is not exactly the identity.
void PrepareState(RkKGraphicState& state, const RkMarkupTessParam& parameters) {
    if (parameters.ApplyMatrix != 0 && !Matrix4IsIdentity(parameters.Matrix)) {
        state.MultMatrix(parameters.Matrix);
    }
}

// Flag-word bit of a representation whose markup is not shown.
constexpr std::uint32_t kViewHiddenFlag = 8;
// The same bit as kFlagHidden: the view overload writes it under this name, StampFlags under the
// other.
constexpr std::uint8_t kKeptOutOfViews = 0x01;
// Flag byte of a markup buffer.
constexpr std::uint8_t kFlagHidden = 0x01;
constexpr std::uint8_t kFlagFramed = 0x02;
// Written by SetEmbeddedFlag and read by the markup overload to recognise a buffer that must not
// be redrawn. StampFlags leaves it as it is.
constexpr std::uint8_t kFlagEmbedded = 0x04;
constexpr std::uint8_t kFlagFrameDrawn = 0x08;
constexpr std::uint8_t kFlagB = 0x10;
constexpr std::uint8_t kFlagNotNoa = 0x20;
constexpr std::uint32_t kAngleDimension = 4;
constexpr std::int32_t kNoRepresentation = -1;
// Returned for a null markup or representation, and for a dry run on a markup that is not a text
// markup.
constexpr std::int32_t kNothingToTessellate = 200;

}  // namespace

std::int32_t RkMarkupTessScope::ComputeMarkupTessellation(RkgCountedPtr<RkKRiView> view,
                                                          const RkMarkupTessDataList& markupBuffers,
                                                          RkMarkupTessParam& parameters,
                                                          RkgCountedPtr<RkMarkupTessData>& buffer) {
    // A missing view raises, unlike a missing markup or representation, which gives a result code.
    if (!view) {
        RaiseStrongAssert();
    }
    RkKGraphicState state;
    PrepareState(state, parameters);
    if (!buffer) {
        buffer = new RkMarkupTessData();
    } else {
        // The existing object is emptied and not replaced, so other holders of the same buffer see
        // the new drawing.
        buffer->Clear();
    }
    RkString label;
    view->GetLabel2(label);
    buffer->SetLabel(label);
    const bool hidden = (view->GetFlags() & kViewHiddenFlag) != 0;
    // Changes one bit and keeps the rest: 0x24 becomes 0x25 for a hidden view and returns to 0x24
    // once it is shown.
    buffer->SetBehaviour(static_cast<std::uint8_t>(hidden ? buffer->GetBehaviour() | kKeptOutOfViews
                                                          : buffer->GetBehaviour() & ~kKeptOutOfViews));
    view->DrawFrame(*buffer, markupBuffers, state);
    return 0;
}

std::int32_t RkMarkupTessScope::ComputeMarkupTessellation(RkMarkup* markup, RkMarkupTessParam& parameters,
                                                          RkgCountedPtr<RkMarkupTessData>& buffer,
                                                          RkgCountedPtr<RkKRi>& representation, bool dryRun) {
    if (markup == nullptr) {
        return kNothingToTessellate;
    }
    // A dry run tests only whether the text representation can be built. It works on a local
    // pointer, so the caller's representation is left alone, and it returns before any buffer is
    // cleared.
    if (dryRun) {
        // Caller input: a dry run has no buffer to leave as it was.
        if (!buffer) {
            return kNoRepresentation;
        }
        RkgCountedPtr<RkKRi> built;
        try {
            if (BuildTextRepresentation(RkgCountedPtr<RkMarkup>(markup), parameters, built) != 0) {
                return kNoRepresentation;
            }
        } catch (const RkStrongAssertFailed&) {
            // A damaged markup; the buffer was never touched.
            return kNoRepresentation;
        }
        // Nothing drawn: the buffer holds what it held before.
        return built ? 0 : kNothingToTessellate;
    }
    const RkgCountedPtr<RkMarkupTessData>& stored = markup->GetTessellation();
    const bool retained = markup->IsOfType(kRkMarkupType) && stored && (stored->GetBehaviour() & kFlagEmbedded) != 0;
    RkKGraphicState state;
    PrepareState(state, parameters);
    // The caller may have passed the markup's stored buffer itself; clearing it here would wipe
    // the drawing that is to be kept.
    if (!retained) {
        if (!buffer) {
            buffer = new RkMarkupTessData();
        } else {
            buffer->Clear();
        }
    }
    if (parameters.SeparateBuffers != 0) {
        // Only this markup's leaders may be handed over.
        parameters.LeaderBuffers.Clear();
    }
    try {
        // Has to come before StampFlags, which reads Options and MarkupFlagB as set for this
        // markup. A null representation counts as a failure even when the call reports 0.
        if (CreateMarkupRepresentation(markup, parameters, representation) != 0 || !representation) {
            return kNoRepresentation;
        }
        RkKRi& built = *representation;
        // Stays null for a representation of another kind, which generates no graphics of its own
        // but is still stamped and asked for a reference point.
        RkKRiLink* link = built.IsOfType(RkKRi::kKindLink) ? static_cast<RkKRiLink*>(&built) : nullptr;
        if (link != nullptr) {
            // Done before both GenerateGraphics and ComputeReferencePoint, and for retained
            // markups too.
            link->ApplyPositionPoint();
        }
        if (retained) {
            // The stored buffer already holds the whole drawing; it is only
            // restamped.
            if (parameters.ApplyMatrix != 0 && buffer.GetPointer() != stored.GetPointer()) {
                // From here on buffer and the markup share one object, so the stamping and the
                // anchor below also change the stored buffer.
                buffer = stored;
            }
            // Null is possible here only with ApplyMatrix at 0, since stored is known to be set.
            // The caller then gets a buffer that is stamped but holds no drawing.
            if (!buffer) {
                buffer = new RkMarkupTessData();
            }
        }
        StampFlags(*buffer, built, parameters);
        if (!retained) {
            if (link != nullptr) {
                link->GenerateGraphics(*buffer, parameters, state);
            }
            if (parameters.SeparateBuffers != 0) {
                // Runs after GenerateGraphics, when this markup's drawing is complete. The result
                // is ignored, so an angle dimension whose counts do not match still succeeds as a
                // markup.
                HandOverLeaderBuffers(*markup, parameters.LeaderBuffers);
            }
            // The drawings of the markups embedded in the markup's block,
            // which the factory made; a retained buffer holds them already.
            if (parameters.ApplyMatrix != 0 || markup->IsOfType(kRkMarkupNoaType)) {
                // With ApplyMatrix at 0 only the last branch can apply, as the enclosing test then
                // admits just that type. The casts check the representation itself, because the
                // markup's type does not prove which class was built; on a mismatch nothing is
                // added.
                if (markup->IsOfType(kRkMarkupGraphicsWithTextsType)) {
                    if (auto* graphics = dynamic_cast<RkKRiGraphicsWithTexts*>(&built)) {
                        buffer->Concatenate(graphics->GetMarkupTessData());
                    }
                } else if (markup->IsOfType(kRkMarkupGraphicsType)) {
                    if (auto* graphics = dynamic_cast<RkKRiGraphics*>(&built)) {
                        buffer->Concatenate(graphics->GetMarkupTessData());
                    }
                } else if (markup->IsOfType(kRkMarkupNoaType)) {
                    if (auto* noa = dynamic_cast<RkKRiNoa*>(&built)) {
                        buffer->Concatenate(noa->GetMarkupTessData());
                    }
                }
            }
        }
        Point3 reference(0.0, 0.0, 0.0);
        // Anchor and flag are written together, and only on success. A retained buffer without a
        // new reference point therefore keeps its earlier anchor.
        if (built.ComputeReferencePoint(reference, parameters, state)) {
            buffer->SetAnchor(reference);
            buffer->SetAnchorFlag(true);
        }
        if (!markup->IsOfType(kRkMarkupNoaType)) {
            // Added after StampFlags, so 0x02 becomes 0x22. The overload that takes a
            // representation does not set this bit, as it has no markup to ask.
            buffer->SetBehaviour(static_cast<std::uint8_t>(buffer->GetBehaviour() | kFlagNotNoa));
        }
    } catch (const RkStrongAssertFailed&) {
        // A read model may hold a null position or leader entry; this
        // markup draws nothing and the others of a view go on.
        if (buffer) {
            buffer->Clear();
        }
        return kNoRepresentation;
    }
    return 0;
}

// A null or non-text markup gives 0 and leaves representation untouched, so a caller must test the
// pointer as well as the result.
std::int32_t RkMarkupTessScope::BuildTextRepresentation(const RkgCountedPtr<RkMarkup>& markup,
                                                        RkMarkupTessParam& parameters,
                                                        RkgCountedPtr<RkKRi>& representation) {
    if (!markup || !markup->IsTextMarkup()) {
        return 0;
    }
    RkgCountedPtr<RkKRiLink> note(markup->IsOfType(kRkMarkupRichTextGraphicsType)
                                      ? static_cast<RkKRiLink*>(new RkKRiGraphicsText())
                                      : static_cast<RkKRiLink*>(new RkKRiNote()));
    // Handed out before the build, so after a result of -1 the caller holds an unfinished
    // representation and must look at the result first.
    representation = RkgCountedPtr<RkKRi>(note.GetPointer());
    if (note->BuildFromMarkup(markup, parameters) != 0) {
        return kNoRepresentation;
    }
    note->SetSourceMarkup(markup);
    RkMarkupPosition* position = markup->GetPosition();
    // Both the position and its plane coordinates may be absent; the 2D anchor is then not set and
    // the build still succeeds.
    const double* uv = position != nullptr ? position->GetPlaneCoordinates() : nullptr;
    if (uv != nullptr) {
        note->SetAnchor2d(Point2(uv[0], uv[1]));
    }
    return 0;
}

std::int32_t RkMarkupTessScope::ComputeMarkupTessellation(RkMarkup* markup, RkMarkupTessParam& parameters,
                                                          RkgCountedPtr<RkMarkupTessData>& buffer, bool dryRun) {
    // Released on return, for callers that want only the buffer.
    RkgCountedPtr<RkKRi> representation;
    return ComputeMarkupTessellation(markup, parameters, buffer, representation, dryRun);
}

// Draws a representation built earlier. The parameters must still carry the per-markup fields of
// that representation, since StampFlags reads them. Unlike the markup overload it neither hands
// over leader buffers nor adds embedded drawings, and RkStrongAssertFailed passes through to the
// caller.
std::int32_t RkMarkupTessScope::ComputeMarkupTessellation(RkgCountedPtr<RkKRi> representation,
                                                          RkMarkupTessParam& parameters,
                                                          RkgCountedPtr<RkMarkupTessData>& buffer,
                                                          bool skipReferencePoint) {
    if (!representation) {
        return kNothingToTessellate;
    }
    RkKGraphicState state;
    PrepareState(state, parameters);
    if (!buffer) {
        buffer = new RkMarkupTessData();
    } else {
        buffer->Clear();
    }
    StampFlags(*buffer, *representation, parameters);
    if (representation->IsOfType(RkKRi::kKindLink)) {
        static_cast<RkKRiLink&>(*representation).GenerateGraphics(*buffer, parameters, state);
    }
    if (!skipReferencePoint) {
        Point3 reference(0.0, 0.0, 0.0);
        if (representation->ComputeReferencePoint(reference, parameters, state)) {
            buffer->SetAnchor(reference);
            buffer->SetAnchorFlag(true);
        }
    }
    return 0;
}

// Rewrites the bits 0x01, 0x02, 0x08 and 0x10 and preserves the others, so the embedded mark
// survives restamping. From 0x04, a hidden, unframed representation with Options 6 and MarkupFlagB
// 0 ends at 0x0D.
void RkMarkupTessScope::StampFlags(RkMarkupTessData& buffer, const RkKRi& representation,
                                   const RkMarkupTessParam& parameters) {
    RkString label;
    representation.GetLabel2(label);
    buffer.SetLabel(label);
    std::uint8_t bits = buffer.GetBehaviour();
    auto put = [&bits](std::uint8_t bit, bool on) {
        bits = static_cast<std::uint8_t>(on ? bits | bit : bits & ~bit);
    };
    put(kFlagHidden, (representation.GetFlags() & kViewHiddenFlag) != 0);
    // The kind test must come first, as it is what makes the cast valid. Only a frame flag of
    // exactly 1 counts as framed.
    const bool framed = representation.IsOfType(RkKRi::kKindMarkup) &&
                        static_cast<const RkKRiMarkup&>(representation).GetFrameFlag() == 1;
    put(kFlagFramed, framed);
    const bool useFrame = (parameters.Options & RkMarkupTessParam::kOptionUseFrame) != 0;
    // Off only when the frame option is set without kOptionFlag2: Options 4 clears the bit, while
    // 0 and 6 set it.
    put(kFlagFrameDrawn, !useFrame || (parameters.Options & RkMarkupTessParam::kOptionFlag2) != 0);
    put(kFlagB, parameters.MarkupFlagB != 0);
    buffer.SetBehaviour(bits);
}

// A null standard gives -1 and changes nothing. The parameter borrows the standard and its
// definitions, so they must outlive its use.
std::int32_t RkMarkupTessScope::SetFrameStandard(RkStandard* standard, RkMarkupTessParam& parameters) {
    if (standard == nullptr) {
        return -1;
    }
    parameters.FrameStandard = standard;
    const RkStandard* frames = standard->FindStandard(RkString(u"FramesDefinition"));
    // Without a frame collection the call still succeeds: FrameStandard is already the new one and
    // the definitions stay as they were.
    if (frames == nullptr) {
        return 0;
    }
    // Slots at or above this count are not written. If 10 were filled earlier and this standard
    // has 4, slots 4 to 9 keep their previous pointers.
    const std::uint32_t count = frames->NumberOfStandards();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Indices from 255 on are dropped by the parameter.
        parameters.SetFrameDefinition(static_cast<std::int32_t>(i), frames->GetStandard(static_cast<std::int32_t>(i)));
    }
    return 0;
}

std::int32_t RkMarkupTessScope::HandOverLeaderBuffers(RkMarkup& markup, const RkMarkupTessDataList& buffers) {
    const auto& leaders = markup.Leaders();
    if (markup.IsDimensionMarkup() && static_cast<const RkMarkupDimension&>(markup).dimensionKind == kAngleDimension) {
        // The angle's two arms are leaders 1 and 2; leader 0 draws nothing of its own.
        if (leaders.size != 3 || buffers.size != 2) {
            return -1;
        }
        // Buffer 0 goes to leader 1 and buffer 1 to leader 2. An arm that already has a
        // tessellation is refused here, whereas the general loop below replaces it.
        for (std::int32_t i = 0; i < 2; ++i) {
            RkMarkupLeader* leader = leaders.data[i + 1].GetPointer();
            if (leader == nullptr || leader->GetTessellation() || !buffers.data[i]) {
                return -1;
            }
            leader->SetTessellation(buffers.data[i].GetPointer());
        }
        return 0;
    }
    // The shorter list sets the limit: 3 leaders with 2 buffers serve leaders 0 and 1 and leave
    // leader 2 unchanged.
    const std::uint32_t count = leaders.size < buffers.size ? leaders.size : buffers.size;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkMarkupLeader* leader = leaders.data[i].GetPointer();
        // A null leader still uses up its index, which keeps buffer i paired with leader i for the
        // rest.
        if (leader != nullptr) {
            leader->SetTessellation(buffers.data[i].GetPointer());
        }
    }
    return 0;
}

// Setting the flag makes a later markup request reuse this buffer once it is the markup's stored
// one. Other bits are kept: 0x21 becomes 0x25.
void RkMarkupTessScope::SetEmbeddedFlag(RkMarkupTessData& buffer, bool value) {
    const std::uint8_t bits = buffer.GetBehaviour();
    buffer.SetBehaviour(static_cast<std::uint8_t>(value ? bits | kFlagEmbedded : bits & ~kFlagEmbedded));
}
