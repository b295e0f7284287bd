// The native form of the CSG trunk and the two CSG factories: the operand
// layout at its version gate, placed operands as our writer and a PRC-coded
// writer put them, round trips of every trunk class, the factory tables,
// shared features named by index, nesting and damaged counts.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/RkPoint.h"
#include "geometry/RkSet.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkCsgSelect.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "support/CountingAllocator.h"
#include "support/LegacyCsgStreams.h"
#include "support/NativeRecordReads.h"

namespace {

using palvex::test::Boolean;
using palvex::test::LegacyCsgBits;
using palvex::test::LegacyCsgReader;
using palvex::test::Unsigned;

using StepPtr = RkgCountedPtr<RkStep>;
using OperandPtr = RkgCountedPtr<RkCsgBooleanOperand>;

// 3100 and 3101 stand on the two sides of the gate at which an operand loses its second placement
// flag. 3050 lies below 3051, the first version that names shared features by index.
constexpr std::uint32_t kVersions[] = {3050, 3100, 3101, 6130, 6131, 8227};

// The axes are turned a quarter about z and the last argument is 2.0, so a reader that restored
// just the origin would still give a different image of (1, 2, 3). The result is a bare new
// object: the caller must hand it to an owner, as the tests do with a Transformation member or a
// unique_ptr.
RkCartesianTransformation3d* Placement(double x, double y, double z) {
    RkgAxis2Placement frame;
    frame.SetFrame(Point3{x, y, z}, Point3{0, 1, 0}, Point3{-1, 0, 0}, Point3{0, 0, 1});
    return new RkCartesianTransformation3d(frame, false, 2.0);
}

// TransformPoint works in place on three doubles, so the point is copied into an array and the
// result copied out of it again.
Point3 Image(const RkCartesianTransformation3d& t, Point3 p) {
    double v[3] = {p.x, p.y, p.z};
    t.TransformPoint(v, true);
    return Point3{v[0], v[1], v[2]};
}

// The object the CSG object factory reads from `bits`, held counted; the
// factory's answer and the input status.
struct Read {
    // Empty for id 0 and for an id the factory refuses. A read that fails further on can leave an
    // object here, so a filled pointer doesn't mean success: look at the answer and the status.
    StepPtr object;
    std::uint32_t answer = 0;
    std::uint32_t status = 0;
};

// The CSG object factory is the default. The factory table test passes the element factory
// instead, which has the same signature.
Read ReadObject(const std::vector<std::uint8_t>& bits, std::uint32_t version,
                std::uint32_t (*factory)(RkDeserialization&, RkStep*&) = &CreateCsgObjectFromTypeId) {
    LegacyCsgReader reader(bits, version);
    RkStep* object = nullptr;
    Read read;
    read.answer = factory(reader.stream, object);
    // The object is taken over whatever the answer was, because a failed read can still hand out
    // what it had made, and that has to be released too. It also outlives the reader, which ends
    // with this function.
    read.object = object;
    read.status = reader.Status();
    return read;
}

// Serialize puts the type id in front of the content, which is what the factory needs to choose a
// class, so these bits can go straight to ReadObject with the same version.
std::vector<std::uint8_t> Bits(std::uint32_t version, RkStep& object) {
    return LegacyCsgBits(version, [&](RkSerialization& s) { object.Serialize(s); });
}

// Compares the part that all trunk classes share and doesn't descend into operands. A failed
// ASSERT here leaves this helper alone; the calling test runs on.
void ExpectSameOperand(const RkCsgBooleanOperand& read, const RkCsgBooleanOperand& written) {
    EXPECT_EQ(read.GetType(), written.GetType());
    EXPECT_EQ(read.Flags, written.Flags);
    // The sizes must agree before the loop, which indexes both arrays by the size of the one that
    // was read.
    ASSERT_EQ(read.Identifiers.size, written.Identifiers.size);
    for (std::uint32_t i = 0; i < read.Identifiers.size; ++i) {
        EXPECT_EQ(read.Identifiers.data[i], written.Identifiers.data[i]);
    }
    // Both placements must be present or both absent. Without this stop, a placement that was
    // written but not read would be dereferenced as null below.
    ASSERT_EQ(static_cast<bool>(read.Transformation), static_cast<bool>(written.Transformation));
    if (written.Transformation) {
        // The placements are compared by what they do to a point, not by their fields. The three
        // coordinates differ, so a swapped axis shows up in the image.
        const Point3 a = Image(*read.Transformation, Point3{1, 2, 3});
        const Point3 b = Image(*written.Transformation, Point3{1, 2, 3});
        EXPECT_DOUBLE_EQ(a.x, b.x);
        EXPECT_DOUBLE_EQ(a.y, b.y);
        EXPECT_DOUBLE_EQ(a.z, b.z);
        // The read must leave the placement with exactly this count while the member holds it. The
        // point held by a primitive is checked for the same value in the round trip test.
        EXPECT_EQ(read.Transformation->GetReferenceCount(), 0xFFFFFFFFu);
    }
}

// The stream is taken apart field by field, without the factory, so that the layout itself is
// checked. A round trip alone would also pass if writer and reader shared the same mistake.
TEST(NativeCsgTrunkTest, AnOperandCarriesAnOldSecondPlacementFlagOnlyBelow3101) {
    for (const std::uint32_t version : {3100u, 3101u}) {
        SCOPED_TRACE(version);
        RkCsgSelect node;
        node.Flags = 5;
        node.Identifiers.Append(7);
        node.Identifiers.Append(9);
        const std::vector<std::uint8_t> bits = LegacyCsgBits(version, [&](RkSerialization& s) {
            // A marker after the record proves where it ends. With one flag too many or too few in
            // front of it, the last read would not give 0xBEEF.
            node.Serialize(s);
            s.WriteUnsignedInteger(0xBEEF);
        });
        LegacyCsgReader reader(bits, version);
        EXPECT_EQ(Unsigned(reader.stream), kRkCsgSelectType);
        RkStep base;
        // A plain RkStep consumes the base content that lies between the type id and the operand's
        // own fields. Without it the next character would not be the flags.
        ASSERT_EQ(base.Deserialize(reader.stream), 1u);
        std::uint8_t flags = 0;
        ASSERT_EQ(reader.stream.ReadCharacter(flags), 1u);
        EXPECT_EQ(flags, 5u);
        // The identifier count comes first, then the identifiers in the order they were appended:
        // 2, 7, 9.
        EXPECT_EQ(Unsigned(reader.stream), 2u);
        EXPECT_EQ(Unsigned(reader.stream), 7u);
        EXPECT_EQ(Unsigned(reader.stream), 9u);
        EXPECT_EQ(Boolean(reader.stream), 0u);
        // The node has no placement, so 3100 shows two zero flags before the marker and 3101 shows
        // one.
        if (version < 3101) {
            EXPECT_EQ(Boolean(reader.stream), 0u);
        }
        EXPECT_EQ(Unsigned(reader.stream), 0xBEEFu);
        EXPECT_EQ(reader.Status(), 0u);
    }
}

// Each trunk class with every member set and with every member null, at
// every gate: read back field by field, then written again to equal bits.
TEST(NativeCsgTrunkTest, EveryTrunkClassRoundTripsAtEveryVersion) {
    struct Row {
        const char* name;
        // A maker instead of an object, so each version starts from a newly built tree and no
        // state is carried from one write to the next.
        std::function<StepPtr()> make;
    };
    const Row rows[] = {
        {"bare select", [] { return StepPtr(new RkCsgSelect); }},
        {"placed select",
         [] {
             auto* node = new RkCsgSelect;
             // A default operand has the flags value 1, so 0xA6 shows that the value came from the
             // stream and not from the constructor.
             node->Flags = 0xA6;
             // The largest 32-bit value must come back whole, as an ordinary identifier.
             node->Identifiers.Append(0xFFFFFFFFu);
             node->Identifiers.Append(3);
             node->Transformation = Placement(1, -2, 3);
             return StepPtr(node);
         }},
        {"bare primitive", [] { return StepPtr(new RkCsgPrimitive); }},
        {"primitive with item",
         [] {
             auto* node = new RkCsgPrimitive;
             node->RepresentationItem = new RkPoint(Point3{4, 5, 6});
             node->Transformation = Placement(0, 0, 1);
             return StepPtr(node);
         }},
        {"boolean result without operands", [] { return StepPtr(new RkBooleanResult); }},
        {"boolean result over two placed operands",
         [] {
             auto* first = new RkCsgPrimitive;
             first->Transformation = Placement(1, 0, 0);
             auto* second = new RkCsgSelect;
             second->Identifiers.Append(42);
             // The inner result has a first operand and no second, so the row also covers a node
             // with just one of its operands present.
             auto* inner = new RkBooleanResult(second, nullptr, 1);
             // The operation has its top bit set, which would be lost if the value were narrowed
             // on its way through the stream.
             auto* node = new RkBooleanResult(first, inner, 0x80000003u);
             node->Flags = 0;
             return StepPtr(node);
         }},
    };
    for (const Row& row : rows) {
        for (const std::uint32_t version : kVersions) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << version);
            const StepPtr written = row.make();
            const std::vector<std::uint8_t> bits = Bits(version, *written);
            const Read read = ReadObject(bits, version);
            // These three checks must hold before the casts below, which dereference the object.
            ASSERT_EQ(read.answer, 1u);
            ASSERT_EQ(read.status, 0u);
            ASSERT_TRUE(read.object);
            // A cast to a reference throws when the class doesn't fit, so an object outside the
            // operand family fails the test here.
            const auto& a = dynamic_cast<const RkCsgBooleanOperand&>(*read.object);
            const auto& b = dynamic_cast<const RkCsgBooleanOperand&>(*written);
            ExpectSameOperand(a, b);
            EXPECT_EQ(a.BooleanOperation(), b.BooleanOperation());
            // Both accessors belong to the operand base class, so the same loop serves selects and
            // primitives as well as boolean results. Presence is compared first, and the contents
            // just where an operand was written.
            for (auto operand : {&RkCsgBooleanOperand::FirstOperand, &RkCsgBooleanOperand::SecondOperand}) {
                ASSERT_EQ((a.*operand)() != nullptr, (b.*operand)() != nullptr);
                if ((b.*operand)() != nullptr) {
                    ExpectSameOperand(*(a.*operand)(), *(b.*operand)());
                }
            }
            if (const auto* primitive = dynamic_cast<const RkCsgPrimitive*>(written.GetPointer())) {
                const auto& readPrimitive = dynamic_cast<const RkCsgPrimitive&>(*read.object);
                ASSERT_EQ(static_cast<bool>(readPrimitive.RepresentationItem),
                          static_cast<bool>(primitive->RepresentationItem));
                if (primitive->RepresentationItem) {
                    const auto* point = dynamic_cast<const RkPoint*>(readPrimitive.RepresentationItem.Get());
                    ASSERT_NE(point, nullptr);
                    ASSERT_NE(point->GetPoint(), nullptr);
                    // The only row with an item uses the point (4, 5, 6), hence the fixed y of 5.
                    EXPECT_EQ(point->GetPoint()->y, 5.0);
                    EXPECT_EQ(point->GetReferenceCount(), 0xFFFFFFFFu);
                }
            }
            // Equal bits cover what the field checks don't reach, such as the select with
            // identifier 42, which lies two levels below the outer result.
            EXPECT_EQ(Bits(version, *read.object), bits);
        }
    }
}

