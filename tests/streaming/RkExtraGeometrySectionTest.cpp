// The extra-geometry section's content: geometry summaries and face
// graphics, read from the fixtures and written back bit for bit.

#include <zlib.h>

#include <gtest/gtest.h>

#include <vector>

#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkContextSerializationHelper.h"
#include "serialization/SectionFixtures.h"
#include "serialization/SerializationTestSupport.h"
#include "support/SerializedBits.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/swap/RkGraphicsInMemory.h"
#include "topology/RkWireBody.h"

namespace {

using palvex::test::SerializedBits;

// The outer list has one entry for each context record and the inner list one type for each body.
// {{154, 154}} is therefore one context with two bodies, while {{153}, {154}} is two contexts with
// one body each. An empty outer list means the section holds no contexts.
struct Summary {
    std::vector<std::vector<std::uint32_t>> types;
    double tolerance;  // of the compressed body, when there is one
};

// What the fixtures' README gives for their extra-geometry sections.
const Summary kSummaries[] = {
    {{}, 0.0},
    {{{154, 154, 154, 154}}, 0.0},
    {{{156}}, 0.001},
    {{{154, 154}}, 0.0},
    {{{153}, {154}}, 0.0},
};

// Translates the type number stored in the file into what GetType returns for the body created
// from it. Two file types lead to the same class, so the plain and the compressed form cannot be
// told apart by the body alone. An unlisted type gives 0, which makes the comparison in the test
// fail if a fixture with a new type is added.
std::uint32_t KindOfType(std::uint32_t type) {
    switch (type) {
        case 153:
        case 155:
            return kRkSingleWireBodyType;
        case 154:
        case 156:
            return kRkBrepDataType;
        default:
            return 0;
    }
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& deflated) {
    std::vector<std::uint8_t> out(4096);
    // uncompress uses this variable both ways: the buffer's capacity going in, the inflated length
    // coming out, to which the buffer is then cut. A section that inflates to more than 4096 bytes
    // makes the call fail and gives an empty result, so a larger fixture needs a larger buffer.
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, deflated.data(), static_cast<uLong>(deflated.size())) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

// Reads the extra geometry without the geometry section before it. The summary is then the sole
// source of contexts and bodies, and the helper has to create them empty so that references can
// already be resolved.
TEST(RkExtraGeometrySectionTest, TheFixturesSummariesGiveEachRecordAContextAndEmptyBodies) {
    // The index pairs kFixtureSections with kSummaries, so the two tables have to stay in the same
    // order.
    for (std::uint32_t f = 0; f < 5; ++f) {
        const auto& fixture = palvex::test::kFixtureSections[f];
        SCOPED_TRACE(fixture.file);
        palvex::test::SectionReader reader(fixture.file, fixture.extraGeometry, fixture.modelFile);
        ASSERT_TRUE(palvex::test::ReadSectionOpening(reader.stream, 307));
        RkContextSerializationHelper& helper = reader.context.GeometryReferences();
        ASSERT_EQ(helper.ReadExtraGeometry(reader.stream), 1u);
        EXPECT_TRUE(palvex::test::ReadSectionClosing(reader.stream));
        EXPECT_EQ(reader.stream.GetStatus(), 0u);

        const Summary& summary = kSummaries[f];
        ASSERT_EQ(helper.Records().size, summary.types.size());
        for (std::uint32_t r = 0; r < summary.types.size(); ++r) {
            const RkTopoContextRecord& record = *helper.Records().data[r];
            // No context was supplied, so one that is present here was created by the summary
            // read.
            ASSERT_TRUE(record.Context);
            ASSERT_EQ(record.BodyTypes.size, summary.types[r].size());
            EXPECT_EQ(record.FaceGraphics.size, 0u);
            for (std::uint32_t b = 0; b < summary.types[r].size(); ++b) {
                const std::uint32_t type = summary.types[r][b];
                EXPECT_EQ(record.BodyTypes.data[b], type);
                // GetBody counts contexts and bodies from 1, whereas the record arrays count from
                // 0: r = 0 and b = 0 ask for GetBody(1, 1).
                RkBody* body = helper.GetBody(r + 1, b + 1);
                ASSERT_NE(body, nullptr);
                EXPECT_EQ(body->GetType(), KindOfType(type));
                // The empty body has to share the context of its record, not carry one of its own,
                // or bodies of one context would no longer belong together.
                EXPECT_EQ(body->TopoContext().GetPointer(), record.Context.GetPointer());
                std::uint32_t summaryType = 0;
                double tolerance = 0.0;
                EXPECT_EQ(record.GetBodySummary(b + 1, summaryType, tolerance), 1u);
                // A tolerance is stored just for compressed types. For the others the query
                // answers -1.0, meaning none given: type 156 in the third fixture yields 0.001,
                // type 154 yields -1.0.
                EXPECT_DOUBLE_EQ(tolerance, IsCompressedBodyType(type) ? summary.tolerance : -1.0);
            }
        }
    }
}

// The opposite direction: records built by hand must serialize to the same bits that the fixtures
// contain. Opening, summaries and face graphics counts are compared together, so an extra or
// missing field in one of them shifts all that follows.
TEST(RkExtraGeometrySectionTest, RecordsOfTheFixturesBodyTypesWriteTheirSectionsBitForBit) {
    for (std::uint32_t f : {1u, 2u, 4u}) {
        const auto& fixture = palvex::test::kFixtureSections[f];
        SCOPED_TRACE(fixture.file);
        const Summary& summary = kSummaries[f];
        RkSerializationWriteContext context(8137);
        RkContextSerializationHelper& helper = context.ContextHelper();
        // RegisterBody receives a raw pointer. This list holds a reference to each body until the
        // section has been written.
        std::vector<RkgCountedPtr<RkBody>> bodies;
        for (const auto& types : summary.types) {
            // A new context for each inner list is what separates the records: bodies registered
            // with the same context are collected in one record, in the order of registration.
            RkgCountedPtr<RkTopoContext> topo(new RkTopoContext());
            for (std::uint32_t type : types) {
                RkgCountedPtr<RkBody> body;
                CreateBodyOfType(type, body);
                body->SetTopoContext(topo);
                helper.RegisterBody(context, body.GetPointer(), 1.0, 1.0);
                bodies.push_back(body);
            }
            // What the geometry write records.
            RkTopoContextRecord& record = *helper.Records().data[helper.Records().size - 1];
            // The geometry section is not written here, so its two results are filled in by hand.
            // Types and tolerances are parallel arrays read at the same index, which is why a
            // tolerance is appended for uncompressed bodies too, as 0.0.
            for (std::uint32_t type : types) {
                record.BodyTypes.Append(type);
                record.BodyTolerances.Append(IsCompressedBodyType(type) ? summary.tolerance : 0.0);
            }
        }
        // WriteExtraGeometry produces only the content. The section opening before it and the 0
        // after it are written by the test, so that the result can be compared with a whole
        // fixture section.
        const auto written = SerializedBits(context, [&](RkSerialization& s) {
            palvex::test::WriteSectionOpening(s, 307);
            helper.WriteExtraGeometry(s);
            s.WriteUnsignedInteger(0);
        });
        // The fixture bytes are stored deflated, while `written` is the plain bit stream, so they
        // have to be inflated before the comparison.
        const auto expected = Inflate(palvex::test::FixtureBytes(fixture.file, fixture.extraGeometry, fixture.modelFile));
        palvex::test::ExpectFixtureBits(written, expected);
    }
}

// Both bodies have a recorded tolerance, but 0.5 belongs to the uncompressed type 154 and must not
// reach the stream. What is written is the count 2, then 156 with 0.25, then 154 alone. Writing
// the second tolerance would leave a reader eight bytes or so out of step, since it expects none
// there.
TEST(RkExtraGeometrySectionTest, ASummaryCarriesTheToleranceOfCompressedBodiesOnly) {
    RkTopoContextRecord record(RkTopoContextRecord::kWrite, nullptr);
    record.BodyTypes.Append(156);
    record.BodyTypes.Append(154);
    record.BodyTolerances.Append(0.25);
    record.BodyTolerances.Append(0.5);
    RkSerializationWriteContext context(8137);
    EXPECT_EQ(SerializedBits(context, [&](RkSerialization& s) { record.WriteGeometrySummary(s); }),
              PlainBits([](RkgSerialization& out) {
                  out.WriteUnsignedInteger(2);
                  out.WriteUnsignedInteger(156);
                  out.WriteDouble(0.25);
                  out.WriteUnsignedInteger(154);
              }));
}

// One context of three faces, in one B-rep data.
struct ThreeFaces {
    RkSerializationWriteContext context{8137};
    palvex::test::ContextPtr topo{new RkTopoContext()};
    palvex::test::FacePtr faces[3] = {palvex::test::Face(nullptr), palvex::test::Face(nullptr),
                                      palvex::test::Face(nullptr)};
    // Built from `topo` and `faces`, so it has to be declared after them: members are initialized
    // in the order of their declaration, whatever the constructor says.
    palvex::test::BrepPtr body = palvex::test::Brep(topo, {faces[0], faces[1], faces[2]});

