#include "markup/RkRow.h"

RkRow::~RkRow() = default;

RkDrwRow::~RkDrwRow() = default;

RkDftRow::~RkDftRow() = default;
