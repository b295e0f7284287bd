/*
 * Answers -1 to every call and leaves all its arguments as they were.
 */
#include "triangulation/face/TessellateFaceByStripes.h"

std::int32_t TessellateFaceByStripes(RkFace&, RkTopoContext&, RkShell&, std::uint32_t, std::uint32_t, RkPoolOfPoints&,
                                     RkGraphicParameters&, bool, RkArrayOfTessData&, RkBrepData&) {
    return -1;
}
