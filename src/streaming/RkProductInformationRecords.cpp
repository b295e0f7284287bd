/*
 * Reads and writes product information records, and carries part of their content through reserved
 * modeller attributes on a product occurrence. ReadProductInformation picks the class from a flag
 * and a type number, then lets the new object read its own fields; streams below
 * kProductInformationClassVersion are read as an older record and copied over.
 * AddReservedProductInformation stores file name, size, time and texts as titled attributes, and
 * ApplyReservedProductInformation takes them back off the occurrence. UnitScopeGuard swaps unit
 * and scale in the write settings for the length of a scope.
 */
#include "streaming/RkProductInformationRecords.h"

#include <memory>
#include <new>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/attributes/RkModellerAttribute.h"
#include "model/options/RkOldProductInformation.h"
#include "model/RkProductDefinition.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "model/options/RkProductInformation3dxmlvek.h"
#include "model/options/RkProductInformationCatvek.h"
#include "model/options/RkProductInformationCgrvek.h"
#include "model/options/RkProductInformationCv5vek.h"
#include "model/options/RkProductInformationIdeasvek.h"
#include "model/options/RkProductInformationInvvek.h"
#include "model/options/RkProductInformationPdfvek.h"
#include "model/options/RkProductInformationProevek.h"
#include "model/options/RkProductInformationSdvek.h"
#include "model/options/RkProductInformationSlwvek.h"
#include "model/options/RkProductInformationStepvek.h"
#include "model/options/RkProductInformationUgvek.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/ProductInformationStreaming.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

using namespace palvex::detail;

// Generic records from this version on no longer end with an all-ones word.
constexpr std::uint32_t kNoEndWordVersion = 4168;
// Generic records carry the legacy status bool from this version on.
constexpr std::uint32_t kGenericStatusBoolVersion = 4253;
constexpr std::uint32_t kEndWord = 0xFFFFFFFFu;

// Matches text titles only: an entry titled by an id is refused before its text is looked at.
bool HasTitle(const RkAttributeEntry& entry, const char16_t* title) {
    return !entry.IsTitleId() && entry.GetTitleText() == RkString(title);
}

RkSingleModellerAttribute TitledValue(const char16_t* title, std::uint32_t value) {
    RkSingleModellerAttribute entry;
    entry.SetIntegerValue(value);
    entry.SetTitle(RkString(title));
    return entry;
}

// A text value in UTF-8, titled when `title` is given.
RkSingleModellerAttribute TextValue(const RkString& text, const char16_t* title) {
    // The buffer is a new array, owned here until the entry has been built from it. A null result
    // becomes an empty text.
    const std::unique_ptr<char[]> utf8(text.ToNewUtf8());
    RkSingleModellerAttribute entry(utf8 != nullptr ? utf8.get() : "");
    if (title != nullptr) {
        entry.SetTitle(RkString(title));
    }
    return entry;
}

// Removes every attribute of the occurrence's own list with that title,
// after handing each to `apply`.
template <class Apply>
void TakeAttributes(RkProductOccurence& occurrence, const char16_t* title, Apply apply) {
    // The list is fetched and searched afresh in each round, because a removal shifts the
    // positions and may drop the list itself. The loop ends when no title matches, so it relies on
    // the removal really taking the attribute out.
    for (;;) {
        const RkArrayOfModellerAttributes* const own = occurrence.GetOwnModellerAttributes();
        if (own == nullptr) {
            return;
        }
        std::int32_t found = -1;
        for (std::uint32_t i = 0; i < own->attributes.size && found < 0; ++i) {
            if (HasTitle(own->attributes[i], title)) {
                found = static_cast<std::int32_t>(i);
            }
        }
        if (found < 0) {
            return;
        }
        // A copy: the removal destroys the listed one and may drop the list.
        const RkModellerAttribute attribute = own->attributes[static_cast<std::uint32_t>(found)];
        // Runs before the removal, on the copy, so `apply` sees the complete attribute.
        apply(attribute);
        RemoveModellerAttribute(&occurrence, attribute);
    }
}