TEST(NativeCsgTrunkTest, TheFactoriesMakeTheirRowsAndRefuseEveryOtherId) {
    struct Row {
        std::uint32_t type;
        // Chooses the factory: true for the element factory, false for the object factory. The
        // same id can be right for one and refused by the other, as kRkBooleanResultType is.
        bool element;
        bool made;
    };
    const Row rows[] = {
        {0, false, false},
        {0, true, false},
        {kRkCsgSelectType, false, true},
        {kRkCsgPrimitiveType, false, true},
        {kRkBooleanResultType, false, true},
        {kRkBooleanOperandType, false, false},
        {kRkCsgBooleanOperandType, false, false},
        {kRkCtxElementType, true, false},
        {kRkOldCsgSolidType, false, false},
        {kRkOldPureCsgSolidType, false, false},
        {kRkOldFacetedCsgSolidType, false, false},
        // Each family only takes its own ids.
        {kRkBooleanResultType, true, false},
        {0xFFFFFFFFu, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << (row.element ? " as element" : " as object"));
        const std::vector<std::uint8_t> bits = LegacyCsgBits(8227, [&](RkSerialization& s) {
            // For a row that makes nothing the id is all that is written, so the outcome rests on
            // the id alone.
            s.WriteTypeId(row.type);
            if (row.made) {
                // A default object of that class follows the id.
                StepPtr made(row.type == kRkCsgSelectType      ? static_cast<RkStep*>(new RkCsgSelect)
                             : row.type == kRkCsgPrimitiveType ? static_cast<RkStep*>(new RkCsgPrimitive)
                                                               : static_cast<RkStep*>(new RkBooleanResult));
                static_cast<RkCsgSelect&>(*made).SerializeData(s);
                // After the common part comes the tail of the class, with nothing in it: a 0 flag
                // for the missing item of a primitive, or operation 0 and a 0 flag for each of the
                // two missing operands of a boolean result.
                if (row.type == kRkCsgPrimitiveType) {
                    s.WriteBoolean(0);
                } else if (row.type == kRkBooleanResultType) {
                    s.WriteUnsignedInteger(0);
                    s.WriteBoolean(0);
                    s.WriteBoolean(0);
                }
            }
        });
        const Read read = ReadObject(bits, 8227, row.element ? &CreateCsgElementFromTypeId : &CreateCsgObjectFromTypeId);
        const bool none = row.type == 0;
        // The empty pointer alone can't tell id 0 from a refused id. Answer and status do: 1 and 0
        // for the first, 0 and 1 for the second.
        EXPECT_EQ(read.answer, row.made || none ? 1u : 0u);
        EXPECT_EQ(read.status, row.made || none ? 0u : 1u);
        ASSERT_EQ(static_cast<bool>(read.object), row.made);
        if (row.made) {
            EXPECT_EQ(read.object->GetType(), row.type);
            const auto& node = dynamic_cast<const RkCsgBooleanOperand&>(*read.object);
            EXPECT_EQ(node.Flags, 1u);
            EXPECT_FALSE(node.Transformation);
            EXPECT_EQ(node.Identifiers.size, 0u);
        }
    }
}

