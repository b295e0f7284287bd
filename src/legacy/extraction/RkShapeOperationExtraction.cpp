// Slot-40 extraction of the shape operations: copies of the faces, curves
// and surfaces an operation names, each named after its role. The modified
// solid is not computed.

#include <cstdint>

#include "geometry/RkCoordinateSystem.h"
#include "legacy/csg/RkElements.h"
#include "legacy/csg/RkShapeOperations.h"
#include "legacy/extraction/CsgExtraction.h"
#include "legacy/extraction/ExtractionItemNames.h"

namespace {

using Output = RkgArray<RkgCountedPtr<RkRepresentationItem>>;
using palvex::extraction::FormatItemName;
using palvex::extraction::ItemName;

// Appends a clone of source named name, moved by placement when it is set
// (operations that do not place their copies pass null).
void AppendCopy(const RkRepresentationItem& source, const RkCartesianTransformation3d* placement,
                const RkString& name, Output& output) {
    // A clone that comes back null is dropped without a status, so an operation can answer 0 and
    // still hand out fewer items than it names.
    RkRepresentationItem* const copy = source.Clone();
    if (copy == nullptr) {
        return;
    }
    // Held before the copy is placed and named, so that it is released on any way out; the append
    // below gives the list its own reference.
    RkgCountedPtr<RkRepresentationItem> held(copy);
    (void)ApplyTransformationToItem(*copy, placement);
    copy->SetName(name);
    output.Append(held);
}

// The output emptied, then the copy of the one item an operation holds;
// 200 without it.
std::uint32_t ExtractHeldItem(const RkgCountedPtr<RkRepresentationItem>& item,
                              const RkCartesianTransformation3d* placement, const RkString& name, Output& output) {
    // Emptied before the check, so that a 200 does not leave an earlier call's items in the list.
    output.size = 0;
    if (!item) {
        return kRkExtractionMissingGeometry;
    }
    AppendCopy(*item, placement, name, output);
    return 0;
}

// One copy per item a context entry of an element holds; variables hold none.
template <class Element, class NameOf>
void AppendContextCopies(const RkgArray<RkgCountedPtr<Element>>& elements,
                         const RkCartesianTransformation3d* placement, NameOf nameOf, Output& output) {
    // Copies follow element order, then entry order, with no check for duplicates: an item that
    // two entries hand out is copied twice. Two elements with three and two items give up to five
    // copies.
    for (std::uint32_t i = 0; i < elements.size; ++i) {
        const Element* const element = elements.data[i].GetPointer();
        if (element == nullptr) {
            continue;
        }
        // The name depends on the element alone, so it is made once and shared by the copies of
        // all its entries.
        const RkString name = nameOf(*element);
        const auto& context = element->ContextElements;
        for (std::uint32_t j = 0; j < context.size; ++j) {
            const RkCtxElement* const entry = context.data[j].GetPointer();
            if (entry == nullptr) {
                continue;
            }
            // Fresh for each entry, so that one which sets nothing leaves it null and is skipped
            // instead of repeating the item of the entry before.
            RkgCountedPtr<RkRepresentationItem> item;
            entry->GetItem(item);
            if (item) {
                AppendCopy(*item, placement, name, output);
            }
        }
    }
}

}  // namespace

std::uint32_t RkHollow::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)tolerance;
    // A refusal also ends with 0, so the status does not tell it from an operation without items;
    // thickness, chamfer, fillet and draft do the same.
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    AppendContextCopies(
        Elements, Transformation.Get(),
        [](const RkHollowElement& e) {
            // Under printf rules, offsets 1.5 and 2 end the name with 1.500000 2.000000. They
            // reach the name only; the copied geometry is not offset.
            return FormatItemName(u"STEP:823", u"Hollow element; Offsets %lf %lf", e.Offset1, e.Offset2);
        },
        output);
    return 0;
}

std::uint32_t RkThickness::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)tolerance;
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    AppendContextCopies(
        Elements, Transformation.Get(),
        [](const RkThicknessElement& e) {
            return FormatItemName(u"STEP:824", u"Thickness element; thk %lf", e.Thickness);
        },
        output);
    return 0;
}

std::uint32_t RkChamfer::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)tolerance;
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    // Chamfer copies stay where their sources are.
    AppendContextCopies(
        Elements, nullptr,
        [](const RkChamferElement& e) {
            // Only 0 selects the two-distance text; any other type value, 1 and 7 alike, is named
            // as distance and angle.
            return e.ChamferType == 0
                       ? FormatItemName(u"STEP:825", u"Chamfer element; Type 2 Dist; Offset %lf %lf", e.Value1,
                                        e.Value2)
                       : FormatItemName(u"STEP:826", u"Chamfer element; Type Dist-ang; Offset %lf %lf", e.Value1,
                                        e.Value2);
        },
        output);
    return 0;
}

