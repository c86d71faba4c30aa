#pragma once

namespace LS {

// Lets the allocator give every freed block of 128 KB or more back to the system. By
// default glibc raises the size it maps blocks from as large blocks are freed (up to
// 32 MB), and from then on keeps what a long class frees in such sizes (snapshots,
// pictures, pages) in its heaps, where the process holds it. Called once, at start.
void ReleaseLargeBlocksToSystem();

} // namespace LS
