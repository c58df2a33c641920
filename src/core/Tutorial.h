#pragma once
// The tutorial's progress: which subjects are waiting to be shown and which were read. Systems raise a
// subject when its moment comes; the tutorial screen shows and retires it.

#include <set>

class Tutorial
{
  public:
    static Tutorial& instance();

    // Activates the subject unless it was read or is active already; plays the notice sound unless
    // silent. True when it became active.
    bool activateSubject(int subject, bool silent);

    std::set<int> active;
    std::set<int> read;
};
