// The geometry sections of the PRC fixtures read into real contexts and
// bodies, and written back to the same bytes.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "serialization/PrcFixtureSections.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkTopoContextRecord.h"
#include "serialization/SectionFixtures.h"
#include "support/SerializedBits.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"

namespace {

// Reads the geometry section of each PRC fixture and checks the contexts and bodies it yields. The
// first test takes its expectations from a table, then writes the bodies it read through a new
// write context and compares the result with the inflated section. The second test only reads, for
// the fixture with a compressed body. Reading is sequential: opening, contexts, closing. The
// section code is checked on reading and written again on output, so both sides depend on this one
// value.
constexpr std::uint32_t kGeometrySectionCode = 306;

// One B-rep data body of the fixtures: one connex, one open shell, one face
// of orientation byte 2 without domain, tolerance or loops.
void ExpectOneFaceBody(const RkBody* body, std::uint32_t surfaceKind) {
    // A failed ASSERT leaves only this helper, so the caller goes on to the next body. Here it
    // also guards the static_cast below.
    ASSERT_TRUE(body != nullptr && body->IsOfType(kRkBrepDataType));
    const auto& data = static_cast<const RkBrepData&>(*body);
    EXPECT_EQ(data.BoxState(), 0u);
    ASSERT_EQ(data.Connexes().size, 1u);
    const RkConnex& connex = *data.Connexes().data[0];
    ASSERT_EQ(connex.Shells().size, 1u);
    const RkShell& shell = *connex.Shells().data[0];
    EXPECT_FALSE(shell.IsClosed());
    ASSERT_EQ(shell.Faces().size, 1u);
    EXPECT_EQ(shell.FaceOrientations().data[0], 2u);
    const RkFace& face = *shell.Faces().data[0];
    // A missing domain shows as an inverted range, max below min, and not as a separate flag.
    EXPECT_TRUE(face.StoredUVDomain().max.x < face.StoredUVDomain().min.x);
    EXPECT_EQ(face.GetTolerance(), 0.0);
    EXPECT_EQ(face.Loops().size, 0u);
    // -1 stands for no outer loop, the only answer that fits a face with zero loops.
    EXPECT_EQ(face.GetOuterLoopIndex(), -1);
    ASSERT_TRUE(face.Surface());
    EXPECT_EQ(face.Surface()->GetType(), surfaceKind);
}

void ExpectContext(const RkTopoContextRecord& record, double granularity) {
    ASSERT_TRUE(record.Context);
    const RkTopoContext& context = *record.Context;
    // The record carries bits 0 to 2; the section reader marks bit 3 itself
    // from the faces' geometry.
    EXPECT_EQ(context.Behaviour() & 0x07u, 0u);
    EXPECT_EQ(context.GetGranularity(), granularity);
    EXPECT_EQ(context.GetTolerance(), 0.0);
    // The thickness follows from the granularity: 1.0 gives 100.0 and 0.0 gives 0.0.
    EXPECT_EQ(context.GetSmallestFaceThickness(), 100.0 * granularity);
    EXPECT_EQ(context.GetScale(), 1.0);
    EXPECT_TRUE(context.AreParametersSet());
}

// Both lists are indexed by the same context number and need equal lengths; only the length of
// surfaceKinds is compared with the number of records read.
struct Fixture {
    const char* file;
    std::vector<std::vector<std::uint32_t>> surfaceKinds;  // per context, per body; 0 for the wire body
    std::vector<double> granularities;
};

// In the last entry, context 0 has granularity 1.0 and one wire body, and context 1 has
// granularity 0.0 and one body with a B-spline face.
const Fixture kFixtures[] = {
    {"brep_analytic.prc", {{RkgTypeSphere, RkgTypeCylinder, RkgTypeTorus, RkgTypeCone}}, {0.0}},
    {"assembly_two_parts.prc", {{RkgTypeSphere, RkgTypeCylinder}}, {0.0}},
    {"nurbs_wire_points.prc", {{0}, {RkgTypeBSplineSurface}}, {1.0, 0.0}},
};

// The result refers into the static table, so it stays valid for the whole run. A name without an
// entry yields the first entry, so names passed here must match the table exactly.
const palvex::test::FixtureSections& SectionsOf(const char* file) {
    for (const auto& sections : palvex::test::kFixtureSections) {
        if (std::string(sections.file) == file) {
            return sections;
        }
    }
    return palvex::test::kFixtureSections[0];
}

TEST(PrcTopologyFixtures, GeometrySectionsReadIntoBodiesAndWriteBackTheSameBytes) {
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.file);
        const auto& sections = SectionsOf(fixture.file);
        palvex::test::SectionReader reader(fixture.file, sections.geometry, sections.extraGeometry);
        ASSERT_FALSE(reader.bytes.empty());
        ASSERT_TRUE(palvex::test::ReadSectionOpening(reader.stream, kGeometrySectionCode));
        RkContextSerializationHelper& read = reader.context.GeometryReferences();
        ASSERT_EQ(read.ReadTopoContexts(reader.stream), 1u);
        EXPECT_TRUE(palvex::test::ReadSectionClosing(reader.stream));
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        // This has to stop the test on a mismatch, because the record number indexes the fixture's
        // lists below.
        ASSERT_EQ(read.Records().size, fixture.surfaceKinds.size());

