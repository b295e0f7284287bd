#pragma once
// Reading one file into a caller's model file through a reader of the
// registry: the reader is chosen by type id, or by extension and then every
// reader's fast check; its module fills a temporary model file whose results
// move into the caller's; the caller's log goes to the reader and back; the
// calling reader is loaded again at the end.
//
// The PRC reader is the library's own. Inside a session (StartSession), a
// PRC file reads with no load callback set, and the caller's model file then
// lists the file's root product occurrences:
//
//     RkReadParameters parameters;
//     RkgCountedPtr<RkModelFile> model(new RkModelFile());
//     RkReadLogManager log;
//     RkFileStructureList structures;
//     std::uint32_t readerType = 0, status = 0;
//     const std::int32_t code = ReadFileWithReader(parameters, nullptr, *model, log, 0, RkString(path), nullptr,
//                                                  0, false, structures, readerType, status, true, true);
//     if (code == 0 && status == 1) {
//         // model->ProductOccurences(): the roots; readerType: 24
//     } else {
//         // code, log.LoadStatus and log.Failure say why
//     }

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

// Reads `filePath` into `modelFile`.
//
// Answers:
//   0      a reader was chosen and asked to read; `status` says whether it read.
//   -1002  the file cannot be opened for reading (no such file, a directory,
//          no read permission). Checked first: no reader is chosen or asked
//          (only the calling reader is loaded again, as at every return).
//   -1003  no reader takes the file (no fast check accepts it, or the reader
//          of `readerType` cannot be loaded), or the caller's own reader is
//          chosen and `allowSameReader` is false.
// `status`: 1 for a read done; 2 for none (any nonzero answer, a failed
// read, or a caller's ResultMode of -2).
//
// Reader choice: with a caller context the reader is `readerType`'s;
// otherwise FindReaderForFile's (the PRC reader, type 24, always takes part;
// module readers only with the load callback set). A completed read sets
// `readerType` to the type that read.
//
// Results, once the reader's load succeeded (status 1, or 2 for a
// ResultMode of -2): `fileStructures` receives the file structures holding
// the read's roots; with `appendFileStructures` and no `target` the read's
// file structures are appended to `modelFile.FileStructures()` and, for
// status 1, its root product occurrences to `modelFile.ProductOccurences()`
// in the reader's order (a root the model lists already is not added
// again). A read nested in a reader's load (`callerReaderType` not 0) gets
// no roots added: that reader places them itself. With a `target` the read
// goes below the target occurrence and nothing is appended. `takeModelInformation` takes the file's model name,
// product information and preset file structure. A failed load leaves
// `fileStructures` empty and `modelFile` as it was; a nonzero answer leaves
// both untouched.
//
// Why a read failed is in `log` (its other contents stay the caller's or
// the reader's): `log.LoadStatus` is -1002 or -1003 when answered so by the
// checks above, -1001 when the chosen reader could not be loaded or is the
// caller's own, else the reader's load code (0 for a read done, e.g. -1003
// not its format, -1006 damaged, -1007 version too new). `log.Failure` says
// where and why the read stopped: What kCannotOpen for -1002, its Reason
// "cannot open PATH: REASON" naming the file; kDamaged or kNotReadYet with
// section, entity and bit as the reader found them; kNoFailure otherwise
// (-1003 included). ReadFailureText gives it as one line.
PALVEX_API std::int32_t ReadFileWithReader(const RkReadParameters& callerParameters, const RkReadTarget* target,
                                           RkModelFile& modelFile, RkReadLogManager& log,
                                           std::uint32_t callerReaderType, const RkString& filePath,
                                           void* callerContext, std::uint32_t callerValue, bool allowSameReader,
                                           RkFileStructureList& fileStructures, std::uint32_t& readerType,
                                           std::uint32_t& status, bool appendFileStructures,
                                           bool takeModelInformation);

// 0 with the chosen reader's name, or -1. Readers whose extension matches are
// asked first, then every reader in registration order. The in-process PRC
// reader (type 24) is always loaded (its slots filled) before it is asked; a
// module reader is loaded before it is asked only with the load callback
// set, and otherwise answers through the slots it has (the default fast
// check says -1 until its module was loaded).
PALVEX_API std::int32_t FindReaderForFile(const RkString& filePath, RkString& readerName);

// Whether the path's extension is one of the named reader's (exact case).
PALVEX_API bool ReaderMatchesFileExtension(const RkString& filePath, const RkString& readerName);

// Lets the handler's LoadFile fill a temporary model file and moves its
// results over; 1, or 2 for a failed load or a ResultMode of -2. For 1 with
// `appendFileStructures`, no read target and no caller reader (the record's
// parameters' CallerReaderType 0), the read's roots are added to
// `modelFile`'s product occurrences (once each), as its file structures are.
PALVEX_API std::uint32_t CallReaderLoad(RkReaderHandler& handler, RkInfoLoadFile& record, RkModelFile& modelFile,
                                        RkFileStructureList& fileStructures, std::uint32_t& readerType,
                                        bool appendFileStructures, bool takeModelInformation);

// The message text of a read status code; "" for a code without one.
PALVEX_API const RkWChar* GetReadStatusMessage(std::int32_t code);
