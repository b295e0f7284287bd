/*
 * Carries points and boxes between kit and native parameters through two one-dimensional mappers
 * that the object owns. m_pU and m_pV are stored in kit order, and a non-zero m_swapped says that
 * native direction 0 belongs to m_pV; GetKitMapper resolves this for the methods that want native
 * order. SetMappers and ChangeMappers get both directions done before they commit, using clones or
 * backups, and they write m_domain last so that it stays in step with the mappers. Status 1000 is
 * success, and the methods that need both mappers answer 1001 while one is null.
 */
#include "iw/rk/IwRkParam2d.h"

#include <utility>

namespace {

// Takes the pointer by reference so that it is null afterwards and a second call on the same
// variable does nothing.
void DestroyMapper(IwRkParam1d*& mapper) noexcept {
    if (mapper != nullptr) mapper->Destroy(1);
    mapper = nullptr;
}

// The copy constructor has no status to return, so a failed clone can only show up as a null
// mapper, which later calls answer with 1001.
IwRkParam1d* CloneOrNull(const IwRkParam1d* source) noexcept {
    IwRkParam1d* copy = nullptr;
    if (source != nullptr && source->Clone(&copy) != 1000) copy = nullptr;
    return copy;
}

}  // namespace

IwRkParam2d::IwRkParam2d(const IwRkParam2d& other) noexcept
    : m_pU(CloneOrNull(other.m_pU)),
      m_pV(CloneOrNull(other.m_pV)),
      m_swapped(other.m_swapped),
      m_domain(other.m_domain) {}

IwRkParam2d::~IwRkParam2d() {
    DestroyMapper(m_pU);
    DestroyMapper(m_pV);
}

std::uint32_t IwRkParam2d::GetTypeId() const { return kTypeId; }

bool IwRkParam2d::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId; }

IwRkParam1d* IwRkParam2d::GetKitMapper(int direction, bool nativeOrder) const noexcept {
    // The exchange applies only when both conditions hold. With the flag set, direction 0 gives
    // m_pU in kit order and m_pV in native order.
    const bool exchange = nativeOrder && m_swapped != 0;
    if (direction == 0) return exchange ? m_pV : m_pU;
    if (direction == 1) return exchange ? m_pU : m_pV;
    return nullptr;
}

IwRkParam1d* IwRkParam2d::NativeMapper(int direction) const noexcept { return GetKitMapper(direction, true); }

std::uint32_t IwRkParam2d::SetMappers(const IwRkParam1d& u, const IwRkParam1d& v) noexcept {
    // Both clones are made before either member is touched. A failure therefore changes nothing,
    // and u and v may even refer to the mappers this object already holds.
    IwRkParam1d* newU = nullptr;
    if (const std::uint32_t status = u.Clone(&newU); status != 1000) return status;
    IwRkParam1d* newV = nullptr;
    if (const std::uint32_t status = v.Clone(&newV); status != 1000) {
        DestroyMapper(newU);
        return status;
    }
    DestroyMapper(m_pU);
    DestroyMapper(m_pV);
    m_pU = newU;
    m_pV = newV;
    const IwExtent1d& ui = m_pU->GetInterval();
    const IwExtent1d& vi = m_pV->GetInterval();
    // When either interval is not ordered, the new mappers are still installed and m_domain keeps
    // its earlier value.
    if (ui.min <= ui.max && vi.min <= vi.max) m_domain = IwExtent2d{ui, vi};
    return 1000;
}

std::uint32_t IwRkParam2d::GetScales(double out[2], bool nativeOrder) const noexcept {
    const IwRkParam1d* const a = GetKitMapper(0, nativeOrder);
    const IwRkParam1d* const b = GetKitMapper(1, nativeOrder);
    // Both mappers are checked before the first write, so out is never half filled.
    if (a == nullptr || b == nullptr) return 1001;
    out[0] = a->GetScale();
    out[1] = b->GetScale();
    return 1000;
}

std::uint32_t IwRkParam2d::GetOffsets(double out[2], bool nativeOrder) const noexcept {
    const IwRkParam1d* const a = GetKitMapper(0, nativeOrder);
    const IwRkParam1d* const b = GetKitMapper(1, nativeOrder);
    if (a == nullptr || b == nullptr) return 1001;
    out[0] = a->GetOffset();
    out[1] = b->GetOffset();
    return 1000;
}

std::uint32_t IwRkParam2d::KitToNative(double out[2], const double kit[2], bool nativeOrder) const {
    if (m_pU == nullptr || m_pV == nullptr) return 1001;
    // Each mapper reads its own kit coordinate; only the results are exchanged. Both are computed
    // before out is written, so out and kit may be the same array.
    const double a = m_pU->Map(kit[0]);
    const double b = m_pV->Map(kit[1]);
    const bool exchange = nativeOrder && m_swapped != 0;
    out[0] = exchange ? b : a;
    out[1] = exchange ? a : b;
    return 1000;
}

std::uint32_t IwRkParam2d::NativeToKit(double out[2], const double native[2], bool nativeOrder, const double* ref,
                                       double* steps) const {
    if (m_pU == nullptr || m_pV == nullptr) return 1001;
    double first = native[0];
    double second = native[1];
    if (nativeOrder && m_swapped != 0) {
        // The input is brought into kit order first, because m_pU and m_pV are used directly
        // below. Steps (3, 5) become (5, 3), so steps[0] goes to m_pU, and the caller's array
        // stays exchanged after the call. ref is already in kit order and is not touched.
        std::swap(first, second);
        if (steps != nullptr) std::swap(steps[0], steps[1]);
    }
    const double u = m_pU->Unmap(first, ref, steps);
    const double v = m_pV->Unmap(second, ref != nullptr ? ref + 1 : nullptr, steps != nullptr ? steps + 1 : nullptr);
    out[0] = u;
    out[1] = v;
    return 1000;
}

