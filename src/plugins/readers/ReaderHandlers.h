#pragma once
// The 36 readers the library knows, one handler class each. Every class
// builds its base with its own name and type id and loads its functions from
// its module's "<Name>LoadFunctions" entry.

#include <cstdint>

#include "base/RkString.h"
#include "plugins/readers/RkReaderHandler.h"
#include "rkgeom/core/RkgDefs.h"
#include "win/WinTypes.h"

namespace palvex::detail {

// What the 36 classes share: the load from the module's entry.
class PALVEX_API ModuleReaderHandler : public RkReaderHandler {
public:
    using RkReaderHandler::RkReaderHandler;
    std::int32_t LoadFunctions(HMODULE module) override;
};

}  // namespace palvex::detail

class PALVEX_API CatvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit CatvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API Cv5vekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit Cv5vekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API CvvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit CvvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API EucvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit EucvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API IdeasvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit IdeasvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API IgevekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit IgevekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API JtvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit JtvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API ProevekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit ProevekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API SatvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit SatvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API SetvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit SetvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API StepvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit StepvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API StlvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit StlvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API UgvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit UgvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API UnivekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit UnivekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API VdavekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit VdavekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API WrlvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit WrlvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API XtvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit XtvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API RWncvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit RWncvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API SlwvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit SlwvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API CgrvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit CgrvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API XvlvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit XvlvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API PrcvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit PrcvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API HpglvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit HpglvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API TopvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit TopvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API DxfvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit DxfvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API SdvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit SdvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API R3dxmlvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit R3dxmlvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API InvvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit InvvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API PdfvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit PdfvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API u3dvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit u3dvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API SevekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit SevekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API IfcvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit IfcvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API r3dsvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit r3dsvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API ObjvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit ObjvekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API DaevekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit DaevekReaderHandler(const RkString& moduleFile);
};

class PALVEX_API KmzvekReaderHandler final : public palvex::detail::ModuleReaderHandler {
public:
    explicit KmzvekReaderHandler(const RkString& moduleFile);
};
