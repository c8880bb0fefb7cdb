/* newlib's format macros test newlib's own 64-bit type flags, which the
   compiler's <stdint.h>, found first, does not set: newlib's types first. */
#include <sys/_stdint.h>
#include_next <inttypes.h>
