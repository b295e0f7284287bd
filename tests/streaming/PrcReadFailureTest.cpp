// What a failed PRC read tells its caller through the load record: the
// section, the entity type with its published name, where in the section it
// stopped, a reason, and whether the file is damaged or holds an entity this
// version does not read yet.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "geometry/references/RkStepEntityReference.h"
#include "model/RkProductOccurence.h"
#include "model/options/RkInfoLoadFile.h"
#include "streaming/RkPrcEntityFactory.h"
#include "support/FileBytes.h"
#include "support/PrcGeometryPatch.h"
#include "support/PrcModelFileStreams.h"
#include "support/PrcRoundTrip.h"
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
    // where the B-rep stream goes on: damage, not a lack of memory. The
    // geometry section starts at byte 376 and inflates to 172 bytes.
    FailedRead failed(
        palvex::test::CompressedWireBodyFile(palvex::test::PrcFixtureBytes("brep_compressed.prc")));
    EXPECT_EQ(failed.result, 0u);
    EXPECT_EQ(failed.record.Status, kPrcReadCorrupted);
    EXPECT_EQ(failed.read.stream.GetStatus(), kRkgInputDamaged);
    const RkReadFailure& failure = failed.record.Failure;
    EXPECT_EQ(failure.What, RkReadFailure::kDamaged);
    EXPECT_EQ(failure.Section, RkReadSection::kGeometry);
    EXPECT_EQ(failure.SectionByte, 376u);
    // Past the body part and the tolerance, inside the section.
    EXPECT_GT(failure.BitOffset, 70u + 8 + 64);
    EXPECT_LT(failure.BitOffset, 172u * 8);
    EXPECT_EQ(Narrow(failure.Reason).find("not read"), std::string::npos);
    ASSERT_FALSE(failed.errors.empty());
    for (const std::string& line : failed.errors) {
        EXPECT_EQ(line.find("memory"), std::string::npos) << line;
    }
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

// A PRC UnsignedInteger as bits: per byte from the lowest a 1 and its eight
// bits, then a 0.
std::string UnsignedBits(std::uint32_t value) {
    std::string bits;
    for (; value != 0; value >>= 8) {
        bits += '1';
        for (int b = 7; b >= 0; --b) {
            bits += ((value >> b) & 1u) != 0 ? '1' : '0';
        }
    }
    return bits + '0';
}

// The given leading bits (a flag, a null context), then an UnsignedInteger.
std::string BitsThenUnsigned(const char* leading, std::uint32_t value) {
    std::string bits = leading;
    bits += UnsignedBits(value);
    return bits;
}

// Bits of one section replaced by a value of the same length, and where the
// read must say it failed.
struct PatchedBitsRow {
    const char* name;
    const char* fixture;
    std::size_t slot;
    std::size_t at;
    std::string bits;
    RkReadSection section;
    std::uint64_t sectionByte;
    std::uint32_t entity;
    std::uint64_t bit;  // 0: anywhere in the entity past the patch
    const char* reason;
};

template <std::size_t N>
void ExpectEachFailsAtItsPlace(const PatchedBitsRow (&rows)[N]) {
    for (const PatchedBitsRow& row : rows) {
        SCOPED_TRACE(row.name);
        FailedRead failed(palvex::test::PatchSectionBits(palvex::test::PrcFixtureBytes(row.fixture), row.slot,
                                                         row.at, row.bits));
        EXPECT_EQ(failed.result, 0u);
        EXPECT_EQ(failed.record.Status, kPrcReadCorrupted);
        const RkReadFailure& failure = failed.record.Failure;
        EXPECT_EQ(failure.What, RkReadFailure::kDamaged);
        EXPECT_EQ(failure.Section, row.section);
        EXPECT_EQ(failure.SectionByte, row.sectionByte);
        EXPECT_EQ(failure.EntityType, row.entity);
        if (row.bit != 0) {
            EXPECT_EQ(failure.BitOffset, row.bit);
        } else {
            // Past the patched bits, inside the section.
            EXPECT_GT(failure.BitOffset, row.at);
            EXPECT_LE(failure.BitOffset, 45u * 8);
        }
        EXPECT_EQ(Narrow(failure.Reason), row.reason);
        EXPECT_FALSE(failed.errors.empty());
        failed.read.model->ClearProductOccurences();
    }
}

