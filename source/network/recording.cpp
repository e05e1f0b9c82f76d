// Recordings: reading one into a server's history for a replay, the
// server's checks of the replay, and writing one from a client's letters.

#include "network/recording.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "misc/debug_utils.h"
#include "network/letters.h"
#include "network/server.h"
#include "zorbin/directory.h"

namespace {

// Not owned here: whatever SetClientRecordingWriter last stored, or null.
RecordingWriter *s_clientWriter = nullptr;

bool IsNamed(const Directory &dir, const char *name)
{
    return dir.m_name && strcmp(dir.m_name, name) == 0;
}

// The caller owns the new letter. It holds only the update command, with no sequence id, and its
// place in the history stands for its id.
Directory *NewEmptyUpdate()
{
    Directory *update = new Directory();
    update->SetName(NET_KORVEX_MESSAGE);
    update->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_UPDATE);
    return update;
}

} // namespace

// --- reading ----------------------------------------------------------------------

RecordingReader::RecordingReader(std::istream &stream, const char *fileName, Server *server)
    : m_stream(stream), m_fileName(fileName ? fileName : ""), m_server(server),
      m_maxIdStep(RECORDING_MAX_ID_STEP), m_maxSequenceId(RECORDING_MAX_SEQUENCE_ID), m_packetPosition(0)
{
}

// Takes effect for a later Load; the defaults come from RECORDING_MAX_ID_STEP and
// RECORDING_MAX_SEQUENCE_ID.
void RecordingReader::SetLimits(int maxIdStep, int maxSequenceId)
{
    m_maxIdStep = maxIdStep;
    m_maxSequenceId = maxSequenceId;
}

// Little-endian: the bytes 10 00 00 00 in hex give 16. If fewer than four bytes remain, the read
// fails and false is returned.
bool RecordingReader::ReadWord(unsigned int *word)
{
    unsigned char bytes[4];
    if (!m_stream.read((char *)bytes, 4)) return false;
    *word = (unsigned int)bytes[0] | ((unsigned int)bytes[1] << 8) | ((unsigned int)bytes[2] << 16) |
            ((unsigned int)bytes[3] << 24);
    return true;
}

// The non-zero word's value is not used to limit the read: the Directory reads itself from the
// stream. m_packetPosition is set only after a non-zero word, so a caller that stores -1
// beforehand can tell a plain end of file (still -1) from a Directory that failed to read.
bool RecordingReader::ReadPacket(Directory &packet, bool &skippedZero)
{
    skippedZero = false;
    unsigned int word = 0;
    for (;;) {
        if (!ReadWord(&word)) return false;
        if (word != 0) break;
        skippedZero = true;
    }
    m_packetPosition = (long long)m_stream.tellg();
    return packet.Read(m_stream);
}

// Only the first record is examined; it must be a Directory named RECORDING_MARKER.
bool RecordingReader::FindMarker(Directory &marker)
{
    bool skippedZero = false;
    m_packetPosition = -1;
    if (!ReadPacket(marker, skippedZero)) {
        // The end of the file before any record is no marker either, but it
        // has nothing to report.
        if (m_packetPosition < 0) return false;
        LogWrite("%s: Failed to read packet at position %d\n", m_fileName, (int)m_packetPosition);
        return false;
    }
    if (!IsNamed(marker, RECORDING_MARKER)) {
        LogWrite("%s: Failed to read find KXGR marker at position %d\n", m_fileName, (int)m_packetPosition);
        return false;
    }
    return true;
}

void RecordingReader::AppendEmptyUpdate()
{
    m_server->AddToHistory(NewEmptyUpdate());
}

