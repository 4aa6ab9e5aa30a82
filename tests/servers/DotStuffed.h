#pragma once
// A message text as it travels between the dot lines of POP3 RETR and SMTP DATA: every
// line that begins with a dot gets one more.
#include <string>

std::string DotStuffed(const std::string& text);
