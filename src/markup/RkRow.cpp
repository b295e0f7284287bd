#include "markup/RkRow.h"

RkRow::~RkRow() = default;

RkDrwRow::~RkDrwRow() = default;

RkDftRow::~RkDftRow() = default;

RkRow* RkRow::Clone() const { return new RkRow(*this); }

RkDrwRow* RkDrwRow::Clone() const { return new RkDrwRow(*this); }

RkDftRow* RkDftRow::Clone() const { return new RkDftRow(*this); }
