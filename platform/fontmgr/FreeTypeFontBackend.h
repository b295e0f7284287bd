#pragma once
// The backend over fontconfig and FreeType. Their types stay in the source.

#include <memory>
#include <string>
#include <vector>

#include "fontmgr/FontBackend.h"
#include "fontmgr/RkFontMgr.h"

namespace rkfontmgr::detail {

// A backend over the files `data` names, or over the system's fonts when it
// names none. Files that do not register are appended to `rejected`, in order.
std::unique_ptr<FontBackend> CreateFreeTypeFontBackend(const RkFontMgrInitializationData& data,
                                                       std::vector<std::u16string>& rejected);

}  // namespace rkfontmgr::detail
