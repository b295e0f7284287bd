#pragma once
// Library B-rep data to a toolkit B-rep: the repairs that make the topology
// acceptable to the kit, then connex, shell, face, loop and coedge in order.
// Kit vertices and edges are shared inside a shell, never between shells.

#include <cstdint>
#include <memory>

#include "base/util/RkMapPtrToPtr.h"
#include "iw/core/IwTA.h"
#include "rkgeom/core/RkgDefs.h"

class IwBrep;
class IwBrepBuilder;
class IwContext;
class IwFace;
class IwObject;
class RkBrepData;
class RkCoEdge;
class RkConnex;
class RkFace;
class RkLoop;
class RkShell;
class RkTopoContext;

namespace RkIwAttributeIds {
inline constexpr std::uint32_t OrientationFlag = 10004;
inline constexpr std::uint32_t FaceCorrespondence = 106;
inline constexpr std::uint32_t EdgeIdentifier = 107;
inline constexpr std::uint32_t NonManifoldFace = 108;
}  // namespace RkIwAttributeIds

// One conversion's working state.
struct PALVEX_API RkIwConversionState {
    RkIwConversionState() : itemMap(10), coEdgeFaceMap(10) {}
    RkIwConversionState(const RkIwConversionState&) = delete;
    RkIwConversionState& operator=(const RkIwConversionState&) = delete;
    ~RkIwConversionState();

    RkShell* shell = nullptr;
    std::uint32_t shellIndex = 0;
    // Raised by a coedge whose edge has more than one other coedge in the
    // shell; consumed by its face.
    std::uint8_t markNextFace = 0;
    // Library vertex -> kit vertex, library coedge -> kit edge; per shell.
    RkMapPtrToPtr itemMap;
    // Library coedge -> index of its face in its shell; whole conversion.
    RkMapPtrToPtr coEdgeFaceMap;
    // Lower bound of every tolerance given to the kit.
    RkTopoContext* context = nullptr;
};

// The closed-face split run after the build. Answers a kit status (1000
// success); the conversion answers 14 otherwise.
using RkIwClosedFaceSplitter = std::uint32_t (*)(IwContext* context, double tolerance, IwBrep* brep,
                                                 RkBrepData* reference, IwTA<IwFace*>& newFaces,
                                                 bool splitAtMiddle);
// Installs the split (null removes it). Without one a requested split fails.
PALVEX_API void SetClosedFaceSplitter(RkIwClosedFaceSplitter splitter) noexcept;

// 0 with the new kit B-rep in *out (the caller owns it); on every failure
// *out is null and nothing is left to delete. Repairs and reorders the
// caller's B-rep data on the way.
PALVEX_API std::int32_t ConvertBrepDataToIwBrep(RkBrepData* data, bool splitClosedFaces, IwBrep** out,
                                                bool splitAtMiddle, RkBrepData* reference);
PALVEX_API std::int32_t ConvertConnexToIw(RkIwConversionState& state, RkConnex* connex, IwBrep* brep,
                                          IwBrepBuilder& builder);
PALVEX_API std::int32_t ConvertShellToIw(RkIwConversionState& state, IwBrepBuilder& builder);
PALVEX_API std::int32_t ConvertFaceToIw(RkIwConversionState& state, RkFace* face, std::int8_t orientation,
                                        IwBrepBuilder& builder);
PALVEX_API std::int32_t ConvertLoopToIw(RkIwConversionState& state, RkLoop* loop, IwBrepBuilder& builder);
PALVEX_API std::int32_t ConvertCoEdgeToIw(RkIwConversionState& state, RkLoop* loop, RkCoEdge* coedge,
                                          IwBrepBuilder& builder);

// Ends the build of the kit B-rep. One the builder cannot finish (an item
// left open) is partial and nobody downstream owns it: it is deleted, brep
// is set to null and -1 answered, the kit status reported. 0 otherwise.
PALVEX_API std::int32_t FinishIwBrepBuild(IwBrepBuilder& builder, IwBrep*& brep);

PALVEX_API void DestroyIwObject(IwObject* object);
// Owns a kit B-rep until it is handed out, and deletes it on every other path.
struct PALVEX_API KitBrepDeleter {
    void operator()(IwBrep* brep) const;
};
using KitBrepHolder = std::unique_ptr<IwBrep, KitBrepDeleter>;
// 1000, or 1001 when attribute 10004 is there and is no long attribute.
PALVEX_API std::uint32_t SetIwOrientationFlag(IwObject* object, bool value);
// 0 with the flag, -1 without a long attribute 10004.
PALVEX_API std::int32_t GetIwOrientationFlag(const IwObject* object, bool& value);
