#pragma once
// Looks over a whole block list one block at a time: the systems that look at every component of a
// type each frame, to skip their walk when nothing is pending, take no entry's place apart on the way.

#include <algorithm>
#include <cstddef>

#include "Kelvane/ecs/BlockList.h"

namespace Kelvane {

// Whether `test` holds for an entry, asked in list order up to the first that passes.
template <typename T, typename Test> bool anyEntry(const BlockList<T>& list, Test&& test)
{
    constexpr std::size_t kBlock = BlockList<T>::kBlockSize;
    for (std::size_t first = 0; first < list.size(); first += kBlock) {
        // The entries of one block lie side by side.
        const T* entry = &list[first];
        for (const T* const end = entry + std::min(kBlock, list.size() - first); entry != end; ++entry)
            if (test(*entry))
                return true;
    }
    return false;
}

} // namespace Kelvane
