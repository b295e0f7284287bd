// What a failed PRC read tells its caller through the load record: the
// section, the entity type with its published name, where in the section it
// stopped, a reason, and whether the file is damaged or holds an entity this
// version does not read yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "model/options/RkInfoLoadFile.h"
#include "streaming/RkPrcEntityFactory.h"
#include "support/FileBytes.h"
#include "support/PrcGeometryPatch.h"
#include "support/PrcModelFileStreams.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::HostCallbacks;
using palvex::test::ModelFileRead;
using palvex::test::PrcHeaderWords;

class PrcReadFailureTest : public palvex::test::SessionTest {};

std::string Narrow(const RkString& text) {
    std::string out;
    for (const RkWChar* c = text.GetText(); c != nullptr && *c != 0; ++c) {
        out.push_back(static_cast<char>(*c));
    }
    return out;
}

// The read of `bytes` with a load record; the error lines it printed.
struct FailedRead {
    explicit FailedRead(std::vector<std::uint8_t> bytes) : read(std::move(bytes), &record) {
        read.stream.SetOutputCallbacks(&host.table);
        result = read.Read();
        errors = host.Take("error ");
    }
    HostCallbacks host;
    RkInfoLoadFile record;
    ModelFileRead read;
    std::uint32_t result = 0;
    std::vector<std::string> errors;
};

TEST_F(PrcReadFailureTest, TypeCodesHaveTheirPublishedNamesAndEveryFactoryCodeHasOne) {
    const std::pair<std::uint32_t, const char*> rows[] = {
        {1, "PRC_TYPE_ROOT_PRCBase"},          {13, "PRC_TYPE_CRV_NURBS"},
        {88, "PRC_TYPE_SURF_Sphere"},          {156, "PRC_TYPE_TOPO_BrepDataCompress"},
        {172, "PRC_TYPE_TESS_3D"},             {173, "PRC_TYPE_TESS_3D_Compressed"},
        {176, "PRC_TYPE_TESS_Markup"},         {237, "PRC_TYPE_RI_PolyBrepModel"},
        {301, "PRC_TYPE_ASM_ModelFile"},       {304, "PRC_TYPE_ASM_FileStructureTree"},
        {742, "PRC_TYPE_GRAPH_Camera"},        {912, "PRC_TYPE_MATH_FCT_3D_NonLinear"},
    };
    for (const auto& [code, name] : rows) {
        ASSERT_NE(PrcTypeName(code), nullptr) << code;
        EXPECT_STREQ(PrcTypeName(code), name);
    }
    // Family bases and numbers outside the table are not published entities.
    for (const std::uint32_t code : {0u, 10u, 75u, 140u, 170u, 177u, 308u, 801u, 913u, 0xFFFFFFFFu}) {
        EXPECT_EQ(PrcTypeName(code), nullptr) << code;
    }
    for (std::uint32_t code = 0; code < 1000; ++code) {
        if (IsFactoryPrcType(code)) {
            EXPECT_NE(PrcTypeName(code), nullptr) << code;
        }
    }
    EXPECT_EQ(palvex::detail::NotReadYetText(172), "entity type 172 (PRC_TYPE_TESS_3D) is not read by this version");
    EXPECT_EQ(palvex::detail::NotReadYetText(999), "entity type 999 is not read by this version");
}

TEST_F(PrcReadFailureTest, SectionsHaveTheNamesAMessageShows) {
    const std::pair<RkReadSection, const char*> rows[] = {
        {RkReadSection::kNone, ""},
        {RkReadSection::kHeader, "header"},
        {RkReadSection::kGlobals, "globals"},
        {RkReadSection::kTree, "tree"},
        {RkReadSection::kTessellation, "tessellation"},
        {RkReadSection::kGeometry, "geometry"},
        {RkReadSection::kExtraGeometry, "extra geometry"},
        {RkReadSection::kModelFile, "model file"},
    };
    for (const auto& [section, name] : rows) {
        EXPECT_STREQ(ReadSectionName(section), name);
    }
}