// The operand header with a placement coded by `code` instead of our id.
std::vector<std::uint8_t> PlacedSelect(std::uint32_t version, std::uint32_t code) {
    return LegacyCsgBits(version, [&](RkSerialization& s) {
        RkCsgSelect node;
        s.WriteTypeId(kRkCsgSelectType);
        // The qualified call writes just the base part. The rest of the operand follows by hand:
        // flags 1, no identifiers, placement flag 1. There is no second placement flag, so the
        // bits fit versions from 3101 on, which all callers use.
        node.RkBooleanOperand::SerializeData(s);
        s.WriteCharacter(1);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(1);
        s.WriteTypeId(code);
        std::unique_ptr<RkCartesianTransformation3d> t(Placement(4, 0, 0));
        // SerializeContent leaves out the type id, so the code written just before is the one the
        // reader sees in front of a valid placement.
        t->SerializeContent(s);
    });
}

TEST(NativeCsgTrunkTest, APlacementReadsUnderOurIdAndFrom6300UnderThePrcCode) {
    struct Row {
        std::uint32_t version;
        std::uint32_t code;
        // Also tells whether the node ends up with a placement, since a refused code must leave it
        // empty.
        bool reads;
    };
    const Row rows[] = {
        {8227, kRkCartesianTransformation3dType, true}, {8227, 202, true},  {6300, 202, true},
        {6131, kRkCartesianTransformation3dType, true}, {6131, 202, false}, {8227, 203, false},
        {8227, kRkCsgSelectType, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.code << " at " << row.version);
        // The error count keeps running from one read to the next, so it is noted before the read
        // and compared for growth, not for a fixed value.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        const Read read = ReadObject(PlacedSelect(row.version, row.code), row.version);
        EXPECT_EQ(read.answer, row.reads ? 1u : 0u);
        EXPECT_EQ(read.status, row.reads ? 0u : 1u);
        // The select was made before its placement was refused, and the factory hands it out with
        // answer 0.
        ASSERT_TRUE(read.object);
        const auto& node = static_cast<const RkCsgSelect&>(*read.object);
        ASSERT_EQ(static_cast<bool>(node.Transformation), row.reads);
        if (row.reads) {
            // The origin maps to the origin of the frame, which PlacedSelect puts at x = 4.
            EXPECT_DOUBLE_EQ(Image(*node.Transformation, Point3{0, 0, 0}).x, 4.0);
        } else {
            EXPECT_GT(palvex::detail::LastReadError().count, traces);
        }
    }
}

