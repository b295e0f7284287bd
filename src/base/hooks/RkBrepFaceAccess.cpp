/*
 * Stores the face lookup in its InstalledHook slot; faceAt is null until a table is installed.
 */
#include "base/hooks/RkBrepFaceAccess.h"

#include "base/hooks/RkInstalledHook.h"

namespace palvex::detail {

void InstallBrepFaceAccess(const BrepFaceAccess& access) noexcept { InstalledHook<BrepFaceAccess>() = access; }

const BrepFaceAccess& BrepFaces() noexcept { return InstalledHook<BrepFaceAccess>(); }

}  // namespace palvex::detail
