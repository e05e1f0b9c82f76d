#include "sound/sound_stream_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filesys/binary_reader.h"
#include "sound/sample_cache.h"
#include "sound_test_support.h"
#include "test_support.h"

namespace {

typedef std::vector<signed short> Samples;

// A decoder over bytes in memory; the name gives the format. The reader
// borrows the bytes, so they must outlive the decoder.
SoundStreamDecoder *Decoder(const Bytes &bytes, const char *name)
{
    return new SoundStreamDecoder(new BinaryDataReader(bytes.data(), (uint32_t)bytes.size(), name));
}
SoundStreamDecoder *Decoder(Bytes &&bytes, const char *name) = delete;

// Everything a cursor gives, read in pieces of an odd size.
Samples ReadWhole(SoundStreamDecoder *decoder, bool stereoOut)
{
    SampleCursor cursor(decoder);
    Samples out;
    signed short piece[777];
    for (;;) {
        const int got = cursor.Read(piece, 777, stereoOut);
        if (got == 0) break;
        out.insert(out.end(), piece, piece + got);
    }
    return out;
}

int Peak(const Samples &samples)
{
    int peak = 0;
    for (signed short s : samples) peak = std::max(peak, std::abs((int)s));
    return peak;
}

} // namespace

TEST(SoundStreamDecoderTest, DecodesTheGeneratedOggs)
{
    struct Case
    {
        const char *name;
        int channels;
        int frequency;
        int samples;
    };
    const Case cases[] = {
        {"tone440_mono", 1, 44100, 44100},
        {"chord_stereo", 2, 22050, 2 * 11025},
        {"noise_mono", 1, 22050, 5512},
    };
    for (const Case &c : cases) {
        const Bytes bytes = ReadBytes(SoundFixturePath(c.name));
        ASSERT_FALSE(bytes.empty()) << c.name;
        SoundStreamDecoder *decoder = Decoder(bytes, "sample.ogg");
        EXPECT_EQ(decoder->Result(), SoundDecodeOk) << c.name;
        EXPECT_EQ(decoder->m_channels, c.channels) << c.name;
        EXPECT_EQ(decoder->m_frequency, c.frequency) << c.name;
        EXPECT_EQ(decoder->m_samples, c.samples) << c.name;
        EXPECT_FALSE(decoder->IsComplete()) << c.name;

        const Samples whole = ReadWhole(decoder, c.channels == 2);
        EXPECT_EQ((int)whole.size(), c.samples) << c.name;
        EXPECT_TRUE(decoder->IsComplete()) << c.name;
        // The generator leaves headroom: loud, but well below full scale.
        EXPECT_GT(Peak(whole), 6000) << c.name;
        EXPECT_LT(Peak(whole), 24000) << c.name;
        // Once complete, a second read comes from memory and agrees.
        EXPECT_EQ(ReadWhole(decoder, c.channels == 2), whole) << c.name;
        delete decoder;
    }
}

TEST(SoundStreamDecoderTest, ReadsPcmWavInEitherLayout)
{
    // A mono 16-bit WAV and a stereo one.
    std::vector<int16_t> mono(1000);
    for (int i = 0; i < 1000; ++i) mono[i] = (int16_t)(i * 30 - 15000);
    std::vector<int16_t> stereo = {1000, -999, 3, 4, -3, -4, 32767, 32767, -32768, -32768};

    const Bytes monoWav = Wav16(1, 11025, mono);
    SoundStreamDecoder *monoDecoder = Decoder(monoWav, "mono.WAV");
    ASSERT_EQ(monoDecoder->Result(), SoundDecodeOk);
    EXPECT_EQ(monoDecoder->m_samples, 1000);
    EXPECT_EQ(monoDecoder->m_frequency, 11025);
    EXPECT_EQ(ReadWhole(monoDecoder, false), Samples(mono.begin(), mono.end()));
    // Read as stereo, each sample comes twice.
    const Samples twice = ReadWhole(monoDecoder, true);
    ASSERT_EQ(twice.size(), 2000u);
    EXPECT_EQ(twice[0], mono[0]);
    EXPECT_EQ(twice[1], mono[0]);
    EXPECT_EQ(twice[1999], mono[999]);
    delete monoDecoder;

    const Bytes stereoWav = Wav16(2, 22050, stereo);
    SoundStreamDecoder *stereoDecoder = Decoder(stereoWav, "stereo.wav");
    EXPECT_EQ(stereoDecoder->m_samples, 10);
    EXPECT_EQ(ReadWhole(stereoDecoder, true), Samples(stereo.begin(), stereo.end()));
    // Read as mono, each pair is averaged and truncated, and the read ends
    // after the last pair rather than running on past the stored samples.
    const Samples averaged = {0, 3, -3, 32767, -32768};
    EXPECT_EQ(ReadWhole(stereoDecoder, false), averaged);
    delete stereoDecoder;
}

