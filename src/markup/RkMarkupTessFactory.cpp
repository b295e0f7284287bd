// The representation factory: the class of a markup's representation chosen
// from its kind, the per-markup fields of the request written, the
// representation given its colour, label, angle and anchor, and the markups
// embedded in a graphics block or a rich-text note tessellated into the
// representation's own buffer.

#include <cstdint>
#include <string>
#include <vector>

#include "base/RkString.h"
#include "base/RkTypeIds.h"
#include "fontmgr/RkFontMgr.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/representation/RkKRiLink.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/RkRepresentationCreation.h"
#include "markup/representation/SessionLineStyles.h"
#include "markup/representation/graphics/EmbeddedBlockMarkups.h"
#include "markup/representation/graphics/RkKRiGraphics.h"
#include "markup/representation/graphics/RkKRiGraphicsText.h"
#include "markup/representation/graphics/RkKRiGraphicsWithTexts.h"
#include "markup/representation/leaders/RkKRiLeaderArrow.h"
#include "markup/representation/notes/RkKRiNoa.h"
#include "markup/representation/notes/RkKRiNote.h"
#include "markup/representation/notes/RkKRiTable.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// Key of the additional data that ReadDatumDimensionCode looks for on a datum's first leader.
constexpr std::uint32_t kDatumCodeKey = 10201;
// Behaviour bit tested on a stored buffer: with it set, a markup of kRkMarkupType that no class
// row takes can still be served from that buffer.
constexpr std::uint8_t kFlagEmbedded = 0x04;
constexpr std::int32_t kFailure = -1;

// The markups whose embedded markups are being tessellated, outermost first:
// a block that embeds one of them again gets an empty buffer for it instead
// of an endless descent.
std::vector<const RkMarkup*>& MarkupsInProgress() {
    // One list per thread, so that markups tessellated at the same time on two threads do not take
    // each other for a cycle.
    thread_local std::vector<const RkMarkup*> markups;
    return markups;
}

bool IsInProgress(const RkMarkup* markup) {
    // Compared by address, so two equal but distinct markups do not block one another. The list is
    // only as long as the nesting is deep.
    for (const RkMarkup* m : MarkupsInProgress()) {
        if (m == markup) {
            return true;
        }
    }
    return false;
}

// Pushes on construction and pops on destruction, also when an exception leaves the loop. The pop
// takes whatever is last, so scopes must end in the reverse order of their start; a copy would pop
// a second time, hence no copying.
class InProgressScope {
public:
    explicit InProgressScope(const RkMarkup* markup) { MarkupsInProgress().push_back(markup); }
    ~InProgressScope() { MarkupsInProgress().pop_back(); }
    InProgressScope(const InProgressScope&) = delete;
    InProgressScope& operator=(const InProgressScope&) = delete;
};

// Red goes into the low byte and the top byte stays 0: {255, 128, 0} gives 0x0080FF, or 33023.
// CreateMarkupRepresentation unpacks colours in the same order.
std::int32_t PackRgb(const std::uint8_t rgb[3]) {
    return rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
}

// The packed colour of a session line style, each component x 255 and
// truncated; components outside [0, 1] clamped so none wraps around.
std::int32_t PackLineStyleColor(std::uint16_t index) {
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    GetLineStyleColor(index, rgb);
    std::int32_t packed = 0;
    for (int i = 0; i < 3; ++i) {
        float c = rgb[i];
        // Written as a negated test so that a NaN also becomes 0; converting a NaN to an integer
        // would be undefined.
        if (!(c > 0.0f)) {
            c = 0.0f;
        } else if (c > 1.0f) {
            c = 1.0f;
        }
        // For example (1.0, 0.5, 0.0) gives 255, 127 (127.5 truncated) and 0, packed as 0x007FFF.
        packed |= (static_cast<std::int32_t>(c * 255.0f) & 0xFF) << (8 * i);
    }
    return packed;
}

// Fields 16 (bits 16 and 32), 21-27, 30, 31 and 36 back to their defaults, so
// that one parameter serving many markups carries nothing of the last one
// into the next.
void ResetPerMarkupFields(RkMarkupTessParam& parameters) {
    // Only these two option bits are cleared here. The content, frame, flag and placed bits are
    // written on or off for each markup near the end of CreateMarkupRepresentation.
    parameters.Options = static_cast<std::uint8_t>(
        parameters.Options & ~(RkMarkupTessParam::kOptionFnxFont | RkMarkupTessParam::kOptionDimension));
    parameters.FixedTextHeight = 0.0f;
    parameters.CharSpacing = 0.0f;
    parameters.SlantAngle = 0.0f;
    // A scale factor, so its neutral value is 1 where the other measures go back to 0.
    parameters.CharScaleX = 1.0f;
    parameters.DefaultTextColor = RkMarkupTessParam::kNoColor;
    parameters.SourceFontStyle = 0;
    parameters.SourceFontName = RkString();
    parameters.SecondColor = RkMarkupTessParam::kNoColor;
    parameters.ForcedTextColor = RkMarkupTessParam::kNoColor;
    parameters.MaxTextWidth = 0.0f;
}

