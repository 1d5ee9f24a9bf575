/* A small iconv for Windows over the system's code-page conversions, enough
 * for FreeXL: it converts the code pages of a workbook's texts (CPnnn,
 * ASCII, MacRoman, UTF-16LE) into UTF-8. Debian has no Windows build of an
 * iconv library; Windows itself knows these code pages. A call converts its
 * whole input at once (FreeXL hands over whole texts). */
#include "iconv.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

struct jxc_iconv {
    UINT from; /* code page of the input; 1200 is UTF-16LE */
};

static int codePageOf(const char *name)
{
    if (_stricmp(name, "UTF-8") == 0 || _stricmp(name, "UTF8") == 0)
        return CP_UTF8;
    if (_stricmp(name, "UTF-16LE") == 0)
        return 1200;
    if (_stricmp(name, "ASCII") == 0 || _stricmp(name, "US-ASCII") == 0)
        return 20127;
    if (_stricmp(name, "MacRoman") == 0)
        return 10000;
    if (_strnicmp(name, "CP", 2) == 0 && name[2] >= '0' && name[2] <= '9')
        return atoi(name + 2);
    return -1;
}

iconv_t iconv_open(const char *tocode, const char *fromcode)
{
    const int to = codePageOf(tocode);
    const int from = codePageOf(fromcode);
    if (to != CP_UTF8 || from < 0 || (from != 1200 && !IsValidCodePage((UINT)from))) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    struct jxc_iconv *cd = malloc(sizeof *cd);
    if (!cd) {
        errno = ENOMEM;
        return (iconv_t)-1;
    }
    cd->from = (UINT)from;
    return cd;
}

int iconv_close(iconv_t cd)
{
    free(cd);
    return 0;
}

size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft)
{
    if (!inbuf || !*inbuf || !inbytesleft || *inbytesleft == 0)
        return 0;
    const int inLength = (int)*inbytesleft;
    WCHAR *wide = NULL;
    int wideLength;
    if (((struct jxc_iconv *)cd)->from == 1200) {
        if (inLength % 2) {
            errno = EINVAL;
            return (size_t)-1;
        }
        wideLength = inLength / 2;
        wide = malloc(sizeof(WCHAR) * (size_t)(wideLength + 1));
        if (!wide) {
            errno = ENOMEM;
            return (size_t)-1;
        }
        memcpy(wide, *inbuf, (size_t)inLength);
    } else {
        wideLength = MultiByteToWideChar(((struct jxc_iconv *)cd)->from, MB_ERR_INVALID_CHARS, *inbuf, inLength, NULL, 0);
        if (wideLength <= 0) {
            errno = EILSEQ;
            return (size_t)-1;
        }
        wide = malloc(sizeof(WCHAR) * (size_t)(wideLength + 1));
        if (!wide) {
            errno = ENOMEM;
            return (size_t)-1;
        }
        MultiByteToWideChar(((struct jxc_iconv *)cd)->from, 0, *inbuf, inLength, wide, wideLength);
    }
    const int outLength = WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, NULL, 0, NULL, NULL);
    if (outLength < 0 || (size_t)outLength > *outbytesleft) {
        free(wide);
        errno = E2BIG;
        return (size_t)-1;
    }
    WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, *outbuf, outLength, NULL, NULL);
    free(wide);
    *inbuf += inLength;
    *inbytesleft = 0;
    *outbuf += outLength;
    *outbytesleft -= (size_t)outLength;
    return 0;
}

/* libcharset's call, which FreeXL's build looks for beside iconv: the
 * system's ANSI code page as an iconv name. */
const char *locale_charset(void)
{
    static char name[16];
    snprintf(name, sizeof name, "CP%u", GetACP());
    return name;
}
