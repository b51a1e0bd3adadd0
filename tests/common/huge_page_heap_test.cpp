#include "common/huge_page_heap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tavrin {
namespace {

struct Area {
    uintptr_t start = 0;
    uintptr_t end = 0;
    bool heap = false;
    bool huge_pages = false;
};

// The process's memory areas as the kernel lists them.
std::vector<Area> memory_areas() {
    std::vector<Area> areas;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        unsigned long start = 0;
        unsigned long end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 && line.find(' ') == line.find('-') + 13) {
            areas.push_back({start, end, line.ends_with("[heap]"), false});
        } else if (line.starts_with("VmFlags:") && !areas.empty()) {
            areas.back().huge_pages = (line + ' ').find(" hg ") != std::string::npos;
        }
    }
    return areas;
}

bool in_huge_page_heap(const std::vector<Area>& areas, const void* block) {
    const auto at = reinterpret_cast<uintptr_t>(block);
    for (const Area& area : areas) {
        if (area.start <= at && at < area.end) {
            return area.heap && area.huge_pages;
        }
    }
    return false;
}

// Blocks as loading a large library makes them, small ones for its records
// and a large one for the parser, land in heap marked for huge pages: all but
// those that fit where the heap stood before, below its first huge page.
void load_like_blocks_land_in_huge_pages() {
    back_heap_with_huge_pages();
    std::vector<std::pair<std::unique_ptr<char[]>, size_t>> blocks;
    for (int i = 0; i < 40000; ++i) {
        blocks.emplace_back(new char[200], 200);
    }
    blocks.emplace_back(new char[6 << 20], 6 << 20);
    const std::vector<Area> areas = memory_areas();
    size_t all = 0;
    size_t in_huge_pages = 0;
    for (const auto& [block, size] : blocks) {
        all += size;
        in_huge_pages += in_huge_page_heap(areas, block.get()) ? size : 0;
    }
    std::fprintf(stderr, "%zu of %zu bytes in huge pages\n", in_huge_pages, all);
    std::exit(in_huge_pages >= all / 10 * 8 ? 0 : 1);
}

TEST(HugePageHeap, BlocksOfALargeLoadLandInHugePages) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers bring their own allocator, which has no heap to grow";
#endif
    // In a child process: the heap's settings stay with the process.
    EXPECT_EXIT(load_like_blocks_land_in_huge_pages(), testing::ExitedWithCode(0), "");
}

long anonymous_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("RssAnon:")) {
            return std::stol(line.substr(8));
        }
    }
    return -1;
}

// A load's scratch freed inside the heap (a parser's buffers, with the
// records made after them still held) is given back, and the place it held
// is still marked for huge pages when it is used again.
void freed_scratch_is_given_back() {
    back_heap_with_huge_pages();
    constexpr size_t SCRATCH = 8 << 20;
    auto scratch = std::make_unique<char[]>(SCRATCH);
    std::memset(scratch.get(), 1, SCRATCH);
    auto records = std::make_unique<char[]>(4096);
    records[0] = 1;
    scratch.reset();
    const long before = anonymous_kb();
    give_back_free_heap();
    const long after = anonymous_kb();
    constexpr size_t LATER = 6 << 20;
    auto later = std::make_unique<char[]>(LATER);
    const bool grows_into_huge_pages = in_huge_page_heap(memory_areas(), later.get() + LATER - 1);
    std::fprintf(stderr, "%ld kB before, %ld kB after; later block in huge pages: %d\n", before, after,
                 grows_into_huge_pages);
    std::exit(before - after >= 6 * 1024 && grows_into_huge_pages ? 0 : 1);
}

TEST(HugePageHeap, FreedScratchIsGivenBackAndTheReserveStays) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers bring their own allocator, which has no heap to grow";
#endif
    EXPECT_EXIT(freed_scratch_is_given_back(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavrin
