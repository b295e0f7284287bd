// The face records of a compressed body after their type code: the common
// part (base data, sense, the iso and non-iso roads, the face mode), the
// values of each kind, the B-spline data, and the surfaces the analytic
// cylinder, sphere, generic and B-spline faces rebuild from them. Streams
// are written with the compressed write primitives and read back.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataReader.h"
#include "support/CountingAllocator.h"
#include "support/TopologyBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

using xktest::Written;
using xktest::XKRead;

namespace {

using Writes = std::function<void(RkXKSerialization&)>;

constexpr double kPi = std::numbers::pi;

// Fixture for the whole suite. Its tolerance of 0.5 makes NetStep() return 0.1, and several tests
// write values against a literal step of 0.1, so changing the tolerance here would make those
// streams decode to other numbers. A test that needs a finer net sets its own tolerance at its
// start, as the B-spline rebuild test does with 1e-4.
class XKFaceReadTest : public xktest::XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        // Points on a 0.01 grid; B-spline nets on a 0.1 grid.
        SetXKToleranceState(0.5);
    }
    // Undoes the set-up in reverse: the registered objects go first, while the state set up by the
    // base class is still in place, and the base class finishes last.
    void TearDown() override {
        DeleteRegisteredXKObjects();
        XKStateGuard::TearDown();
    }
};

// A read over the bytes at a compressed-data version: from 6300 the file's
// version, below it the recorded compression version of a 5000 file (the
// geometry version stays 5000).
std::unique_ptr<XKRead> ReadAt(const std::vector<std::uint8_t>& bytes, std::uint32_t version,
                               std::uint32_t geometry = 0) {
    // From 6300 on, one number serves as both file and compression version and `geometry` is
    // ignored. Below that the file version is `geometry`, or 5000 when it is 0. So (8137) reads as
    // 8137/8137, (5072) as file 5000 with compression 5072, and (5298, 5000) as file 5000 with
    // compression 5298.
    const std::uint32_t file = version >= 6300 ? version : (geometry != 0 ? geometry : 5000);
    auto read = std::make_unique<XKRead>(bytes, file);
    // Both numbers are set by hand after construction, because the reads under test branch on the
    // compression version while the form of embedded geometry follows the file version.
    read->context.FileInfo().Version = file;
    read->context.FileInfo().CompressionVersion = version;
    return read;
}

// Five marker bits written straight after a record. The pattern 10110 is neither all zeros nor all
// ones and changes when shifted by one bit, so a read that takes a bit too many or too few, or
// that lands in zero padding, does not find it. The ASSERT leaves just this helper, not the
// calling test.
void Sentinel(RkXKSerialization& xk) { ASSERT_EQ(WriteFixedWidthUnsignedInteger(xk, 0b10110, 5), 1u); }

// The record took exactly its bits.
void ExpectSentinel(XKRead& r) {
    // Consumes the five marker bits, so it has to be the first thing read from the stream after
    // the record and can be called once per record.
    std::uint32_t sentinel = 0;
    ASSERT_EQ(ReadBits(r.xk(), 5, sentinel), 1u);
    EXPECT_EQ(sentinel, 0b10110u);
}

// Compares per component, so the bound is not a distance. A tolerance of 0.0 demands equal
// coordinates, which the closed-net test uses to tell a copied point from one that is merely
// close.
void ExpectPoint(const Point3& got, const Point3& want, double tolerance = 1e-12) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Surface evaluation reports success as 0, whereas the record reads report it as 1. A failed
// evaluation is recorded as a test failure but does not stop the test, and the point is then
// returned as it stands.
Point3 At(const RkgSurface& surface, double u, double v) {
    Point3 p;
    EXPECT_EQ(surface.EvaluatePoint(Point2(u, v), p), 0);
    return p;
}

// ------------------------------------------------------------ face records

TEST_F(XKFaceReadTest, PlaneNormalsTakeTheirThirdComponentFromUnitLength) {
    // The stream holds x, y and one sign bit; z comes from the unit length as sqrt(1 - x² - y²).
    // For (0.5, 0.5) that is sqrt(0.5) = 0.7071..., for (0, 0) with sign 0 it is -1. In the last
    // row 1 - 1 - 1 = -1 has no root, and the expected z is 1, so that normal is not of unit
    // length.
    struct Row {
        double x;
        double y;
        std::uint32_t sign;
        Point3 normal;
    };
    for (const Row& row : {Row{0.5, 0.5, 1, Point3(0.5, 0.5, 0.7071067811865476)}, Row{0, 0, 0, Point3(0, 0, -1)},
                           Row{1, 1, 1, Point3(1, 1, 1)}}) {
        SCOPED_TRACE(row.x);
        const auto bytes = Written([&](RkXKSerialization& xk) {
            // The plane stores its normal ahead of the sense and the loop flag. The kinds in the
            // later table write their own values after those two bits, so the two layouts must not
            // be mixed up.
            xk.WriteDouble(row.x);
            xk.WriteDouble(row.y);
            xk.WriteBit(row.sign);
            xk.WriteBit(1);  // sense
            xk.WriteBit(0);  // no loops
            Sentinel(xk);
        });
        XKRead r(bytes);
        RkXKAnaPlane plane;
        RkFace face;
        // Starts at 2, a value no single bit can produce, so the check below shows that the read
        // really stored the sense.
        std::uint8_t sense = 2;
        ASSERT_EQ(plane.Read(r.xk(), nullptr, &face, &sense), 1u);
        EXPECT_EQ(plane.normal.x, row.normal.x);
        EXPECT_EQ(plane.normal.y, row.normal.y);
        EXPECT_EQ(plane.normal.z, row.normal.z);
        EXPECT_EQ(sense, 1);
        EXPECT_EQ(face.Loops().size, 0u);
        ExpectSentinel(r);
    }
}

// The base data precede the sense below 5073; from 5073 the face joins the
// body reader's list instead, for its base data after the topology.
TEST_F(XKFaceReadTest, BaseDataByVersion) {
    for (const std::uint32_t version : {5072u, 5073u}) {
        SCOPED_TRACE(version);
        const auto bytes = Written([&](RkXKSerialization& xk) {
            // The name is written through the underlying bit stream, not the compressed
            // primitives, and ahead of the sense bit. At 5073 nothing is written in its place, so
            // a reader that still expected base data there would take the sense and loop bits for
            // it.
            if (version < 5073) {
                RkFace named;
                named.SetName(u"side");
                ASSERT_NE(named.SerializeTopoItemData(*xk.GetBitStream()), 0u);
            }
            xk.WriteBit(0);  // sense
            xk.WriteBit(0);  // no loops
            Sentinel(xk);
        });
        auto r = ReadAt(bytes, version);
        // The face is counted here because at 5073 the reader's list takes a handle to it. The
        // tests that pass a null reader have no such list and can use a face on the stack.
        RkgCountedPtr<RkFace> face(new RkFace());
        RkXKBrepDataReader reader(&r->xk(), nullptr);
        RkgCountedPtr<RkXKFace> cylinder(new RkXKAnaCylinder());
        // The cylinder's two points follow the loops.
        std::uint8_t sense = 2;
        // The read is meant to fail: the stream ends after the sentinel, where the cylinder's
        // points belong. Sense, name and list entry belong to the common part, which has been
        // handled before the failure, so they can still be checked afterwards.
        EXPECT_EQ(cylinder->Read(r->xk(), &reader, face.Get(), &sense), 0u) << "no points behind the sentinel";
        EXPECT_EQ(sense, 0);
        if (version < 5073) {
            ASSERT_NE(face->GetName(), nullptr);
            EXPECT_EQ(std::u16string(face->GetName()), u"side");
            EXPECT_EQ(reader.faceList.size, 0u);
        } else {
            ASSERT_EQ(reader.faceList.size, 1u);
            EXPECT_EQ(reader.faceList.data[0].GetPointer(), face.GetPointer());
        }
    }
}

