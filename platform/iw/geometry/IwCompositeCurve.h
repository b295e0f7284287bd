#pragma once
// A curve made of ordered pieces, each traversed over its own interval; the
// composite's own parameter runs through the pieces one after the other,
// each taking the length of its interval.

#include <cstdint>

#include "iw/geometry/IwCurve.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwCompositeCurve : public IwCurve {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::CompositeCurve;

    // Takes the pieces when it answers 1000 (they are its to destroy); 1007,
    // leaving them to the caller, for no piece, a null one, one of another
    // dimension, or one whose interval is a point.
    static std::uint32_t CreateComposite(IwContext* context, std::uint32_t dimension, const IwTA<IwCurve*>& pieces,
                                         IwCompositeCurve*& curve);
    ~IwCompositeCurve() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    std::uint32_t GetDegree() const override;
    bool IsRational() const override;

    std::uint32_t GetPieceCount() const noexcept { return pieces.GetSize(); }
    const IwCurve* GetPiece(std::uint32_t index) const { return pieces[index]; }

protected:
    std::uint32_t EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const override;
    IwExtent1d GetOwnInterval() const override;
    IwCurve* MakeCopy(IwContext* into) const override;
    std::uint32_t TransformOwn(const IwAffine3d& map) override;
    std::uint32_t GetOwnBreaks(IwTA<double>& breaks) const override;

private:
    IwCompositeCurve(std::uint32_t dimension, const IwTA<IwCurve*>& pieces);
    // The piece holding u and u in that piece's parameter.
    std::uint32_t Locate(double u, bool fromLeft, double& local) const;

    IwTA<IwCurve*> pieces;
    // Where each piece starts in the own parameter; one more for the end.
    IwTA<double> starts;
};
