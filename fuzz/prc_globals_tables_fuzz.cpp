// The tables of a file structure's globals section over arbitrary plain bits:
// the first byte picks the table (low four bits: 0 topology item tables, 1 and
// 2 the markup globals of both layouts, 3 dimension parts, 4 font families, 5
// and 6 feature module blocks of a feature and of an enumerated atom, 7 a
// drawing entity by type id, 8 and 9 the legacy globals tables in full and
// partial, read into a session of their own)
// and the stream version (high four bits); the rest is read.
// Every read answers 1 with the input fine, or 0 with a status set.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"
#include "geometry/features/RkFeature.h"
#include "legacy/RkFeatureFunctionsHandler.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/drawings/CreateDrawingEntity.h"
#include "streaming/DimensionPartTables.h"
#include "visual/drawing/RkDrwEntity.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/TopoContextTables.h"
#include "serialization/graphics/RkLegacyGlobalsTables.h"
#include "session/RkStepSession.h"

namespace {

constexpr std::uint32_t kVersions[] = {3279, 5000, 5272, 6000, 6299};

// Dimension parts read whole write at the same version to a section that
// reads again with the same counts.
void CheckDimensionPartsRewrite(const DimensionPartTables& parts, std::uint32_t version) {
    RkSerializationWriteContext writeContext(version);
    const std::vector<std::uint8_t> bytes =
        palvex::test::SerializedBits(writeContext, [&](RkSerialization& s) { parts.Write(s); });
    RkDeserializationContext again(version);
    RkDeserialization reread(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    reread.SetReadContext(&again);
    DimensionPartTables& back = again.DimensionParts();
    PALVEX_FUZZ_CHECK(back.Read(reread) == 1);
    PALVEX_FUZZ_CHECK(back.ValueFormatTable.Count() == parts.ValueFormatTable.Count() &&
                      back.ToleranceFormatTable.Count() == parts.ToleranceFormatTable.Count() &&
                      back.LineSymbolTable.Count() == parts.LineSymbolTable.Count() &&
                      back.DimLineTable.Count() == parts.DimLineTable.Count() &&
                      back.ExtentionLineTable.Count() == parts.ExtentionLineTable.Count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t pick = data[0];
    RkDeserializationContext context(kVersions[(pick >> 4) % 5]);
    RkDeserialization stream(data + 1, static_cast<std::uint32_t>(size - 1), 1);
    stream.SetReadContext(&context);
    switch (pick & 0x0F) {
    case 1:
        palvex::fuzz::CheckAnswer(stream, context.MarkupGlobals().ReadV6300(stream));
        break;
    case 2:
        palvex::fuzz::CheckAnswer(stream, context.MarkupGlobals().ReadLegacy(stream));
        break;
    case 3: {
        const std::uint32_t answer = context.DimensionParts().Read(stream);
        palvex::fuzz::CheckAnswer(stream, answer);
        if (answer == 1) {
            CheckDimensionPartsRewrite(context.DimensionParts(), context.GetVersion());
        }
        break;
    }
    case 4:
        palvex::fuzz::CheckAnswer(stream, context.MarkupGlobals().ReadFontFamilies(stream));
        break;
    case 5:
    case 6: {
        // A module that cannot be loaded: its blocks are read and skipped.
        RkFeatureFunctionsHandler handler;
        RkgCountedPtr<RkFeature> feature((pick & 0x0F) == 5 ? new RkFeature : new RkFeatureAtomEnum);
        feature->FunctionsHandler = &handler;
        palvex::fuzz::CheckAnswer(stream, context.FeatureModules().ReadFeatureData(stream, *feature));
        PALVEX_FUZZ_CHECK(feature->ModuleData == 0);
        break;
    }
    case 7: {
        RkgCountedPtr<RkDrwEntity> entity;
        const std::uint32_t answer = CreateDrawingEntity(stream, entity);
        // A created entity's own read may still refuse; the type id decides.
        PALVEX_FUZZ_CHECK(answer == 0 || answer == 1);
        PALVEX_FUZZ_CHECK(answer == 0 || stream.GetStatus() == 0);
        break;
    }
    case 8:
    case 9: {
        StartSession(0, nullptr);
        {
            // Everything the read stored goes before the session does.
            RkDeserializationContext tables(context.GetVersion());
            stream.SetReadContext(&tables);
            palvex::fuzz::CheckAnswer(stream, ReadLegacyGlobalsTables(tables, stream, (pick & 0x0F) == 9));
            stream.SetReadContext(&context);
        }
        EndSession();
        break;
    }
    default: {
        const std::int32_t answer = ReadTopoItemTableList(context.TopoContexts(), stream);
        palvex::fuzz::CheckAnswer(stream, static_cast<std::uint32_t>(answer));
        PALVEX_FUZZ_CHECK(context.TopoContexts().GetCurrentTopoItemTable() == nullptr);
        break;
    }
    }
    return 0;
}
