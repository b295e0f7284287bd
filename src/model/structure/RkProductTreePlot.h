#pragma once
// A developer's drawing of a product tree as a text file of points and line
// segments, for looking at the shape of a read.

#include "base/RkString.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

// "P x y z" per node, "L x1 y1 z1 x2 y2 z2" per segment: son links spread by
// the leaves below each son, a prototype drawn 100 units deeper with a
// dashed link. An occurrence under several fathers (or listed twice) is
// drawn once, with a link from each further listing. The path is opened (as
// UTF-8) with "w"; when that fails nothing is drawn. Every call starts a
// fresh drawing. A loop, or a tree deeper than the walk bound, raises
// RkStrongAssertFailed (the file is closed).
PALVEX_API void PlotProductTree(const RkgCountedPtr<RkProductOccurence>* occurrence, const RkWChar* path);