// The item is a complete, readable record of the wrong kind, so the failure comes from the type
// check and not from damaged bits.
TEST(NativeCsgTrunkTest, APrimitiveItemMustBeARepresentationItem) {
    const std::vector<std::uint8_t> bits = LegacyCsgBits(8227, [](RkSerialization& s) {
        RkCsgPrimitive node;
        s.WriteTypeId(kRkCsgPrimitiveType);
        node.RkCsgSelect::SerializeData(s);
        // The flag announces an item, and the relationship then follows with its own type id, just
        // as a real item would.
        s.WriteBoolean(1);
        RkgCountedPtr<RkProductRelationship> relationship(new RkProductRelationship);
        relationship->Serialize(s);
    });
    const Read read = ReadObject(bits, 8227);
    EXPECT_EQ(read.answer, 0u);
    EXPECT_EQ(read.status, 1u);
    // The primitive itself is still handed out, without the object that didn't fit.
    ASSERT_TRUE(read.object);
    EXPECT_FALSE(static_cast<const RkCsgPrimitive&>(*read.object).RepresentationItem);
}

// A chain of `depth` boolean results, each the first operand of the next.
StepPtr Chain(std::uint32_t depth) {
    // Starts empty, so the innermost result has no operands. The loop counter becomes the
    // operation: Chain(3) gives 2 at the outermost node, then 1, then 0.
    OperandPtr node;
    for (std::uint32_t i = 0; i < depth; ++i) {
        // The old pointer keeps the inner result alive until the new one has been built around it;
        // the assignment lets go of it afterwards.
        node = OperandPtr(new RkBooleanResult(node.GetPointer(), nullptr, i));
    }
    // The counted result is built before the local pointer is destroyed, so the chain is held
    // throughout. A depth of 0 would give an empty pointer.
    return StepPtr(node.GetPointer());
}

