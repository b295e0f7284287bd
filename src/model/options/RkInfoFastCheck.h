#pragma once
// The record a reader's fast check receives: the file to check, and what the
// check may report back.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

// An object a fast check attaches to its record; records that share it hold
// it through its count, so the last of them deletes it.
class PALVEX_API RkFastCheckPayload : public RkgCountedObject {
public:
    ~RkFastCheckPayload() override;
};

class PALVEX_API RkInfoFastCheck {
public:
    static constexpr std::int32_t kNotChecked = -1001;

    // The path is shared.
    explicit RkInfoFastCheck(const RkString& filePath = RkString());
    RkInfoFastCheck(const RkInfoFastCheck& other);
    // Copies every field; a source payload is shared, a null one leaves the
    // target's.
    RkInfoFastCheck& operator=(const RkInfoFastCheck& other);
    virtual ~RkInfoFastCheck();
    // Assigns `other`.
    virtual void CopyFrom(const RkInfoFastCheck& other);

    RkString FilePath;
    std::int32_t Status = kNotChecked;
    RkString Detail{u""};
    RkgArray<RkString> Details;
    RkgCountedPtr<RkFastCheckPayload> Payload;
};
