// The behaviour-byte form of 3D and 2D matrices.

#include "serialization/graphics/RkTransformationMatrixCoding.h"

#include <cmath>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

using namespace palvex::detail;

namespace {

// The shortest matrix column the writer accepts; it keeps the division that makes the axes unit
// vectors away from zero.
constexpr double kShortestAxis = 1e-12;

double AxisLength(const Point3& axis) { return std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z); }

// The unit vector of coordinate axis `axis`, to 1e-12.
bool IsUnitAlong(const Point3& v, int axis) {
    // Each component has its own tolerance and the sign counts: (-1, 0, 0) differs from +X by 2
    // and is refused, which is how the writer notices a half turn.
    const double along[3] = {v.x, v.y, v.z};
    for (int c = 0; c < 3; ++c) {
        if (std::fabs(along[c] - (c == axis ? 1.0 : 0.0)) > 1e-12) {
            return false;
        }
    }
    return true;
}

Point3 Scaled(const Point3& v, double factor) { return Point3(v.x * factor, v.y * factor, v.z * factor); }

bool ReadPoint2(RkDeserialization& stream, Point2& point) { return point.Deserialize(stream) != 0; }
bool ReadPoint3(RkDeserialization& stream, Point3& point) { return point.Deserialize(stream) != 0; }

}  // namespace

// Splits the matrix into translation, unit axes, scale and bottom row, and writes the parts the
// behaviour byte names. Both failures return 0 before the first byte is written, so a refused
// matrix leaves nothing of itself in the stream.
int WriteTransformationMatrix(const RkMatrix& matrix, RkSerialization& stream, bool planar) {
    std::uint8_t behaviour = 0;
    // Here a nonzero result means failure, the reverse of the stream calls in this code.
    if (matrix.ComputeBehaviour(planar, behaviour) != 0) {
        return static_cast<int>(PALVEX_TRACE_READ());
    }
    // One scale form travels: a byte with both bits would make a reader of
    // the published schema also read the uniform factor.
    if ((behaviour & kMatrixNonUniformScale) != 0) {
        behaviour &= static_cast<std::uint8_t>(~kMatrixUniformScale);
    }
    // Free axes travel whole, their handedness included: a mirror bit beside
    // them would flip one axis again, and readers refuse the pair.
    if ((behaviour & kMatrixNonOrthogonal) != 0) {
        behaviour &= static_cast<std::uint8_t>(~kMatrixMirror);
    }
    // The planar form looks at the first two columns; the third length stays at its initial 1.0
    // and is not written.
    const int axisCount = planar ? 2 : 3;
    Point3 axes[3];
    double lengths[3] = {1.0, 1.0, 1.0};
    for (int c = 0; c < axisCount; ++c) {
        axes[c] = matrix.GetColumn(c);
        lengths[c] = AxisLength(axes[c]);
        // Written as a negated comparison so that a NaN length, for which every comparison is
        // false, is refused too.
        if (!(lengths[c] >= kShortestAxis)) {
            return static_cast<int>(PALVEX_TRACE_READ());
        }
        // From here the axes have length 1 and the lengths carry the scale: a column (0, 3, 4)
        // becomes (0, 0.6, 0.8) with length 5.
        axes[c] = Scaled(axes[c], 1.0 / lengths[c]);
    }
    // Axes along the coordinate axes count as no rotation, but a reader
    // without axes takes +X and +Y (the mirror flips only the last axis): a
    // half turn or a mirror of X would come back as another matrix.
    if ((behaviour & (kMatrixRotation | kMatrixNonOrthogonal)) == 0 &&
        !(IsUnitAlong(axes[0], 0) && (planar || IsUnitAlong(axes[1], 1)))) {
        // With the bit added the reader gets the real axes. For a mirror of X they are (-1, 0, 0)
        // and (0, 1, 0); their cross product is (0, 0, -1), and the mirror bit turns that back
        // into (0, 0, 1). The planar form needs just the X test, because its reader derives Y from
        // X.
        behaviour |= kMatrixRotation;
    }
    // The byte has to be final at this point, since the reader decides from it alone which blocks
    // follow. Their order is translation, axes, scale, bottom row.
    stream.WriteCharacter(behaviour, "Behaviour");
    const Point3 translation = matrix.GetTranslation();
    if (!planar) {
        if ((behaviour & kMatrixTranslation) != 0) {
            translation.Serialize(stream);
        }
        if ((behaviour & kMatrixNonOrthogonal) != 0) {
            axes[0].Serialize(stream);
            axes[1].Serialize(stream);
            axes[2].Serialize(stream);
        } else if ((behaviour & kMatrixRotation) != 0) {
            // Two axes are enough: ReadSpatial takes the third from their cross product, and the
            // mirror bit carries a left-handed one.
            axes[0].Serialize(stream);
            axes[1].Serialize(stream);
        }
        if ((behaviour & kMatrixNonUniformScale) != 0) {
            Point3(lengths[0], lengths[1], lengths[2]).Serialize(stream);
        } else if ((behaviour & kMatrixUniformScale) != 0) {
            // A uniform scale has one length for every axis, so the first stands for them all.
            stream.WriteDouble(lengths[0]);
        }
        if ((behaviour & kMatrixHomogeneous) != 0) {
            for (int c = 0; c < 4; ++c) {
                stream.WriteDouble(matrix.At(3, c));
            }
        }
        return 1;
    }
    if ((behaviour & kMatrixTranslation) != 0) {
        Point2(translation.x, translation.y).Serialize(stream);
    }
    if ((behaviour & kMatrixNonOrthogonal) != 0) {
        Point2(axes[0].x, axes[0].y).Serialize(stream);
        Point2(axes[1].x, axes[1].y).Serialize(stream);
    } else if ((behaviour & kMatrixRotation) != 0) {
        // One axis is enough in the plane, as ReadPlanar gets Y by turning X a quarter turn.
        Point2(axes[0].x, axes[0].y).Serialize(stream);
    }
    if ((behaviour & kMatrixNonUniformScale) != 0) {
        Point2(lengths[0], lengths[1]).Serialize(stream);
    } else if ((behaviour & kMatrixUniformScale) != 0) {
        stream.WriteDouble(lengths[0]);
    }
    if ((behaviour & kMatrixHomogeneous) != 0) {
        // Column 2 of the bottom row is left out, matching the columns 0, 1 and 3 that ReadPlanar
        // fills.
        stream.WriteDouble(matrix.At(3, 0));
        stream.WriteDouble(matrix.At(3, 1));
        stream.WriteDouble(matrix.At(3, 3));
    }
    return 1;
}