    // Registering the body creates record 0 of the helper, the one Written serializes. Faces can
    // be given graphics afterwards, because they are looked at when the record is written.
    ThreeFaces() { context.ContextHelper().RegisterBody(context, body.GetPointer(), 1.0, 1.0); }

    void Give(std::uint32_t face, const RkGraphics& graphics) {
        auto* record = new RkSpecificBaseData();
        // Assigns just the RkGraphics part of the record and leaves the rest of the new object as
        // constructed.
        static_cast<RkGraphics&>(*record) = graphics;
        faces[face]->SetSpecificBaseData(record);
    }

    std::vector<std::uint8_t> Written() {
        return SerializedBits(context, [&](RkSerialization& s) {
            // A current record left by an earlier context must not count.
            s.SetCurrentGraphics(RkGraphics(5, 5, 5));
            context.ContextHelper().Records().data[0]->WriteGraphics(s);
        });
    }
};

// Nothing to say about faces takes two forms, no records at all and a record equal to the default,
// and both must shrink to a single 0, the number of treated kinds. The object is reused, so the
// second result differs from the first only through the default record on face 0.
TEST(RkExtraGeometrySectionTest, FaceGraphicsAreWrittenOnlyWhenAFaceHasSome) {
    ThreeFaces none;
    EXPECT_EQ(none.Written(), PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(0); }));
    // Default graphics count as none.
    none.Give(0, DefaultFaceGraphics());
    EXPECT_EQ(none.Written(), PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(0); }));
}

