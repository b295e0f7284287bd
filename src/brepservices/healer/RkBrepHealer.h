#pragma once
// The static B-rep repairs that work on the library's topology alone: faces
// on the UV box of a surface, the coedges around a vertex, curve chains,
// degenerate edges, vertices and rings, orientations, and the manifold
// repair the compressed writer asks for.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// Mirroring and merging.
class RkTopoItemIndexMap;
class RkVertex;
class RkgAxis2Placement;

class RkBrepData;
class RkCoEdge;
class RkEdge;
class RkFace;
class RkLoop;
class RkShell;
class RkTopoContext;
class RkVertex;
class RkgSurface;
class RkgApproximationParameters;

namespace palvex::detail {
class FlaggedItems;
}

class PALVEX_API RkBrepHealer {
public:
    RkBrepHealer() noexcept = default;

    // A loop of one coedge per side of the UV rectangle, counter-clockwise
    // from (umin, vmin), sides whose 3D image is a point within the
    // tolerance left out, the far side of a closed direction on its near
    // side's edge (orientation 0, neighbour of the first), vertices at the
    // side starts when asked (the corners a closed direction joins sharing
    // one, so the loop chains across the seam). Without face a new one on a
    // copy of the surface over its domain; a given face gets the loop on its
    // own domain (20, nothing changed, when that reaches outside the
    // surface's) and the surface's domain afterwards. A failed evaluation's
    // status and -1 for a failed segment, with nothing changed.
    static std::int32_t BuildDomainFace(const RkgSurface& surface, double tolerance, RkgCountedPtr<RkFace>& face,
                                        bool withVertices);
    // New B-rep data of one connex, one shell and that face, in a new
    // context of behaviour 12 with the tolerance. Out null first; 0 or the
    // status of the face or the data.
    static std::int32_t CreateBrepDataFromSurface(const RkgSurface& surface, double tolerance,
                                                  RkgCountedPtr<RkBrepData>& out, bool withVertices);
    // False for an empty interval; else min - tolerance < value < max +
    // tolerance, the bounds included unless strict.
    static bool IsInInterval(const Interval& interval, double value, bool strict, double tolerance);

    // Mirroring, merging and the tolerance from edge lengths.
    // The data reflected in place through the XY plane of its coordinates
    // (z becomes -z): shared surfaces and curves copied first, then every
    // vertex, edge curve and surface transformed once and every face byte in
    // its shell inverted (2 stays 2). 0; 20 for a context with behaviour bit
    // 3, -1 for one that does not hold this body alone (nothing changed
    // either way); else the first failing step's status, what was done
    // staying done. Without context RkStrongAssertFailed is raised.
    static std::int32_t MirrorInXYPlane(RkBrepData& data);
    // The steps, each item marked in `marks` once transformed: the face's
    // edges not yet marked (its surface appended to `surfaces`, which the
    // caller transforms once each); an edge's vertices not yet marked, then
    // its curve; a vertex's point or points, scaled per axis then mapped
    // through the placement. With a scale, tolerances take the factor, and a
    // line's parameter range follows it. 20 for a scale without factor,
    // nothing changed; -1 for a vertex of another kind; a failing
    // transformation's status.
    static std::int32_t TransformFace(RkTopoItemIndexMap& marks, RkFace& face, const RkgAxis2Placement& placement,
                                      const Point3* scale, const double* factor,
                                      RkgArray<RkgCountedPtr<RkgSurface>>& surfaces);
    static std::int32_t TransformEdge(RkTopoItemIndexMap& marks, RkEdge& edge, const RkgAxis2Placement& placement,
                                      const Point3* scale, const double* factor);
    static std::int32_t TransformVertex(RkVertex& vertex, const RkgAxis2Placement& placement, const Point3* scale,
                                        const double* factor);
    // Every connex of the source moves, in order, after the target's own;
    // different contexts first merge their parameters (their status, -1 for
    // different scales, before anything moves); when both have a box the
    // target's becomes their union under the larger state. 0, or a failing
    // AddConnex's status (the connexes moved so far stay moved). Different
    // contexts need both (RkStrongAssertFailed otherwise).
    static std::int32_t MergeBrepData(RkBrepData& target, RkBrepData& source);
    // The context's tolerance lowered to 0.95 times half the shortest
    // distance between the two vertices of an edge (closed edges and
    // singular loops aside) when that is below it; a context serving other
    // bodies may refuse the value and keep its own. 0.
    static std::int32_t UpdateTolerance(RkBrepData& data);

