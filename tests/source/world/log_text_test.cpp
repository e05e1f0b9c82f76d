#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "math/fixed.h"
#include "world/log_text.h"
#include "world/world_object.h"

namespace {

// The pieces of a sync-log line, written by LogText and by snprintf; the two
// must agree byte for byte, also where the buffer is too small.
void WritePieces(LogText &text, int number, const char *name, const Fixed &value)
{
    text.Text("obj[").Int(number).Text("] [").Padded(name, 10).Text("] long[").Hex(value).Text("]");
}

std::string WithPrintf(size_t size, int number, const char *name, const Fixed &value)
{
    char digits[FIXED_HEX_STRING_SIZE];
    FixedToHexString(digits, value);
    std::string buffer(size, 'x');
    snprintf(&buffer[0], size, "obj[%d] [%10s] long[%s]", number, name, digits);
    return std::string(buffer.c_str());
}

TEST(LogText, WritesWhatPrintfWouldForEveryBufferSize)
{
    struct Case { int number; const char *name; double value; };
    const Case cases[] = {
        { 7, "radar", 1.5 },
        { -1, "?", -2.0 },
        { 0, "", 0.0 },
        { INT_MIN, "aircraft carrier", 0.1 },  // a name wider than its field is not cut
        { INT_MAX, "0123456789", -0.25 },
    };
    for (const Case &c : cases) {
        for (size_t size = 1; size <= 80; ++size) {
            std::string buffer(size, 'x');
            LogText text(&buffer[0], size);
            WritePieces(text, c.number, c.name, Fixed(c.value));
            EXPECT_EQ(std::string(text.Result()), WithPrintf(size, c.number, c.name, Fixed(c.value)))
                << c.number << " " << c.name << " in " << size;
            EXPECT_EQ(text.Full(), WithPrintf(80, c.number, c.name, Fixed(c.value)).size() + 1 >= size)
                << c.number << " " << c.name << " in " << size;
        }
    }
}

}  // namespace
