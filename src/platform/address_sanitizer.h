#pragma once
// VELMORA_ADDRESS_SANITIZER is 1 in a build under AddressSanitizer, which GCC and Clang
// announce differently.

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ADDRESS_SANITIZER 1
#endif
#endif