TEST_F(PrcReadFailureTest, AnIndexThatNamesNothingFailsTheReadAtItsPlace) {
    // Bits of one section replaced by a value of the same length. In
    // tess_tetra.prc's tessellation section (from byte 337) the first
    // triangle's second index, 6, starts at bit 174 and the face's size word
    // [4] at bit 329. In brep_analytic.prc's tree section (from byte 360) the
    // fourth B-rep model's biased context 1 starts at bit 418, its biased
    // body 4 at bit 428, and the model's reference ends at bit 438. In
    // tess_tetra.prc's tree section (from byte 276) the poly B-rep model's
    // biased tessellation 1 runs from bit 182 to 192.
    const PatchedBitsRow rows[] = {
        {"a point index past the points", "tess_tetra.prc", 3, 174, UnsignedBits(30), RkReadSection::kTessellation,
         337, 172, 0, "3D tessellation: face 0: triangulated index 1 (point) is 30, which names no whole point of "
                      "the 12 coordinates"},
        {"a point index between two points", "tess_tetra.prc", 3, 174, UnsignedBits(7),
         RkReadSection::kTessellation, 337, 172, 0,
         "3D tessellation: face 0: triangulated index 1 (point) is 7, which names no whole point of the 12 "
         "coordinates"},
        {"a face of more triangles than indices", "tess_tetra.prc", 3, 329, UnsignedBits(5),
         RkReadSection::kTessellation, 337, 172, 0,
         "3D tessellation: its faces need 15 triangulated indices without normals, the array holds 12"},
        {"a body past its context's bodies", "brep_analytic.prc", 2, 428, UnsignedBits(5), RkReadSection::kTree, 360,
         232, 438, "the body reference (biased context 1, body 5) names no body: its context holds 4 bodies"},
        {"a context past the geometry's", "brep_analytic.prc", 2, 418, UnsignedBits(2), RkReadSection::kTree, 360,
         232, 438, "the body reference (biased context 2, body 4) names no body: the geometry holds 1 contexts"},
        {"a tessellation past the section's", "tess_tetra.prc", 2, 182, UnsignedBits(2), RkReadSection::kTree, 276,
         237, 192, "the tessellation reference (biased 2) names none of the 1 tessellations"},
        {"a null context with exact geometry", "brep_analytic.prc", 2, 418, BitsThenUnsigned("0", 257),
         RkReadSection::kTree, 360, 232, 438,
         "the body reference (biased context 0, body 257) of an item with exact geometry names no body"},
    };
    ExpectEachFailsAtItsPlace(rows);
}