// A face record in full at the stream's version: Bool 0, layer + 1 (0 for
// none), line style (0 for unregistered), behaviour low byte then high byte.
void FullRecord(RkgSerialization& out, std::uint32_t layerPlusOne, std::uint8_t low, std::uint8_t high) {
    out.WriteBoolean(0);
    out.WriteUnsignedInteger(layerPlusOne);
    out.WriteUnsignedInteger(0);
    out.WriteCharacter(low);
    out.WriteCharacter(high);
}

// After the kind count, the kind 149 and the number of faces, each face starts with a Bool: 0 if
// it has no record, 1 if one follows. A second Bool then tells whether the record equals the
// current one (1, the shortcut) or is written in full (0, which FullRecord writes itself). A full
// record becomes the current one for the faces after it.
TEST(RkExtraGeometrySectionTest, FaceGraphicsWriteFullRecordsAndTheShortcutForARepeat) {
    // Layer 2 is written as 3, since 0 is kept for no layer. The two behaviour bits together make
    // 0x0009, hence the bytes 0x09 and 0x00 in the expected streams.
    const RkGraphics red(2, RkGraphics::kNoIndex,
                         static_cast<std::uint16_t>(RkGraphics::kShowBit | RkGraphics::kColorSonPriorityBit));
    // Has no layer and a bit in the upper byte: it is written with layer value 0 and the bytes
    // 0x00, 0x02, which would come out reversed if the byte order were wrong.
    const RkGraphics hidden(RkGraphics::kNoIndex, RkGraphics::kNoIndex, 0x0200);
    const RkGraphics plain = DefaultFaceGraphics();
    struct Case {
        const char* name;
        const RkGraphics* given[3];  // null: the face has no record
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {"only the second face",
         {nullptr, &red, nullptr},
         PlainBits([](RkgSerialization& out) {
             out.WriteUnsignedInteger(1);
             out.WriteUnsignedInteger(149);
             out.WriteUnsignedInteger(3);
             // The first face has no record. It still takes its Bool, because the reader assigns
             // records to faces by position.
             out.WriteBoolean(0);
             out.WriteBoolean(1);
             FullRecord(out, 3, 0x09, 0x00);
             out.WriteBoolean(0);
         })},
        {"a second equal record is the shortcut",
         {&red, &red, &hidden},
         PlainBits([](RkgSerialization& out) {
             out.WriteUnsignedInteger(1);
             out.WriteUnsignedInteger(149);
             out.WriteUnsignedInteger(3);
             out.WriteBoolean(1);
             FullRecord(out, 3, 0x09, 0x00);
             // The first Bool says that the second face has a record, the second that it equals
             // the one just written, so no further fields follow.
             out.WriteBoolean(1);
             out.WriteBoolean(1);
             out.WriteBoolean(1);
             FullRecord(out, 0, 0x00, 0x02);
         })},
        {"a default first record is the shortcut, the current record being reset",
         {&plain, &red, nullptr},
         PlainBits([](RkgSerialization& out) {
             out.WriteUnsignedInteger(1);
             out.WriteUnsignedInteger(149);
             out.WriteUnsignedInteger(3);
             // Face 0 carries default graphics. They alone would not be written, but another face
             // has something to say, so the face list exists and this record appears in it. It
             // equals the default that the current record was reset to, hence the shortcut. Had
             // the 5, 5, 5 left by Written counted, a full record would stand here.
             out.WriteBoolean(1);
             out.WriteBoolean(1);
             out.WriteBoolean(1);
             FullRecord(out, 3, 0x09, 0x00);
             out.WriteBoolean(0);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New faces for each case, so that graphics given in one case cannot reach the next.
        ThreeFaces faces;
        for (std::uint32_t i = 0; i < 3; ++i) {
            if (c.given[i] != nullptr) {
                faces.Give(i, *c.given[i]);
            }
        }
        EXPECT_EQ(faces.Written(), c.expected);
    }
}

// Exposes the record list of the read side.
struct ReadHelper : RkContextSerializationHelper {
    using RkContextSerializationHelper::GrowRecords;
    using RkContextSerializationHelper::ReadRecordAt;
};

// Covers the case where the geometry section was read first and the faces already exist. The
// graphics then go straight onto the faces in index order instead of waiting in the record.
TEST(RkExtraGeometrySectionTest, FaceGraphicsReadAfterTheGeometryGoOntoTheFaces) {
    PlainReader reader(PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(1);
        out.WriteUnsignedInteger(1);  // summary: one B-rep data
        out.WriteUnsignedInteger(154);
        out.WriteUnsignedInteger(1);  // one treated kind: faces
        out.WriteUnsignedInteger(149);
        out.WriteUnsignedInteger(3);
        out.WriteBoolean(1);  // the default record, by the shortcut
        out.WriteBoolean(1);
        out.WriteBoolean(1);  // a record in full: layer 2, no style, 0x0009
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(3);
        out.WriteUnsignedInteger(0);
        out.WriteCharacter(0x09);
        out.WriteCharacter(0x00);
        out.WriteBoolean(1);  // the same again
        out.WriteBoolean(1);
        out.WriteUnsignedInteger(77);
    }));
    palvex::test::ContextPtr topo(new RkTopoContext());
    palvex::test::FacePtr faces[3] = {palvex::test::Face(nullptr), palvex::test::Face(nullptr),
                                      palvex::test::Face(nullptr)};
    palvex::test::BrepPtr body = palvex::test::Brep(topo, {faces[0], faces[1], faces[2]});
    ReadHelper helper;
    // Puts the helper by hand into the state that a geometry read leaves: one record, marked as
    // read, with its context, its body and the body's type. ReadRecordAt counts from 0, StoreBody
    // from 1.
    helper.GrowRecords(1);
    RkTopoContextRecord& record = *helper.ReadRecordAt(0);
    record.GeometryRead = 1;
    record.Context = topo;
    // Must match the summary in the stream, one body of type 154; with GeometryRead set, a summary
    // that disagrees fails the read before any graphics are reached.
    record.BodyTypes.Append(154);
    record.StoreBody(1, body.GetPointer());
    // Left over from another context: the face list starts from the default.
    reader.stream.CurrentGraphics() = RkGraphics(5, 5, 5);

    ASSERT_EQ(helper.ReadExtraGeometry(reader.stream), 1u);
    std::uint32_t next = 0;
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
    // The value behind the section's content comes out intact only if the shortcuts and the full
    // record each consumed exactly their own bits.
    EXPECT_EQ(next, 77u);
    // The stream's layer value 3 comes back as layer 2, and the third face repeats the second
    // through the shortcut. The first face gets the default; it would get 5, 5, 5 if the list
    // started from the graphics left on the stream.
    const RkGraphics expected[] = {DefaultFaceGraphics(), RkGraphics(2, RkGraphics::kNoIndex, 0x0009),
                                   RkGraphics(2, RkGraphics::kNoIndex, 0x0009)};
    for (int i = 0; i < 3; ++i) {
        const RkSpecificBaseData* given = faces[i]->GetSpecificBaseData();
        ASSERT_NE(given, nullptr) << i;
        EXPECT_TRUE(static_cast<const RkGraphics&>(*given) == expected[i]) << i;
    }
    EXPECT_EQ(record.FaceGraphics.size, 0u) << "applied and emptied";
}

// The stream announces two faces, while the context's body has one. Records are assigned by
// position, so a differing count cannot be matched to the faces and the read has to fail rather
// than apply a part.
TEST(RkExtraGeometrySectionTest, FaceGraphicsOfAnotherFaceCountFailTheRead) {
    PlainReader reader(PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(1);
        out.WriteUnsignedInteger(0);
        out.WriteUnsignedInteger(1);
        out.WriteUnsignedInteger(149);
        out.WriteUnsignedInteger(2);
        out.WriteBoolean(0);
        out.WriteBoolean(0);
    }));
    palvex::test::ContextPtr topo(new RkTopoContext());
    palvex::test::BrepPtr body = palvex::test::Brep(topo, {palvex::test::Face(nullptr)});
    ReadHelper helper;
    helper.GrowRecords(1);
    RkTopoContextRecord& record = *helper.ReadRecordAt(0);
    record.GeometryRead = 1;
    record.Context = topo;
    // BodyTypes stays empty here and the summary announces 0 bodies, so those two agree and the
    // face count is what the read fails on.
    record.StoreBody(1, body.GetPointer());
    // The counter keeps running across tests, so a new trace is recognised by an increase and not
    // by a fixed value.
    const std::uint64_t traced = palvex::detail::LastReadError().count;
    EXPECT_EQ(helper.ReadExtraGeometry(reader.stream), 0u);
    EXPECT_GT(palvex::detail::LastReadError().count, traced);
}

