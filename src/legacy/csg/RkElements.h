#pragma once
// The elements of the legacy shape operations: per group of faces or edges
// treated alike, the operation's values (fillet, chamfer, thickness, hollow)
// with the context elements they apply to, or a draft's angle, direction,
// neutral and parting items and draft surfaces. Elements are no CSG nodes.
// Members on other floors (see docs/layout.md): RkChamferElement in serialization/legacy; RkCtxElement in
//   serialization/legacy; RkCtxElementEdge in serialization/legacy; RkCtxElementFace in serialization/legacy;
//   RkCtxElementVariable in serialization/legacy; RkDraftElement in serialization/legacy; RkDraftSurface in
//   serialization/legacy; RkElement in serialization/legacy; RkFilletElement in serialization/legacy; RkHollowElement
//   in serialization/legacy; RkThicknessElement in serialization/legacy.

#include <cstdint>

#include "base/RkStep.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkCsgSelect.h"
#include "legacy/csg/CsgMembers.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// What an element applies to: an edge, a face or a variable.
class PALVEX_API RkCtxElement : public RkStep {
public:
    PALVEX_CSG_COPYABLE(RkCtxElement);

    // 1000148, 1000041, 1000040.
    PALVEX_CSG_KIND(RkCtxElement, RkStep);
    // Slot 22: the held item when it is a representation item, else null.
    virtual void GetItem(RkgCountedPtr<RkRepresentationItem>& out) const = 0;

    // The step content.
    std::uint32_t SerializeData(RkSerialization& stream);
};

class PALVEX_API RkCtxElementEdge : public RkCtxElement {
public:
    PALVEX_CSG_COPYABLE(RkCtxElementEdge);

    // 1000131, then the context element chain.
    PALVEX_CSG_KIND(RkCtxElementEdge, RkCtxElement);
    // The step preparation, then the curve's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The step content, then the curve after a presence flag (a curve item
    // once read).
    PALVEX_CSG_STREAM();
    // The curve.
    void GetItem(RkgCountedPtr<RkRepresentationItem>& out) const override;

    RkgCountedPtr<RkRepresentationItem> Curve;
};

class PALVEX_API RkCtxElementFace : public RkCtxElement {
public:
    PALVEX_CSG_COPYABLE(RkCtxElementFace);

    // 1000132, then the context element chain.
    PALVEX_CSG_KIND(RkCtxElementFace, RkCtxElement);
    // The step preparation, then the face's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The step content, Flag, then the face after a presence flag (a B-rep
    // model once read).
    PALVEX_CSG_STREAM();
    // The face.
    void GetItem(RkgCountedPtr<RkRepresentationItem>& out) const override;

    RkgCountedPtr<RkRepresentationItem> Face;
    // Stored and streamed, not interpreted.
    std::uint8_t Flag = 1;
};

class PALVEX_API RkCtxElementVariable : public RkCtxElement {
public:
    PALVEX_CSG_COPYABLE(RkCtxElementVariable);

    // 1000133, then the context element chain.
    PALVEX_CSG_KIND(RkCtxElementVariable, RkCtxElement);
    // The step content, then the three values.
    PALVEX_CSG_STREAM();
    // Null: a variable holds no item.
    void GetItem(RkgCountedPtr<RkRepresentationItem>& out) const override;

    // Stored and streamed, not interpreted.
    double Values[3] = {0.0, 0.0, 0.0};
};

// The elements with context lists.
class PALVEX_API RkElement : public RkStep {
public:
    // Copy: the step part; the context elements shared.
    PALVEX_CSG_COPYABLE(RkElement);

    // 1000149, 1000041, 1000040.
    PALVEX_CSG_KIND(RkElement, RkStep);
    // The step preparation, then every present context element's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The step content, then a count and per context element a presence
    // flag and its record.
    PALVEX_CSG_STREAM();
    // Slot 22: 0 here and for thickness and hollow elements; Option for
    // fillet and chamfer elements.
    virtual std::uint32_t GetOption() const;

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkCtxElement>> ContextElements;
};

