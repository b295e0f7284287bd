#pragma once
// The basic solids of a CSG tree: block, sphere, hollow sphere, right
// circular cylinder, hollow cylinder and cone. Their values are stored as
// the reader gives them (no unit or sign checks); nothing here evaluates
// the solids.

#include <cstdint>

#include "legacy/csg/RkCsgPrimitive.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// A box spanned from the placement's origin along its X, Y and Z directions.
class PALVEX_API RkBlock : public RkCsgPrimitive {
public:
    // The default frame, zero lengths.
    RkBlock() noexcept;
    RkBlock(const RkBlock& other) = default;
    ~RkBlock() override;
    // Forwards to the Block writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000112, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: the base rectangle as one closed contour, then the height edge
    // at the origin (extraction, legacy/extraction).
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    // The primitive content, the placement, then the three lengths.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    RkgAxis2Placement Placement;
    double XLength = 0.0;
    double YLength = 0.0;
    double ZLength = 0.0;
};

class PALVEX_API RkSphere : public RkCsgPrimitive {
public:
    RkSphere() noexcept = default;
    RkSphere(const RkSphere& other) = default;
    ~RkSphere() override;
    std::uint32_t Write(void* argument) override;

    // 1000106, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: the circles of Radius about Centre parallel to XY, then XZ.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    // The primitive content, Radius, then Centre.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    double Radius = 0.0;
    Point3 Centre;
};

// A sphere with a spherical cavity of InnerRadius.
class PALVEX_API RkHollowSphere : public RkSphere {
public:
    RkHollowSphere() noexcept = default;
    RkHollowSphere(const RkHollowSphere& other) = default;
    ~RkHollowSphere() override;
    std::uint32_t Write(void* argument) override;

    // 1000107, then the sphere's ids.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: the sphere's two circles, then the cavity's two.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    // The sphere content, then InnerRadius.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    double InnerRadius = 0.0;
};

// Base centre Origin, top centre Origin + Axis x Height (Axis is not
// normalised), radius Radius.
class PALVEX_API RkRightCircularCylinder : public RkCsgPrimitive {
public:
    RkRightCircularCylinder() noexcept = default;
    RkRightCircularCylinder(const RkRightCircularCylinder& other) = default;
    ~RkRightCircularCylinder() override;
    std::uint32_t Write(void* argument) override;

    // 1000109, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: the axis segment Origin to Origin + Axis x Height, then the
    // circle of Radius at Origin.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;
    // Origin as a point, Axis as a direction.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    const Point3* AxisDirection() const override;

    // The primitive content, Height, Radius, Origin, then Axis.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    Point3 Origin;
    Point3 Axis;
    double Height = 0.0;
    double Radius = 0.0;
};

// A cylinder with a coaxial bore of InnerRadius. It does not answer the
// plain cylinder's id: readers that handle plain cylinders must not take it
// for one.
class PALVEX_API RkHollowCylinder : public RkRightCircularCylinder {
public:
    RkHollowCylinder() noexcept = default;
    RkHollowCylinder(const RkHollowCylinder& other) = default;
    ~RkHollowCylinder() override;
    std::uint32_t Write(void* argument) override;

    // 1000110, then the primitive chain (not 1000109).
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: the cylinder's items, then the bore's circle at Origin.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    // The cylinder content, then InnerRadius.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    double InnerRadius = 0.0;
};

// The circle of Radius around Origin; the other end at Origin - Axis x
// Height, of radius Radius + tan(SemiAngle) x Height (SemiAngle in degrees).
class PALVEX_API RkRightCircularCone : public RkCsgPrimitive {
public:
    RkRightCircularCone() noexcept = default;
    RkRightCircularCone(const RkRightCircularCone& other) = default;
    ~RkRightCircularCone() override;
    std::uint32_t Write(void* argument) override;

    // 1000108, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: the axis segment, the circle at Origin, then the one at the
    // far end.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;
    const Point3* AxisDirection() const override;

    // The primitive content, Height, Radius, SemiAngle, Origin, then Axis.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    Point3 Origin;
    Point3 Axis;
    double Radius = 0.0;
    double Height = 0.0;
    double SemiAngle = 0.0;
};
