#pragma once
// What a real server's maildir holds: for tests that check the mailbox is left alone,
// and for those that compare what Postfix delivered with what was sent.
#include <filesystem>
#include <map>
#include <string>

// Every file of the maildir's message folders (cur, new, tmp: those that exist) by its
// path inside the maildir, with its bytes.
std::map<std::string, std::string> MaildirFiles(const std::filesystem::path& maildir);

// A text with CR LF lines as Postfix stores it: LF lines.
std::string LineFeeds(const std::string& text);

// A copy Postfix delivered without the lines it puts in front (Return-Path,
// X-Original-To, Delivered-To, Received and their continuation lines); they end at the
// first line that is none of them. recipient, where given, gets the X-Original-To address.
std::string WithoutTraceHeaders(const std::string& file, std::string* recipient = nullptr);
