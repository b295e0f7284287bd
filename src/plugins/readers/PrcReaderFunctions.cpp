/*
 * Wires the PRC reader into a handler by storing function pointers, so later calls through its
 * slots reach the in-process functions.
 */
#include "plugins/readers/PrcReaderFunctions.h"

#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"
#include "model/options/RkInfoFastCheck.h"
#include "plugins/readers/RkReaderHandler.h"
#include "streaming/RkPrcFastCheck.h"

std::int32_t PrcLoadFunctions(RkReaderHandler* handler) {
    if (handler == nullptr) {
        return -2;
    }
    handler->FastCheck = &PrcReaderFastCheck;
    handler->SetPrintFunctions = &PrcSetPrintFunctions;
    handler->LoadFile = &PrcLoadFile;
    RkReaderData& data = handler->Data;
    // An empty name leaves the flag at 0, so a module named later is still loaded by the next
    // call; once set, the flag makes repeat calls skip the load.
    if (data.MessageModuleLoaded == 0 && !data.MessageModule.IsEmpty()) {
        LoadMessageDll(data.MessageModule.GetText());
        data.MessageModuleLoaded = 1;
    }
    return 0;
}

std::int32_t PrcSetPrintFunctions(const RkOutputFunctions* table) {
    SetOutputFunctions(table);
    return 0;
}

