/*
 * Reads data-file text line by line, from a disk file or from a borrowed memory block, into a line
 * buffer owned by the base class. Each ReadLine fills m_line, rewinds m_tokenPosition and calls
 * CleanLine. CleanLine settles the scramble state on the first line, descrambles with an index
 * that carries from line to line, and cuts at '#'. NextToken and RestOfLine then walk the cleaned
 * line from the token position. Once m_failed is set, every ReadLine returns false.
 */
#include "filesys/text_reader.h"

#include <cstring>
#include <strings.h>

#include "filesys/file_paths.h"
#include "filesys/text_scramble.h"
#include "misc/debug_utils.h"

namespace {

const uint32_t INITIAL_LINE_CAPACITY = 128;
const uint32_t MAX_LINE_LENGTH = 65536;

} // namespace

TextReader::TextReader(const char *fileName)
    : m_line(new char[INITIAL_LINE_CAPACITY + 1]),
      m_lineCapacity(INITIAL_LINE_CAPACITY),
      m_tokenPosition(0),
      m_failed(false),
      m_scrambleState(ScrambleUndecided),
      m_scrambleIndex(0)
{
    if (!fileName) fileName = "";
    // strncpy leaves no NUL when the name reaches 255 characters, so the next line always
    // terminates it.
    strncpy(m_fileName, fileName, 255);
    m_fileName[255] = '\0';
    m_line[0] = '\0';
    SetSeparators(" \t\n\r:,");
}

TextReader::~TextReader()
{
    delete[] m_line;
}

bool TextReader::GrowLineBuffer(uint32_t length)
{
    if (length <= m_lineCapacity) return true;
    if (length > MAX_LINE_LENGTH) {
        // A damaged user file (or a mod's) must not end the game: the file
        // is given up, and what was read before the line stays with the
        // caller.
        LogWrite("Text file %s contains line with more than 65536 characters: reading stopped\n", m_fileName);
        m_failed = true;
        m_line[0] = '\0';
        return false;
    }
    uint32_t capacity = m_lineCapacity;
    while (capacity < length) capacity *= 2;
    char *line = new char[capacity + 1];
    // The whole old buffer is copied, because TextFileReader has already written characters into
    // it before asking to grow.
    memcpy(line, m_line, m_lineCapacity + 1);
    delete[] m_line;
    m_line = line;
    m_lineCapacity = capacity;
    return true;
}

void TextReader::CleanLine()
{
    char *text = m_line;
    if (m_scrambleState == ScrambleUndecided) {
        // The marker check is case-insensitive and runs only once per reader, on the first line;
        // memmove shifts the rest of the line down, its NUL included.
        if (strncasecmp(m_line, SCRAMBLE_MARKER, SCRAMBLE_MARKER_LENGTH) == 0) {
            m_scrambleState = ScrambleScrambled;
            memmove(m_line, m_line + SCRAMBLE_MARKER_LENGTH,
                    strlen(m_line + SCRAMBLE_MARKER_LENGTH) + 1);
        } else {
            m_scrambleState = ScramblePlain;
        }
    }
    if (m_scrambleState == ScrambleScrambled) {
        // m_scrambleIndex is never reset between lines, so it follows the one rolling index the
        // writer keeps for the whole file.
        for (char *c = text; *c; ++c) {
            *c = (char)DescrambleChar((unsigned char)*c, &m_scrambleIndex);
        }
    }
    // After descrambling: the '#' that starts a comment is the plain one.
    char *comment = strchr(text, '#');
    if (comment) *comment = '\0';
}

bool TextReader::IsSeparator(char c) const
{
    // The NUL is ruled out because strchr would find the terminator of m_separators for it.
    return c != '\0' && strchr(m_separators, c) != nullptr;
}

void TextReader::SetSeparators(const char *chars)
{
    if (!chars) chars = "";
    strncpy(m_separators, chars, 15);
    m_separators[15] = '\0';
}

bool TextReader::HasToken()
{
    for (const char *c = m_line + m_tokenPosition; *c; ++c) {
        if (!IsSeparator(*c)) return true;
    }
    return false;
}

char *TextReader::NextToken()
{
    uint32_t start = m_tokenPosition;
    while (m_line[start] && IsSeparator(m_line[start])) ++start;
    if (!m_line[start]) return nullptr;

    uint32_t end = start;
    while (m_line[end] && !IsSeparator(m_line[end])) ++end;
    // The separator after the token becomes its NUL and the position moves past it; at the line's
    // end the position stays on the NUL, so the next call returns null.
    if (m_line[end]) {
        m_line[end] = '\0';
        m_tokenPosition = end + 1;
    } else {
        m_tokenPosition = end;
    }
    return m_line + start;
}

char *TextReader::RestOfLine()
{
    char *c = m_line + m_tokenPosition;
    // When only separators remain, the loop stops on the NUL and "" is returned.
    if (!*c) return nullptr;
    while (*c && IsSeparator(*c)) ++c;
    return c;
}

// --- disk file ---------------------------------------------------------------

TextFileReader::TextFileReader(const char *fileName)
    : TextReader(fileName), m_file(nullptr)
{
    if (fileName) m_file = fopen(PlatformPath(fileName), "r");
}

TextFileReader::~TextFileReader()
{
    if (m_file) fclose(m_file);
}

bool TextFileReader::IsOpen()
{
    return m_file != nullptr && m_line != nullptr;
}

bool TextFileReader::ReadLine()
{
    m_tokenPosition = 0;
    m_line[0] = '\0';
    if (!m_file || m_failed) return false;

    uint32_t length = 0;
    bool sawLineFeed = false;
    for (;;) {
        int c = getc(m_file);
        if (c == EOF) break;
        // The buffer grows only when it is full, asking for one more character; GrowLineBuffer
        // then doubles it.
        if (length == m_lineCapacity && !GrowLineBuffer(length + 1)) return false;
        m_line[length++] = (char)c;
        if (c == '\n') {
            sawLineFeed = true;
            break;
        }
    }
    m_line[length] = '\0';
    CleanLine();
    // A last line without an LF is still cleaned into m_line, but false is returned for it.
    return sawLineFeed;
}

// --- memory block ------------------------------------------------------------

TextDataReader::TextDataReader(const char *data, uint32_t length, const char *fileName)
    : TextReader(fileName), m_data(data), m_length(length), m_position(0)
{
}

TextDataReader::~TextDataReader() = default;

bool TextDataReader::IsOpen()
{
    return true;
}

bool TextDataReader::ReadLine()
{
    m_tokenPosition = 0;
    if (m_position >= m_length || m_failed) {
        m_line[0] = '\0';
        return false;
    }

    const char *start = m_data + m_position;
    uint32_t remaining = m_length - m_position;
    const char *lineFeed = (const char *)memchr(start, '\n', remaining);
    // The length counts the LF: with data "ab\ncd", the first call takes 3 bytes and returns true;
    // the second takes the 2 remaining bytes and returns false.
    uint32_t length = lineFeed ? (uint32_t)(lineFeed - start) + 1 : remaining;

    if (!GrowLineBuffer(length)) return false;
    memcpy(m_line, start, length);
    m_line[length] = '\0';
    m_position += length;
    CleanLine();
    return lineFeed != nullptr;
}
