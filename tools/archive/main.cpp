// Packs files and folders into one of the game's data archives.
//
//   korvex_archive [-C folder] output.dat path...
//
// Each path (a file or a folder, packed recursively) is taken relative to
// the folder given with -C, or to the working directory, and keeps that
// relative name inside the archive.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rar_writer.h"

int main(int argc, char **argv)
{
    std::string baseDir;
    int arg = 1;
    if (arg + 1 < argc && strcmp(argv[arg], "-C") == 0) {
        baseDir = argv[arg + 1];
        arg += 2;
    }
    if (argc - arg < 2) {
        fprintf(stderr, "usage: %s [-C folder] output.dat path...\n", argv[0]);
        return 2;
    }
    std::string output = argv[arg++];
    std::vector<std::string> paths(argv + arg, argv + argc);

    std::string error;
    if (!PackPaths(baseDir, paths, output, &error)) {
        fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
