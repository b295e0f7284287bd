#pragma once
// The vertices at the ends of edges: the abstract vertex, the unique vertex
// (one point and a tolerance), the multiple vertex (the curve ends that meet
// there) and the multiple vertex that also keeps an object and a parameter
// per point.
// Members on other floors (see docs/layout.md): RkMultipleVertex in serialization/topology; RkUniqueVertex in
//   serialization/topology; RkVertex in serialization/topology.

#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "topology/RkTopoItem.h"

class RkgAxis2Placement;

// The copies made by CopyTopology carry the geometry only (a fresh item base,
// no name) and are handed out with count 0.
class PALVEX_API RkVertex : public RkTopoItem {
public:
    RkVertex() noexcept = default;
    ~RkVertex() override;

    // 1000002, then the topology chain; PRC 140.
    RKG_KIND(RkTopoItem);

    // The topology base content, which every vertex record opens with.
    void WriteContent(RkSerialization& stream);

    // Out is set to null first; 200 when the copy cannot be made.
    virtual std::int32_t CopyTopology(RkVertex*& out) const = 0;
    // The vertex position, written to out and returned.
    virtual Point3& Point(Point3& out) const = 0;
    virtual double SquaredTolerance() const = 0;
    // The square root of SquaredTolerance.
    virtual double Tolerance() const;
    // The shared empty list for kinds without points of their own; it is
    // read-only, so no caller can put a point into it.
    virtual const RkgArray<Point3>& Points() const;
    // Positions (and a unique vertex's tolerance) times the factor. 0; 20
    // for a factor that is not finite and above 0, nothing changed.
    virtual std::int32_t Scale(double factor) = 0;
    // Scaled when the factor is not exactly 1, then mapped by the placement;
    // the factor is refused as by Scale.
    virtual std::int32_t Transform(const RkgAxis2Placement& placement, double factor) = 0;
};

class PALVEX_API RkUniqueVertex : public RkVertex {
public:
    RkUniqueVertex() noexcept = default;
    RkUniqueVertex(const Point3& point, double tolerance) noexcept : point(point), tolerance(tolerance) {}
    explicit RkUniqueVertex(double tolerance) noexcept : tolerance(tolerance) {}
    ~RkUniqueVertex() override;

    // 1000004, then the vertex chain; PRC 144.
    RKG_KIND(RkVertex);
    std::uint32_t GetPRCType() const override;

    // PRC form.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);

    // Native form: 1000004, the item data, the point, then the tolerance
    // behind a Boolean when it is not 0.0.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    std::int32_t CopyTopology(RkVertex*& out) const override;
    Point3& Point(Point3& out) const override;
    double SquaredTolerance() const override;
    // The stored tolerance.
    double Tolerance() const override;
    void SetTolerance(double value) noexcept { tolerance = value; }
    void SetPoint(const Point3& value) noexcept { point = value; }
    std::int32_t Scale(double factor) override;
    std::int32_t Transform(const RkgAxis2Placement& placement, double factor) override;

private:
    Point3 point{0.0, 0.0, 0.0};
    double tolerance = 0.0;
};

// Position: the mean of the points, (0, 0, 0) without any. Tolerance: the
// largest distance between two of them.
class PALVEX_API RkMultipleVertex : public RkVertex {
public:
    RkMultipleVertex() noexcept = default;
    ~RkMultipleVertex() override;

    // 1000003, then the vertex chain; PRC 143.
    RKG_KIND(RkVertex);
    std::uint32_t GetPRCType() const override;

    // PRC form.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);

    // Native form, also of multiple param vertices: 1000003, the item data,
    // the point count and the points.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    std::int32_t CopyTopology(RkVertex*& out) const override;
    Point3& Point(Point3& out) const override;
    double SquaredTolerance() const override;
    const RkgArray<Point3>& Points() const override { return points; }
    std::int32_t Scale(double factor) override;
    std::int32_t Transform(const RkgAxis2Placement& placement, double factor) override;

    // The list that vertex building appends the curve ends to.
    RkgArray<Point3>& ModifiablePoints() noexcept { return points; }

private:
    RkgArray<Point3> points;
};

// The objects are not counted; the three lists keep one length.
class PALVEX_API RkMultipleParamVertex : public RkMultipleVertex {
public:
    RkMultipleParamVertex() noexcept = default;
    ~RkMultipleParamVertex() override;

    // 1000005, then the multiple vertex chain; PRC 143.
    RKG_KIND(RkMultipleVertex);

    std::int32_t CopyTopology(RkVertex*& out) const override;

    // 200 for a null object, nothing added; else the point, the parameter and
    // the object are appended. 0.
    std::int32_t AddPoint(void* object, double parameter, const Point3& point);
    std::int32_t AddPoint(void* object, double parameter, double x, double y, double z) {
        return AddPoint(object, parameter, Point3(x, y, z));
    }

    const RkgArray<void*>& Objects() const noexcept { return objects; }
    const RkgArray<double>& Parameters() const noexcept { return parameters; }

private:
    RkgArray<void*> objects;
    RkgArray<double> parameters;
};

// output = origin + x X + y Y + z Z of the placement; input and output may be
// the same point. 0.
PALVEX_API std::int32_t TransformPointByPlacement(const RkgAxis2Placement& placement, const Point3& input,
                                                  Point3& output);

namespace palvex::detail {
// The process-wide empty point list (load-time row 10), valid from load to
// unload.
PALVEX_API RkgArray<Point3>& EmptyPointList();
// A resize by 0, below 0 or not finite would fold the topology or turn it
// round (and divide parameter ranges by 0): every scale and move refuses it.
inline bool IsUsableScaleFactor(double factor) { return std::isfinite(factor) && factor > 0.0; }
}  // namespace palvex::detail
