/*
 * Destroying the settings removes the swap folder, which rmdir does only when empty.
 */
#include "topology/SwapSettings.h"

#include <unistd.h>

#include <memory>

SwapSettings::~SwapSettings() {
    if (folder.IsEmpty()) {
        return;
    }
    const std::unique_ptr<char[]> path(folder.ToNewUtf8());
    if (path != nullptr) {
        ::rmdir(path.get());
    }
}
