// The own-format records of markup positions and leaders: one harness runs
// rows of (class, what travels, version, what reads back) through a write
// context and a read context built for the same version and second version,
// and checks that the reader stands right after the record.

#include <gtest/gtest.h>

#include <cstdint>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/WriteEntityTable.h"
#include "support/CountingAllocator.h"
#include "support/MarkupFixtures.h"
#include "support/PrcEntityStreams.h"

namespace {

using palvex::test::IdentityPlane;
using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// This value is written right after a record, in the same bit stream. If a reader stops too early
// or runs too far, the next integer it takes is not 0xBEEF, so a mismatch in length shows up even
// when all the fields checked were right.
constexpr std::uint32_t kSentinel = 0xBEEF;

// One row: what is written at (version, second version), and what the read
// of it must give. A row that expects a failure reads no sentinel.
struct NativeRow {
    // The row's name serves as its printed form and, after RowName, as part of the test's name. It
    // must therefore be unique within its suite even once its punctuation has been replaced.
    std::string name;
    // The version goes to the constructors of both contexts, while the second version is set in
    // their FileInfo afterwards. The two are varied independently: position rows keep 8227 as
    // version and lower only the second one to reach the older way of telling the kind.
    std::uint32_t version;
    std::uint32_t secondVersion;
    std::function<void(RkSerialization&)> write;
    // The callback reads the record and checks it in one go. It has to consume exactly what
    // `write` produced, because the harness reads the sentinel from the same stream straight after
    // it.
    std::function<void(RkDeserialization&)> readAndCheck;
    // When set, the stream must end with status 1 after the callback; when clear, it must end with
    // status 0.
    bool fails = false;
    // The optional set-ups run once their context exists and before anything is written or read.
    // This is where a row fills tables or names the current markup; an empty function means that
    // the fresh context is used as it is.
    std::function<void(PrcEntityWriter&)> setUpWriter = {};
    std::function<void(PrcEntityReader&)> setUpReader = {};
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const NativeRow& row, std::ostream* out) { *out << row.name; }

class NativeVersionTable : public ::testing::TestWithParam<NativeRow> {};

// Write and read use separate contexts, so nothing passes between them except the bits and
// whatever the two set-ups put in on purpose. A row that needs a shared object must enter it on
// both sides itself.
TEST_P(NativeVersionTable, TheRecordReadsBackAsWrittenForItsVersion) {
    const NativeRow& row = GetParam();
    PrcEntityWriter writer(row.version);
    writer.context.FileInfo().SecondVersion = row.secondVersion;
    if (row.setUpWriter) {
        row.setUpWriter(writer);
    }
    // The record and the sentinel are written within one Write call, so the sentinel follows the
    // record's last bit and not the start of a new buffer.
    std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& s) {
        row.write(s);
        s.WriteUnsignedInteger(kSentinel);
    });
    PrcEntityReader reader(std::move(bits), row.version, false);
    reader.context.FileInfo().SecondVersion = row.secondVersion;
    if (row.setUpReader) {
        row.setUpReader(reader);
    }
    // An ASSERT that fails inside the callback leaves only the callback. The status checks below
    // still run, so a failing row can report both a wrong value and the state of the stream.
    row.readAndCheck(reader.stream);
    if (row.fails) {
        EXPECT_EQ(reader.Status(), 1u);
        return;
    }
    EXPECT_EQ(reader.Status(), 0u);
    std::uint32_t sentinel = 0;
    EXPECT_TRUE(reader.stream.ReadUnsignedInteger(sentinel) != 0 && sentinel == kSentinel)
        << "the record was not read to its end";
}

// Positions.

RkgCountedPtr<RkMarkupPosition> ReadPosition(RkDeserialization& stream, std::uint32_t expected = 1) {
    RkgCountedPtr<RkMarkupPosition> read;
    EXPECT_EQ(ReadMarkupPosition(stream, read), expected);
    return read;
}

void Expect3d(RkDeserialization& stream, const Point3& point) {
    const RkgCountedPtr<RkMarkupPosition> read = ReadPosition(stream);
    // The type is asserted before the cast below, since static_cast checks nothing at run time.
    // The helper returns void because ASSERT macros need that.
    ASSERT_TRUE(read && read->GetType() == kRkMarkupPosition3dType);
    const Point3& got = static_cast<RkMarkupPosition3d&>(*read).GetPoint();
    EXPECT_EQ(got.x, point.x);
    EXPECT_EQ(got.y, point.y);
    EXPECT_EQ(got.z, point.z);
}

// A 2D position at (x, y) with that normal offset, on a plane through
// (0, 0, planeZ) with the world axes, or on none.
void Expect2d(RkDeserialization& stream, double x, double y, double offset, const double* planeZ) {
    const RkgCountedPtr<RkMarkupPosition> read = ReadPosition(stream);
    ASSERT_TRUE(read && read->GetType() == kRkMarkupPosition2dType);
    auto& position = static_cast<RkMarkupPosition2d&>(*read);
    // Doubles are compared exactly here and in the other helpers: the values should come back
    // unchanged, so no tolerance is given.
    EXPECT_EQ(position.GetPlaneCoordinates()[0], x);
    EXPECT_EQ(position.GetPlaneCoordinates()[1], y);
    EXPECT_EQ(position.GetNormalOffset(), offset);
    // A null `planeZ` asks for a position without plane. The pointer lets one helper serve both
    // cases without reserving some height as a marker for none.
    if (planeZ == nullptr) {
        EXPECT_EQ(position.GetPlane(), nullptr);
        return;
    }
    ASSERT_NE(position.GetPlane(), nullptr);
    const RkgAxis2Placement& placement = *position.GetPlane()->GetPlacement();
    EXPECT_EQ(placement.GetOrigin().z, *planeZ);
    EXPECT_EQ(placement.GetXDirection().x, 1.0);
    EXPECT_EQ(placement.GetYDirection().y, 1.0);
}

// The constant has static storage, so the rows' lambdas can use its address without a capture,
// although they run long after the function that built them has returned.
const double kPlaneZ = 4.0;

// A markup placed on the plane z = 4 at (5, 6) with offset 0.75, with a
// linked item that targets it: the reference positions' anchor.
struct ReferencedMarkup {
    // The member initializers have already run when this body starts, so `markup` exists and can
    // be given its position.
    ReferencedMarkup() {
        markup->SetPosition(palvex::test::Position2d(5.0, 6.0, 0.75, IdentityPlane(kPlaneZ)));
    }
    // `markup` must stay declared before `link`: members are initialized in declaration order, and
    // the link's initializer uses the markup.
    RkgCountedPtr<RkMarkup> markup{new RkMarkup()};
    RkgCountedPtr<RkMarkupLinkedItem> link{new RkMarkupLinkedItem(markup)};
};

// Returns a new object that nobody holds yet; the rows hand it straight to Writes, which takes it
// into a counted pointer. The attach code is set to 10 so that the read can show it was dropped:
// had it been left at its default, a lost code and a kept one would look the same.
RkMarkupPositionReference* Reference(const RkgCountedPtr<RkMarkupLinkedItem>& link, double dx, double dy) {
    auto* const reference = new RkMarkupPositionReference();
    reference->SetLinkedItem(link.GetPointer());
    reference->SetAttachCode(10);
    reference->SetOffset(dx, dy);
    return reference;
}

