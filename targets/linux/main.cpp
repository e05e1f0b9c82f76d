#include "app_shell.h"

int main(int argc, char **argv)
{
    return ProgramMain(argc, argv);
}
