#include "model/options/RkInfoFastCheck.h"

RkFastCheckPayload::~RkFastCheckPayload() = default;

RkInfoFastCheck::RkInfoFastCheck(const RkString& filePath) : FilePath(filePath) {}

RkInfoFastCheck::RkInfoFastCheck(const RkInfoFastCheck& other)
    : FilePath(other.FilePath),
      Status(other.Status),
      Detail(other.Detail),
      Details(other.Details),
      Payload(other.Payload) {}

RkInfoFastCheck& RkInfoFastCheck::operator=(const RkInfoFastCheck& other) {
    if (this == &other) {
        return *this;
    }
    FilePath = other.FilePath;
    Status = other.Status;
    Detail = other.Detail;
    Details = other.Details;
    if (other.Payload.GetPointer() != nullptr) {
        Payload = other.Payload;
    }
    return *this;
}

RkInfoFastCheck::~RkInfoFastCheck() = default;

void RkInfoFastCheck::CopyFrom(const RkInfoFastCheck& other) { *this = other; }
