#ifndef _included_help_address_h
#define _included_help_address_h

// The help links of the phrase files ("website_support_macosx",
// "website_mods"). A link is either a web address (http or https only) or
// "manual:SECTION", the user manual the game ships, where SECTION names the
// section for the reader: no document viewer can be told to open at one.

#include <cstddef>

// The address stands for the user manual.
bool IsManualAddress(const char *address);

// Opens the page or the manual; false when nothing was opened (no address,
// a refused one, or no program to show it), so that callers leave full
// screen only for something that is there to see.
bool OpenHelpAddress(const char *address);

// The address as a player reads it in a message, cut to size bytes: a web
// address as it stands, the manual as the phrase naming it and its section.
void HelpAddressText(const char *address, char *out, size_t size);

#endif
