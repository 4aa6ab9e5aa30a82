#pragma once
// A fresh folder for one test's files, removed with everything in it at the end.
#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // The path of name inside the folder.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Paths are UTF-8, as the program's.
// The whole content of a file as bytes; "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// How a text of the program is stored in the journal on this platform: UTF-8 on Linux,
// Windows-1251 on Windows.
std::string StoredText(const std::string& utf8);
