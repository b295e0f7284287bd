#pragma once
// Message texts by key ("SECTION:number"), from a loaded message module or
// from scrambled message files found through KOPAMSGS (folder) and KOPALNG
// (language). Every failure answers the caller's default text.
//
// The tables are process-wide and unguarded: one thread looks texts up.

#include <cstdint>
#include <cstdio>

#include "rkgeom/core/RkgDefs.h"

// The entry a message module exports: a result of at least 1 means `buffer`
// (of `size` units) holds the text.
using KopaOrGetTxtFunction = std::int32_t (*)(const char16_t* key, const char16_t* defaultText, char16_t* buffer,
                                              std::int32_t size);

// The text for `key`, or `defaultText` itself. A found text lives in one of
// twenty rotating buffers of 512 units: copy it to keep it past twenty more
// lookups.
PALVEX_API const RkWChar* GetMsgText(const RkWChar* key, const RkWChar* defaultText);

// GetMsgText for a text used as a printf format: the catalogue text only when
// its argument-taking items (conversions with their size prefixes, each "*")
// equal the default's in order, else the default. Every format looked up goes
// through here, since a catalogue comes from outside the library.
PALVEX_API const RkWChar* GetMsgFormat(const RkWChar* key, const RkWChar* defaultFormat);
// Whether `candidate` takes the same arguments as `reference` ("%%" aside).
PALVEX_API bool FormatArgumentsMatch(const RkWChar* candidate, const RkWChar* reference);

// Loads the message module at `path` (the previous one is unloaded first);
// 1 when a module is loaded afterwards. Failures are told on stderr.
PALVEX_API std::int32_t LoadMessageDll(const RkWChar* path);
PALVEX_API void UnloadMessageDll();

// Forgets every registered section and closes their decoded streams.
PALVEX_API void FreeMessageFiles();
// Registers `section` with the decoded body of the file at `path` (none for a
// null path); its index, -1 on failure.
PALVEX_API std::int32_t OpenMessageFile(const RkWChar* section, const RkWChar* path, const RkWChar* language);
// Checks the header block of `file` and writes the decoded body to `stream`;
// 0 on success, -1 on failure.
PALVEX_API std::int32_t DecodeMessageFile(std::FILE* file, std::FILE* stream, const RkWChar* section,
                                          const RkWChar* language);

// PrintText under its output-table name (base/RkPrint.h).
PALVEX_API int PrintMessageCallback(const RkWChar* format, ...);