TEST_F(PrcReadFailureTest, AWireBodyWhoseBitsAreNoCurveIsDamageInTheGeometrySection) {
    // brep_compressed.prc's body under the type code 155: the wire body
    // reader takes its body part and tolerance, then finds no curve record
    // where the B-rep stream goes on (input status 2, a missing curve). The
    // geometry section starts at byte 376 and inflates to 172 bytes.
    FailedRead failed(
        palvex::test::CompressedWireBodyFile(palvex::test::PrcFixtureBytes("brep_compressed.prc")));
    EXPECT_EQ(failed.result, 0u);
    EXPECT_NE(failed.record.Status, 0);
    const RkReadFailure& failure = failed.record.Failure;
    EXPECT_EQ(failure.What, RkReadFailure::kDamaged);
    EXPECT_EQ(failure.Section, RkReadSection::kGeometry);
    EXPECT_EQ(failure.SectionByte, 376u);
    // Past the body part and the tolerance, inside the section.
    EXPECT_GT(failure.BitOffset, 70u + 8 + 64);
    EXPECT_LT(failure.BitOffset, 172u * 8);
    EXPECT_EQ(Narrow(failure.Reason).find("not read"), std::string::npos);
    ASSERT_FALSE(failed.errors.empty());
    failed.read.model->ClearProductOccurences();
}

TEST_F(PrcReadFailureTest, AFileCutInItsTreeSectionIsDamagedThereAndSaysWhere) {
    // brep_analytic.prc: tree section from byte 360, 94 bytes deflated, 85
    // inflated; the file is cut in its middle.
    std::vector<std::uint8_t> bytes = palvex::test::PrcFixtureBytes("brep_analytic.prc");
    ASSERT_EQ(bytes.size(), 710u);
    bytes.resize(400);
    FailedRead failed(bytes);
    EXPECT_EQ(failed.result, 0u);
    EXPECT_EQ(failed.record.Status, kPrcReadCorrupted);
    const RkReadFailure& failure = failed.record.Failure;
    EXPECT_EQ(failure.What, RkReadFailure::kDamaged);
    EXPECT_EQ(failure.Section, RkReadSection::kTree);
    EXPECT_EQ(failure.SectionByte, 360u);
    EXPECT_EQ(failure.EntityType, 304u);
    EXPECT_EQ(Narrow(failure.EntityName), "PRC_TYPE_ASM_FileStructureTree");
    // The cut leaves 40 of the section's bytes.
    EXPECT_EQ(failure.BitOffset, 40u * 8);
    EXPECT_FALSE(Narrow(failure.Reason).empty());
    EXPECT_EQ(Narrow(failure.Reason).find("not read"), std::string::npos);
    EXPECT_EQ(Narrow(failure.Reason).find('\n'), std::string::npos);
    ASSERT_FALSE(failed.errors.empty());
    EXPECT_EQ(failed.errors.front(), "error " + Narrow(failure.Reason) + "\n");
}

TEST_F(PrcReadFailureTest, AWholeReadLeavesNoFailureAndDamagedBytesNameTheirSection) {
    {
        FailedRead whole(palvex::test::PrcFixtureBytes("brep_analytic.prc"));
        EXPECT_EQ(whole.result, 1u);
        EXPECT_EQ(whole.record.Failure.What, RkReadFailure::kNoFailure);
        EXPECT_TRUE(whole.errors.empty());
        whole.read.model->ClearProductOccurences();
    }
    // The deflated bytes of the geometry section (465 to 597) overwritten
    // past its first bytes: the section no longer inflates to what it held.
    std::vector<std::uint8_t> bytes = palvex::test::PrcFixtureBytes("brep_analytic.prc");
    for (std::size_t at = 475; at < 590; ++at) {
        bytes[at] = 0xFF;
    }
    FailedRead failed(bytes);
    EXPECT_EQ(failed.result, 0u);
    const RkReadFailure& failure = failed.record.Failure;
    EXPECT_EQ(failure.What, RkReadFailure::kDamaged);
    EXPECT_EQ(failure.Section, RkReadSection::kGeometry);
    EXPECT_EQ(failure.SectionByte, 465u);
    EXPECT_LT(failure.BitOffset, 128u * 8);
    EXPECT_EQ(Narrow(failure.Reason).find("not read"), std::string::npos);
    failed.read.model->ClearProductOccurences();
}

}  // namespace
