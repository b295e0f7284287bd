#include "serialization/ReadGraphicsRemap.h"

void ReadGraphicsRemap::Clear() {
    LineStyles.Clear();
    Materials.Clear();
    Patterns.Clear();
    Pictures.Clear();
    Standards.Clear();
}