// Writes the bit both ways: a plain OR would leave a bit set by the previous markup standing in a
// shared parameter.
void SetOption(RkMarkupTessParam& parameters, std::uint8_t bit, bool on) {
    parameters.Options =
        static_cast<std::uint8_t>(on ? parameters.Options | bit : parameters.Options & ~bit);
}

// Runs after ResetPerMarkupFields, which has emptied SourceFontName and cleared the fnx bit: a
// markup without text properties, or whose name comes out empty, keeps those defaults. The default
// font name is handed to the font library before any name is looked up.
void ApplyFonts(const RkMarkup& markup, RkMarkupTessParam& parameters) {
    if (!parameters.DefaultFontName.IsEmpty()) {
        FontLibSetDefaultFontName(parameters.DefaultFontName.GetText());
    }
    const RkMarkupTextProperties* properties = markup.TextProperties();
    if (properties == nullptr) {
        return;
    }
    const RkWChar* text = properties->FontName.GetText();
    // A null text must become an empty string first, since building a string from a null pointer
    // is undefined.
    std::u16string name = text != nullptr ? std::u16string(text) : std::u16string();
    FontLibGetFontNameWithPrefix(name, nullptr);
    if (name.empty()) {
        return;
    }
    parameters.SourceFontName = RkString(name.c_str());
    // The marker counts wherever it stands in the name, and in this exact lower-case spelling.
    if (name.find(u"(fnx)") != std::u16string::npos) {
        parameters.Options = static_cast<std::uint8_t>(parameters.Options | RkMarkupTessParam::kOptionFnxFont);
    }
}

// The graphics entity behind a graphics markup or a rich-text note (a
// drawing block when it draws anything), or null.
RkStep* GraphicsEntityOf(const RkMarkup& markup) {
    if (markup.IsOfType(kRkMarkupNoaType)) {
        return static_cast<const RkMarkupNoa&>(markup).graphics.GetPointer();
    }
    if (markup.IsOfType(kRkMarkupGraphicsType)) {
        return static_cast<const RkMarkupGraphics&>(markup).GetGraphics();
    }
    return nullptr;
}

// The block's embedded markups with their matrices (owned here).
struct EmbeddedMarkups {
    // Only the matrices are deleted with this object; the markups are plain pointers that it never
    // releases. Copying is disabled because two owners would delete the same matrices.
    RkgArray<RkMarkup*> markups;
    RkgArray<RkMatrix*> matrices;
    EmbeddedMarkups() = default;
    EmbeddedMarkups(const EmbeddedMarkups&) = delete;
    EmbeddedMarkups& operator=(const EmbeddedMarkups&) = delete;
    ~EmbeddedMarkups() {
        for (std::uint32_t i = 0; i < matrices.size; ++i) {
            delete matrices.data[i];
        }
    }
    // Null past the end of the matrices, which TessellateEmbedded takes as "no matrix to apply",
    // so the two lists need not be equally long.
    RkMatrix* MatrixAt(std::uint32_t i) const { return i < matrices.size ? matrices.data[i] : nullptr; }
};

// One embedded markup through the short form into a new buffer under the
// local parameter; its own stored buffer is dropped afterwards. A markup
// already being tessellated further up gets the empty buffer.
RkgCountedPtr<RkMarkupTessData> TessellateEmbedded(RkMarkup* embedded, RkMarkupTessParam& local,
                                                   const RkMatrix* matrix) {
    // Made before any test so that the result is never null: the callers dereference it directly
    // in Concatenate.
    RkgCountedPtr<RkMarkupTessData> buffer(new RkMarkupTessData());
    if (embedded == nullptr || IsInProgress(embedded)) {
        return buffer;
    }
    if (matrix != nullptr) {
        // This changes the caller's parameter, so each embedded markup needs a fresh copy; with a
        // shared one, the second markup would also be moved by the first one's matrix.
        local.MultMatrix(*matrix);
    }
    RkMarkupTessScope scope;
    scope.ComputeMarkupTessellation(embedded, local, buffer, false);
    embedded->ClearTessellation();
    return buffer;
}

