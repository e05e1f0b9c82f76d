#include "filesys/text_writer.h"

#include <cstdarg>
#include <vector>

#include "filesys/file_paths.h"
#include "filesys/text_scramble.h"

TextFileWriter::TextFileWriter(const char *fileName, bool scrambled)
    : m_file(nullptr), m_scrambled(scrambled), m_failed(false), m_scrambleIndex(0)
{
    if (fileName) m_file = fopen(PlatformPath(fileName), "w");
    if (!m_file) {
        // Callers decide what a missing file means; the game keeps running
        // from a read-only folder.
        LogWrite("Couldn't create file %s\n", fileName ? fileName : "(null)");
        m_failed = true;
        return;
    }
    // The first line shares the marker's line: the reader strips the
    // marker from its first line and descrambles the rest of it.
    if (m_scrambled && fputs(SCRAMBLE_MARKER, m_file) == EOF) m_failed = true;
}

TextFileWriter::~TextFileWriter()
{
    Close();
}

void TextFileWriter::printf(const char *format, ...)
{
    if (!m_file) return;

    char small[1024];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (length < 0) {
        m_failed = true;
        return;
    }

    char *text = small;
    std::vector<char> large;
    if ((size_t)length >= sizeof(small)) {
        large.resize((size_t)length + 1);
        va_start(args, format);
        vsnprintf(large.data(), large.size(), format, args);
        va_end(args);
        text = large.data();
    }

    if (m_scrambled) {
        for (int i = 0; i < length; ++i) {
            text[i] = (char)ScrambleChar((unsigned char)text[i], &m_scrambleIndex);
        }
    }
    if (fwrite(text, 1, (size_t)length, m_file) != (size_t)length) m_failed = true;
}

bool TextFileWriter::Close()
{
    if (m_file) {
        if (fclose(m_file) != 0) m_failed = true;
        m_file = nullptr;
    }
    return !m_failed;
}