// For 7045 the stream is 2, then 1, 156, 0.001 and 0 for the first context, 1, 154 and 0 for the
// second, and 77. For 7044 the summaries are absent, leaving 2, 0, 0, 77. Reading either one by
// the other's rule would miss the sentinel.
TEST(RkExtraGeometrySectionTest, From7045TheSummaryGivesWaitingModelsEmptyBodiesAndTolerances) {
    for (std::uint32_t version : {7045u, 7044u}) {
        SCOPED_TRACE(version);
        const bool summaries = version >= 7045;
        PlainReader reader(PlainBits([&](RkgSerialization& out) {
                               out.WriteUnsignedInteger(2);
                               if (summaries) {
                                   out.WriteUnsignedInteger(1);
                                   out.WriteUnsignedInteger(156);
                                   out.WriteDouble(0.001);
                               }
                               out.WriteUnsignedInteger(0);
                               if (summaries) {
                                   out.WriteUnsignedInteger(1);
                                   out.WriteUnsignedInteger(154);
                               }
                               out.WriteUnsignedInteger(0);
                               out.WriteUnsignedInteger(77);
                           }),
                           version);
        RkContextSerializationHelper& helper = reader.context.GeometryReferences();
        RkgCountedPtr<RkBrepModel> compressed(new RkBrepModel());
        RkgCountedPtr<RkBrepModel> plain(new RkBrepModel());
        // References count contexts and bodies from 1. They are added before the read because the
        // models are waiting: ReadExtraGeometry resolves them once the summary has created the
        // bodies.
        helper.AddPendingBodyReference(1, 1, compressed.GetPointer());
        helper.AddPendingBodyReference(2, 1, plain.GetPointer());
        ASSERT_EQ(helper.ReadExtraGeometry(reader.stream), 1u);
        std::uint32_t next = 0;
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
        EXPECT_EQ(next, 77u);
        // Without a summary nothing is known about the bodies, so the models stay without B-rep
        // data and without the tolerance entry, and the record lists no types.
        if (!summaries) {
            EXPECT_EQ(compressed->GetBrepData(), nullptr);
            EXPECT_FALSE(compressed->GetAdditionalData(110));
            EXPECT_EQ(helper.Records().data[0]->BodyTypes.size, 0u);
            continue;
        }
        for (std::uint32_t i = 0; i < 2; ++i) {
            RkBrepModel& model = i == 0 ? *compressed : *plain;
            ASSERT_NE(model.GetBrepData(), nullptr);
            EXPECT_EQ(model.GetBrepData()->TopoContext().GetPointer(), helper.Records().data[i]->Context.GetPointer());
            // Both models get an entry under this key, including the one whose body has no
            // tolerance. The difference lies in its list of doubles: one value, 0.001, for type
            // 156, and an empty list for type 154.
            RkgCountedPtr<RkgAdditionalData> entry = model.GetAdditionalData(110);
            ASSERT_TRUE(entry);
            const auto& doubles = static_cast<const RkgAdditionalDataBaseTypes&>(*entry).doubles;
            if (i == 0) {
                ASSERT_EQ(doubles.size, 1u);
                EXPECT_DOUBLE_EQ(doubles.data[0], 0.001);
            } else {
                EXPECT_EQ(doubles.size, 0u);
            }
        }
    }
}

