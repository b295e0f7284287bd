#pragma once
// A representation item placing one exact curve of the model, held through a
// one-edge wire body of the topology.
// Members on other floors (see docs/layout.md): RkCurve in legacy/extraction, meshgeometry, serialization/items;
//   RkOldPolyLine in legacy/extraction, meshgeometry.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "topology/RkWireBody.h"

class RkgAxis2Placement;
class RkTopoContext;

// The wire body gives the curve a topological context (unit scale,
// granularity, swap and copy machinery); its one wire edge holds the RKGEOM
// curve and an optional trimming interval. A body the item copied records
// the item as its owner; one made by the constructor or by SetCurve records
// none. Replacing the curve keeps the body (context, scale, owner) and
// starts the new edge untrimmed.
class PALVEX_API RkCurve : public RkRepresentationItem {
public:
    RkCurve() noexcept = default;
    // Null builds an empty item. Else a body made in the context (or a new
    // one of behaviour 0) holding a new untrimmed edge over the curve.
    explicit RkCurve(RkgCurve* curve, RkTopoContext* context = nullptr);
    // The item part; the body copied (its owner this copy); no tessellation.
    RkCurve(const RkCurve& other);
    RkCurve& operator=(const RkCurve&) = delete;
    // Clears the body's owner when it still names this item.
    ~RkCurve() override;
    // Out null first; 200 for a null curve. An interval, when given, is
    // applied to the new edge and its refusal answered (no item). 0 with the
    // item handed out at count 0.
    static std::uint32_t CreateFromCurve(RkgCurve* curve, const Interval* interval, RkTopoContext* context,
                                         RkCurve*& out);
    // Forwards to the Curve writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000052, then the item chain.
    RKG_KIND(RkRepresentationItem);
    // 233.
    std::uint32_t GetPRCType() const override;
    // 233, then the content.
    void WritePRC(RkSerialization& stream) override;
    // After the code; in linked mode a class other than RkCurve written in
    // the extension block stays on the curve under key 110.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The item base content, Boolean has body and the body's place in the
    // geometry section (a body the section does not hold fails the write),
    // then the user data: the kept bits, or the class type id.
    void WriteContent(RkSerialization& stream);
    // Own format: the class's type id, then SerializeContent.
    void Serialize(RkSerialization& stream) override;
    // The item base content, Boolean has-geometry, then the geometry: the
    // compressed flag where the version (from 6174) or the B-rep compression
    // option puts one, and the compressed or the plain RKGEOM form. 1.
    std::uint32_t SerializeContent(RkSerialization& stream);
    // The item preparation; the line style of the geometry's base data.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The item preparation, then the wire body's: it enters its context's
    // table, so that the geometry section holds it and the item refers to it.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The content; a legacy polyline read compressed gets its polyline back.
    // 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // True without a body, else the body's own test.
    bool IsEmpty() const override;
    // Both through the copy constructor.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;

