#pragma once
// Base of every PRC entity: the name slots, linked items, modeller attributes
// and the PRC serialization slots.
// Members on other floors (see docs/layout.md): streaming.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkArrayOfModellerAttributes;
class RkDeserialization;
class RkMarkupLinkedItem;
class RkSerialization;
class RkSerializationWriteContext;

// Abstract: the two halves of the trunk (RkPRCBase, RkStep) keep names
// differently. Adds no data and no id of its own (it answers 1000040).
//
// WritePRC writes nothing at this level: every class with a PRC form writes
// its type code and its content itself.
class PALVEX_API RkPRCAllBase : public RkMemoryManageableObject {
public:
    RkPRCAllBase() noexcept = default;
    RkPRCAllBase(const RkPRCAllBase& other) = default;
    // Detaches the target from the objects that record it as a father, then
    // gives it a copy of the source's additional-data list.
    RkPRCAllBase& operator=(const RkPRCAllBase& other);
    // Detaches the object from its cyclic-reference fathers first; never throws.
    ~RkPRCAllBase() override;

    // Slot 5: the name text, null when the entity has none.
    virtual const RkWChar* GetName() const = 0;
    // Slot 6: sets the name from the string's text (a null text clears it).
    virtual void SetName(const RkString& name) = 0;
    // Slot 7: sets the name from a zero-terminated text (null clears it).
    virtual void SetName(const RkWChar* name) = 0;
    // Slot 8: a string holding a copy of the name; "" (never null) without one.
    virtual RkString GetNameCopy() const = 0;
    // Slot 9.
    virtual bool HasName() const = 0;

    // Slot 10: the entity's linked items and their count; the base has none
    // (count 0, null). Markups and views override it.
    virtual RkgCountedPtr<RkMarkupLinkedItem>* GetLinkedItems(std::uint32_t& count);

    // Slots 11 and 12: the attribute array kept under key 11000, or null.
    virtual RkArrayOfModellerAttributes* GetModellerAttributes();
    virtual RkArrayOfModellerAttributes* GetModellerAttributes() const;
    // Whether slot 11 gives an array.
    bool HasModellerAttributes();

    // Slot 13: the entity's PRC form; nothing at this level.
    virtual void WritePRC(RkSerialization& stream);
    // Slot 14: registers what a PRC write of the entity needs; 0 = failure.
    virtual std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context);
    // Slot 15: reads the entity's PRC form; 0 = failure.
    virtual std::uint32_t ReadPRC(RkDeserialization& stream);
    // Slot 16: native-format preparation; nothing at this level.
    virtual void PrepareSerialize(RkSerializationWriteContext& context);

    // The attributes of the PRC base content alone: the additional-data list
    // as a PRC attribute list (UnsignedInteger 0 without one). Answers 1.
    std::uint32_t WriteAttributes(RkSerialization& stream);

    // Clears, in every father recorded under key 10200, the linked items that
    // target this object, then drops that record. Runs from the destructor and
    // the assignment.
    void RemoveCyclicReferenceFathers();
};