// Title and value type must both fit: a "FileSize" entry holding text is passed over. Fields
// without a matching entry keep their present value.
void ApplyProductInformationAttribute(RkProductInformation& information, const RkModellerAttribute& attribute) {
    for (std::uint32_t i = 0; i < attribute.values.size; ++i) {
        const RkSingleModellerAttribute& entry = attribute.values[i];
        const std::uint32_t kind = entry.AttributeType();
        if (kind == RkSingleModellerAttribute::kText && HasTitle(entry, u"FilePath")) {
            RkString name;
            Utf8ToRkString(entry.value.text, name);
            information.SetFileName(name);
        } else if (kind == RkSingleModellerAttribute::kInteger && HasTitle(entry, u"FileSize")) {
            information.SetFileSize(entry.value.word);
        } else if (kind == RkSingleModellerAttribute::kInteger && HasTitle(entry, u"FileModificationTime")) {
            information.SetFileTime(entry.value.word);
        }
    }
}

void ApplyProductTextualInformationAttribute(RkProductInformation& information,
                                             const RkModellerAttribute& attribute) {
    RkgArray<RkString>& texts = information.Strings();
    // The texts replace the earlier ones instead of joining them. Values that are not text are
    // skipped, so the list may end up shorter than the attribute, with the order kept.
    texts.Clear();
    texts.SetCapacity(attribute.values.size);
    for (std::uint32_t i = 0; i < attribute.values.size; ++i) {
        const RkSingleModellerAttribute& entry = attribute.values[i];
        if (entry.AttributeType() == RkSingleModellerAttribute::kText) {
            RkString text;
            Utf8ToRkString(entry.value.text, text);
            texts.Append(text);
        }
    }
}

}  // namespace

// The base fields come first, and below kProductInformationClassVersion nothing follows them. The
// order after that must match Deserialize: the doubles, the two words, the end word or the status
// bool. The returned value is that of the last write alone.
std::uint32_t RkProductInformationGeneric::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    const std::uint32_t version = stream.GetVersion();
    if (version < kProductInformationClassVersion) {
        return result;
    }
    for (double value : values) {
        result = stream.WriteDouble(value);
    }
    result = stream.WriteUnsignedInteger(shortValue);
    result = stream.WriteUnsignedInteger(valueFlags);
    // Above the class version, 4167 still gets the end word; 4168 to 4252 get neither the word nor
    // the bool; 4253 and later get the bool. Deserialize makes the same two tests.
    if (version < kNoEndWordVersion) {
        result = stream.WriteUnsignedInteger(kEndWord);
    }
    // The reader takes a bool here for old second versions: written so that
    // such streams read back.
    if (version >= kGenericStatusBoolVersion) {
        result = WriteLegacyStatusBool(stream, status);
    }
    return result;
}

std::uint32_t RkProductInformationGeneric::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    const std::uint32_t version = stream.GetVersion();
    // Older streams hold another record layout, which ReadProductInformation handles through
    // RkOldProductInformation, so this method refuses them.
    if (version < kProductInformationClassVersion) {
        return ProductReadFailed(stream);
    }
    if (RkProductInformation::Deserialize(stream, status) == 0) {
        return 0;
    }
    for (double& value : values) {
        if (ReadProductDouble(stream, value) == 0) {
            return 0;
        }
    }
    if (ReadProductShort(stream, shortValue) == 0 || ReadProductShort(stream, valueFlags) == 0) {
        return 0;
    }
    // The all-ones word that ends old records.
    std::uint32_t endWord = 0;
    // The word is read only to move past it; its value is not compared with kEndWord.
    if (version < kNoEndWordVersion && ReadProductUnsigned(stream, endWord) == 0) {
        return 0;
    }
    if (version >= kGenericStatusBoolVersion && ReadLegacyStatusBool(stream, status) == 0) {
        return 0;
    }
    return 1;
}

