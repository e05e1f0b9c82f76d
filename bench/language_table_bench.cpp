#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "filesys/file_system.h"
#include "filesys/text_reader.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"

namespace {

// Every id of the shipped English file, in file order.
std::vector<std::string> ShippedIds()
{
    std::vector<std::string> ids;
    TextFileReader reader("data/language/english.txt");
    while (reader.IsOpen() && reader.ReadLine()) {
        const char *id = reader.NextToken();
        if (id) ids.push_back(id);
    }
    return ids;
}

// Drawing looks up nearly every visible text once per frame; a hit must
// stay well below a microsecond.
void BM_LookupPhraseShippedEnglish(benchmark::State &state)
{
    if (chdir(KORVEX_SOURCE_DIR) != 0) {
        state.SkipWithError("cannot enter the source folder");
        return;
    }
    SetLogFile("/dev/null");
    FileSystem fileSystem;
    g_fileSystem = &fileSystem;
    LanguageTable table;
    table.ListLanguages();
    table.LoadLanguage("english");

    const std::vector<std::string> ids = ShippedIds();
    if (ids.empty()) {
        state.SkipWithError("no phrase ids found");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.LookupPhrase(__FILE__, __LINE__, ids[next].c_str()));
        if (++next == ids.size()) next = 0;
    }
    state.counters["ids"] = static_cast<double>(ids.size());
    g_fileSystem = nullptr;
}
BENCHMARK(BM_LookupPhraseShippedEnglish);

} // namespace