// Update starts, commands and server letters are walked in file order, and every accepted id
// becomes one history entry. A refused or damaged record stops the loop, but the server state
// below is still set and true is returned.
bool RecordingReader::Load(bool print)
{
    {
        // The marker only has to exist; the block frees it before the records are read.
        Directory marker;
        if (!FindMarker(marker)) return false;
    }

    m_server->m_recordedSyncValues.Empty();
    m_server->m_recordedSyncValues.SetStepSize(1000);

    Directory *open = nullptr;   // the update being collected
    bool held = false;           // a server letter took the open update's id
    bool anyUpdate = false;
    int lastId = 0;
    int expected = 0;
    bool syncErrorSeen = false;
    int highestClientId = -1;

    for (;;) {
        Directory record;
        bool skippedZero = false;
        m_packetPosition = -1;
        if (!ReadPacket(record, skippedZero)) {
            if (m_packetPosition >= 0) {
                LogWrite("%s: Failed to read packet at position %d\n", m_fileName, (int)m_packetPosition);
            }
            break;
        }
        if (print) record.DebugPrint(0);

        bool commandsFollow = false;
        // A start record opens a new update. Its count says how many 'c' letters follow it, and
        // its id sets the history position.
        if (IsNamed(record, RECORDING_UPDATE_START)) {
            int count = 0, id = 0;
            const bool hasCount = LetterInt(&record, RECORDING_COMMAND_COUNT, &count);
            const bool hasId = LetterInt(&record, RECORDING_SEQUENCE_ID, &id);
            // Ids rise (the first may be 0) and never leap past the bounds:
            // each id below it becomes a letter of the history.
            const long long step = (long long)id - lastId;
            // Only the first update may repeat the starting id 0; every later id must be strictly
            // higher.
            const bool rises = anyUpdate ? step > 0 : step >= 0;
            if (!hasCount || !hasId || count < 0 || count > RECORDING_MAX_COMMANDS || !rises ||
                step > m_maxIdStep || id > m_maxSequenceId) {
                LogWrite("%s: Refused update record at position %d\n", m_fileName, (int)m_packetPosition);
                break;
            }
            if (expected > 0) {
                LogWrite("WARNING: Was expecting some more updates before starting a new game update\n");
            }
            expected = count;
            // For example, lastId 5 and id 9 append empty updates for 6, 7 and 8. With lastId 0, a
            // first id of 0 appends none.
            for (int gap = lastId + 1; gap < id; ++gap) AppendEmptyUpdate();
            lastId = id;
            anyUpdate = true;
            int value = 0;
            // Once a not-synchronised letter has been seen, later sync values are not stored, so
            // the comparison covers only ids before the error.
            if (record.HasData(RECORDING_SYNC_VALUE, DIRECTORY_TYPE_CHAR) && !syncErrorSeen) {
                value = record.GetDataChar(RECORDING_SYNC_VALUE);
                m_server->m_recordedSyncValues.PutData((char)value, lastId);
            }
            // An update still open here is dropped unadded: it was either short of commands or its
            // id was held by a server letter.
            delete open;
            open = NewEmptyUpdate();
            held = false;
            commandsFollow = count > 0;
        } else if (IsNamed(record, NET_KORVEX_MESSAGE)) {
            const char *command = LetterCommand(&record);
            // Game commands go into the open update. expected falls by one even when no update is
            // open.
            if (command && command[0] == 'c') {
                if (open) open->AddDirectory(new Directory(record));
                --expected;
            } else if (command) {
                int clientId = -1;
                // The highest sender id sets m_nextClientId below: ids 0 and 4 give 5, and no ids
                // give 0.
                if (LetterInt(&record, NET_KORVEX_SENDERID, &clientId)) {
                    if (clientId < 0 || clientId > RECORDING_MAX_CLIENT_ID) {
                        LogWrite("%s: Refused client id %d at position %d\n", m_fileName, clientId,
                                 (int)m_packetPosition);
                        break;
                    }
                    if (clientId > highestClientId) highestClientId = clientId;
                }
                if (strcmp(command, NET_KORVEX_NOT_SYNCHRONISED) == 0) {
                    syncErrorSeen = true;
                    LogWrite("WARNING: Recording has a sync error at sequence id %d\n", lastId);
                }
                // The writer gives a server letter its own start record with count 0. The open
                // update stands in for that id, so it must not be added as well.
                if (open) held = true;
                // The history is bounded like the gaps: a letter takes an id.
                if (m_server->m_history.Size() > m_maxSequenceId) {
                    LogWrite("%s: Refused letter at position %d\n", m_fileName, (int)m_packetPosition);
                    break;
                }
                Directory *copy = new Directory(record);
                m_server->AddToHistory(copy);
            }
        }

        // An update enters the history once its announced commands have all arrived. For example,
        // with count 2 it is added after the second command. An update left with no commands is
        // never added here.
        if (!commandsFollow && expected == 0 && open && !held && CountSubLetters(open) > 0) {
            m_server->AddToHistory(open);
            open = nullptr;
        }
    }

    m_server->m_nextClientId = highestClientId + 1;
    m_server->m_recordingLoaded = true;
    m_server->m_lastRecordedSequenceId = lastId;
    delete open;
    return true;
}

