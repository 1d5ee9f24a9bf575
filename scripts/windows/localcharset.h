/* libcharset's header, answered by iconv.c. */
#include "iconv.h"
