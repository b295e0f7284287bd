#pragma once
// The toolkit's arrays: IwTA, a growable array of values or pointers, and
// IwMapPtrToPtr, a map from pointers to pointers.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

template <typename T>
class IwTA {
public:
    IwTA() = default;
    IwTA(std::initializer_list<T> values) : items(values) {}

    std::uint32_t GetSize() const noexcept { return static_cast<std::uint32_t>(items.size()); }
    void Add(const T& value) { items.push_back(value); }
    // Room for the count without changing the size, so filling adds without moves.
    void Reserve(std::uint32_t count) { items.reserve(count); }
    void RemoveAll() noexcept { items.clear(); }
    // Removes the element at the index; false past the end.
    bool RemoveAt(std::uint32_t index) {
        if (index >= items.size()) return false;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }
    // The index of the first element equal to the value, or false.
    bool FindElement(const T& value, std::uint32_t& index) const {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == value) {
                index = static_cast<std::uint32_t>(i);
                return true;
            }
        return false;
    }
    T& operator[](std::uint32_t index) { return items.at(index); }
    // decltype(auto): a packed IwTA<bool> gives its element by value, never
    // a reference to a temporary.
    decltype(auto) operator[](std::uint32_t index) const { return items.at(index); }
    const T* GetData() const noexcept { return items.data(); }
    bool operator==(const IwTA& other) const = default;

private:
    std::vector<T> items;
};

class IwMapPtrToPtr {
public:
    void SetAt(const void* key, void* value) { entries[key] = value; }
    // False, with the value untouched, when the key is absent.
    bool Lookup(const void* key, void*& value) const {
        const auto found = entries.find(key);
        if (found == entries.end()) return false;
        value = found->second;
        return true;
    }
    bool RemoveKey(const void* key) { return entries.erase(key) != 0; }
    std::uint32_t GetCount() const noexcept { return static_cast<std::uint32_t>(entries.size()); }
    void RemoveAll() noexcept { entries.clear(); }

private:
    std::unordered_map<const void*, void*> entries;
};
