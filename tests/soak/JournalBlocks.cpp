/*
 * Turns the journal's bytes into blocks in two passes and refuses anything malformed. The first
 * pass cuts the bytes into lines and marks the stamped ones; the second groups the lines, deciding
 * for each empty line whether it is an error text, a part of one or the end of the block. Finished
 * blocks are appended to the caller's vector, which is not cleared and keeps them if a later block
 * fails. Empty input succeeds with no blocks.
 */
#include "JournalBlocks.h"

std::vector<std::string> JournalBlock::Headlines() const
{
    std::vector<std::string> headlines;
    for (const Line& line : lines)
        if (line.stamped)
            headlines.push_back(line.text);
    return headlines;
}

std::size_t JournalBlock::DetailLines() const
{
    std::size_t count = 0;
    // Written as i + 1 < size so that an empty block does not wrap below zero. An empty error text
    // counts as a detail line.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        count += lines[i].stamped ? 0 : 1;
    return count;
}

bool ReadJournalBlocks(const std::string& bytes, const std::string& stamp,
                       const std::function<bool(const std::string&)>& carriesError, std::vector<JournalBlock>& blocks,
                       std::string& why)
{
    std::vector<JournalBlock::Line> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            why = "the last line has no CR LF: \"" + bytes.substr(at, 80) + "\"";
            return false;
        }
        const std::string text = bytes.substr(at, end - at);
        // The search stops only at CR LF, so a lone line feed is still inside the text: "A\n\r\n"
        // gives "A\n" and is refused.
        if (text.find('\n') != std::string::npos) {
            why = "a line feed without its CR: \"" + text.substr(0, 80) + "\"";
            return false;
        }
        JournalBlock::Line line;
        line.stamped = text.compare(0, stamp.size(), stamp) == 0;
        line.text = line.stamped ? text.substr(stamp.size()) : text;
        lines.push_back(line);
        at = end + 2;
    }
    for (std::size_t i = 0; i < lines.size();) {
        if (!lines[i].stamped) {
            why = "a block begins without a stamp: \"" + lines[i].text.substr(0, 80) + "\"";
            return false;
        }
        // The block ends at the empty line that the next stamp or the end follows; the
        // line after a headline with an error text is that text, whatever it holds.
        auto isErrorText = [&](std::size_t at) {
            return !lines[at].stamped && lines[at - 1].stamped && carriesError(lines[at - 1].text);
        };
        std::size_t last = i + 1;
        bool inErrorText = carriesError(lines[i].text);  // the latest headline carries one
        for (; last < lines.size(); ++last) {
            const JournalBlock::Line& line = lines[last];
            if (line.stamped) {
                // Only a failure's report goes on with a second headline (the send after a
                // failed retrieval); any other headline needs the empty line first.
                if (!inErrorText) {
                    why = "the block of \"" + lines[i].text.substr(0, 80) + "\" has no closing empty line";
                    return false;
                }
                inErrorText = carriesError(line.text);
                continue;
            }
            const bool closing = line.text.empty() && (last + 1 == lines.size() || lines[last + 1].stamped);
            // Must come before the closing test: an empty error text followed by a stamp looks
            // just like a closing line.
            if (isErrorText(last))
                continue;
            if (closing)
                break;
            if (line.text.empty() && !inErrorText) {
                why = "an empty line inside the block of \"" + lines[i].text.substr(0, 80) + "\"";
                return false;
            }
        }
        // Also reached when the only empty line was taken as the error text.
        if (last == lines.size()) {
            why = "the block of \"" + lines[i].text.substr(0, 80) + "\" has no closing empty line";
            return false;
        }
        JournalBlock block;
        block.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        blocks.push_back(std::move(block));
        i = last + 1;
    }
    return true;
}
