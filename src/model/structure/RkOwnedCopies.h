#pragma once
// Owners of product information and placements copy them by their virtual
// clone, so a held object keeps the source's exact class.

#include "geometry/RkTransformation3d.h"
#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgOwnedPtr.h"

template <>
struct RkgOwnedCopy<RkProductInformation> {
    static RkProductInformation* Copy(const RkProductInformation& source) { return source.Clone(); }
};

template <>
struct RkgOwnedCopy<RkTransformation3d> {
    static RkTransformation3d* Copy(const RkTransformation3d& source) { return source.Clone(); }
};
