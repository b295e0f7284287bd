// The last preparation of a file structure's tables before they are written.

#include "streaming/RkSerializationWriteContext.h"

void PrepareWriteTables(RkSerializationWriteContext& context) {
    context.PrepareHatchingLineStyles();
    if (context.GetVersion() < RkSerializationFileInfo::kCurrentFormVersion) {
        context.SetRecordWrittenEntities(context.EntityTable().GetObjectCount() != 0);
    }
}

std::uint32_t FillWriteGraphicsTables(WriteGraphicsTables& tables, const RkUuid* fileStructureUuid) {
    return tables.Build(fileStructureUuid);
}
