#ifndef _included_app_shell_h
#define _included_app_shell_h

#include <string>

// The process's entry and its link to the desktop.

// The command line as handed to RunApplication, for the application's own
// option handling.
extern int g_argc;
extern char **g_argv;

// The application's main routine, which normally ends the process itself.
// The shell sits below the application, so the executable hands it in
// before ProgramMain.
typedef void (*ApplicationMain)();
void SetApplicationMain(ApplicationMain appMain);

// The whole process: answers "-v" without touching the display, otherwise
// changes into the resource directory and runs RunApplication.
int ProgramMain(int argc, char **argv);

// The portable main routine: "-v" prints the version; otherwise logs the SDL
// versions and runs the application, which normally ends the process itself.
int RunApplication(int argc, char **argv);

// True when the first argument after the program asks for the version.
bool IsVersionRequest(int argc, char **argv);

// Where the data of a program in executableDir lives: that folder when it
// holds "main.dat" (a build folder), else the installed share folder beside
// its bin folder.
std::string ResourceDirectoryFor(const std::string &executableDir);

// Changes into the resource directory of the running executable; ends the
// program when that directory cannot be entered.
void SetupWorkingDirectory();

// Opens a document of the resource directory with the desktop's default
// application; false when it is not there or cannot be opened.
bool OpenBundleResource(const char *name, const char *extension);

// The full path of that document ("" when the working directory is
// unknown), and whether it is there, so that a failure can say which.
std::string BundleResourcePath(const char *name, const char *extension);
bool BundleResourceExists(const char *name, const char *extension);

#endif