// --- the server's side of a replay ----------------------------------------------------

bool Server::LoadRecording(const char *path, bool print)
{
    // Binary mode keeps the bytes of the length words and Directories unchanged.
    std::ifstream stream(path ? path : "", std::ios::binary);
    if (!path || !stream.is_open()) {
        LogWrite("Failed to open %s for reading.\n", path ? path : "");
        return false;
    }
    RecordingReader reader(stream, path, this);
    return reader.Load(print);
}

bool Server::AllClientsCaughtUp()
{
    // False as well when no clients are present. Each client must have acknowledged the last
    // recorded id and reported a sync value for it.
    if (!m_recordingLoaded || m_lastRecordedSequenceId < 0) return false;
    bool anyClient = false;
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (!m_clients.ValidIndex(i)) continue;
        anyClient = true;
        const ServerToClient *client = m_clients.GetData(i);
        if (client->m_lastAckedSequenceId < m_lastRecordedSequenceId) return false;
        if (!client->m_syncValues.ValidIndex(m_lastRecordedSequenceId)) return false;
    }
    return anyClient;
}

bool Server::CompareSyncBytes(int *compared, int *mismatchAt)
{
    *compared = 0;
    *mismatchAt = -1;
    // Nothing to compare counts as agreement, with *compared left at 0.
    if (m_clients.NumUsed() == 0 || m_recordedSyncValues.NumUsed() == 0) return true;

    // The first disagreement stops the walk and reports its id. An id counts as compared only when
    // every client reported it: recorded ids 1 to 3 with a client that sent only 1 and 2 give
    // *compared 2.
    for (int id = 0; id < m_recordedSyncValues.Size(); ++id) {
        if (!m_recordedSyncValues.ValidIndex(id)) continue;
        const char recorded = m_recordedSyncValues.GetData(id);
        bool everyClient = true;
        for (int i = 0; i < m_clients.Size(); ++i) {
            if (!m_clients.ValidIndex(i)) continue;
            ServerToClient *client = m_clients.GetData(i);
            if (!client->m_syncValues.ValidIndex(id)) {
                everyClient = false;
                continue;
            }
            if (client->m_syncValues.GetData(id) != recorded) {
                *mismatchAt = id;
                return false;
            }
        }
        if (everyClient) ++*compared;
    }
    return true;
}

// --- writing ----------------------------------------------------------------------------

RecordingWriter::RecordingWriter() : m_file(nullptr), m_pending(nullptr), m_pendingId(-1), m_records(0) {}

RecordingWriter::~RecordingWriter()
{
    Close();
}

bool RecordingWriter::Open(const char *path)
{
    // A file already open is closed first, which drops its pending letter; the marker then becomes
    // record 1.
    Close();
    m_file = path ? fopen(path, "wb") : nullptr;
    if (!m_file) {
        LogWrite("Failed to open %s for writing.\n", path ? path : "");
        return false;
    }
    m_records = 0;
    Directory marker;
    marker.SetName(RECORDING_MARKER);
    WriteRecord(marker);
    return true;
}

