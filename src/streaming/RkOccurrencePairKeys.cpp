/*
 * Turns an entity, optionally with the occurrence that places it, into a key-name text and back.
 * Both functions that make a text first climb to the outermost context, because the entity is
 * looked up there and the occurrence in that context's last child. Results are built in locals and
 * copied to the output as the last step, so a failed call leaves the caller's value alone.
 * Resolving does not climb: it looks up the parsed identifiers in the context it is given.
 */
#include "streaming/RkOccurrencePairKeys.h"

#include "base/RkPRCAllBase.h"
#include "base/RkString.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgArray.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcReferences.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

constexpr RkWChar kPairSeparator[] = u"_";

RkSerializationWriteContext& TopContext(RkSerializationWriteContext& context) {
    RkSerializationWriteContext* top = &context;
    while (top->GetRootContext() != nullptr) {
        top = top->GetRootContext();
    }
    return *top;
}

const RkDeserializationContext& TopContext(const RkDeserializationContext& context) {
    const RkDeserializationContext* top = &context;
    while (top->GetMaster() != nullptr) {
        top = top->GetMaster();
    }
    return *top;
}

}  // namespace

std::int32_t BuildOccurrencePairKeyName(const RkOccurrencePair& pair, RkSerializationWriteContext& context,
                                        RkString& out) {
    RkSerializationWriteContext& top = TopContext(context);
    if (pair.Entity == nullptr) {
        return -1;
    }
    RkReferenceUniqueIdentifier second;
    if (pair.Occurrence != nullptr) {
        RkSerializationWriteContext* last =
            top.GetChildCount() != 0 ? GetChildContext(top, top.GetChildCount() - 1) : nullptr;
        if (last == nullptr) {
            return -1;
        }
        // A nonzero answer is the locating failure and goes back to the caller as it is.
        if (const std::int32_t found = FindOwningFileStructure(*last, *pair.Occurrence, second); found != 0) {
            return found;
        }
    }
    RkReferenceUniqueIdentifier first;
    if (const std::int32_t found = FindOwningFileStructure(top, *pair.Entity, first); found != 0) {
        return found;
    }
    const RkWChar* name = pair.Entity->GetName();
    // A null and an empty name both become "node", so the part before the dot is never empty.
    RkString text(name != nullptr && name[0] != 0 ? name : u"node");
    text.Append(1, u".");
    RkString key;
    MakeUuidKeyString(key, first);
    text.Append(key.GetLength(), key.GetText());
    if (pair.Occurrence != nullptr) {
        MakeUuidKeyString(key, second);
        text.Append(1, kPairSeparator);
        text.Append(key.GetLength(), key.GetText());
    }
    out = text;
    return 0;
}

std::int32_t GetOccurrencePairKeyName(const RkOccurrencePair& pair, const RkDeserializationContext& context,
                                      RkString& out) {
    const RkDeserializationContext& top = TopContext(context);
    if (pair.Entity == nullptr) {
        return -1;
    }
    RkString second;
    if (pair.Occurrence != nullptr) {
        // The count is unsigned, so zero is tested before subtracting; with 3 children the last
        // index is 2.
        const std::uint32_t children = top.GetFileStructureContextCount();
        const RkDeserializationContext* last = children != 0 ? top.GetChildContext(children - 1) : nullptr;
        if (last == nullptr) {
            return -1;
        }
        last->MakeEntityKeyName(second, pair.Occurrence);
        // An empty text is the sign that the context has no key name for the occurrence.
        if (second.IsEmpty()) {
            return -1;
        }
    }
    RkString first;
    top.MakeEntityKeyName(first, pair.Entity);
    if (first.IsEmpty()) {
        return -1;
    }
    if (pair.Occurrence == nullptr) {
        out = first;
        return 0;
    }
    // The separator must already end `first` when it is handed over as the prefix for the
    // occurrence's key name.
    first.Append(1, kPairSeparator);
    RkString joined;
    RkEntityKeyNames().ReplaceKeyNamePrefix(joined, first, second);
    out = joined;
    return 0;
}

std::int32_t ResolveOccurrencePairKeyName(RkOccurrencePair& out, const RkDeserializationContext& context,
                                          const RkString& keyName) {
    RkgArray<RkReferenceUniqueIdentifier> references;
    if (!RkEntityKeyNames().ParseKeyName(keyName, references) || references.size < 1 || references.size > 2) {
        return -1;
    }
    RkPRCAllBase* first = context.ResolveReference(references.data[0]);
    if (first == nullptr) {
        return -1;
    }
    RkPRCAllBase* second = nullptr;
    if (references.size == 2) {
        second = context.ResolveReference(references.data[1]);
        // Only the second key is held to a type; the first may name an entity of any type.
        if (second == nullptr || !second->IsOfType(kRkProductOccurenceType)) {
            return -1;
        }
    }
    out.Entity = first;
    out.Occurrence = second;
    return 0;
}
