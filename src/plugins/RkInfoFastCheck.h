#pragma once
// The record of one fast check: the file to check and the status the check
// leaves (kNotChecked until a check fills it).

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkInfoFastCheck {
public:
    static constexpr std::int32_t kNotChecked = -1001;

    explicit RkInfoFastCheck(const RkString& filePath = RkString()) : FilePath(filePath) {}

    RkString FilePath;
    std::int32_t Status = kNotChecked;
};
