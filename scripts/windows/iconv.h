/* The iconv interface of iconv.c (conversions into UTF-8 only). */
#ifndef JXC_ICONV_H
#define JXC_ICONV_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef void *iconv_t;
iconv_t iconv_open(const char *tocode, const char *fromcode);
size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft);
int iconv_close(iconv_t cd);
const char *locale_charset(void);
#ifdef __cplusplus
}
#endif
#endif
