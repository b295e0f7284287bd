#pragma once
// Where UV points lie against one toolkit face, for many points: the face is
// exported once and BRepClass_FaceClassifier asked per point. The ON band
// is the larger of the face's tolerance and the tolerance asked with, and
// near an edge of larger tolerance that edge's: measured in model units,
// in UV the face's band is that length over the larger partial of the
// surface at the point. The face must not change while the classifier
// lives.

#include <cstdint>
#include <memory>

#include "iw/topology/IwTopology.h"
#include "rkgeom/core/RkgDefs.h"

class IwTopoExport;

class PALVEX_API IwFaceClassifier {
public:
    explicit IwFaceClassifier(const IwFace& face);
    ~IwFaceClassifier();
    IwFaceClassifier(const IwFaceClassifier&) = delete;
    IwFaceClassifier& operator=(const IwFaceClassifier&) = delete;

    // 1000 when the face could be exported; else the export's status (1006
    // without a surface, 1001 for an edge-use without trim curve).
    std::uint32_t GetStatus() const noexcept { return status; }
    // The export's status when it failed.
    std::uint32_t Classify(const IwVector2d& uv, double tolerance, IwPointClassification& result) const;

private:
    const IwFace& face;
    std::unique_ptr<IwTopoExport> exported;
    double faceBand = 0.0;
    // Edges whose tolerance exceeds the face's.
    IwTA<IwEdge*> wideEdges;
    std::uint32_t status = 1001;
};
