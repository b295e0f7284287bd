// The geometry of a stream below 6300: the topology item tables of its
// globals carry each context's B-rep data with the surfaces and curves they
// stand on. Written through the legacy output, as old-form streams are, and
// read with an old-format deserialization.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "model/RkModelFile.h"
#include "rkgeom/RkgGeometryStreamTestSupport.h"
#include "rkgeom/RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgWindingCurve.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkTopoItemTable.h"
#include "streaming/TopoContextTables.h"
#include "support/TopologyBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"

namespace {

using palvex::test::CurvePtr;
using palvex::test::SurfacePtr;

// One below the 6300 boundary. The write and read contexts are both built with it, so the two
// sides agree on the old form.
constexpr std::uint32_t kOldVersion = 6299;
// Written straight after the tables in the first test. Reading it back intact shows that the
// reader stopped on the bit where the writer did.
constexpr std::uint32_t kSentinel = 0xBEEF;

// Order and count matter: face k stands on surface k, the body names five faces by index, and the
// list is one longer than Curves(), so the fillet surface ends up on the face without a boundary.
std::vector<SurfacePtr> Surfaces() {
    std::vector<SurfacePtr> out;
    out.push_back(palvex::test::Plane(2.0));
    // One handle serves the makers in turn; push_back stores a copy before the next call replaces
    // it.
    SurfacePtr s;
    EXPECT_EQ(MakeCylinder(rkgtest::TiltedFrame(), 1.5, s), 0);
    out.push_back(s);
    EXPECT_EQ(MakeSphere(rkgtest::TiltedFrame(), 2.0, s), 0);
    out.push_back(s);
    EXPECT_EQ(MakeTorus(rkgtest::TiltedFrame(), 3.0, 1.0, s), 0);
    out.push_back(s);
    EXPECT_EQ(MakeFilletSurface(FilletSections(3), s), 0);
    out.push_back(s);
    return out;
}

std::vector<CurvePtr> Curves() {
    std::vector<CurvePtr> out;
    out.push_back(palvex::test::Line3d(1.0));
    out.push_back(rkgtest::Circle(rkgtest::TiltedFrame(), 2.0));
    // Four poles of degree 3 need 4 + 3 + 1 = 8 knots, which the two knots of multiplicity 4 give.
    // The unequal weights make the curve rational, so lost weights would move the samples.
    out.push_back(rkgtest::BSpline({Point3(0, 0, 0), Point3(1, 2, 0), Point3(3, 2, 1), Point3(4, 0, 1)}, {1, 0.5, 2, 1},
                                   {0, 1}, {4, 4}, 3));
    CurvePtr helix;
    EXPECT_EQ(MakeWindingCurve(Point3(1, 2, 3), Point3(0, 0, 1), Point3(3, 2, 3), 0.5, 2.0, 1, 3.0, helix), 0);
    out.push_back(helix);
    return out;
}

// Nine points across a domain.
std::vector<Point3> Samples(const RkgSurface& s) {
    std::vector<Point3> out;
    const Box2 d = s.GetDomain();
    for (int k = 0; k < 9; ++k) {
        // Midpoints of nine equal parts: k = 0 gives 0.056, k = 4 gives 0.5 and k = 8 gives 0.944,
        // so the ends of the domain are not evaluated.
        const double f = (k + 0.5) / 9.0;
        // The second parameter falls while the first rises, so exchanged parameters do not land on
        // the same samples.
        out.push_back(rkgtest::At(s, d.min.x + (d.max.x - d.min.x) * f, d.min.y + (d.max.y - d.min.y) * (1.0 - f)));
    }
    return out;
}

std::vector<Point3> Samples(const RkgCurve& c) {
    std::vector<Point3> out;
    const Interval r = c.GetInterval();
    for (int k = 0; k < 9; ++k) {
        out.push_back(rkgtest::At(c, r.min + (r.max - r.min) * (k + 0.5) / 9.0));
    }
    return out;
}

// T picks the Samples overload. Each side is sampled over its own domain, so a domain that reads
// back different can show up as moved points too.
template <class T>
void ExpectSameGeometry(const T& read, const T& written) {
    EXPECT_EQ(read.GetType(), written.GetType());
    const std::vector<Point3> p = Samples(read);
    const std::vector<Point3> q = Samples(written);
    // Both overloads return nine points, so the size of p bounds q as well.
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Frames normalise again on reading.
        EXPECT_TRUE(rkgtest::Near(p[i], q[i], 1e-13 * rkgtest::Size(q[i]))) << "sample " << i;
    }
}

}  // namespace

