#pragma once
// What a real server's maildir holds, for tests that check the mailbox is left alone.
#include <filesystem>
#include <map>
#include <string>

// Every file of the maildir's message folders (cur, new, tmp: those that exist) by its
// path inside the maildir, with its bytes.
std::map<std::string, std::string> MaildirFiles(const std::filesystem::path& maildir);