// The caller owns the returned object. 24 and 25 share a class, as do 26 and 27. Null means that
// the type has no class of its own, not that allocation failed: that throws, and
// ReadProductInformation catches it.
RkProductInformation* CreateProductInformationForType(std::uint32_t readerType) {
    switch (readerType) {
        case 2:
            return new RkProductInformationCatvek();
        case 3:
            return new RkProductInformationCv5vek();
        case 5:
            return new RkProductInformationUgvek();
        case 16:
            return new RkProductInformationProevek();
        case 18:
            return new RkProductInformationStepvek();
        case 19:
            return new RkProductInformationIdeasvek();
        case 22:
            return new RkProductInformationSlwvek();
        case 23:
            return new RkProductInformationCgrvek();
        case 24:
        case 25:
            return new RkProductInformationXvlvek();
        case 26:
        case 27:
            return new RkProductInformationTopvek();
        case 28:
            return new RkProductInformationSdvek();
        case 29:
            return new RkProductInformation3dxmlvek();
        case 30:
            return new RkProductInformationInvvek();
        case 32:
            return new RkProductInformationPdfvek();
        case 33:
            return new RkProductInformationU3dvek();
        case 37:
            return new RkProductInformationSevek();
        default:
            return nullptr;
    }
}

// `out` is emptied first and may be filled even when the result is 0, so a caller must not take a
// non-null object for success.
std::uint32_t ReadProductInformation(RkDeserialization& stream, RkgOwnedPtr<RkProductInformation>& out,
                                     ProductStatusRecord& status) {
    out = nullptr;
    std::unique_ptr<RkProductInformation> information;
    if (stream.GetVersion() < kProductInformationClassVersion) {
        RkOldProductInformation record;
        if (record.Deserialize(stream) == 0) {
            return ProductReadFailed(stream);
        }
        try {
            information = std::make_unique<RkProductInformationGeneric>();
        } catch (const std::bad_alloc&) {
            AllocationFailed(stream);
            return 0;
        }
        RkProductInformation* const made = information.get();
        // Ownership passes to the caller before the copy, so the object is handed over even if the
        // copy fails. CopyFromRecord reports success with 0, unlike the readers here, where 0 is
        // the failure.
        out = information.release();
        if (made->CopyFromRecord(record) != 0) {
            return ProductReadFailed(stream);
        }
        return 1;
    }
    bool generic = false;
    if (ReadProductBool(stream, generic) == 0) {
        return 0;
    }
    std::int32_t type = 0;
    // The type number is in the stream only when the generic flag is off; reading it regardless
    // would consume the first field of the content.
    if (!generic && ReadProductInteger(stream, type) == 0) {
        return 0;
    }
    try {
        if (!generic) {
            information.reset(CreateProductInformationForType(static_cast<std::uint32_t>(type)));
        }
        // Reached with null in two cases: the flag asked for the generic class, or the type has no
        // class of its own. In the second the number is kept on the object; type 4, for example,
        // gives a generic object with modeller type 4.
        if (information == nullptr) {
            auto* const fallback = new RkProductInformationGeneric();
            if (!generic) {
                fallback->SetModellerType(static_cast<std::uint32_t>(type));
            }
            information.reset(fallback);
        }
    } catch (const std::bad_alloc&) {
        AllocationFailed(stream);
        return 0;
    }
    // The caller gets the object even when its content fails: it keeps what
    // was read, as an owner's own information would.
    RkProductInformation* const made = information.get();
    out = information.release();
    if (made->Deserialize(stream, status) == 0) {
        return ProductReadFailed(stream);
    }
    return 1;
}