// Slot 53 draws the markup's block into the representation's own buffer,
// then the block's embedded markups are appended to it.
template <class Graphics>
void EmbedGraphics(RkMarkup& markup, Graphics& representation, RkMarkupTessParam& parameters) {
    representation.TessellateGraphics(RkgCountedPtr<RkMarkup>(&markup), parameters);
    RkMarkupTessData& own = representation.GetMarkupTessData();
    EmbeddedMarkups embedded;
    // Without embedded markups the representation keeps just the block's own drawing.
    if (!palvex::detail::CollectBlockMarkups(GraphicsEntityOf(markup), embedded.markups, embedded.matrices)) {
        return;
    }
    // Must be in place before the loop. If block A embeds B and B embeds A, the descent finds A in
    // the list and gives it an empty buffer, which ends the recursion.
    const InProgressScope guard(&markup);
    for (std::uint32_t i = 0; i < embedded.markups.size; ++i) {
        RkMarkupTessParam local;
        // Copied anew in each pass, since TessellateEmbedded multiplies a matrix into it.
        local = parameters;
        const RkgCountedPtr<RkMarkupTessData> buffer =
            TessellateEmbedded(embedded.markups.data[i], local, embedded.MatrixAt(i));
        own.Concatenate(*buffer);
    }
}

// Draws the note's block in a neutral frame, appends the embedded markups, computes the box of
// both, then encloses the whole buffer in one matrix. The order is binding: the offset needs the
// box, and the wrap must come after the last append, or what follows would lie outside the matrix
// block.
void EmbedNoa(RkMarkup& markup, RkKRiNoa& representation, RkMarkupTessParam& parameters) {
    const RkgCountedPtr<RkMarkup> counted(&markup);
    {
        RkMarkupTessParam local;
        local = parameters;
        // The entry's matrix joins the wrapping matrix at the end, so the drawing below runs
        // without leader entries. The caller's parameters keep theirs, and GetFirstEntryMatrix
        // reads them later.
        local.LeaderEntries.Clear();
        RkKRiPlacement* placement = representation.GetMainPlacement().GetPointer();
        if (placement != nullptr) {
            // The block is drawn in the note's own frame; the wrapping
            // matrix below places it.
            const RkKwAxis2Placement kept = placement->Axes;
            placement->Axes.Initialize(Point3(0.0, 0.0, 0.0), Point3(1.0, 0.0, 0.0), Point3(0.0, 1.0, 0.0), 0);
            try {
                representation.DrawGraphicsBlock(counted, local);
            } catch (...) {
                placement->Axes = kept;
                throw;
            }
            placement->Axes = kept;
        } else {
            representation.DrawGraphicsBlock(counted, local);
        }
    }
    RkMarkupTessData& own = representation.GetMarkupTessData();
    RkMarkupTessDataList buffers;
    RkMatrix entryMatrix;
    bool applied = false;
    EmbeddedMarkups embedded;
    if (palvex::detail::CollectBlockMarkups(GraphicsEntityOf(markup), embedded.markups, embedded.matrices)) {
        // Stays false when no embedded markups were collected; then neither the box nor the wrap
        // takes the entry matrix.
        applied = RkMarkupTessScope::GetFirstEntryMatrix(parameters, entryMatrix);
        const InProgressScope guard(&markup);
        for (std::uint32_t i = 0; i < embedded.markups.size; ++i) {
            RkMarkupTessParam local;
            local = parameters;
            local.LeaderEntries.Clear();
            const RkgCountedPtr<RkMarkupTessData> buffer =
                TessellateEmbedded(embedded.markups.data[i], local, embedded.MatrixAt(i));
            // Kept separately from the merged buffer because ComputeNoaBox measures each embedded
            // drawing by itself.
            buffers.Append(buffer);
            own.Concatenate(*buffer);
        }
    }
    // A copy, so that the entry matrix multiplied in here does not stay in the caller's
    // parameters; only the resulting box goes back.
    RkMarkupTessParam boxed;
    boxed = parameters;
    if (applied) {
        boxed.MultMatrix(entryMatrix);
    }
    RkMarkupTessScope::ComputeNoaBox(markup, buffers, boxed);
    parameters.MarkupBox = boxed.MarkupBox;
    RkMatrix wrap;
    const RkKRiPlacement* placement = representation.GetMainPlacement().GetPointer();
    if (placement != nullptr) {
        Point3 offset(0.0, 0.0, 0.0);
        // ComputeNoaOffset uses the matrix as the placement gives it. Afterwards elements 12 to
        // 14, the translation in column-major order, are replaced by the offset, which already
        // contains the markup's 3D position.
        palvex::detail::PlacementMatrix(placement->Axes, wrap);
        RkMarkupTessScope::ComputeNoaOffset(markup, boxed, wrap, offset);
        wrap[12] = offset.x;
        wrap[13] = offset.y;
        wrap[14] = offset.z;
    }
    if (applied) {
        // The entry matrix is the first operand. Matrix products do not commute, so swapping the
        // two would place the note differently.
        RkMatrix product = entryMatrix;
        Matrix4Multiply(product, wrap);
        wrap = product;
    }
    RkMarkupTessScope::WrapInMatrix(own, wrap);
}

}  // namespace

