// The face records of a compressed body after their type code: the common
// part every kind shares and the values each kind reads before or after it.

#include <cmath>

#include "base/attributes/RkAttributeAccess.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/compressed/core/XKReadChecks.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkXKDeserialization.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/faces/RkXKLoopReads.h"
#include "serialization/compressed/streams/RkXKBrepDataReader.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {


// The face mode of the loop readers: set for the face being read, -1 again
// on every way out.
class FaceModeScope {
public:
    explicit FaceModeScope(RkXKDeserialization& stream) noexcept : stream(stream) {}
    FaceModeScope(const FaceModeScope&) = delete;
    FaceModeScope& operator=(const FaceModeScope&) = delete;
    ~FaceModeScope() { stream.faceMode = -1; }
    void Set(std::int32_t mode) noexcept { stream.faceMode = mode; }

private:
    RkXKDeserialization& stream;
};

// Two doubles and the sign of the third component; the third from unit
// length (of |1 - x² - y²|, so an overlong pair gives no unit vector).
std::uint32_t ReadPlaneNormal(RkXKDeserialization& stream, Point3& normal) {
    double x = 0.0;
    double y = 0.0;
    std::uint8_t sign = 0;
    if (stream.ReadDouble(&x) == 0 || stream.ReadDouble(&y) == 0 || stream.ReadBit(&sign) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    const double z = std::sqrt(std::fabs(1.0 - x * x - y * y));
    normal = Point3(x, y, sign != 0 ? z : -z);
    return 1;
}

std::uint32_t ReadPoints(RkXKDeserialization& stream, std::initializer_list<Point3*> points) {
    for (Point3* point : points) {
        if (ReadCompressedPoint(stream, *point) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
    }
    return 1;
}

// The profile of an extrusion or revolution: a nested curve record, which
// must give a curve.
std::uint32_t ReadProfile(RkXKDeserialization& stream, RkgCountedPtr<RkgCurve>& profile) {
    RkgCurve* curve = nullptr;
    if (palvex::detail::ReadNestedXKCurveRecord(stream, curve) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    if (curve == nullptr) {
        return PALVEX_XK_FAIL(stream);
    }
    profile = curve;
    return 1;
}

}  // namespace

std::uint32_t RkXKFace::Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                             std::uint8_t* sense) {
    FaceModeScope mode(stream);
    if (face == nullptr) {
        return PALVEX_XK_FAIL(stream);
    }
    if (stream.GetVersion() < 5073) {
        // Older streams carry the base data in the face record.
        RkDeserialization* owner = stream.GetBitStream();
        if (owner == nullptr || face->RkTopoItem::Deserialize(*owner) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
    } else if (reader != nullptr) {
        // Newer ones carry them after the topology, in this order.
        reader->faceList.Append(RkgCountedPtr<RkFace>(face));
    }
    std::uint8_t faceSense = 0;
    if (stream.ReadBit(&faceSense) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    faceSense = faceSense != 0 ? 1 : 0;
    if (sense != nullptr) {
        *sense = faceSense;
    }
    if (IsIsoFace()) {
        // The first two sides fix the surface, which the rest of the loop
        // is read on.
        mode.Set(0);
        RkgCountedPtr<RkLoop> loop;
        if (ReadLoopHeader(stream, loop) == 0 || loop.IsNull()) {
            return PALVEX_XK_FAIL(stream);
        }
        std::uint32_t state = 0;
        if (ReadCoEdgeRecord(stream, *face, faceSense, *loop, state, 1, 1) == 0 ||
            ReadCoEdgeRecord(stream, *face, faceSense, *loop, state, 0, 1) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
        face->AddLoop(loop);
        if (!RebuildSurface(*face)) {
            return PALVEX_XK_FAIL(stream);
        }
        if (CompleteIsoFaceLoop(stream, *face, faceSense) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
        MarkXKIsoFaceRead(face, nullptr);
        return 1;
    }
    mode.Set(1);
    std::uint8_t hasLoops = 0;
    if (stream.ReadBit(&hasLoops) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    if (hasLoops == 0) {
        return 1;
    }
    // The loop readers and the later rebuild find the object on the face.
    SetPointerAttribute10001(face, this);
    if (ReadFaceLoops(stream, *face, faceSense) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    return 1;
}

// Both plane kinds: the normal, then the common part.
#define PALVEX_XK_DEFINE_PLANE_READ(Class)                                                           \
    std::uint32_t Class::Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face, \
                              std::uint8_t* sense) {                                                 \
        if (ReadPlaneNormal(stream, normal) == 0) {                                                  \
            stream.faceMode = -1;                                                                    \
            return 0;                                                                                \
        }                                                                                            \
        return RkXKFace::Read(stream, reader, face, sense) != 0 ? 1 : 0;                             \
    }

PALVEX_XK_DEFINE_PLANE_READ(RkXKIsoPlane)
PALVEX_XK_DEFINE_PLANE_READ(RkXKAnaPlane)

#undef PALVEX_XK_DEFINE_PLANE_READ

std::uint32_t RkXKIsoTorus::Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                                 std::uint8_t* sense) {
    std::uint8_t flag = 0;
    if (stream.ReadBit(&flag) == 0) {
        stream.faceMode = -1;
        return PALVEX_XK_FAIL(stream);
    }
    torusFlag = flag;
    return RkXKFace::Read(stream, reader, face, sense) != 0 ? 1 : 0;
}

// The analytic cylinder and cone: the common part, then point1 and point2.
#define PALVEX_XK_DEFINE_AXIS_READ(Class)                                                            \
    std::uint32_t Class::Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face, \
                              std::uint8_t* sense) {                                                 \
        if (RkXKFace::Read(stream, reader, face, sense) == 0) {                                      \
            return 0;                                                                                \
        }                                                                                            \
        return ReadPoints(stream, {&point1, &point2});                                               \
    }

PALVEX_XK_DEFINE_AXIS_READ(RkXKAnaCylinder)
PALVEX_XK_DEFINE_AXIS_READ(RkXKAnaCone)

#undef PALVEX_XK_DEFINE_AXIS_READ

std::uint32_t RkXKAnaSphere::Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                                  std::uint8_t* sense) {
    if (RkXKFace::Read(stream, reader, face, sense) == 0) {
        return 0;
    }
    return ReadPoints(stream, {&point1});
}

std::uint32_t RkXKAnaTorus::Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                                 std::uint8_t* sense) {
    streamVersion = stream.GetVersion();
    if (RkXKFace::Read(stream, reader, face, sense) == 0 || ReadPoints(stream, {&point1, &point2}) == 0) {
        return 0;
    }
    if (streamVersion < 5298) {
        return ReadPoints(stream, {&point3});
    }
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    if (stream.ReadDouble(&x) == 0 || stream.ReadDouble(&y) == 0 || stream.ReadDouble(&z) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    point3 = Point3(x, y, z);
    return 1;
}

std::uint32_t RkXKAnaSurfOfExtrusion::Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                                           std::uint8_t* sense) {
    if (RkXKFace::Read(stream, reader, face, sense) == 0 || ReadProfile(stream, profile) == 0) {
        return 0;
    }
    return ReadPoints(stream, {&point1});
}

std::uint32_t RkXKAnaSurfOfRevolution::Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                                            std::uint8_t* sense) {
    if (RkXKFace::Read(stream, reader, face, sense) == 0 || ReadProfile(stream, profile) == 0) {
        return 0;
    }
    return ReadPoints(stream, {&point1, &point2});
}

std::uint32_t RkXKAnaBSplineSurface::Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                                          std::uint8_t* sense) {
    if (RkXKFace::Read(stream, reader, face, sense) == 0) {
        return 0;
    }
    return RkXKBSplineSurface::Read(stream, reader, face, sense) != 0 ? 1 : 0;
}

std::uint32_t RkXKAnaGenericFace::Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                                       std::uint8_t* sense) {
    if (RkXKFace::Read(stream, reader, face, sense) == 0) {
        return 0;
    }
    RkDeserialization* owner = stream.GetBitStream();
    if (owner == nullptr) {
        return PALVEX_XK_FAIL(stream);
    }
    // Both forms hand out a counted surface, which `surface` keeps counted:
    // a body that fails before its rebuild frees it.
    RkgCountedPtr<RkgSurface> read;
    const std::uint32_t result = stream.GetVersionForGeometry() >= 6300
                                     ? RkgDeserialization::DeserializeSurface(*owner, read, 0)
                                     : RkgDeserialization::DeserializeSurface(*owner, read);
    if (result == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    // The surface form stores any domain, but a face needs parameter area:
    // a domain that SetDomain would refuse (empty on an axis) is damage.
    if (!read.IsNull()) {
        const Box2 domain = read->GetDomain();
        if (!(domain.max.x > domain.min.x) || !(domain.max.y > domain.min.y)) {
            return PALVEX_XK_FAIL(stream);
        }
    }
    surface = read;
    return 1;
}
