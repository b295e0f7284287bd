#pragma once
// Helpers of the PRC geometry stream tests: writing an object in one of its
// three forms, reading it back, comparing evaluations.

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "RkgBitStreamTestSupport.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"

enum class GeometryForm { Pointer, Entity, Plain };

inline const char* FormName(GeometryForm form) {
    return form == GeometryForm::Pointer ? "pointer" : form == GeometryForm::Entity ? "entity" : "plain";
}

inline std::vector<std::uint8_t> Finished(MemorySerialization& s) {
    s.EndSection();
    return ToVector(s.bytes);
}

// The bytes of one geometry in a form, followed by a sentinel.
inline std::vector<std::uint8_t> WriteGeometry(const RkgGeometry& geometry, GeometryForm form,
                                               std::uint32_t sentinel = 0xBEEF) {
    MemorySerialization s;
    if (form == GeometryForm::Entity) {
        EXPECT_EQ(geometry.SerializePRC(s), 1u);
    } else if (form == GeometryForm::Plain) {
        EXPECT_EQ(geometry.Serialize(s), 1u);
    } else if (geometry.IsOfType(RkgTypeCurve)) {
        EXPECT_EQ(s.SerializeCurve(static_cast<const RkgCurve*>(&geometry)), 1u);
    } else {
        EXPECT_EQ(s.SerializeSurface(static_cast<const RkgSurface*>(&geometry)), 1u);
    }
    s.WriteUnsignedInteger(sentinel);
    return Finished(s);
}