TEST(NativeCsgTrunkTest, NestingStopsPastTheBound) {
    // A chain of exactly kMaxLegacyNesting results must read, and one more must fail.
    for (const std::uint32_t depth : {kMaxLegacyNesting, kMaxLegacyNesting + 1}) {
        SCOPED_TRACE(depth);
        const StepPtr chain = Chain(depth);
        const Read read = ReadObject(Bits(8227, *chain), 8227);
        const bool within = depth <= kMaxLegacyNesting;
        EXPECT_EQ(read.answer, within ? 1u : 0u);
        EXPECT_EQ(read.status, within ? 0u : 1u);
        // Even past the bound an object comes back with answer 0, so callers must not take a
        // non-null pointer for a complete tree.
        ASSERT_TRUE(read.object);
        if (within) {
            std::uint32_t levels = 0;
            for (const RkCsgBooleanOperand* node = static_cast<RkCsgBooleanOperand*>(read.object.GetPointer());
                 node != nullptr; node = node->FirstOperand()) {
                // The walk goes from the outermost result inwards, against the order in which
                // Chain numbered them. For depth 3 the levels 0, 1, 2 hold the operations 2, 1, 0.
                EXPECT_EQ(node->BooleanOperation(), depth - 1 - levels);
                ++levels;
            }
            EXPECT_EQ(levels, depth);
        }
    }
    // The bound counts per stream: a second stream read inside the first
    // would start from its own depth, and a finished read leaves none.
    const StepPtr shallow = Chain(3);
    EXPECT_EQ(ReadObject(Bits(8227, *shallow), 8227).answer, 1u);
}

