#pragma once
// A data-free base for objects exchanged with reader and writer modules; its
// operations do nothing here, and what they mean is the modules'.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkReaderWriterData {
public:
    RkReaderWriterData() = default;
    RkReaderWriterData(const RkReaderWriterData&) = default;
    RkReaderWriterData& operator=(const RkReaderWriterData&) = default;
    virtual ~RkReaderWriterData();

    // False.
    virtual bool Operation1();
    virtual void Operation2(std::uint32_t value, void* first, void* second);
    virtual void Operation3(void* argument);
    // False.
    virtual bool Operation4();
    // False.
    virtual bool Operation5();
    // 0.
    virtual std::int32_t Operation6();
    // 0.
    virtual std::int32_t Operation7();
    // -1.
    virtual std::int32_t Operation8(void* argument);
    // -1.
    virtual std::int32_t Operation9(void* argument);
    virtual void Operation10(std::uint32_t value, void* argument);
};