    // Every coedge that starts or ends at the vertex at the end (atEnd) or
    // the start of the coedge's edge, found from the neighbour rings and the
    // loops alone, each once; flags[k] is 1 when the vertex is at coedge k's
    // end in its loop's order. Both arrays are emptied first. 0.
    static std::int32_t GetCoEdgesAroundVertex(RkCoEdge& coedge, bool atEnd,
                                               RkgArray<RkgCountedPtr<RkCoEdge>>& coedges,
                                               RkgArray<std::uint8_t>& flags);
    // The same walk appending to the arrays as they are. 0.
    static std::int32_t CollectCoEdgesAroundVertex(RkCoEdge& coedge, bool atEnd,
                                                   RkgArray<RkgCountedPtr<RkCoEdge>>& coedges,
                                                   RkgArray<std::uint8_t>& flags);
    // The coedge after (forward) or before the given one in its loop,
    // cyclically; a coedge its loop does not list gives the first forward
    // and the last backward. A coedge without loop, or a loop without
    // coedges, raises RkStrongAssertFailed. 0.
    static std::int32_t GetAdjacentCoEdge(const RkCoEdge& coedge, bool forward, RkgCountedPtr<RkCoEdge>& out);

    // The derived parts of the topology rebuilt in place. Each refuses
    // (-1, nothing changed) data whose context serves other bodies too; the
    // three that walk edges or coedges need a context (RkStrongAssertFailed
    // without one).
    // The edges of every loop but singular ones lose their vertices. 0.
    static std::int32_t ReleaseVertices(RkBrepData& data);
    // Released, built again by the data, and with unique set every multiple
    // vertex made unique: the first failing step's status, else 0.
    static std::int32_t RebuildVertices(RkBrepData& data, std::uint8_t unique);
    // Each multiple vertex at an edge end becomes one unique vertex at its
    // point, with its own tolerance or that of the edge it is first met on,
    // whichever is larger. 0.
    static std::int32_t RemoveMultipleVertices(RkBrepData& data);
    // The coedges sharing an edge joined in one ring per edge. 0.
    static std::int32_t ConnectAllCoEdges(RkBrepData& data);
    // The UV curves of a ring take its edge's interval (the first UV
    // curve's, or the 3D curve's own, when the edge has none). 0.
    static std::int32_t UpdateUVCurveIntervals(RkBrepData& data);

    // Edges shorter than 2.1 times the tolerance on every face where they
    // can be measured (the two chords through their UV curves' middles, on
    // the surface) leave their loops; the ends of the UV curves around the
    // removed edge's end are first moved onto it where the neighbours allow.
    // Every edge visited loses its vertices; one no evaluation could measure
    // stays. 0 (also, unchanged, for a context that must not swap), -1 for a
    // context serving other bodies, or a UV curve's failing evaluation.
    // Without context RkStrongAssertFailed is raised.
    static std::int32_t RemoveDegenerateEdges(RkBrepData& data);
    // Each coedge around the vertex (flags as GetCoEdgesAroundVertex gives
    // them) in one of the loops, other than those on the removed edge, gets
    // a UV curve whose control point at the vertex is its loop's point. A
    // UV curve that is no B-spline stays. 0.
    static std::int32_t SnapUVCurveEnds(const RkgArray<Point3>& points, const RkgArray<RkLoop*>& loops,
                                        const RkgArray<RkgCountedPtr<RkCoEdge>>& coedges,
                                        const RkgArray<std::uint8_t>& flags, const RkEdge* removed);

