/*
 * Writes curves and surfaces, or hand-made sequences of fields, into a memory bit stream and reads
 * them back through RkgDeserialization. Hand runs a writer and returns the finished bytes, and
 * Over opens a reader on them; a read is then judged by its return value, the stream status and
 * the object handed out. Stream calls return 1 on success and 0 on failure, while the Make
 * functions return 0 on success, so the two kinds of check look reversed. Fields carry no names in
 * the stream, so reads must follow the order of the writes.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryStreamTestSupport.h"
#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"

using namespace rkgtest;

namespace {

// Members keep the order of the vector. A failed build is reported by EXPECT and does not stop the
// caller, which then gets whatever out holds.
RkgCountedPtr<RkgCurve> Composite(std::vector<RkgCountedPtr<RkgCurve>> members) {
    RkgArray<RkgCountedPtr<RkgCurve>> list;
    for (auto& m : members) {
        list.Append(m);
    }
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeCompositeCurve(list, false, nullptr, 3, out), 0);
    return out;
}

// The reader is given a bare pointer and a size, so the vector has to outlive it. The tests keep
// the bytes in a named local for that reason; do not pass a temporary.
RkgDeserialization Over(const std::vector<std::uint8_t>& bytes) {
    return RkgDeserialization(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
}

// A stream of hand-written values.
std::vector<std::uint8_t> Hand(const std::function<void(RkgSerialization&)>& write) {
    MemorySerialization s;
    write(s);
    return Finished(s);
}

// Writes only what follows the type code: the caller first writes the flag 0 and the code 14. The
// radius is the last of the five doubles, so a case can spoil it and leave the rest valid. 360
// times pi / 180 is 2 pi, a full turn.
void CircleContent(RkgSerialization& s, double radius) {
    s.WriteBoolean(0);
    s.WriteUnsignedInteger(0);
    s.WriteBoolean(1);
    s.WriteBoolean(0);
    for (double v : {0.0, 360.0, kPi / 180.0, 0.0, radius}) {
        s.WriteDouble(v);
    }
}

// A 2D equation curve's head and interval [0, 1], up to its first function.
void EquationHead(RkgSerialization& s) {
    // Flag 0 announces an object written in full, and 18 is the type code of an equation curve.
    // The caller must go on with a function code, since the stream stops right where one is due.
    s.WriteBoolean(0);
    s.WriteUnsignedInteger(18);
    s.WriteBoolean(0);
    s.WriteUnsignedInteger(0);
    s.WriteBoolean(0);
    s.WriteBoolean(0);
    for (double v : {0.0, 1.0, 1.0, 0.0, 0.0, 1.0}) {
        s.WriteDouble(v);
    }
}

}  // namespace

// The factory gets the type code as an argument and reads on from the stream's position. A code it
// does not take must leave that position alone, so that another reader can try the same data.
TEST(RkgGeometryStream, EntityFactoryReadsOrDeclinesByCode) {
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(TiltedFrame(), 1.5, sphere), 0);
    const std::vector<std::uint8_t> bytes = WriteGeometry(*sphere, GeometryForm::Entity, 0x5EED);
    {
        RkgDeserialization d = Over(bytes);
        std::uint32_t code = 0;
        // The code has to be taken off the stream first, because the factory expects to stand on
        // the content behind it.
        ASSERT_EQ(d.ReadUnsignedInteger(code), 1u);
        std::uint8_t handled = 0;
        EXPECT_EQ(RkgDeserialization::DeserializeByPrcType(d, code, handled), 1u);
        EXPECT_EQ(handled, 1u);
        // The sentinel written after the sphere comes out intact only if the factory consumed
        // exactly the sphere's content, neither a bit less nor more.
        std::uint32_t sentinel = 0;
        EXPECT_EQ(d.ReadUnsignedInteger(sentinel), 1u);
        EXPECT_EQ(sentinel, 0x5EEDu);
    }
    for (std::uint32_t other : {155u, 156u, 173u, 300u}) {
        RkgDeserialization d = Over(bytes);
        // Starts at 7 so that the 0 checked below must have been written by the call.
        std::uint8_t handled = 7;
        EXPECT_EQ(RkgDeserialization::DeserializeByPrcType(d, other, handled), 0u) << other;
        EXPECT_EQ(handled, 0u);
        std::uint32_t code = 0;
        EXPECT_EQ(d.ReadUnsignedInteger(code), 1u);
        EXPECT_EQ(code, 88u) << "nothing consumed";
    }
    {
        RkgDeserialization d = Over(bytes);
        std::uint8_t handled = 0;
        // Code 0 stands for no object: it counts as handled and succeeds, yet reads nothing, so
        // the sphere's 88 is still next.
        EXPECT_EQ(RkgDeserialization::DeserializeByPrcType(d, 0, handled), 1u);
        EXPECT_EQ(handled, 1u);
        std::uint32_t code = 0;
        EXPECT_EQ(d.ReadUnsignedInteger(code), 1u);
        EXPECT_EQ(code, 88u);
    }
}

TEST(RkgGeometryStream, GeometryObjectAndEntityHookHandOutWhatTheyRead) {
    const RkgCountedPtr<RkgCurve> circle = Circle(TiltedFrame(), 1.5);
    {
        const std::vector<std::uint8_t> bytes = WriteGeometry(*circle, GeometryForm::Entity);
        RkgDeserialization d = Over(bytes);
        RkgCountedPtr<RkgGeometry> out;
        ASSERT_EQ(d.ReadGeometryObject(out), 1u);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetType(), static_cast<std::uint32_t>(RkgTypeCircle));
    }
    {
        const std::vector<std::uint8_t> bytes = Hand([](RkgSerialization& s) { s.WriteUnsignedInteger(0); });
        RkgDeserialization d = Over(bytes);
        // Starts out holding the circle, which shows that reading a null object clears the handle
        // and does not merely leave it alone. A null is a valid value here, so the status stays 0.
        RkgCountedPtr<RkgGeometry> out = circle;
        EXPECT_EQ(d.ReadGeometryObject(out), 1u);
        EXPECT_FALSE(out);
        EXPECT_EQ(d.GetStatus(), 0u);
    }
    {
        const std::vector<std::uint8_t> bytes = WriteGeometry(*circle, GeometryForm::Pointer);
        RkgDeserialization d = Over(bytes);
        // A raw pointer that adds no reference. The count of 1 checked below is the one held by
        // the stream's table, so the object is to be used only while the reader lives.
        RkgCountedObjectWithType* out = nullptr;
        ASSERT_EQ(d.ReadEntity(10, out, nullptr), 1u);
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(out->IsOfType(RkgTypeCircle));
        // The stream's table of read geometry holds it as well.
        EXPECT_EQ(out->GetReferenceCount(), 1u);
        EXPECT_EQ(d.FindReadGeometry(1), out);
    }
    {
        const std::vector<std::uint8_t> bytes = WriteGeometry(*circle, GeometryForm::Pointer);
        RkgDeserialization d = Over(bytes);
        RkgCountedObjectWithType* out = nullptr;
        // The same bytes under entity type 230 are refused: the result is 0, the pointer stays
        // null and the stream's status becomes 1.
        EXPECT_EQ(d.ReadEntity(230, out, nullptr), 0u);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(d.GetStatus(), 1u);
    }
}

TEST(RkgGeometryStream, StoredPointersFindTheEntityReadBefore) {
    // Two faces share a plane and their coedges a circle: each is written in
    // full once, then referred to by the index it was read under (one
    // numbering for curves and surfaces, from 1).
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(TiltedFrame(), plane), 0);
    // The plane is read first and gets index 1, the circle gets index 2. Flag 0 precedes an object
    // in full, flag 1 a stored index, so the last two records name the circle (2) and then the
    // plane (1).
    const std::vector<std::uint8_t> bytes = Hand([&](RkgSerialization& s) {
        s.SerializeSurface(plane.GetPointer());
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(14);
        CircleContent(s, 3.0);
        s.WriteBoolean(1);
        s.WriteUnsignedInteger(2);
        s.WriteBoolean(1);
        s.WriteUnsignedInteger(1);
    });
    RkgDeserialization d = Over(bytes);
    RkgCountedPtr<RkgSurface> face1, face2;
    RkgCountedPtr<RkgCurve> coedge1, coedge2;
    ASSERT_EQ(RkgDeserialization::DeserializeSurface(d, face1), 1u);
    ASSERT_EQ(RkgDeserialization::DeserializeCurve(d, coedge1), 1u);
    ASSERT_EQ(RkgDeserialization::DeserializeCurve(d, coedge2), 1u);
    ASSERT_EQ(RkgDeserialization::DeserializeSurface(d, face2), 1u);
    EXPECT_EQ(coedge1.GetPointer(), coedge2.GetPointer());
    EXPECT_EQ(face1.GetPointer(), face2.GetPointer());
    EXPECT_EQ(face1->GetType(), static_cast<std::uint32_t>(RkgTypePlane));
    // The three references are coedge1, coedge2 and the stream's table.
    EXPECT_EQ(coedge1->GetReferenceCount(), 3u);

    // The plane's index in a curve slot is of the wrong family.
    RkgDeserialization w = Over(bytes);
    RkgCountedPtr<RkgSurface> surface;
    RkgCountedPtr<RkgCurve> curve;
    ASSERT_EQ(RkgDeserialization::DeserializeSurface(w, surface), 1u);
    ASSERT_EQ(RkgDeserialization::DeserializeCurve(w, curve), 1u);
    ASSERT_EQ(RkgDeserialization::DeserializeCurve(w, curve), 1u);
    // The fourth record holds index 1, which is the plane. The curve handle still held the circle
    // from the read before, so this also shows that a failed read empties it.
    EXPECT_EQ(RkgDeserialization::DeserializeCurve(w, curve), 0u);
    EXPECT_FALSE(curve);
    EXPECT_EQ(w.GetStatus(), 1u);
}

namespace {

// One damaged stream: write produces it, surface chooses the reader (a curve slot unless set), and
// name labels a failed check.
struct BadCase {
    const char* name;
    std::function<void(RkgSerialization&)> write;
    bool surface = false;
};

// Wraps one segment in depth composites; depth 0 gives the bare segment. The argument list holds
// its own handle to the inner curve, so that curve survives the reassignment.
RkgCountedPtr<RkgCurve> Nested(std::uint32_t depth) {
    RkgCountedPtr<RkgCurve> curve = Segment(Point3(), Point3(1, 0, 0));
    for (std::uint32_t i = 0; i < depth; ++i) {
        curve = Composite({curve});
    }
    return curve;
}

}  // namespace

TEST(RkgGeometryStream, DamagedInputFailsWithAStatusAndNoObject) {
    // The hand-written cases open with flag 0 and a type code, or with flag 1 and an index. Keep
    // everything but the damage valid, or a case may fail for another reason than its name says.
    const std::vector<BadCase> cases = {
        {"code 11", [](RkgSerialization& s) { s.WriteBoolean(0), s.WriteUnsignedInteger(11); }},
        {"code 10", [](RkgSerialization& s) { s.WriteBoolean(0), s.WriteUnsignedInteger(10); }},
        {"surface code in a curve slot", [](RkgSerialization& s) { s.WriteBoolean(0), s.WriteUnsignedInteger(88); }},
        {"code 94", [](RkgSerialization& s) { s.WriteBoolean(0), s.WriteUnsignedInteger(94); }, true},
        {"curve code in a surface slot", [](RkgSerialization& s) { s.WriteBoolean(0), s.WriteUnsignedInteger(14); },
         true},
        {"index never registered", [](RkgSerialization& s) { s.WriteBoolean(1), s.WriteUnsignedInteger(7); }},
        {"index 0", [](RkgSerialization& s) { s.WriteBoolean(1), s.WriteUnsignedInteger(0); }},
        // Radius 0 is a point, which other writers close ruled disks with.
        {"circle of negative radius",
         [](RkgSerialization& s) {
             s.WriteBoolean(0);
             s.WriteUnsignedInteger(14);
             CircleContent(s, -1.0);
         }},
        {"polyline of 2^31 points in a short stream",
         [](RkgSerialization& s) {
             s.WriteBoolean(0);
             s.WriteUnsignedInteger(25);
             s.WriteBoolean(0);
             s.WriteUnsignedInteger(0);
             s.WriteBoolean(1);
             s.WriteBoolean(0);
             for (double v : {0.0, 2.0, 1.0, 0.0}) {
                 s.WriteDouble(v);
             }
             // 2^31 points of three 8-byte coordinates would take 48 GiB, yet a single double
             // follows. The count must be refused without first reserving room for it.
             s.WriteUnsignedInteger(0x80000000u);
             s.WriteDouble(1.0);
         }},
        {"bspline whose knot count misses degree + points + 1",
         [](RkgSerialization& s) {
             s.WriteBoolean(0);
             s.WriteUnsignedInteger(13);
             s.WriteBoolean(0);
             s.WriteUnsignedInteger(0);
             s.WriteBoolean(1);
             s.WriteBoolean(0);         // not rational
             s.WriteUnsignedInteger(1);  // degree
             s.WriteUnsignedInteger(1);  // two points
             // Counts are stored one lower than they are, so 1 means two points and 4 means five
             // knots. Degree 1 with two points needs 1 + 2 + 1 = 4 knots.
             s.WriteUnsignedInteger(4);  // five knots, not four
             // Two points of three coordinates and five knots make 11 doubles. The stream thus
             // holds all it announces, and only the mismatch of the counts is left to fail.
             for (int i = 0; i < 11; ++i) {
                 s.WriteDouble(i);
             }
             s.WriteUnsignedInteger(1);
             s.WriteUnsignedInteger(0);
         }},
        {"bspline surface of 2^16 x 2^16 poles in a short stream",
         [](RkgSerialization& s) {
             s.WriteBoolean(0);
             s.WriteUnsignedInteger(80);
             s.WriteBoolean(0);
             s.WriteUnsignedInteger(0);
             s.WriteBoolean(1);
             // The knot counts do fit: 0xFFFF stands for 65536 poles and 0x10001 for 65538 knots,
             // which is 1 + 65536 + 1. The product of the pole counts is 2^32, which wraps to 0 in
             // 32 bits, so a size check has to multiply in a wider type.
             for (std::uint32_t v : {1u, 1u, 0xFFFFu, 0xFFFFu, 0x10001u, 0x10001u}) {
                 s.WriteUnsignedInteger(v);
             }
             s.WriteDouble(1.0);
         },
         true},
        {"sphere with a zero rotation axis",
         [](RkgSerialization& s) {
             s.WriteBoolean(0);
             s.WriteUnsignedInteger(88);
             s.WriteBoolean(0);
             s.WriteUnsignedInteger(0);
             s.WriteBoolean(1);
             s.WriteCharacter(RkgTransformation::kRotate);
             // The first three doubles form the zero vector, which has no direction to build a
             // frame from; the other three are the valid vector (0, 1, 0).
             for (double v : {0.0, 0.0, 0.0, 0.0, 1.0, 0.0}) {
                 s.WriteDouble(v);
             }
         },
         true},
        {"equation curve with the abstract function 901",
         [](RkgSerialization& s) {
             EquationHead(s);
             s.WriteUnsignedInteger(901);
         }},
        {"equation curve with fractions nested 70 deep",
         [](RkgSerialization& s) {
             EquationHead(s);
             // Each 904 stands where the one before it expects a function, so the reader goes one
             // level deeper with each code.
             for (int i = 0; i < 70; ++i) {
                 s.WriteUnsignedInteger(904);
             }
         }},
        {"composite nested 65 deep", [](RkgSerialization& s) { s.SerializeCurve(Nested(65).GetPointer()); }},
    };
    for (const BadCase& c : cases) {
        const std::vector<std::uint8_t> bytes = Hand(c.write);
        RkgDeserialization d = Over(bytes);
        std::uint32_t ok = 9;
        bool got = false;
        if (c.surface) {
            RkgCountedPtr<RkgSurface> out;
            ok = RkgDeserialization::DeserializeSurface(d, out);
            got = static_cast<bool>(out);
        } else {
            // Holds a segment beforehand, so got turns false only if the failing read clears the
            // handle.
            RkgCountedPtr<RkgCurve> out = Segment(Point3(), Point3(1, 1, 1));
            ok = RkgDeserialization::DeserializeCurve(d, out);
            got = static_cast<bool>(out);
        }
        EXPECT_EQ(ok, 0u) << c.name;
        EXPECT_FALSE(got) << c.name;
        EXPECT_EQ(d.GetStatus(), 1u) << c.name;
    }

    // One level less than the bound still reads.
    const std::vector<std::uint8_t> deep = Hand([](RkgSerialization& s) { s.SerializeCurve(Nested(63).GetPointer()); });
    // 63 composites around the segment make 64 nested curves, while the case above with 65
    // composites is refused.
    RkgDeserialization d = Over(deep);
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(RkgDeserialization::DeserializeCurve(d, out), 1u);
    EXPECT_TRUE(out);
}

// Tries each prefix from the empty one up to two bytes short of the whole; for 10 bytes that is
// sizes 0 to 8. The cut that lacks only the last byte is not tried.
TEST(RkgGeometryStream, EveryCutOfAWrittenCompositeFails) {
    const RkgCountedPtr<RkgCurve> composite =
        Composite({BSpline({Point3(0, 0, 0), Point3(1, 2, 3), Point3(3, 1, 0)}, {1, 2, 1}, {0, 1}, {3, 3}, 2),
                   Circle(TiltedFrame(), 2.0)});
    MemorySerialization s;
    ASSERT_EQ(s.SerializeCurve(composite.GetPointer()), 1u);
    const std::vector<std::uint8_t> bytes = Finished(s);
    ASSERT_GT(bytes.size(), 2u);
    for (std::size_t size = 0; size + 1 < bytes.size(); ++size) {
        // A copy of exactly the cut's size, so that a read beyond its end leaves the allocation,
        // where a sanitizer can notice it. At size 0 the vector is empty and data() may be null.
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        RkgDeserialization d(cut.data(), static_cast<std::uint32_t>(cut.size()), 1);
        RkgCountedPtr<RkgCurve> out;
        EXPECT_EQ(RkgDeserialization::DeserializeCurve(d, out), 0u) << size;
        EXPECT_FALSE(out) << size;
        EXPECT_NE(d.GetStatus(), 0u) << size;
    }
}

TEST(RkgGeometryStream, BlendSidesTravelWithTheirBlend) {
    RkgCountedPtr<RkgSurface> blend = CornerBlend();
    auto& surface = static_cast<RkgBlendSurface&>(*blend.GetPointer());
    RkgCountedPtr<RkgCurve> own;
    ASSERT_EQ(MakeBoundaryCurve(surface, 0, own), 0);
    // Side 0 is stored in the blend, side 1 below is not. Writing side 1 therefore covers both
    // ways to reach a side: directly and through its blend.
    surface.SetBoundCurve(0, own.GetPointer());
    RkgCountedPtr<RkgCurve> side;
    ASSERT_EQ(MakeBoundaryCurve(surface, 1, side), 0);
    // These two fields get distinct values so that a reader which skipped them could not pass on
    // defaults.
    static_cast<RkgBoundaryCurve&>(*side.GetPointer()).startLimit = Point3(1, 2, 3);
    static_cast<RkgBoundaryCurve&>(*side.GetPointer()).endLimitType = 4;

    // A side written on its own carries its blend, whose own side comes back
    // linked to the blend read.
    const std::vector<std::uint8_t> bytes = WriteGeometry(*side, GeometryForm::Pointer);
    // The reader inside ReadGeometry is gone once it returns, so the blend reached below can no
    // longer rely on the stream's table to keep it alive.
    RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, GeometryForm::Pointer, false);
    ASSERT_TRUE(read);
    const auto& back = static_cast<const RkgBoundaryCurve&>(*read.GetPointer());
    const RkgBlendSurface* readBlend = back.GetBlendSurface();
    ASSERT_NE(readBlend, nullptr);
    const auto* readOwn = static_cast<const RkgBoundaryCurve*>(readBlend->GetBoundCurve(0));
    ASSERT_NE(readOwn, nullptr);
    // Compares addresses: the inner side must point to the very blend that holds it, not to an
    // equal second one.
    EXPECT_EQ(readOwn->GetBlendSurface(), readBlend);
    for (double t : {0.0, 1.5, 4.0}) {
        EXPECT_TRUE(Near(At(back, t), At(*side, t), 1e-12));
        EXPECT_TRUE(Near(At(*readOwn, t), At(*own, t), 1e-12));
    }
    EXPECT_TRUE(SameBits(back.startLimit, Point3(1, 2, 3)));
    EXPECT_EQ(back.endLimitType, 4u);
    // Writing the read side again must give the same bytes, which also covers written fields that
    // are not compared one by one here.
    EXPECT_EQ(WriteGeometry(back, GeometryForm::Pointer), bytes);

    // A side whose blend is gone writes no surface: read on its own, outside
    // any blend, it is refused.
    RkgCountedPtr<RkgCurve> orphan;
    {
        // The block ends the life of the only handle to this blend. The side made from it does not
        // keep it alive and is left without a surface.
        RkgCountedPtr<RkgSurface> gone = CornerBlend();
        ASSERT_EQ(MakeBoundaryCurve(static_cast<const RkgBlendSurface&>(*gone.GetPointer()), 0, orphan), 0);
    }
    MemorySerialization s;
    // Writing the orphan succeeds; the refusal comes only when it is read.
    ASSERT_EQ(s.SerializeCurve(orphan.GetPointer()), 1u);
    const std::vector<std::uint8_t> orphanBytes = Finished(s);
    RkgDeserialization d = Over(orphanBytes);
    RkgCountedPtr<RkgCurve> refused;
    EXPECT_EQ(RkgDeserialization::DeserializeCurve(d, refused), 0u);
    EXPECT_FALSE(refused);
    EXPECT_EQ(d.GetStatus(), 1u);
}

TEST(RkgGeometryStream, FilletsBeyondThePublishedFormFailTheirWrite) {
    // Four points per section: the published fillet holds three.
    RkgCountedPtr<RkgSurface> fillet;
    ASSERT_EQ(MakeFilletSurface(FilletSections(4), fillet), 0);
    // The type code is still that of a fillet, so the code alone does not tell whether the object
    // can be written.
    EXPECT_EQ(fillet->GetPRCType(), ExpectedPrcType(RkgTypeFilletSurface));
    MemorySerialization s;
    // The write itself must report the failure, by returning 0 and by setting the status of the
    // output stream.
    EXPECT_EQ(fillet->Serialize(s), 0u);
    EXPECT_EQ(s.GetStatus(), 1u);
}
