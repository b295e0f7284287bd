#pragma once
// The serving side's copy of one geometry entry into bytes: the entry's
// item in the native format with the caller's compression settings, so that
// a B-rep item's data goes compressed. B-rep data of a B-rep model is read
// back from those bytes and replaces the server's, so that the server keeps
// exactly the geometry its clients decode.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkModelFileServer;

// Block layout: Integer index, Double value, the item's native record. The
// write goes through a memory serialization bound to the server's write
// context and object, at the requested tolerance and the two XK factors.
// When the item is B-rep data owned by a B-rep model, the record is read
// back into new data of the item's behaviour and context tolerance: on
// success the entry and the model hold the new data (face list rebuilt),
// the old data no owner. When the read-back fails, the block is written
// again through a geometry serialization in the same layout, and the server
// is left as it was.
//
// `out` receives a malloc block the caller frees with free (null when the
// allocation fails or nothing was written); the answer is its byte count.
// An index outside the server's entries raises RkStrongAssertFailed, before
// anything is written.
PALVEX_API std::uint32_t CopyBySerialization(RkModelFileServer& server, std::int32_t index, double tolerance,
                                             double secondFactor, double firstFactor, double value,
                                             std::uint8_t*& out);