namespace palvex::detail {

// The tests run in order of precedence: type 4 is an angle even with a foreshortening, and a
// foreshortening outranks every other type. Type 5 with a foreshortening value of 3.0 gives
// Foreshortened, with 0.0 it gives LinearRadius.
DimensionVariant ChooseDimensionVariant(std::int32_t dimensionType, const RkDimLine& line) {
    if (dimensionType == 4) {
        return DimensionVariant::Angle;
    }
    // Values closer to zero than 1e-12 on either side count as no foreshortening; so does a NaN,
    // which fails both comparisons.
    if (line.foreshortening && (line.foreshortening->value >= 1e-12 || line.foreshortening->value <= -1e-12)) {
        return DimensionVariant::Foreshortened;
    }
    switch (dimensionType) {
    case 16:
        return DimensionVariant::Ordinate;
    case 0:
    case 1:
    case 18:
        return DimensionVariant::LinearDistance;
    case 2:
        return DimensionVariant::LinearLength;
    case 3:
    case 17:
        return DimensionVariant::LinearCurvilinear;
    case 5:
    case 6:
    case 7:
    case 8:
        return DimensionVariant::LinearRadius;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        return DimensionVariant::LinearDiameter;
    // Every type not listed, 14 and 15 among them, falls back to the plain linear class.
    default:
        return DimensionVariant::Linear;
    }
}

// Each creator may answer null, which the caller treats as "no class". Generic is requested only
// for datums; ChooseDimensionVariant does not return it.
RkKRiLink* NewDimensionVariant(DimensionVariant variant) {
    switch (variant) {
    case DimensionVariant::Generic:
        return NewRkKRiCADDimension();
    case DimensionVariant::Angle:
        return NewRkKRiCADDimensionAngle();
    case DimensionVariant::Foreshortened:
        return NewRkKRiCADDimensionForeshortened();
    case DimensionVariant::Ordinate:
        return NewRkKRiCADDimensionOrdinate();
    case DimensionVariant::LinearDistance:
        return NewRkKRiCADDimensionLinearDistance();
    case DimensionVariant::LinearLength:
        return NewRkKRiCADDimensionLinearLength();
    case DimensionVariant::LinearCurvilinear:
        return NewRkKRiCADDimensionLinearCurvilinear();
    case DimensionVariant::LinearRadius:
        return NewRkKRiCADDimensionLinearRadius();
    case DimensionVariant::LinearDiameter:
        return NewRkKRiCADDimensionLinearDiameter();
    case DimensionVariant::Linear:
        return NewRkKRiCADDimensionLinear();
    }
    // Reached only by a value outside the enumeration. With no default case above, a compiler can
    // warn when a new variant is not handled.
    return nullptr;
}

// Translates a datum's code into the type numbers ChooseDimensionVariant uses: 0 distance, 5
// radius, 9 diameter, 4 angle. Any other code, including the -1 of a datum without one, gives -1,
// and the datum is then drawn as a reference.
std::int32_t DatumDimensionType(std::int32_t code) noexcept {
    switch (code) {
    case 5:
        return 0;
    case 6:
        return 5;
    case 7:
        return 9;
    case 8:
        return 4;
    default:
        return -1;
    }
}

}  // namespace palvex::detail

// Only the first leader is consulted. Missing leaders, data of another type or an empty word list
// all answer -1, while a null first leader raises an assertion.
std::int32_t RkMarkupTessScope::ReadDatumDimensionCode(const RkMarkup& markup) {
    const auto& leaders = markup.Leaders();
    if (leaders.size == 0) {
        return -1;
    }
    const RkMarkupLeader* first = leaders.data[0].GetPointer();
    if (first == nullptr) {
        RaiseStrongAssert();
    }
    const RkgCountedPtr<RkgAdditionalData> data = first->GetAdditionalData(kDatumCodeKey);
    // The type is checked before the static_cast below, which checks nothing itself.
    if (!data || !data->IsOfType(RkgAdditionalDataBaseTypesType)) {
        return -1;
    }
    const auto& words = static_cast<const RkgAdditionalDataBaseTypes&>(*data).words;
    if (words.size == 0) {
        return -1;
    }
    return static_cast<std::int32_t>(words.data[0]);
}