// A position record, written as the object's own Serialize.
std::function<void(RkSerialization&)> Writes(RkMarkupPosition* position) {
    // The counted pointer is copied into the lambda and keeps the position alive for as long as
    // the row exists. The position is serialized only when the test runs, after the row's set-up
    // has changed the write context.
    const RkgCountedPtr<RkMarkupPosition> held(position);
    return [held](RkSerialization& s) { EXPECT_EQ(held->Serialize(s), 1u); };
}

// A hand-made 2D record whose plane slot holds a cylinder.
std::function<void(RkSerialization&)> CylinderInPlaneSlot() {
    return [](RkSerialization& s) {
        if (s.GetSecondVersion() >= 7318) {
            s.WriteTypeId(kRkMarkupPosition2dType);
        } else {
            // Below second version 7318 the kind is a single flag, and 0 leads the reader to the
            // 2D layout.
            s.WriteBool(0);
        }
        s.WriteDouble(1.0);
        s.WriteDouble(2.0);
        // The presence flag announces a plane, so the reader has to take the surface that follows
        // and find out itself that it is not one.
        s.WriteBoolean(1);
        const RkgCylinder cylinder(RkgAxis2Placement(), 3.0);
        // The form of the surface depends on the version, whereas the kind above depends on the
        // second version.
        if (s.GetVersion() >= 6300) {
            cylinder.SerializePRC(s);
        } else {
            cylinder.Serialize(s);
        }
        s.WriteDouble(0.5);
    };
}

