#pragma once

// Gives memory that the allocator keeps after large temporary values were freed (the decoded
// content of a start, a replaced index) back to the system. On glibc, malloc_trim on a thread
// of the global pool, so the interface thread does not wait for it; requests made while one
// runs are folded into it. Elsewhere it does nothing.
namespace memory_release {

void returnFreedMemory();

} // namespace memory_release