// Resets the parameter, chooses and builds the class, settles the colours, sets up the
// representation, writes the per-markup flags and last embeds the nested markups. Answers 0, or -1
// on failure. The output pointer is assigned before the build, so after a failed build it may
// already be set: go by the answer, not by the pointer.
std::int32_t RkMarkupTessScope::CreateMarkupRepresentation(RkMarkup* markup, RkMarkupTessParam& parameters,
                                                           RkgCountedPtr<RkKRi>& representation) {
    using namespace palvex::detail;
    if (markup == nullptr) {
        return kFailure;
    }
    // Keeps a reference for the whole call, so that the temporary counted pointers made from the
    // bare markup in the helpers cannot release the last one.
    const RkgCountedPtr<RkMarkup> counted(markup);
    ResetPerMarkupFields(parameters);
    ApplyFonts(*markup, parameters);

    double angle = markup->angle;
    // One turn is added: -30 becomes 330.
    if (angle < 0.0) {
        angle += 360.0;
    }
    // Cleared for dimensions and arrows, which then take no 2D anchor from the markup's position.
    bool positionFlag = true;
    // Set once an extension line has supplied the forced text colour; the graphics, text and
    // leader colours below must then leave that field alone.
    bool forcedColor = false;
    const RkgCountedPtr<RkMarkupTessData>& stored = markup->GetTessellation();
    const bool retained = markup->IsOfType(kRkMarkupType) && stored && (stored->GetBehaviour() & kFlagEmbedded) != 0;

    // The class table: the first row whose test holds decides. A row whose
    // class is not there yet creates nothing and ends as the last row does.
    RkKRiLink* made = nullptr;
    std::int32_t built = 0;
    // The output pointer becomes the owner at once, so the early failure returns leak nothing. The
    // bare pointer is handed back for the calls on the link class; a null leaves the output as it
    // was.
    const auto adopt = [&representation](RkKRiLink* created) {
        if (created != nullptr) {
            representation = RkgCountedPtr<RkKRi>(created);
        }
        return created;
    };
    // Rich-text notes with a graphics entity are excluded here so that they reach the last row,
    // which makes an RkKRiNoa able to embed markups.
    if (markup->IsTextMarkup() && !markup->IsOfType(kRkMarkupNoaType)) {
        made = markup->IsOfType(kRkMarkupRichTextGraphicsType) ? adopt(new RkKRiGraphicsText())
                                                               : adopt(new RkKRiNote());
        built = made->BuildFromMarkup(counted, parameters);
        if (markup->IsOfType(kRkMarkupRichTextType)) {
            // Assigned after the build, which therefore runs with the 0 from the reset.
            parameters.MaxTextWidth = static_cast<float>(static_cast<const RkMarkupRichText&>(*markup).wrappingWidth);
        }
    } else if (markup->IsDatumMarkup()) {
        const std::int32_t type = DatumDimensionType(ReadDatumDimensionCode(*markup));
        // Code 6 gives type 5 and so a generic dimension; code 9 gives -1 and a reference.
        if (type == 4 || type == 0 || type == 5 || type == 9) {
            made = adopt(NewDimensionVariant(type == 4 ? DimensionVariant::Angle : DimensionVariant::Generic));
            if (made != nullptr) {
                built = BuildDimensionFromDatum(*made, counted, parameters, type);
            }
        } else {
            made = adopt(NewRkKRiReference());
            if (made != nullptr) {
                built = BuildReferenceFromMarkup(*made, counted, parameters, 0);
            }
        }
    } else if (markup->IsGdtMarkup()) {
        made = adopt(NewRkKRiTolerance());
        built = made != nullptr ? made->BuildFromMarkup(counted, parameters) : 0;
    } else if (markup->IsDimensionMarkup()) {
        const auto& dimension = static_cast<const RkMarkupDimension&>(*markup);
        // Checked first because the choice of the variant below dereferences the line.
        if (!dimension.dimensionLine) {
            return kFailure;
        }
        positionFlag = false;
        const RkDimExtentionLine* extension = dimension.extentionLine.GetPointer();
        // 0xFFFF stands for "no line style".
        if (extension != nullptr && extension->lineStyle != 0xFFFF) {
            parameters.ForcedTextColor = PackLineStyleColor(extension->lineStyle);
            forcedColor = true;
        }
        // Set before the build so that the layout code already sees it.
        parameters.Options = static_cast<std::uint8_t>(parameters.Options | RkMarkupTessParam::kOptionDimension);
        made = adopt(NewDimensionVariant(
            ChooseDimensionVariant(static_cast<std::int32_t>(dimension.dimensionKind), *dimension.dimensionLine)));
        if (made != nullptr) {
            built = BuildDimensionFromMarkup(*made, counted, parameters, angle);
        }
    } else if (markup->IsRoughnessMarkup()) {
        made = adopt(NewRkKRiRoughness());
        built = made != nullptr ? made->BuildFromMarkup(counted, parameters) : 0;
    } else if (markup->IsOfType(kRkMarkupBalloonType)) {
        made = adopt(NewRkKRiReference());
        built = made != nullptr ? BuildReferenceFromMarkup(*made, counted, parameters, 1) : 0;
    } else if (markup->IsOfType(kRkMarkupLocatorType)) {
        made = adopt(NewRkKRiLocator());
        built = made != nullptr ? made->BuildFromMarkup(counted, parameters) : 0;
    } else if (markup->IsOfType(kRkMarkupLineWeldingType)) {
        // A line welding is laid out with the dimensions' option as well.
        parameters.Options = static_cast<std::uint8_t>(parameters.Options | RkMarkupTessParam::kOptionDimension);
        made = adopt(NewRkKRiLineWelding());
        built = made != nullptr ? made->BuildFromMarkup(counted, parameters) : 0;
    } else if (markup->IsOfType(kRkMarkupSpotWeldingType)) {
        made = adopt(NewRkKRiSpotWelding());
        built = made != nullptr ? made->BuildFromMarkup(counted, parameters) : 0;
    } else if (markup->IsOfType(kRkMarkupFastenerType)) {
        made = adopt(NewRkKRiFastener());
        built = made != nullptr ? made->BuildFromMarkup(counted, parameters) : 0;
    } else if (markup->IsOfType(kRkMarkupMeasurementPointType)) {
        made = adopt(NewRkKRiMeasurementPoint());
        built = made != nullptr ? made->BuildFromMarkup(counted, parameters) : 0;
    } else if (markup->IsOfType(kRkMarkupGraphicsWithTextsType)) {
        made = adopt(new RkKRiGraphicsWithTexts());
        built = made->BuildFromMarkup(counted, parameters);
    } else if (markup->IsOfType(kRkMarkupGraphicsType)) {
        made = adopt(new RkKRiGraphics());
        built = made->BuildFromMarkup(counted, parameters);
    } else if (markup->IsOfType(kRkMarkupArrowType)) {
        positionFlag = false;
        made = adopt(new RkKRiLeaderArrow());
        built = made->BuildFromMarkup(counted, parameters);
    } else if (markup->IsOfType(kRkMarkupTableType)) {
        made = adopt(new RkKRiTable());
        built = made->BuildFromMarkup(counted, parameters);
    } else if (markup->IsOfType(kRkMarkupNoaType)) {
        made = adopt(new RkKRiNoa());
        built = made->BuildFromMarkup(counted, parameters);
        parameters.MaxTextWidth = static_cast<float>(static_cast<const RkMarkupRichText&>(*markup).wrappingWidth);
    }
    if (made != nullptr && built != 0) {
        return kFailure;
    }
    if (made == nullptr) {
        // No class: only a buffer that already holds the drawing is served,
        // through a plain link that reads nothing.
        if (!retained) {
            return kFailure;
        }
        made = adopt(new RkKRiLink());
    }

    // Style.
    parameters.UseTextScale = 1;
    // The working colour is overridden in steps: the base text colour, then the text properties'
    // colour, unless the markup's graphics have one, which outranks it, and finally a leader's
    // colour, which outranks them all.
    std::int32_t workingColor = PackRgb(parameters.BaseTextColor);
    std::int32_t graphicsColor = RkMarkupTessParam::kNoColor;
    std::uint8_t hidden = 0;
    RkString graphicsName;
    std::uint16_t layer = 0xFFFF;
    const RkSpecificBaseData* data = markup->GetSpecificBaseData();
    ReadMarkupGraphics(data, graphicsColor, hidden, graphicsName, layer);
    const bool graphicsColored = graphicsColor != RkMarkupTessParam::kNoColor;
    if (graphicsColored) {
        workingColor = graphicsColor;
        if (!forcedColor) {
            parameters.ForcedTextColor = graphicsColor;
        }
        parameters.DefaultTextColor = graphicsColor;
        parameters.SecondColor = graphicsColor;
    }
    const RkMarkupTextProperties* properties = markup->TextProperties();
    if (properties != nullptr) {
        ApplyTextProperties(*properties, data, parameters);
        // The reset left this field at "no colour", so a value here has been set for this markup.
        if (!graphicsColored && parameters.DefaultTextColor != RkMarkupTessParam::kNoColor) {
            workingColor = parameters.DefaultTextColor;
            if (!forcedColor) {
                parameters.ForcedTextColor = workingColor;
            }
        }
    }
    std::uint8_t leaderFound = 0;
    const std::int32_t leaderColor = GetLeaderColor(counted, leaderFound);
    if (leaderFound != 0) {
        workingColor = leaderColor;
        if (!forcedColor) {
            parameters.ForcedTextColor = leaderColor;
        }
    }

    // Representation set-up.
    if (parameters.DefaultTextColor != RkMarkupTessParam::kNoColor) {
        const auto c = static_cast<std::uint32_t>(parameters.DefaultTextColor);
        made->SetRootColor(static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
                           static_cast<std::uint8_t>((c >> 16) & 0xFF));
    }
    // A colour the representation already has is kept; the working colour only fills the gap.
    if (made->GetOwnColor() == nullptr) {
        made->SetOwnColor(static_cast<std::uint32_t>(workingColor));
    }
    made->SetSecondLabel(graphicsName);
    made->SetAngle(static_cast<float>(angle));
    made->SetSourceMarkup(counted);
    made->SetFlagBit3(hidden);
    RkMarkupPosition* position = markup->GetPosition();
    if (positionFlag && position != nullptr) {
        const double* uv = position->GetPlaneCoordinates();
        if (uv != nullptr) {
            made->SetAnchor2d(Point2(uv[0], uv[1]));
        }
    }
    if (properties != nullptr && made->GetMainPlacement()) {
        made->GetMainPlacement()->Slant = properties->SlantAngle;
    }

    // Per-markup fields.
    const std::uint16_t second = markup->secondFlagWord;
    const std::uint16_t first = markup->flagWord;
    parameters.UseTextScale = (second & 0x0001) == 0 ? 1 : 0;
    SetOption(parameters, RkMarkupTessParam::kOptionHasContent, made->HasContent());
    parameters.MirrorMode = static_cast<std::int32_t>((second >> 2) & 0x7);
    SetOption(parameters, RkMarkupTessParam::kOptionFlag2, (first & 0x0002) != 0);
    // The frame is switched off only for a placed representation whose first flag word has bit 0
    // clear.
    SetOption(parameters, RkMarkupTessParam::kOptionUseFrame, !(made->IsPlaced() != 0 && (first & 0x0001) == 0));
    parameters.MarkupFlagB = static_cast<std::uint8_t>((second >> 8) & 0x1);
    SetOption(parameters, RkMarkupTessParam::kOptionPlaced, made->IsPlaced() != 0);

    // Embedded markups.
    if (parameters.ApplyMatrix != 0) {
        bool embedded = false;
        if (markup->IsOfType(kRkMarkupGraphicsWithTextsType)) {
            if (auto* graphics = dynamic_cast<RkKRiGraphicsWithTexts*>(made)) {
                EmbedGraphics(*markup, *graphics, parameters);
                embedded = true;
            }
        } else if (markup->IsOfType(kRkMarkupGraphicsType)) {
            if (auto* graphics = dynamic_cast<RkKRiGraphics*>(made)) {
                EmbedGraphics(*markup, *graphics, parameters);
                embedded = true;
            }
        } else if (markup->IsOfType(kRkMarkupNoaType)) {
            if (auto* noa = dynamic_cast<RkKRiNoa*>(made)) {
                EmbedNoa(*markup, *noa, parameters);
                embedded = true;
            }
        }
        if (embedded && markup->GetTessellation()) {
            SetEmbeddedFlag(*markup->GetTessellation(), true);
        }
    }
    return 0;
}