// GoogleTest evaluates this list before it runs the tests, so each row must own what it needs
// through its captures. Objects local to this function would otherwise be gone when the row is
// run.
std::vector<NativeRow> PositionRows() {
    std::vector<NativeRow> rows;
    rows.push_back({"3D typed at 8227", 8227, 8227, Writes(palvex::test::Position3d(1.0, 2.0, 3.0)),
                    [](RkDeserialization& s) { Expect3d(s, Point3(1.0, 2.0, 3.0)); }});
    rows.push_back({"3D under its kind flag at 7317", 8227, 7317, Writes(palvex::test::Position3d(-1.0, 0.5, 9.0)),
                    [](RkDeserialization& s) { Expect3d(s, Point3(-1.0, 0.5, 9.0)); }});
    // The plane in its three forms.
    for (const std::uint32_t version : {8227u, 6300u, 6299u, 4071u, 4028u, 4027u}) {
        // The offset written is 0.5 each time. From 4071 it is read back as 0.5; at 4028 and 4027
        // it is not in the record and reads as 0.0, while the plane and the coordinates still
        // arrive.
        const double offset = version >= 4071 ? 0.5 : 0.0;
        rows.push_back({"2D on a plane at " + std::to_string(version), version, 8227,
                        Writes(palvex::test::Position2d(1.5, -2.5, 0.5, IdentityPlane(kPlaneZ))),
                        [offset](RkDeserialization& s) { Expect2d(s, 1.5, -2.5, offset, &kPlaneZ); }});
    }
    rows.push_back({"2D on a plane under its kind flag at 7317", 8227, 7317,
                    Writes(palvex::test::Position2d(1.5, -2.5, 0.5, IdentityPlane(kPlaneZ))),
                    [](RkDeserialization& s) { Expect2d(s, 1.5, -2.5, 0.5, &kPlaneZ); }});
    // Without a plane the offset does not travel.
    {
        // The offset of 0.5 is set on purpose although no plane goes with it: the expected 0.0
        // shows that it was left out and not merely zero from the start.
        auto* const bare = new RkMarkupPosition2d();
        bare->SetCoordinates(7.0, 8.0);
        bare->SetNormalOffset(0.5);
        rows.push_back({"2D without plane carries no offset", 8227, 8227, Writes(bare),
                        [](RkDeserialization& s) { Expect2d(s, 7.0, 8.0, 0.0, nullptr); }});
    }
    // Below 7318 a 2D position without plane is what its reader makes of
    // the kind flag: a 3D one, at the origin (it evaluates to no point).
    {
        auto* const bare = new RkMarkupPosition2d();
        bare->SetCoordinates(7.0, 8.0);
        rows.push_back({"2D without plane at 7317 reads as 3D", 8227, 7317, Writes(bare),
                        [](RkDeserialization& s) { Expect3d(s, Point3(0.0, 0.0, 0.0)); }});
    }
    // Type id 0 is a successful read with a null result: the call returns 1, the status stays 0
    // and the sentinel must follow. 7318 is also the lowest second version at which the kind
    // travels as a type id.
    rows.push_back({"type id 0 is no position", 8227, 7318, [](RkSerialization& s) { s.WriteTypeId(0); },
                    [](RkDeserialization& s) { EXPECT_FALSE(ReadPosition(s)); }});
    // Unlike id 0, the id of the base kind is an error: the read returns 0, hands out no position
    // and leaves status 1.
    rows.push_back({"the base kind's id is refused", 8227, 8227,
                    [](RkSerialization& s) { s.WriteTypeId(kRkMarkupPositionType); },
                    [](RkDeserialization& s) { EXPECT_FALSE(ReadPosition(s, 0)); }, true});
    // Only the return value and the status are checked in the two cylinder rows. What the reader
    // had made before it met the wrong surface may still be handed out, so the pointer is left
    // unchecked.
    rows.push_back({"a cylinder in the plane slot at 5000", 5000, 7317, CylinderInPlaneSlot(),
                    [](RkDeserialization& s) { ReadPosition(s, 0); }, true});
    rows.push_back({"a cylinder in the plane slot at 6300", 6300, 8227, CylinderInPlaneSlot(),
                    [](RkDeserialization& s) { ReadPosition(s, 0); }, true});

    // Reference positions: the anchor travels when the file locates it.
    const auto anchor = std::make_shared<ReferencedMarkup>();
    // Registering the link in the write context is what lets the record name it. `known` is the
    // matching half: it enters the same object on the read side, so that the name leads back to
    // it.
    const auto located = [anchor](PrcEntityWriter& w) { w.context.RegisterEntity(anchor->link.GetPointer()); };
    const auto known = [anchor](PrcEntityReader& r) {
        r.context.IdentifierTable().AddReadEntity(anchor->link.GetPointer(), 0);
    };
    // With `linked` the test asks for the very object of the anchor and not an equal one, which
    // shows that the item was found in the reader's table rather than made anew.
    const auto expectReference = [anchor](RkDeserialization& s, bool linked, double dx, double dy) {
        const RkgCountedPtr<RkMarkupPosition> read = ReadPosition(s);
        ASSERT_TRUE(read && read->GetType() == kRkMarkupPositionReferenceType);
        const auto& reference = static_cast<const RkMarkupPositionReference&>(*read);
        EXPECT_EQ(reference.GetLinkedItem(), linked ? anchor->link.GetPointer() : nullptr);
        EXPECT_EQ(reference.GetOffsetX(), dx);
        EXPECT_EQ(reference.GetOffsetY(), dy);
        // The attach code does not travel.
        EXPECT_EQ(reference.GetAttachCode(), RkMarkupPositionReference::kNoAttachCode);
    };
    rows.push_back({"reference located at 8227", 8227, 8227, Writes(Reference(anchor->link, 1.0, 2.0)),
                    [=](RkDeserialization& s) { expectReference(s, true, 1.0, 2.0); }, false, located, known});
    // Neither context knows the link here, so the item is lost and only the offset (1.0, 2.0)
    // arrives. Comparing this row with the one before separates the two parts of the record.
    rows.push_back({"reference unlocatable: flag false, offset still travels", 8227, 8227,
                    Writes(Reference(anchor->link, 1.0, 2.0)),
                    [=](RkDeserialization& s) { expectReference(s, false, 1.0, 2.0); }});
    // At 8226 the link is still found but the offset reads as (0, 0), so 8227 is the second
    // version from which the offset is part of the record.
    rows.push_back({"reference below second version 8227 has no offset", 8227, 8226,
                    Writes(Reference(anchor->link, 1.0, 2.0)),
                    [=](RkDeserialization& s) { expectReference(s, true, 0.0, 0.0); }, false, located, known});
    // Below 7318 it goes as the 2D position its plane query gives: the
    // referenced markup's plane and offset (it has no drawing, so no
    // coordinates on it).
    rows.push_back({"reference with a plane at 7317 reads as 2D", 8227, 7317,
                    Writes(Reference(anchor->link, 1.0, 2.0)),
                    [](RkDeserialization& s) { Expect2d(s, 0.0, 0.0, 0.75, &kPlaneZ); }});
    // Without an item there is no plane to ask for, so the record takes the same way as a 2D
    // position without plane and comes back as a 3D one at the origin.
    rows.push_back({"reference without item at 7317 reads as 3D", 8227, 7317,
                    Writes(new RkMarkupPositionReference()),
                    [](RkDeserialization& s) { Expect3d(s, Point3(0.0, 0.0, 0.0)); }});
    return rows;
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique. "3D typed at 8227" becomes "3D_typed_at_8227"; two rows that differ only in punctuation
// would clash.
std::string RowName(const ::testing::TestParamInfo<NativeRow>& info) {
    std::string name;
    for (const char c : info.param.name) {
        // The cast is needed because isalnum has undefined behaviour for negative values, which a
        // plain char can have.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Positions, NativeVersionTable, ::testing::ValuesIn(PositionRows()), RowName);

// Leaders.

// A leader with two positions, an end symbol (5, 2.0, 45.0), value 7, the
// parameters (0.25, 0.5), a chained leader with one position and value 9,
// stub selector 3 and a stub of one entry.
RkgCountedPtr<RkMarkupLeader> FullLeader() {
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    leader->AddPosition(palvex::test::Position3d(1.0, 2.0, 3.0));
    leader->AddPosition(palvex::test::Position2d(4.0, 5.0, 0.5, IdentityPlane(kPlaneZ)));
    leader->SetEndSymbol(new RkLeaderSymbol(5, 2.0, 45.0));
    leader->SetEndSymbolCode(7);
    leader->AddParameterPair(0.25, 0.5);
    RkgCountedPtr<RkMarkupLeader> next(new RkMarkupLeader());
    next->AddPosition(palvex::test::Position3d(-1.0, -2.0, -3.0));
    next->SetEndSymbolCode(9);
    // The setters that return a status answer 0 for success, while the read and serialize calls of
    // this test answer 1.
    EXPECT_EQ(leader->SetNextLeader(next.GetPointer()), 0u);
    leader->SetStubSelector(3);
    auto* const stub = new RkMarkupLeaderStub();
    const double value = 1.5;
    // This gives 68, the code that ExpectFullLeader looks for when the stub has travelled.
    const std::uint32_t code = 2 * 32 + 4;
    stub->AddValues(&value, &code, 1);
    leader->SetStub(stub);
    return leader;
}

// Wraps the read for rows that may succeed or fail. The case where the leader itself cannot be
// allocated calls ReadMarkupLeader directly, since then there is no object and the check for one
// below would not hold.
RkgCountedPtr<RkMarkupLeader> ReadLeader(RkDeserialization& stream, std::uint32_t expected = 1) {
    RkgCountedPtr<RkMarkupLeader> read;
    EXPECT_EQ(ReadMarkupLeader(stream, nullptr, read), expected);
    // The reader hands out what it made, also when the read failed.
    EXPECT_TRUE(read);
    return read;
}

// The lambda shares ownership of the leader, and the leader is written only when the row runs. The
// same leader can therefore give different records, depending on what the row's set-up put into
// the write context.
std::function<void(RkSerialization&)> WritesLeader(const RkgCountedPtr<RkMarkupLeader>& leader) {
    return [leader](RkSerialization& s) { EXPECT_EQ(leader->SerializeLeaderData(s), 1u); };
}

void ExpectSymbol(const RkLeaderSymbol* symbol, std::uint32_t kind, double size, double angle) {
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->Kind(), kind);
    EXPECT_EQ(symbol->Size(), size);
    EXPECT_EQ(symbol->Angle(), angle);
}

// What of FullLeader a version carries.
struct LeaderReach {
    std::uint32_t version;
    bool symbol;    // the end symbol, the value and the parameters
    bool shared;    // the symbol's size and angle, and the chained leader
    bool selector;  // the stub selector
    bool stub;
};

void ExpectFullLeader(RkDeserialization& stream, const LeaderReach& reach) {
    const RkgCountedPtr<RkMarkupLeader> read = ReadLeader(stream);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Positions().size, 2u);
    ASSERT_TRUE(read->Positions()[0] && read->Positions()[0]->GetType() == kRkMarkupPosition3dType);
    ASSERT_TRUE(read->Positions()[1] && read->Positions()[1]->GetType() == kRkMarkupPosition2dType);
    EXPECT_EQ(static_cast<const RkMarkupPosition3d&>(*read->Positions()[0]).GetPoint().z, 3.0);
    // The normal offset follows the rule for positions, not one of the reach flags: a position
    // inside a leader loses it below 4071 just as one on its own does.
    EXPECT_EQ(read->Positions()[1]->GetNormalOffset(), reach.version >= 4071 ? 0.5 : 0.0);
    if (reach.symbol) {
        // From 4071 to 4190 only the kind of the symbol is carried, so the size 2.0 and the angle
        // 45.0 come back as the defaults 0.0 and 30.0. From 4191 all three arrive.
        ExpectSymbol(read->GetEndSymbol().GetPointer(), 5, reach.shared ? 2.0 : 0.0, reach.shared ? 45.0 : 30.0);
        EXPECT_EQ(read->GetEndSymbolCode(), 7u);
        ASSERT_EQ(read->Parameters().size, 2u);
        EXPECT_EQ(read->Parameters()[0], 0.25);
        EXPECT_EQ(read->Parameters()[1], 0.5);
    } else {
        // Below 4071 the reader makes no symbol at all. That differs from versions 4071 to 4190,
        // where a symbol is present in any case.
        EXPECT_FALSE(read->GetEndSymbol());
        EXPECT_EQ(read->GetEndSymbolCode(), 0u);
        EXPECT_EQ(read->Parameters().size, 0u);
    }
    if (reach.shared) {
        const RkMarkupLeader* const next = read->GetNextLeader().GetPointer();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetEndSymbolCode(), 9u);
        ASSERT_EQ(next->Positions().size, 1u);
        // The chained leader was built without a symbol or a successor, and neither must leak into
        // it from the head that was read around it.
        EXPECT_FALSE(next->GetEndSymbol());
        EXPECT_FALSE(next->GetNextLeader());
    } else {
        EXPECT_FALSE(read->GetNextLeader());
    }
    // A version without the selector has to leave the default in place, not zero.
    EXPECT_EQ(read->GetStubSelector(), reach.selector ? 3u : kRkDefaultStubSelector);
    if (reach.stub) {
        ASSERT_TRUE(read->GetStub());
        ASSERT_EQ(read->GetStub()->Values().size, 1u);
        EXPECT_EQ(read->GetStub()->Values()[0], 1.5);
        EXPECT_EQ(read->GetStub()->Codes()[0], 68u);
    } else {
        EXPECT_FALSE(read->GetStub());
    }
}

