#pragma once
// For the few lookups every system makes for every entity. The sanitised test build compiles at a low
// optimisation level, where an instrumented body counts as too large to inline: each of these stayed a
// call there, and close to a tenth of a play script's processor time went to calling them.
#define KELVANE_ALWAYS_INLINE [[gnu::always_inline]] inline
