#include "plugins/readers/ReaderHandlers.h"

namespace {

// Every handler registers with no message module.
constexpr RkWChar kNoMessageModule[] = u"";

}  // namespace

namespace palvex::detail {

std::int32_t ModuleReaderHandler::LoadFunctions(HMODULE module) { return LoadModuleReaderFunctions(*this, module); }

}  // namespace palvex::detail

CatvekReaderHandler::CatvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Catvek"), moduleFile, RkString(kNoMessageModule), 2) {}

Cv5vekReaderHandler::Cv5vekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Cv5vek"), moduleFile, RkString(kNoMessageModule), 3) {}

CvvekReaderHandler::CvvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Cvvek"), moduleFile, RkString(kNoMessageModule), 4) {}

EucvekReaderHandler::EucvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Eucvek"), moduleFile, RkString(kNoMessageModule), 7) {}

IdeasvekReaderHandler::IdeasvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Ideasvek"), moduleFile, RkString(kNoMessageModule), 19) {}

IgevekReaderHandler::IgevekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Igevek"), moduleFile, RkString(kNoMessageModule), 9) {}

JtvekReaderHandler::JtvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Jtvek"), moduleFile, RkString(kNoMessageModule), 20) {}

ProevekReaderHandler::ProevekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Proevek"), moduleFile, RkString(kNoMessageModule), 16) {}

SatvekReaderHandler::SatvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Satvek"), moduleFile, RkString(kNoMessageModule), 15) {}

SetvekReaderHandler::SetvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Setvek"), moduleFile, RkString(kNoMessageModule), 17) {}

StepvekReaderHandler::StepvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Stepvek"), moduleFile, RkString(kNoMessageModule), 18) {}

StlvekReaderHandler::StlvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Stlvek"), moduleFile, RkString(kNoMessageModule), 12) {}

UgvekReaderHandler::UgvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Ugvek"), moduleFile, RkString(kNoMessageModule), 5) {}

UnivekReaderHandler::UnivekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Univek"), moduleFile, RkString(kNoMessageModule), 10) {}

VdavekReaderHandler::VdavekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Vdavek"), moduleFile, RkString(kNoMessageModule), 11) {}

WrlvekReaderHandler::WrlvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Wrlvek"), moduleFile, RkString(kNoMessageModule), 13) {}

XtvekReaderHandler::XtvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Xtvek"), moduleFile, RkString(kNoMessageModule), 6) {}

RWncvekReaderHandler::RWncvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"RWncvek"), moduleFile, RkString(kNoMessageModule), 21) {}

SlwvekReaderHandler::SlwvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Slwvek"), moduleFile, RkString(kNoMessageModule), 22) {}

CgrvekReaderHandler::CgrvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Cgrvek"), moduleFile, RkString(kNoMessageModule), 23) {}

XvlvekReaderHandler::XvlvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Xvlvek"), moduleFile, RkString(kNoMessageModule), 25) {}

PrcvekReaderHandler::PrcvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Prcvek"), moduleFile, RkString(kNoMessageModule), 24) {}

HpglvekReaderHandler::HpglvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Hpglvek"), moduleFile, RkString(kNoMessageModule), 26) {}

TopvekReaderHandler::TopvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Topvek"), moduleFile, RkString(kNoMessageModule), 27) {}

DxfvekReaderHandler::DxfvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Dxfvek"), moduleFile, RkString(kNoMessageModule), 14) {}

SdvekReaderHandler::SdvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Sdvek"), moduleFile, RkString(kNoMessageModule), 28) {}

R3dxmlvekReaderHandler::R3dxmlvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"R3dxmlvek"), moduleFile, RkString(kNoMessageModule), 29) {}

InvvekReaderHandler::InvvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Invvek"), moduleFile, RkString(kNoMessageModule), 30) {}

PdfvekReaderHandler::PdfvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Pdfvek"), moduleFile, RkString(kNoMessageModule), 32) {}

u3dvekReaderHandler::u3dvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"u3dvek"), moduleFile, RkString(kNoMessageModule), 33) {}

SevekReaderHandler::SevekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Sevek"), moduleFile, RkString(kNoMessageModule), 37) {}

IfcvekReaderHandler::IfcvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Ifcvek"), moduleFile, RkString(kNoMessageModule), 34) {}

r3dsvekReaderHandler::r3dsvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"r3dsvek"), moduleFile, RkString(kNoMessageModule), 41) {}

ObjvekReaderHandler::ObjvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Objvek"), moduleFile, RkString(kNoMessageModule), 38) {}

DaevekReaderHandler::DaevekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Daevek"), moduleFile, RkString(kNoMessageModule), 40) {}

KmzvekReaderHandler::KmzvekReaderHandler(const RkString& moduleFile)
    : palvex::detail::ModuleReaderHandler(RkString(u"Kmzvek"), moduleFile, RkString(kNoMessageModule), 39) {}
