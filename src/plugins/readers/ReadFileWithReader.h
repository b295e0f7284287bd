#pragma once
// Reading one file into a caller's model file through a reader of the
// registry: the reader is chosen by type id, or by extension and then every
// reader's fast check; its module fills a temporary model file whose results
// move into the caller's; the caller's log goes to the reader and back; the
// calling reader is loaded again at the end.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkFileStructure;
class RkInfoLoadFile;
class RkModelFile;
class RkReadLogManager;
class RkReadParameters;
class RkReaderHandler;
struct RkReadTarget;

using RkFileStructureList = RkgArray<RkgCountedPtr<RkFileStructure>>;

// The read status codes.
enum ReadStatusCode : std::int32_t {
    kReadOk = 0,
    kReadNotInitialised = -1001,
    kReadSystemError = -1002,
    kReadWrongType = -1003,
    kReadNoMemory = -1004,
    kReadBadContent = -1006,
    kReadVersionNotSupported = -1007,
};

// 0, or -1003 when no reader is found or can be loaded, or the caller's own
// reader is chosen and not allowed. `status` is 1 for a read done, 2 for none
// (or a failed read, or a caller's ResultMode of -2). With a caller context
// the reader is `readerType`'s; a completed read sets `readerType` to the
// type that read. `fileStructures` receives the file structures holding the
// read's roots.
PALVEX_API std::int32_t ReadFileWithReader(const RkReadParameters& callerParameters, const RkReadTarget* target,
                                           RkModelFile& modelFile, RkReadLogManager& log,
                                           std::uint32_t callerReaderType, const RkString& filePath,
                                           void* callerContext, std::uint32_t callerValue, bool allowSameReader,
                                           RkFileStructureList& fileStructures, std::uint32_t& readerType,
                                           std::uint32_t& status, bool appendFileStructures,
                                           bool takeModelInformation);

// 0 with the chosen reader's name, or -1. Readers whose extension matches are
// asked first, then every reader in registration order; with the load
// callback set each is loaded before it is asked.
PALVEX_API std::int32_t FindReaderForFile(const RkString& filePath, RkString& readerName);

// Whether the path's extension is one of the named reader's (exact case).
PALVEX_API bool ReaderMatchesFileExtension(const RkString& filePath, const RkString& readerName);

// Lets the handler's LoadFile fill a temporary model file and moves its
// results over; 1, or 2 for a failed load or a ResultMode of -2.
PALVEX_API std::uint32_t CallReaderLoad(RkReaderHandler& handler, RkInfoLoadFile& record, RkModelFile& modelFile,
                                        RkFileStructureList& fileStructures, std::uint32_t& readerType,
                                        bool appendFileStructures, bool takeModelInformation);

// The message text of a read status code; "" for a code without one.
PALVEX_API const RkWChar* GetReadStatusMessage(std::int32_t code);
