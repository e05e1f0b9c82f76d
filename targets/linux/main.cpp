/*
 * Hands AppMain to the shell, then lets the shell run the whole process.
 */
#include "app_shell.h"
#include "korvex.h"

int main(int argc, char **argv)
{
    SetApplicationMain(&AppMain);
    return ProgramMain(argc, argv);
}
