/*
 * Checks the start-up shell around the program: which arguments ask for the version, that a
 * version request prints it and returns before anything starts, where resources are looked for,
 * and how a bundled document is handed to the system opener.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_shell.h"
#include "contrib/Vendrel/lib/jorrel/fake_opener.h"
#include "misc/app_version.h"
#include "test_support.h"

namespace {

// Builds a null-terminated argv whose entries point into the strings of storage, so storage must
// outlive the result and must not be resized meanwhile.
std::vector<char *> Arguments(std::vector<std::string> &storage)
{
    std::vector<char *> argv;
    for (std::string &arg : storage) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return argv;
}

} // namespace

TEST(AppShell, VersionIsAskedByAnyFirstArgumentStartingWithDashV)
{
    struct Case
    {
        std::vector<std::string> args;
        bool version;
    };
    // Only argv[1] counts and the match is case-sensitive: "-v" later in the list, a bare "v" and
    // "-V" all give false.
    const Case cases[] = {
        {{"korvex", "-v"}, true},
        {{"korvex", "-version"}, true},
        {{"korvex", "-v", "more"}, true},
        {{"korvex"}, false},
        {{"korvex", "v"}, false},
        {{"korvex", "-print-client-letters", "-v"}, false},
        {{"korvex", "-V"}, false},
    };
    for (Case c : cases) {
        std::vector<char *> argv = Arguments(c.args);
        EXPECT_EQ(IsVersionRequest((int)c.args.size(), argv.data()), c.version) << c.args.back();
    }
}

TEST(AppShell, RunApplicationAnswersTheVersionWithoutStartingAnything)
{
    std::vector<std::string> storage = {"korvex", "-version"};
    std::vector<char *> argv = Arguments(storage);
    testing::internal::CaptureStdout();
    int result = RunApplication(2, argv.data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(APP_VERSION) + "\n");
    EXPECT_EQ(result, 0);
    // A version request returns before the arguments are stored, so g_argv stays null.
    EXPECT_EQ(g_argv, nullptr);
}

TEST(AppShell, ResourcesAreBesideTheProgramOnlyWhenTheMainArchiveIsThere)
{
    TempDir build;
    // Without main.dat the folder is taken as an installed program's, and resources are looked for
    // under ../share/korvex beside it.
    EXPECT_EQ(ResourceDirectoryFor(build.Path()), build.Path() + "/../share/korvex");
    WriteWholeFile(build.File("main.dat"), "Rar!");
    EXPECT_EQ(ResourceDirectoryFor(build.Path()), build.Path());
}

TEST(AppShell, BundleResourceOpensTheDocumentOfTheResourceDirectory)
{
    FakeOpener opener;
    TempDir resources;
    ScopedChdir inside(resources.Path());
    EXPECT_FALSE(OpenBundleResource("KORVEX User Manual", "pdf"));

    WriteWholeFile(resources.File("KORVEX User Manual.pdf"), "%PDF");
    ASSERT_TRUE(OpenBundleResource("KORVEX User Manual", "pdf"));
    EXPECT_EQ(opener.Received(), "1\n[" + resources.Path() + "/KORVEX User Manual.pdf]\n");
}
