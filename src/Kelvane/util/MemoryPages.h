#pragma once
// Fresh memory costs a page fault at its first write. A loader that has just made room for thousands of
// components can have another thread take those faults while it reads its text.

#include <cstddef>

namespace Kelvane {

// Maps the pages lying wholly inside [begin, begin + bytes) writable ahead of their first write,
// leaving what they hold as it is; safe beside threads writing the same memory. False, with nothing
// done, where the system offers no such request or the range holds no whole page.
bool prefaultForWriting(void* begin, std::size_t bytes);

} // namespace Kelvane