TEST(RkExtraGeometrySectionTest, AReferenceToABodyTheSummaryDoesNotHoldFailsTheRead) {
    // The geometry not read, the summary alone says which bodies there are:
    // a reference it leaves unresolved would read as a whole item without
    // its body. Two contexts: the first without bodies, the second with an
    // empty place before a body of type 154.
    struct Row {
        const char* name;
        std::uint32_t context;
        std::uint32_t body;
        const char* reason;
    };
    const Row rows[] = {
        {"a context without bodies", 1, 1,
         "the body reference (biased context 1, body 1) names no body: its context's summary holds 0 bodies"},
        {"an empty place", 2, 1,
         "the body reference (biased context 2, body 1) names no body: its context's summary holds 2 bodies, none "
         "at that place"},
        {"past the summary", 2, 3,
         "the body reference (biased context 2, body 3) names no body: its context's summary holds 2 bodies"},
        {"a context past the records", 3, 1,
         "the body reference (biased context 3, body 1) names no body: the extra geometry holds 2 contexts"},
        {"the body there", 2, 2, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlainReader reader(PlainBits([](RkgSerialization& out) {
                               // Two contexts, each followed by a 0 for no treated kinds. The
                               // first announces 0 bodies; the second announces 2, of which the
                               // first has type 0 and is the empty place, and the second has type
                               // 154. Only the reference (2, 2) therefore leads to a body.
                               out.WriteUnsignedInteger(2);
                               out.WriteUnsignedInteger(0);
                               out.WriteUnsignedInteger(0);
                               out.WriteUnsignedInteger(2);
                               out.WriteUnsignedInteger(0);
                               out.WriteUnsignedInteger(154);
                               out.WriteUnsignedInteger(0);
                           }),
                           8137);
        RkContextSerializationHelper& helper = reader.context.GeometryReferences();
        RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
        helper.AddPendingBodyReference(row.context, row.body, model.GetPointer());
        const bool whole = *row.reason == 0;
        EXPECT_EQ(helper.ReadExtraGeometry(reader.stream), whole ? 1u : 0u);
        EXPECT_EQ(reader.stream.ReadPlace().Reason, row.reason);
        // A failed reference must also leave the model without B-rep data, not just return 0.
        EXPECT_EQ(model->GetBrepData() != nullptr, whole);
    }
}

// The record already knows one body of type 154 from the geometry. The same type passes, and so
// does 0; another type (153) or another count (2) contradicts the geometry and fails.
TEST(RkExtraGeometrySectionTest, ASummaryReadAfterTheGeometryMustAgreeWithIt) {
    struct Case {
        std::uint32_t count, type;
        std::uint32_t result;
    };
    for (const Case c : {Case{1, 154, 1}, Case{1, 0, 1}, Case{1, 153, 0}, Case{2, 154, 0}}) {
        PlainReader reader(PlainBits([&](RkgSerialization& out) {
            out.WriteUnsignedInteger(c.count);
            for (std::uint32_t i = 0; i < c.count; ++i) {
                out.WriteUnsignedInteger(c.type);
            }
        }));
        RkTopoContextRecord record(RkTopoContextRecord::kRead, nullptr);
        record.GeometryRead = 1;
        record.BodyTypes.Append(154);
        EXPECT_EQ(record.ReadGeometrySummary(reader.stream), c.result);
        if (c.result == 1) {
            // The summary's type replaces the known one even when it is 0, so after the second
            // case the record no longer says 154.
            EXPECT_EQ(record.BodyTypes.data[0], c.type);
            // The record was built with a null context. It has to stay null, because a summary
            // creates a context only when the geometry has not been read.
            EXPECT_FALSE(record.Context) << "the geometry's context stays";
        }
    }
}

}  // namespace
