#include <cstdio>
#include <cstring>

#include "misc/app_version.h"

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-v") == 0) {
            printf("%s\n", APP_VERSION);
            return 0;
        }
    }
    return 0;
}
