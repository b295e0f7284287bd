/*
 * Maps PRC type codes to readers and reads one entity by its code. A table pairs each code the
 * factory handles with a function that creates the object, hands it to the read context and runs
 * its read; a second table gives the published names used in messages. ReadPrcEntityByType is the
 * full dispatch: it tries the factory table, then the geometry codes, then a schema description
 * carried by the stream, and fails when none applies. Both tables are searched by bisection, so
 * both must stay sorted by code.
 */
#include "streaming/RkPrcEntityFactory.h"

#include <algorithm>
#include <iterator>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkSet.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkFileStructure.h"
#include "visual/RkFilter.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "geometry/references/RkStepEntityReference.h"
#include "model/RkView.h"
#include "base/RkReferenceOnTopoItem.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcReferences.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "topology/RkBody.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"
#include "visual/RkCamera.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/RkLight.h"
#include "visual/RkLights.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkPicture.h"
#include "visual/RkSceneDisplayParameters.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinition.h"

namespace {

using RowRead = std::uint32_t (*)(RkDeserialization& stream);

// One code and the function that reads its entity after the code itself has been consumed. The
// function answers 0 on failure.
struct Row {
    std::uint32_t type;
    RowRead read;
};

// The object is handed to the read context (or, without one, to a local
// holder) before it reads: whatever its read answers, it outlives every
// table its read may have registered it in.
template <class T>
T* Make(RkDeserialization& stream, RkgCountedPtr<RkgCountedObject>& local) {
    T* object = new T();
    if (object == nullptr) {
        stream.Fail(kRkgInputMemory);
        return nullptr;
    }
    // With a read context the object lives on in the context after the row's function returns.
    // Without one, the caller's `local` holds it and lets it go when ReadOwn or ReadBase ends.
    if (RkDeserializationContext* context = stream.GetReadContext()) {
        context->HoldFactoryEntity(object);
    } else {
        local = object;
    }
    return object;
}

// The class's own read.
template <class T>
std::uint32_t ReadOwn(RkDeserialization& stream) {
    // Declared here and not inside Make, so that the holder is still alive while ReadPRC runs on
    // the object.
    RkgCountedPtr<RkgCountedObject> local;
    T* object = Make<T>(stream, local);
    return object != nullptr ? object->ReadPRC(stream) : 0;
}

// Only the part of a base class.
template <class T, class Base>
std::uint32_t ReadBase(RkDeserialization& stream) {
    RkgCountedPtr<RkgCountedObject> local;
    T* object = Make<T>(stream, local);
    // The qualified call bypasses virtual dispatch, so the override of T does not run. Code 142,
    // for example, creates an RkFace but reads only the RkTopoItem part, while code 149 reads the
    // whole face through ReadOwn.
    return object != nullptr ? object->Base::ReadPRC(stream) : 0;
}

// An entity reference after its code: kind, then the place it names.
std::uint32_t ReadReference(RkDeserialization& stream) {
    // Receives the fields and is then dropped; the read serves to move the stream past the
    // reference. No object is created for this code.
    RkReferenceUniqueIdentifier scratch;
    if (stream.ReadUnsignedInteger(scratch.Type) == 0) {
        return palvex::detail::FailPrcRead(stream);
    }
    return palvex::detail::ReadEntityReferenceFields(stream, scratch);
}

// By code; each later class joins with its reader.
constexpr Row kRows[] = {
    {1, &ReadBase<RkLinePattern, RkPRCBase>},
    {2, &ReadBase<RkPoint, RkStep>},
    {3, &ReadBase<RkFileStructure, RkPRCBase>},
    {141, &ReadOwn<RkTopoContext>},
    {142, &ReadBase<RkFace, RkTopoItem>},
    {145, &ReadOwn<RkWireEdge>},
    {146, &ReadOwn<RkEdge>},
    {147, &ReadOwn<RkCoEdge>},
    {148, &ReadOwn<RkLoop>},
    {149, &ReadOwn<RkFace>},
    {150, &ReadOwn<RkShell>},
    {151, &ReadOwn<RkConnex>},
    {152, &ReadOwn<RkBody>},
    {153, &ReadOwn<RkSingleWireBody>},
    {154, &ReadOwn<RkBrepData>},
    {157, &ReadOwn<RkWireBody>},
    // The common part alone reads into a tessellation root that is dropped.
    {171, &ReadOwn<RkBaseTessData>},
    {172, &ReadOwn<Rk3DTessData>},
    {202, &ReadOwn<RkCartesianTransformation3d>},
    {203, &ReadOwn<RkStepEntityReference>},
    {204, &ReadOwn<RkMarkupLinkedItem>},
    {205, &ReadReference},
    {206, &ReadOwn<RkReferenceOnTopoItem>},
    {231, &ReadBase<RkCurve, RkRepresentationItem>},
    {232, &ReadOwn<RkBrepModel>},
    {233, &ReadOwn<RkCurve>},
    {236, &ReadOwn<RkPointSet>},
    {237, &ReadOwn<RkPolyBrepModel>},
    {239, &ReadOwn<RkSet>},
    {240, &ReadOwn<RkCoordinateSystem>},
    {301, &ReadOwn<RkModelFile>},
    {302, &ReadOwn<RkFileStructure>},
    {303, &ReadOwn<RkFileStructureGlobals>},
    {304, &ReadOwn<RkFileStructureTree>},
    {305, &ReadOwn<RkFileStructureTessellation>},
    {306, &ReadOwn<RkFileStructureGeometry>},
    {307, &ReadOwn<RkFileStructureExtraGeometry>},
    {310, &ReadOwn<RkProductOccurence>},
    {311, &ReadOwn<RkPartDefinition>},
    {320, &ReadOwn<RkFilter>},
    {501, &ReadOwn<RkView>},
    {502, &ReadOwn<RkMarkup>},
    {503, &ReadOwn<RkMarkupLeader>},
    {504, &ReadOwn<RkAnnotationItem>},
    {505, &ReadOwn<RkAnnotationSet>},
    {506, &ReadOwn<RkReferenceFrame>},
    {701, &ReadOwn<RkCategory1LineStyle>},
    {703, &ReadOwn<RkPicture>},
    {711, &ReadOwn<RkTextureApplication>},
    {712, &ReadOwn<RkTextureDefinition>},
    {721, &ReadOwn<RkLinePattern>},
    {731, &ReadOwn<RkLight>},
    {732, &ReadOwn<RkPointLight>},
    {733, &ReadOwn<RkDirectionalLight>},
    {734, &ReadOwn<RkSpotLight>},
    {741, &ReadOwn<RkSceneDisplayParameters>},
    {742, &ReadOwn<RkCamera>},
};

// The published codes and names, by code. Every code of the factory's rows
// is one of them (checked below), so a message can always name what the
// factory was reading.
struct PublishedName {
    // A code may have a name without having a reader: 173 is listed here but has no row in the
    // factory table.
    std::uint32_t type;
    const char* name;
};

// Must be strictly ascending by code, because PrcTypeName bisects it. The static assertion below
// refuses a table that is out of order.
constexpr PublishedName kPublished[] = {
    {1, "PRC_TYPE_ROOT_PRCBase"},
    {2, "PRC_TYPE_ROOT_PRCBaseWithGraphics"},
    {3, "PRC_TYPE_ROOT_FileStructureBase"},
    {11, "PRC_TYPE_CRV_Base"},
    {12, "PRC_TYPE_CRV_Blend02Boundary"},
    {13, "PRC_TYPE_CRV_NURBS"},
    {14, "PRC_TYPE_CRV_Circle"},
    {15, "PRC_TYPE_CRV_Composite"},
    {16, "PRC_TYPE_CRV_OnSurf"},
    {17, "PRC_TYPE_CRV_Ellipse"},
    {18, "PRC_TYPE_CRV_Equation"},
    {19, "PRC_TYPE_CRV_Helix"},
    {20, "PRC_TYPE_CRV_Hyperbola"},
    {21, "PRC_TYPE_CRV_Intersection"},
    {22, "PRC_TYPE_CRV_Line"},
    {23, "PRC_TYPE_CRV_Offset"},
    {24, "PRC_TYPE_CRV_Parabola"},
    {25, "PRC_TYPE_CRV_PolyLine"},
    {26, "PRC_TYPE_CRV_Transform"},
    {76, "PRC_TYPE_SURF_Base"},
    {77, "PRC_TYPE_SURF_Blend01"},
    {78, "PRC_TYPE_SURF_Blend02"},
    {79, "PRC_TYPE_SURF_Blend03"},
    {80, "PRC_TYPE_SURF_NURBS"},
    {81, "PRC_TYPE_SURF_Cone"},
    {82, "PRC_TYPE_SURF_Cylinder"},
    {83, "PRC_TYPE_SURF_Cylindrical"},
    {84, "PRC_TYPE_SURF_Offset"},
    {85, "PRC_TYPE_SURF_Pipe"},
    {86, "PRC_TYPE_SURF_Plane"},
    {87, "PRC_TYPE_SURF_Ruled"},
    {88, "PRC_TYPE_SURF_Sphere"},
    {89, "PRC_TYPE_SURF_Revolution"},
    {90, "PRC_TYPE_SURF_Extrusion"},
    {91, "PRC_TYPE_SURF_FromCurves"},
    {92, "PRC_TYPE_SURF_Torus"},
    {93, "PRC_TYPE_SURF_Transform"},
    {94, "PRC_TYPE_SURF_Blend04"},
    {141, "PRC_TYPE_TOPO_Context"},
    {142, "PRC_TYPE_TOPO_Item"},
    {143, "PRC_TYPE_TOPO_MultipleVertex"},
    {144, "PRC_TYPE_TOPO_UniqueVertex"},
    {145, "PRC_TYPE_TOPO_WireEdge"},
    {146, "PRC_TYPE_TOPO_Edge"},
    {147, "PRC_TYPE_TOPO_CoEdge"},
    {148, "PRC_TYPE_TOPO_Loop"},
    {149, "PRC_TYPE_TOPO_Face"},
    {150, "PRC_TYPE_TOPO_Shell"},
    {151, "PRC_TYPE_TOPO_Connex"},
    {152, "PRC_TYPE_TOPO_Body"},
    {153, "PRC_TYPE_TOPO_SingleWireBody"},
    {154, "PRC_TYPE_TOPO_BrepData"},
    {155, "PRC_TYPE_TOPO_SingleWireBodyCompress"},
    {156, "PRC_TYPE_TOPO_BrepDataCompress"},
    {157, "PRC_TYPE_TOPO_WireBody"},
    {171, "PRC_TYPE_TESS_Base"},
    {172, "PRC_TYPE_TESS_3D"},
    {173, "PRC_TYPE_TESS_3D_Compressed"},
    {174, "PRC_TYPE_TESS_Face"},
    {175, "PRC_TYPE_TESS_3D_Wire"},
    {176, "PRC_TYPE_TESS_Markup"},
    {201, "PRC_TYPE_MISC_Attribute"},
    {202, "PRC_TYPE_MISC_CartesianTransformation"},
    {203, "PRC_TYPE_MISC_EntityReference"},
    {204, "PRC_TYPE_MISC_MarkupLinkedItem"},
    {205, "PRC_TYPE_MISC_ReferenceOnPRCBase"},
    {206, "PRC_TYPE_MISC_ReferenceOnTopology"},
    {207, "PRC_TYPE_MISC_GeneralTransformation"},
    {231, "PRC_TYPE_RI_RepresentationItem"},
    {232, "PRC_TYPE_RI_BrepModel"},
    {233, "PRC_TYPE_RI_Curve"},
    {234, "PRC_TYPE_RI_Direction"},
    {235, "PRC_TYPE_RI_Plane"},
    {236, "PRC_TYPE_RI_PointSet"},
    {237, "PRC_TYPE_RI_PolyBrepModel"},
    {238, "PRC_TYPE_RI_PolyWire"},
    {239, "PRC_TYPE_RI_Set"},
    {240, "PRC_TYPE_RI_CoordinateSystem"},
    {301, "PRC_TYPE_ASM_ModelFile"},
    {302, "PRC_TYPE_ASM_FileStructure"},
    {303, "PRC_TYPE_ASM_FileStructureGlobals"},
    {304, "PRC_TYPE_ASM_FileStructureTree"},
    {305, "PRC_TYPE_ASM_FileStructureTessellation"},
    {306, "PRC_TYPE_ASM_FileStructureGeometry"},
    {307, "PRC_TYPE_ASM_FileStructureExtraGeometry"},
    {310, "PRC_TYPE_ASM_ProductOccurence"},
    {311, "PRC_TYPE_ASM_PartDefinition"},
    {320, "PRC_TYPE_ASM_Filter"},
    {501, "PRC_TYPE_MKP_View"},
    {502, "PRC_TYPE_MKP_Markup"},
    {503, "PRC_TYPE_MKP_Leader"},
    {504, "PRC_TYPE_MKP_AnnotationItem"},
    {505, "PRC_TYPE_MKP_AnnotationSet"},
    {506, "PRC_TYPE_MKP_AnnotationReference"},
    {701, "PRC_TYPE_GRAPH_Style"},
    {702, "PRC_TYPE_GRAPH_Material"},
    {703, "PRC_TYPE_GRAPH_Picture"},
    {711, "PRC_TYPE_GRAPH_TextureApplication"},
    {712, "PRC_TYPE_GRAPH_TextureDefinition"},
    {713, "PRC_TYPE_GRAPH_TextureTransformation"},
    {721, "PRC_TYPE_GRAPH_LinePattern"},
    {722, "PRC_TYPE_GRAPH_FillPattern"},
    {723, "PRC_TYPE_GRAPH_DottingPattern"},
    {724, "PRC_TYPE_GRAPH_HatchingPattern"},
    {725, "PRC_TYPE_GRAPH_SolidPattern"},
    {726, "PRC_TYPE_GRAPH_VPicturePattern"},
    {731, "PRC_TYPE_GRAPH_AmbientLight"},
    {732, "PRC_TYPE_GRAPH_PointLight"},
    {733, "PRC_TYPE_GRAPH_DirectionalLight"},
    {734, "PRC_TYPE_GRAPH_SpotLight"},
    {741, "PRC_TYPE_GRAPH_SceneDisplayParameters"},
    {742, "PRC_TYPE_GRAPH_Camera"},
    {901, "PRC_TYPE_MATH_FCT_1D"},
    {902, "PRC_TYPE_MATH_FCT_1D_Polynom"},
    {903, "PRC_TYPE_MATH_FCT_1D_Trigonometric"},
    {904, "PRC_TYPE_MATH_FCT_1D_Fraction"},
    {905, "PRC_TYPE_MATH_FCT_1D_ArctanCos"},
    {906, "PRC_TYPE_MATH_FCT_1D_Combination"},
    {910, "PRC_TYPE_MATH_FCT_3D"},
    {911, "PRC_TYPE_MATH_FCT_3D_Linear"},
    {912, "PRC_TYPE_MATH_FCT_3D_NonLinear"},
};

// Searches linearly and so does not depend on the order of the names, which lets RowsArePublished
// look up the rows before it has checked that order. Null when the code has no name.
constexpr const char* FindPublished(std::uint32_t type) {
    for (const PublishedName& entry : kPublished) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return nullptr;
}

// Evaluated at compile time. Adding a row for a code without a published name stops the build, as
// does a misplaced name.
constexpr bool RowsArePublished() {
    for (const Row& row : kRows) {
        if (FindPublished(row.type) == nullptr) {
            return false;
        }
    }
    // Compares each entry with the one before it, starting at the second. The test is for greater
    // or equal, so a code entered twice is refused along with a wrong order.
    for (std::size_t i = 1; i < std::size(kPublished); ++i) {
        if (kPublished[i - 1].type >= kPublished[i].type) {
            return false;
        }
    }
    return true;
}
static_assert(RowsArePublished(), "every factory code has a published name, the names sorted by code");

// Needs kRows in ascending order. The compile-time check covers the order of the names, not that
// of the rows, so a new row has to be put in its place by hand.
const Row* FindRow(std::uint32_t type) {
    const Row* found = std::lower_bound(std::begin(kRows), std::end(kRows), type,
                                        [](const Row& row, std::uint32_t key) { return row.type < key; });
    // The bisection gives the first row whose code is not below the wanted one, which need not be
    // equal: 143 lands on the row of 145 and must answer null. For 800 it gives the end, so the
    // end test has to come before the row is looked at.
    return found != std::end(kRows) && found->type == type ? found : nullptr;
}

}  // namespace

