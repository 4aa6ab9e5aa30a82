/*
 * Doubles a dot at the start of the text or after a line feed; other bytes pass unchanged.
 */
#include "servers/DotStuffed.h"

std::string DotStuffed(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 64);
    bool lineStart = true;
    for (char byte : text) {
        if (lineStart && byte == '.')
            out += '.';
        out += byte;
        lineStart = byte == '\n';
    }
    return out;
}
