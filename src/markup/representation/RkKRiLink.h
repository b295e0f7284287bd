#pragma once
// The representation of every markup that can carry leaders (notes, tables,
// graphics, leaders with arrows, dimensions, symbols): the markup base with
// a link part holding the leaders as point lists, the plane point list, arrow
// and end flag of the reference and roughness layouts, and the reading step
// that turns the markup's leaders into the lists.

#include <cstdint>

#include "base/AlignedPoint2Array.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiMarkup.h"
#include "markup/representation/leaders/RkKLinkRiGi.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkDimLineSymbol;
class RkKGraphicState;
class RkMarkup;
class RkMarkupTessData;
class RkMarkupTessParam;

class PALVEX_API RkKRiLink : public RkKRiMarkup {
public:
    // Bit value 64 of the flag word set, the link part's owner this object.
    RkKRiLink() noexcept;
    // The link part copied deeply (own points, shared terminators), the
    // arrow shared.
    RkKRiLink(const RkKRiLink& other);
    // The markup part, the point list, the arrow (shared) and the end flag;
    // bit value 64 set. The link part and its owner stay as they were.
    RkKRiLink& operator=(const RkKRiLink& other);
    ~RkKRiLink() override;

    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    bool ReservedSlot20() const override { return false; }
    void CopyPlacementFrom(const RkKRiMarkup& other) override { RkKRiMarkup::CopyPlacementFrom(other); }

    // Slot 43: a new leader list; its index.
    virtual std::int32_t AddLeader(const Point3& first, std::int32_t firstArrowKind, std::int32_t secondArrowKind);
    // Slot 44: nothing here.
    virtual void SetAnchor2d(const Point2& point);
    // Slot 45: appends to list i (nothing beyond the lists); 0.
    virtual std::int32_t AddLeaderPoint(std::int32_t i, const Point3& point, const RkMarkupTessParam* parameters);
    // Slot 46: nothing here; notes keep the point.
    virtual void SetPositionPoint(const Point3& point, std::uint8_t flag);
    // Slot 47: the anchor-only flag of list i (raises outside the lists).
    virtual bool SetLeaderAnchorOnly(std::int32_t i, std::uint8_t on);
    // Slot 48: nothing here; every concrete kind draws itself.
    virtual void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state);
    virtual bool ReservedSlot49() const { return false; }
    // Slot 50: nothing here; notes copy the kept point into their layout.
    virtual void ApplyPositionPoint();
    // Slot 51: the out point is left as it was here.
    virtual void GetPositionPoint(Point3& out) const;
    // Slot 52: 0 here.
    virtual std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters);

    // The markup's leaders as lists, far end first; list k belongs to markup
    // leader k, a leader without positions (or a null one) getting an empty
    // list that is never drawn. The placement from the first leader with
    // positions, else from the position, else from the view. Always 0.
    std::int32_t BuildLeadersFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters);

    // The decimals a step of `value` prints with ("%lf", first "1" minus one,
    // at least 0).
    static std::int32_t GetDecimalCount(double value);

    RkKLinkRiGi& LinkPart() noexcept { return link; }
    const RkKLinkRiGi& LinkPart() const noexcept { return link; }

    // The plane points, arrow and end flag of the reference and roughness
    // layouts.
    AlignedPoint2Array LinkPoints;
    RkgCountedPtr<RkKRiArrow> LinkArrow;
    std::uint8_t LinkEndFlag = 1;

private:
    RkKLinkRiGi link;
};

// Leader symbol codes of the markup model to arrow kinds; -1 for no arrow.
PALVEX_API std::int32_t ConvertLeaderSymbolToArrowKind(std::int32_t code) noexcept;
// Dimension line symbol kinds 1 to 14 to arrow kinds; -1 for null and others.
PALVEX_API std::int32_t ConvertDimensionSymbolToArrowKind(const RkgCountedPtr<RkDimLineSymbol>& symbol) noexcept;
