// The native records of drawings through the factories that read them:
// drawing entities (curves, curves on a plane, points, pictures, filled
// areas) and the tree above them (blocks, operators, drawings, sheets,
// views with their formats and clip frames). The first two bytes pick the
// stream version, the third the factory; the rest is the plain-bit stream,
// type id first. A read answers 1 with the input fine, or 0 with a status;
// a record read whole writes a form that reads again, placed by the same
// coordinate systems, or its write says it has none.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkStep.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkRepresentationItem.h"
#include "serialization/drawings/CreateDrawingEntity.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"
#include "topology/RkBody.h"
#include "visual/drawing/RkDrwEntity.h"

namespace {

// Maps that name a few session entries, so that indices read resolve.
void FillMaps(RkDeserializationContext& context) {
    for (std::uint32_t i = 0; i < 3; ++i) {
        context.GraphicsRemap().Pictures.Append(i);
        context.GraphicsRemap().Patterns.Append(i);
        context.GraphicsRemap().LineStyles.Append(i);
    }
}

// A file writes the coordinate systems its write context prepared ahead of
// its records, and its reader maps each, by position, to its session entry;
// a record read again alone gets that map here, as its items refer to their
// systems by that position.
void MapCoordinateSystems(const RkSerializationWriteContext& written, RkDeserializationContext& context) {
    constexpr double kSystemTolerance = 1e-12;
    const RkgArray<RkCoordinateSystem*>& systems = written.CoordinateSystems();
    for (std::uint32_t i = 0; i < systems.size; ++i) {
        context.GraphicsRemap().CoordinateSystems.Append(
            palvex::detail::RequireSession().FindOrAddCoordinateSystem(systems.data[i], kSystemTolerance));
    }
}

// The local coordinate system of an item, null for anything else.
const RkCoordinateSystem* PlacedBy(const RkStep* object) {
    const auto* const item = dynamic_cast<const RkRepresentationItem*>(object);
    return item != nullptr ? item->GetCoordinateSystem() : nullptr;
}

// One read by the chosen factory: the object read (null for none).
std::uint32_t Read(std::uint8_t factory, RkDeserialization& stream, RkgCountedPtr<RkStep>& out) {
    if (factory % 2 == 0) {
        RkgCountedPtr<RkDrwEntity> entity;
        const std::uint32_t answer = CreateDrawingEntity(stream, entity);
        out = entity.GetPointer();
        return answer;
    }
    RkgCountedPtr<RkgCountedObjectWithType> object;
    const std::uint32_t answer = CreateObjectFromTypeId(stream, object);
    out = dynamic_cast<RkStep*>(object.GetPointer());
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = palvex::fuzz::PickVersion(data);
    const std::uint8_t factory = data[2];
    RkDeserializationContext context(version);
    FillMaps(context);
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkStep> object;
    const std::uint32_t answer = Read(factory, stream, object);
    palvex::fuzz::CheckAnswer(stream, answer);
    // A view's filter names its entities in the reference list that follows
    // the whole stream, not in the record: one holding some cannot be read
    // again alone.
    if (answer == 0 || !object || context.EntityTable().GetHolderCount() != 0) {
        return 0;
    }
    // A delayed body read alone, outside any item table, has no topological
    // context to belong to; the writer takes only a body that has one.
    if (const auto* body = dynamic_cast<const RkBody*>(object.GetPointer()); body != nullptr && !body->TopoContext()) {
        return 0;
    }
    // What was read whole writes again; a part without a written form (a
    // markup, an object of no native class) makes the write say so.
    RkSerializationWriteContext writeContext(version);
    object->PrepareSerialize(writeContext);
    bool written = true;
    const std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(writeContext, [&](RkSerialization& s) {
        object->Serialize(s);
        written = s.GetStatus() == 0;
    });
    if (!written) {
        return 0;
    }
    RkDeserializationContext again(version);
    FillMaps(again);
    MapCoordinateSystems(writeContext, again);
    RkDeserialization reread(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    reread.SetReadContext(&again);
    RkgCountedPtr<RkStep> copy;
    PALVEX_FUZZ_CHECK(Read(factory, reread, copy) == 1);
    PALVEX_FUZZ_CHECK(PlacedBy(copy.GetPointer()) == PlacedBy(object.GetPointer()));
    return 0;
}