// The values each analytic kind reads after the common part, the torus's
// third vector by version, and the face mode after every read.
TEST_F(XKFaceReadTest, EachKindReadsItsValuesAfterTheCommonPart) {
    // The coordinates of the three points are multiples of 0.01, the point grid at this tolerance,
    // so quantising them on the way through the stream changes nothing beyond the 1e-12 that
    // ExpectPoint allows.
    const Point3 p1(1, 2, 3);
    const Point3 p2(0, 0, 1);
    const Point3 p3(0.25, -0.5, 4);
    // One kind of face at one version. `make` builds a new object for the row, `values` writes
    // what follows the loop flag, and `check` casts without a test to the type that `make`
    // returns, so the two have to be changed together.
    struct Row {
        std::string what;
        std::uint32_t version;
        std::function<RkXKFace*()> make;
        Writes values;
        std::function<void(const RkXKFace&)> check;
    };
    const std::vector<Row> rows = {
        {"cylinder", 8137, [] { return new RkXKAnaCylinder(); },
         [&](RkXKSerialization& xk) {
             WriteXKPoint(xk, p1);
             WriteXKPoint(xk, p2);
         },
         [&](const RkXKFace& f) {
             ExpectPoint(static_cast<const RkXKAnaCylinder&>(f).point1, p1);
             ExpectPoint(static_cast<const RkXKAnaCylinder&>(f).point2, p2);
         }},
        {"cone", 8137, [] { return new RkXKAnaCone(); },
         [&](RkXKSerialization& xk) {
             WriteXKPoint(xk, p2);
             WriteXKPoint(xk, p1);
         },
         [&](const RkXKFace& f) {
             ExpectPoint(static_cast<const RkXKAnaCone&>(f).point1, p2);
             ExpectPoint(static_cast<const RkXKAnaCone&>(f).point2, p1);
         }},
        {"sphere", 8137, [] { return new RkXKAnaSphere(); }, [&](RkXKSerialization& xk) { WriteXKPoint(xk, p1); },
         [&](const RkXKFace& f) { ExpectPoint(static_cast<const RkXKAnaSphere&>(f).point1, p1); }},
        {"torus at 5297: three points", 5297, [] { return new RkXKAnaTorus(); },
         [&](RkXKSerialization& xk) {
             WriteXKPoint(xk, p1);
             WriteXKPoint(xk, p2);
             WriteXKPoint(xk, p3);
         },
         [&](const RkXKFace& f) {
             const auto& torus = static_cast<const RkXKAnaTorus&>(f);
             ExpectPoint(torus.point1, p1);
             ExpectPoint(torus.point2, p2);
             ExpectPoint(torus.point3, p3);
         }},
        {"torus at 5298: two points and three doubles", 5298, [] { return new RkXKAnaTorus(); },
         [&](RkXKSerialization& xk) {
             WriteXKPoint(xk, p1);
             WriteXKPoint(xk, p2);
             // These numbers would not survive the point coding: 0.123456789 is off the 0.01 grid.
             // The exact comparisons in the check therefore show that from 5298 the third vector
             // is read as plain doubles and not as a quantised point.
             xk.WriteDouble(0.123456789);
             xk.WriteDouble(-7.0);
             xk.WriteDouble(1e10);
         },
         [&](const RkXKFace& f) {
             const auto& torus = static_cast<const RkXKAnaTorus&>(f);
             ExpectPoint(torus.point2, p2);
             EXPECT_EQ(torus.point3.x, 0.123456789);
             EXPECT_EQ(torus.point3.y, -7.0);
             EXPECT_EQ(torus.point3.z, 1e10);
         }},
        {"extrusion", 8137, [] { return new RkXKAnaSurfOfExtrusion(); },
         [&](RkXKSerialization& xk) {
             // The profile curve comes before the point. The line runs from (0, 0, 0) to (2, 0,
             // 0), and the check evaluates it at the upper end of its interval, so it tests the
             // curve's geometry and not just that some curve was read.
             RkgCountedPtr<RkXKCurve> line(new RkXKLine());
             ASSERT_EQ(line->Write(xk, nullptr, Point3(0, 0, 0), Point3(2, 0, 0)), 1u);
             WriteXKPoint(xk, p1);
         },
         [&](const RkXKFace& f) {
             const auto& extrusion = static_cast<const RkXKAnaSurfOfExtrusion&>(f);
             ASSERT_TRUE(extrusion.profile);
             Point3 end;
             ASSERT_EQ(extrusion.profile->EvaluatePoint(extrusion.profile->GetInterval().max, nullptr, 0, end), 0);
             ExpectPoint(end, Point3(2, 0, 0), 1e-9);
             ExpectPoint(extrusion.point1, p1);
         }},
        {"revolution", 8137, [] { return new RkXKAnaSurfOfRevolution(); },
         [&](RkXKSerialization& xk) {
             // Here two points follow the profile. A reader that took them in the other order
             // would swap (1, 2, 3) and (0.25, -0.5, 4), which the check tells apart.
             RkgCountedPtr<RkXKCurve> line(new RkXKLine());
             ASSERT_EQ(line->Write(xk, nullptr, Point3(1, 0, 0), Point3(1, 0, 1)), 1u);
             WriteXKPoint(xk, p1);
             WriteXKPoint(xk, p3);
         },
         [&](const RkXKFace& f) {
             const auto& revolution = static_cast<const RkXKAnaSurfOfRevolution&>(f);
             ASSERT_TRUE(revolution.profile);
             ExpectPoint(revolution.point1, p1);
             ExpectPoint(revolution.point2, p3);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The common part shrinks to two bits for this table: sense 1 and no loops. The base data
        // are absent although no row writes them, since the lowest version in the table is 5297
        // and they leave this place at 5073.
        const auto bytes = Written([&](RkXKSerialization& xk) {
            xk.WriteBit(1);  // sense
            xk.WriteBit(0);  // no loops
            row.values(xk);
            Sentinel(xk);
        });
        auto r = ReadAt(bytes, row.version);
        RkgCountedPtr<RkXKFace> object(row.make());
        RkFace face;
        std::uint8_t sense = 2;
        ASSERT_EQ(object->Read(r->xk(), nullptr, &face, &sense), 1u);
        EXPECT_EQ(sense, 1);
        // The face mode lives in the stream's read state and outlasts the object, so a value left
        // behind by one face would be seen by the next one. -1 is the value it is expected to rest
        // at between faces.
        EXPECT_EQ(r->xk().faceMode, -1);
        // A face without loops is attached by the face factory, not here.
        EXPECT_EQ(GetPointerAttribute10001(&face), nullptr);
        row.check(*object);
        ExpectSentinel(*r);
    }
}

// Loop records that the stream cannot hold (a sentinel where the coedge
// records belong, then the end of the data) fail the face with a status
// and a trace, the face mode back at -1, the non-iso object attached for
// the loop readers.
TEST_F(XKFaceReadTest, FacesWhoseLoopRecordsAreDamagedFailCleanly) {
    // `before` writes the fields that a kind reads ahead of its sense bit: two doubles and a sign
    // for the iso plane, one bit for the iso torus, nothing for the others. `attached` tells
    // whether the face should carry the object in its pointer attribute after the failure, which
    // holds for the analytic rows and not for the iso rows.
    struct Row {
        std::string what;
        std::function<RkXKFace*()> make;
        Writes before;
        bool attached;
    };
    const std::vector<Row> rows = {
        {"analytic sphere with loops", [] { return new RkXKAnaSphere(); }, [](RkXKSerialization&) {}, true},
        {"analytic B-spline with loops", [] { return new RkXKAnaBSplineSurface(); }, [](RkXKSerialization&) {},
         true},
        {"iso cylinder", [] { return new RkXKIsoCylinder(); }, [](RkXKSerialization&) {}, false},
        {"iso plane", [] { return new RkXKIsoPlane(); },
         [](RkXKSerialization& xk) {
             xk.WriteDouble(0);
             xk.WriteDouble(0);
             xk.WriteBit(1);
         },
         false},
        {"iso torus", [] { return new RkXKIsoTorus(); }, [](RkXKSerialization& xk) { xk.WriteBit(1); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto bytes = Written([&](RkXKSerialization& xk) {
            row.before(xk);
            xk.WriteBit(1);  // sense
            xk.WriteBit(1);  // has loops (non-iso) or the loop header's sense (iso)
            Sentinel(xk);
        });
        XKRead r(bytes);
        RkgCountedPtr<RkXKFace> object(row.make());
        RkFace face;
        std::uint8_t sense = 2;
        // The trace counter keeps growing from test to test, so the count is taken before the read
        // and compared for growth instead of against a fixed number.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        EXPECT_EQ(object->Read(r.xk(), nullptr, &face, &sense), 0u);
        EXPECT_NE(r.Status(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        EXPECT_EQ(r.xk().faceMode, -1);
        EXPECT_EQ(GetPointerAttribute10001(&face) != nullptr, row.attached);
        EXPECT_EQ(face.Surface().GetPointer(), nullptr);
        // The attribute holds a bare pointer to `object`. It is cleared while the object and the
        // face both still exist, so nothing is left pointing at the object when they go out of
        // scope.
        SetPointerAttribute10001(&face, nullptr);
    }
    EXPECT_EQ(RkXKIsoTorus().torusFlag, 0);
}

// Every value cut short fails the read with a status; the face mode is -1
// after each.
TEST_F(XKFaceReadTest, ARecordCutShortFails) {
    // A torus record in the layout from 5298: sense, no loops, two points, three doubles. The cuts
    // below thus fall in the flags, in quantised points and in plain doubles alike.
    const auto bytes = Written([&](RkXKSerialization& xk) {
        xk.WriteBit(1);
        xk.WriteBit(0);
        WriteXKPoint(xk, Point3(1, 2, 3));
        WriteXKPoint(xk, Point3(0.5, 0, -1));
        xk.WriteDouble(1.5);
        xk.WriteDouble(2.5);
        xk.WriteDouble(3.5);
    });
    {
        // The uncut bytes are read first. Without that, a record that was wrong from the start
        // would fail at each cut too and the loop would prove nothing. The sense pointer is null
        // here, which the read accepts.
        auto whole = ReadAt(bytes, 5298);
        RkXKAnaTorus torus;
        RkFace face;
        ASSERT_EQ(torus.Read(whole->xk(), nullptr, &face, nullptr), 1u);
    }
    // Whole bytes only, so that no padding stands in for a cut value.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        auto r = ReadAt(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut), 5298);
        RkXKAnaTorus torus;
        RkFace face;
        std::uint8_t sense = 2;
        EXPECT_EQ(torus.Read(r->xk(), nullptr, &face, &sense), 0u);
        EXPECT_NE(r->Status(), 0u);
        EXPECT_EQ(r->xk().faceMode, -1);
    }
}

// The generic face's surface in both PRC forms, kept counted until the
// rebuild attaches it; a null surface is a face without surface.
TEST_F(XKFaceReadTest, GenericFacesCarryTheirSurfaceInThePrcForm) {
    // The plane lies at z = 2, which is what the evaluated point (0.25, 0.5, 2) further down
    // relies on. It is held for the whole test, since the rows keep bare pointers to it.
    const RkgCountedPtr<RkgSurface> plane = palvex::test::Plane(2.0);
    struct Row {
        std::string what;
        std::uint32_t geometry;
        const RkgSurface* surface;
    };
    for (const Row& row : {Row{"entity form from 6300", 8137, plane.GetPointer()},
                           Row{"pointer form below", 5000, plane.GetPointer()},
                           Row{"a null surface from 6300", 8137, nullptr},
                           Row{"a null surface below", 5000, nullptr}}) {
        SCOPED_TRACE(row.what);
        const auto bytes = Written([&](RkXKSerialization& xk) {
            xk.WriteBit(0);
            xk.WriteBit(0);
            // The surface goes through the owning bit stream in the geometry library's own format.
            // From 6300 the surface writes itself, and a missing one needs a type code of 0
            // written by hand as there is no object to call. Below 6300 SerializeSurface takes the
            // pointer, null included.
            RkSerialization& owner = *xk.GetBitStream();
            if (row.geometry >= 6300) {
                if (row.surface == nullptr) {
                    owner.WriteUnsignedInteger(0, "PRC_TYPE_ROOT");
                } else {
                    ASSERT_NE(row.surface->SerializePRC(owner), 0u);
                }
            } else {
                ASSERT_NE(owner.SerializeSurface(row.surface), 0u);
            }
            Sentinel(xk);
        });
        // The compressed data from 5298 on either way: no base data here.
        auto r = ReadAt(bytes, row.geometry >= 6300 ? row.geometry : 5298, row.geometry);
        RkgCountedPtr<RkXKAnaGenericFace> generic(new RkXKAnaGenericFace());
        RkgCountedPtr<RkFace> face(new RkFace());
        std::uint8_t sense = 2;
        ASSERT_EQ(generic->Read(r->xk(), nullptr, face.Get(), &sense), 1u);
        ExpectSentinel(*r);
        EXPECT_EQ(sense, 0);
        EXPECT_EQ(generic->surface.IsNull(), row.surface == nullptr);
        // A missing surface is not an error: the rebuild still returns true and leaves the face
        // without one. The caller cannot tell the two cases apart by the result and has to look at
        // the face.
        ASSERT_TRUE(generic->RebuildSurface(*face));
        if (row.surface == nullptr) {
            EXPECT_TRUE(face->Surface().IsNull());
            continue;
        }
        // The face receives the very surface that was read, not a copy, so from here both the face
        // and the generic object hold a count on it.
        ASSERT_EQ(face->Surface().GetPointer(), generic->surface.GetPointer());
        ExpectPoint(At(*face->Surface(), 0.25, 0.5), Point3(0.25, 0.5, 2.0));
        // Counted by the object too: the face keeps it when the object goes.
        const std::uint32_t count = face->Surface()->GetReferenceCount();
        // Releasing the object gives back one count. Had the rebuild handed over the object's
        // count instead of adding its own, the surface would die here with the face still pointing
        // at it.
        generic.Release();
        EXPECT_EQ(face->Surface()->GetReferenceCount(), count - 1);
    }
}

// An unknown type code must end in a failed read with a status in both forms, with no surface left
// in the object. The pointer form has one extra bit ahead of the code, telling that the surface
// was not stored earlier in the stream; without it the code would be read one bit off.
TEST_F(XKFaceReadTest, AGenericFaceWhoseSurfaceCannotBeReadFails) {
    for (const std::uint32_t geometry : {8137u, 5000u}) {
        SCOPED_TRACE(geometry);
        const auto bytes = Written([&](RkXKSerialization& xk) {
            xk.WriteBit(0);
            xk.WriteBit(0);
            if (geometry < 6300) {
                xk.WriteBit(0);  // not stored before
            }
            xk.WriteUnsignedInteger(9999);  // no surface kind
            Sentinel(xk);
        });
        auto r = ReadAt(bytes, geometry >= 6300 ? geometry : 5298, geometry);
        RkgCountedPtr<RkXKAnaGenericFace> generic(new RkXKAnaGenericFace());
        RkFace face;
        std::uint8_t sense = 2;
        EXPECT_EQ(generic->Read(r->xk(), nullptr, &face, &sense), 0u);
        EXPECT_NE(r->Status(), 0u);
        EXPECT_TRUE(generic->surface.IsNull());
    }
}

// ---------------------------------------------------------- B-spline data

// A B-spline net as the writer codes it, on the step t / 5.
struct Net {
    // The defaults describe the smallest net: degree 1 and two double knots each way give 4 - 1 -
    // 1 = 2 points per direction, so `points` needs four entries. WriteNet does not check the size
    // and reads points[0] in any case.
    std::uint32_t degreeU = 1;
    std::uint32_t degreeV = 1;
    std::vector<std::uint32_t> multiplicitiesU{2, 2};
    std::vector<std::uint32_t> multiplicitiesV{2, 2};
    std::uint8_t closedU = 0;
    std::uint8_t closedV = 0;
    std::uint32_t boundaryBits = 10;
    std::uint32_t interiorBits = 10;
    // Row-major, countU x countV.
    std::vector<Point3> points;
    // Per interior point: its code; the residual it codes is taken from
    // `points` against the prediction from the points decoded so far.
    std::vector<std::uint32_t> codes;
    // When set, writes the interior codes and values in place of the coding
    // of `points`.
    Writes interior;
    // What follows the net from 3098: knot and weight bits.
    Writes tail = [](RkXKSerialization& xk) {
        xk.WriteBit(1);
        xk.WriteBit(1);
        xk.WriteBit(0);
    };

    // Multiplicities less degree less 1. {2, 1, 2} at degree 1 gives 5 - 2 = 3 and {4, 4} at
    // degree 3 gives 8 - 4 = 4. The arithmetic is unsigned, so a sum below degree + 1 would wrap
    // to a huge count; nets passed to WriteNet must keep above that.
    std::uint32_t CountU() const { return Sum(multiplicitiesU) - degreeU - 1; }
    std::uint32_t CountV() const { return Sum(multiplicitiesV) - degreeV - 1; }
    static std::uint32_t Sum(const std::vector<std::uint32_t>& m) {
        std::uint32_t s = 0;
        for (std::uint32_t v : m) s += v;
        return s;
    }
};

// Read anew on each call, so it follows the tolerance in force: 0.5 gives 0.1, and 1e-4 gives
// 2e-5. Writing and reading of one net must happen under the same tolerance, as the step itself is
// not in the stream.
double NetStep() { return *GetXKTolerance() / 5.0; }

// Vectors of length up to 1e-12 become the zero vector instead of being divided by almost nothing.
// An interior correction along such a direction then moves the point nowhere, which keeps the net
// finite where neighbouring points coincide or lie in one line.
Point3 Unit(const Point3& v) {
    const double l = std::sqrt(Vector3Dot(v, v));
    return l * l > 1e-24 ? Vector3Scale(v, 1.0 / l) : Point3(0, 0, 0);
}

void WriteMultiplicities(RkXKSerialization& xk, std::uint32_t degree, const std::vector<std::uint32_t>& m) {
    const std::uint32_t order = degree + 1;
    // The width is just enough for a multiplicity equal to the order: order 3 fits in 2 bits,
    // order 4 needs 3, order 8 needs 4, order 16 needs 5. At degree 1, {2, 1, 1, 2} becomes a
    // 16-bit count of 4 and then 0 10, 0 01, 1, 0 10.
    const std::uint32_t width = order < 4 ? 2 : order < 8 ? 3 : order < 16 ? 4 : 5;
    WriteFixedWidthUnsignedInteger(xk, static_cast<std::uint32_t>(m.size()), 16);
    for (std::size_t k = 0; k < m.size(); ++k) {
        // A value equal to the one before it costs a single bit. The first has nothing before it
        // and must be written out, hence the test on k; the damaged-data test builds the stream
        // that breaks this rule.
        if (k > 0 && m[k] == m[k - 1]) {
            xk.WriteBit(1);
        } else {
            xk.WriteBit(0);
            WriteFixedWidthUnsignedInteger(xk, m[k], width);
        }
    }
}

// The net's bits at the version; the points decoded the way the reader
// decodes them go to `decoded`.
void WriteNet(RkXKSerialization& xk, const Net& net, std::uint32_t version, std::vector<Point3>* decoded = nullptr) {
    // The order of the fields is that of the stream: degrees, multiplicities, closures, the two
    // widths, the origin, the first row, the first column, the interior, then knots and weights.
    // Alongside the writing, `d` collects the points as a reader will get them.
    const double s = NetStep();
    std::uint32_t nu = net.CountU();
    const std::uint32_t nv = net.CountV();
    WriteFixedWidthUnsignedInteger(xk, net.degreeU, 5);
    WriteFixedWidthUnsignedInteger(xk, net.degreeV, 5);
    WriteMultiplicities(xk, net.degreeU, net.multiplicitiesU);
    WriteMultiplicities(xk, net.degreeV, net.multiplicitiesV);
    if (version >= 5096) {
        xk.WriteBit(net.closedU);
        xk.WriteBit(net.closedV);
    }
    // The stored numbers are one less than the widths in use: with boundaryBits 10 each boundary
    // value takes 11 bits. The same holds for interiorBits.
    WriteFixedWidthUnsignedInteger(xk, net.boundaryBits, 20);
    WriteFixedWidthUnsignedInteger(xk, net.interiorBits, 20);
    std::vector<Point3> d(static_cast<std::size_t>(nu) * nv);
    auto quantised = [&](const Point3& v) {
        return Point3(SnapToGrid(v.x, s), SnapToGrid(v.y, s), SnapToGrid(v.z, s));
    };
    const Point3& origin = net.points[0];
    xk.WriteDouble(origin.x);
    xk.WriteDouble(origin.y);
    xk.WriteDouble(origin.z);
    d[0] = origin;
    for (std::uint32_t j = 1; j < nv; ++j) {
        // The difference is taken from the decoded neighbour, not from the neighbour in `points`.
        // The rounding of one step is thereby made good in the next, and the error of a point
        // stays its own instead of adding up along the row.
        const Point3 delta = quantised(Vector3Difference(net.points[j], d[j - 1]));
        WriteQuantizedPoint(xk, delta, s, net.boundaryBits + 1);
        d[j] = Vector3Add(d[j - 1], delta);
    }
    // The first column runs down from the origin in the same way; index i * nv is the start of row
    // i. Row and column have to be complete before the interior, since each interior point is
    // predicted from its left, upper and corner neighbours.
    for (std::uint32_t i = 1; i < nu; ++i) {
        const Point3 delta = quantised(Vector3Difference(net.points[i * nv], d[(i - 1) * nv]));
        WriteQuantizedPoint(xk, delta, s, net.boundaryBits + 1);
        d[i * nv] = Vector3Add(d[(i - 1) * nv], delta);
    }
    std::size_t c = 0;
    // With custom interior bits the count is cut to 1 so that the coding loop below does not run.
    // The interior entries of `d` then keep their initial values, so a test that uses `interior`
    // must state the expected points itself.
    if (net.interior) {
        net.interior(xk);
        nu = 1;
    }
    for (std::uint32_t i = 1; i < nu; ++i) {
        for (std::uint32_t j = 1; j < nv; ++j) {
            const Point3& left = d[i * nv + j - 1];
            const Point3& up = d[(i - 1) * nv + j];
            const Point3& corner = d[(i - 1) * nv + j - 1];
            const Point3 a = Vector3Difference(left, corner);
            const Point3 b = Vector3Difference(up, corner);
            // The frame hangs on the decoded neighbours: e1 along the step to the left point, n
            // across both steps, e2 completing it in their plane. A writer that built it from
            // `points` would correct along slightly other directions than the reader, and the
            // decoded net would drift.
            const Point3 e1 = Unit(a);
            const Point3 n = Unit(Vector3Cross(a, b));
            const Point3 e2 = Unit(Vector3Cross(n, e1));
            const Point3 prediction = Vector3Difference(Vector3Add(up, left), corner);
            const Point3 residual = Vector3Difference(net.points[i * nv + j], prediction);
            // Codes are used up row by row, one per interior point. When the list is shorter than
            // the interior, the rest are coded freely with 3, which is the default for a net that
            // gives no codes.
            const std::uint32_t code = c < net.codes.size() ? net.codes[c] : 3;
            ++c;
            WriteFixedWidthUnsignedInteger(xk, code, 2);
            Point3 point = prediction;
            if (code == 1) {
                // Just the part of the residual along the normal is kept; whatever lies in the
                // plane of the neighbours is dropped. Codes 1 and 2 can therefore move a point
                // away from its place in `points`, which is why tests compare with `decoded`.
                const double v = SnapToGrid(Vector3Dot(residual, n), s);
                WriteQuantizedDouble(xk, v, s, net.interiorBits + 1);
                point = Vector3Add(point, Vector3Scale(n, v));
            } else if (code == 2) {
                const double a1 = SnapToGrid(Vector3Dot(residual, e1), s);
                const double b1 = SnapToGrid(Vector3Dot(residual, e2), s);
                WriteQuantizedDouble(xk, a1, s, net.interiorBits + 1);
                WriteQuantizedDouble(xk, b1, s, net.interiorBits + 1);
                point = Vector3Add(point, Vector3Add(Vector3Scale(e1, a1), Vector3Scale(e2, b1)));
            } else if (code == 3) {
                const Point3 delta = quantised(residual);
                WriteQuantizedPoint(xk, delta, s, net.interiorBits + 1);
                point = Vector3Add(point, delta);
            }
            d[i * nv + j] = point;
        }
    }
    // Below 3098 the stream ends with the net, so the tail is dropped even when the test sets one.
    if (version >= 3098) {
        net.tail(xk);
    }
    if (decoded != nullptr) {
        *decoded = d;
    }
}

// The net written at the version and read back through the B-spline read.
struct NetRead {
    // `decoded` comes from the writing side and `surface` from the reading side, so comparing the
    // two checks the round trip. `exact` is true when the marker bits directly follow the record,
    // that is when the read stopped on the right bit.
    std::vector<Point3> decoded;
    RkgCountedPtr<RkXKBSplineSurface> surface{new RkXKAnaBSplineSurface()};
    std::uint32_t result = 0;
    std::uint32_t status = 0;
    bool exact = false;
};

NetRead ReadNet(const Net& net, std::uint32_t version) {
    NetRead out;
    const auto bytes = Written([&](RkXKSerialization& xk) {
        WriteNet(xk, net, version, &out.decoded);
        Sentinel(xk);
    });
    auto r = ReadAt(bytes, version);
    // The qualified call goes round virtual dispatch and runs the B-spline data read alone. The
    // face's own Read would first take the sense and loop flag, which these streams do not hold;
    // that is also why reader, face and sense can be null.
    out.result = out.surface->RkXKBSplineSurface::Read(r->xk(), nullptr, nullptr, nullptr);
    out.status = r->Status();
    std::uint32_t sentinel = 0;
    out.exact = ReadBits(r->xk(), 5, sentinel) == 1 && sentinel == 0b10110u;
    return out;
}

// Fills the list row by row with j running fastest, matching the index i * countV + j used by
// WriteNet. For a 4 x 2 grid entry 5 is f(2, 1).
std::vector<Point3> Grid(std::uint32_t nu, std::uint32_t nv, const std::function<Point3(int, int)>& f) {
    std::vector<Point3> points;
    for (std::uint32_t i = 0; i < nu; ++i) {
        for (std::uint32_t j = 0; j < nv; ++j) {
            points.push_back(f(static_cast<int>(i), static_cast<int>(j)));
        }
    }
    return points;
}

// The interior prediction P(i-1, j) + P(i, j-1) - P(i-1, j-1), corrected
// along N = A x B, in the frame (A, N x A), or freely: A = P(1, 0) - P(0, 0)
// = (1, 0, 0), B = P(0, 1) - P(0, 0) = (0, 1, 0), so N = +Z and the frame
// is (X, Y). The coded values are written as such.
TEST_F(XKFaceReadTest, InteriorPointsCorrectTheParallelogramPrediction) {
    struct Row {
        std::string what;
        Writes values;
        Point3 decoded;
    };
    // Both constants repeat what WriteNet and the reader work out: 0.1 is NetStep() at the
    // fixture's tolerance, and 11 is the default of 10 interior bits plus one. If either default
    // moves, these have to follow, or the values are read on a different step or width.
    const double s = 0.1;
    const std::uint32_t w = 11;
    const std::vector<Row> rows = {
        {"code 0 keeps the prediction", [](RkXKSerialization& xk) { WriteFixedWidthUnsignedInteger(xk, 0, 2); },
         Point3(1, 1, 0)},
        {"code 1 moves along A x B",
         [&](RkXKSerialization& xk) {
             WriteFixedWidthUnsignedInteger(xk, 1, 2);
             WriteQuantizedDouble(xk, 0.5, s, w);
         },
         Point3(1, 1, 0.5)},
        {"code 2 moves along A, then along N x A",
         [&](RkXKSerialization& xk) {
             WriteFixedWidthUnsignedInteger(xk, 2, 2);
             WriteQuantizedDouble(xk, 0.2, s, w);
             WriteQuantizedDouble(xk, -0.3, s, w);
         },
         Point3(1.2, 0.7, 0)},
        {"code 3 adds a vector",
         [&](RkXKSerialization& xk) {
             WriteFixedWidthUnsignedInteger(xk, 3, 2);
             WriteQuantizedPoint(xk, Point3(0.1, 0.2, -0.3), s, w);
         },
         Point3(1.1, 1.2, -0.3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Net net;
        // The fourth point is a filler, since the row's own bits replace the coding of the
        // interior. The prediction from the other three is (1, 0, 0) + (0, 1, 0) - (0, 0, 0) = (1,
        // 1, 0), and the expected points are that plus the correction: code 2 gives 1 + 0.2 and 1
        // - 0.3.
        net.points = {Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), Point3(0, 0, 0)};
        net.interior = row.values;
        const NetRead read = ReadNet(net, 8137);
        ASSERT_EQ(read.result, 1u);
        EXPECT_TRUE(read.exact);
        const RkXKBSplineSurface& surface = *read.surface;
        ASSERT_EQ(surface.controlPoints.size, 4u);
        EXPECT_EQ(surface.controlPointCountU, 2u);
        EXPECT_EQ(surface.controlPointCountV, 2u);
        ExpectPoint(surface.controlPoints.data[1], Point3(0, 1, 0), 1e-12);
        ExpectPoint(surface.controlPoints.data[2], Point3(1, 0, 0), 1e-12);
        ExpectPoint(surface.controlPoints.data[3], row.decoded, 1e-12);
        EXPECT_EQ(surface.knotsU.size, 2u);
        EXPECT_EQ(surface.knotsU.data[1], 1.0);
        EXPECT_EQ(surface.weights.size, 0u);
    }
    // Coded through the writer's choice of code, a net reads back as coded.
    for (const std::uint32_t code : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(code);
        Net net;
        net.multiplicitiesU = {2, 1, 2};
        net.multiplicitiesV = {2, 1, 2};
        // The terms i + 0.1 * j * j and j are predicted without a remainder, while 0.2 * i * j
        // leaves (0, 0, 0.2) at the first interior point. Each code thus has something to correct,
        // and code 0, which corrects nothing, decodes to a net that differs from the one asked
        // for.
        net.points = Grid(3, 3, [](int i, int j) { return Point3(i + 0.1 * j * j, j, 0.2 * i * j); });
        net.codes = {code, code, code, code};
        const NetRead read = ReadNet(net, 8137);
        ASSERT_EQ(read.result, 1u);
        for (std::uint32_t k = 0; k < 9; ++k) {
            ExpectPoint(read.surface->controlPoints.data[k], read.decoded[k], 1e-12);
        }
    }
}

// The multiplicity width follows degree + 1; the versions decide what the
// stream carries; closed directions copy the first row or column.
TEST_F(XKFaceReadTest, BSplineFieldsByDegreeAndVersion) {
    {
        SCOPED_TRACE("degree 3: 3-bit multiplicities; degree 2: 2-bit ones");
        // degrees 3, 2; u: 2 knots, 0 100, repeat; v: 2 knots, 0 11, repeat.
        const std::string bits = "00011 00010 0000000000000010 0100 1 0000000000000010 011 1";
        // The header bits are spelled out by hand instead of going through WriteMultiplicities, so
        // the width rule is tested on its own. Multiplicities 4 4 at degree 3 give 8 - 4 = 4
        // points in u, and 3 3 at degree 2 give 6 - 3 = 3 in v.
        const auto bytes = Written([&](RkXKSerialization& xk) {
            for (char c : xktest::Strip(bits)) xk.WriteBit(c == '1');
            WriteFixedWidthUnsignedInteger(xk, 0, 2);  // closures
            WriteFixedWidthUnsignedInteger(xk, 0, 20);
            WriteFixedWidthUnsignedInteger(xk, 0, 20);
            xk.WriteDouble(0);
            xk.WriteDouble(0);
            xk.WriteDouble(0);
            // 4 x 3 net of width 1 (zero) differences, interior code 0.
            for (int k = 0; k < 3 + 2; ++k) WriteQuantizedPoint(xk, Point3(0, 0, 0), 0.1, 1);
            // One code for each point outside the first row and column: 3 rows times 2 columns.
            // The five differences before it are the 2 further points of the first row and the 3
            // of the first column.
            for (int k = 0; k < 3 * 2; ++k) WriteFixedWidthUnsignedInteger(xk, 0, 2);
            xk.WriteBit(1);
            xk.WriteBit(1);
            xk.WriteBit(0);
            Sentinel(xk);
        });
        XKRead r(bytes);
        RkXKAnaBSplineSurface s;
        ASSERT_EQ(s.RkXKBSplineSurface::Read(r.xk(), nullptr, nullptr, nullptr), 1u);
        ExpectSentinel(r);
        EXPECT_EQ(s.degreeU, 3u);
        EXPECT_EQ(s.degreeV, 2u);
        ASSERT_EQ(s.multiplicitiesU.size, 2u);
        EXPECT_EQ(s.multiplicitiesU.data[1], 4u);
        EXPECT_EQ(s.multiplicitiesV.data[1], 3u);
        EXPECT_EQ(s.controlPointCountU, 4u);
        EXPECT_EQ(s.controlPointCountV, 3u);
        EXPECT_EQ(s.controlPoints.size, 12u);
    }
    const auto weighted = [](RkXKSerialization& xk) {
        xk.WriteBit(1);
        xk.WriteBit(1);
        xk.WriteBit(1);  // rational
        // Width 31 announces plain doubles, so the four weights follow with no step ahead of them.
        // They lie in the order of the points, which makes weight 2.0 the third entry.
        WriteFixedWidthUnsignedInteger(xk, 31, 6);
        for (double w : {1.0, 0.5, 2.0, 1.0}) xk.WriteDouble(w);
    };
    // The three versions straddle two changes. 3097 has neither closures nor a tail, and the
    // reader must supply uniform knots and no weights; 5095 has the tail but no closure bits; 5096
    // has both. The sentinel shows a mismatch of even one bit.
    for (const std::uint32_t version : {3097u, 5095u, 5096u}) {
        SCOPED_TRACE(version);
        Net net;
        net.points = {Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), Point3(1, 1, 0)};
        net.tail = weighted;
        const NetRead read = ReadNet(net, version);
        ASSERT_EQ(read.result, 1u);
        EXPECT_TRUE(read.exact) << "the stream carries what the version says";
        EXPECT_EQ(read.surface->knotsV.size, 2u);
        EXPECT_EQ(read.surface->knotsV.data[0], 0.0);
        EXPECT_EQ(read.surface->knotsV.data[1], 1.0);
        if (version < 3098) {
            EXPECT_EQ(read.surface->weights.size, 0u);
        } else {
            ASSERT_EQ(read.surface->weights.size, 4u);
            EXPECT_EQ(read.surface->weights.data[2], 2.0);
        }
    }
    for (const bool closedU : {false, true}) {
        SCOPED_TRACE(closedU ? "closed in u" : "closed in v");
        Net net;
        net.multiplicitiesV = {2, 1, 2};
        net.multiplicitiesU = {2, 1, 2};
        (closedU ? net.closedU : net.closedV) = 1;
        // A 3 x 3 net whose last column (row) is coded a little off the first.
        net.points = Grid(3, 3, [&](int i, int j) {
            const double off = (closedU ? i == 2 : j == 2) ? 0.3 : 0.0;
            return Point3(i + off, j, i * j * 0.1 + off);
        });
        const NetRead read = ReadNet(net, 8137);
        ASSERT_EQ(read.result, 1u);
        const RkXKBSplineSurface& s = *read.surface;
        for (std::uint32_t k = 0; k < 3; ++k) {
            // In the 3 x 3 net, closing u pairs row 2 (entries 6, 7, 8) with row 0 (0, 1, 2), and
            // closing v pairs column 2 (2, 5, 8) with column 0 (0, 3, 6).
            const std::uint32_t last = closedU ? 6 + k : k * 3 + 2;
            const std::uint32_t first = closedU ? k : k * 3;
            ExpectPoint(s.controlPoints.data[last], s.controlPoints.data[first], 0.0);
        }
        // The rest as coded.
        ExpectPoint(s.controlPoints.data[4], read.decoded[4], 0.0);
    }
}

// Knot values: uniform, explicit intervals (01, and 00 as the published
// layout has it), end intervals (001) in units of the inner interval.
TEST_F(XKFaceReadTest, KnotValuesInEveryCoding) {
    struct Row {
        std::string what;
        Writes knotsU;
        std::vector<double> expected;
        double step;
    };
    const auto doubles = [](std::initializer_list<double> values) {
        // The writer returned here has to be called within the same expression, as the rows do
        // with doubles({...})(xk). Copying an initializer_list does not copy its elements, and the
        // array behind it ends with the full expression, so a stored writer would read dead
        // values.
        return [values](RkXKSerialization& xk) {
            WriteFixedWidthUnsignedInteger(xk, 31, 6);
            for (double v : values) xk.WriteDouble(v);
        };
    };
    const std::vector<Row> rows = {
        {"uniform", [](RkXKSerialization& xk) { xk.WriteBit(1); }, {0, 1.0 / 3, 2.0 / 3, 1}, 0},
        {"explicit intervals as doubles",
         [&](RkXKSerialization& xk) {
             xk.WriteBit(0);
             xk.WriteBit(1);
             // Four knots have three intervals, yet two are in the stream: the knots start at 0
             // and end at 1, so the last interval is what remains. 0.25 and 0.5 give 0, 0.25, 0.75
             // and then 1.
             doubles({0.25, 0.5})(xk);
         },
         {0, 0.25, 0.75, 1},
         0},
        {"explicit intervals on the grid 1/2^(q-1)",
         [](RkXKSerialization& xk) {
             xk.WriteBit(0);
             xk.WriteBit(1);
             // A quantity of 3 means a step of 1 / 2^2 = 0.25 with values 3 + 1 = 4 bits wide.
             // This step is also what the row expects to find as the knot tolerance.
             WriteFixedWidthUnsignedInteger(xk, 3, 6);  // step 1/4, 4 bits
             WriteQuantizedDouble(xk, 0.25, 0.25, 4);
             WriteQuantizedDouble(xk, 0.5, 0.25, 4);
         },
         {0, 0.25, 0.75, 1},
         0.25},
        {"flags 000 read like 01",
         [&](RkXKSerialization& xk) {
             xk.WriteBit(0);
             xk.WriteBit(0);
             xk.WriteBit(0);
             doubles({0.5, 0.125})(xk);
         },
         {0, 0.5, 0.625, 1},
         0},
        {"end intervals -0.2 and 1.5: 0.8 and 1.5 inner intervals",
         [&](RkXKSerialization& xk) {
             xk.WriteBit(0);
             xk.WriteBit(0);
             xk.WriteBit(1);
             // The inner knots stay at 1/3 and 2/3 and only the outer ones move, so the knots no
             // longer span 0 to 1. The stored -0.2 stands for 1 - 0.2 = 0.8 of the inner interval,
             // putting the first knot at 1/3 - 0.8/3 = 0.0667; 1.5 puts the last at 2/3 + 0.5 =
             // 1.1667.
             doubles({-0.2, 1.5})(xk);
         },
         {1.0 / 3 - 0.8 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3 + 1.5 / 3},
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Net net;
        // Four distinct u knots: degree 1, multiplicities 2 1 1 2, 4 points.
        net.multiplicitiesU = {2, 1, 1, 2};
        net.points = Grid(4, 2, [](int i, int j) { return Point3(i, j, 0); });
        // The u knots come from the row; the two bits after them say uniform v knots and no
        // weights. Both lambdas refer to the row by reference, which is fine since the net is read
        // within the same turn of the loop.
        net.tail = [&](RkXKSerialization& xk) {
            row.knotsU(xk);
            xk.WriteBit(1);
            xk.WriteBit(0);
        };
        const NetRead read = ReadNet(net, 8137);
        ASSERT_EQ(read.result, 1u);
        EXPECT_TRUE(read.exact);
        ASSERT_EQ(read.surface->knotsU.size, row.expected.size());
        for (std::size_t k = 0; k < row.expected.size(); ++k) {
            EXPECT_NEAR(read.surface->knotsU.data[k], row.expected[k], 1e-15) << k;
        }
        // A step of 0 in the table means that the row makes no claim about the knot tolerance.
        if (row.step != 0) {
            EXPECT_EQ(read.surface->knotToleranceU, row.step);
        }
    }
}

// Weights: quantised on a step read first, or plain doubles from width 31
// on (32..63 too, as the published layout has it).
TEST_F(XKFaceReadTest, WeightsQuantisedOrPlain) {
    for (const std::uint32_t q : {4u, 31u, 40u, 63u}) {
        SCOPED_TRACE(q);
        Net net;
        net.points = {Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), Point3(1, 1, 0)};
        net.tail = [q](RkXKSerialization& xk) {
            xk.WriteBit(1);
            xk.WriteBit(1);
            xk.WriteBit(1);
            WriteFixedWidthUnsignedInteger(xk, q, 6);
            // The border lies between 30 and 31. Up to 30 a step is read as a double and each
            // weight takes q + 1 bits: with q = 4 and step 0.25, weight 1.25 is 5 steps in 5 bits.
            // From 31 on there is no step at all, so the sentinel would be missed if one were
            // read.
            if (q <= 30) {
                xk.WriteDouble(0.25);
                for (double w : {1.0, 0.5, 2.0, 1.25}) WriteQuantizedDouble(xk, w, 0.25, q + 1);
            } else {
                for (double w : {1.0, 0.5, 2.0, 1.25}) xk.WriteDouble(w);
            }
        };
        const NetRead read = ReadNet(net, 8137);
        ASSERT_EQ(read.result, 1u);
        EXPECT_TRUE(read.exact);
        ASSERT_EQ(read.surface->weights.size, 4u);
        EXPECT_EQ(read.surface->weights.data[1], 0.5);
        EXPECT_EQ(read.surface->weights.data[3], 1.25);
    }
}

// Damaged and hostile B-spline data: 0, a status and a trace, no block over
// 64 KiB, nothing past the point of failure read.
TEST_F(XKFaceReadTest, DamagedBSplineDataFailsWithAStatus) {
    struct Row {
        std::string what;
        Writes bits;
    };
    const auto header = [](std::uint32_t du, std::uint32_t dv) {
        return [=](RkXKSerialization& xk) {
            WriteFixedWidthUnsignedInteger(xk, du, 5);
            WriteFixedWidthUnsignedInteger(xk, dv, 5);
        };
    };
    // A well-formed 2 x 2 net up to the two widths, with 40 zero doubles behind it. There is
    // plenty of data to read, so the failure has to come from the width itself and not from the
    // end of the stream.
    const auto flat = [](std::uint32_t b1, std::uint32_t b2) {
        return [=](RkXKSerialization& xk) {
            WriteFixedWidthUnsignedInteger(xk, 1, 5);
            WriteFixedWidthUnsignedInteger(xk, 1, 5);
            WriteMultiplicities(xk, 1, {2, 2});
            WriteMultiplicities(xk, 1, {2, 2});
            xk.WriteBit(0);
            xk.WriteBit(0);
            WriteFixedWidthUnsignedInteger(xk, b1, 20);
            WriteFixedWidthUnsignedInteger(xk, b2, 20);
            for (int k = 0; k < 40; ++k) xk.WriteDouble(0);
        };
    };
    const std::vector<Row> rows = {
        {"a first multiplicity flagged as a repeat",
         [&](RkXKSerialization& xk) {
             // The flag asks to repeat the value before the first one. The zero bits behind it
             // keep the stream from ending right there.
             header(1, 1)(xk);
             WriteFixedWidthUnsignedInteger(xk, 2, 16);
             xk.WriteBit(1);
             WriteFixedWidthUnsignedInteger(xk, 0, 30);
         }},
        {"degree 31 in u",
         [&](RkXKSerialization& xk) {
             // 31 is the largest degree that the five bits can hold. Each direction has its own
             // row, because the two degrees are read one after the other and either may be the bad
             // one.
             header(31, 1)(xk);
             WriteMultiplicities(xk, 1, {2, 2});
         }},
        {"degree 31 in v",
         [&](RkXKSerialization& xk) {
             header(1, 31)(xk);
             WriteMultiplicities(xk, 1, {2, 2});
             WriteMultiplicities(xk, 1, {2, 2});
         }},
        {"a single knot",
         [&](RkXKSerialization& xk) {
             header(1, 1)(xk);
             // Counting points does not catch this one: 3 - 1 - 1 = 1 leaves a control point. One
             // distinct knot spans no interval, so the number of knots has to be tested by itself.
             WriteMultiplicities(xk, 1, {3});
             WriteMultiplicities(xk, 1, {2, 2});
         }},
        {"no knot",
         [&](RkXKSerialization& xk) {
             header(1, 1)(xk);
             WriteFixedWidthUnsignedInteger(xk, 0, 16);
             WriteMultiplicities(xk, 1, {2, 2});
         }},
        {"multiplicities that leave no control point",
         [&](RkXKSerialization& xk) {
             header(3, 1)(xk);
             // 2 + 2 - 3 - 1 = 0 points. One less and the unsigned count would wrap, so the sum
             // has to be compared before the subtraction is trusted.
             WriteMultiplicities(xk, 3, {2, 2});
             WriteMultiplicities(xk, 1, {2, 2});
             WriteFixedWidthUnsignedInteger(xk, 0, 42);
         }},
        {"a knot count of 65535 with ten bits behind it",
         [&](RkXKSerialization& xk) {
             header(1, 1)(xk);
             // The largest count that 16 bits can hold. Reserving room for it before seeing
             // whether the data could contain that many entries is what the block limit below is
             // there to catch.
             WriteFixedWidthUnsignedInteger(xk, 65535, 16);
             WriteFixedWidthUnsignedInteger(xk, 0, 10);
         }},
        {"b1 = 2^20 - 1", flat((1u << 20) - 1, 3)},
        {"b1 + 1 = 33", flat(32, 3)},
        {"b2 + 1 = 33", flat(3, 32)},
        {"a net larger than the data",
         [&](RkXKSerialization& xk) {
             header(1, 1)(xk);
             WriteMultiplicities(xk, 1, {2, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 2});
             WriteMultiplicities(xk, 1, {2, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 2});
             // 42 zero bits stand for the two closure flags and the two 20-bit widths. After them
             // comes just the origin, while the multiplicities above call for far more points than
             // that.
             WriteFixedWidthUnsignedInteger(xk, 0, 42);
             for (int k = 0; k < 3; ++k) xk.WriteDouble(0);
         }},
        {"weights beyond the data",
         [&](RkXKSerialization& xk) {
             Net net;
             net.points = {Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), Point3(1, 1, 0)};
             net.tail = [](RkXKSerialization& w) {
                 w.WriteBit(1);
                 w.WriteBit(1);
                 w.WriteBit(1);
                 WriteFixedWidthUnsignedInteger(w, 31, 6);
                 // One weight out of the four that the 2 x 2 net needs. All that comes before it
                 // is valid, so the failure falls in the last field of the record.
                 w.WriteDouble(1);
             };
             WriteNet(xk, net, 8137);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto bytes = Written(row.bits);
        XKRead r(bytes);
        RkXKAnaBSplineSurface s;
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        {
            // The watch lives in its own block so that it covers the read alone and not the
            // writing of the bytes or the checks afterwards. The limit is 64 * 1024 = 65536 bytes
            // for the largest single allocation.
            const palvex::test::LargestBlockWatch watch;
            EXPECT_EQ(s.RkXKBSplineSurface::Read(r.xk(), nullptr, nullptr, nullptr), 0u);
            EXPECT_LE(watch.Largest(), std::size_t{64} << 10);
        }
        EXPECT_NE(r.Status(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
    }
}

// A net cut at any byte fails, whatever field the cut falls in.
TEST_F(XKFaceReadTest, ABSplineNetCutShortFails) {
    Net net;
    net.multiplicitiesU = {2, 1, 2};
    net.points = Grid(3, 2, [](int i, int j) { return Point3(i, j, 0.1 * i * j); });
    net.codes = {1, 2};
    // The tail takes the longer codings so that cuts fall in them too. Three u knots need one
    // stored interval, here 0.5 on the step 1 / 2^3 = 0.125 in 5 bits; v is uniform; the 3 x 2 net
    // has six weights of 1.0 on the step 0.5 in 3 bits.
    net.tail = [](RkXKSerialization& xk) {
        xk.WriteBit(0);
        xk.WriteBit(1);
        WriteFixedWidthUnsignedInteger(xk, 4, 6);
        WriteQuantizedDouble(xk, 0.5, 0.125, 5);
        xk.WriteBit(1);
        xk.WriteBit(1);
        WriteFixedWidthUnsignedInteger(xk, 2, 6);
        xk.WriteDouble(0.5);
        for (int k = 0; k < 6; ++k) WriteQuantizedDouble(xk, 1.0, 0.5, 3);
    };
    const auto bytes = Written([&](RkXKSerialization& xk) { WriteNet(xk, net, 8137); });
    {
        // As with the torus, the full stream is read first to show that the failures in the loop
        // are due to the cut.
        XKRead whole(bytes);
        RkXKAnaBSplineSurface s;
        ASSERT_EQ(s.RkXKBSplineSurface::Read(whole.xk(), nullptr, nullptr, nullptr), 1u);
    }
    // Whole bytes only, so that no padding stands in for a cut value.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        XKRead r(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut));
        RkXKAnaBSplineSurface s;
        EXPECT_EQ(s.RkXKBSplineSurface::Read(r.xk(), nullptr, nullptr, nullptr), 0u);
        EXPECT_NE(r.Status(), 0u);
    }
}

// The analytic B-spline face: the common part, then the data; its rebuild
// gives the patch within the quantisation of its net. The patch is the
// bicubic of the compressed fixture: (i/3, j/3, h), h = 0.1875 inside.
TEST_F(XKFaceReadTest, AnAnalyticBSplineFaceRebuildsItsPatch) {
    // Has to come before the net is written, since the writer and the reader both take their step
    // from the tolerance. It becomes 2e-5 here, which is also the bound allowed per coordinate of
    // the control points below.
    SetXKToleranceState(1e-4);
    Net net;
    net.degreeU = 3;
    net.degreeV = 3;
    net.multiplicitiesU = {4, 4};
    net.multiplicitiesV = {4, 4};
    // The finer step needs wider values: a difference of 1/3 is about 16667 steps, far beyond the
    // 2048 values of the default 11 bits but within reach of 16.
    net.boundaryBits = 15;
    net.interiorBits = 15;
    net.points = Grid(4, 4, [](int i, int j) {
        const bool inner = i >= 1 && i <= 2 && j >= 1 && j <= 2;
        return Point3(i / 3.0, j / 3.0, inner ? 0.1875 : 0.0);
    });
    // Free residuals, as a writer codes a net that is no plane.
    net.codes = {3, 3, 3, 3};
    const auto bytes = Written([&](RkXKSerialization& xk) {
        xk.WriteBit(1);
        xk.WriteBit(0);
        WriteNet(xk, net, 8137);
        Sentinel(xk);
    });
    XKRead r(bytes);
    RkgCountedPtr<RkXKFace> object(new RkXKAnaBSplineSurface());
    RkgCountedPtr<RkFace> face(new RkFace());
    std::uint8_t sense = 2;
    // This call goes through the virtual Read, so the sense and loop flag written ahead of the net
    // are taken first. The B-spline tests above skip that part.
    ASSERT_EQ(object->Read(r.xk(), nullptr, face.Get(), &sense), 1u);
    ExpectSentinel(r);
    EXPECT_EQ(sense, 1);
    const auto& s = static_cast<const RkXKBSplineSurface&>(*object);
    ASSERT_EQ(s.controlPoints.size, 16u);
    for (std::uint32_t k = 0; k < 16; ++k) {
        ExpectPoint(s.controlPoints.data[k], net.points[k], 2e-5);
    }
    ASSERT_TRUE(object->RebuildSurface(*face));
    ASSERT_TRUE(face->Surface());
    const auto& patch = static_cast<const RkgBSplineSurface&>(*face->Surface());
    (void)patch;
    Box2 domain;
    face->Surface()->GetDomain(domain);
    EXPECT_EQ(domain.min.x, 0.0);
    EXPECT_EQ(domain.max.y, 1.0);
    ExpectPoint(At(*face->Surface(), 0, 0), Point3(0, 0, 0), 1e-12);
    // The far corner is compared with the control point that was read, not with the one asked for:
    // a clamped patch passes through its corner point, but that point has been quantised. The
    // origin is stored as plain doubles and can be compared with zero directly.
    ExpectPoint(At(*face->Surface(), 1, 1), s.controlPoints.data[15], 1e-12);
    // Bernstein weights at 1/2: (1, 3, 3, 1) / 8 each way; the inner four
    // points carry (3/8)^2 each of h.
    ExpectPoint(At(*face->Surface(), 0.5, 0.5), Point3(0.5, 0.5, 4 * 0.140625 * 0.1875), 5e-5);
}

TEST_F(XKFaceReadTest, FieldsThatMakeNoSurfaceFailTheRebuild) {
    // The fields are filled in by hand instead of being read, to reach a state that the read would
    // refuse. Multiplicities 2 2 at degree 1 call for 2 points each way, four in total, against
    // the one given; the rebuild must return false and leave the face as it was.
    RkXKAnaBSplineSurface s;
    s.degreeU = 1;
    s.degreeV = 1;
    s.controlPoints.Append(Point3(0, 0, 0));
    s.knotsU.Append(0);
    s.knotsU.Append(1);
    s.knotsV = s.knotsU;
    s.multiplicitiesU.Append(2);
    s.multiplicitiesU.Append(2);
    s.multiplicitiesV = s.multiplicitiesU;
    RkFace face;
    EXPECT_FALSE(s.RebuildSurface(face)) << "one point for a 2 x 2 net";
    EXPECT_TRUE(face.Surface().IsNull());
}

// --------------------------------------------------------------- rebuilds

using palvex::test::CoEdgePtr;
using palvex::test::CurvePtr;
using palvex::test::EdgePtr;

RkgCountedPtr<RkVertex> Vertex(const Point3& p) { return RkgCountedPtr<RkVertex>(new RkUniqueVertex(p, 1e-6)); }

// The arc's parameter is in degrees and starts at `x`; the second axis is fixed at +Y, so `x` must
// not be parallel to Y. From (1, 0, 0) or from (-1, 0, 0) alike, the interval 0 to 180 passes
// through +Y.
CurvePtr Arc(const Point3& origin, const Point3& x, double radius) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(origin, x, Point3(0, 1, 0), 0), 0);
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(frame, radius, circle), 0);
    return circle;
}

CoEdgePtr Side(const RkgCountedPtr<RkVertex>& from, const RkgCountedPtr<RkVertex>& to, const CurvePtr& curve,
               const Interval& interval) {
    // Each call makes an edge of its own, while the vertices are shared through their handles,
    // which is what joins one side to the next. The curve may be null, giving an edge with nothing
    // but its end vertices.
    const EdgePtr edge(new RkEdge(from, to, curve.GetPointer(), interval, 1e-6));
    return CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge));
}

CurvePtr Segment(const Point3& a, const Point3& b) { return palvex::test::Segment(a, b, 3); }

// The half cylinder of radius 5 about Z, y >= 0, z from 0 to `top`.
RkgCountedPtr<RkFace> HalfCylinder(double top) {
    // The loop goes up at x = 5, over the top arc, down at x = -5 and back along the bottom arc,
    // each side starting at the vertex where the last one ended. The face is made without a
    // surface, since supplying it is the job of the rebuild under test.
    const auto a = Vertex(Point3(5, 0, 0));
    const auto b = Vertex(Point3(5, 0, top));
    const auto c = Vertex(Point3(-5, 0, top));
    const auto d = Vertex(Point3(-5, 0, 0));
    const auto loop = palvex::test::Loop({
        Side(a, b, Segment(Point3(5, 0, 0), Point3(5, 0, top)), Interval()),
        Side(b, c, Arc(Point3(0, 0, top), Point3(1, 0, 0), 5), Interval(0, 180)),
        Side(c, d, Segment(Point3(-5, 0, top), Point3(-5, 0, 0)), Interval()),
        Side(d, a, Arc(Point3(0, 0, 0), Point3(-1, 0, 0), 5), Interval(0, 180)),
    }, 1);
    return palvex::test::Face(nullptr, {loop});
}

TEST_F(XKFaceReadTest, AnalyticCylindersPutTheirSeamAwayFromTheFace) {
    {
        SCOPED_TRACE("half cylinder");
        const auto face = HalfCylinder(10);
        RkXKAnaCylinder cylinder;
        // The axis is all the cylinder is told. The radius of 5 has to come from the face's
        // boundary, so the checks on the surface below test that step as well.
        cylinder.SetAxis(Point3(0, 0, 0), Point3(0, 0, 1));
        ASSERT_TRUE(cylinder.RebuildSurface(*face));
        const RkgSurface& surface = *face->Surface();
        Box2 domain;
        surface.GetDomain(domain);
        // One full turn is 2 * pi * 5 = 10 * pi. The half turn at u = 5 * pi is then the middle of
        // the face, and u = 0 is the seam opposite to it.
        EXPECT_NEAR(domain.max.x, 10 * kPi, 1e-9) << "u is arc length at r = 5";
        EXPECT_EQ(domain.min.y, -12345.0);
        EXPECT_EQ(domain.max.y, 12345.0);
        // X = (0, -1, 0): the seam on the side away from the face.
        ExpectPoint(At(surface, 0, 3), Point3(0, -5, 3), 1e-9);
        ExpectPoint(At(surface, 5 * kPi, 3), Point3(0, 5, 3), 1e-9);
        // Y = Z x X = (1, 0, 0) a quarter turn on.
        ExpectPoint(At(surface, 2.5 * kPi, 0), Point3(5, 0, 0), 1e-9);
    }
    {
        // The axis is stored 2 long: the seam still goes away from the face.
        SCOPED_TRACE("a face reaching z = 20000");
        const auto face = HalfCylinder(20000);
        RkXKAnaCylinder cylinder;
        cylinder.SetAxis(Point3(0, 0, 0), Point3(0, 0, 2));
        ASSERT_TRUE(cylinder.RebuildSurface(*face));
        Box2 domain;
        face->Surface()->GetDomain(domain);
        // Twice the 12345 seen for the lower face, which is enough to take in z = 20000. The point
        // evaluated below lies at that height, and its tolerance is wider in keeping with the size
        // of the coordinates.
        EXPECT_EQ(domain.min.y, -24690.0);
        EXPECT_EQ(domain.max.y, 24690.0);
        ExpectPoint(At(*face->Surface(), 5 * kPi, 20000), Point3(0, 5, 20000), 1e-6);
    }
    {
        SCOPED_TRACE("no axis direction");
        const auto face = HalfCylinder(10);
        RkXKAnaCylinder cylinder;
        // A zero vector gives no direction to build a frame on. The rebuild has to report that and
        // leave the face without a surface instead of dividing by the length.
        cylinder.SetAxis(Point3(0, 0, 0), Point3(0, 0, 0));
        EXPECT_FALSE(cylinder.RebuildSurface(*face));
        EXPECT_TRUE(face->Surface().IsNull());
    }
    {
        SCOPED_TRACE("one coedge without curve: a plane through its start");
        // A single vertex with no curve has no extent, so a plane stands in for the cylinder.
        // Since the point lies at y = 1, a radial normal would have a y part; the expected normal
        // is exactly (1, 0, 0).
        const auto v = Vertex(Point3(5, 1, 2));
        const auto face = palvex::test::Face(nullptr, {palvex::test::Loop({Side(v, v, CurvePtr(), Interval())}, 1)});
        RkXKAnaCylinder cylinder;
        cylinder.SetAxis(Point3(0, 0, 0), Point3(0, 0, 1));
        ASSERT_TRUE(cylinder.RebuildSurface(*face));
        Point3 normal;
        ASSERT_EQ(face->Surface()->EvaluateNormal(Point2(0, 0), nullptr, 1, normal), 0);
        ExpectPoint(normal, Point3(1, 0, 0), 1e-12);
        ExpectPoint(At(*face->Surface(), 0, 0), Point3(5, 1, 2), 1e-12);
    }
    {
        SCOPED_TRACE("a full band: the directions cancel and X is (1, 0, 0)");
        const auto v = Vertex(Point3(-5, 0, 0));
        const auto face = palvex::test::Face(
            nullptr, {palvex::test::Loop({Side(v, v, Arc(Point3(0, 0, 0), Point3(-1, 0, 0), 5), Interval(0, 360))},
                                         1)});
        RkXKAnaCylinder cylinder;
        cylinder.SetAxis(Point3(0, 0, 0), Point3(0, 0, 1));
        ASSERT_TRUE(cylinder.RebuildSurface(*face));
        ExpectPoint(At(*face->Surface(), 0, 7), Point3(5, 0, 7), 1e-9);
    }
    {
        SCOPED_TRACE("a coedge without edge");
        // The loop has a coedge, but there is no edge to take a vertex or a curve from. Both
        // rebuilds must notice this and return false instead of following the null edge.
        const auto face = palvex::test::Face(nullptr, {palvex::test::Loop({CoEdgePtr(new RkCoEdge())}, 1)});
        RkXKAnaCylinder cylinder;
        cylinder.SetAxis(Point3(0, 0, 0), Point3(0, 0, 1));
        EXPECT_FALSE(cylinder.RebuildSurface(*face));
        RkXKAnaSphere sphere;
        EXPECT_FALSE(sphere.RebuildSurface(*face));
    }
}

TEST_F(XKFaceReadTest, AnalyticSpheresFaceAwayFromTheirSeamAndPoles) {
    // Nothing is set on the sphere: the expected points put its centre at the origin, and the
    // radius of 2 comes from the distance of this vertex. The domain follows as arc length, 2 * pi
    // * 2 = 4 * pi round the equator and pi / 2 * 2 = pi to either pole.
    const auto v = Vertex(Point3(2, 0, 0));
    const auto face = palvex::test::Face(nullptr, {palvex::test::Loop({Side(v, v, CurvePtr(), Interval())}, 1)});
    RkXKAnaSphere sphere;
    ASSERT_TRUE(sphere.RebuildSurface(*face));
    const RkgSurface& surface = *face->Surface();
    Box2 domain;
    surface.GetDomain(domain);
    EXPECT_NEAR(domain.min.x, 0.0, 1e-12);
    EXPECT_NEAR(domain.max.x, 4 * kPi, 1e-12);
    EXPECT_NEAR(domain.min.y, -kPi, 1e-12);
    EXPECT_NEAR(domain.max.y, kPi, 1e-12);
    // D = (-1, 0, 0) is X: the face lies at u = 180 degrees, v = 0.
    ExpectPoint(At(surface, 0, 0), Point3(-2, 0, 0), 1e-12);
    ExpectPoint(At(surface, 2 * kPi, 0), Point3(2, 0, 0), 1e-12);
    Point3 normal;
    ASSERT_EQ(surface.EvaluateNormal(Point2(2 * kPi, 0), nullptr, 1, normal), 0);
    ExpectPoint(normal, Point3(1, 0, 0), 1e-12);
    {
        SCOPED_TRACE("vertices that cancel: D = -(1, 1, 1) / sqrt 3");
        // The two vertices lie opposite each other, so their directions add up to zero and give no
        // side to turn away from. The fixed diagonal takes over, and at radius 2 each coordinate
        // of the start point is -2 / sqrt(3), about -1.155.
        const auto a = Vertex(Point3(2, 0, 0));
        const auto b = Vertex(Point3(-2, 0, 0));
        const auto around = palvex::test::Face(
            nullptr, {palvex::test::Loop({Side(a, b, CurvePtr(), Interval()), Side(b, a, CurvePtr(), Interval())}, 1)});
        // The sphere object is a temporary that is gone after this statement, so the surface
        // evaluated below has to be kept alive by the face alone.
        ASSERT_TRUE(RkXKAnaSphere().RebuildSurface(*around));
        const double k = -2.0 / std::sqrt(3.0);
        ExpectPoint(At(*around->Surface(), 0, 0), Point3(k, k, k), 1e-12);
    }
    {
        SCOPED_TRACE("no coedges");
        RkFace empty;
        // Without a coedge there is no vertex to measure a radius from, so the rebuild has to
        // fail.
        EXPECT_FALSE(RkXKAnaSphere().RebuildSurface(empty));
    }
}

}  // namespace