// A leader record written field by field at a version from 6185, with no
// markup current, no positions, symbol or stub; `chained` writes what follows
// the chained leader's presence flag, or there is none.
void WriteBareLeader(RkSerialization& s, const std::function<void(RkSerialization&)>& chained) {
    RkMarkupLeader step;
    step.SerializeStepData(s);
    // These two flags are the link: no current markup, and no link to follow. An index would be
    // written only if both were set. After them come the position count, the end symbol flag, the
    // value and the parameter count.
    s.WriteBoolean(0);
    s.WriteBoolean(0);
    s.WriteUnsignedInteger(0);
    s.WriteBoolean(0);
    s.WriteUnsignedInteger(0);
    s.WriteUnsignedInteger(0);
    s.WriteBoolean(chained ? 1 : 0);
    if (chained) {
        // The chained leader sits in the middle of its parent's record: the parent's selector and
        // stub flag come after it. In a chain of three, the tails of the records therefore follow
        // in reverse order, the innermost first.
        chained(s);
    }
    // The selector is a signed integer, and the flag after it says that no stub follows.
    s.WriteInteger(11);
    s.WriteBoolean(0);
}

// `depth` leaders, each the inline chained leader of the one before.
void WriteInlineChain(RkSerialization& s, std::uint32_t depth) {
    if (depth == 1) {
        WriteBareLeader(s, {});
        return;
    }
    WriteBareLeader(s, [depth](RkSerialization& inner) {
        // After the presence flag, a 0 says that the chained leader is written in place;
        // ChainedByIndex writes 1 and an index instead.
        inner.WriteBoolean(0);
        WriteInlineChain(inner, depth - 1);
    });
}

// The index refers to the entity table of the read context, so what it names depends on the row:
// an object entered by the set-up, or a leader that is still being read.
std::function<void(RkSerialization&)> ChainedByIndex(std::uint32_t index) {
    return [index](RkSerialization& s) {
        s.WriteBoolean(1);
        s.WriteUnsignedInteger(index);
    };
}

// The count includes the starting leader, and null gives 0. The loop ends only on a finite chain.
std::uint32_t ChainLengthOf(const RkMarkupLeader* leader) {
    std::uint32_t length = 0;
    for (; leader != nullptr; leader = leader->GetNextLeader().GetPointer()) {
        ++length;
    }
    return length;
}

// The length includes the head, so 0 and 1 both give a single leader. It builds the chain from
// front to back, so each new leader is held by the one before it.
RkgCountedPtr<RkMarkupLeader> ModelChain(std::uint32_t length) {
    RkgCountedPtr<RkMarkupLeader> head(new RkMarkupLeader());
    RkMarkupLeader* last = head.GetPointer();
    for (std::uint32_t i = 1; i < length; ++i) {
        RkgCountedPtr<RkMarkupLeader> next(new RkMarkupLeader());
        EXPECT_EQ(last->SetNextLeader(next.GetPointer()), 0u);
        // The raw pointer stays valid after the local counted pointer goes out of scope, because
        // the previous leader now holds the new one.
        last = next.GetPointer();
    }
    return head;
}

// Two markups with two linked items each: the written one's second item
// anchors the leader, the read one stands as the current markup of the read.
struct LinkedMarkups {
    LinkedMarkups() {
        for (RkMarkup* markup : {written.GetPointer(), read.GetPointer()}) {
            for (int i = 0; i < 2; ++i) {
                markup->AddLinkedItem(new RkMarkupLinkedItem());
            }
        }
        // The second item is taken so that the index is 1: a reader that fell back to 0 would find
        // the first item and fail the comparison.
        leader->SetLinkedItem(written->LinkedItems()[1].GetPointer());
    }
    RkgCountedPtr<RkMarkup> written{new RkMarkup()};
    RkgCountedPtr<RkMarkup> read{new RkMarkup()};
    RkgCountedPtr<RkMarkupLeader> leader{new RkMarkupLeader()};
};

