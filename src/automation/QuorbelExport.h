#pragma once

// What the kit's shared library shows to its hosts (docs/kit.md). Everything else in it is
// hidden, so that its insides may change without breaking a host built against it.
#if defined(__GNUC__) || defined(__clang__)
#define QUORBEL_EXPORT __attribute__((visibility("default")))
#else
#define QUORBEL_EXPORT
#endif