// The output matrix is left untouched when the answer is false.
bool RkMarkupTessScope::GetFirstEntryMatrix(const RkMarkupTessParam& parameters, RkMatrix& matrix) {
    std::int32_t index = -1;
    const RkMarkupTessLeaderEntry* entry = parameters.GetUsableLeaderEntry(0, index);
    if (entry == nullptr || entry->ApplyMatrix == 0) {
        return false;
    }
    matrix = entry->Matrix;
    return true;
}

// Joins the box of the note's drawing block with those of the embedded buffers and stores its x
// and y extent.
void RkMarkupTessScope::ComputeNoaBox(RkMarkup& markup, const RkMarkupTessDataList& buffers,
                                      RkMarkupTessParam& parameters) {
    Box3 a;
    Box3InitEmpty(a);
    RkStep* graphics = GraphicsEntityOf(markup);
    if (graphics != nullptr && graphics->IsOfType(kRkDrawingBlockType) &&
        palvex::detail::ComputeBlockBox(graphics, a) != 0) {
        // A block whose box cannot be computed counts as a single point at the origin.
        a.min = Point3(0.0, 0.0, 0.0);
        a.max = Point3(0.0, 0.0, 0.0);
    }
    Box3 b;
    Box3InitEmpty(b);
    for (std::uint32_t i = 0; i < buffers.size; ++i) {
        RkMarkupTessData* buffer = buffers.data[i].GetPointer();
        if (buffer == nullptr) {
            continue;
        }
        Box3 box;
        Box3InitEmpty(box);
        // An empty buffer, such as the one for a markup already in progress, answers -1 and adds
        // nothing.
        if (buffer->ComputeBoundingBox(box) == 0) {
            Box3Union(b, box);
        }
    }
    // Joined only when both are valid; otherwise the valid one stands alone. If neither is, the
    // invalid extent is stored as it is, and ComputeNoaOffset tests for that.
    if (Box3IsValid(a) && Box3IsValid(b)) {
        Box3Union(a, b);
    } else if (Box3IsValid(b)) {
        a = b;
    }
    parameters.MarkupBox.min = Point2(a.min.x, a.min.y);
    parameters.MarkupBox.max = Point2(a.max.x, a.max.y);
}