    // The data's check, and by its status the repair: vertices rebuilt (1,
    // once more after a second 1), coedge orientations computed (5; 2 and 4
    // when some face's sense is unknown, else only with behaviour bit 0 of
    // the context), then a final check. 0 valid or
    // repaired (0 or 6 at first, 0 at the end); 3 and -1 as checked; -1 not
    // repaired or for a status it does not know, or for a context serving
    // other bodies; a repair's failure.
    static std::int32_t CheckAndRepair(RkBrepData& data);
    // Every loop whose coedges all fail as reversed (status 2, all with a
    // neighbour) is inverted when that makes them all pass; loops of
    // undetermined orientation stay. 0, or -1 for a shared context.
    static std::int32_t InvertLoopOrientations(RkBrepData& data);
    // Every orientation byte of the data, face by face, as text at the path
    // (UTF-8, as given): 0, -1 when the file cannot be opened or closed.
    static std::int32_t DumpBrepOrientation(const char* path, const RkBrepData& data);

    // Non-manifold data made manifold in place: an edge that several shells
    // use gets one edge per shell (sharing its curve, copies of its
    // vertices), an edge used by three or more coedges of one shell is split
    // by the radial order of its faces, and a vertex that several connexes
    // share gets a copy per connex. 0 when manifold already (nothing
    // changed) or repaired; -1 for a context serving other bodies; else the
    // first failing step's status, its earlier changes kept (the caller
    // works on a copy). Without context RkStrongAssertFailed is raised.
    static std::int32_t MakeManifold(RkBrepData& data);
    // The coedges of one shell's edge (others, then the coedge itself
    // appended) ordered around the edge and paired with the radial neighbour
    // their face normal turns to; each pair gets a new edge with copies of
    // the curve and the vertices, the rest keep the edge. Every coedge of
    // the list leaves the flagged list and the position steps back one. 0;
    // -1 when no two in-face directions span a plane (nothing changed); 200
    // for a coedge outside the shell's faces or without any curve to
    // evaluate; a failing search or evaluation's status.
    static std::int32_t SplitNonManifoldEdge(RkShell& shell, const RkTopoContext* context,
                                             palvex::detail::FlaggedItems& flagged, std::int32_t& position,
                                             RkCoEdge& coedge, RkgArray<RkgCountedPtr<RkCoEdge>>& others);
    // At each end of the coedge's edge, the edges of the coedges around that
    // vertex take the new vertex at every end that held the old one (both
    // ends of a closed edge). 0.
    static std::int32_t ReplaceVerticesAroundCoEdge(RkCoEdge& coedge, const RkgCountedPtr<RkVertex>& oldStart,
                                                    const RkgCountedPtr<RkVertex>& oldEnd,
                                                    const RkgCountedPtr<RkVertex>& newStart,
                                                    const RkgCountedPtr<RkVertex>& newEnd);
    // Every face used reversed in its shell (byte 0) gets a copy of its
    // surface with the parameters exchanged, its stored UV domain, UV
    // curves and loop bytes (2 stays 2) following, and byte 1: the shape is
    // unchanged. 0; -1 for a context serving other bodies (nothing done) or
    // when a surface is missing or could not be copied or swapped, or a UV
    // curve held elsewhere too (copied first) could not be copied (reported
    // through the error output, that face left as it was, the others
    // turned). Without context RkStrongAssertFailed is raised.
    static std::int32_t OrientFacesBySwappingUV(RkBrepData& data);

