/*
 * Writes name then suffix into a bounded, always terminated buffer, shortening only the name; null
 * inputs count as empty.
 */
#include "interface/components/button_names.h"

#include <cstdio>
#include <cstring>

void MakeButtonName(char *buffer, size_t bufferSize, const char *name, const char *suffix)
{
    if (bufferSize == 0) return;
    if (!name) name = "";
    if (!suffix) suffix = "";
    const size_t suffixLength = strnlen(suffix, bufferSize - 1);
    size_t keep = strlen(name);
    // With size 6 and suffix " 3", three name characters fit.
    if (keep > bufferSize - 1 - suffixLength) keep = bufferSize - 1 - suffixLength;
    memcpy(buffer, name, keep);
    memcpy(buffer + keep, suffix, suffixLength);
    buffer[keep + suffixLength] = '\0';
}
