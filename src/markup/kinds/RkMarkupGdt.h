#pragma once
// The GD&T markup: tolerances (the feature control frame is their one
// concrete kind, a table of rows), four additional texts around the frame
// and the text properties it is drawn with.
// Members on other floors (see docs/layout.md): RkFeatureFrameControl in serialization/markup; RkMarkupGdt in
//   serialization/markup; RkTolerance in serialization/markup.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/RkRow.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkTolerance : public RkMemoryManageableObject {
public:
    RkTolerance() noexcept = default;
    RkTolerance(const RkTolerance& other) = default;
    RkTolerance& operator=(const RkTolerance&) = delete;
    ~RkTolerance() override;

    // 1000630, then 1000040.
    RKG_KIND(RkMemoryManageableObject);
    virtual bool IsFeatureFrameControl() const;
    // A new tolerance of the same class (count 0); null when the allocation
    // fails.
    virtual RkTolerance* Clone() const;

    // Own format: the type id, then the class's body. A plain tolerance has
    // no body, and its reader (after ReadTolerance took the id) reads
    // nothing. 1.
    virtual std::uint32_t Serialize(RkSerialization& stream);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
    // The tolerance part of every body: nothing; 1.
    std::uint32_t SerializeToleranceData(RkSerialization& stream);
};

class PALVEX_API RkFeatureFrameControl : public RkTolerance {
public:
    RkFeatureFrameControl() noexcept = default;
    // Shares the rows; Clone is the deep copy.
    RkFeatureFrameControl(const RkFeatureFrameControl& other) = default;
    ~RkFeatureFrameControl() override;

    // 1000631, then the tolerance's ids.
    RKG_KIND(RkTolerance);
    bool IsFeatureFrameControl() const override;
    // A new frame whose rows are clones of these, in order. Null when an
    // allocation fails.
    RkTolerance* Clone() const override;

    // Type id 1000631, then SerializeFrameData.
    std::uint32_t Serialize(RkSerialization& stream) override;
    // A checked row count, then each row by ReadRow, appended.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // Each row's prepare, in order.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The tolerance part, UnsignedInteger row count, each row's record. A
    // null row fails the output (status 1). 1.
    std::uint32_t SerializeFrameData(RkSerialization& stream);

    RkgArray<RkgCountedPtr<RkRow>> rows;
};

class PALVEX_API RkMarkupGdt : public RkMarkup {
public:
    static constexpr std::uint32_t kAdditionalTextCount = 4;

    RkMarkupGdt() noexcept = default;
    // Texts copied, every tolerance replaced by its clone, text properties
    // shared. Raises RkStrongAssertFailed when a clone cannot be made, so
    // that Clone answers null rather than a frame short of tolerances.
    RkMarkupGdt(const RkMarkupGdt& other);
    RkMarkupGdt& operator=(const RkMarkupGdt&) = delete;
    ~RkMarkupGdt() override;

    // 1000615, then the markup's ids.
    RKG_KIND(RkMarkup);
    // Own format: the type id, then SerializeGdtData: the markup base, the
    // additional texts in the order 2, 3, 0, 1, the tolerances (each behind
    // a presence flag below 4028), from 4071 the text properties by table
    // index, from 4191 the frame height and width. The body answers 0 when
    // the base fails. The prepare registers the text properties.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t SerializeGdtData(RkSerialization& stream);
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    bool IsGdtMarkup() const override;
    RkMarkupTextProperties* TextProperties() const override;
    // 9, with sub-type 1 when a tolerance is a feature control frame; 0.
    std::uint32_t GetMarkupType(std::uint32_t& type, std::uint32_t& subType) const override;

    // Index 0 to 3: the old text freed, a copy of the new one (or null)
    // stored. Any other index changes nothing.
    void SetAdditionalText(std::uint32_t index, const RkWChar* text);

    // Owned (new[]) or null.
    RkWChar* additionalTexts[kAdditionalTextCount] = {};
    // No null entry once the markup is complete.
    RkgArray<RkgCountedPtr<RkTolerance>> tolerances;
    RkgCountedPtr<RkMarkupTextProperties> textProperties;
};