namespace {

// Changes the matrix in place, block by block. A part without its bit keeps what the caller's
// matrix held, and a failure leaves the earlier blocks applied.
int ReadSpatial(RkMatrix& matrix, RkDeserialization& stream, std::uint8_t behaviour) {
    if ((behaviour & kMatrixTranslation) != 0) {
        Point3 t;
        if (!ReadPoint3(stream, t)) {
            return static_cast<int>(PALVEX_TRACE_READ());
        }
        matrix.SetTranslation(t.x, t.y, t.z);
    }
    // Free axes are tested before the rotation, as in the writer: a byte with both bits is
    // followed by three axes, not two.
    if ((behaviour & kMatrixNonOrthogonal) != 0) {
        Point3 axes[3];
        for (Point3& axis : axes) {
            if (!ReadPoint3(stream, axis)) {
                return static_cast<int>(PALVEX_TRACE_READ());
            }
            // Removes any length stored in the axis, so that the size comes from the scale block.
            Vector3Normalize(axis);
        }
        for (int c = 0; c < 3; ++c) {
            matrix.SetColumn(c, axes[c]);
        }
    } else if ((behaviour & kMatrixRotation) != 0) {
        Point3 x;
        Point3 y;
        if (!ReadPoint3(stream, x) || !ReadPoint3(stream, y)) {
            return static_cast<int>(PALVEX_TRACE_READ());
        }
        Vector3Normalize(x);
        Vector3Normalize(y);
        matrix.SetColumn(0, x);
        matrix.SetColumn(1, y);
        // X (1, 0, 0) and Y (0, 1, 0) give Z (0, 0, 1). The result is right-handed;
        // ReadTransformationMatrix flips it afterwards when the mirror bit is set.
        matrix.SetColumn(2, Vector3Cross(x, y));
    }
    if ((behaviour & kMatrixNonUniformScale) != 0) {
        Point3 s;
        if (!ReadPoint3(stream, s)) {
            return static_cast<int>(PALVEX_TRACE_READ());
        }
        // Has to come after the columns are set, because SetColumn would overwrite a scale applied
        // earlier.
        matrix.Scale(s.x, s.y, s.z);
    } else if ((behaviour & kMatrixUniformScale) != 0) {
        double s = 0.0;
        if (stream.ReadDouble(s) == 0) {
            return static_cast<int>(PALVEX_TRACE_READ());
        }
        matrix.Scale(s, s, s);
    }
    if ((behaviour & kMatrixHomogeneous) != 0) {
        for (int c = 0; c < 4; ++c) {
            if (stream.ReadDouble(matrix.At(3, c)) == 0) {
                return static_cast<int>(PALVEX_TRACE_READ());
            }
        }
    }
    return 1;
}

// The planar counterpart of ReadSpatial: the same order of blocks, with two-component points. The
// two negate flags come from the caller, not from the behaviour byte.
int ReadPlanar(RkMatrix& matrix, RkDeserialization& stream, std::uint8_t behaviour, bool negateX, bool negateY) {
    if ((behaviour & kMatrixTranslation) != 0) {
        Point2 t;
        if (!ReadPoint2(stream, t)) {
            return static_cast<int>(PALVEX_TRACE_READ());
        }
        matrix.SetTranslation(t.x, t.y, 0.0);
    }
    const bool nonOrthogonal = (behaviour & kMatrixNonOrthogonal) != 0;
    if (nonOrthogonal || (behaviour & kMatrixRotation) != 0) {
        Point2 x;
        if (!ReadPoint2(stream, x)) {
            return static_cast<int>(PALVEX_TRACE_READ());
        }
        Vector2Normalize(x);
        // X turned by a quarter turn: (0.6, 0.8) gives (-0.8, 0.6). Free axes replace this value
        // with the one from the stream.
        Point2 y(-x.y, x.x);
        if (nonOrthogonal) {
            if (!ReadPoint2(stream, y)) {
                return static_cast<int>(PALVEX_TRACE_READ());
            }
            Vector2Normalize(y);
        }
        matrix.SetColumn(0, Point3(x.x, x.y, 0.0));
        matrix.SetColumn(1, Point3(y.x, y.y, 0.0));
        // The plane's normal is not in the stream, so the third column is set to +Z.
        matrix.SetColumn(2, Point3(0.0, 0.0, 1.0));
    }
    if ((behaviour & kMatrixNonUniformScale) != 0) {
        Point2 s;
        if (!ReadPoint2(stream, s)) {
            return static_cast<int>(PALVEX_TRACE_READ());
        }
        // With negateX set, factors (2, 3) are applied as (-2, 3, 1); the third factor of 1 leaves
        // the direction out of the plane unscaled.
        matrix.Scale(negateX ? -s.x : s.x, negateY ? -s.y : s.y, 1.0);
    } else if ((behaviour & kMatrixUniformScale) != 0) {
        double s = 0.0;
        if (stream.ReadDouble(s) == 0) {
            return static_cast<int>(PALVEX_TRACE_READ());
        }
        matrix.Scale(s, s, 1.0);
    }
    if ((behaviour & kMatrixHomogeneous) != 0) {
        const int columns[3] = {0, 1, 3};
        for (int c : columns) {
            if (stream.ReadDouble(matrix.At(3, c)) == 0) {
                return static_cast<int>(PALVEX_TRACE_READ());
            }
        }
    }
    return 1;
}

}  // namespace

