#pragma once
// An allocator for the few big arrays of a loaded table (a month of attendance is
// 300,000 rows: tens of megabytes). Memory from the C library is touched in 4 KiB
// pages, each its own page fault, and on a virtual machine a page fault costs several
// microseconds: loading the month spent more time faulting than reading. Arrays of a
// megabyte and more get their own mapping, aligned to and advised for 2 MiB pages, so
// that the kernel can back them with large pages where it allows it. Elsewhere, and
// for small arrays, the ordinary allocator.

#include <cstddef>
#include <memory>
#include <new>

namespace mbc::db {

// Raw storage of at least `bytes`, aligned for any type; nullptr when the system
// has none.
void* allocate_large(std::size_t bytes);
void free_large(void* p, std::size_t bytes);
// From this size on, allocate_large maps its own pages.
inline constexpr std::size_t kLargeFrom = std::size_t{1} << 20;

template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* p = allocate_large(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { free_large(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace mbc::db
