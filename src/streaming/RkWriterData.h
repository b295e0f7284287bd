#pragma once
// What a write to a target format is given: the output file, texts and
// numbers for the writer, the output callbacks it prints through and the
// write log. The writer type is the format id that also selects the writer
// module.

#include <array>
#include <cstdint>

#include "base/output/RkOutputFunctions.h"
#include "base/RkString.h"
#include "model/logs/RkWriteLogManager.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/RkGraphicParameters.h"

class RkMemoryManageableObject;
class RkSerializationWriteContext;

class PALVEX_API RkWriterData {
public:
    RkWriterData() = default;
    // The root value is the object's own: copies start at 0.
    RkWriterData(const RkWriterData&) noexcept : RootValue(0) {}
    RkWriterData& operator=(const RkWriterData&) noexcept { return *this; }
    virtual ~RkWriterData();
    virtual std::uint32_t GetWriterType() const = 0;

    std::uint64_t RootValue = 0;
};

class PALVEX_API RkModelFileWriterData : public RkWriterData {
public:
    RkModelFileWriterData();
    // The texts are shared.
    RkModelFileWriterData(const RkString& text1, const RkString& fileName, const RkString& text2,
                          const RkString& text3, std::uint32_t number1);
    // Shares the texts and the log; copies the numbers and the callbacks.
    RkModelFileWriterData(const RkModelFileWriterData& other);
    RkModelFileWriterData& operator=(const RkModelFileWriterData& other);
    ~RkModelFileWriterData() override;
    // 0.
    std::uint32_t GetWriterType() const override;

    RkString FileName{u""};
    RkString WriterText2{u""};
    RkString WriterText3{u""};
    RkString WriterText1{u""};
    std::uint32_t WriterNumber1 = 0;
    std::uint32_t WriterNumber2 = 0;
    RkString WriterText4;
    // The library's own callbacks unless the host gives its own.
    RkOutputFunctions OutputFunctions;
    // Without it nothing of the write is logged.
    RkgCountedPtr<RkWriteLogManager> WriteLog;
};

// The options of the library's own PRC writer.
class PALVEX_API RkModelFileWriterDataPrc : public RkModelFileWriterData {
public:
    RkModelFileWriterDataPrc();
    RkModelFileWriterDataPrc(const RkString& text1, const RkString& fileName, const RkString& text2,
                             const RkString& text3, RkSerializationWriteContext* writeContext, std::uint32_t number1,
                             bool flag1, bool flag2);
    RkModelFileWriterDataPrc(const RkModelFileWriterDataPrc&) = delete;
    RkModelFileWriterDataPrc& operator=(const RkModelFileWriterDataPrc&) = delete;
    ~RkModelFileWriterDataPrc() override;
    // 24.
    std::uint32_t GetWriterType() const override;

    bool PrcFlag1 = false;
    bool PrcFlag2 = false;
    std::uint64_t PrcValue1 = 0;
    RkString PrcText;
    std::uint64_t PrcValue2 = 0;
    // The write context the write belongs to.
    RkSerializationWriteContext* WriteContext = nullptr;
    double PrcDouble1 = 1.0;
    double PrcDouble2 = 1.0;
    double PrcDouble3 = 0.1;
    // Assigned to the data the PRC write writes.
    RkGraphicParameters TessellationParameters;
    RkString ModelText;
    // Whose modeller attributes the PRC write copies; null for none.
    RkMemoryManageableObject* AttributeSource = nullptr;
    std::array<std::uint8_t, 16> ApplicationUuid{};
};

// The writer data of the writer modules: the library holds only their type.
class PALVEX_API RkModelFileWriterDataIgs : public RkModelFileWriterData {
public:
    std::uint32_t GetWriterType() const override;
};

class PALVEX_API RkModelFileWriterDataStep : public RkModelFileWriterData {
public:
    std::uint32_t GetWriterType() const override;
};

class PALVEX_API RkModelFileWriterDataU3d : public RkModelFileWriterData {
public:
    std::uint32_t GetWriterType() const override;
};

class PALVEX_API RkModelFileWriterDataWrl : public RkModelFileWriterData {
public:
    std::uint32_t GetWriterType() const override;
};

class PALVEX_API RkModelFileWriterDataXt : public RkModelFileWriterData {
public:
    std::uint32_t GetWriterType() const override;
};
