#include "common/huge_page_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tavrin {

namespace {

constexpr uintptr_t HUGE_PAGE = 2U << 20U;
// Enough for a large library and the window's own needs.
constexpr int RESERVE = 32 << 20;
// glibc's own bound for the threshold it moves as blocks come and go.
constexpr int LARGEST_HEAP_BLOCK = 32 << 20;
// glibc's default.
constexpr int TOP_PAD = 128 << 10;
constexpr size_t PAGE = 4096;

}  // namespace

void back_heap_with_huge_pages() {
    mallopt(M_MMAP_THRESHOLD, LARGEST_HEAP_BLOCK);
    // A free top larger than this would be cut back, and the reserve with it.
    mallopt(M_TRIM_THRESHOLD, 2 * RESERVE);
    mallopt(M_TOP_PAD, RESERVE);
    // The free room at the top of the heap, which ends at the break.
    const size_t room = mallinfo2().keepcost;
    const auto room_start = reinterpret_cast<uintptr_t>(sbrk(0)) - room;
    // A block larger than that room makes the heap grow, by the block and the
    // pad; freed, it joins the room. Held in a volatile so that the compiler
    // keeps the call. (A room already larger than the largest heap block
    // makes the block mapped apart instead, and the room is enough.)
    void* volatile grown = std::malloc(room + PAGE);
    std::free(grown);
    const auto room_end = reinterpret_cast<uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, TOP_PAD);

    const uintptr_t start = (room_start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const uintptr_t end = room_end & ~(HUGE_PAGE - 1);
    if (end > start) {
        // Without huge pages in the kernel the heap stays as it was.
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
}

void give_back_free_heap() {
    // The pad keeps the reserve at the top, marked for huge pages, in place.
    malloc_trim(RESERVE);
}

}  // namespace tavrin
