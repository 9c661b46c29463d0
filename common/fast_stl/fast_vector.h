// Contiguous buffers for samples (double) and bytes (unsigned char).
//
// fast_vector_ref<T> is a view of a range it does not own; fast_vector<T> owns
// its block. Elements are trivially copyable: they are never constructed or
// destroyed one by one, contents move by block copies and new elements are
// uninitialised unless an operation says otherwise. Growth is exact (the
// capacity becomes exactly what is needed, large recordings carry no slack)
// except for push_back, which doubles from 16. Capacity never shrinks.
// Blocks of platform::LargePageBlockBytes and more are mapped on their own with
// large pages (filling a long sound's fresh buffers becomes several times
// cheaper) and grow by remapping; sanitizer builds keep them on the heap,
// where overruns are seen.
//
// Allocation failure, including a request whose byte size would overflow,
// throws std::bad_alloc and leaves the vector as it was.
// A fast_vector is not synchronised: one owner at a time.
#pragma once

#include "platform/core/Memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace fast_stl {

#if defined(__SANITIZE_ADDRESS__)
#define FAST_STL_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FAST_STL_HEAP_ONLY 1
#endif
#endif
#ifdef FAST_STL_HEAP_ONLY
inline constexpr bool kHeapOnly = true; // the sanitizer watches heap blocks only
#else
inline constexpr bool kHeapOnly = false;
#endif

template <typename T>
class fast_vector_ref {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    fast_vector_ref() noexcept = default;
    fast_vector_ref(T* first, T* last) noexcept : m_begin(first), m_end(last) {}
    fast_vector_ref(T* first, size_type count) noexcept : m_begin(first), m_end(first + count) {}
    fast_vector_ref(const fast_vector_ref&) noexcept = default;
    fast_vector_ref& operator=(const fast_vector_ref&) noexcept = default;
    virtual ~fast_vector_ref() = default;

    T* begin() noexcept { return m_begin; }
    T* end() noexcept { return m_end; }
    const T* begin() const noexcept { return m_begin; }
    const T* end() const noexcept { return m_end; }
    T* data() noexcept { return m_begin; }
    const T* data() const noexcept { return m_begin; }
    size_type size() const noexcept { return static_cast<size_type>(m_end - m_begin); }
    bool empty() const noexcept { return m_begin == m_end; }
    T& operator[](size_type i) noexcept { return m_begin[i]; }
    const T& operator[](size_type i) const noexcept { return m_begin[i]; }
    T& front() noexcept { return *m_begin; }
    const T& front() const noexcept { return *m_begin; }
    T& back() noexcept { return m_end[-1]; }
    const T& back() const noexcept { return m_end[-1]; }

protected:
    T* m_begin = nullptr;
    T* m_end = nullptr;
};

template <typename T>
class fast_vector : public fast_vector_ref<T> {
    static_assert(std::is_trivially_copyable_v<T>, "fast_vector holds trivially copyable elements only");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    using base = fast_vector_ref<T>;
    using base::m_begin;
    using base::m_end;

public:
    using typename base::size_type;

    fast_vector() noexcept = default;
    // n uninitialised elements.
    explicit fast_vector(size_type n) { resize(n); }
    fast_vector(size_type n, const T& value) { resize(n, value); }
    // A copy of [first, last), capacity = size.
    fast_vector(const T* first, const T* last) { assign(first, last); }
    fast_vector(const fast_vector& other) : base() { assign(other.begin(), other.end()); }
    fast_vector(fast_vector&& other) noexcept { swap(other); }
    ~fast_vector() override { release(m_begin, m_capacity); }

    fast_vector& operator=(const fast_vector& other)
    {
        if (this != &other) {
            fast_vector copy(other);
            swap(copy);
        }
        return *this;
    }
    fast_vector& operator=(fast_vector&& other) noexcept
    {
        if (this != &other) {
            fast_vector taken(std::move(other));
            swap(taken);
        }
        return *this;
    }

    size_type capacity() const noexcept { return m_capacity; }
    // Sizes stay within what a pointer difference can express.
    static constexpr size_type max_size() noexcept { return PTRDIFF_MAX / sizeof(T); }

    void reserve(size_type n)
    {
        if (m_capacity >= n) {
            return;
        }
        // A large block grows by remapping its pages instead of being
        // copied, so exact growth stays cheap.
        if (n > max_size()) {
            throw std::bad_alloc();
        }
        const size_type count = this->size();
        void* block = nullptr;
        if (!isLarge(n) || m_begin == nullptr) {
            block = isLarge(n) ? allocate(n) : std::realloc(m_begin, n * sizeof(T));
        } else if (isLarge(m_capacity)) {
            block = platform::ResizeLargeBlock(m_begin, m_capacity * sizeof(T), n * sizeof(T));
        } else {
            block = allocate(n);
            std::memcpy(block, m_begin, count * sizeof(T));
            std::free(m_begin);
        }
        if (!block) {
            throw std::bad_alloc();
        }
        m_begin = static_cast<T*>(block);
        m_end = m_begin + count;
        m_capacity = n;
    }

