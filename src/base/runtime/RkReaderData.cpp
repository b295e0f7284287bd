/*
 * Fills the registration record from shared texts and a reader type; SetMessageModule later
 * replaces the message path and leaves MessageModuleLoaded as it is.
 */
#include "base/runtime/RkReaderData.h"

RkReaderData::RkReaderData() = default;

RkReaderData::RkReaderData(const RkString& name, const RkString& moduleFile, const RkString& messageModule,
                           std::uint32_t readerType)
    : Name(name), ModuleFile(moduleFile), MessageModule(messageModule), ReaderType(readerType) {}

RkReaderData::~RkReaderData() = default;

void RkReaderData::SetMessageModule(const RkString& path) { MessageModule = path; }