// Nothing of the element goes into the name, so copies from different fillet elements are named
// alike.
std::uint32_t RkFillet::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)tolerance;
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    // Fillet copies stay where their sources are.
    AppendContextCopies(
        Elements, nullptr, [](const RkFilletElement&) { return ItemName(u"STEP:830", u"Fillet element"); },
        output);
    return 0;
}

std::uint32_t RkDraft::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)tolerance;
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    const RkCartesianTransformation3d* const placement = Transformation.Get();
    // Each element appends its faces, then its neutral items, then its parting item. Draft
    // surfaces with three faces and one face, two neutral items and a parting item give seven
    // copies in a row: four, two and one.
    for (std::uint32_t i = 0; i < Elements.size; ++i) {
        const RkDraftElement* const element = Elements.data[i].GetPointer();
        if (element == nullptr) {
            continue;
        }
        const RkString faceName = FormatItemName(u"STEP:827", u"Draft surface angle %lf", element->Angle);
        for (std::uint32_t d = 0; d < element->DraftSurfaces.size; ++d) {
            const RkDraftSurface* const surface = element->DraftSurfaces.data[d].GetPointer();
            if (surface == nullptr) {
                continue;
            }
            for (std::uint32_t f = 0; f < surface->Faces.size; ++f) {
                if (const RkBrepModel* const face = surface->Faces.data[f].GetPointer()) {
                    // Faces take the operation's placement whatever the element's two transform
                    // flags say.
                    AppendCopy(*face, placement, faceName, output);
                }
            }
        }
        // Once per element, after all its faces, whatever the number of
        // draft surfaces.
        const RkString neutralName = FormatItemName(u"STEP:828", u"Neutral", element->Angle);
        // Null leaves the neutral copies where their sources are. With TransformNeutral off the
        // faces still move, so the two can end up apart.
        const RkCartesianTransformation3d* const neutralPlacement = element->TransformNeutral ? placement : nullptr;
        for (std::uint32_t n = 0; n < element->NeutralElements.size; ++n) {
            if (const RkRepresentationItem* const neutral = element->NeutralElements.data[n].GetPointer()) {
                AppendCopy(*neutral, neutralPlacement, neutralName, output);
            }
        }
        // A missing parting item is no failure. Its flag is separate from the neutral one, so
        // either can move without the other.
        if (element->PartingElement) {
            AppendCopy(*element->PartingElement, element->TransformParting ? placement : nullptr,
                       ItemName(u"STEP:829", u"Parting"), output);
        }
    }
    return 0;
}

std::uint32_t RkFromUntil::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)parameters;
    (void)tolerance;
    // Emptied here, as this method makes no BeginExtraction call; the mode in parameters therefore
    // has no effect.
    output.size = 0;
    const RkCartesianTransformation3d* const placement = Transformation.Get();
    // Either surface may be missing, and with neither the list stays empty and the status 0. An
    // until surface alone lands at index 0, so the name, not the position, tells which one it is.
    if (FromSurface) {
        AppendCopy(*FromSurface, placement, ItemName(u"STEP:1007", u"Surface From"), output);
    }
    if (UntilSurface) {
        AppendCopy(*UntilSurface, placement, ItemName(u"STEP:1008", u"Surface Until"), output);
    }
    return 0;
}

std::uint32_t RkClosePrimitive::Extract(RkExtractParameters, double, Output& output) {
    // Neither the parameters nor the tolerance is read: the held item is copied in any mode.
    return ExtractHeldItem(Item, Transformation.Get(), ItemName(u"STEP:1010", u"Close element"), output);
}

std::uint32_t RkOffsetPrimitive::Extract(RkExtractParameters, double, Output& output) {
    // The copy is the held item itself, moved by the placement at most; no offset distance is
    // applied or named.
    return ExtractHeldItem(Item, Transformation.Get(), ItemName(u"STEP:1009", u"Offset Skin"), output);
}

std::uint32_t RkProjectionPrimitive::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)parameters;
    (void)tolerance;
    output.size = 0;
    // Checked first: without a base surface the list stays empty, even when a reference plane is
    // there to copy.
    if (!BaseSurface) {
        return kRkExtractionMissingGeometry;
    }
    const RkCartesianTransformation3d* const placement = Transformation.Get();
    AppendCopy(*BaseSurface, placement, ItemName(u"STEP:1011", u"Base Surface"), output);
    // The base surface's copy stays when the plane is missing.
    if (!ReferencePlane) {
        // Here 200 can come with one item in the list, unlike in ExtractHeldItem, so a caller must
        // not take that status for an empty output.
        return kRkExtractionMissingGeometry;
    }
    AppendCopy(*ReferencePlane, placement, ItemName(u"STEP:1012", u"Reference Plane"), output);
    return 0;
}
