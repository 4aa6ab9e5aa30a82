#pragma once
// The journal as blocks, the form the check writes its reports in: one stamped headline,
// detail lines (unstamped), one empty line. The reader is strict: every line ends with
// CR LF, every block begins with a stamped line and ends with an empty line that is
// followed by the next block's stamp or by the end of the file.
#include <functional>
#include <string>
#include <vector>

struct JournalBlock {
    struct Line {
        bool stamped = false;
        std::string text;  // without the stamp and the CR LF
    };
    std::vector<Line> lines;  // first stamped, last empty

    // The stamped lines' texts, in order.
    std::vector<std::string> Headlines() const;
    // The number of unstamped lines between the first and the last.
    std::size_t DetailLines() const;
};

// Reads bytes (the journal's new part) into blocks. stamp is what every stamped line
// must begin with. A headline for which carriesError is true is followed by an error
// text, which is its next line even when that is empty (a server that closed without a
// word leaves no text). False, with why, when the bytes are not well-formed blocks.
bool ReadJournalBlocks(const std::string& bytes, const std::string& stamp,
                       const std::function<bool(const std::string&)>& carriesError, std::vector<JournalBlock>& blocks,
                       std::string& why);