TEST_F(PrcReadFailureTest, AStyleOrGraphicsIndexThatNamesNothingFailsTheReadAtItsPlace) {
    // Biased indices (0: none) replaced by a value of the same length. The
    // globals section starts at byte 154 in each fixture. brep_analytic.prc's
    // globals hold 4 materials, 1 line pattern and 4 line styles; the fourth
    // style's biased pattern 1 starts at bit 1540 and its biased material 4
    // at bit 1551, and the style's indices are checked at bit 1561. In
    // nurbs_wire_points.prc (6 colours) the third style's biased colour 16
    // runs from bit 1256 to 1266. In brep_analytic.prc's tree section (from
    // byte 360) the fourth item's biased style 4 runs from bit 389 to 399; in
    // tess_tetra.prc's tessellation section (from byte 337, 1 line style)
    // the face's biased style 1 runs from bit 296 to 306.
    const PatchedBitsRow rows[] = {
        {"a style's material past the materials", "brep_analytic.prc", 1, 1551, UnsignedBits(5),
         RkReadSection::kGlobals, 154, 701, 1561,
         "the line style's material index (biased 5) names none of the 4 materials"},
        {"a style's pattern past the line patterns", "brep_analytic.prc", 1, 1540, UnsignedBits(2),
         RkReadSection::kGlobals, 154, 701, 1561,
         "the line style's pattern index (biased 2) names none of the 1 line patterns"},
        {"a style's colour past the colours", "nurbs_wire_points.prc", 1, 1256, UnsignedBits(19),
         RkReadSection::kGlobals, 154, 701, 1266,
         "the line style's colour index (biased 19) names none of the 6 colours"},
        {"a style's colour between two colours", "nurbs_wire_points.prc", 1, 1256, UnsignedBits(15),
         RkReadSection::kGlobals, 154, 701, 1266,
         "the line style's colour index (biased 15) names none of the 6 colours"},
        {"an item's style past the line styles", "brep_analytic.prc", 2, 389, UnsignedBits(5), RkReadSection::kTree,
         360, 304, 399, "the style index (biased 5) names none of the 4 line styles"},
        {"a face's style past the line styles", "tess_tetra.prc", 3, 296, UnsignedBits(2),
         RkReadSection::kTessellation, 337, 172, 306, "the style index (biased 2) names none of the 1 line styles"},
    };
    ExpectEachFailsAtItsPlace(rows);
    // The fixtures undamaged read whole.
    for (const char* fixture : {"brep_analytic.prc", "nurbs_wire_points.prc", "tess_tetra.prc"}) {
        SCOPED_TRACE(fixture);
        FailedRead whole(palvex::test::PrcFixtureBytes(fixture));
        EXPECT_EQ(whole.result, 1u);
        EXPECT_EQ(whole.record.Failure.What, RkReadFailure::kNoFailure);
        whole.read.model->ClearProductOccurences();
    }
}

TEST_F(PrcReadFailureTest, ATopologyOrGeometryIndexThatNamesNothingFailsTheReadAtItsPlace) {
    // cube_and_curve.prc's geometry section (from byte 315) shares its
    // topology items by index. Its first face's surface pointer starts at bit
    // 164 (not shared: a 0 and the surface's code); the first loop's first
    // coedge pointer at bit 301; the second edge's curve pointer at bit 559
    // and its start vertex, shared as item 8, at bit 624 (1, then the index
    // to bit 635). A pointer rewritten as shared names the index that follows.
    const PatchedBitsRow rows[] = {
        {"an edge's vertex past the items", "cube_and_curve.prc", 4, 625, UnsignedBits(200),
         RkReadSection::kGeometry, 315, 146, 635, "the topology item index 200 names none of the 10 items read before it"},
        {"an edge's vertex of index 0", "cube_and_curve.prc", 4, 624, "10", RkReadSection::kGeometry, 315, 146, 626,
         "the topology item index 0 names none of the 10 items read before it"},
        {"a loop's coedge past the items", "cube_and_curve.prc", 4, 301, BitsThenUnsigned("1", 200),
         RkReadSection::kGeometry, 315, 148, 312, "the topology item index 200 names none of the 4 items read before it"},
        {"an edge's curve past the shared geometry", "cube_and_curve.prc", 4, 559, BitsThenUnsigned("1", 50),
         RkReadSection::kGeometry, 315, 146, 570,
         "the shared geometry index 50 names none of the 2 curves and surfaces read before it"},
        {"a face's surface past the shared geometry", "cube_and_curve.prc", 4, 164, BitsThenUnsigned("1", 9),
         RkReadSection::kGeometry, 315, 149, 175,
         "the shared geometry index 9 names none of the 0 curves and surfaces read before it"},
    };
    ExpectEachFailsAtItsPlace(rows);
    // Undamaged, the items it shares by index read.
    FailedRead whole(palvex::test::PrcFixtureBytes("cube_and_curve.prc"));
    EXPECT_EQ(whole.result, 1u);
    EXPECT_EQ(whole.record.Failure.What, RkReadFailure::kNoFailure);
    whole.read.model->ClearProductOccurences();
}

