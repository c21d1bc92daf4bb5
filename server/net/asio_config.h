#pragma once
// How server code includes asio. asio chooses the functions of its handler allocator (aligned_alloc
// and free, or operator new and delete) by whether the standard library's configuration was seen
// before its own: a file (or precompiled header) that includes asio first frees, with the other
// function, handlers that files including it second allocated. The standard library comes first
// here, and a file that saw asio before it does not build.
#include <cstddef>

#include <asio.hpp>

#if defined(__GLIBCXX__) && defined(_GLIBCXX_HAVE_ALIGNED_ALLOC) && __cplusplus >= 201703L && \
    !defined(ASIO_HAS_STD_ALIGNED_ALLOC) && !defined(ASIO_DISABLE_STD_ALIGNED_ALLOC)
#error "asio was included before any standard header: its handler allocator differs from other files'"
#endif
