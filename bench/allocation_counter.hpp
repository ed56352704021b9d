#pragma once
// Heap allocations made by this benchmark program so far. The program links
// allocation_counter.cpp, which replaces the global allocator: the only way
// to see every allocation the runtime makes.

#include <cstdint>

namespace bench_support {

std::uint64_t heap_allocations();

}  // namespace bench_support
