#pragma once
// The root of the exact topology of a B-rep model: its connexes, then their
// shells, faces, loops, coedges and edges.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/RkBody.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"

// Faces are numbered from 0 over the whole data: connex after connex, shell
// after shell, face after face. The modifying accessors clear bit 7 of the
// context's behaviour and of the body's flags. Swapping is off, so no
// accessor has anything to bring back. The box, the checks and the creation
// operations join with the B-rep services.
class PALVEX_API RkBrepData : public RkBody {
public:
    using ConnexList = RkgArray<RkgCountedPtr<RkConnex>>;
    using FaceList = RkgArray<RkgCountedPtr<RkFace>>;

    RkBrepData() noexcept = default;
    ~RkBrepData() override;

    // 1000012, then the body chain; PRC 154.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;

    // Modifiable and read forms of the connex list.
    ConnexList& Connexes();
    const ConnexList& Connexes() const noexcept { return connexes; }
    // Appends (modifying). 0.
    std::int32_t AddConnex(const RkgCountedPtr<RkConnex>& connex);

    // Faces over all connexes and shells; a null connex or shell raises
    // RkStrongAssertFailed.
    std::uint32_t FaceCount() const;
    // Slot 34 (modifying): the list (and the orientations, when given)
    // replaced by the faces in numbering order and their orientation bytes. 0.
    virtual std::int32_t GetFaces(FaceList& faces, RkgArray<std::uint8_t>* orientations);
    // Slots 41 and 42 (modifying): the context's distinct edges and coedges
    // of this data, in the order of first visit; the list is replaced.
    // Without a context RkStrongAssertFailed is raised.
    virtual std::int32_t GetEdges(RkgArray<RkgCountedPtr<RkEdge>>& edges);
    virtual std::int32_t GetCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& coedges);

private:
    ConnexList connexes;
};

namespace palvex::detail {
// The process-wide empty connex list, answered for B-rep data whose content
// is not in memory; valid from load to unload.
PALVEX_API const RkBrepData::ConnexList& EmptyConnexList() noexcept;
}  // namespace palvex::detail