TEST(SoundStreamDecoderTest, MapsEightBitSamplesToSigned)
{
    const Bytes wav = Wav8(1, 8000, {128, 255, 0, 1, 127});
    SoundStreamDecoder *decoder = Decoder(wav, "bytes.wav");
    const Samples expected = {0, 32512, -32768, -32512, -256};
    EXPECT_EQ(ReadWhole(decoder, false), expected);
    delete decoder;
}

TEST(SoundStreamDecoderTest, CursorStopsAtTheEnd)
{
    const Bytes wav = Wav16(1, 8000, {1, 2, 3, 4, 5});
    SoundStreamDecoder *decoder = Decoder(wav, "five.wav");
    {
        // A cursor goes before its sample.
        SampleCursor cursor(decoder);
        signed short out[8];
        EXPECT_EQ(cursor.Remaining(), 5);
        EXPECT_EQ(cursor.Read(out, 3, false), 3);
        EXPECT_EQ(cursor.Read(out, 3, false), 2);
        EXPECT_EQ(out[1], 5);
        EXPECT_EQ(cursor.Read(out, 3, false), 0);
        EXPECT_EQ(cursor.Remaining(), 0);
        cursor.Restart();
        EXPECT_EQ(cursor.Read(out, 8, true), 8);   // as stereo the sample is twice as long
        EXPECT_EQ(cursor.Remaining(), 2);

        SampleCursor empty;
        EXPECT_EQ(empty.Remaining(), -1);
        EXPECT_EQ(empty.Read(out, 3, false), 0);
    }
    delete decoder;
}

