// The model tolerance as the B-rep services set it, on the data and on the
// model's cached toolkit B-rep together.

#include "geometry/RkBrepModel.h"
#include "iw/topology/IwBrep.h"
#include "topology/RkBrepData.h"

std::uint32_t RkBrepModel::SetTolerance(double tolerance) {
    RkBrepData* const data = GetBrepData();
    if (data == nullptr) {
        return 200;
    }
    const double scale = CurrentScale();
    const double value = scale != 0.0 ? tolerance / scale : tolerance;
    const std::int32_t status = data->SetTolerance(value);
    if (status == 0 && CachedIwBrep() != nullptr) {
        CachedIwBrep()->SetTolerance(value);
    }
    return static_cast<std::uint32_t>(status);
}
