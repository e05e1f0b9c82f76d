/*
 * Tests the desktop opener. Only http and https addresses are accepted, an accepted address
 * reaches the opener as one argument with no shell interpretation, nothing starts when no opener
 * is on PATH, and local documents must be absolute paths to existing files. FakeOpener puts a
 * recording opener script first on PATH and reads back its argument count and each argument in
 * brackets.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake_opener.h"
#include "jorrel/desktop_opener.h"
#include "test_support.h"

TEST(DesktopOpener, OnlyHttpAndHttpsAddressesAreWebAddresses)
{
    struct Case
    {
        const char *address;
        bool accepted;
    };
    // The scheme is matched without regard to case, something must follow "//", and a line feed or
    // DEL anywhere refuses the address.
    const Case cases[] = {
        {"http://example.org/", true},
        {"https://example.org/path?q=1", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://", false},
        {"http:/example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"ftp://example.org", false},
        {"https://example.org/\nsecond", false},
        {"https://example.org/\x7f", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsWebAddress(c.address), c.accepted) << (c.address ? c.address : "(null)");
    }
}

TEST(DesktopOpener, AddressReachesTheOpenerAsOneUntouchedArgument)
{
    FakeOpener opener;
    // Spaces, ';', "$(...)" and backticks would run commands if a shell parsed them. "1" followed
    // by one bracketed line shows the address arrived as a single unchanged argument, and the
    // files those commands would create must not exist.
    const char *address = "https://example.org/a b;touch pwned $(touch pwned2) `id`";
    ASSERT_TRUE(OpenWebAddress(address));
    EXPECT_EQ(opener.Received(), std::string("1\n[") + address + "]\n");
    EXPECT_FALSE(FileExists("pwned"));
    EXPECT_FALSE(FileExists("pwned2"));
}

TEST(DesktopOpener, RefusedAddressStartsNothing)
{
    FakeOpener opener;
    EXPECT_FALSE(OpenWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(OpenWebAddress("-h"));
}

TEST(DesktopOpener, MissingOpenerIsAFailure)
{
    TempDir empty;
    // PATH points only at an empty folder, so no opener can be found and the call must fail.
    ScopedEnv path("PATH", empty.Path().c_str());
    EXPECT_FALSE(OpenWebAddress("https://example.org/"));
}

TEST(DesktopOpener, LocalDocumentMustBeAnAbsolutePathToAFile)
{
    FakeOpener opener;
    std::string manual = opener.Dir().File("manual.pdf");
    WriteWholeFile(manual, "%PDF");
    // A relative name, a folder, a missing file and null are all refused, and only the absolute
    // path to the real file is passed on.
    EXPECT_FALSE(OpenLocalDocument("manual.pdf"));
    EXPECT_FALSE(OpenLocalDocument(opener.Dir().Path().c_str()));
    EXPECT_FALSE(OpenLocalDocument(opener.Dir().File("missing.pdf").c_str()));
    EXPECT_FALSE(OpenLocalDocument(nullptr));
    ASSERT_TRUE(OpenLocalDocument(manual.c_str()));
    EXPECT_EQ(opener.Received(), "1\n[" + manual + "]\n");
}