// Every size in a WAV header is outside input: nothing may read beyond the
// file or the buffer, whatever the header claims (the sanitizer build
// watches), and a header the decoder cannot take leaves an empty sample.
TEST(SoundStreamDecoderTest, RefusesMalformedWavsCleanly)
{
    const Bytes pcm = {1, 0, 2, 0, 3, 0, 4, 0};
    Bytes odd = Chunk("LIST", {'a', 'b', 'c'});   // no alignment byte after an odd size
    Bytes longData;
    PutText(&longData, "data");
    Put32(&longData, 1000000);
    longData.insert(longData.end(), pcm.begin(), pcm.end());
    Bytes longSkip;
    PutText(&longSkip, "junk");
    Put32(&longSkip, 0xfffffff0u);
    Bytes shortFormat = Chunk("fmt ", {1, 0, 1, 0});
    Bytes riffOnly = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'};

    struct Case
    {
        const char *what;
        Bytes bytes;
        SoundDecodeResult result;
        int samples;
    };
    const Case cases[] = {
        {"empty file", {}, SoundDecodeNotWave, 0},
        {"cut in the RIFF header", riffOnly, SoundDecodeNotWave, 0},
        {"not WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, SoundDecodeNotWave, 0},
        {"not PCM", RiffWave({FormatChunk(3, 1, 8000, 16), Chunk("data", pcm)}), SoundDecodeUnsupportedWave, 0},
        {"three channels", RiffWave({FormatChunk(1, 3, 8000, 16), Chunk("data", pcm)}), SoundDecodeUnsupportedWave, 0},
        {"24 bits", RiffWave({FormatChunk(1, 1, 8000, 24), Chunk("data", pcm)}), SoundDecodeUnsupportedWave, 0},
        {"no frequency", RiffWave({FormatChunk(1, 1, 0, 16), Chunk("data", pcm)}), SoundDecodeUnsupportedWave, 0},
        {"format chunk too short", RiffWave({shortFormat, Chunk("data", pcm)}), SoundDecodeUnsupportedWave, 0},
        {"data before the format", RiffWave({Chunk("data", pcm), FormatChunk(1, 1, 8000, 16)}),
         SoundDecodeDataBeforeFormat, 0},
        {"no data", RiffWave({FormatChunk(1, 1, 8000, 16)}), SoundDecodeNoData, 0},
        {"chunk longer than the file", RiffWave({FormatChunk(1, 1, 8000, 16), longSkip, Chunk("data", pcm)}),
         SoundDecodeNoData, 0},
        // Taken, but only as long as the bytes that are there.
        {"data longer than the file", RiffWave({FormatChunk(1, 1, 8000, 16), longData}), SoundDecodeOk, 4},
        {"odd chunk before the data", RiffWave({FormatChunk(1, 2, 8000, 16), odd, Chunk("data", pcm)}),
         SoundDecodeOk, 4},
    };
    for (const Case &c : cases) {
        SoundStreamDecoder *decoder = Decoder(c.bytes, "broken.wav");
        EXPECT_EQ(decoder->Result(), c.result) << c.what;
        EXPECT_EQ(decoder->m_samples, c.samples) << c.what;
        EXPECT_NE(SoundDecodeResultText(decoder->Result()), nullptr);
        Samples out(64, 99);
        decoder->Read(out.data(), 0, 64, true);
        for (size_t i = (size_t)decoder->OutputSamples(true); i < out.size(); ++i) {
            ASSERT_EQ(out[i], 0) << c.what << " sample " << i;
        }
        if (c.samples == 4) {
            EXPECT_EQ(ReadWhole(decoder, decoder->m_channels == 2), Samples({1, 2, 3, 4})) << c.what;
        }
        delete decoder;
    }
}

TEST(SoundStreamDecoderTest, NamesWithoutAKnownExtensionGiveAnEmptySample)
{
    const Bytes bytes = Wav16(1, 8000, {1, 2, 3});
    for (const char *name : {"sound.mp3", "sound", "sound.wav.txt"}) {
        SoundStreamDecoder *decoder = Decoder(bytes, name);
        EXPECT_EQ(decoder->Result(), SoundDecodeUnknownFormat) << name;
        EXPECT_EQ(ReadWhole(decoder, false).size(), 0u) << name;
        delete decoder;
    }
}

// A cut or damaged Ogg must be refused or end its decoding cleanly, with
// every read inside the buffer and silence where nothing was decoded.
TEST(SoundStreamDecoderTest, CutOrDamagedOggsEndCleanly)
{
    const Bytes good = ReadBytes(SoundFixturePath("tone440_mono"));
    ASSERT_GT(good.size(), 3000u);
    SoundStreamDecoder *intact = Decoder(good, "good.ogg");
    const Samples reference = ReadWhole(intact, false);
    delete intact;

    // The headers (with the codebooks) fill the first pages; the audio
    // starts on the first page with a granule position.
    size_t audio = 0;
    for (size_t i = 0; i + 14 <= good.size() && !audio; ++i) {
        if (memcmp(&good[i], "OggS", 4) != 0) continue;
        int64_t granule = 0;
        memcpy(&granule, &good[i + 6], sizeof(granule));
        if (granule > 0) audio = i;
    }
    ASSERT_GT(audio, 0u);
    const size_t middle = audio + (good.size() - audio) / 2;

    Bytes inHeaders(good.begin(), good.begin() + audio / 2);
    Bytes inAudio(good.begin(), good.begin() + middle);
    Bytes damaged = good;
    for (size_t i = middle; i < middle + 64; ++i) damaged[i] ^= 0x5a;
    Bytes notOgg(200, 'x');

    struct Case
    {
        const char *what;
        Bytes bytes;
        SoundDecodeResult result;
    };
    const Case cases[] = {
        {"cut in the headers", inHeaders, SoundDecodeOggCorrupt},
        {"not an Ogg at all", notOgg, SoundDecodeOggCorrupt},
        {"empty", {}, SoundDecodeOggCorrupt},
        // The length comes from the last whole page: what is there decodes.
        {"cut in the audio", inAudio, SoundDecodeOk},
        // A page that fails its check is a hole: decoding stops before it.
        {"damaged in the audio", damaged, SoundDecodeDamaged},
    };
    for (const Case &c : cases) {
        SoundStreamDecoder *decoder = Decoder(c.bytes, "cut.ogg");
        if (c.result == SoundDecodeOggCorrupt) {
            EXPECT_EQ(decoder->Result(), SoundDecodeOggCorrupt) << c.what;
            EXPECT_EQ(decoder->m_samples, 0) << c.what;
            EXPECT_TRUE(decoder->IsComplete()) << c.what;
            delete decoder;
            continue;
        }
        EXPECT_GT(decoder->m_samples, 8000) << c.what << ": " << SoundDecodeResultText(decoder->Result());
        const Samples mono = ReadWhole(decoder, false);
        EXPECT_EQ(decoder->Result(), c.result) << c.what;
        EXPECT_TRUE(decoder->IsComplete()) << c.what;
        EXPECT_EQ((int)mono.size(), decoder->m_samples) << c.what;
        if (c.result == SoundDecodeOk) {
            EXPECT_LT(decoder->m_samples, (int)reference.size()) << c.what;
            EXPECT_EQ(decoder->m_decoded, decoder->m_samples) << c.what;
        } else {
            EXPECT_LT(decoder->m_decoded, decoder->m_samples) << c.what;
        }
        // Up to where the damage begins, the sound is the intact one.
        const size_t same = std::min<size_t>(mono.size(), 8000);
        EXPECT_TRUE(std::equal(mono.begin(), mono.begin() + same, reference.begin())) << c.what;
        // Past what was decoded there is only silence.
        for (size_t i = (size_t)decoder->m_decoded; i < mono.size(); ++i) ASSERT_EQ(mono[i], 0) << c.what << i;
        delete decoder;
    }
}
