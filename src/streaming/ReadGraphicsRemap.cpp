/*
 * Empties the remap tables listed here and resets the pattern count and read-table bits.
 */
#include "streaming/ReadGraphicsRemap.h"

void ReadGraphicsRemap::Clear() {
    Colors.Clear();
    LineStyles.Clear();
    Materials.Clear();
    Patterns.Clear();
    Pictures.Clear();
    Standards.Clear();
    LinePatternCount = 0;
    tablesRead = 0;
}
