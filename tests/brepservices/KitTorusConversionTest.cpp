// Tori converted to B-splines with UV curves made by the toolkit's march.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/models/RkConversionParameters.h"
#include "geometry/RkBrepModel.h"
#include "support/BrepModelKitBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace rkeval {
namespace {

using namespace palvex::test;

using KitTorusConversionTest = KitSession;

// One torus of radii 1.5 and 0.5 about the vertical axis through
// (x, 0, 0), as the model-conversion fixtures make it.
ModelPtr TorusAt(double x, SolidFixture& fixture) {
    BrepPtr data(new RkBrepData);
    data->AddConnex(Connex({TorusSolid(Point3(x, 0, 0), 1.5, 0.5, fixture.faces)}));
    EXPECT_EQ(data->SetTopoContext(fixture.context), 0);
    MarkFirstLoopsOuter(*data);
    fixture.data = data;
    return ModelOf(fixture);
}

// Every coedge's UV curve runs along its edge: the surface point at each of
// nine parameters is the edge's curve point at the same share of the
// interval (from the other end when the UV curve runs against the edge), and
// each loop closes in UV. A foot taken on the far side of the tube lies on
// the same circle, so a test of the images alone would miss it.
void ExpectUVCurvesAlongTheirEdges(const RkFace& face, double tolerance) {
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop& loop = *face.Loops().data[l];
        // The torus closes in both directions: its loops may cross a seam
        // by a whole period.
        Box2 domain;
        face.Surface()->GetDomain(domain);
        const double periodU = domain.max.x - domain.min.x, periodV = domain.max.y - domain.min.y;
        std::uint8_t closed = 0;
        ASSERT_EQ(loop.CheckUVClosure(closed, &periodU, &periodV, nullptr, nullptr, nullptr), 0) << "loop " << l;
        EXPECT_EQ(closed, 1) << "loop " << l;
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            SCOPED_TRACE(testing::Message() << "loop " << l << " coedge " << k);
            const RkCoEdge& coedge = *loop.CoEdges().data[k];
            const RkgCurve* const uv = coedge.CurveUV().GetPointer();
            const RkgCountedPtr<RkgCurve> curve = coedge.Curve3d();
            ASSERT_NE(uv, nullptr);
            ASSERT_NE(curve.GetPointer(), nullptr);
            ASSERT_NE(coedge.GetOrientationUV(), 2);
            ASSERT_NE(coedge.GetOrientationWithLoop(), 2);
            const Interval along = uv->GetInterval();
            Interval edge;
            coedge.Edge()->GetInterval(edge);
            for (int j = 0; j <= 8; ++j) {
                // The UV curve follows the coedge, which follows the edge
                // or runs against it.
                const bool withEdge = coedge.GetOrientationUV() == coedge.GetOrientationWithLoop();
                const double share = withEdge ? j / 8.0 : 1.0 - j / 8.0;
                Point3 q, onSurface, onEdge;
                ASSERT_EQ(uv->EvaluatePoint(along.min + (along.max - along.min) * j / 8.0, nullptr, 0, q), 0);
                ASSERT_EQ(face.Surface()->Evaluate(Point2(q.x, q.y), 0, nullptr, 0, &onSurface), 0);
                ASSERT_EQ(curve->EvaluatePoint(edge.min + (edge.max - edge.min) * share, nullptr, 0, onEdge), 0);
                EXPECT_LE(std::hypot(onSurface.x - onEdge.x, onSurface.y - onEdge.y, onSurface.z - onEdge.z),
                          tolerance)
                    << "sample " << j << " at UV " << q.x << ", " << q.y;
            }
        }
    }
}

// The B-spline torus's seam circles meet at the corner of its UV domain; at
// some centres rounding there once sent the march of the tube circle to the
// point across the tube, whose seam crossing then left it stuck at the
// corner (status 16 from the UV pass). Centres 629, 644 and 46457 were
// such; their neighbours and far centres are the same case. At every centre the seam uses' UV
// curves must also keep to their seam up to the corner: a whole period
// between the ends of two uses is a seam crossing, not a gap to close.
// With behaviour 2 (UV curves missing) the UV pass also has the kit split
// the closed face, at its seams alone.
TEST_F(KitTorusConversionTest, ToriConvertWithUVCurvesAlongTheirEdgesWhereverTheyStand) {
    for (const double x : {0.0, 8.0, 629.0, 640.0, 643.0, 644.0, 645.0, 650.0, 5000.0, 46457.0, 1e5}) {
        for (const std::uint8_t behaviour : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "centre " << x << ", behaviour " << int(behaviour));
            SolidFixture fixture;
            fixture.context->SetBehaviour(behaviour);
            const ModelPtr model = TorusAt(x, fixture);
            RkConversionParameters parameters;
            parameters.tolerance = 1e-3;
            parameters.createUVCurves = 1;
            parameters.computeUVCurves = 1;
            parameters.forceParametrisation = 1;
            RkBrepModel* made = nullptr;
            const std::uint32_t status = model->CreateConverted(parameters, made);
            const ModelPtr converted(made);
            ASSERT_EQ(status, 0u);
            ASSERT_NE(made, nullptr);
            ASSERT_TRUE(converted->HasUVCurves());
            RkgArray<RkFace*> faces;
            ASSERT_EQ(converted->GetBrepData()->GetFaces(faces, nullptr), 0);
            ASSERT_EQ(faces.size, 1u);
            EXPECT_EQ(faces.data[0]->Surface()->GetType(), 15002u);
            ExpectUVCurvesAlongTheirEdges(*faces.data[0], 1e-3);
        }
    }
}

}  // namespace
}  // namespace rkeval
