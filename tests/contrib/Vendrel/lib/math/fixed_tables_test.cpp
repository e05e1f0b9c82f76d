/*
 * Checks the committed sine and arcsine lookup tables bit for bit. Each entry is compared with its
 * function recomputed in long double and rounded with Fixed's mask. A hash covers every entry, and
 * a run of the generator script must reproduce the committed source byte for byte. Pattern and
 * RoundedPattern give the bit patterns compared, Checksum gives the hash, and RunProgram starts
 * both the generator and the probe for its Python dependency.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "math/fixed.h"
#include "test_support.h"

extern char **environ;

namespace {

uint64_t Pattern(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

uint64_t RoundedPattern(long double value)
{
    // Rounds to double first and then clears the masked bits, so the expected pattern goes through
    // the same two steps as a stored entry.
    return Pattern(static_cast<double>(value)) & Fixed::ROUNDING_MASK;
}

uint64_t Checksum(const double *table)
{
    // The eight bytes of each entry, lowest first, are each xored in and followed by a multiply by
    // the constant, so any changed bit in any entry moves the result.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int i = 0; i < FIXED_TABLE_SIZE; ++i) {
        uint64_t bits = Pattern(table[i]);
        for (int k = 0; k < 8; ++k) {
            hash ^= (bits >> (8 * k)) & 0xFF;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

// Runs a program without a shell; returns its exit status, -1 when it could
// not be started.
int RunProgram(const std::vector<std::string> &arguments, bool quiet)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        // Only the mpmath probe is quiet: its output and errors go to /dev/null, while the
        // generator run keeps its own so that a failure shows why.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid;
    int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    // A child that did not exit normally, for example one killed by a signal, also gives -1, so
    // the caller's check for exit status 0 fails.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace

// The rule recomputed in extended precision: only the eight entries that
// every peer carries one kept step (16 in the pattern) off the rule differ.
TEST(FixedTables, SineFollowsTheRuleExceptForTheEightKnownEntries)
{
    // With the four lowest bits cleared, one kept step is 16 in the pattern; entry 823 is the only
    // one a step below the rule.
    const std::map<int, int64_t> exceptions = {
        {65, 16}, {125, 16}, {163, 16}, {396, 16}, {418, 16}, {462, 16}, {482, 16}, {823, -16},
    };
    for (int i = 0; i < FIXED_TABLE_SIZE; ++i) {
        // Entry i is the angle i*pi/2048, so entry 1024 is pi/2, and it is checked below to be
        // exactly 1.
        double argument = (i * M_PI) / 2048.0;
        uint64_t rule = RoundedPattern(sinl(static_cast<long double>(argument)));
        auto it = exceptions.find(i);
        int64_t offset = it == exceptions.end() ? 0 : it->second;
        EXPECT_EQ(static_cast<int64_t>(Pattern(FIXED_SINE_TABLE[i]) - rule), offset) << "entry " << i;
    }
    EXPECT_EQ(FIXED_SINE_TABLE[0], 0.0);
    EXPECT_EQ(FIXED_SINE_TABLE[1024], 1.0);
}

TEST(FixedTables, ArcsineFollowsTheRuleEverywhere)
{
    for (int i = 0; i < FIXED_TABLE_SIZE; ++i) {
        EXPECT_EQ(Pattern(FIXED_ARCSINE_TABLE[i]), RoundedPattern(asinl(i / 1024.0L))) << "entry " << i;
    }
    // The double-precision library arcsine lands one step low here.
    EXPECT_EQ(Pattern(FIXED_ARCSINE_TABLE[344]), 0x3FD5ED2A392BB500ull);
    EXPECT_EQ(Pattern(FIXED_ARCSINE_TABLE[1024]), 0x3FF921FB54442D10ull);
}

TEST(FixedTables, ChecksumsOfEveryEntry)
{
    EXPECT_EQ(Checksum(FIXED_SINE_TABLE), 0xd9f9612f057c2226ull);
    EXPECT_EQ(Checksum(FIXED_ARCSINE_TABLE), 0x492ab28f68f5fcabull);
}

TEST(FixedTables, GeneratorReproducesTheCommittedFileByteForByte)
{
    std::string python;
    for (const char *candidate : {"python3", "/usr/bin/python3"}) {
        if (RunProgram({candidate, "-c", "import mpmath"}, true) == 0) {
            python = candidate;
            break;
        }
    }
    // Without an interpreter that can import mpmath, the support macro ends the test here, so the
    // generator step never runs.
    if (python.empty()) SKIP_OR_FAIL_IF_MISSING(std::string("needs python3 with mpmath (Debian packages python3, python3-mpmath)"));

    TempDir dir;
    const std::string source = KORVEX_SOURCE_DIR;
    const std::string output = dir.File("fixed_tables.cpp");
    // The generator writes into a temporary directory, so the committed file is only read and
    // never replaced.
    ASSERT_EQ(RunProgram({python, source + "/tools/generate_fixed_tables.py", "--output", output}, false), 0);
    std::string committed = ReadWholeFile(source + "/contrib/Vendrel/lib/math/fixed_tables.cpp");
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(ReadWholeFile(output) == committed) << "regenerate the committed tables";
}
