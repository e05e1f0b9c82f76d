// Feeds arbitrary bytes to the sample decoder, as a WAV file and as an Ogg
// Vorbis file, and reads each whole as mono and as stereo the way the mixer
// does, piece by piece. Whatever the bytes, the decoder must give a result,
// read exactly the length it announced, never beyond its buffer, close its
// file at the end and keep silence where it decoded nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filesys/binary_reader.h"
#include "misc/debug_utils.h"
#include "sound/sample_cache.h"
#include "sound/sound_stream_decoder.h"
#include "fuzz_failure.h"
#include "scratch_dir.h"

namespace {

// An odd piece size, so reads end inside stereo pairs too.
const int PIECE = 1021;

void ReadWhole(const uint8_t *data, size_t size, const char *name, bool stereoOut)
{
    SoundStreamDecoder decoder(new BinaryDataReader(data, (uint32_t)size, name));
    const SoundDecodeResult header = decoder.Result();
    if (!SoundDecodeResultText(header)) Fail("a result without a text");
    if (header != SoundDecodeOk && decoder.m_samples != 0) Fail("a refused sample has samples", name);
    if (header != SoundDecodeOk && !decoder.IsComplete()) Fail("a refused sample keeps its file open", name);
    if (decoder.m_samples < 0 || decoder.m_samples > SoundStreamDecoder::MAX_SAMPLES) {
        Fail("a sample length out of bounds", name);
    }

    const int length = decoder.OutputSamples(stereoOut);
    SampleCursor cursor(&decoder);
    std::vector<signed short> piece(PIECE);
    int total = 0;
    for (;;) {
        const int got = cursor.Read(piece.data(), PIECE, stereoOut);
        if (got < 0 || got > PIECE) Fail("a read gave a count outside the request", name);
        if (got == 0) break;
        total += got;
    }
    if (total != length) Fail("the read length differs from the announced one", name);
    if (cursor.Remaining() != 0) Fail("a cursor at the end has samples left", name);
    if (!decoder.IsComplete()) Fail("a sample read whole keeps its file open", name);
    if (decoder.m_decoded < 0 || decoder.m_decoded > decoder.m_samples) Fail("decoded beyond the sample", name);
    if (decoder.Result() != SoundDecodeOk && decoder.Result() != SoundDecodeDamaged && decoder.m_samples != 0) {
        Fail("a sample changed its result after the header", name);
    }
    // What was never decoded is silence.
    for (int i = decoder.m_decoded; i < decoder.m_samples; ++i) {
        if (decoder.m_buffer[i] != 0) Fail("sound where nothing was decoded", name);
    }
}

} // namespace

// libvorbisfile itself forgets its list of stream serials when an open fails
// with a read error after the first page (8 bytes for each refused file, on
// its own error path): not the decoder's leak. The decoder's own use of the
// library is checked for leaks by the unit tests in the sanitizer build.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StartScratchTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const char *name : {"fuzz.wav", "fuzz.ogg"}) {
        ReadWhole(data, size, name, false);
        ReadWhole(data, size, name, true);
    }
    return 0;
}
