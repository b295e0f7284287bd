#pragma once
// The serializers beside the PRC one: the serving side's native write, which
// can delay B-rep data into the serving-side model file, and a plain bit
// writer for short key texts.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkSerialization.h"

class RkModelFileServer;

// The server model is not owned and must outlive the serialization.
class PALVEX_API RkServerSerialization : public RkSerialization {
public:
    // Bound to the model file the server holds (not counted), or to nothing
    // without a server.
    RkServerSerialization(RkModelFileServer* serverModel, std::uint8_t delayBrepData);
    ~RkServerSerialization() override;

    bool DelaysBrepData() const override;
    void SetDelayBrepData(bool delay) override;
    // The RkModelFileServer, or null.
    void* GetServerModel() const override;

private:
    std::uint8_t delayBrepData;
    RkModelFileServer* serverModel;
};

// RKGEOM's writer with no PRC context: RKGEOM's version and value forms.
class PALVEX_API RkSmallSerialization : public RkgSerialization {
public:
    RkSmallSerialization() = default;
    ~RkSmallSerialization() override;
};