std::vector<NativeRow> LeaderRows() {
    std::vector<NativeRow> rows;
    // The table goes in pairs of the last version before a change and the first one after it, such
    // as 4190 and 4191, so a limit that is off by one makes a row fail. 8227 stands for the newest
    // layout.
    const LeaderReach reaches[] = {
        {4070, false, false, false, false}, {4071, true, false, false, false}, {4190, true, false, false, false},
        {4191, true, true, false, false},   {6072, true, true, false, false},  {6073, true, true, true, false},
        {6184, true, true, true, false},    {6185, true, true, true, true},    {8227, true, true, true, true},
    };
    for (const LeaderReach& reach : reaches) {
        rows.push_back({"leader fields at " + std::to_string(reach.version), reach.version, 8227,
                        WritesLeader(FullLeader()),
                        [reach](RkDeserialization& s) { ExpectFullLeader(s, reach); }});
    }
    // At 4190 the reader supplies a symbol of kind 14 with the default size and angle, so a leader
    // written without symbol does not come back as it was. The next row shows that the absence is
    // kept from 4191 on.
    rows.push_back({"below 4191 a leader without symbol gets kind 14", 4190, 8227,
                    WritesLeader(RkgCountedPtr<RkMarkupLeader>(new RkMarkupLeader())), [](RkDeserialization& s) {
                        const RkgCountedPtr<RkMarkupLeader> read = ReadLeader(s);
                        ExpectSymbol(read->GetEndSymbol().GetPointer(), 14, 0.0, 30.0);
                    }});
    rows.push_back({"from 4191 a leader without symbol stays without", 4191, 8227,
                    WritesLeader(RkgCountedPtr<RkMarkupLeader>(new RkMarkupLeader())),
                    [](RkDeserialization& s) { EXPECT_FALSE(ReadLeader(s)->GetEndSymbol()); }});
    rows.push_back({"a null position entry reads back as null", 6185, 8227,
                    [](RkSerialization& s) {
                        RkMarkupLeader step;
                        step.SerializeStepData(s);
                        s.WriteBoolean(0);
                        s.WriteBoolean(0);
                        // The count covers null entries too: two entries are announced, the first
                        // with flag 0 and nothing after it, the second with flag 1 and a position
                        // record. The reader has to keep the empty slot so that the second
                        // position stays at index 1.
                        s.WriteUnsignedInteger(2);
                        s.WriteBoolean(0);
                        s.WriteBoolean(1);
                        RkMarkupPosition3d(Point3(1.0, 1.0, 1.0)).Serialize(s);
                        s.WriteBoolean(0);
                        s.WriteUnsignedInteger(0);
                        s.WriteUnsignedInteger(0);
                        s.WriteBoolean(0);
                        s.WriteInteger(11);
                        s.WriteBoolean(0);
                    },
                    [](RkDeserialization& s) {
                        const RkgCountedPtr<RkMarkupLeader> read = ReadLeader(s);
                        ASSERT_EQ(read->Positions().size, 2u);
                        EXPECT_FALSE(read->Positions()[0]);
                        EXPECT_TRUE(read->Positions()[1]);
                    }});

    // The link, by version, against the current markups.
    for (const std::uint32_t version : {5342u, 5343u, 6131u}) {
        const auto markups = std::make_shared<LinkedMarkups>();
        rows.push_back({"the link at " + std::to_string(version), version, 8227, WritesLeader(markups->leader),
                        [markups](RkDeserialization& s) {
                            EXPECT_EQ(ReadLeader(s)->GetLinkedItem(), markups->read->LinkedItems()[1].GetPointer());
                        },
                        false,
                        [markups](PrcEntityWriter& w) {
                            // ReservedPointer holds the current markup. The leader's link is
                            // written as a position in that markup's items, so it has to be set
                            // before the leader is written, and likewise on the read side.
                            w.context.MarkupGlobals().ReservedPointer = markups->written.GetPointer();
                        },
                        [markups](PrcEntityReader& r) {
                            r.context.MarkupGlobals().ReservedPointer = markups->read.GetPointer();
                        }});
    }
    {
        // Below 6131 the index names the current markup's legacy item.
        const auto markups = std::make_shared<LinkedMarkups>();
        // The set-up fills this list and the check reads it later, so both lambdas share one
        // vector. It is still empty when the row is built.
        const auto legacy = std::make_shared<std::vector<RkgCountedPtr<RkOldMarkupLinkedItem>>>();
        rows.push_back({"the link at 5343 names a legacy item", 5343, 8227, WritesLeader(markups->leader),
                        [legacy](RkDeserialization& s) {
                            // The link ends up in one of two places: a legacy item leaves
                            // GetLinkedItem null and is reached through LeaderOldLinkedItem
                            // instead.
                            const RkgCountedPtr<RkMarkupLeader> read = ReadLeader(s);
                            EXPECT_EQ(read->GetLinkedItem(), nullptr);
                            EXPECT_EQ(LeaderOldLinkedItem(read.GetPointer()), (*legacy)[1].GetPointer());
                        },
                        false,
                        [markups](PrcEntityWriter& w) {
                            w.context.MarkupGlobals().ReservedPointer = markups->written.GetPointer();
                        },
                        [markups, legacy](PrcEntityReader& r) {
                            RkgCountedPtr<RkMarkup> old(new RkMarkup());
                            for (int i = 0; i < 2; ++i) {
                                legacy->push_back(RkgCountedPtr<RkOldMarkupLinkedItem>(new RkOldMarkupLinkedItem()));
                                AddOldMarkupLinkedItem(old.GetPointer(), legacy->back());
                            }
                            // `old` is local to the set-up, so it is stored in the shared object
                            // to keep the markup alive until the leader has been read.
                            markups->read = old;
                            r.context.MarkupGlobals().ReservedPointer = old.GetPointer();
                        }});
    }
    for (const std::uint32_t version : {5342u, 5343u}) {
        const auto markups = std::make_shared<LinkedMarkups>();
        // The writer gets no current markup while the reader has one, so the missing link must
        // come from the record and not from the reader's state.
        rows.push_back({"no current markup: no link at " + std::to_string(version), version, 8227,
                        WritesLeader(markups->leader),
                        [](RkDeserialization& s) { EXPECT_EQ(ReadLeader(s)->GetLinkedItem(), nullptr); }, false, {},
                        [markups](PrcEntityReader& r) {
                            r.context.MarkupGlobals().ReservedPointer = markups->read.GetPointer();
                        }});
        const auto suppressed = std::make_shared<LinkedMarkups>();
        rows.push_back({"suppressed links are absent at " + std::to_string(version), version, 8227,
                        WritesLeader(suppressed->leader),
                        [](RkDeserialization& s) { EXPECT_EQ(ReadLeader(s)->GetLinkedItem(), nullptr); }, false,
                        [suppressed](PrcEntityWriter& w) {
                            w.context.MarkupGlobals().ReservedPointer = suppressed->written.GetPointer();
                            // The writer could resolve the link here, since its current markup is
                            // set; the flag alone keeps it out of the record.
                            w.context.SuppressLinkedItems = 1;
                        },
                        [suppressed](PrcEntityReader& r) {
                            r.context.MarkupGlobals().ReservedPointer = suppressed->read.GetPointer();
                        }});
    }
    {
        const auto markups = std::make_shared<LinkedMarkups>();
        const RkgCountedPtr<RkMarkupLinkedItem> stranger(new RkMarkupLinkedItem());
        // The leader now points to an item that belongs to neither markup, so no index can be
        // found for it. The write still succeeds and the leader reads back without a link.
        markups->leader->SetLinkedItem(stranger.GetPointer());
        rows.push_back({"an item outside the current markup is no link", 6131, 8227, WritesLeader(markups->leader),
                        [markups, stranger](RkDeserialization& s) {
                            EXPECT_EQ(ReadLeader(s)->GetLinkedItem(), nullptr);
                        },
                        false,
                        [markups](PrcEntityWriter& w) {
                            w.context.MarkupGlobals().ReservedPointer = markups->written.GetPointer();
                        },
                        [markups](PrcEntityReader& r) {
                            r.context.MarkupGlobals().ReservedPointer = markups->read.GetPointer();
                        }});
    }
    for (const std::uint32_t version : {5342u, 6131u}) {
        const auto markups = std::make_shared<LinkedMarkups>();
        // The written index is 1, but this markup has one item, whose index is 0. The reader must
        // refuse the index rather than drop the link.
        const auto single = std::make_shared<RkgCountedPtr<RkMarkup>>(new RkMarkup());
        (*single)->AddLinkedItem(new RkMarkupLinkedItem());
        rows.push_back({"a link index past the current markup's items fails at " + std::to_string(version), version,
                        8227, WritesLeader(markups->leader), [](RkDeserialization& s) { ReadLeader(s, 0); }, true,
                        [markups](PrcEntityWriter& w) {
                            w.context.MarkupGlobals().ReservedPointer = markups->written.GetPointer();
                        },
                        [single](PrcEntityReader& r) {
                            r.context.MarkupGlobals().ReservedPointer = single->GetPointer();
                        }});
        // A record that does carry a link needs a current markup on the read side. This is not the
        // mirror of the row without one on the write side, where no link was recorded and the read
        // succeeds.
        rows.push_back({"a link without current markup to read it fails at " + std::to_string(version), version,
                        8227, WritesLeader(markups->leader), [](RkDeserialization& s) { ReadLeader(s, 0); }, true,
                        [markups](PrcEntityWriter& w) {
                            w.context.MarkupGlobals().ReservedPointer = markups->written.GetPointer();
                        }});
    }

    // Shared parts through the markup tables.
    {
        // The two symbols have equal values but are different objects, one for the write table and
        // one for the read table. Comparing addresses then tells which of them the leader got.
        const auto symbol = RkgCountedPtr<RkLeaderSymbol>(new RkLeaderSymbol(6, 1.0, 20.0));
        const auto tableSymbol = RkgCountedPtr<RkLeaderSymbol>(new RkLeaderSymbol(6, 1.0, 20.0));
        const auto first = FullLeader();
        const auto second = FullLeader();
        first->SetEndSymbol(new RkLeaderSymbol(6, 1.0, 20.0));
        second->SetEndSymbol(new RkLeaderSymbol(6, 1.0, 20.0));
        // The write table is empty, so both symbols travel by value. The reader looks each of them
        // up in its own table and finds the equal entry, so both leaders end up with one object.
        rows.push_back({"unregistered equal symbols share the read table's one", 8227, 8227,
                        [first, second](RkSerialization& s) {
                            first->SerializeLeaderData(s);
                            second->SerializeLeaderData(s);
                        },
                        [tableSymbol](RkDeserialization& s) {
                            const RkgCountedPtr<RkMarkupLeader> a = ReadLeader(s);
                            const RkgCountedPtr<RkMarkupLeader> b = ReadLeader(s);
                            EXPECT_EQ(a->GetEndSymbol().GetPointer(), tableSymbol.GetPointer());
                            EXPECT_EQ(b->GetEndSymbol().GetPointer(), tableSymbol.GetPointer());
                        },
                        false, {},
                        [tableSymbol](PrcEntityReader& r) {
                            // A different symbol goes in first, so the right one stands at index
                            // 1. A reader that simply took the first entry would give the wrong
                            // object.
                            r.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(
                                RkgCountedPtr<RkLeaderSymbol>(new RkLeaderSymbol(1, 0.0, 30.0)));
                            r.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(tableSymbol);
                        }});
        const auto registered = FullLeader();
        // The leader must hold the very object that the set-up registers. It is then written as
        // index 0, and the reader takes entry 0 of its own table.
        registered->SetEndSymbol(symbol.GetPointer());
        const auto registerSymbol = [symbol](PrcEntityWriter& w) {
            w.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(symbol);
        };
        rows.push_back({"a registered symbol travels by index", 8227, 8227, WritesLeader(registered),
                        [tableSymbol](RkDeserialization& s) {
                            EXPECT_EQ(ReadLeader(s)->GetEndSymbol().GetPointer(), tableSymbol.GetPointer());
                        },
                        false, registerSymbol,
                        [tableSymbol](PrcEntityReader& r) {
                            r.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(tableSymbol);
                        }});
        // The write table has the symbol and the read table is empty, so index 0 names nothing and
        // the read must fail.
        rows.push_back({"a symbol index the read table lacks fails", 8227, 8227, WritesLeader(registered),
                        [](RkDeserialization& s) { ReadLeader(s, 0); }, true, registerSymbol});
        const auto stubbed = FullLeader();
        // Only the stub is registered. The symbol goes by value and reads well, so the failure
        // comes from the stub index near the end of the record.
        rows.push_back({"a stub index the read table lacks fails", 8227, 8227, WritesLeader(stubbed),
                        [](RkDeserialization& s) { ReadLeader(s, 0); }, true, [stubbed](PrcEntityWriter& w) {
                            w.context.MarkupGlobals().LeaderStubTable.FindOrAdd(stubbed->GetStub());
                        }});
    }

    // The chained leader.
    {
        const auto chained = std::make_shared<RkgCountedPtr<RkMarkupLeader>>(new RkMarkupLeader());
        const auto head = FullLeader();
        // This replaces the chained leader that FullLeader had set, so the head now points to the
        // object that both entity tables will know.
        EXPECT_EQ(head->SetNextLeader(chained->GetPointer()), 0u);
        rows.push_back({"a referenced chained leader is that very object", 6185, 8227, WritesLeader(head),
                        [chained](RkDeserialization& s) {
                            EXPECT_EQ(ReadLeader(s)->GetNextLeader().GetPointer(), chained->GetPointer());
                        },
                        false,
                        [chained](PrcEntityWriter& w) {
                            WriteEntityTable& table = w.context.EntityTable();
                            // The chained leader must be in the write table and have its write
                            // index before the head is written; otherwise it could not be named by
                            // reference. On the read side it is the first entity entered, which
                            // matches the index written.
                            const std::uint32_t position = table.AddReferencedObject(chained->GetPointer());
                            table.PrepareIndices();
                            table.EntityCounter = 0;
                            table.SetWriteIndex(position);
                        },
                        [chained](PrcEntityReader& r) {
                            r.context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(chained->GetPointer()));
                        }});
    }
    // With this set, the leaders being read are kept in the entity table, and index 0 in the next
    // two rows means the head. Without it that index would name nothing, and the rows would fail
    // for another reason than the loop.
    const auto keepEntities = [](PrcEntityReader& r) { r.context.EntityTable().KeepEntities = 1; };
    rows.push_back({"a chained leader naming its own leader fails", 6185, 8227,
                    [](RkSerialization& s) { WriteBareLeader(s, ChainedByIndex(0)); },
                    [](RkDeserialization& s) { ReadLeader(s, 0); }, true, {}, keepEntities});
    // The head contains a second leader in place, and that one names entry 0, the head, as its
    // successor. Accepting it would make two leaders hold each other by counted pointers.
    rows.push_back({"an inline chain closing on its head fails", 6185, 8227,
                    [](RkSerialization& s) {
                        WriteBareLeader(s, [](RkSerialization& inner) {
                            inner.WriteBoolean(0);
                            WriteBareLeader(inner, ChainedByIndex(0));
                        });
                    },
                    [](RkDeserialization& s) {
                        const RkgCountedPtr<RkMarkupLeader> read = ReadLeader(s, 0);
                        // Nothing holds itself: the chain stays finite.
                        EXPECT_LE(ChainLengthOf(read.GetPointer()), 2u);
                    },
                    true, {}, keepEntities});
    // The bound counts the head, so a chain of exactly kMaxChainDepth leaders is still read in
    // full, and the next row adds one leader to go past it.
    rows.push_back({"a chain of the depth bound reads", 6185, 8227,
                    [](RkSerialization& s) { WriteInlineChain(s, RkMarkupLeader::kMaxChainDepth); },
                    [](RkDeserialization& s) {
                        EXPECT_EQ(ChainLengthOf(ReadLeader(s).GetPointer()), RkMarkupLeader::kMaxChainDepth);
                    }});
    rows.push_back({"an inline chain past the depth bound fails", 6185, 8227,
                    [](RkSerialization& s) { WriteInlineChain(s, RkMarkupLeader::kMaxChainDepth + 1); },
                    [](RkDeserialization& s) { ReadLeader(s, 0); }, true});
    // The bound also covers leaders reached through a reference. The head adds one to the chain in
    // the table: with kMaxChainDepth - 1 entries the total is exactly the bound and reads, with
    // kMaxChainDepth it is one too many and fails.
    for (const std::uint32_t length : {RkMarkupLeader::kMaxChainDepth - 1, RkMarkupLeader::kMaxChainDepth}) {
        const auto table = std::make_shared<RkgCountedPtr<RkMarkupLeader>>(ModelChain(length));
        const bool fits = length < RkMarkupLeader::kMaxChainDepth;
        rows.push_back({"a head on a referenced chain of " + std::to_string(length), 6185, 8227,
                        [](RkSerialization& s) { WriteBareLeader(s, ChainedByIndex(0)); },
                        [fits, length](RkDeserialization& s) {
                            const RkgCountedPtr<RkMarkupLeader> read = ReadLeader(s, fits ? 1 : 0);
                            if (fits) {
                                EXPECT_EQ(ChainLengthOf(read.GetPointer()), length + 1);
                            }
                        },
                        !fits, {},
                        [table](PrcEntityReader& r) {
                            r.context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(table->GetPointer()));
                        }});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Leaders, NativeVersionTable, ::testing::ValuesIn(LeaderRows()), RowName);