class PALVEX_API RkFilletElement : public RkElement {
public:
    PALVEX_CSG_COPYABLE(RkFilletElement);

    // 1000150, then the element chain.
    PALVEX_CSG_KIND(RkFilletElement, RkElement);
    // The element content, FilletMode, Value, then Option.
    PALVEX_CSG_STREAM();
    std::uint32_t GetOption() const override;

    // Stored and streamed, not interpreted.
    std::uint32_t FilletMode = 1;
    std::uint32_t Option = 1;
    double Value = 0.0;
};

class PALVEX_API RkChamferElement : public RkElement {
public:
    PALVEX_CSG_COPYABLE(RkChamferElement);

    // 1000151, then the element chain.
    PALVEX_CSG_KIND(RkChamferElement, RkElement);
    // The element content, ChamferType, Option, Value1, then Value2.
    PALVEX_CSG_STREAM();
    std::uint32_t GetOption() const override;

    // 0: two distances; any other value: a distance and an angle.
    std::uint32_t ChamferType = 0;
    std::uint32_t Option = 1;
    double Value1 = 0.0;
    double Value2 = 0.0;
};

class PALVEX_API RkThicknessElement : public RkElement {
public:
    PALVEX_CSG_COPYABLE(RkThicknessElement);

    // 1000152, then the element chain.
    PALVEX_CSG_KIND(RkThicknessElement, RkElement);
    // The element content, then Thickness.
    PALVEX_CSG_STREAM();

    double Thickness = 0.0;
};

class PALVEX_API RkHollowElement : public RkElement {
public:
    PALVEX_CSG_COPYABLE(RkHollowElement);

    // 1000153, then the element chain.
    PALVEX_CSG_KIND(RkHollowElement, RkElement);
    // The element content, Offset1, then Offset2.
    PALVEX_CSG_STREAM();

    double Offset1 = 0.0;
    double Offset2 = 0.0;
};

// A draft surface: faces (surface B-rep models) and a select node.
class PALVEX_API RkDraftSurface : public RkStep {
public:
    PALVEX_CSG_COPYABLE(RkDraftSurface);

    // 1000146, 1000041, 1000040.
    PALVEX_CSG_KIND(RkDraftSurface, RkStep);
    // The step preparation, then the present faces' and the select node's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The step content, a count and per face a presence flag and its record,
    // then the select node after a presence flag. A read keeps a face entry
    // that is no B-rep model as null and goes on.
    PALVEX_CSG_STREAM();

    RkgArray<RkgCountedPtr<RkBrepModel>> Faces;
    RkgCountedPtr<RkCsgSelect> Select;
};

class PALVEX_API RkDraftElement : public RkStep {
public:
    PALVEX_CSG_COPYABLE(RkDraftElement);

    // 1000147, 1000041, 1000040.
    PALVEX_CSG_KIND(RkDraftElement, RkStep);
    // The step preparation, then the present neutral elements', the parting
    // element's and the draft surfaces'.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The step content, the two transform flags, Angle, Direction, the
    // neutral elements (a count, then per entry a presence flag and the
    // item), the parting element after a presence flag, then the draft
    // surfaces likewise. Without draft surfaces the write also prints
    // "DRAFT_SURF ARRAY SIZE = 0" through the library's print routine.
    PALVEX_CSG_STREAM();
    // Slot 22: with TransformNeutral each neutral element, with
    // TransformParting the parting element, gets a coordinate system holding
    // a copy of t; null entries are skipped. Angle, direction and draft
    // surfaces stay.
    virtual void ApplyTransformation(const RkCartesianTransformation3d& transformation);

    double Angle = 0.0;
    // Stored and streamed, not interpreted.
    Point3 Direction;
    RkgArray<RkgCountedPtr<RkRepresentationItem>> NeutralElements;
    RkgCountedPtr<RkRepresentationItem> PartingElement;
    RkgArray<RkgCountedPtr<RkDraftSurface>> DraftSurfaces;
    std::uint8_t TransformNeutral = 1;
    std::uint8_t TransformParting = 1;
};
