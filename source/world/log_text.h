#ifndef _included_log_text_h
#define _included_log_text_h

// Writes the sync-log lines of the objects without the printf machinery.
// The lines are written for every object on every tick while a log or a
// digest is kept, and the general formatter's code and branches crowded the
// tick's own out of the caches between ticks. The text is exactly what
// snprintf would write for the same pieces, including where a full buffer
// cuts it off.

#include <cstddef>
#include <cstring>

class Fixed;

class LogText
{
public:
    // size includes the terminating zero and must be at least 1.
    LogText(char *buffer, size_t size) : m_buffer(buffer), m_size(size), m_used(0) { m_buffer[0] = '\0'; }

    LogText(const LogText &) = delete;
    LogText &operator=(const LogText &) = delete;

    // "%s". Inline, so that the length of a literal is known where it is
    // written.
    LogText &Text(const char *text) { return Bytes(text, strlen(text)); }
    // "%*s": right-aligned in width characters, never cut to fit.
    LogText &Padded(const char *text, int width);
    // "%d"
    LogText &Int(int value);
    // The digits of FixedToHexString.
    LogText &Hex(const Fixed &value);

    bool Full() const { return m_used + 1 >= m_size; }
    const char *Result() const { return m_buffer; }

private:
    LogText &Bytes(const char *bytes, size_t length);
    void Put(char c)
    {
        if (m_used + 1 >= m_size) return;
        m_buffer[m_used++] = c;
        m_buffer[m_used] = '\0';
    }

    char *m_buffer;
    size_t m_size;
    size_t m_used;
};

#endif
