/*
 * Supplies the kind tests and the copying of frame rows, and keeps the reference compartments of
 * the structured row. Both kind questions answer false on the base, and each subclass turns one of
 * them true. Clone is overridden per class, so a copy made through a base pointer keeps its full
 * class.
 */
#include "markup/RkRow.h"

#include "markup/kinds/RkMarkupKindCopies.h"

RkRow::~RkRow() = default;

bool RkRow::IsDrwRow() const { return false; }

bool RkRow::IsDftRow() const { return false; }

RkRow* RkRow::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkDrwRow::RkDrwRow(const RkDrwRow& other)
    : RkRow(other),
      valueText(other.valueText),
      zonePrefix(other.zonePrefix),
      valueModifier(other.valueModifier),
      freeState(other.freeState),
      secondSymbol(other.secondSymbol) {
    // A unique_ptr cannot be copied, so each entry is duplicated; absent compartments stay null.
    for (std::uint32_t i = 0; i < kReferenceCount; ++i) {
        if (other.references[i]) {
            references[i] = std::make_unique<RkDrwRowReference>(*other.references[i]);
        }
    }
}

RkDrwRow::~RkDrwRow() = default;

bool RkDrwRow::IsDrwRow() const { return true; }

RkDrwRow* RkDrwRow::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

void RkDrwRow::SetReference(std::uint32_t index, const RkString& text, std::uint32_t modifier) {
    if (index >= kReferenceCount) {
        return;
    }
    // The new entry is filled before the old one goes, as `text` may belong to the old one.
    auto entry = std::make_unique<RkDrwRowReference>();
    entry->text = text;
    entry->modifier = modifier;
    references[index] = std::move(entry);
}

const RkDrwRowReference* RkDrwRow::GetReference(std::uint32_t index) const noexcept {
    return index < kReferenceCount ? references[index].get() : nullptr;
}

RkDftRow::~RkDftRow() = default;

bool RkDftRow::IsDftRow() const { return true; }

RkDftRow* RkDftRow::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkString* RkDftRow::GetTexts() { return cells.data; }