// True only for codes with a row. Geometry codes such as 13 answer false although
// ReadPrcEntityByType can read them.
bool IsFactoryPrcType(std::uint32_t type) { return FindRow(type) != nullptr; }

// Null for a code without a name, so a caller must test the result before using it as text. Code
// 4, for example, lands on the entry of 11, fails the equality test and gives null.
const char* PrcTypeName(std::uint32_t type) {
    const PublishedName* found =
        std::lower_bound(std::begin(kPublished), std::end(kPublished), type,
                         [](const PublishedName& entry, std::uint32_t key) { return entry.type < key; });
    return found != std::end(kPublished) && found->type == type ? found->name : nullptr;
}

namespace palvex::detail {

// The name is put in only when there is one: 702 gives "entity type 702 (PRC_TYPE_GRAPH_Material)
// is not read by this version", and 4 gives "entity type 4 is not read by this version".
std::string NotReadYetText(std::uint32_t type) {
    std::string text = "entity type " + std::to_string(type);
    if (const char* name = PrcTypeName(type)) {
        text += std::string(" (") + name + ")";
    }
    return text + " is not read by this version";
}

// The codes ReadPrcEntityByType passes to DeserializeByPrcType. Both ranges include their ends, so
// 94 belongs and 95 does not. Code 0 belongs too, although it has no published name. None of these
// codes has a factory row; a row added for one would take precedence, since the factory is asked
// first.
bool IsGeometryPrcType(std::uint32_t type) {
    return type == 0 || (type >= 11 && type <= 26) || (type >= 76 && type <= 94) || type == 155 || type == 156 ||
           type == 173;
}

// Skipping is a full read whose result is not handed back. Objects made by the factory on the way
// are still held by the read context, and a failure is reported as in any other read.
std::int32_t SkipPrcEntity(RkDeserialization& stream, std::uint32_t type) {
    SchemaExecutorState state(stream);
    std::uint64_t value = 0;
    return ReadPrcEntityByType(state, type, &value);
}

}  // namespace palvex::detail

