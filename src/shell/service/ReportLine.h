#pragma once
// A journal block as one line of standard error, which the system's journal keeps line by
// line and stamps itself: the mailbox it is about first, then each line of the block that
// is not empty, joined by ": ", without stamps. Line breaks and other control characters
// inside a text (a server's reply of several lines) become spaces, so that a block never
// takes more than its one line.
#include <string>
#include <vector>

namespace shell_service {

// lead: what the line begins with as it is (the mailbox's name and ": ").
std::string ReportLine(const std::string& lead, const std::vector<std::string>& texts);

// The same for a text of the service's own: control characters as spaces.
std::string OneLine(const std::string& text);

}  // namespace shell_service
