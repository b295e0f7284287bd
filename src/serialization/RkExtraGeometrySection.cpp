// The extra-geometry section's content: per topological context the summary
// of its bodies and the graphics of its faces.

#include "base/RkGraphics.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "serialization/RkTopoContextRecord.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

std::uint32_t RkTopoContextRecord::ApplyGraphics() {
    if (FaceGraphics.size == 0 || GeometryRead == 0 || !Context) {
        return 1;
    }
    RkgArray<RkgCountedPtr<RkFace>> faces;
    Context->CollectTopoItems(faces, 0);
    if (faces.size != FaceGraphics.size) {
        return TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__));
    }
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace* face = faces.data[i].GetPointer();
        if (i >= FaceGraphicsFlags.size || FaceGraphicsFlags.data[i] == 0 || face == nullptr) {
            continue;
        }
        RkSpecificBaseData* record = face->GetSpecificBaseData();
        if (record == nullptr) {
            record = new RkSpecificBaseData();
            face->SetSpecificBaseData(record);
        }
        static_cast<RkGraphics&>(*record) = FaceGraphics.data[i];
    }
    FaceGraphicsFlags.Clear();
    FaceGraphics.Clear();
    return 1;
}