// Adds to the markup's position the shift that brings the attachment point of the box onto it. For
// a box from (10, 20) to (110, 60), code 11 gives (-60, -40), bringing the centre to the origin;
// code 0 gives (-10, -60), bringing the upper left corner there.
void RkMarkupTessScope::ComputeNoaOffset(RkMarkup& markup, const RkMarkupTessParam& parameters,
                                         const RkMatrix& matrix, Point3& point) {
    RkMarkupPosition* position = markup.GetPosition();
    if (position != nullptr) {
        position->GetPoint3d(point);
    }
    const Box2& box = parameters.MarkupBox;
    // Negated so that a NaN bound is rejected along with an inverted box; the point is then the
    // bare position.
    if (!(box.max.x >= box.min.x && box.max.y >= box.min.y)) {
        return;
    }
    // Starts from the lower left corner, which is what the default case keeps; the codes add half
    // or whole widths and heights.
    Point3 offset(-box.min.x, -box.min.y, 0.0);
    const double w = box.max.x - box.min.x;
    const double h = box.max.y - box.min.y;
    switch (static_cast<std::int32_t>(markup.frameAttachCode)) {
    case 0:
        offset.y -= h;
        break;
    case 1:
        offset.x -= w / 2.0;
        offset.y -= h;
        break;
    case 2:
        offset.x -= w;
        offset.y -= h;
        break;
    case 10:
        offset.y -= h / 2.0;
        break;
    case 11:
        offset.x -= w / 2.0;
        offset.y -= h / 2.0;
        break;
    case 12:
        offset.x -= w;
        offset.y -= h / 2.0;
        break;
    case 21:
        offset.x -= w / 2.0;
        break;
    case 22:
        offset.x -= w;
        break;
    default:
        break;
    }
    // The shift was measured in the plane of the box, so it goes through the placement's matrix
    // before being added to a 3D point. It is both input and output here.
    Matrix4TransformPoint(matrix, offset, offset, false);
    point.x += offset.x;
    point.y += offset.y;
    point.z += offset.z;
}

// Entries can only be appended, so the opening cannot be put in front of existing content: a
// second buffer is opened, filled and closed instead. EndMatrix patches the opening's counts, so
// the content must be appended before it.
void RkMarkupTessScope::WrapInMatrix(RkMarkupTessData& buffer, const RkMatrix& matrix) {
    RkMarkupTessData wrapped;
    wrapped.BeginMatrix(static_cast<const double*>(matrix));
    wrapped.Concatenate(buffer);
    wrapped.EndMatrix();
    // The assignment replaces more than the drawing: label, behaviour and anchors are taken from
    // the new buffer too, where they have their defaults. If a step above raises, the original
    // buffer is still unchanged.
    buffer = wrapped;
}
