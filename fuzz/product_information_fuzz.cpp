// The product-information read of the owners over arbitrary bytes. The first
// two bytes pick the version of the read context (4000 to 8227, so streams
// older than the reader classes are reached too) and the next two its third
// version; the rest is the plain-bit stream. A read answers 1 with the input
// fine and an information made, or 0 with a status and nothing made. What was
// read writes back at the same versions to bits that read again as an
// information of the same reader and options: a writer that leaves out what
// its reader expects at some version shows here.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkProductInformationRecords.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "support/ProductInformationStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t span = 8227 - 4000 + 1;
    const std::uint32_t version = 4000 + (std::uint32_t{data[0]} << 8 | data[1]) % span;
    const std::uint32_t third = 4000 + (std::uint32_t{data[2]} << 8 | data[3]) % span;
    RkDeserializationContext context(version);
    context.FileInfo().SecondVersion = third;
    RkDeserialization stream(data + 4, static_cast<std::uint32_t>(size - 4), 1);
    stream.SetReadContext(&context);
    ProductStatusRecord status;
    RkgOwnedPtr<RkProductInformation> information;
    const std::uint32_t result = ReadProductInformation(stream, information, status);
    if (result != 0) {
        PALVEX_FUZZ_CHECK(stream.GetStatus() == 0 && information.Get() != nullptr);
        RkgOwnedPtr<RkProductInformation> copy;
        copy = information->Clone();
        PALVEX_FUZZ_CHECK(copy.Get() != nullptr && copy->IsCompatibleWith(information.Get(), nullptr));
        // Some values read take another form when written (an old-form Step
        // number with its top bit cleared): the second write must give back
        // what the first one read.
        const palvex::test::InformationReadBack back(
            palvex::test::WriteInformation(*information, version, status, third), version, third);
        PALVEX_FUZZ_CHECK(back.result == 1 && back.information.Get() != nullptr);
        const palvex::test::InformationReadBack again(
            palvex::test::WriteInformation(*back.information, version, back.status, third), version, third);
        PALVEX_FUZZ_CHECK(again.result == 1 && again.information.Get() != nullptr);
        PALVEX_FUZZ_CHECK(again.information->IsCompatibleWith(back.information.Get(), nullptr));
        PALVEX_FUZZ_CHECK(again.status.Word1 == back.status.Word1);
        // A generic information does not carry its modeller type.
        PALVEX_FUZZ_CHECK(information->IsGeneric() || back.information->ModellerType() == information->ModellerType());
    } else {
        PALVEX_FUZZ_CHECK(stream.GetStatus() != 0);
        // An object made before its content failed comes back with what it
        // read: it must be whole enough to copy.
        if (information.Get() != nullptr) {
            RkgOwnedPtr<RkProductInformation> copy;
            copy = information->Clone();
            PALVEX_FUZZ_CHECK(copy.Get() != nullptr && copy->IsCompatibleWith(information.Get(), nullptr));
        }
    }
    return 0;
}