// Two answers together tell the outcome. 1 with `handled` 1 means the entity was read; 1 with
// `handled` 0 means there is no row and nothing was consumed, so the caller may try another
// reader; 0 means the read failed.
std::int32_t MakePrcEntityByType(RkDeserialization& stream, std::uint32_t type, std::uint8_t& handled) {
    handled = 0;
    const Row* row = FindRow(type);
    if (row == nullptr) {
        return 1;
    }
    // Lives until the function returns and so spans the entity's whole read. It is created only
    // once a row is found.
    const palvex::detail::ReadPlaceScope entity(stream, RkReadSection::kNone, type);
    if (row->read(stream) == 0) {
        stream.Fail(kRkgInputDamaged);
        return static_cast<std::int32_t>(PALVEX_TRACE_READ());
    }
    // Set only after the read succeeded, so `handled` stays 0 on failure.
    handled = 1;
    return 1;
}

// `value` may be null. Otherwise only its lowest byte is changed and the upper bytes are kept.
std::int32_t ReadPrcEntityByType(SchemaExecutorState& state, std::uint32_t type, std::uint64_t* value) {
    RkDeserialization& stream = *state.Deserialization;
    // The byte is cleared before anything is read, so it is 0 after a failure and also after a
    // factory or schema read. A value of 0x12FF becomes 0x1200 here, and a geometry read that
    // reports 1 makes it 0x1201.
    if (value != nullptr) {
        *value &= ~std::uint64_t{0xFF};
    }
    std::uint8_t handled = 0;
    // Must be the first attempt, and a 0 must end the call: the failed reader may already have
    // consumed part of the entity, so no other reader could start at the right place.
    if (MakePrcEntityByType(stream, type, handled) == 0) {
        return static_cast<std::int32_t>(PALVEX_TRACE_READ());
    }
    if (handled != 0) {
        return 1;
    }
    // Reached only when no row exists, with the stream still just after the type code.
    if (palvex::detail::IsGeometryPrcType(type)) {
        std::uint8_t read = 0;
        if (stream.DeserializeByPrcType(type, &read) == 0) {
            stream.Fail(kRkgInputDamaged);
            return static_cast<std::int32_t>(PALVEX_TRACE_READ());
        }
        if (value != nullptr) {
            *value = (*value & ~std::uint64_t{0xFF}) | read;
        }
        return 1;
    }
    // A newer writer's entity: its description starts with its father type's content.
    const RkDeserializationContext* context = stream.GetReadContext();
    // Reads the entity purely by its description; this function makes no object for it. Without a
    // read context there is no registry to ask, so the code falls through to the failure below.
    if (context != nullptr && context->SchemaRegistry().HasSchema(type)) {
        return stream.ReadSchemaForType(type) != 0 ? 1 : static_cast<std::int32_t>(PALVEX_TRACE_READ());
    }
    // With neither a reader nor a description, nothing here can find where the entity ends, so
    // reading on is not possible and the stream is marked damaged.
    stream.Fail(kRkgInputDamaged);
    PALVEX_TRACE_READ();
    return static_cast<std::int32_t>(PALVEX_TRACE_READ());
}