// Returns -1 without effective product information, and 0 otherwise, even if there was nothing to
// add.
std::int32_t AddReservedProductInformation(RkProductOccurence& occurrence) {
    const RkProductInformation* const information = occurrence.GetEffectiveProductInformation().Get();
    if (information == nullptr) {
        return -1;
    }
    // Earlier reserved attributes are removed and discarded first, so calling this again replaces
    // them instead of piling up duplicates.
    TakeAttributes(occurrence, kReservedProductInformationTitle, [](const RkModellerAttribute&) {});
    TakeAttributes(occurrence, kReservedTextualInformationTitle, [](const RkModellerAttribute&) {});
    // Size and time travel only together with a file name: with an empty name none of the three is
    // stored.
    if (!information->GetFileName()->IsEmpty()) {
        RkModellerAttribute attribute;
        attribute.SetTitle(RkString(kReservedProductInformationTitle));
        attribute.values.Append(TextValue(*information->GetFileName(), u"FilePath"));
        attribute.values.Append(TitledValue(u"FileSize", information->FileSize()));
        attribute.values.Append(TitledValue(u"FileModificationTime", information->FileTime()));
        AddModellerAttribute(&occurrence, attribute);
    }
    const RkgArray<RkString>& texts = information->Strings();
    if (texts.size != 0) {
        RkModellerAttribute attribute;
        attribute.SetTitle(RkString(kReservedTextualInformationTitle));
        for (std::uint32_t i = 0; i < texts.size; ++i) {
            // These values carry no title; their order alone carries the list, and
            // ApplyProductTextualInformationAttribute reads them back in that order.
            attribute.values.Append(TextValue(texts[i], nullptr));
        }
        AddModellerAttribute(&occurrence, attribute);
    }
    return 0;
}

// The reverse of AddReservedProductInformation. The attributes are consumed, so a second call
// finds none and changes nothing. Without product information they stay on the occurrence and the
// result is -1.
std::int32_t ApplyReservedProductInformation(RkProductOccurence& occurrence) {
    RkProductInformation* const information = occurrence.GetEffectiveProductInformation().Get();
    if (information == nullptr) {
        return -1;
    }
    TakeAttributes(occurrence, kReservedProductInformationTitle, [&](const RkModellerAttribute& attribute) {
        ApplyProductInformationAttribute(*information, attribute);
    });
    TakeAttributes(occurrence, kReservedTextualInformationTitle, [&](const RkModellerAttribute& attribute) {
        ApplyProductTextualInformationAttribute(*information, attribute);
    });
    return 0;
}

// Without a write context nothing is changed, and the destructor then has nothing to put back.
UnitScopeGuard::UnitScopeGuard(RkSerializationWriteContext* writeContext, const RkProductDefinition& product)
    : context(writeContext), definition(&product) {
    if (context == nullptr) {
        return;
    }
    // The block of this moment: the one put back, whatever record is current
    // at the end.
    settings = context->GetWriteSettings();
    // Both values are saved before either is overwritten, so the destructor can restore the pair
    // even when only the unit changes.
    savedUnit = settings[RkSerializationWriteContext::kUnitFactor];
    savedScale = settings[RkSerializationWriteContext::kTreeScale];
    settings[RkSerializationWriteContext::kUnitFactor] = definition->Unit();
    const std::int32_t position = context->ScaledProductDefinitions.Find(definition);
    // The scale sits at the same position in ProductDefinitionScales as the definition in
    // ScaledProductDefinitions. A definition that is not listed, or has no scale at its position,
    // leaves the current tree scale in force.
    if (position >= 0 && static_cast<std::uint32_t>(position) < context->ProductDefinitionScales.size) {
        settings[RkSerializationWriteContext::kTreeScale] =
            context->ProductDefinitionScales[static_cast<std::uint32_t>(position)];
    }
}

// Nested guards on one settings block must end in the reverse order of their creation, as local
// objects do; otherwise an inner guard's saved values would overwrite the outer ones. The block
// must still exist at this point.
UnitScopeGuard::~UnitScopeGuard() {
    if (settings == nullptr) {
        return;
    }
    settings[RkSerializationWriteContext::kUnitFactor] = savedUnit;
    settings[RkSerializationWriteContext::kTreeScale] = savedScale;
}
