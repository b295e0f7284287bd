/*
 * Turns a PRC type code, passed in as an argument, into a new object that reads its own content
 * from the stream. A table of codes and reader functions covers the listed classes; each entity
 * reader creates its object, has it held, and only then runs the class's full read or that of one
 * base class. ReadPrcEntityByType tries this table first, then the stream's geometry reader, then
 * a schema known to the read context, and fails the stream when none of them takes the code.
 */
#include "serialization/core/RkPrcEntityFactory.h"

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
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkPrcBaseContent.h"
#include "serialization/core/RkPrcReferences.h"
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

// One table entry. The reader answers nonzero once the content is read and 0 on failure; it
// doesn't return the object, which stays reachable through whatever held or registered it during
// the read.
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
    // Null can only come from a class whose operator new is declared non-throwing; the ordinary
    // one throws instead.
    if (object == nullptr) {
        stream.Fail(kRkgInputMemory);
        return nullptr;
    }
    if (RkDeserializationContext* context = stream.GetReadContext()) {
        context->HoldFactoryEntity(object);
    } else {
        // With no read context the caller's holder is the owner. It goes away when the reader
        // function returns, so the object then lives on only if its read gave a counted reference
        // to someone else.
        local = object;
    }
    return object;
}

// The class's own read.
template <class T>
std::uint32_t ReadOwn(RkDeserialization& stream) {
    RkgCountedPtr<RkgCountedObject> local;
    T* object = Make<T>(stream, local);
    return object != nullptr ? object->ReadPRC(stream) : 0;
}

// Only the part of a base class.
template <class T, class Base>
std::uint32_t ReadBase(RkDeserialization& stream) {
    RkgCountedPtr<RkgCountedObject> local;
    T* object = Make<T>(stream, local);
    // The qualified call bypasses virtual dispatch, so an override in T isn't run. Code 2, for
    // example, creates an RkPoint but reads just the RkStep part, and the rest of the point keeps
    // its constructed state.
    return object != nullptr ? object->Base::ReadPRC(stream) : 0;
}

// An entity reference after its code: kind, then the place it names.
std::uint32_t ReadReference(RkDeserialization& stream) {
    // The identifier is a local that is gone on return: the caller gets the advanced stream and
    // the result, not the reference.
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

// Binary search, so kRows must stay in ascending code order without duplicates; a misplaced row
// could make its own code or others impossible to find.
const Row* FindRow(std::uint32_t type) {
    const Row* found = std::lower_bound(std::begin(kRows), std::end(kRows), type,
                                        [](const Row& row, std::uint32_t key) { return row.type < key; });
    // lower_bound gives the first row not below the key, which may belong to another code: 155
    // lands on the row of 157, and the comparison turns that into null. A key above 742 lands on
    // the end, which must be tested before the row is dereferenced.
    return found != std::end(kRows) && found->type == type ? found : nullptr;
}

}  // namespace

// Speaks for the table alone: a geometry code such as 11 gives false here although
// ReadPrcEntityByType accepts it.
bool IsFactoryPrcType(std::uint32_t type) { return FindRow(type) != nullptr; }

namespace palvex::detail {

// None of these codes has a row in kRows, so trying the table first never takes a geometry code
// away from the stream's reader. Keep the two sets apart when adding rows: 155 and 156, for
// instance, sit in the gap between rows 154 and 157.
bool IsGeometryPrcType(std::uint32_t type) {
    return type == 0 || (type >= 11 && type <= 26) || (type >= 76 && type <= 94) || type == 155 || type == 156 ||
           type == 173;
}

// Skips by reading the entity in full, since its length isn't known beforehand here. The resulting
// value is dropped, but an object made through the table is still handed to the read context if
// there is one.
std::int32_t SkipPrcEntity(RkDeserialization& stream, std::uint32_t type) {
    SchemaExecutorState state(stream);
    std::uint64_t value = 0;
    return ReadPrcEntityByType(state, type, &value);
}

}  // namespace palvex::detail

// The answer alone doesn't tell whether anything was read: an unknown code gives 1 with `handled`
// 0 and reads nothing, so that the caller can try other readers. Only 1 with `handled` 1 means the
// entity was read.
std::int32_t MakePrcEntityByType(RkDeserialization& stream, std::uint32_t type, std::uint8_t& handled) {
    handled = 0;
    const Row* row = FindRow(type);
    if (row == nullptr) {
        return 1;
    }
    if (row->read(stream) == 0) {
        stream.Fail(kRkgInputDamaged);
        return static_cast<std::int32_t>(PALVEX_TRACE_READ());
    }
    handled = 1;
    return 1;
}

// When given, `value` has its low byte cleared at once and its upper 56 bits kept. Only the
// geometry path fills that byte again; entities read through the table or a schema leave it 0.
std::int32_t ReadPrcEntityByType(SchemaExecutorState& state, std::uint32_t type, std::uint64_t* value) {
    RkDeserialization& stream = *state.Deserialization;
    if (value != nullptr) {
        *value &= ~std::uint64_t{0xFF};
    }
    std::uint8_t handled = 0;
    if (MakePrcEntityByType(stream, type, handled) == 0) {
        return static_cast<std::int32_t>(PALVEX_TRACE_READ());
    }
    if (handled != 0) {
        return 1;
    }
    if (palvex::detail::IsGeometryPrcType(type)) {
        std::uint8_t read = 0;
        if (stream.DeserializeByPrcType(type, &read) == 0) {
            stream.Fail(kRkgInputDamaged);
            return static_cast<std::int32_t>(PALVEX_TRACE_READ());
        }
        // Puts the reader's one-byte answer into the low byte: a value that came in as 0x1234 was
        // cut to 0x1200 above, and an answer of 5 makes it 0x1205.
        if (value != nullptr) {
            *value = (*value & ~std::uint64_t{0xFF}) | read;
        }
        return 1;
    }
    // A newer writer's entity: its description starts with its father type's content.
    const RkDeserializationContext* context = stream.GetReadContext();
    // Schemas are found through the read context, so without one a code outside the table and the
    // geometry ranges always ends in the failure below.
    if (context != nullptr && context->SchemaRegistry().HasSchema(type)) {
        return stream.ReadSchemaForType(type) != 0 ? 1 : static_cast<std::int32_t>(PALVEX_TRACE_READ());
    }
    stream.Fail(kRkgInputDamaged);
    PALVEX_TRACE_READ();
    return static_cast<std::int32_t>(PALVEX_TRACE_READ());
}

