// The two CSG factories, the failure step of the legacy readers and the
// feature tables of the streams.

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "geometry/features/RkCsgSelect.h"
#include "legacy/csg/RkCsgDefaultConstructors.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/legacy/RkCsgStreaming.h"

namespace {

using palvex::detail::CsgConstructorRow;
using palvex::detail::CsgFamily;

// The factory nesting of each stream being read on this thread: operands,
// elements and features nest through the factories, so the count bounds
// the stack whatever the stream holds.
struct StreamDepth {
    const RkDeserialization* stream;
    std::uint32_t depth;
};
thread_local std::vector<StreamDepth> readDepths;

class NestingGuard {
public:
    explicit NestingGuard(const RkDeserialization& stream) : entry(Enter(stream)) {}
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    ~NestingGuard() { Leave(); }
    bool TooDeep() const noexcept { return readDepths[entry].depth > kMaxLegacyNesting; }

private:
    static std::size_t Enter(const RkDeserialization& stream) {
        for (std::size_t i = 0; i < readDepths.size(); ++i) {
            if (readDepths[i].stream == &stream) {
                ++readDepths[i].depth;
                return i;
            }
        }
        readDepths.push_back({&stream, 1});
        return readDepths.size() - 1;
    }
    void Leave() noexcept {
        if (--readDepths[entry].depth == 0) {
            // The outermost read of its stream: nested streams end first, so
            // the entry is the last one.
            readDepths.erase(readDepths.begin() + static_cast<std::ptrdiff_t>(entry));
        }
    }

    std::size_t entry;
};

// Step 3 of the object factory: a shared feature may stand as an index of a
// feature read before wherever the writer wrote one, that is in a table with
// items to name (an entity's, or a set's with extra data). 1 with `named` set
// when it did, 1 with `named` clear when the object follows in full, 0 on
// damage.
std::uint32_t ReadSharedReference(RkDeserialization& stream, RkStep*& out, bool& named) {
    named = false;
    const RkFeatureTable* const table = GetFeatureReadTable(stream);
    if (stream.GetVersion() < palvex::detail::kSharedFeatureVersion || table == nullptr ||
        !FeatureTableHasItems(*table)) {
        return 1;
    }
    std::uint32_t byIndex = 0;
    if (stream.ReadBoolean(byIndex) == 0) {
        return ReportReadFailure(stream);
    }
    if (byIndex == 0) {
        return 1;
    }
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return ReportReadFailure(stream);
    }
    std::uintptr_t feature = 0;
    if (index < 0 || !table->FeatureMap.Lookup(static_cast<std::uintptr_t>(index) + 1, feature) || feature == 0) {
        // An index no feature was read under names nothing that exists.
        return ReportReadFailure(stream);
    }
    out = reinterpret_cast<RkStep*>(feature);
    named = true;
    return 1;
}

std::uint32_t CreateFromTable(RkDeserialization& stream, RkStep*& out, CsgFamily family) {
    out = nullptr;
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return ReportReadFailure(stream);
    }
    if (type == 0) {
        return 1;
    }
    const CsgConstructorRow* const row = palvex::detail::FindCsgConstructor(family, type);
    if (row == nullptr) {
        return ReportReadFailure(stream);
    }
    if (row->shared) {
        bool named = false;
        if (ReadSharedReference(stream, out, named) == 0) {
            return 0;
        }
        if (named) {
            return 1;
        }
    }
    if (row->create == nullptr) {
        return ReportReadFailure(stream);
    }
    const NestingGuard nesting(stream);
    if (nesting.TooDeep()) {
        return ReportReadFailure(stream);
    }
    try {
        out = row->create();
    } catch (const std::bad_alloc&) {
        out = nullptr;
    }
    if (out == nullptr) {
        stream.Fail(kRkgInputMemory);
        return 0;
    }
    const std::uint32_t read = out->Deserialize(stream);
    // An old second placement moves the fields read after it: it is applied
    // once the whole object is there.
    if (auto* const operand = dynamic_cast<RkCsgBooleanOperand*>(out)) {
        if (const std::unique_ptr<RkCartesianTransformation3d> old = operand->TakeOldPlacement(); old && read != 0) {
            operand->ApplyTransformation(*old);
        }
    }
    return read;
}

}  // namespace

std::uint32_t ReportReadFailure(RkDeserialization& stream, const char* file, std::uint32_t line) {
    stream.Fail(kRkgInputDamaged);
    return TraceReadError(1, file, line);
}

std::uint32_t CreateCsgObjectFromTypeId(RkDeserialization& stream, RkStep*& out) {
    return CreateFromTable(stream, out, CsgFamily::Object);
}

std::uint32_t CreateCsgElementFromTypeId(RkDeserialization& stream, RkStep*& out) {
    return CreateFromTable(stream, out, CsgFamily::Element);
}

RkFeatureTable* GetFeatureWriteTable(const RkSerialization& stream) {
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    return context != nullptr ? RkFeatureTable::Current(*context) : nullptr;
}

void SetFeatureWriteTable(RkSerialization& stream, RkFeatureTable* table) {
    if (RkSerializationWriteContext* const context = stream.GetWriteContext(); context != nullptr) {
        RkFeatureTable::Install(*context, table);
    }
}

RkFeatureTable* GetFeatureReadTable(const RkDeserialization& stream) {
    const RkDeserializationContext* const context = stream.GetReadContext();
    return context != nullptr ? RkFeatureTable::Current(*context) : nullptr;
}

void SetFeatureReadTable(RkDeserialization& stream, RkFeatureTable* table) {
    if (RkDeserializationContext* const context = stream.GetReadContext(); context != nullptr) {
        RkFeatureTable::Install(*context, table);
    }
}

FeatureReadTableScope::FeatureReadTableScope(RkDeserialization& stream, RkFeatureTable* table)
    : stream(stream), previous(GetFeatureReadTable(stream)) {
    SetFeatureReadTable(stream, table);
}

FeatureReadTableScope::~FeatureReadTableScope() { SetFeatureReadTable(stream, previous); }
