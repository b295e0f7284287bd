// The native form of feature parameters: one feature, a list of features or
// a placed copy, then the module's block and the entry in the feature
// table's parameter list.

#include <cstdint>
#include <memory>
#include <new>

#include "base/RkTypeIds.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "serialization/legacy/RkFeatureModuleData.h"
#include "serialization/legacy/RkLegacySolidStreaming.h"

namespace {

// Writes and reads parameters as a type id, the class's own content and a shared tail.
// SerializeForm puts the id down, ReadFeatureParameter consumes it and picks the class, and that
// class's Deserialize starts just after it. Both directions end in SerializeData or
// DeserializeData, which handle the module chain and the parameter list. The feature table
// attached to the stream gives parameters and placements their indices, so writer and reader must
// append to its lists in the same order.
constexpr std::uint32_t kSingleType = 1000253;
constexpr std::uint32_t kArrayType = 1000254;
constexpr std::uint32_t kCopyType = 1000255;
// From this version every parameter's content enters the table's list.
constexpr std::uint32_t kListedParameterVersion = 5077;

// Decides for a plain Serialize call whether type id and count or presence flag are written. With
// a table attached, version 3051 gets them and 3050 does not; without a table no version does.
// Callers whose output goes to ReadFeatureParameter pass true to SerializeForm instead.
bool InTableLayout(const RkSerialization& stream) {
    return stream.GetVersion() >= palvex::detail::kSharedFeatureVersion && GetFeatureWriteTable(stream) != nullptr;
}

// A status already set is kept, so the first failure is the one the caller sees. Without an output
// there is nothing to mark.
void MarkWriteFailed(RkSerialization& stream) {
    if (RkgOutputBuffer* output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
}

// A feature as the object factory reads it back: its type id and content,
// or type id 0 for none.
void WriteFeature(RkSerialization& stream, RkFeature* feature) {
    if (feature == nullptr) {
        stream.WriteTypeId(0);
        return;
    }
    feature->Serialize(stream);
}

// Parameter reads nest through copies' sources and features' parameters: a
// bound keeps a damaged stream from exhausting the stack.
thread_local std::uint32_t parameterDepth = 0;

// Counts itself before TooDeep is asked: the outermost read sees 1, the 256th nested read still
// passes and the 257th fails. The destructor takes the count back on failed returns too, so one
// damaged stream does not use up depth for the next read on this thread.
class ParameterDepthGuard {
public:
    ParameterDepthGuard() noexcept { ++parameterDepth; }
    ParameterDepthGuard(const ParameterDepthGuard&) = delete;
    ParameterDepthGuard& operator=(const ParameterDepthGuard&) = delete;
    ~ParameterDepthGuard() { --parameterDepth; }
    bool TooDeep() const noexcept { return parameterDepth > kMaxLegacyNesting; }
};

// A feature from the object factory into `feature`: type 0 leaves it null,
// anything but a feature is damage.
std::uint32_t ReadFeature(RkDeserialization& stream, RkgCountedPtr<RkFeature>& feature) {
    RkStep* object = nullptr;
    const std::uint32_t read = CreateCsgObjectFromTypeId(stream, object);
    // Owned at once, whatever the read answered.
    const RkgCountedPtr<RkStep> held(object);
    if (read == 0) {
        return 0;
    }
    if (object == nullptr) {
        feature = nullptr;
        return 1;
    }
    if (!object->IsOfType(kRkFeatureType)) {
        return ReportReadFailure(stream);
    }
    // The caller's pointer takes a reference before `held` gives its own up, so the feature stays
    // alive across the return.
    feature = static_cast<RkFeature*>(object);
    return 1;
}

// A list index that must name an entry: negative or past the end is damage.
template <class T>
bool ReadListIndex(RkDeserialization& stream, const RkgArray<T>& list, std::uint32_t& index) {
    // For a list of three entries 0, 1 and 2 pass, while -1 and 3 fail; an empty list refuses
    // every value. The sign is tested before the cast, which would turn -1 into a huge unsigned
    // number. `index` is written on success alone, and reporting is left to the caller.
    std::int32_t value = 0;
    if (stream.ReadInteger(value) == 0 || value < 0 || static_cast<std::uint32_t>(value) >= list.size) {
        return false;
    }
    index = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The base

std::uint32_t RkFeatureParameter::Serialize(RkSerialization& stream) { return SerializeForm(stream, InTableLayout(stream)); }

std::uint32_t RkFeatureParameter::SerializeForm(RkSerialization& stream, bool /*headers*/) {
    return SerializeData(stream);
}

// The shared tail of a parameter, written after the features because GetFirstFeature decides
// whether a module chain follows. Without a table, or below version 3051, it adds nothing to the
// stream.
std::uint32_t RkFeatureParameter::SerializeData(RkSerialization& stream) {
    RkFeatureTable* const table = GetFeatureWriteTable(stream);
    if (table == nullptr || stream.GetVersion() < palvex::detail::kSharedFeatureVersion) {
        return 1;
    }
    // A parameter without feature has no module, and its reader reads no
    // chain.
    if (GetFirstFeature() != nullptr &&
        palvex::detail::WriteModuleChain(stream, [&](RkSerializationWriteContext& context) {
            return context.FeatureModules().WriteParameterData(stream, *this);
        }) == 0) {
        MarkWriteFailed(stream);
        return 0;
    }
    if (stream.GetVersion() >= kListedParameterVersion) {
        // Appended after the content, so a source nested in a copy is listed before the copy. At
        // version 5077 a copy C with source S written in full leaves S at 0 and C at 1.
        table->ParameterList.Append(this);
    }
    return 1;
}

std::uint32_t RkFeatureParameter::Deserialize(RkDeserialization& stream) { return DeserializeData(stream); }

// Repeats the tests of SerializeData on the read side: same version limits, same dependence on the
// first feature. It must run once the features are in place, since a parameter that still looked
// empty would leave its chain unread in the stream.
std::uint32_t RkFeatureParameter::DeserializeData(RkDeserialization& stream) {
    RkFeatureTable* const table = GetFeatureReadTable(stream);
    if (table == nullptr || stream.GetVersion() < palvex::detail::kSharedFeatureVersion) {
        return 1;
    }
    if (const RkFeature* const first = GetFirstFeature(); first != nullptr) {
        if (palvex::detail::ReadModuleChain(stream, first->FunctionsHandler != nullptr,
                                            [&](RkDeserializationContext& context) {
                                                return context.FeatureModules().ReadParameterData(stream, *this);
                                            }) == 0) {
            stream.Fail(kRkgInputDamaged);
            return 0;
        }
    }
    if (stream.GetVersion() >= kListedParameterVersion) {
        table->ParameterList.Append(this);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// One feature

std::uint32_t RkFeatureParameterSingle::SerializeForm(RkSerialization& stream, bool headers) {
    // Without headers an empty parameter adds nothing of its own, not even a flag. With them the
    // reader learns from the flag whether a feature record follows.
    if (headers) {
        stream.WriteTypeId(kSingleType);
        stream.WriteBoolean(Feature.IsNull() ? 0 : 1);
    }
    if (!Feature.IsNull()) {
        Feature->Serialize(stream);
    }
    return SerializeData(stream);
}

std::uint32_t RkFeatureParameterSingle::Deserialize(RkDeserialization& stream) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return ReportReadFailure(stream);
    }
    // The flag and the record are separate answers: a set flag may still be followed by type id 0,
    // which ReadFeature accepts as no feature.
    if (present != 0 && ReadFeature(stream, Feature) == 0) {
        return 0;
    }
    return DeserializeData(stream);
}

// ---------------------------------------------------------------------------
// A list of features

std::uint32_t RkFeatureParameterArray::SerializeForm(RkSerialization& stream, bool headers) {
    if (headers) {
        stream.WriteTypeId(kArrayType);
        stream.WriteUnsignedInteger(Features.size);
    }
    // Null entries are written as type id 0 and keep their place: a list of A, null, B comes back
    // with three entries, so positions in it still match.
    for (std::uint32_t i = 0; i < Features.size; ++i) {
        WriteFeature(stream, Features.data[i].GetPointer());
    }
    return SerializeData(stream);
}

std::uint32_t RkFeatureParameterArray::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    // Each feature takes at least its type id's bits.
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return ReportReadFailure(stream);
    }
    // Starts the list over, so reading into a used object does not add to old features. Memory
    // then follows the features actually read, not the count in the stream.
    Features.SetCapacity(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkFeature> feature;
        if (ReadFeature(stream, feature) == 0) {
            return 0;
        }
        Features.Append(feature);
    }
    return DeserializeData(stream);
}

// ---------------------------------------------------------------------------
// A placed copy

std::uint32_t RkFeatureParameterCopy::SerializeForm(RkSerialization& stream, bool headers) {
    RkFeatureTable* const table = GetFeatureWriteTable(stream);
    if (table == nullptr) {
        // No lists to name the source and placement by: the features alone.
        std::uint32_t count = 0;
        const RkgCountedPtr<RkFeature>* features = GetFeatures(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            WriteFeature(stream, features[i].GetPointer());
        }
        // Skipping SerializeData changes nothing here, as it returns at once when no table is
        // attached.
        return 1;
    }
    // With a table the type id and flags are written whatever the caller asked for, because
    // Deserialize needs the flags to tell an index from a full record.
    static_cast<void>(headers);
    stream.WriteTypeId(kCopyType);
    stream.WriteBoolean(Transformation.IsNull() ? 0 : 1);
    if (!Transformation.IsNull()) {
        // A placement goes into the stream in full once and by index afterwards. The first copy
        // writes 1 and the record, which becomes entry 0 of an empty list; a second copy sharing
        // that placement writes 0 and index 0. Appending after writing matches the reader, which
        // appends once it has read the record.
        const std::int32_t index = table->Transformations.Find(Transformation);
        if (index >= 0) {
            stream.WriteBoolean(0);
            stream.WriteInteger(index);
        } else {
            stream.WriteBoolean(1);
            Transformation->Serialize(stream);
            table->Transformations.Append(Transformation);
        }
    }
    stream.WriteBoolean(Source == nullptr ? 0 : 1);
    if (Source != nullptr) {
        const std::int32_t index = table->ParameterList.Find(Source);
        if (index >= 0) {
            stream.WriteBoolean(0);
            stream.WriteInteger(index);
        } else {
            stream.WriteBoolean(1);
            // Read back by the parameter factory: always with its headers.
            if (Source->SerializeForm(stream, true) == 0) {
                return 0;
            }
            // From version 5077 the source has already listed itself in SerializeData, so
            // AppendUnique adds nothing; below that version this is what lists it. A plain Append
            // would enter it twice at 5077 and shift later indices away from the reader's.
            table->ParameterList.AppendUnique(Source);
        }
    }
    return SerializeData(stream);
}

std::uint32_t RkFeatureParameterCopy::Deserialize(RkDeserialization& stream) {
    RkFeatureTable* const table = GetFeatureReadTable(stream);
    std::uint32_t placed = 0;
    if (stream.ReadBoolean(placed) == 0) {
        return ReportReadFailure(stream);
    }
    if (placed != 0) {
        std::uint32_t here = 0;
        if (stream.ReadBoolean(here) == 0) {
            return ReportReadFailure(stream);
        }
        if (here != 0) {
            std::unique_ptr<RkCartesianTransformation3d> read;
            if (palvex::detail::ReadOperandTransformation(stream, read) == 0) {
                return 0;
            }
            // The parameter takes the transformation over, and the table then lists this same
            // object, so later copies that name its index share it.
            Transformation = read.release();
            if (table != nullptr) {
                table->Transformations.Append(Transformation);
            }
        } else {
            std::uint32_t index = 0;
            // Without a table an index has nothing to refer to, so it fails the read just as one
            // past the end does.
            if (table == nullptr || !ReadListIndex(stream, table->Transformations, index)) {
                return ReportReadFailure(stream);
            }
            Transformation = table->Transformations.data[index];
        }
    }
    std::uint32_t sourced = 0;
    if (stream.ReadBoolean(sourced) == 0) {
        return ReportReadFailure(stream);
    }
    if (sourced != 0) {
        std::uint32_t here = 0;
        if (stream.ReadBoolean(here) == 0) {
            return ReportReadFailure(stream);
        }
        if (here != 0) {
            RkFeatureParameter* read = nullptr;
            if (ReadFeatureParameter(stream, read) == 0) {
                return 0;
            }
            // The factory hands the source over without a reference. ReadSource takes one and so
            // keeps alive the object that Source points to.
            ReadSource = read;
            Source = read;
            // The counterpart of AppendUnique in SerializeForm: from version 5077 DeserializeData
            // has already listed the source, so appending it again would move the indices that
            // follow by one.
            if (table != nullptr && stream.GetVersion() < kListedParameterVersion) {
                table->ParameterList.Append(read);
            }
        } else {
            std::uint32_t index = 0;
            if (table == nullptr || !ReadListIndex(stream, table->ParameterList, index)) {
                return ReportReadFailure(stream);
            }
            Source = table->ParameterList.data[index];
            // A source only streams hold is kept alive by every copy naming
            // it; one owned by an entity or feature is left to its owner.
            const std::uint32_t count = Source->GetReferenceCount();
            if (count != 0 && count != RkgOwnedPtr<RkFeatureParameter>::kOwnedCount) {
                ReadSource = Source;
            }
        }
    }
    // Comes last, after the source: its nested read has listed itself by now, which gives it the
    // lower index, as in the writer.
    return DeserializeData(stream);
}

// ---------------------------------------------------------------------------
// The factory

std::uint32_t ReadFeatureParameter(RkDeserialization& stream, RkFeatureParameter*& out) {
    out = nullptr;
    std::uint32_t type = 0;
    // Type id 0 is a failure here, unlike in the feature factory, where it stands for no object.
    // On success `out` is therefore never null, and on failure it stays null.
    if (stream.ReadTypeId(type) == 0 || type == 0) {
        return ReportReadFailure(stream);
    }
    const ParameterDepthGuard depth;
    if (depth.TooDeep()) {
        return ReportReadFailure(stream);
    }
    RkFeatureParameter* made = nullptr;
    try {
        switch (type) {
            case kSingleType:
                made = new RkFeatureParameterSingle();
                break;
            case kArrayType:
                made = new RkFeatureParameterArray();
                break;
            case kCopyType:
                made = new RkFeatureParameterCopy();
                break;
            default:
                return ReportReadFailure(stream);
        }
    } catch (const std::bad_alloc&) {
        stream.Fail(kRkgInputMemory);
        return 0;
    }
    // Held while it reads: a failed read hands nothing over.
    RkgCountedPtr<RkFeatureParameter> held(made);
    if (made->Deserialize(stream) == 0) {
        return 0;
    }
    out = made;
    // Gives up the local reference without deleting the object, so the caller receives it unowned
    // and must take it into a pointer or delete it. On the failing return above, `held` still has
    // its reference and frees the object.
    held.Detach();
    return 1;
}
