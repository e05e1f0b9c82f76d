/*
 * Tells manual links from web links, opens either kind and words them for a player. The test is a
 * case-insensitive prefix match on "manual:".
 */
#include "interface/help_address.h"

#include <cstdio>
#include <strings.h>

#include "interface/main_menu.h"
#include "interface/options_window.h"
#include "misc/language_table.h"

namespace {

const char MANUAL_SCHEME[] = "manual:";
const size_t MANUAL_SCHEME_LENGTH = sizeof(MANUAL_SCHEME) - 1;

}  // namespace

bool IsManualAddress(const char *address)
{
    // The test is case-insensitive, so "MANUAL:x" also counts; a null address never does.
    return address && strncasecmp(address, MANUAL_SCHEME, MANUAL_SCHEME_LENGTH) == 0;
}

bool OpenHelpAddress(const char *address)
{
    if (IsManualAddress(address)) return OpenUserManual();
    return OpenCheckedWebAddress(address);
}

void HelpAddressText(const char *address, char *out, size_t size)
{
    if (!out || size == 0) return;
    if (!IsManualAddress(address)) {
        snprintf(out, size, "%s", address ? address : "");
        return;
    }
    const char *phrase = "dialog_manual_section";
    // The phrase's S flag is replaced by everything after the scheme, which is the section name.
    snprintf(out, size, "%s", g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, phrase) : phrase);
    ReplaceStringFlag('S', address + MANUAL_SCHEME_LENGTH, out, size);
}