        // One write context serves all records of the fixture: each body is prepared into it, and
        // its helper then writes them together.
        RkSerializationWriteContext context(8137);
        for (std::uint32_t r = 0; r < read.Records().size; ++r) {
            const RkTopoContextRecord& record = *read.Records().data[r];
            ExpectContext(record, fixture.granularities[r]);
            const auto& kinds = fixture.surfaceKinds[r];
            for (std::uint32_t b = 0; b < kinds.size(); ++b) {
                // Body numbers start at 1, so b = 0 asks for body 1.
                RkBody* const body = record.GetBody(b + 1);
                ASSERT_TRUE(body != nullptr);
                if (kinds[b] != 0) {
                    ExpectOneFaceBody(body, kinds[b]);
                } else {
                    ASSERT_TRUE(body->IsOfType(kRkSingleWireBodyType));
                    const RkWireEdge* edge = static_cast<RkSingleWireBody*>(body)->WireEdge().GetPointer();
                    ASSERT_TRUE(edge != nullptr);
                    // As with the face domain, an inverted interval means that the edge stores
                    // none of its own.
                    EXPECT_TRUE(edge->StoredInterval().max < edge->StoredInterval().min);
                    ASSERT_TRUE(edge->Curve());
                    EXPECT_EQ(edge->Curve()->GetType(), static_cast<std::uint32_t>(RkgTypePolyline));
                }
                // Preparation has to finish for every body before the first bit is written, since
                // WriteTopoContexts takes only the context's helper and no bodies.
                ASSERT_EQ(body->PrepareWritePRC(context), 1u);
            }
        }
        const auto written = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
            palvex::test::WriteSectionOpening(s, kGeometrySectionCode);
            context.ContextHelper().WriteTopoContexts(s);
            // The section goes on after its contexts with one more number, 0 in these fixtures.
            // Without it the written bits would end too early for the comparison.
            s.WriteUnsignedInteger(0);
        });
        const auto expected = InflatedSection(fixture.file, sections.geometry);
        palvex::test::ExpectFixtureBits(written, expected);
    }
}

TEST(PrcTopologyFixtures, TheCompressedBodyReadsToTheEndOfItsSection) {
    // One context (granularity 1) with one compressed body: its faces line
    // up with the base-data bits after them, and the section ends in its
    // padding.
    const auto& sections = SectionsOf("brep_compressed.prc");
    palvex::test::SectionReader reader(sections.file, sections.geometry, sections.extraGeometry);
    ASSERT_TRUE(palvex::test::ReadSectionOpening(reader.stream, kGeometrySectionCode));
    RkContextSerializationHelper& read = reader.context.GeometryReferences();
    ASSERT_EQ(read.ReadTopoContexts(reader.stream), 1u);
    EXPECT_TRUE(palvex::test::ReadSectionClosing(reader.stream));
    EXPECT_EQ(reader.stream.FinishSection(), 0u);
    ASSERT_EQ(read.Records().size, 1u);
    const RkTopoContextRecord& record = *read.Records().data[0];
    ASSERT_TRUE(record.Context);
    EXPECT_EQ(record.Context->GetNoSwapFlag(), 1u);
    // 1e-4 has no exact binary form, so this comparison allows a few units in the last place,
    // unlike the exact checks on 0.0 and 1.0.
    EXPECT_DOUBLE_EQ(record.Context->GetTolerance(), 1e-4);
    RkBody* const body = record.GetBody(1);
    ASSERT_TRUE(body != nullptr && body->IsOfType(kRkBrepDataType));
    const auto& data = static_cast<const RkBrepData&>(*body);
    ASSERT_EQ(data.Connexes().size, 1u);
    ASSERT_EQ(data.Connexes().data[0]->Shells().size, 1u);
    const RkShell& shell = *data.Connexes().data[0]->Shells().data[0];
    EXPECT_FALSE(shell.IsClosed());
    // The loop below indexes faces 0 and 1 directly and relies on this count.
    ASSERT_EQ(shell.Faces().size, 2u);
    for (std::uint32_t f = 0; f < 2; ++f) {
        const RkFace& face = *shell.Faces().data[f];
        EXPECT_EQ(face.Loops().size, 0u);
        ASSERT_TRUE(face.Surface());
        EXPECT_EQ(face.Surface()->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface));
    }
}

}  // namespace
