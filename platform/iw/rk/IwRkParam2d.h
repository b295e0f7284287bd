#pragma once
// The surface adapter's parametrisation: one mapper per kit direction, a flag
// for kit directions exchanged against the native ones, and the kit domain.
// It lives by value in its adapter and owns both mappers.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "iw/rk/IwRkParam1d.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwRkParam2d final {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkParam2d;

    IwRkParam2d() noexcept = default;
    // Clones the source's mappers; a failed clone leaves that mapper null.
    IwRkParam2d(const IwRkParam2d& other) noexcept;
    IwRkParam2d& operator=(const IwRkParam2d&) = delete;
    ~IwRkParam2d();

    virtual std::uint32_t GetTypeId() const;
    virtual bool IsKindOf(std::uint32_t typeId) const;

    // The mapper of kit direction 0 (u) or 1 (v); with nativeOrder on a
    // swapped pair, the mapper of that native direction instead.
    IwRkParam1d* GetKitMapper(int direction, bool nativeOrder) const noexcept;
    bool IsSwapped() const noexcept { return m_swapped != 0; }
    const IwExtent2d& GetDomain() const noexcept { return m_domain; }

    // Clones both; on success the former ones go and, when both intervals are
    // ordered, the domain becomes their product. A failed clone keeps the
    // former mappers and answers 1006.
    std::uint32_t SetMappers(const IwRkParam1d& u, const IwRkParam1d& v) noexcept;
    // Scales and offsets in kit order, or native order when asked; 1001 when
    // a mapper is missing.
    std::uint32_t GetScales(double out[2], bool nativeOrder) const noexcept;
    std::uint32_t GetOffsets(double out[2], bool nativeOrder) const noexcept;
    // 1001 with `out` untouched when a mapper is missing.
    std::uint32_t KitToNative(double out[2], const double kit[2], bool nativeOrder) const;
    // `ref` is a kit (u, v) pair, `steps` native distances (exchanged in
    // place on a swapped pair with nativeOrder).
    std::uint32_t NativeToKit(double out[2], const double native[2], bool nativeOrder, const double* ref = nullptr,
                              double* steps = nullptr) const;
    // The native boxes that together make the image of a kit box, first
    // native direction outer; splitDirections receives 1 when the second
    // native direction split, then 0 when the first did. 1001 when a mapper
    // is missing or an image is empty, 1007 for an inverted box.
    std::uint32_t KitBoxToNativeBoxes(const IwExtent2d& box, IwTA<IwExtent2d>& out, bool nativeOrder,
                                      IwTA<std::uint32_t>* splitDirections = nullptr, bool keepWhole = false) const;
    // Narrow (SetDomain) or set (SetInterval) both kit intervals, or
    // reparametrise both onto the box: all or nothing.
    std::uint32_t RestrictMappers(const IwExtent2d& box) noexcept;
    std::uint32_t RestrictMappersUnchecked(const IwExtent2d& box) noexcept;
    std::uint32_t ReparametrizeMappers(const IwExtent2d& box) noexcept;
    // Exchanges the kit directions. An empty domain is refused with 1007 and
    // nothing changes: flag, mappers and domain stay together.
    std::uint32_t SwapMappers() noexcept;
    // Reverses the mapper of native direction 0 or 1; 1001 for others.
    std::uint32_t ReverseNativeDirection(int direction) noexcept;
    bool IsNativeDirectionReversed(int direction) const noexcept;

private:
    enum class Change { Domain, Interval, Reparametrize };
    std::uint32_t ChangeMappers(const IwExtent2d& box, Change change) noexcept;
    IwRkParam1d* NativeMapper(int direction) const noexcept;

    IwRkParam1d* m_pU = nullptr;
    IwRkParam1d* m_pV = nullptr;
    std::uint32_t m_swapped = 0;
    IwExtent2d m_domain{};
};
