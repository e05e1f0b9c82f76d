#ifndef _included_app_version_h
#define _included_app_version_h

// One place for the texts that name this build: the black-box report, the
// "-v" answer and everything the game shows or sends about its version.
#define APP_NAME        "Korvex"
#define APP_VERSION     "1.63 LINUX"
#define APP_PLATFORM    "Linux (x86-64)"
#define APP_BUILD_DATE  __DATE__

#endif
