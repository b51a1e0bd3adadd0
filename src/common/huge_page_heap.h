#pragma once

namespace tavrin {

// Backs the heap's growth with huge pages where the kernel offers them.
//
// Memory comes from the kernel a 4 KB page at a time, each paid with a fault
// on first touch, and on virtual machines a fault can cost 15 µs: a start
// over a library of 5,000 games touched about 2,000 new pages, more time than
// the rest of the start together. The heap is grown once by a reserve, which
// is marked for huge pages (2 MB, one fault each); only what is touched is
// taken from memory. Blocks up to 32 MB come from the heap as well, where
// glibc would map them apart, and the heap keeps its free top rather than
// handing it back.
//
// Call first thing in main, before any other thread runs. Without glibc's
// allocator (as under the sanitizers) it does nothing.
void back_heap_with_huge_pages();

// Gives the pages of free heap blocks back to the system, keeping the free
// top of the heap. A large load leaves such blocks behind (a parser's buffers
// are several times the file they read); what they touched would otherwise
// stay counted as the process's own for as long as it runs. A block used
// again later takes its pages anew.
void give_back_free_heap();

}  // namespace tavrin