// A chain deeper than its readers follow fails the write instead of giving
// a record that cannot be read back; one of the bound's depth is written.
TEST(MarkupLeaders, AChainPastTheDepthBoundFailsTheWrite) {
    for (const std::uint32_t length : {RkMarkupLeader::kMaxChainDepth, RkMarkupLeader::kMaxChainDepth + 1}) {
        const RkgCountedPtr<RkMarkupLeader> chain = ModelChain(length);
        PrcEntityWriter writer(6185);
        std::uint32_t status = 0;
        writer.Write([&](RkSerialization& s) {
            chain->SerializeLeaderData(s);
            // The status is taken inside the callback, where the stream is at hand, and kept in a
            // variable for the check afterwards.
            status = s.GetStatus();
        });
        EXPECT_EQ(status, length > RkMarkupLeader::kMaxChainDepth ? 1u : 0u) << length;
    }
}

// The link's flags and index as each version lays them out, compared with
// records written field by field.
TEST(MarkupLeaders, TheLinkIsLaidOutByVersion) {
    struct Case {
        const char* name;
        std::uint32_t version;
        bool current;
        bool suppressed;
        std::function<void(RkSerialization&)> link;
    };
    // The first flag says whether there is a current markup. At 5342 an index always follows, with
    // -1 for no link. At 5343 a second flag says whether links are written at all, and the index
    // follows only if both flags are set: the linked case gives 1, 1 and index 1.
    const Case cases[] = {
        {"no markup, 5342", 5342, false, false, [](RkSerialization& s) { s.WriteBoolean(0), s.WriteInteger(-1); }},
        {"no markup, 5343", 5343, false, false, [](RkSerialization& s) { s.WriteBoolean(0), s.WriteBoolean(1); }},
        {"suppressed, 5342", 5342, true, true, [](RkSerialization& s) { s.WriteBoolean(1), s.WriteInteger(-1); }},
        {"suppressed, 5343", 5343, true, true, [](RkSerialization& s) { s.WriteBoolean(1), s.WriteBoolean(0); }},
        {"linked, 5342", 5342, true, false, [](RkSerialization& s) { s.WriteBoolean(1), s.WriteInteger(1); }},
        {"linked, 5343", 5343, true, false,
         [](RkSerialization& s) { s.WriteBoolean(1), s.WriteBoolean(1), s.WriteInteger(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedMarkups markups;
        PrcEntityWriter writer(c.version);
        if (c.current) {
            writer.context.MarkupGlobals().ReservedPointer = markups.written.GetPointer();
        }
        writer.context.SuppressLinkedItems = c.suppressed ? 1 : 0;
        const std::vector<std::uint8_t> written =
            writer.Write([&](RkSerialization& s) { markups.leader->SerializeLeaderData(s); });
        // The same writer produces both byte strings, so they are made under identical settings
        // and can be compared byte for byte. The expected record ends with the chained leader's
        // flag because the selector and the stub do not exist yet at these versions.
        const std::vector<std::uint8_t> expected = writer.Write([&](RkSerialization& s) {
            RkMarkupLeader step;
            step.SerializeStepData(s);
            c.link(s);
            s.WriteUnsignedInteger(0);  // positions
            s.WriteBoolean(0);          // end symbol
            s.WriteUnsignedInteger(0);  // value
            s.WriteUnsignedInteger(0);  // parameters
            s.WriteBoolean(0);          // chained leader
        });
        EXPECT_EQ(written, expected);
    }
}

// Through the markup base, which makes itself the current markup while its
// leaders travel: a leader comes back anchored to the read markup's own
// linked item, also at versions whose reader takes the items as legacy links
// of other writers.
TEST(MarkupLeaders, AMarkupsLeadersComeBackOnItsOwnLinkedItems) {
    // 5000 and 6130 lie below 6131, where a link index may refer to legacy items, and 6200 lies
    // above it. They also fall on both sides of 6185, the first version with a stub.
    for (const std::uint32_t version : {5000u, 6130u, 6200u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
        const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
        // A first item without target puts the anchored one at index 1, so a link that was reset
        // to 0 would be noticed.
        markup->AddLinkedItem(new RkMarkupLinkedItem());
        const RkgCountedPtr<RkMarkupLinkedItem> item(
            new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(occurrence.GetPointer())));
        ASSERT_EQ(markup->AddLinkedItem(item.GetPointer()), 0u);
        const RkgCountedPtr<RkMarkupLeader> leader = FullLeader();
        leader->SetLinkedItem(item.GetPointer());
        ASSERT_EQ(markup->AddLeader(leader.GetPointer()), 0u);

        RkSerializationWriteContext context(version);
        context.FileInfo().SecondVersion = 8227;
        // The order matters: the prepare pass fills the shared tables, then the occurrence is
        // added, indexed and given its write index. All of this has to be done before Serialize,
        // which refers to these entries by index.
        markup->PrepareSerialize(context);
        context.EntityTable().AddReferencedObject(occurrence.GetPointer());
        context.EntityTable().PrepareIndices();
        context.EntityTable().SetWriteIndex(
            static_cast<std::uint32_t>(context.EntityTable().IndexOfObject(occurrence.GetPointer())));
        const std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
            markup->Serialize(s);
            s.WriteUnsignedInteger(kSentinel);
        });

        PrcEntityReader reader(bytes, version, false);
        reader.context.FileInfo().SecondVersion = 8227;
        // The occurrence itself is entered as the first entity of the read table, so the target of
        // the second item leads back to the same object.
        reader.context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(occurrence.GetPointer()));
        // The leader's tables are the read context's: the prepared symbol
        // and stub come by index.
        for (std::uint32_t i = 0; i < context.MarkupGlobals().LeaderSymbolTable.Count(); ++i) {
            RkgCountedPtr<RkLeaderSymbol> symbol;
            context.MarkupGlobals().LeaderSymbolTable.GetAt(symbol, static_cast<std::int32_t>(i));
            reader.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(symbol);
        }
        for (std::uint32_t i = 0; i < context.MarkupGlobals().LeaderStubTable.Count(); ++i) {
            RkgCountedPtr<RkMarkupLeaderStub> stub;
            context.MarkupGlobals().LeaderStubTable.GetAt(stub, static_cast<std::int32_t>(i));
            reader.context.MarkupGlobals().LeaderStubTable.FindOrAdd(stub);
        }
        std::uint32_t typeId = 0;
        // Serialize writes the type id ahead of the markup's own data, while Deserialize expects
        // to start after it, so the id is taken here first.
        ASSERT_EQ(reader.stream.ReadTypeId(typeId), 1u);
        const RkgCountedPtr<RkMarkup> read(new RkMarkup());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u) << reader.Status();
        std::uint32_t sentinel = 0;
        EXPECT_TRUE(reader.stream.ReadUnsignedInteger(sentinel) != 0 && sentinel == kSentinel);
        ASSERT_EQ(read->LinkedItems().size, 2u);
        ASSERT_EQ(read->Leaders().size, 1u);
        const RkMarkupLeader& back = *read->Leaders()[0];
        // The comparison is with the item of the markup just read, not with the one that was
        // written.
        EXPECT_EQ(back.GetLinkedItem(), read->LinkedItems()[1].GetPointer());
        EXPECT_EQ(back.GetEndSymbol().GetPointer(), leader->GetEndSymbol().GetPointer());
        EXPECT_EQ(back.GetStub().GetPointer(), version >= 6185 ? leader->GetStub().GetPointer() : nullptr);
        ASSERT_TRUE(back.GetNextLeader());
        EXPECT_EQ(back.GetNextLeader()->GetEndSymbolCode(), 9u);
        // The current markup is put back after the leaders.
        EXPECT_EQ(reader.context.MarkupGlobals().ReservedPointer, nullptr);
        // A markup is a father of what its items target: the items go first,
        // so that neither side keeps the other.
        markup->SetLinkedItemCount(0);
        read->SetLinkedItemCount(0);
    }
}

