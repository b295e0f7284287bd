#pragma once
// Rows of a reference frame: drawing rows and datum-feature rows. Their
// cells come with the markup model.

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

class RkSerialization;

// The three answer the root's identity (1000040).
class PALVEX_API RkRow : public RkMemoryManageableObject {
public:
    RkRow() noexcept = default;
    RkRow(const RkRow& other) = default;
    RkRow& operator=(const RkRow&) = delete;
    ~RkRow() override;

    // Slot 5: the own-format record. The rows' records are not written yet,
    // so the write marks the output failed (with a trace).
    virtual void Serialize(RkSerialization& stream) const;
    // Slot 10: a new copy of the row's own class (count 0).
    virtual RkRow* Clone() const;
};

class PALVEX_API RkDrwRow : public RkRow {
public:
    RkDrwRow() noexcept = default;
    RkDrwRow(const RkDrwRow& other) = default;
    ~RkDrwRow() override;

    RkDrwRow* Clone() const override;
};

class PALVEX_API RkDftRow : public RkRow {
public:
    RkDftRow() noexcept = default;
    RkDftRow(const RkDftRow& other) = default;
    ~RkDftRow() override;

    RkDftRow* Clone() const override;
};