    // Normalisation of analytic surfaces. None of these moves a point of a
    // face: where a value changes sign or range, the surface's map or frame
    // takes the difference (angles mirrored about a whole number of turns).
    // Negative torus radii made positive: a negative minor radius through
    // half a turn of v, a negative major radius through half a turn of u and
    // v mirrored. Every face gets its own surface first. 0.
    static std::int32_t MakeTorusRadiiPositive(RkBrepData& data);
    // A torus major radius of magnitude below the minimum raised to it (in
    // place: a torus several faces share changes once). 0.
    static std::int32_t SetMinimumTorusMajorRadius(RkBrepData& data, double minimum);
    // Every cone face surface with a radius >= 0 and a semi-angle in
    // [0, pi/2); one whose semi-angle comes within 0.0001 of pi/2 is replaced
    // by its B-spline over the face's domain (the data's tolerance; kept when
    // that fails). 0.
    static std::int32_t NormalizeCones(RkBrepData& data);
    // Every torus face surface with a minor radius >= 0; a torus whose tube
    // reaches its axis gets a negative major radius exactly when its face
    // (the middle of its first coedge's UV curve) lies on the inner part. 0.
    static std::int32_t NormalizeTori(RkBrepData& data);
    // Every surface map folded into the face data: each surface of kind
    // 15031 gets identity maps over the mapped intervals (angle, periodic or
    // plain as before; a periodic length follows the coefficient), clamped to
    // +-12345; the face's UV domain and its UV curves are mapped by
    // (u, v) -> (a_u u + b_u, a_v v + b_v) (a UV curve another coedge holds
    // too is copied first), and when a_u a_v < 0 the face's byte in its shell
    // and its loops' bytes are inverted (2 stays 2). A face with a zero
    // coefficient has no such map and stays as it is. 0; 200 without
    // context, -1 for a context serving other bodies (nothing changed).
    static std::int32_t RemoveParametrizations(RkBrepData& data);
    // Surface replacement and cone nappes.
    // Every analytic face surface that offers a replacement takes it, with
    // its domain (a face on part of its surface keeps its part, scaled);
    // where the replacement's parameters are a scale of the old ones, every
    // UV curve of the face is a scaled copy. B-spline surfaces are not
    // touched; every face gets its own surface first. 0; 200 without
    // context, -1 for a context serving other bodies (nothing changed).
    static std::int32_t ReplaceFaceSurfaces(RkBrepData& data);
    // A cone face whose first coedge's middle (its UV curve's, else its
    // edge curve's middle inverted onto the cone) lies below the apex moves
    // onto the same cone with the axis reversed: X kept, Y and Z opposite,
    // its UV domain and UV curves taken by (u, v) -> (Cu - u, Cv - v), Cu
    // half a turn and Cv twice the apex in the face's parameters, so every
    // point stays. A face whose middle cannot be found, or a cone whose
    // parameters are exchanged, stays. 0.
    static std::int32_t FlipConesToUpperNappe(RkBrepData& data);
    // A torus face whose major radius is at most the context's tolerance
    // gets the sphere of its minor radius. When its UV curves stay within
    // the sphere's latitudes, the sphere takes the torus's frame and maps
    // (the torus's u range, the latitudes' v range) and the UV curves stay;
    // otherwise the face's curves are completed, the sphere gets a tilted
    // frame at the torus's origin (its poles away from the face's usual
    // seams) and the coedges lose their UV curves. Every face gets its own
    // surface first. 0, -1 when a face could not be treated (the others
    // still are); 200 without context, -1 for a context serving other
    // bodies (nothing changed).
    static std::int32_t ReplaceCollapsedToriBySpheres(RkBrepData& data);
    // A blend face (three-curve blend) whose spine shrank to a point gets
    // the sphere about that point through the rail's middle: the point is the
    // spine's middle when the spine is degenerate, else the first control
    // point of a B-spline spine whose control points all lie within the
    // tolerance of it; any other spine keeps the blend, and so does one whose
    // rail or tangent curve strays from that sphere by more than twice the
    // tolerance. The face's curves are completed first; the sphere's X axis
    // points from the middle of the face's edge box to the centre (the world
    // axes when they coincide), the face takes the sphere's domain and its
    // coedges lose their UV curves. Every face gets its own surface first.
    // 0; 200 without context, -1 for a context serving other bodies (nothing
    // changed).
    static std::int32_t ReplaceCollapsedBlendsBySpheres(RkBrepData& data);