TEST(NativeCsgTrunkTest, AHugeIdentifierCountFailsWithoutAHugeBlock) {
    const std::vector<std::uint8_t> bits = LegacyCsgBits(8227, [](RkSerialization& s) {
        RkCsgSelect node;
        s.WriteTypeId(kRkCsgSelectType);
        node.RkBooleanOperand::SerializeData(s);
        s.WriteCharacter(1);
        // The count claims 2^30 identifiers, which at four bytes each would take 4 GiB, yet a
        // single one follows.
        s.WriteUnsignedInteger(1u << 30);
        s.WriteUnsignedInteger(1);
    });
    // The watch starts after the bits are built, so that the blocks of the read are what it sees.
    const palvex::test::LargestBlockWatch watch;
    const Read read = ReadObject(bits, 8227);
    EXPECT_EQ(read.answer, 0u);
    EXPECT_EQ(read.status, 1u);
    // The limit is 65536 bytes: the reader must find the input too short without first reserving
    // room for the whole count.
    EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
}

TEST(NativeCsgTrunkTest, EveryCutOfATreeFailsWithAStatus) {
    // The tree has a placement, an item, an identifier and a second operand, so that the cuts fall
    // inside many kinds of field.
    auto* leaf = new RkCsgPrimitive;
    leaf->RepresentationItem = new RkPoint(Point3{1, 1, 1});
    leaf->Transformation = Placement(0, 1, 0);
    leaf->Identifiers.Append(5);
    const StepPtr tree(new RkBooleanResult(leaf, new RkCsgSelect, 2));
    for (const std::uint32_t version : {3100u, 8227u}) {
        // For a record of 10 bytes the cuts keep 0 to 8 bytes, so the empty input is tried as well
        // and at least two bytes are missing each time.
        const std::vector<std::uint8_t> whole = Bits(version, *tree);
        // Cut inside the last byte that holds data, and everywhere before.
        for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << version << " cut at " << cut);
            const Read read =
                ReadObject(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)),
                           version);
            EXPECT_EQ(read.answer, 0u);
            // Any nonzero status will do, because the cut can strike at different stages of the
            // read.
            EXPECT_NE(read.status, 0u);
        }
    }
}

