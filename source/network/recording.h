#ifndef _included_recording_h
#define _included_recording_h

// Recordings ("*.kxrec"): the server updates and server letters that one
// client applied during a game, with the sync value it computed for each.
// A file is a run of records, each a 32-bit little-endian word and one
// Directory in its binary form; a word of 0 is skipped, any other announces
// a Directory. The first Directory is the marker "KXGR". Then "sq" opens an
// update ("ct" commands follow, "z" its sequence id, "v" the optional sync
// value), "d" letters whose command begins with 'c' are its commands, and
// other "d" letters are server letters with a sequence id of their own.
//
// The reader turns a recording into a server's update history; the writer
// makes one from a client's letters, so that the history positions equal
// the recorded sequence ids.

#include <cstdio>
#include <istream>

class Directory;
class Server;

#define RECORDING_MARKER "KXGR"
#define RECORDING_UPDATE_START "sq"
#define RECORDING_COMMAND_COUNT "ct"
#define RECORDING_SEQUENCE_ID "z"
#define RECORDING_SYNC_VALUE "v"

// A recording is outside input: its ids decide how many empty updates the
// history gets, so each step and the whole are bounded. A step of 2^18 ids
// is over seven hours of game time without a single command; 2^21 ids are
// almost sixty hours of game.
#define RECORDING_MAX_ID_STEP (1 << 18)
#define RECORDING_MAX_SEQUENCE_ID (1 << 21)
// One update must fit a datagram, so it never holds this many commands.
#define RECORDING_MAX_COMMANDS 10240
// Client ids are handed out one by one from 0.
#define RECORDING_MAX_CLIENT_ID 65535

class RecordingReader
{
public:
    RecordingReader(std::istream &stream, const char *fileName, Server *server);

    RecordingReader(const RecordingReader &) = delete;
    RecordingReader &operator=(const RecordingReader &) = delete;

    bool FindMarker(Directory &marker);
    // False when the marker is missing; a damaged or refused record ends the
    // reading, and what came before it is kept.
    bool Load(bool print);
    // One record: zero words are skipped (skippedZero tells whether any
    // were), then the Directory. False at the end of the file or when the
    // Directory cannot be read.
    bool ReadPacket(Directory &packet, bool &skippedZero);

    // Tighter bounds, for the fuzzer, which must not build hours of empty
    // updates from a few bytes.
    void SetLimits(int maxIdStep, int maxSequenceId);

private:
    // Reads one word; false at the end of the file (a partial word too).
    bool ReadWord(unsigned int *word);
    void AppendEmptyUpdate();

    std::istream &m_stream;
    const char *m_fileName;
    Server *m_server;
    int m_maxIdStep;
    int m_maxSequenceId;
    long long m_packetPosition;   // of the Directory last read, for log lines
};

// Writes what one client applies, in the order it applies it. The caller
// hands over each sequenced letter as it is taken from the inbox (the empty
// runs already split into one letter per id), then the sync value computed
// after it; or both at once with Record. Empty updates are not written: the
// reader puts them back from the gaps between the recorded ids.
class RecordingWriter
{
public:
    RecordingWriter();
    ~RecordingWriter();

    RecordingWriter(const RecordingWriter &) = delete;
    RecordingWriter &operator=(const RecordingWriter &) = delete;

    // Creates the file and writes the marker; false when it cannot.
    bool Open(const char *path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    // A sequenced letter ("i" not -1) as the client takes it; out-of-band
    // letters and letters without an id are not recorded.
    void RecordLetter(const Directory *letter);
    // The sync value computed for that id after its letter.
    void RecordSyncValue(int sequenceId, unsigned char value);
    void Record(const Directory *letter, unsigned char syncValue);

    // Records written since Open, the marker included.
    int RecordsWritten() const { return m_records; }

private:
    void WriteRecord(const Directory &packet);

    FILE *m_file;
    Directory *m_pending;   // the letter waiting for its sync value
    int m_pendingId;
    int m_records;
};

// The writer the main loop's client step records into; null (the default)
// records nothing. The caller keeps ownership.
void SetClientRecordingWriter(RecordingWriter *writer);
RecordingWriter *GetClientRecordingWriter();

#endif
