/*
 * Stores face graphics as one code per face plus a record for each change, and expands them again
 * in Decode. Each code 3 consumes the next record in order, so codes and records must be added in
 * face order.
 */
#include "topology/swap/RkGraphicsInMemory.h"

RkGraphicsInMemory::RkGraphicsInMemory(const RkGraphicsInMemory& other)
    : RkMemoryManageableObject(other), codes(other.codes), records(other.records) {}

RkGraphicsInMemory::~RkGraphicsInMemory() = default;

void RkGraphicsInMemory::AddNew(const RkGraphics& graphics) {
    codes.Append(kNew);
    records.Append(graphics);
}

// Never cuts below what is stored: with 5 codes and 2 records, Reserve(3) gives capacities 5 and
// 3.
void RkGraphicsInMemory::Reserve(std::uint32_t n) {
    codes.SetCapacity(n < codes.size ? codes.size : n);
    records.SetCapacity(n < records.size ? records.size : n);
}

void RkGraphicsInMemory::Trim() {
    codes.SetCapacity(codes.size);
    records.SetCapacity(records.size);
}

std::int32_t RkGraphicsInMemory::Decode(RkgArray<std::uint8_t>& flags, RkgArray<RkGraphics>& graphics) const {
    flags.Clear();
    graphics.Clear();
    flags.Reserve(codes.size);
    graphics.Reserve(codes.size);
    // Codes 3, 1, 0, 1, 3 with records A and B give A, A, default, A, B: a face without graphics
    // does not reset the current record. A leading 1 yields the default with flag 1.
    RkGraphics current = DefaultFaceGraphics();
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < codes.size; ++i) {
        const std::uint8_t code = codes.data[i];
        flags.Append(static_cast<std::uint8_t>(code & 1));
        if ((code & 1) == 0) {
            graphics.Append(DefaultFaceGraphics());
            continue;
        }
        // A damaged run never reads past the records.
        if ((code & 2) != 0 && next < records.size) {
            current = records.data[next++];
        }
        graphics.Append(current);
    }
    return 0;
}

RkGraphics DefaultFaceGraphics() noexcept {
    RkGraphics graphics(RkGraphics::kNoIndex, RkGraphics::kNoIndex, 0);
    graphics.SetShow(true, true);
    return graphics;
}
