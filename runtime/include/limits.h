/* The compiler's numeric limits, and Linux's path limits, which the
   compiler's header leaves out on a bare-metal target. */
#include_next <limits.h>

#ifndef PATH_MAX
#define PATH_MAX 4096
#endif
#ifndef NAME_MAX
#define NAME_MAX 255
#endif
