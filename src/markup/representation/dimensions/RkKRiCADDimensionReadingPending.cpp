// Pending: the two reading slots of the dimension representation land with
// the dimension layouts, whose change deletes this file. Until then no markup
// is read into a dimension: the reading answers -1, so the request answers
// as for a markup without representation.

#include "markup/representation/dimensions/RkKRiCADDimension.h"

std::int32_t RkKRiCADDimension::BuildFromMarkup(const RkgCountedPtr<RkMarkup>&, RkMarkupTessParam&, double&) {
    return -1;
}

std::int32_t RkKRiCADDimension::BuildLayoutFromDatum(const RkgCountedPtr<RkMarkup>&, RkMarkupTessParam&,
                                                     std::uint32_t) {
    return -1;
}
