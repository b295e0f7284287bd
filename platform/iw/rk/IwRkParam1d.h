#pragma once
// One-direction parametrisation mappers of the adapters: a kit parameter t
// maps to the native parameter scale·t + offset of the library geometry.
// The periodic mapper also folds native values into the native periodic
// window [periodStart, periodStart + period) and back into the window of the
// kit interval's image, which starts at imageStart.

#include <cstdint>

#include "iw/core/IwObject.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwRkParam1d : public IwRootObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkLinearParam1d;

    IwRkParam1d(const IwExtent1d& interval, double scale, double offset) noexcept;
    IwRkParam1d(const IwRkParam1d& other) noexcept;
    IwRkParam1d& operator=(const IwRkParam1d&) = delete;

    // Virtual operations in slot order.
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwRkParam1d() override;
    // A new copy of the same class; 1006 with *out untouched when allocation fails.
    virtual std::uint32_t Clone(IwRkParam1d** out) const;
    // Interval, scale and offset; 1006 for a null source.
    virtual std::uint32_t CopyFrom(const IwRkParam1d* source);
    // The identity over this mapper's interval, of the same family.
    virtual std::uint32_t CreateIdentity(IwRkParam1d** out) const;
    virtual double Map(double t) const;
    // `ref` is a kit parameter the answer should be near, `step` a native
    // distance; the linear mapper ignores both.
    virtual double Unmap(double s, const double* ref = nullptr, const double* step = nullptr) const;
    virtual std::uint32_t MapInterval(const IwExtent1d& interval, IwTA<IwExtent1d>& out) const;
    virtual std::uint32_t UnmapInterval(const IwExtent1d& interval, IwTA<IwExtent1d>& out) const;
    // Narrows the kit interval; 1001 when inverted or not inside it.
    virtual std::uint32_t SetDomain(const IwExtent1d& interval);
    virtual bool IsPeriodic() const;
    virtual bool IsAngular() const;
    // The period in kit units; 1001 for a linear mapper.
    virtual std::uint32_t GetPeriod(double* out) const;
    virtual double GetHalfTurn() const;
    virtual std::uint32_t ConvertAngleUnit(double halfTurn, double* factor);
    virtual std::uint32_t ToRadians(double* factor);
    virtual std::uint32_t ToDegrees(double* factor);
    virtual bool ContainsParameter(double t, bool anyPeriod) const;
    virtual double ClampParameter(double t, bool wrap) const;
    virtual double ClampNative(double s) const;
    // Sets the kit interval without a containment test; 1007 when inverted.
    virtual std::uint32_t SetInterval(const IwExtent1d& interval);

    // Map(t) becomes the former Map(min + max − t); the interval stays.
    std::uint32_t ReverseMapping() noexcept;
    // The kit interval becomes `interval`, the native image unchanged. 1000
    // without change when the ends already match within 1e-12; 1001 for a
    // zero length, 1007 for an inverted interval, both without change.
    std::uint32_t ReparametrizeMapping(const IwExtent1d& interval) noexcept;

    const IwExtent1d& GetInterval() const noexcept { return m_interval; }
    double GetScale() const noexcept { return m_scale; }
    double GetOffset() const noexcept { return m_offset; }

protected:
    IwExtent1d m_interval;
    double m_scale;
    double m_offset;
};

class PALVEX_API IwRkPeriodicParam1d : public IwRkParam1d {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkPeriodicParam1d;

    // Scale 1, offset 0, imageStart = interval min.
    IwRkPeriodicParam1d(const IwExtent1d& interval, double periodStart, double period) noexcept;
    IwRkPeriodicParam1d(const IwRkPeriodicParam1d& other) noexcept;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwRkPeriodicParam1d() override;
    std::uint32_t Clone(IwRkParam1d** out) const override;
    // As the base, then 1006 (base fields already copied) for a source that is
    // not periodic.
    std::uint32_t CopyFrom(const IwRkParam1d* source) override;
    std::uint32_t CreateIdentity(IwRkParam1d** out) const override;
    double Map(double t) const override;
    double Unmap(double s, const double* ref = nullptr, const double* step = nullptr) const override;
    // 1007 with `out` untouched when the interval maps onto more than a period.
    std::uint32_t MapInterval(const IwExtent1d& interval, IwTA<IwExtent1d>& out) const override;
    std::uint32_t UnmapInterval(const IwExtent1d& interval, IwTA<IwExtent1d>& out) const override;
    // 1001 when inverted or longer than a period; no containment test.
    std::uint32_t SetDomain(const IwExtent1d& interval) override;
    bool IsPeriodic() const override;
    bool IsAngular() const override;
    std::uint32_t GetPeriod(double* out) const override;
    double GetHalfTurn() const override;
    std::uint32_t ConvertAngleUnit(double halfTurn, double* factor) override;
    std::uint32_t ToRadians(double* factor) override;
    std::uint32_t ToDegrees(double* factor) override;
    bool ContainsParameter(double t, bool anyPeriod) const override;
    double ClampParameter(double t, bool wrap) const override;
    double ClampNative(double s) const override;
    // 1007 when inverted, 1001 when longer than a period.
    std::uint32_t SetInterval(const IwExtent1d& interval) override;
    // Folds s into the window starting at periodStart (fromPeriodStart) or
    // at imageStart; the window end folds onto its start. Values beyond the
    // unbounded marks (12345) pass unchanged.
    virtual double WrapNative(double s, bool fromPeriodStart) const;
    // Moves s by whole periods between the native and the image window.
    virtual double WrapToPeriod(double s, bool fromPeriodStart) const;

    double GetPeriodStart() const noexcept { return m_periodStart; }
    double GetNativePeriod() const noexcept { return m_period; }
    double GetImageStart() const noexcept { return m_imageStart; }

    // Gives `target` the source's kit period and direction and the source's
    // interval, all or nothing (the target is unchanged on failure).
    static std::uint32_t MatchPeriodicMapper(const IwRkParam1d& source, IwRkPeriodicParam1d& target) noexcept;

private:
    void UpdateImage() noexcept;
    double KitPeriod() const noexcept;
    bool LongerThanPeriod(const IwExtent1d& interval) const noexcept;

    double m_periodStart;
    double m_period;
    double m_imageStart;
};
