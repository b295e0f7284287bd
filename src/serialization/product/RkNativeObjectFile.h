#pragma once
// Saving one object that has a native record into a file of its own.

#include <cstdint>

#include "base/RkString.h"
#include "base/output/RkOutputFunctions.h"
#include "rkgeom/core/RkgDefs.h"

class RkSerializationWriteContext;
class RkStep;

// What a caller prepares for WriteObjectToNativeFile.
struct PALVEX_API RkNativeSaveRecord {
    // UTF-16 path of the file to write; its folder must exist.
    RkString FilePath;
    // When set, its fourteen slots replace the process-wide output table
    // for good (copied: the table need not outlive the call).
    const RkOutputFunctions* OutputFunctions = nullptr;
    // The context to write with; it outlives the call and keeps the
    // version defaults the call gives it.
    RkSerializationWriteContext* WriteContext = nullptr;
    // The compressed B-rep writers' tolerance and their two factors.
    double BrepCompressionTolerance = 0.1;
    double FirstXKFactor = 1.0;
    double SecondXKFactor = 1.0;
};

// Writes `object` with its native Serialize into the record's file: 0, or
// -2099 without a record, a write context or an object and for a corrupted
// output (status 1 or any unlisted one), -2004 when memory ran out (status
// 2), -2002 when the file cannot be made, written, flushed, closed or put in
// place (status 3 among them). The context's version fields that are 0 get
// the library's defaults first (version and fourth field GetPRCVersion,
// readable-from 7094, second version GetPRCSecondVersion); below 6300 the
// object is written in the old form. The object goes to a new file created
// beside the path (mode 0600), which replaces the path only once everything
// is written and closed; any failure removes it, so the path keeps what it
// held before.
PALVEX_API std::int32_t WriteObjectToNativeFile(RkStep* object, RkNativeSaveRecord* record);