// A feature-based entity's stream: shared features are named by index from
// 3051 in a table with items to name, an entity's or a set's with extra data,
// as the writer writes them.
TEST(NativeCsgTrunkTest, ASharedFeatureIsNamedByIndexInsideAnEntity) {
    // The feature that the table knows. It is recognized by its address later, so it has to be the
    // same object throughout.
    const StepPtr known(new RkCsgSelect);
    enum class Owner { Entity, SetWithExtraData, BareSet, None };
    struct Row {
        const char* name;
        std::uint32_t version;
        Owner owner;
        // The index as it stands in the stream. It is one less than the key in the table's map.
        std::int32_t index;
        std::uint32_t answer;
        // True when the factory must hand out the known feature itself, not another object with
        // equal content.
        bool named;
    };
    const Row rows[] = {
        {"known index", 3051, Owner::Entity, 4, 1, true},
        {"unknown index", 3051, Owner::Entity, 5, 0, false},
        {"negative index", 8227, Owner::Entity, -1, 0, false},
        {"set with extra data", 8227, Owner::SetWithExtraData, 4, 1, true},
        // Below 3051 and in a table without items the feature follows in
        // full: the flag and index are read as its content, which ends
        // early, so the read fails with what it made.
        {"at 3050", 3050, Owner::Entity, 4, 0, false},
        {"bare set", 8227, Owner::BareSet, 4, 0, false},
        {"no owner", 8227, Owner::None, 4, 0, false},
    };
    // The table gets plain pointers to these sets, so the counted pointers here keep them alive
    // through all rows.
    const RkgCountedPtr<RkSet> bare(new RkSet());
    const RkgCountedPtr<RkSet> withExtraData(new RkSet());
    withExtraData->SetExtraData(new RkSetExtraData());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::uint8_t> bits = LegacyCsgBits(row.version, [&](RkSerialization& s) {
            // The named form: after the type id comes a flag of 1 and then the index, where the
            // content of a feature would otherwise stand.
            s.WriteTypeId(1000251);
            s.WriteBoolean(1);
            s.WriteInteger(row.index);
        });
        LegacyCsgReader reader(bits, row.version);
        RkFeatureTable table(nullptr);
        if (row.owner == Owner::Entity) {
            table.Entity = reinterpret_cast<RkOldFeatureBasedEntity*>(&table);
        } else if (row.owner == Owner::SetWithExtraData) {
            table.ContextObject = withExtraData.GetPointer();
        } else if (row.owner == Owner::BareSet) {
            table.ContextObject = bare.GetPointer();
        }
        // Index 4 is found under key 5, so the map is keyed by index plus one. Index 5 would need
        // key 6, which has no entry, and that row fails.
        table.FeatureMap[5] = reinterpret_cast<std::uintptr_t>(known.GetPointer());
        // The scope is declared after the reader and the table and so ends before both, which
        // means the stream is reset while they still exist. It must be open during the factory
        // call, because the factory has no other argument through which to get the table.
        const FeatureReadTableScope scope(reader.stream, &table);
        EXPECT_EQ(GetFeatureReadTable(reader.stream), &table);
        RkStep* out = nullptr;
        EXPECT_EQ(CreateCsgObjectFromTypeId(reader.stream, out), row.answer);
        if (row.named) {
            EXPECT_EQ(out, known.GetPointer());
        } else {
            // A feature read in full (its own object) or none at all.
            const StepPtr made(out);
            EXPECT_NE(out, known.GetPointer());
        }
        // Status and answer must agree in both directions: a zero status exactly when the answer
        // is 1.
        EXPECT_EQ(reader.Status() == 0, row.answer == 1);
    }
}

TEST(NativeCsgTrunkTest, TableScopesNestAndRestore) {
    // The four zero bytes are never read; the reader just supplies a stream that can hold a table.
    LegacyCsgReader reader(std::vector<std::uint8_t>(4, 0), 8227);
    RkFeatureTable outer(nullptr);
    RkFeatureTable inner(nullptr);
    EXPECT_EQ(GetFeatureReadTable(reader.stream), nullptr);
    {
        const FeatureReadTableScope first(reader.stream, &outer);
        {
            const FeatureReadTableScope second(reader.stream, &inner);
            EXPECT_EQ(GetFeatureReadTable(reader.stream), &inner);
        }
        // The end of the inner scope must bring back the outer table, not null. Otherwise a nested
        // read would leave the rest of the outer one without its table.
        EXPECT_EQ(GetFeatureReadTable(reader.stream), &outer);
    }
    EXPECT_EQ(GetFeatureReadTable(reader.stream), nullptr);

    // This stream is built directly on the bytes and has nothing to keep a table in, so setting
    // one has no effect and asking gives null.
    RkDeserialization unbound(reader.bytes.data(), 4, 1);
    SetFeatureReadTable(unbound, &outer);
    EXPECT_EQ(GetFeatureReadTable(unbound), nullptr);

    RkSerializationWriteContext context(8227);
    RkSerialization stream;
    // The writing side behaves alike: no table before there is a write context. Once the context
    // is set, the table stays until it is replaced by null.
    EXPECT_EQ(GetFeatureWriteTable(stream), nullptr);
    stream.SetWriteContext(&context);
    SetFeatureWriteTable(stream, &outer);
    EXPECT_EQ(GetFeatureWriteTable(stream), &outer);
    SetFeatureWriteTable(stream, nullptr);
    EXPECT_EQ(GetFeatureWriteTable(stream), nullptr);
}

}  // namespace