// Reads one geometry of the form back, then checks the sentinel.
inline RkgCountedPtr<RkgGeometry> ReadGeometry(const std::vector<std::uint8_t>& bytes, GeometryForm form,
                                               bool surface, std::uint32_t sentinel = 0xBEEF) {
    RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    RkgCountedPtr<RkgGeometry> out;
    std::uint32_t ok = 0;
    if (surface) {
        RkgCountedPtr<RkgSurface> read;
        ok = form == GeometryForm::Entity ? RkgDeserialization::DeserializeSurface(d, read, 0)
                                          : RkgDeserialization::DeserializeSurface(d, read);
        out = read;
    } else {
        RkgCountedPtr<RkgCurve> read;
        ok = form == GeometryForm::Entity   ? RkgDeserialization::DeserializeGeometryWithFlags(d, read, 0)
             : form == GeometryForm::Plain ? RkgDeserialization::DeserializeGeometry(d, read)
                                           : RkgDeserialization::DeserializeCurve(d, read);
        out = read;
    }
    EXPECT_EQ(ok, 1u) << FormName(form);
    EXPECT_EQ(d.GetStatus(), 0u) << FormName(form);
    std::uint32_t tail = 0;
    EXPECT_EQ(d.ReadUnsignedInteger(tail), 1u);
    EXPECT_EQ(tail, sentinel) << FormName(form);
    return out;
}

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline ::testing::AssertionResult SameBits(const Point3& a, const Point3& b) {
    if (SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// The PRC type code of each kind id, as the published numbering has it.
inline std::uint32_t ExpectedPrcType(std::uint32_t kind) {
    struct Row {
        std::uint32_t kind, code;
    };
    static const Row rows[] = {
        {RkgTypeLine, 22},          {RkgTypeCircle, 14},         {RkgTypeEllipse, 17},
        {RkgTypeParabola, 24},      {RkgTypeHyperbola, 20},      {RkgTypePolyline, 25},
        {RkgTypeCompositeCurve, 15}, {RkgTypeBSplineCurve, 13},   {RkgTypeSpineCurve, 21},
        {RkgTypeBoundaryCurve, 12}, {RkgTypeWindingCurve, 19},   {RkgTypeCurveOnSurface, 16},
        {RkgTypeEquationCurve, 18}, {RkgTypeOffsetCurve, 23},    {RkgTypeTransformedCurve, 26},
        {RkgTypeDegenerateCurve, 25}, {RkgTypePlane, 86},        {RkgTypeSphere, 88},
        {RkgTypeTorus, 92},         {RkgTypeCylinder, 82},       {RkgTypeCone, 81},
        {RkgTypeSurfOfRevolution, 89}, {RkgTypeSurfOfExtrusion, 90}, {RkgTypeOffsetSurface, 84},
        {RkgTypeBSplineSurface, 80}, {RkgTypeBlendSurface, 78},  {RkgTypeBlend01Surface, 77},
        {RkgTypeFilletSurface, 79}, {RkgTypeRuledSurface, 87},   {RkgTypePipeSurface, 85},
        {RkgTypeCylindricalSurface, 83}, {RkgTypeFromCurvesSurface, 91}, {RkgTypeTransformedSurface, 93},
    };
    for (const Row& row : rows) {
        if (row.kind == kind) {
            return row.code;
        }
    }
    return 0;
}

// The type code that opens an entity form.
inline std::uint32_t LeadingCode(const std::vector<std::uint8_t>& bytes) {
    RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    std::uint32_t code = 0;
    EXPECT_EQ(d.ReadUnsignedInteger(code), 1u);
    return code;
}

// Flips single bits of a written pointer form and reads it back: each read
// either succeeds with a fine status or fails with no object and a status
// (the sanitizers judge the rest).
inline void ExpectFlippedBitsReadCleanly(const std::vector<std::uint8_t>& bytes, bool surface,
                                         const std::string& context) {
    const std::size_t bits = bytes.size() * 8;
    for (std::size_t bit = 0; bit < bits; bit += bit < 512 ? 1 : 5) {
        std::vector<std::uint8_t> damaged = bytes;
        damaged[bit / 8] ^= static_cast<std::uint8_t>(0x80u >> (bit % 8));
        RkgDeserialization d(damaged.data(), static_cast<std::uint32_t>(damaged.size()), 1);
        std::uint32_t ok = 0;
        bool got = false;
        if (surface) {
            RkgCountedPtr<RkgSurface> out;
            ok = RkgDeserialization::DeserializeSurface(d, out);
            got = static_cast<bool>(out);
        } else {
            RkgCountedPtr<RkgCurve> out;
            ok = RkgDeserialization::DeserializeCurve(d, out);
            got = static_cast<bool>(out);
        }
        if (ok != 0) {
            EXPECT_EQ(d.GetStatus(), 0u) << context << ", bit " << bit;
        } else {
            EXPECT_FALSE(got) << context << ", bit " << bit;
            EXPECT_NE(d.GetStatus(), 0u) << context << ", bit " << bit;
        }
    }
}

// A fillet of three sections of `points` points each: rows j at height j,
// sweeping along x with a bend in z.
inline RkgFilletDefinition FilletSections(std::uint32_t points) {
    RkgFilletDefinition d;
    d.pointsPerSection = points;
    for (double t : {0.0, 1.0, 2.5}) {
        d.parameters.Append(t);
        for (std::uint32_t j = 0; j < points; ++j) {
            d.positions.Append(Point3(t, j, 0.1 * t * t * j));
            d.tangents.Append(Point3(1, 0, 0.2 * t * j));
            d.secondDerivatives.Append(Point3(0, 0, 0.2 * j));
        }
    }
    d.trim = Interval(0.25, 0.75);
    d.reserved.Append(7.0);
    return d;
}

// The blend of radius 1 between the floor z = 0 and the wall x = 0 along
// the line x = 1, z = 1 (its bound surfaces held by it alone).
inline RkgCountedPtr<RkgSurface> CornerBlend() {
    RkgCountedPtr<RkgSurface> floor, wall, blend;
    RkgCountedPtr<RkgCurve> centre;
    RkgAxis2Placement upright;
    EXPECT_EQ(upright.Initialize(Point3(), Point3(0, 1, 0), Point3(0, 0, 1), 0), 0);
    EXPECT_EQ(MakePlane(RkgAxis2Placement(), floor), 0);
    EXPECT_EQ(MakePlane(upright, wall), 0);
    EXPECT_EQ(MakeLineSegment(Point3(1, 0, 1), Point3(1, 4, 1), 3, centre), 0);
    EXPECT_EQ(MakeBlendSurface(centre.GetPointer(), floor.GetPointer(), wall.GetPointer(), 1.0, 1.0, blend), 0);
    return blend;
}
