#ifndef _included_user_paths_h
#define _included_user_paths_h

#include <string>

// Per-user folders, following the XDG conventions. None of them is created
// here; callers that write into one create it with CreateDirectoryPath.

std::string UserHomeDirectory();       // $HOME, else the password entry, else "."
std::string UserDataDirectory();       // $XDG_DATA_HOME/korvex or ~/.local/share/korvex
std::string UserConfigDirectory();     // $XDG_CONFIG_HOME/korvex or ~/.config/korvex
std::string UserPicturesDirectory();   // $XDG_PICTURES_DIR or ~/Pictures

// Creates every missing folder of path (like mkdir -p). True when the path
// exists as a folder afterwards.
bool CreateDirectoryPath(const std::string &path);

#endif