// A pending letter that never got its sync value is discarded unwritten.
void RecordingWriter::Close()
{
    delete m_pending;
    m_pending = nullptr;
    m_pendingId = -1;
    if (m_file) fclose(m_file);
    m_file = nullptr;
}

void RecordingWriter::WriteRecord(const Directory &packet)
{
    if (!m_file) return;
    std::ostringstream bytes;
    packet.Write(bytes);
    const std::string data = bytes.str();
    // The leading word only has to be non-zero: the Directory's size.
    const unsigned int size = (unsigned int)data.size();
    // The size is written little-endian, byte for byte as ReadWord assembles it.
    const unsigned char word[4] = { (unsigned char)(size & 0xff), (unsigned char)((size >> 8) & 0xff),
                                    (unsigned char)((size >> 16) & 0xff), (unsigned char)((size >> 24) & 0xff) };
    fwrite(word, 1, sizeof(word), m_file);
    fwrite(data.data(), 1, data.size(), m_file);
    // A test that reads the file while the game goes on sees every record.
    fflush(m_file);
    ++m_records;
}

void RecordingWriter::RecordLetter(const Directory *letter)
{
    int id = -1;
    // The letter is copied, so the caller keeps its own. A newer sequenced letter replaces a
    // pending one that never got its value.
    if (!m_file || !letter || !LetterInt(letter, NET_KORVEX_SEQID, &id) || id < 0) return;
    delete m_pending;
    m_pending = new Directory(*letter);
    m_pendingId = id;
}

void RecordingWriter::RecordSyncValue(int sequenceId, unsigned char value)
{
    // A value for any other id is ignored, and the pending letter stays.
    if (!m_file || !m_pending || sequenceId != m_pendingId) return;
    Directory *letter = m_pending;
    m_pending = nullptr;
    m_pendingId = -1;

    const char *command = LetterCommand(letter);
    const bool update = command && strcmp(command, NET_KORVEX_UPDATE) == 0;
    const int commands = update ? CountSubLetters(letter) : 0;
    // An empty update gets no record: the reader fills every gap between
    // two recorded ids with one.
    if (!command || (update && commands == 0)) {
        delete letter;
        return;
    }

    // Every written letter gets a start record: an update announces its command count, while a
    // server letter announces 0 and is written whole after it.
    Directory start;
    start.SetName(RECORDING_UPDATE_START);
    start.CreateData(RECORDING_COMMAND_COUNT, commands);
    start.CreateData(RECORDING_SEQUENCE_ID, sequenceId);
    start.CreateData(RECORDING_SYNC_VALUE, (char)value);
    WriteRecord(start);

    if (update) {
        for (int i = 0; i < letter->m_subDirectories.Size(); ++i) {
            if (!letter->m_subDirectories.ValidIndex(i)) continue;
            Directory command(*letter->m_subDirectories.GetData(i));
            // The copy is renamed, so the reader sees a NET_KORVEX_MESSAGE whose command starts
            // with 'c'. The letter itself keeps its sub-directory names.
            command.SetName(NET_KORVEX_MESSAGE);
            WriteRecord(command);
        }
    } else {
        WriteRecord(*letter);
    }
    delete letter;
}

void RecordingWriter::Record(const Directory *letter, unsigned char syncValue)
{
    int id = -1;
    // A letter without "i" is ignored; one with -1 is refused by RecordLetter, so the sync value
    // then matches no pending letter.
    if (!letter || !LetterInt(letter, NET_KORVEX_SEQID, &id)) return;
    RecordLetter(letter);
    RecordSyncValue(id, syncValue);
}

void SetClientRecordingWriter(RecordingWriter *writer)
{
    s_clientWriter = writer;
}

RecordingWriter *GetClientRecordingWriter()
{
    return s_clientWriter;
}
