#pragma once
// The scratch state of one set while its feature parameters travel: the
// feature serializers find it as the current state of the write or read
// context. It lives on the stack of the set's writer or reader.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserializationContext;
class RkFeatureParameter;
class RkOldFeatureBasedEntity;
class RkSerializationWriteContext;
class RkSet;

class PALVEX_API RkFeatureWriteState {
public:
    explicit RkFeatureWriteState(RkSet* set) noexcept;
    RkFeatureWriteState(const RkFeatureWriteState&) = delete;
    RkFeatureWriteState& operator=(const RkFeatureWriteState&) = delete;
    // Frees its arrays and maps.
    ~RkFeatureWriteState();

    // Makes `state` (null allowed) the context's current state and answers
    // the one it replaces.
    static RkFeatureWriteState* Install(RkSerializationWriteContext& context, RkFeatureWriteState* state);
    static RkFeatureWriteState* Install(RkDeserializationContext& context, RkFeatureWriteState* state);
    // The context's current state; null when none.
    static RkFeatureWriteState* Current(const RkSerializationWriteContext& context);
    static RkFeatureWriteState* Current(const RkDeserializationContext& context);

    RkSet* GetSet() const noexcept { return set; }

    // What the feature serializers keep while the set travels, in the order
    // of the record: two arrays, the set, a map of block size 10, two more
    // arrays, a counter from 0 and a second map. What the arrays and maps
    // hold is the feature serializers' to say; until they exist nothing
    // fills them.
    RkgArray<void*> Features;
    RkgArray<void*> Parameters;

private:
    RkSet* set;

public:
    RkMapPtrToPtr Objects{10};
    RkgArray<void*> Written;
    RkgArray<void*> Read;
    std::uint32_t Counter = 0;
    RkMapPtrToPtr Further;
    // The feature-based entity being written or read; null for a set's
    // table. Shared features are referred to by index only inside an entity.
    RkOldFeatureBasedEntity* Entity = nullptr;
    // Feature parameters in the order their content travelled (not held): a
    // copy parameter names its source by an index into it.
    RkgArray<RkFeatureParameter*> ParameterList;
    // The placements of copy parameters, each once, named by index.
    RkgArray<RkgCountedPtr<RkCartesianTransformation3d>> Transformations;
};

namespace palvex::detail {

// A state for the set installed on a context while the guard lives; the
// state it replaced comes back on every path out.
template <class Context>
class FeatureWriteStateScope {
public:
    FeatureWriteStateScope(Context& context, RkSet* set)
        : state(set), context(context), previous(RkFeatureWriteState::Install(context, &state)) {}
    FeatureWriteStateScope(const FeatureWriteStateScope&) = delete;
    FeatureWriteStateScope& operator=(const FeatureWriteStateScope&) = delete;
    ~FeatureWriteStateScope() { RkFeatureWriteState::Install(context, previous); }

private:
    RkFeatureWriteState state;
    Context& context;
    RkFeatureWriteState* previous;
};

}  // namespace palvex::detail
