#pragma once
// The toolkit's B-spline surface: a degree and knots (distinct values with
// multiplicities) per direction, the poles with the u index outer and the v
// index inner (v varies fastest), and optional weights.

#include <cstdint>

#include "iw/geometry/IwSurface.h"
#include "rkgeom/core/RkgDefs.h"

struct PALVEX_API IwBSplineSurfaceDefinition {
    std::uint32_t degreeU = 0, degreeV = 0;
    // Strictly increasing; each multiplicity from 1 to degree + 1, their sum
    // the pole count of the direction + degree + 1.
    IwTA<double> knotsU, knotsV;
    IwTA<std::uint32_t> multiplicitiesU, multiplicitiesV;
    // Pole (i, j) at i · (pole count along v) + j.
    IwTA<IwVector3d> poles;
    // Empty for a non-rational surface; else one positive weight per pole.
    IwTA<double> weights;
    // What the construction was told the surface is, read back as given.
    std::uint32_t form = 9;

    // The pole count along the direction (0 u, 1 v) the knots imply.
    std::uint32_t GetPoleCount(std::uint32_t direction) const noexcept;
};

class PALVEX_API IwBSplineSurface : public IwSurface {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::BSplineSurface;

    // 1007 and no surface for data that contradicts itself: a degree of 0,
    // knots not increasing, a multiplicity outside 1..degree + 1, pole or
    // weight counts that disagree with the knots, weights not positive, any
    // value not finite.
    static std::uint32_t CreateFromKnots(IwContext* context, const IwBSplineSurfaceDefinition& definition,
                                         IwBSplineSurface*& surface);
    // The toolkit's argument form of the same construction. form (0 to 9; 9
    // a surface of no special shape) is recorded. With flag 1 the poles are
    // points and the weights stand beside them; with flag 0 a rational
    // surface's poles come multiplied by their weights and are divided here.
    // No weights, or an empty array, make it non-rational. 1007 and no
    // surface for another form or flag, and for the data above.
    static constexpr std::uint32_t kMaxForm = 9;
    static std::uint32_t CreateFromKnots(IwContext* context, std::uint32_t degreeU, std::uint32_t degreeV,
                                         const IwTA<IwVector3d>& poles, std::uint32_t form,
                                         const IwTA<std::uint32_t>& multiplicitiesU,
                                         const IwTA<std::uint32_t>& multiplicitiesV, const IwTA<double>& knotsU,
                                         const IwTA<double>& knotsV, std::uint32_t flag, const IwTA<double>* weights,
                                         IwBSplineSurface*& surface);
    static std::uint32_t Validate(const IwBSplineSurfaceDefinition& definition);

    ~IwBSplineSurface() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    // True when some weight differs from 1.
    bool IsRational() const override;

    // The surface as a B-spline in toolkit parameters: reversals,
    // reparametrisations and an exchange of u and v show in the knots and
    // the pole order. The whole natural domain; the current domain is
    // GetUVDomain.
    std::uint32_t GetDefinition(IwBSplineSurfaceDefinition& definition) const;
    // Replaces the data (the same checks as construction; 1007 leaves the
    // surface as it was), bracketed by notices 3 and 4; the parametrisation
    // and the domain go back to the new data's own.
    virtual std::uint32_t SetDefinition(const IwBSplineSurfaceDefinition& definition);

protected:
    // For derived classes that hold their data in another form.
    IwBSplineSurface() noexcept = default;
    explicit IwBSplineSurface(const IwBSplineSurfaceDefinition& definition);
    // The data in own parameters.
    virtual std::uint32_t GetOwnDefinition(IwBSplineSurfaceDefinition& definition) const;

    std::uint32_t EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool fromLeftA,
                              bool fromLeftB, IwVector3d* values) const override;
    std::uint32_t EvaluateOwnGrid(const std::vector<double>& as, const std::vector<double>& bs,
                                  IwVector3d* points) const override;
    IwExtent2d GetOwnDomain() const override;
    std::uint32_t GetOwnDegree(std::uint32_t ownDirection) const override;
    std::uint32_t GetOwnBreaks(std::uint32_t ownDirection, IwTA<double>& breaks) const override;
    IwSurface* MakeCopy(IwContext* into) const override;
    std::uint32_t TransformOwn(const IwAffine3d& map) override;

private:
    void Store(const IwBSplineSurfaceDefinition& definition);

    IwBSplineSurfaceDefinition data;
    // The knots with their repetitions, per own direction.
    IwTA<double> flatKnots[2];
};