std::uint32_t IwRkParam2d::KitBoxToNativeBoxes(const IwExtent2d& box, IwTA<IwExtent2d>& out, bool nativeOrder,
                                               IwTA<std::uint32_t>* splitDirections, bool) const {
    if (m_pU == nullptr || m_pV == nullptr) return 1001;
    // Written as a negated comparison so that a NaN bound is refused along with an inverted range.
    if (!(box.u.min <= box.u.max) || !(box.v.min <= box.v.max)) return 1007;
    const bool exchange = nativeOrder && m_swapped != 0;
    // The ranges are exchanged together with the mappers, so that box.v still goes to m_pV when
    // m_pV serves native direction 0.
    const IwExtent1d& firstRange = exchange ? box.v : box.u;
    const IwExtent1d& secondRange = exchange ? box.u : box.v;
    IwTA<IwExtent1d> first;
    IwTA<IwExtent1d> second;
    if (const std::uint32_t status = GetKitMapper(0, nativeOrder)->MapInterval(firstRange, first); status != 1000)
        return status;
    if (const std::uint32_t status = GetKitMapper(1, nativeOrder)->MapInterval(secondRange, second); status != 1000)
        return status;
    if (first.GetSize() == 0 || second.GetSize() == 0) return 1001;
    out.RemoveAll();
    // Pairs every piece of one direction with every piece of the other. Two pieces in the first
    // and three in the second give six boxes, with second[j] changing fastest.
    for (std::uint32_t i = 0; i < first.GetSize(); ++i)
        for (std::uint32_t j = 0; j < second.GetSize(); ++j) out.Add(IwExtent2d{first[i], second[j]});
    if (splitDirections != nullptr) {
        if (second.GetSize() > 1) splitDirections->Add(1);
        if (first.GetSize() > 1) splitDirections->Add(0);
    }
    return 1000;
}

std::uint32_t IwRkParam2d::ChangeMappers(const IwExtent2d& box, Change change) noexcept {
    if (!(box.u.min <= box.u.max) || !(box.v.min <= box.v.max)) return 1007;
    if (m_pU == nullptr || m_pV == nullptr) return 1001;
    const auto apply = [change](IwRkParam1d& mapper, const IwExtent1d& range) -> std::uint32_t {
        switch (change) {
            case Change::Domain: return mapper.SetDomain(range);
            case Change::Interval: return mapper.SetInterval(range);
            case Change::Reparametrize: return mapper.ReparametrizeMapping(range);
        }
        return 1001;
    };
    // Each mapper is cloned before it is changed, so a failure in v can also undo the change
    // already made to u. Whatever status a mapper gives, the caller sees 1001.
    IwRkParam1d* backupU = nullptr;
    if (m_pU->Clone(&backupU) != 1000) return 1001;
    if (apply(*m_pU, box.u) != 1000) {
        m_pU->CopyFrom(backupU);
        DestroyMapper(backupU);
        return 1001;
    }
    IwRkParam1d* backupV = nullptr;
    if (m_pV->Clone(&backupV) != 1000) {
        m_pU->CopyFrom(backupU);
        DestroyMapper(backupU);
        return 1001;
    }
    if (apply(*m_pV, box.v) != 1000) {
        m_pV->CopyFrom(backupV);
        m_pU->CopyFrom(backupU);
        DestroyMapper(backupU);
        DestroyMapper(backupV);
        return 1001;
    }
    m_domain = box;
    DestroyMapper(backupU);
    DestroyMapper(backupV);
    return 1000;
}

std::uint32_t IwRkParam2d::RestrictMappers(const IwExtent2d& box) noexcept { return ChangeMappers(box, Change::Domain); }

std::uint32_t IwRkParam2d::RestrictMappersUnchecked(const IwExtent2d& box) noexcept {
    return ChangeMappers(box, Change::Interval);
}

std::uint32_t IwRkParam2d::ReparametrizeMappers(const IwExtent2d& box) noexcept {
    return ChangeMappers(box, Change::Reparametrize);
}

std::uint32_t IwRkParam2d::SwapMappers() noexcept {
    // Exchanging the flag and mappers of an empty domain would leave callers
    // that saw the refusal with caches of the old order.
    if (m_domain.IsEmpty()) return 1007;
    // Flag, mappers and domain change together, which leaves the native view as it was. With
    // mappers A, B and flag 0, native direction 0 is A; afterwards the pair is B, A with flag 1,
    // and native direction 0 is still A.
    m_swapped = m_swapped != 0 ? 0 : 1;
    std::swap(m_pU, m_pV);
    std::swap(m_domain.u, m_domain.v);
    return 1000;
}

std::uint32_t IwRkParam2d::ReverseNativeDirection(int direction) noexcept {
    IwRkParam1d* const mapper = NativeMapper(direction);
    if (mapper == nullptr) return 1001;
    return mapper->ReverseMapping();
}

bool IwRkParam2d::IsNativeDirectionReversed(int direction) const noexcept {
    const IwRkParam1d* const mapper = NativeMapper(direction);
    // A negative scale means the mapping runs backwards; a missing mapper counts as not reversed.
    return mapper != nullptr && mapper->GetScale() < 0.0;
}