TEST(LegacyStreamGeometry, BrepSurfacesAndEdgeCurvesOfAStreamBelow6300ReadBack) {
    const std::vector<SurfacePtr> surfaces = Surfaces();
    const std::vector<CurvePtr> curves = Curves();
    // Face k on surface k, bounded by one coedge on curve k (the last face
    // by none).
    const palvex::test::ContextPtr context(new RkTopoContext);
    std::vector<palvex::test::FacePtr> faces;
    for (std::size_t k = 0; k < surfaces.size(); ++k) {
        if (k < curves.size()) {
            // The edge spans the curve's whole interval. The curves need not lie on their surfaces
            // (the circle of radius 2 goes with the cylinder of radius 1.5), since the test
            // compares geometry and not a valid solid.
            const palvex::test::EdgePtr edge(new RkEdge(curves[k].GetPointer(), curves[k]->GetInterval()));
            faces.push_back(palvex::test::Face(surfaces[k].GetPointer(),
                                               {palvex::test::Loop({palvex::test::CoEdge(edge)})}));
        } else {
            faces.push_back(palvex::test::Face(surfaces[k].GetPointer()));
        }
    }
    // The faces are listed by hand, so a surface added to Surfaces() must be added here too, or
    // the face count check below fails.
    const palvex::test::BrepPtr body =
        palvex::test::Brep(context, {palvex::test::Connex({palvex::test::Shell({faces[0], faces[1], faces[2],
                                                                                 faces[3], faces[4]},
                                                                                0)})});

    RkSerializationWriteContext writeContext(kOldVersion);
    double unit = 1.0;
    // The body has to be registered before the list is written, because the writer is handed
    // nothing but these context tables.
    writeContext.TopoContexts().Register(body.Get(), 1, &unit, nullptr);
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    RkSerialization stream;
    RkgLegacyOutput legacy(stream, &sink);
    stream.SetWriteContext(&writeContext);
    WriteTopoItemTableList(writeContext.TopoContexts(), stream);
    stream.WriteUnsignedInteger(kSentinel);
    ASSERT_EQ(stream.GetStatus(), 0u);
    // The section is ended and the legacy output flushed before the reader is given the bytes.
    ASSERT_EQ(stream.EndSection(), 0u);
    ASSERT_TRUE(legacy.Flush());

    RkDeserializationContext readContext(kOldVersion);
    RkDeserialization reader(bytes.data, bytes.size, 1);
    reader.SetReadContext(&readContext);
    ASSERT_NE(reader.GetInput(), nullptr);
    // Guards the test itself: a reader that took the current format would not exercise the old
    // form.
    EXPECT_FALSE(reader.GetInput()->IsCurrentFormat());
    // Success is 1 here, while the geometry makers and GetCoEdges return 0 for it.
    ASSERT_EQ(ReadTopoItemTableList(readContext.TopoContexts(), reader), 1);
    std::uint32_t tail = 0;
    EXPECT_EQ(reader.ReadUnsignedInteger(tail), 1u);
    EXPECT_EQ(tail, kSentinel);
    EXPECT_EQ(reader.GetStatus(), 0u);

    RkTopoItemTable* const table = readContext.TopoContexts().GetTable(0);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->CountItems(), 1u);
    // The cast relies on the type asked of the table, so the two must change together.
    auto* const read = static_cast<RkBrepData*>(table->ItemAt(kRkBrepDataType, 0));
    ASSERT_NE(read, nullptr);
    // Fatal on a mismatch, because the loop below indexes the faces by the number of surfaces.
    ASSERT_EQ(read->FaceCount(), surfaces.size());
    for (std::uint32_t k = 0; k < surfaces.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "face " << k);
        const RkFace* const face = read->GetFace(k);
        ASSERT_NE(face, nullptr);
        ASSERT_TRUE(face->Surface());
        ExpectSameGeometry(*face->Surface(), *surfaces[k]);
        RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
        ASSERT_EQ(face->GetCoEdges(coedges), 0);
        // Mirrors the loop that built the faces: 0 to 3 have one coedge each, and face 4 must come
        // back with an empty list and not an error.
        if (k < curves.size()) {
            ASSERT_EQ(coedges.size, 1u);
            const RkgCountedPtr<RkgCurve> curve = coedges.data[0]->Curve3d();
            ASSERT_TRUE(curve);
            ExpectSameGeometry(*curve, *curves[k]);
        } else {
            EXPECT_EQ(coedges.size, 0u);
        }
    }
}

TEST(LegacyStreamGeometry, AModelFileStreamBelow6300FailsWithAStatusNotAModel) {
    // The model-file stream of the old form is the native one, which has no
    // reader: the read fails visibly instead of giving an empty model.
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    RkSerialization stream;
    RkgLegacyOutput legacy(stream, &sink);
    RkSerializationWriteContext writeContext(kOldVersion);
    stream.SetWriteContext(&writeContext);
    // Eight values, 0xBEEF to 0xBEF6, give the reader a stream with content, so the failure is not
    // that of an empty buffer.
    for (std::uint32_t k = 0; k < 8; ++k) {
        stream.WriteUnsignedInteger(kSentinel + k);
    }
    ASSERT_EQ(stream.EndSection(), 0u);
    ASSERT_TRUE(legacy.Flush());

    RkDeserializationContext readContext(kOldVersion);
    RkDeserialization reader(bytes.data, bytes.size, 1);
    reader.SetReadContext(&readContext);
    const RkgCountedPtr<RkModelFile> model(new RkModelFile());
    // The two checks run in opposite senses: a result of 0 is failure, while a status of 0 would
    // mean no error.
    EXPECT_EQ(model->Deserialize(reader), 0u);
    EXPECT_NE(reader.GetStatus(), 0u);
}
