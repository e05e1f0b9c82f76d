// Feeds arbitrary bytes to the recording loader as a file. Whatever the
// file holds, the history the server gets is bounded by the loader's
// limits, every recorded sync value belongs to an id the history reaches,
// and the next client id stays within the client ids a recording may name.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_failure.h"
#include "misc/debug_utils.h"
#include "network/recording.h"
#include "network/server.h"

namespace {

const int MAX_STEP = 64;
const int MAX_ID = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::istringstream stream(std::string((const char *)data, size));
    Server server;
    RecordingReader reader(stream, "fuzz.kxrec", &server);
    reader.SetLimits(MAX_STEP, MAX_ID);
    if (!reader.Load(false)) {
        if (server.m_history.Size() != 0) Fail("a refused recording left letters in the history");
        return 0;
    }
    // Each record adds at most one letter beyond the gap it fills.
    if (server.m_history.Size() > MAX_ID + 2 + (int)size) Fail("the history grew past the limit");
    if (server.m_lastRecordedSequenceId < 0 || server.m_lastRecordedSequenceId > MAX_ID) {
        Fail("the last recorded id is out of bounds");
    }
    for (int id = 0; id < server.m_recordedSyncValues.Size(); ++id) {
        if (server.m_recordedSyncValues.ValidIndex(id) && id > server.m_lastRecordedSequenceId) {
            Fail("a sync value past the last recorded id");
        }
    }
    if (server.m_nextClientId < 0 || server.m_nextClientId > RECORDING_MAX_CLIENT_ID + 1) {
        Fail("the next client id is out of bounds");
    }
    return 0;
}