// Reads the behaviour byte, lets the planar or spatial reader fill the matrix, then applies the
// mirror and checks the result. The matrix may be partly changed when this returns 0, so a caller
// that must keep its old one reads into a local first, as RkTextureTransformation::ReadPRC does.
int ReadTransformationMatrix(RkMatrix& matrix, RkDeserialization& stream, bool planar, bool negateXScale,
                             bool negateYScale) {
    std::uint8_t behaviour = 0;
    if (stream.ReadCharacter(behaviour) == 0) {
        return static_cast<int>(PALVEX_TRACE_READ());
    }
    const int read = planar ? ReadPlanar(matrix, stream, behaviour, negateXScale, negateYScale)
                            : ReadSpatial(matrix, stream, behaviour);
    if (read == 0) {
        return 0;
    }
    if ((behaviour & kMatrixMirror) != 0) {
        // A mirror of free axes has no defined side to flip.
        if ((behaviour & kMatrixNonOrthogonal) != 0) {
            return static_cast<int>(PALVEX_TRACE_READ());
        }
        // The mirror flips the last axis of the form, Y in the plane and Z in space. This has to
        // follow the readers above, since they set that column anew when the byte names axes.
        const int flipped = planar ? 1 : 2;
        matrix.SetColumn(flipped, Scaled(matrix.GetColumn(flipped), -1.0));
    }
    // A value that is no finite number is damage: such a matrix places
    // nothing and could not be written again.
    for (int i = 0; i < 16; ++i) {
        // Checks all 16 elements of the finished matrix, so it also catches an infinity produced
        // by applying the scale to finite input.
        if (!std::isfinite(matrix[i])) {
            return static_cast<int>(PALVEX_TRACE_READ());
        }
    }
    return 1;
}
