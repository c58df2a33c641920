#pragma once
// fmt's formatting engine (the parse of a format string and every writer it reaches) is a template that
// each logging call and format_to instantiates: a unity batch compiled and optimised its own copy, a
// quarter of a megabyte of sanitised code. Its one char instance is compiled in FmtInstances.cpp.
// (The shared libfmt holds one too, but GCC, which builds it, and clang name it differently.)

#include <fmt/format.h>

#if !defined(FMT_HEADER_ONLY) && FMT_VERSION >= 90000 && FMT_VERSION < 100000
#define KELVANE_FMT_ONE_ENGINE 1
FMT_BEGIN_NAMESPACE
namespace detail {
extern template void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                      basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);
} // namespace detail
FMT_END_NAMESPACE
#endif