    // Only a wire tessellation (kind 1000229) is stored: 0; any other kind is
    // refused with 200 and nothing changes; null removes.
    std::uint32_t SetBaseTessData(RkBaseTessData* tessellation) override;
    // Always 0.
    std::uint32_t RemoveBaseTessData() override;
    RkBaseTessData* BaseTessData() const override;
    // Appends the wire body (not its curve) when there is one. 0.
    std::uint32_t CollectGeometries(RkgArray<RkgCountedObjectWithType*>& geometries) override;
    // Output emptied. Mode 1 and 3: a curve that needs converting gives its
    // end points and its converted curve first; then centre and plane of
    // circles, ellipses and parabolas, focus, centre and plane of
    // hyperbolas, a curve per piece of composites and per segment of
    // polylines. Mode 2, no curve or no context: 0 with nothing. Defined
    // with the legacy extraction.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    // The curve's box over the edge's interval, times the context's scale
    // (each axis ordered again under a negative one); the flag is not used.
    // 0; 200 without body, edge or curve; else the curve's own failure.
    // No cache: every call evaluates the curve (RkCurveBox.cpp).
    std::uint32_t ComputeBoundingBox(double box[6], std::uint8_t flag) override;
    // The curve's polylines as a new RkWireframeTessData in the result
    // pointer of the parameters (Auxiliary), in the item's own frame times
    // the context's scale. A chord height of exactly 0 is derived from the
    // item's box (diagonal / ratio / context scale) and stored back with the
    // box. Composites give one polyline per sub-curve, in order along the
    // composite; a composite with no sub-curve over the interval answers 0
    // with no result. -1 (parameters untouched) without curve or context or
    // with a ratio <= 0 where one is needed; -1 when no point results; a
    // failing box's status. Defined with the curve samplers.
    std::uint32_t GetTessellation(RkGraphicParameters& parameters) override;
    // The curve's polygonal form for a product tessellation, by the record's
    // output mode (IntOption2): 0 a new RkStoredWCalcTessData, appended to
    // the results and kept as the stored tessellation; 1 the wireframe handed
    // to the item tessellation hook; 2 the PRC wire tessellation (the
    // graphics operation). Without force a kept stored tessellation is
    // appended again (converted and let go of in mode 2, unless the
    // conversion fails), and a kept PRC wire tessellation makes nothing. A
    // read mode of 2 or more then drops the body's wire edge, except after a
    // failed tessellation. The tessellation's failure status (never in mode
    // 2), else 0. Defined with the curve samplers' callers
    // (RkCurvePolyItem.cpp).
    std::uint32_t MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                               std::uint8_t* unused) override;
    // The PRC wire tessellation: nothing when one is held (0); else the
    // stored tessellation converted with the request's
    // KeepStoredTessellation, its failure answered and nothing kept; else
    // the curve tessellated with the request (its results and auxiliary
    // replaced, option bit 1 set), its failure answered.
    std::uint32_t ComputeGraphics(RkGraphicsRequest& request) override;

    // Null lets the body go (0); the held curve changes nothing (0). Else a
    // new untrimmed edge over the curve goes into the body, made without
    // context when there is none; a failing creation or setter answers.
    virtual std::uint32_t SetCurve(RkgCurve* curve);
    // Null without body or edge.
    virtual RkgCurve* GetCurve() const;
    // The context's scale; 1.0 without body.
    virtual double CurrentScale() const;
    // The same scale under the name the curve writers use.
    double GetScale() const { return CurrentScale(); }
    // The body's scale setter and its status; 200 without body.
    virtual std::uint32_t SetScale(double scale);

    // The holder itself, so that callers can read or replace the body.
    RkgCountedPtr<RkSingleWireBody>* SingleWireBody() noexcept { return &wireBody; }
    const RkgCountedPtr<RkSingleWireBody>* SingleWireBody() const noexcept { return &wireBody; }
    // The same holder under the name the body-reference resolution uses.
    RkgCountedPtr<RkSingleWireBody>* UnderlyingCurve() noexcept { return &wireBody; }

    bool IsComposite() const;
    bool IsPolyline() const;
    // A wire edge whose interval is set.
    bool IsTrimmed() const;
    // The edge's effective interval; the empty one without body or edge.
    Interval& GetTrimInterval(Interval& out) const;

    // The body trimmed to its interval; 200 without body.
    std::uint32_t Shrink();
    // The factor times the current scale: nothing (0) when that is 1 within
    // 1e-12, else the body scaled by it. 200 without body.
    std::uint32_t Scale(double factor);
    // The body moved by the placement and scaled; 200 without body.
    std::uint32_t Transform(const RkgAxis2Placement& placement, double scale);
    using RkRepresentationItem::Transform;
    // On the body's context when there is one.
    void SetNoSwapFlag(std::uint8_t flag);

private:
    const RkWireEdge* HeldWireEdge() const;

    RkgCountedPtr<RkSingleWireBody> wireBody;
    RkgCountedPtr<RkBaseTessData> baseTessellation;
};

// The legacy curve items keep their own type ids for the native format and
// behave as RkCurve otherwise.
class PALVEX_API RkOldPolyLine : public RkCurve {
public:
    RkOldPolyLine() noexcept = default;
    explicit RkOldPolyLine(RkgCurve* curve) : RkCurve(curve) {}
    RkOldPolyLine(const RkOldPolyLine& other) = default;
    ~RkOldPolyLine() override;

    // 1000063, then the curve chain.
    RKG_KIND(RkCurve);
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;

    // Emptied, then the points of the curve when it is a polyline.
    void GetPoints(RkgArray<Point3>& points) const;
    // Mode 2: 0 with the output emptied; else the curve's extraction.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;
    // As the curve's, but without stored tessellation the polyline's own
    // points become the PRC wire tessellation as floats, one run, exactly 3n
    // floats reserved; scale and interval are not applied (request unread).
    // 0, also when the curve is no polyline (nothing made).
    std::uint32_t ComputeGraphics(RkGraphicsRequest& request) override;
};

class PALVEX_API RkOldCompositeCurve : public RkCurve {
public:
    RkOldCompositeCurve() noexcept = default;
    explicit RkOldCompositeCurve(RkgCurve* curve) : RkCurve(curve) {}
    RkOldCompositeCurve(const RkOldCompositeCurve& other) = default;
    ~RkOldCompositeCurve() override;

    // 1000060, then the curve chain.
    RKG_KIND(RkCurve);
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
};

// What the curve tessellation and the extraction read from a curve item:
// the edge's curve, its effective interval and the body's context; defaults
// (null, empty, null) when the item has no edge.
struct PALVEX_API RkCurveParameterization {
    RkCurveParameterization() noexcept = default;
    explicit RkCurveParameterization(const RkCurve& item);

    // The context's scale; 1.0 without context.
    double Scale() const;

    RkgCurve* curve = nullptr;
    Interval interval;
    RkTopoContext* context = nullptr;
};