    // Pole splits, UV loops across seams, and conversions of planes and
    // edge curves.
    // Every edge of a spherical face whose 3D curve runs through a pole of
    // the sphere away from its ends, within the larger of the edge and
    // context tolerances, cut there by RkTopoTools::SplitEdge (the first
    // pole found; only a foot strictly inside the edge's interval is used; a
    // refused cut is not reported). 0; 200 without context; -1 for a context
    // serving other bodies (nothing changed).
    static std::int32_t SplitAtPoles(RkBrepData& data);
    // On faces whose surface is closed in U or V and whose coedges all have
    // UV curves, each loop with an anchor made connected by moving UV curves
    // by whole periods: a jump of nearly a period moves the next coedge
    // towards its predecessor, the second use of a seam edge goes to the
    // other side of the domain. A UV curve held elsewhere too is copied
    // before it moves. 0, or the first failing move's status (earlier moves
    // stay).
    static std::int32_t CloseUVLoops(RkBrepData& data);
    // Each loop of two or more coedges walked from its first coedge: a
    // coedge starting more than half the domain away from its predecessor's
    // end, in one closed direction only, is moved by that gap; moved points
    // must stay within a hundredth of the domain and the loop must close,
    // else the walk is retried with the first coedge fixed. 7 when something
    // moved, 0 when not, -1 for a loop that cannot be aligned (its curves
    // untouched, earlier loops' moves kept), 200 for a move without UV
    // curve, a failing move's status.
    static std::int32_t ComputeUVLoopShifts(RkBrepData& data);
    // Shared surfaces and curves copied, then each plane face given a
    // B-spline surface over its recomputed UV domain (a flat one grown by
    // 1.0 when the first attempt fails). 0 without planes, 7 when every plane
    // was converted, -1 when one was not (the others still are) or for a
    // context serving other bodies, 200 without context.
    static std::int32_t ConvertPlanes(RkBrepData& data);
    // Every edge curve reached from the loops, except kinds marked in the
    // settings' curve-kind array, approximated in its own parameter within
    // half the larger of the settings' tolerance and the edge's (or the
    // context's). 0 nothing treated, 7 all converted, 12 at least one failed
    // (its edge unchanged), -1 shared context, 200 without context.
    static std::int32_t ConvertEdgeCurves(RkBrepData& data, const RkgApproximationParameters& settings);
    // Shared geometry copied, then every edge curve that is no B-spline
    // replaced by its form in its own parameter; when that changes the
    // parameter, the edge's interval is found again by projecting its old
    // end points from the scaled bounds. 0; -1 shared context or a lost
    // projection; 200 without context; the first failing step's status at
    // once (earlier edges stay converted).
    static std::int32_t ReplaceEdgeCurves(RkBrepData& data);

    // Every B-spline face surface whose boundary row or column of control
    // points lies within (strictly) twice the data's tolerance of its anchor
    // gets that boundary collapsed exactly onto the anchor (first row, last
    // row, first column, last column, in this order; P(0, 0) anchors the
    // first row and column, P(nA - 1, 0) the last row, P(0, nB - 1) the last
    // column) and a new surface from the corrected net, its domain kept. 0,
    // or the status of a net that could not be read (faces after it not
    // looked at).
    static std::int32_t RepairBSplineSurfaces(RkBrepData& data);

    // Every edge with two distinct vertices that lie, with the middle of its
    // 3D curve, within the sum of their tolerances (each at least the
    // context's) gets the end control points of its coedges' UV curves moved
    // to the surface parameters of its vertices (of a seam's twin, the one
    // nearer the old point); then the vertices are rebuilt unique. 0; 200
    // without context; -1 shared context; the status of a UV curve on such an
    // edge whose B-spline data cannot be read, at once (vertices not rebuilt).
    static std::int32_t RepairDegenerateEdges(RkBrepData& data);
};

// Subtracts |distance| from the box's minima and adds it to its maxima.
PALVEX_API void GrowBox2(Box2& box, double distance);
