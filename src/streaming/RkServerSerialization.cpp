/*
 * Binds the base serialization to the model file its server holds, and keeps the server pointer
 * and delay flag for later queries.
 */
#include "streaming/RkServerSerialization.h"

#include "model/structure/RkModelFileServer.h"

namespace {

// The bound object is not counted: the server keeps the model file alive.
RkgCountedObjectWithType* ModelFileOf(const RkModelFileServer* server) {
    if (server == nullptr) {
        return nullptr;
    }
    // A local, gone on return, so it cannot keep the returned pointer alive.
    RkgCountedPtr<RkModelFile> served;
    return server->ServedModelFile(served).GetPointer();
}

}  // namespace

RkServerSerialization::RkServerSerialization(RkModelFileServer* serverModel, std::uint8_t delayBrepData)
    : RkSerialization(ModelFileOf(serverModel)), delayBrepData(delayBrepData), serverModel(serverModel) {}

RkServerSerialization::~RkServerSerialization() = default;

// Any nonzero byte counts as true: the constructor stores its argument unchanged, the setter
// stores 0 or 1.
bool RkServerSerialization::DelaysBrepData() const { return delayBrepData != 0; }

void RkServerSerialization::SetDelayBrepData(bool delay) { delayBrepData = delay ? 1 : 0; }

void* RkServerSerialization::GetServerModel() const { return serverModel; }

RkSmallSerialization::~RkSmallSerialization() = default;
