#ifndef _included_text_reader_h
#define _included_text_reader_h

#include <cstdint>
#include <cstdio>

// Line reader for the data files. Every line is cleaned on the way in: a
// scrambled file (first line begins with the marker) is descrambled, and
// everything from the first '#' on is dropped, so no text read through a
// TextReader ever holds a '#'.
//
// Lines hold at most 65536 characters counting their LF. A longer one means a
// damaged file: it is logged, and that ReadLine and every later one answer
// false with an empty line, so the caller keeps what it read before.
class TextReader
{
public:
    explicit TextReader(const char *fileName);
    virtual ~TextReader();

    virtual bool IsOpen() = 0;

    // Reads and cleans the next line and rewinds the token position. True
    // only when the line ended with an LF: a last line without one is never
    // delivered. A CR before the LF stays in the line.
    virtual bool ReadLine() = 0;

    // The first 15 characters of chars become the separator set. Default:
    // space, TAB, LF, CR, ':' and ','.
    void SetSeparators(const char *chars);

    // A character that is not a separator remains on the line.
    bool HasToken();

    // The next token, cut in place in the line buffer (valid until the next
    // ReadLine); null when only separators remain.
    char *NextToken();

    // The line from the first non-separator at the token position on,
    // trailing CR and LF included; "" when only separators remain; null when
    // the token position is at the end of the line. Moves nothing.
    char *RestOfLine();

    const char *FileName() const { return m_fileName; }
    // A line over the limit stopped the reading.
    bool HasFailed() const { return m_failed; }

    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;

protected:
    // Grows the line buffer to at least length characters (plus the NUL),
    // doubling. Past the line limit nothing grows: the read fails (logged,
    // the line emptied, every later ReadLine false) and false comes back.
    bool GrowLineBuffer(uint32_t length);

    // Scramble detection, descrambling and the '#' cut, on the current line.
    void CleanLine();

    char m_fileName[256];
    char *m_line;                 // owned; holds the current line and its LF
    uint32_t m_lineCapacity;      // characters, not counting the NUL
    uint32_t m_tokenPosition;
    bool m_failed;

private:
    bool IsSeparator(char c) const;

    enum ScrambleState { ScrambleUndecided, ScramblePlain, ScrambleScrambled };

    char m_separators[16];
    ScrambleState m_scrambleState;
    int m_scrambleIndex;
};

class TextFileReader : public TextReader
{
public:
    explicit TextFileReader(const char *fileName);
    ~TextFileReader() override;

    bool IsOpen() override;
    bool ReadLine() override;

private:
    FILE *m_file;
};

// Reads a block it does not own (an archive entry).
class TextDataReader : public TextReader
{
public:
    TextDataReader(const char *data, uint32_t length, const char *fileName);
    ~TextDataReader() override;

    bool IsOpen() override;   // always true
    bool ReadLine() override;

private:
    const char *m_data;
    uint32_t m_length;
    uint32_t m_position;
};

#endif