// A model of one assembly and three sons in order, a, b and c: a's entity
// reference names c, written after it, and c's names b, written before it.
std::vector<std::uint8_t> ReferencingAssembly() {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> assembly = palvex::test::NamedOccurrence(u"assembly");
    RkgCountedPtr<RkProductOccurence> a = palvex::test::NamedOccurrence(u"a");
    RkgCountedPtr<RkProductOccurence> b = palvex::test::NamedOccurrence(u"b");
    RkgCountedPtr<RkProductOccurence> c = palvex::test::NamedOccurrence(u"c");
    for (const RkgCountedPtr<RkProductOccurence>& son : {a, b, c}) {
        assembly->AddProductOccurence(son);
        son->SetFather(RkgCountedPtr<RkStep>(assembly.GetPointer()));
    }
    a->AddEntityReference(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(c.GetPointer())));
    c->AddEntityReference(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(b.GetPointer())));
    model->AddProductOccurence(assembly.GetPointer(), true);
    const std::string path = testing::TempDir() + "/referencing_assembly.prc";
    EXPECT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
    model->ClearProductOccurences();
    std::vector<std::uint8_t> bytes = palvex::test::ReadFileBytes(path);
    std::remove(path.c_str());
    return bytes;
}

// The inflated bits of section `slot` of a one-structure file, as "0" and "1".
std::string SectionBits(const std::vector<std::uint8_t>& file, std::size_t slot) {
    using namespace palvex::test::geometry_patch;
    const std::uint32_t begin = Word(file, kOffsetsAt + 4 * slot);
    const std::uint32_t end = Word(file, slot + 1 < 6 ? kOffsetsAt + 4 * (slot + 1) : kModelFileAt);
    std::vector<std::uint8_t> plain(1u << 16);
    uLongf size = static_cast<uLongf>(plain.size());
    EXPECT_EQ(uncompress(plain.data(), &size, file.data() + begin, end - begin), Z_OK);
    std::string bits;
    for (uLongf i = 0; i < size; ++i) {
        for (int b = 7; b >= 0; --b) {
            bits += ((plain[i] >> b) & 1u) != 0 ? '1' : '0';
        }
    }
    return bits;
}

// The PRC UnsignedInteger at bit `at`; `at` moves past it.
std::uint32_t UnsignedAt(const std::string& bits, std::size_t& at) {
    std::uint32_t value = 0;
    for (int shift = 0; at < bits.size() && bits[at++] == '1'; shift += 8) {
        std::uint32_t byte = 0;
        for (int b = 0; b < 8 && at < bits.size(); ++b) {
            byte = byte << 1 | (bits[at++] == '1' ? 1u : 0u);
        }
        value |= byte << shift;
    }
    return value;
}

// A same-file reference to an occurrence in the tree bits: 205, the type
// 310, the same-structure bit, the identifier; where each part starts.
struct OccurrenceReference {
    std::size_t typeAt = 0;
    std::size_t identifierAt = 0;
    std::uint32_t identifier = 0;
    std::size_t endAt = 0;
};

std::vector<OccurrenceReference> OccurrenceReferences(const std::string& bits) {
    const std::string head = UnsignedBits(205) + UnsignedBits(310) + "1";
    std::vector<OccurrenceReference> found;
    for (std::size_t at = bits.find(head); at != std::string::npos; at = bits.find(head, at + 1)) {
        OccurrenceReference reference;
        reference.typeAt = at + UnsignedBits(205).size();
        reference.identifierAt = at + head.size();
        reference.endAt = reference.identifierAt;
        reference.identifier = UnsignedAt(bits, reference.endAt);
        found.push_back(reference);
    }
    return found;
}

