#include "serialization/ReadOwnedProductInformation.h"

#include <memory>
#include <new>

#include "model/RkProductInformationGeneric.h"
#include "plugins/options/RkProductInformation3dxmlvek.h"
#include "plugins/options/RkProductInformationCatvek.h"
#include "plugins/options/RkProductInformationCgrvek.h"
#include "plugins/options/RkProductInformationCv5vek.h"
#include "plugins/options/RkProductInformationIdeasvek.h"
#include "plugins/options/RkProductInformationInvvek.h"
#include "plugins/options/RkProductInformationPdfvek.h"
#include "plugins/options/RkProductInformationProevek.h"
#include "plugins/options/RkProductInformationSdvek.h"
#include "plugins/options/RkProductInformationSlwvek.h"
#include "plugins/options/RkProductInformationStepvek.h"
#include "plugins/options/RkProductInformationUgvek.h"
#include "serialization/ProductInformationStreaming.h"
#include "serialization/ProductStatusRecord.h"
#include "serialization/RkDeserialization.h"

RkProductInformation* CreateProductInformationForType(std::uint32_t modellerType) {
    switch (modellerType) {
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

std::uint32_t ReadOwnedProductInformation(RkDeserialization& stream, ProductStatusRecord& status,
                                          RkgOwnedPtr<RkProductInformation>& out) {
    using namespace palvex::detail;
    // The old-record form of streams below 4113 is not read yet.
    if (stream.GetVersion() < kProductInformationClassVersion) {
        return ProductReadFailed(stream);
    }
    bool generic = false;
    if (ReadProductBool(stream, generic) == 0) {
        return 0;
    }
    std::int32_t type = 0;
    if (!generic && ReadProductInteger(stream, type) == 0) {
        return 0;
    }
    std::unique_ptr<RkProductInformation> information;
    try {
        if (!generic) {
            information.reset(CreateProductInformationForType(static_cast<std::uint32_t>(type)));
        }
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
    if (information->Deserialize(stream, status) == 0) {
        return ProductReadFailed(stream);
    }
    out = information.release();
    return 1;
}