    // Grows like reserve(n); new elements are uninitialised.
    void resize(size_type n)
    {
        reserve(n);
        m_end = m_begin + n;
    }

    // Grows like reserve(n); elements from the old size up to n become value.
    void resize(size_type n, const T& value)
    {
        const T fill = value; // value may live in this vector
        const size_type old = this->size();
        reserve(n);
        for (size_type i = old; i < n; ++i) {
            m_begin[i] = fill;
        }
        m_end = m_begin + n;
    }

    // A short block is freed without copying and replaced by one of exactly
    // the count; then the range is copied in.
    void assign(const T* first, const T* last)
    {
        const size_type count = static_cast<size_type>(last - first);
        if (m_capacity < count) {
            T* block = allocate(count);
            std::memcpy(block, first, count * sizeof(T));
            adopt(block, count, count);
            return;
        }
        if (count != 0) {
            std::memmove(m_begin, first, count * sizeof(T)); // the range may lie inside this vector
        }
        m_end = m_begin + count;
    }

    // Inserts [first, last) before position; appending is an insert at end().
    // A short block is replaced by one of exactly the new size.
    T* insert(T* position, const T* first, const T* last)
    {
        const size_type count = static_cast<size_type>(last - first);
        const size_type offset = static_cast<size_type>(position - m_begin);
        const size_type old = this->size();
        if (count == 0) {
            return position;
        }
        if (count > max_size() - old) {
            throw std::bad_alloc();
        }
        const size_type total = old + count;
        if (m_capacity < total && offset == old && !overlaps(first, last)) {
            reserve(total); // appending: grow in place
            std::memcpy(m_begin + old, first, count * sizeof(T));
            m_end = m_begin + total;
            return m_begin + offset;
        }
        if (m_capacity < total) {
            T* block = allocate(total);
            if (offset != 0) {
                std::memcpy(block, m_begin, offset * sizeof(T));
            }
            if (old != offset) {
                std::memcpy(block + offset + count, m_begin + offset, (old - offset) * sizeof(T));
            }
            std::memcpy(block + offset, first, count * sizeof(T)); // before the old block is freed
            adopt(block, total, total);
            return m_begin + offset;
        }
        if (overlaps(first, last)) {
            // Inserting a range of itself: the move below would shift the source.
            fast_vector copy(first, last);
            return insert(position, copy.begin(), copy.end());
        }
        std::memmove(m_begin + offset + count, m_begin + offset, (old - offset) * sizeof(T));
        std::memcpy(m_begin + offset, first, count * sizeof(T));
        m_end = m_begin + total;
        return m_begin + offset;
    }

    // Appends one element; the capacity doubles from 16 when full.
    void push_back(const T& value)
    {
        const T copy = value; // value may live in this vector
        if (this->size() == m_capacity) {
            if (m_capacity > max_size() / 2) {
                throw std::bad_alloc();
            }
            reserve(m_capacity == 0 ? 16 : m_capacity * 2);
        }
        *m_end++ = copy;
    }

    void clear() noexcept { m_end = m_begin; }

    void swap(fast_vector& other) noexcept
    {
        std::swap(m_begin, other.m_begin);
        std::swap(m_end, other.m_end);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    static T* allocate(size_type n)
    {
        if (n > max_size()) {
            throw std::bad_alloc();
        }
        void* block = isLarge(n) ? platform::AllocateLargeBlock(n * sizeof(T)) : std::malloc(n ? n * sizeof(T) : 1);
        if (!block) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    // Whether a block of this capacity is mapped on its own.
    static bool isLarge(size_type capacity) noexcept
    {
        return !kHeapOnly && capacity >= platform::LargePageBlockBytes / sizeof(T);
    }
    static void release(T* block, size_type capacity) noexcept
    {
        if (isLarge(capacity)) {
            platform::FreeLargeBlock(block, capacity * sizeof(T));
        } else {
            std::free(block);
        }
    }

    void adopt(T* block, size_type count, size_type capacity) noexcept
    {
        release(m_begin, m_capacity);
        m_begin = block;
        m_end = block + count;
        m_capacity = capacity;
    }

    bool overlaps(const T* first, const T* last) const noexcept
    {
        const auto lo = reinterpret_cast<std::uintptr_t>(m_begin);
        const auto hi = reinterpret_cast<std::uintptr_t>(m_begin + m_capacity);
        return reinterpret_cast<std::uintptr_t>(first)<hi&& reinterpret_cast<std::uintptr_t>(last)> lo;
    }

    std::uint64_t m_capacity = 0;
};

template <typename T>
void swap(fast_vector<T>& a, fast_vector<T>& b) noexcept
{
    a.swap(b);
}

} // namespace fast_stl
