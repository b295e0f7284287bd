#pragma once
// A U3D motion: named tracks of key frames. The library keeps, copies and
// hands out the values without reading them.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "visual/animation/RkBaseAnimation.h"

// One key frame: time, displacement, rotation (quaternion, scalar first)
// and scale.
struct PALVEX_API RkU3DKeyFrame {
    double time = 0.0;
    double displacement[3] = {0.0, 0.0, 0.0};
    double rotation[4] = {1.0, 0.0, 0.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};
};

// A named track; a copy shares the name and copies the key frames.
struct PALVEX_API RkU3DMotionTrack {
    RkString name;
    RkgArray<RkU3DKeyFrame> keyFrames;
};

class PALVEX_API RkU3DMotionResource : public RkAnimated {
public:
    RkU3DMotionResource() noexcept = default;
    // The tracks copied one by one.
    RkU3DMotionResource(const RkU3DMotionResource& other) = default;
    RkU3DMotionResource& operator=(const RkU3DMotionResource&) = delete;
    ~RkU3DMotionResource() override;

    // 1001831; also 1001804, 1001800, 1000044 and 1000040.
    RKG_KIND(RkAnimated);

    // A new deep copy, count 0.
    RkU3DMotionResource* Clone() const override;

    RkgArray<RkU3DMotionTrack>& Tracks() noexcept { return tracks; }
    const RkgArray<RkU3DMotionTrack>& Tracks() const noexcept { return tracks; }

private:
    RkgArray<RkU3DMotionTrack> tracks;
};
