/*
 * Holds the small decisions that the product information classes of the readers share: which value
 * codes get an answer, when two records may be compared, and how data moves to and from the old
 * record form. The value lookups return false and leave the output untouched when they have no
 * answer, so a caller can go on to another source.
 */
#include "model/options/ProductInformationRules.h"

#include "model/options/RkOldProductInformation.h"

namespace palvex::detail {

bool FileNameValue(const RkProductInformation& self, std::uint16_t code, RkString& out) {
    if (code != RkProductValueCode::kFileName || self.GetFileName()->IsEmpty()) {
        return false;
    }
    out = *self.GetFileName();
    return true;
}

bool IsSameReader(const RkProductInformation& self, const RkProductInformation* other) {
    return other != nullptr && !other->IsGeneric() && other->ModellerType() == self.ModellerType();
}

// Only an exact single bit matches: code 8 gives slot 3, while 0, 3 and 64 give -1.
int MeasureSlot(std::uint16_t code) noexcept {
    for (int slot = 0; slot < 6; ++slot) {
        if (code == (1u << slot)) {
            return slot;
        }
    }
    return -1;
}

bool FixedMeasure(const double (&values)[6], std::uint16_t answered, std::uint16_t code, double& out) {
    const int slot = MeasureSlot(code);
    // The slot is tested first, so a combined code never indexes the table. With answered 5, code
    // 4 yields values[2] and code 2 is refused.
    if (slot < 0 || (code & answered) == 0) {
        return false;
    }
    out = values[slot];
    return true;
}

void TakeNamesAndFile(RkProductInformation& self, const RkOldProductInformation& record) {
    self.Strings() = record.Strings();
    self.SetFileName(record.GetFileName());
}

void FillReducedRecord(const RkProductInformation& self, RkOldProductInformation& record) {
    record.Strings() = self.Strings();
    record.SetFileName(*self.GetFileName());
    record.SetValue1(self.DoubleValue1());
    record.SetValue2(self.DoubleValue2());
    record.SetUnit(self.Unit());
    record.SetValue8(self.DoubleValue8());
    record.SetValue16(self.DoubleValue16());
    record.SetValue32(self.DoubleValue32());
    record.SetValueFlags(self.GetValueFlags(), true);
}

bool SameTextNoCase(const RkString& a, const RkString& b) {
    // Null and "" count as the same here, and the comparison below only ever sees two texts with
    // content.
    if (a.IsEmpty() || b.IsEmpty()) {
        return a.IsEmpty() && b.IsEmpty();
    }
    return a.CompareNoCase(b.GetText()) == 0;
}

bool SameText(const RkString& a, const RkString& b) {
    if (a.IsEmpty() || b.IsEmpty()) {
        return a.IsEmpty() && b.IsEmpty();
    }
    return a.Compare(b.GetText()) == 0;
}

}  // namespace palvex::detail