TEST_F(PrcReadFailureTest, AnEntityReferenceThatNamesNothingFailsTheReadAtItsPlace) {
    using palvex::test::geometry_patch::kOffsetsAt;
    using palvex::test::geometry_patch::Word;
    const std::vector<std::uint8_t> file = ReferencingAssembly();
    const std::vector<OccurrenceReference> references = OccurrenceReferences(SectionBits(file, 2));
    ASSERT_EQ(references.size(), 2u);
    const std::uint64_t treeByte = Word(file, kOffsetsAt + 4 * 2);
    // Undamaged, each reference reaches its occurrence, the one written
    // before its target too.
    {
        FailedRead whole(file);
        ASSERT_EQ(whole.result, 1u);
        EXPECT_EQ(whole.record.Failure.What, RkReadFailure::kNoFailure);
        ASSERT_EQ(whole.read.model->ProductOccurences().size, 1u);
        RkProductOccurence& assembly = *whole.read.model->ProductOccurences().data[0];
        ASSERT_EQ(assembly.Sons().size, 3u);
        RkProductOccurence& a = *assembly.Sons().data[0];
        RkProductOccurence& b = *assembly.Sons().data[1];
        RkProductOccurence& c = *assembly.Sons().data[2];
        EXPECT_EQ(Narrow(a.GetNameCopy()), "a");
        EXPECT_EQ(Narrow(c.GetNameCopy()), "c");
        ASSERT_EQ(a.EntityReferences().size, 1u);
        EXPECT_EQ(a.EntityReferences().data[0]->GetReferencedEntity(), &c);
        ASSERT_EQ(c.EntityReferences().size, 1u);
        EXPECT_EQ(c.EntityReferences().data[0]->GetReferencedEntity(), &b);
        whole.read.model->ClearProductOccurences();
    }
    // An identifier no occurrence has, on each reference; a kind whose
    // entities do not hold the identifier.
    constexpr std::uint32_t kUnused = 200;
    for (const OccurrenceReference& reference : references) {
        ASSERT_EQ(UnsignedBits(reference.identifier).size(), UnsignedBits(kUnused).size());
    }
    const auto namesNothing = [](std::uint32_t type, std::uint32_t identifier) {
        return "the reference (type " + std::to_string(type) + ", identifier " + std::to_string(identifier) +
               ") names no entity of its file structure";
    };
    struct Row {
        const char* name;
        std::size_t at;
        std::string bits;
        std::uint64_t bit;
        std::string reason;
    };
    const Row rows[] = {
        {"the first reference's identifier", references[0].identifierAt, UnsignedBits(kUnused),
         references[0].endAt, namesNothing(310, kUnused)},
        {"the second reference's identifier", references[1].identifierAt, UnsignedBits(kUnused),
         references[1].endAt, namesNothing(310, kUnused)},
        {"a part definition's kind", references[1].typeAt, UnsignedBits(311), references[1].endAt,
         namesNothing(311, references[1].identifier)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FailedRead failed(palvex::test::PatchSectionBits(file, 2, row.at, row.bits));
        EXPECT_EQ(failed.result, 0u);
        EXPECT_EQ(failed.record.Status, kPrcReadCorrupted);
        const RkReadFailure& failure = failed.record.Failure;
        EXPECT_EQ(failure.What, RkReadFailure::kDamaged);
        EXPECT_EQ(failure.Section, RkReadSection::kTree);
        EXPECT_EQ(failure.SectionByte, treeByte);
        EXPECT_EQ(failure.EntityType, 203u);
        EXPECT_EQ(failure.BitOffset, row.bit);
        EXPECT_EQ(Narrow(failure.Reason), row.reason);
        EXPECT_FALSE(failed.errors.empty());
        failed.read.model->ClearProductOccurences();
    }
}

}  // namespace
