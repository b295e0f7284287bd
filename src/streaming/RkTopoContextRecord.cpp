/*
 * Numbers the bodies of one topological context from 1, in a map that runs from body to index when
 * writing and from index to body when reading. AddBody hands out the write indices, StoreBody and
 * GetOrCreateBody fill the read map, and GetBody and GetBodiesInOrder work in either direction.
 * Each body in the map carries one reference, given back through ReleaseBody on replacement or
 * destruction. The item tables are kept apart from this: their write marks have to be cleared
 * while the tables still hold the items.
 */
#include "streaming/RkTopoContextRecord.h"

#include <algorithm>

#include "streaming/RkContextSerializationHelper.h"
#include "topology/RkBody.h"
#include "topology/RkTopoContext.h"

namespace {

// Gives back the one reference the map held and deletes the body when that was the last; a null
// entry is passed over.
void ReleaseBody(std::uintptr_t body) {
    auto* held = reinterpret_cast<RkBody*>(body);
    if (held != nullptr && held->RemoveReference() == 0) {
        delete held;
    }
}

}  // namespace

RkTopoContextRecord::RkTopoContextRecord(std::uint8_t direction, RkTopoContext* context)
    : Direction(direction), Context(context) {}

RkTopoContextRecord::~RkTopoContextRecord() {
    RkgArray<std::uintptr_t> bodies;
    if (Direction == kWrite) {
        BodyMap.GetKeys(bodies);
    } else {
        BodyMap.GetValues(bodies);
    }
    // The bodies were copied out first, so the map no longer points to a body by the time it may
    // be deleted.
    BodyMap.RemoveAll();
    for (std::uint32_t i = 0; i < bodies.size; ++i) {
        ReleaseBody(bodies.data[i]);
    }
    ForgetItemIndices();
}

void RkTopoContextRecord::AddBody(RkBody* body, bool newContext, double unitFactor, double itemScale) {
    if (newContext && Context) {
        SizeMapForCount(BodyMap, Context->Bodies().size, true);
    }
    const auto key = reinterpret_cast<std::uintptr_t>(body);
    std::uintptr_t known = 0;
    if (body == nullptr || BodyMap.Lookup(key, known)) {
        return;
    }
    // The count before the insertion is the 0-based place of the new body: with two held, index is
    // 2, the map stores 3 and the scale goes to BodyScales[2].
    const std::uint32_t index = BodyCount();
    BodyMap[key] = index + 1;
    body->AddReference();
    UnitFactor = unitFactor;
    BodyScales.InsertAt(std::min(index, BodyScales.size), itemScale);
}

std::uint32_t RkTopoContextRecord::GetBodyIndex(const RkBody* body) const {
    if (Direction != kWrite) {
        return 0;
    }
    return static_cast<std::uint32_t>(BodyMap.GetValue(reinterpret_cast<std::uintptr_t>(body)));
}

RkBody* RkTopoContextRecord::GetBody(std::uint32_t index) const {
    if (index == 0) {
        return nullptr;
    }
    if (Direction != kWrite) {
        return reinterpret_cast<RkBody*>(BodyMap.GetValue(index));
    }
    // A write map is keyed by body, so finding one by its index means walking the entries until a
    // value matches.
    RkMapPtrToPtr::Position at = BodyMap.GetCount() != 0 ? RkMapPtrToPtr::StartPosition() : nullptr;
    while (at != nullptr) {
        std::uintptr_t key = 0;
        std::uintptr_t value = 0;
        BodyMap.GetNextAssoc(at, key, value);
        if (value == index) {
            return reinterpret_cast<RkBody*>(key);
        }
    }
    return nullptr;
}

RkBody* RkTopoContextRecord::GetOrCreateBody(const RkPRCAllBase* item, std::uint32_t index) {
    RkBody* body = GetBody(index);
    // A record without a topological context (an empty summary) holds no
    // body: one made here would belong to no context.
    if (body != nullptr || index == 0 || Direction == kWrite || !Context) {
        return body;
    }
    RkgCountedPtr<RkBody> made;
    CreateBodyForItem(item, made);
    if (!made) {
        return nullptr;
    }
    made->SetTopoContext(Context);
    // The map's own reference keeps the body alive after made goes out of scope, so the raw
    // pointer returned stays good while the record holds it.
    StoreBody(index, made.GetPointer());
    return made.GetPointer();
}

void RkTopoContextRecord::StoreBody(std::uint32_t index, RkBody* body) {
    std::uintptr_t old = 0;
    const bool had = BodyMap.Lookup(index, old);
    if (had && old == reinterpret_cast<std::uintptr_t>(body)) {
        return;
    }
    if (body == nullptr) {
        BodyMap.RemoveKey(index);
    } else {
        body->AddReference();
        BodyMap[index] = reinterpret_cast<std::uintptr_t>(body);
    }
    if (had) {
        ReleaseBody(old);
    }
}

void RkTopoContextRecord::GetBodiesInOrder(RkgArray<RkBody*>& out) const {
    out.Clear();
    const std::uint32_t count = BodyCount();
    out.Reserve(count);
    // Every place is made first because the walk below meets the bodies in map order, not in index
    // order.
    for (std::uint32_t i = 0; i < count; ++i) {
        out.Append(nullptr);
    }
    RkMapPtrToPtr::Position at = count != 0 ? RkMapPtrToPtr::StartPosition() : nullptr;
    while (at != nullptr) {
        std::uintptr_t key = 0;
        std::uintptr_t value = 0;
        BodyMap.GetNextAssoc(at, key, value);
        const std::uintptr_t index = Direction == kWrite ? value : key;
        if (index >= 1 && index <= count) {
            out.data[index - 1] = reinterpret_cast<RkBody*>(Direction == kWrite ? key : value);
        }
    }
}

void RkTopoContextRecord::ForgetItemIndices() {
    // An entry since the last call whose mark names its place and that the
    // map does not hold got that mark from this record; nobody else clears
    // or sets it meanwhile. Reading gives no marks.
    for (std::uint32_t t = 0; t < 3 && Direction == kWrite; ++t) {
        const auto& items = ItemTables[t];
        for (std::uint32_t i = MarksForgotten[t]; i < items.size; ++i) {
            const RkPRCAllBase* const item = items.data[i].GetPointer();
            std::uintptr_t ignored = 0;
            if (item != nullptr && item->GetWriteMark() == i + 1 &&
                (ItemMap.Size() == 0 || !ItemMap.Lookup(item, ignored))) {
                item->SetWriteMark(0);
            }
        }
        MarksForgotten[t] = items.size;
    }
    ItemMap.Clear();
}

void RkTopoContextRecord::ClearItems() {
    // Has to come before the tables are emptied, since the marks are found through the items in
    // them.
    ForgetItemIndices();
    for (auto& table : ItemTables) {
        table.Clear();
    }
    MarksForgotten[0] = MarksForgotten[1] = MarksForgotten[2] = 0;
}