// The prepare pass registers the end symbols and stubs along the chain.
TEST(MarkupLeaders, PreparationRegistersTheSharedPartsOfTheWholeChain) {
    const RkgCountedPtr<RkMarkupLeader> head = FullLeader();
    // FullLeader gives the chained leader no symbol, so one is added with another kind than the
    // head's. Two equal symbols could not show that both leaders were visited.
    RkMarkupLeader* const next = head->GetNextLeader().GetPointer();
    next->SetEndSymbol(new RkLeaderSymbol(8, 0.0, 30.0));
    RkSerializationWriteContext context(8227);
    head->PrepareSerialize(context);
    MarkupGlobalsTables& tables = context.MarkupGlobals();
    // The head is registered before its successor, hence the indices 0 and 1. Only the head has a
    // stub.
    EXPECT_EQ(tables.LeaderSymbolTable.IndexOfObject(head->GetEndSymbol().GetPointer()), 0);
    EXPECT_EQ(tables.LeaderSymbolTable.IndexOfObject(next->GetEndSymbol().GetPointer()), 1);
    EXPECT_EQ(tables.LeaderStubTable.IndexOfObject(head->GetStub().GetPointer()), 0);
}

// A leader cut anywhere fails with a status; a huge position or parameter
// count fails before anything is allocated for it.
TEST(MarkupLeaders, ACutOrOverCountedRecordFails) {
    PrcEntityWriter writer(6185);
    const RkgCountedPtr<RkMarkupLeader> leader = FullLeader();
    const std::vector<std::uint8_t> whole = writer.Write([&](RkSerialization& s) { leader->SerializeLeaderData(s); });
    // The longest cut still lacks two bytes of the record. Every cut gets a fresh reader, so no
    // status is carried over, and the status only has to differ from 0.
    for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        PrcEntityReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut), 6185, false);
        RkgCountedPtr<RkMarkupLeader> read;
        EXPECT_EQ(ReadMarkupLeader(reader.stream, nullptr, read), 0u);
        EXPECT_NE(reader.Status(), 0u);
    }
    for (const bool positions : {true, false}) {
        const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& s) {
            RkMarkupLeader step;
            step.SerializeStepData(s);
            s.WriteBoolean(0);
            s.WriteBoolean(0);
            if (positions) {
                // The record stops right after the count of 2^30, so no entry follows it. The
                // other pass writes an empty position list, no symbol and value 0 first, to reach
                // the parameter count.
                s.WriteUnsignedInteger(1u << 30);
                return;
            }
            s.WriteUnsignedInteger(0);
            s.WriteBoolean(0);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(1u << 30);
        });
        ASSERT_LT(bits.size(), 100u);
        // The watch starts after the bits have been written, so it measures only the reader. Its
        // limit of 64 << 10 is 65536 bytes, far below what 2^30 entries would need and well above
        // the record's size.
        const palvex::test::LargestBlockWatch watch;
        PrcEntityReader reader(bits, 6185, false);
        RkgCountedPtr<RkMarkupLeader> read;
        EXPECT_EQ(ReadMarkupLeader(reader.stream, nullptr, read), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
    }
}

