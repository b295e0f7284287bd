// The model tolerance as the B-rep services set it. The toolkit's cached
// B-rep of the model, which would take the same value, is not kept yet.

#include "geometry/RkBrepModel.h"
#include "topology/RkBrepData.h"

std::uint32_t RkBrepModel::SetTolerance(double tolerance) {
    RkBrepData* const data = GetBrepData();
    if (data == nullptr) {
        return 200;
    }
    const double scale = CurrentScale();
    return static_cast<std::uint32_t>(data->SetTolerance(scale != 0.0 ? tolerance / scale : tolerance));
}
