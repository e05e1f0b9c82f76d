// Reads arbitrary bytes, plain or scrambled, as a text data file. The block
// reader and the disk reader must deliver the same lines and tokens; no
// token may hold a separator or a '#'; and the delivered lines written in
// the scrambled form must read back as they were.
//
// Input: a block starting with byte 1 names its own separators (up to the
// first NUL, at most 15) before the text; any other block is all text and
// is read with the default separators and with the cities file's.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filesys/text_reader.h"
#include "filesys/text_writer.h"
#include "misc/debug_utils.h"
#include "fuzz_failure.h"
#include "scratch_dir.h"

namespace {

// What one ReadLine gave a caller.
struct Line
{
    bool ended;                        // ReadLine's answer
    std::string whole;                 // with no separators: the rest of the line from 0
    std::vector<std::string> tokens;
    std::vector<std::string> rests;    // RestOfLine before each token, "(null)" for null
};

bool IsSeparatorOf(const std::string &separators, char c)
{
    return c != '\0' && separators.find(c) != std::string::npos;
}

// Reads every line, the last one without its LF included, the way a caller
// would, checking what each operation promises along the way.
std::vector<Line> ReadAll(TextReader *reader, const std::string &separators)
{
    reader->SetSeparators(separators.c_str());
    std::vector<Line> lines;
    for (;;) {
        Line line;
        line.ended = reader->ReadLine();
        for (;;) {
            const bool hasToken = reader->HasToken();
            const char *rest = reader->RestOfLine();
            line.rests.push_back(rest ? rest : "(null)");
            if (hasToken && (!rest || !rest[0] || IsSeparatorOf(separators, rest[0]))) {
                Fail("a token remains but the rest of the line does not start with it", rest ? rest : "");
            }
            const char *token = reader->NextToken();
            if (hasToken != (token != nullptr)) Fail("HasToken and NextToken disagree", token ? token : "");
            if (!token) break;
            if (!token[0]) Fail("an empty token", "");
            for (const char *c = token; *c; ++c) {
                if (IsSeparatorOf(separators, *c)) Fail("a token holds a separator", token);
            }
            if (strchr(token, '#')) Fail("a token holds a '#'", token);
            line.tokens.push_back(token);
        }
        if (const char *rest = reader->RestOfLine()) {
            for (const char *c = rest; *c; ++c) {
                if (!IsSeparatorOf(separators, *c)) Fail("only separators may follow the last token", rest);
            }
        }
        lines.push_back(line);
        if (!line.ended) break;
    }
    return lines;
}

// The lines themselves: with no separators the rest of the line is all of it.
std::vector<Line> ReadWhole(TextReader *reader)
{
    reader->SetSeparators("");
    std::vector<Line> lines;
    for (;;) {
        Line line;
        line.ended = reader->ReadLine();
        const char *rest = reader->RestOfLine();
        line.whole = rest ? rest : "";
        if (line.whole.find('#') != std::string::npos) Fail("a line holds a '#'", line.whole);
        lines.push_back(line);
        if (!line.ended) break;
    }
    return lines;
}

bool SameLines(const std::vector<Line> &a, const std::vector<Line> &b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].ended != b[i].ended || a[i].whole != b[i].whole || a[i].tokens != b[i].tokens ||
            a[i].rests != b[i].rests) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StartScratchTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> separatorSets = {" \t\n\r:,", "\t\n\r"};
    const char *text = (const char *)data;
    if (size > 0 && data[0] == 1) {
        const void *nul = memchr(data + 1, 0, size - 1);
        const size_t end = nul ? (size_t)((const uint8_t *)nul - data) : size;
        const std::string own((const char *)data + 1, end - 1);
        // The reader keeps the first 15.
        separatorSets = {own.substr(0, 15)};
        text = (const char *)data + (nul ? end + 1 : end);
    }
    const size_t length = size - (size_t)(text - (const char *)data);

    const std::string path = ScratchPath("text.txt");
    if (!WriteScratchFile(path, text, length)) abort();

    for (const std::string &separators : separatorSets) {
        TextDataReader block(text, (uint32_t)length, "fuzz.txt");
        TextFileReader file(path.c_str());
        if (!block.IsOpen() || !file.IsOpen()) Fail("a reader did not open", path);
        if (!SameLines(ReadAll(&block, separators), ReadAll(&file, separators))) {
            Fail("the block and the disk file read differently", separators);
        }
    }

    TextDataReader block(text, (uint32_t)length, "fuzz.txt");
    const std::vector<Line> lines = ReadWhole(&block);

    // Every line a caller sees (those ReadLine answered true for), written
    // scrambled and read back. A line cut short by a NUL or a comment lost
    // its LF on the way; the writer is given one.
    const std::string scrambledPath = ScratchPath("scrambled.txt");
    std::vector<std::string> expected;
    {
        TextFileWriter writer(scrambledPath.c_str(), true);
        for (const Line &line : lines) {
            if (!line.ended) break;
            std::string written = line.whole;
            if (written.empty() || written.back() != '\n') written += '\n';
            writer.printf("%s", written.c_str());
            expected.push_back(written);
        }
        if (!writer.Close()) Fail("the scrambled file could not be written", scrambledPath);
    }
    TextFileReader scrambled(scrambledPath.c_str());
    const std::vector<Line> readBack = ReadWhole(&scrambled);
    for (size_t i = 0; i < expected.size(); ++i) {
        if (i >= readBack.size() || !readBack[i].ended || readBack[i].whole != expected[i]) {
            Fail("a scrambled line read back changed", expected[i]);
        }
    }
    if (readBack.size() != expected.size() + 1 || readBack.back().ended || !readBack.back().whole.empty()) {
        Fail("the scrambled file holds more than was written", "");
    }
    return 0;
}
