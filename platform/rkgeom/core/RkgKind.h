#pragma once
// The kind test and the clone, stated once per class. A class that adds one
// type id to its base's kind names its base in its header and its id in its
// source; the members stay out of line, so each class keeps exporting its own
// GetType, IsOfType and Clone from the library that defines it.
//
//   class PALVEX_API RkGeometricSet : public RkRepresentationItem {
//   public:
//       RKG_KIND(RkRepresentationItem);           // GetType and IsOfType
//       ...
//   // RkGeometricSet.cpp
//   RKG_DEFINE_KIND(RkGeometricSet, kRkGeometricSetType)
//
// RKG_KIND_TEST declares IsOfType alone, for a class that answers its base's
// GetType; RKG_ROOT_KIND and its definition are for a class whose kind accepts
// its own id only. Kind tests never use run-time type information.

#include <cstdint>

// In the class's public section. KindBase names the class whose kind this
// one's extends.
#define RKG_KIND(Base)                                  \
    using KindBase = Base;                              \
    std::uint32_t GetType() const override;             \
    bool IsOfType(std::uint32_t type) const override

#define RKG_ROOT_KIND()                        \
    std::uint32_t GetType() const override;    \
    bool IsOfType(std::uint32_t type) const override

#define RKG_KIND_TEST(Base)  \
    using KindBase = Base;   \
    bool IsOfType(std::uint32_t type) const override

// In the class's source file, at namespace scope.
#define RKG_DEFINE_KIND(Class, typeId)                                                                   \
    std::uint32_t Class::GetType() const { return (typeId); }                                            \
    bool Class::IsOfType(std::uint32_t type) const { return type == (typeId) || KindBase::IsOfType(type); }

#define RKG_DEFINE_ROOT_KIND(Class, typeId)                   \
    std::uint32_t Class::GetType() const { return (typeId); } \
    bool Class::IsOfType(std::uint32_t type) const { return type == (typeId); }

#define RKG_DEFINE_KIND_TEST(Class, typeId) \
    bool Class::IsOfType(std::uint32_t type) const { return type == (typeId) || KindBase::IsOfType(type); }

// The clone of a copyable class: a new copy of *this, answered as the
// clone's declared type.
#define RKG_DEFINE_CLONE(Class, Result) \
    Result* Class::Clone() const { return new Class(*this); }