// A position or leader that cannot be allocated fails its read with status 1
// (only the markup factory reports memory), and nothing is left behind.
TEST(MarkupPositions, AnObjectThatCannotBeAllocatedIsStatusOne) {
    PrcEntityWriter writer(8227);
    writer.context.FileInfo().SecondVersion = 8227;
    const RkgCountedPtr<RkMarkupPosition> position(palvex::test::Position3d(1.0, 2.0, 3.0));
    // A leading value the reader takes before allocations fail, so that its
    // own buffer is in place.
    const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(kSentinel);
        position->Serialize(s);
    });
    {
        // The read-error trace keeps its first record for good.
        PlainReader warmUp(std::vector<std::uint8_t>{}, 8227);
        RkgCountedPtr<RkMarkupPosition> none;
        ReadMarkupPosition(warmUp.stream, none);
    }
    // Both passes use the bits of a position. For the leader this does not matter, because its own
    // allocation fails before any of its fields could be read.
    for (const bool leader : {false, true}) {
        SCOPED_TRACE(leader ? "leader" : "position");
        // The balance is taken outside the inner block, so the reader and its buffers are released
        // before Net is asked.
        const palvex::test::BlockBalance balance;
        {
            PlainReader reader(bits, 8227);
            reader.context.FileInfo().SecondVersion = 8227;
            std::uint32_t leading = 0;
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(leading), 1u);
            // Starts at 1, the success value, so the check for 0 passes only if the read really
            // reported a failure.
            std::uint32_t answer = 1;
            {
                // The failure is limited to this block: the reader is set up and has delivered its
                // leading value before it begins, and it ends before the status is checked.
                const palvex::test::FailingBlocksFrom failing(sizeof(RkMarkupPosition3d));
                if (leader) {
                    RkgCountedPtr<RkMarkupLeader> read;
                    answer = ReadMarkupLeader(reader.stream, nullptr, read);
                    EXPECT_FALSE(read);
                } else {
                    RkgCountedPtr<RkMarkupPosition> read;
                    answer = ReadMarkupPosition(reader.stream, read);
                    EXPECT_FALSE(read);
                }
            }
            EXPECT_EQ(answer, 0u);
            EXPECT_EQ(reader.stream.GetStatus(), 1u);
        }
        EXPECT_EQ(balance.Net(), 0);
    }
}

// A cut position record fails with a status and leaves what it made with the
// caller.
TEST(MarkupPositions, ACutRecordFailsAndStaysWithTheCaller) {
    PrcEntityWriter writer(8227);
    const RkgCountedPtr<RkMarkupPosition> position(palvex::test::Position2d(1.0, 2.0, 0.5, IdentityPlane(1.0)));
    const std::vector<std::uint8_t> whole = writer.Write([&](RkSerialization& s) { position->Serialize(s); });
    // A short cut may end before the kind is known, and then no position is made. That is why the
    // check at the end of the loop allows null as well as a 2D position.
    for (std::size_t cut = 1; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        PrcEntityReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut), 8227, false);
        reader.context.FileInfo().SecondVersion = 8227;
        RkgCountedPtr<RkMarkupPosition> read;
        EXPECT_EQ(ReadMarkupPosition(reader.stream, read), 0u);
        EXPECT_NE(reader.Status(), 0u);
        // Once its kind is known the position is made, and kept as read.
        EXPECT_TRUE(!read || read->GetType() == kRkMarkupPosition2dType);
    }
}

}  // namespace
