#pragma once
// The first whole model that goes to a PRC file and back, and the save and
// load sequence a host runs for it, through the library's exported classes
// only. The model itself is the host's (tools/palvex/DemoModel.cpp).

#include <cstdint>
#include <cstdio>

#include "DemoModel.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/options/RkInfoLoadFile.h"
#include "rkgeom/stream/RkgInputSource.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "session/RkStepSession.h"
#include "support/TopologyBuilders.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/materials/RkMaterialGeneric.h"

namespace palvex::test {

// A part holding the solid's B-rep, with its shared vertices built, as its
// one B-rep model drawn with the session's line style `style`.
inline RkgCountedPtr<RkPartDefinition> SolidPart(const SolidFixture& solid, std::uint16_t style) {
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    solid.data->BuildVertices();
    RkBrepModel* model = nullptr;
    if (RkBrepModel::CreateFromBrepData(solid.data.GetPointer(), 0, model) == 0 && model != nullptr) {
        model->SetSpecificBaseData(new RkSpecificBaseData(0, RkString(), 0xFFFF, style));
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(model), false);
    }
    return part;
}

// A line style of the running session: of the colour, or of a generic
// material of that diffuse colour.
inline std::uint16_t SessionStyle(float red, float green, float blue, bool material) {
    RkStepSession& session = palvex::detail::RequireSession();
    const std::uint32_t colour = session.Colors().StoreColor(red, green, blue);
    RkCategory1LineStyle style;
    if (material) {
        RkgCountedPtr<RkMaterial> generic(new RkMaterialGeneric(colour, colour, colour, colour, 0.5f, 1, 1, 1, 1));
        style.SetLineMaterialIndex(session.Materials().StoreMaterial(generic, false, nullptr));
    } else {
        style.SetLineColorIndex(colour);
    }
    return session.LineStyles().FindOrAdd(style, nullptr);
}

inline RkgCountedPtr<RkProductOccurence> NamedOccurrence(const char16_t* name) {
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    occurrence->SetName(RkString(name));
    return occurrence;
}

// "Cube and cylinder", the host's demonstration model (tools/palvex), built
// by the host's own source; a failed step fails the test.
inline RkgCountedPtr<RkModelFile> BuildCubeAndCylinder() {
    RkgCountedPtr<RkModelFile> model = palvex::host::BuildCubeAndCylinder();
    EXPECT_FALSE(model.IsNull()) << "a step of the cube-and-cylinder build failed";
    return model.IsNull() ? RkgCountedPtr<RkModelFile>(new RkModelFile()) : model;
}

// The write option of compressed B-rep and its settings.
struct BrepCompression {
    double tolerance = 0.1;
    bool readBack = false;
};

// Saves `model` as PRC to `path` with the host's output table (progress
// callbacks and cancel flag) when given, B-reps compressed when asked. The
// output status: 0 written.
inline std::uint32_t SavePrc(RkModelFile& model, const char* path, RkOutputFunctions* observer = nullptr,
                             const BrepCompression* compression = nullptr) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return kRkgOutputCorrupted;
    }
    std::uint32_t status = 0;
    {
        RkSerializationWriteContext context(RkSerializationWriteContext::kDefaultVersion);
        RkgFileOutputSink sink(file);
        RkgOutputBuffer output(&sink, 0, 1);
        RkSerialization stream;
        stream.SetOutput(&output);
        if (observer != nullptr) {
            stream.SetPrintFunctions(observer);
        }
        if (compression != nullptr) {
            context.FileInfo().SetBrepCompressed(true);
            stream.XKSerialization().SetTolerance(compression->tolerance);
            stream.XKSerialization().SetReadBack(compression->readBack ? 1 : 0);
        }
        AttachSerializationContext(stream, &context, &model, nullptr);
        model.PrepareWritePRC(context);
        model.WritePRC(stream);
        if (compression != nullptr && compression->readBack) {
            stream.XKSerialization().StoreReadBackCopies();
        }
        status = stream.GetStatus();
        stream.SetOutput(nullptr);
        if (!output.Flush() && status == 0) {
            status = kRkgOutputCorrupted;
        }
    }
    if (std::fclose(file) != 0 && status == 0) {
        status = kRkgOutputCorrupted;
    }
    return status;
}

struct LoadResult {
    std::uint32_t result = 0;
    std::uint32_t status = 0;
};

// Reads the PRC file at `path` into `model`; bit arrays are kept only when
// asked (else the library's own extensions are read). With a load record the
// read's failure is reported through the output table.
inline LoadResult LoadPrc(const char* path, RkModelFile& model, bool keepBitArrays = false,
                          RkOutputFunctions* observer = nullptr, RkInfoLoadFile* record = nullptr) {
    LoadResult out;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        out.status = kRkgInputDamaged;
        return out;
    }
    {
        RkDeserializationContext context;
        context.UserDataOpaque = keepBitArrays ? 1 : 0;
        RkgFileInputSource source(file);
        RkDeserialization stream(&source);
        stream.SetReadContext(&context);
        if (observer != nullptr) {
            stream.SetOutputCallbacks(observer);
        }
        stream.GetStatusRecordSlot()->Record = record;
        out.result = model.ReadPRC(stream);
        out.status = stream.GetStatus();
    }
    std::fclose(file);
    return out;
}

}  // namespace palvex::test
