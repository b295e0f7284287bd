#include "serialization/core/RkMarkupReaders.h"

#include "base/RkTypeIds.h"
#include "serialization/core/CodedEntityRead.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/core/RkSerialization.h"

namespace {

constexpr std::uint32_t kPrcMarkupType = 502;

auto MarkupOf(std::uint32_t known) {
    return [known](std::uint32_t code) { return code == known ? new RkMarkup() : nullptr; };
}

}  // namespace

std::uint32_t ReadPrcMarkup(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out) {
    return palvex::detail::ReadCodedEntity(stream, out, MarkupOf(kPrcMarkupType),
                                           [&](RkMarkup& m) { return m.ReadPRC(stream); });
}

std::uint32_t CreateMarkupFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out) {
    // The markup's own native content is not read yet: its base block alone
    // would leave the rest of the record to be read as what follows it.
    return palvex::detail::ReadCodedEntity(stream, out, MarkupOf(kRkMarkupType),
                                           [](RkMarkup&) -> std::uint32_t { return 0; });
}

std::uint32_t ReadLeaderSymbol(RkDeserialization& stream, RkgCountedPtr<RkLeaderSymbol>& out) {
    out = nullptr;
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

std::uint32_t RkLeaderSymbol::Serialize(RkSerialization& stream) const {
    if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetError(1);
    }
    return 0;
}

void RkLeaderSymbol::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}
