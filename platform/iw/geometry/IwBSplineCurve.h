#pragma once
// The toolkit's B-spline curve: degree, poles, optional weights, and the
// knots as distinct values with multiplicities. The adapters keep one without
// control data; then every control-data reader answers 1001.

#include <cstdint>

#include "iw/geometry/IwCurve.h"
#include "rkgeom/core/RkgDefs.h"

struct PALVEX_API IwBSplineCurveDefinition {
    std::uint32_t degree = 0;
    IwTA<IwVector3d> poles;
    // Empty for a non-rational curve; else one positive weight per pole.
    IwTA<double> weights;
    // Strictly increasing; each multiplicity from 1 to degree + 1, their sum
    // the pole count + degree + 1.
    IwTA<double> knots;
    IwTA<std::uint32_t> multiplicities;
    // What the construction was told the curve is, read back as given.
    std::uint32_t form = 5;
};

class PALVEX_API IwBSplineCurve : public IwCurve {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::BSplineCurve;

    // 1007 and no curve for data that contradicts itself: a degree of 0,
    // knots not increasing, a multiplicity outside 1..degree + 1, counts that
    // disagree, weights not positive, any value not finite.
    static std::uint32_t CreateFromKnots(IwContext* context, std::uint32_t dimension,
                                         const IwBSplineCurveDefinition& definition, IwBSplineCurve*& curve);
    // The toolkit's argument form of the same construction. form (0 to 5; 5
    // a curve of no special shape) is recorded. With flag 1 the poles are
    // points and the weights stand beside them; with flag 0 a rational
    // curve's poles come multiplied by their weights (x·w, y·w, z·w) and are
    // divided here. No weights, or an empty array, make it non-rational.
    // 1007 and no curve for another form or flag, and for the data above.
    static constexpr std::uint32_t kMaxForm = 5;
    static std::uint32_t CreateFromKnots(IwContext* context, std::uint32_t dimension, std::uint32_t degree,
                                         const IwTA<IwVector3d>& poles, std::uint32_t form,
                                         const IwTA<std::uint32_t>& multiplicities, const IwTA<double>& knots,
                                         std::uint32_t flag, const IwTA<double>* weights, IwBSplineCurve*& curve);
    // The same checks; 1007 leaves the curve as it was.
    static std::uint32_t Validate(std::uint32_t dimension, const IwBSplineCurveDefinition& definition);

    ~IwBSplineCurve() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    std::uint32_t GetDegree() const override;
    bool IsRational() const override;

    bool HasControlData() const noexcept { return hasControlData; }
    // Readers of the control data: 1001 without it.
    std::uint32_t GetDefinition(IwBSplineCurveDefinition& definition) const;
    std::uint32_t GetControlPoints(IwTA<IwVector3d>& poles) const;
    // The number of poles; 0 without control data.
    virtual std::uint32_t GetControlPointCount() const;
    // Makes the control data again from what the curve is defined by; a
    // plain B-spline has nothing to rebuild, one without data answers 1001.
    virtual std::uint32_t RebuildBSpline();
    // Replaces the control data, bracketed by notices 3 and 4; the
    // parametrisation goes back to the own one.
    virtual std::uint32_t SetDefinition(const IwBSplineCurveDefinition& definition);

protected:
    // Without control data, as the adapters keep the curve.
    explicit IwBSplineCurve(std::uint32_t dimension) noexcept;
    IwBSplineCurve(std::uint32_t dimension, const IwBSplineCurveDefinition& definition);
    std::uint32_t EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const override;
    IwExtent1d GetOwnInterval() const override;
    IwCurve* MakeCopy(IwContext* into) const override;
    std::uint32_t TransformOwn(const IwAffine3d& map) override;
    std::uint32_t GetOwnBreaks(IwTA<double>& breaks) const override;
    void Store(const IwBSplineCurveDefinition& definition);
    // Back to the state without control data.
    void ReleaseControlData() noexcept;

private:
    bool hasControlData = false;
    IwBSplineCurveDefinition data;
    // The knots with their repetitions.
    IwTA<double> flatKnots;
};
