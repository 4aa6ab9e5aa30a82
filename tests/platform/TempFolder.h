/*
 * Gives a test its own directory for as long as a TempFolder object lives, with helpers to read
 * and write whole files as raw bytes. The constructor creates the directory, and the destructor
 * restores owner permissions before removing the tree.
 */
#pragma once
// A fresh folder for one test (POSIX), removed with everything in it afterwards.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillbox-test-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs a writable string, and pattern then
        // holds the real path. On failure the path is left empty.
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        // The calls below report errors here instead of throwing, as an exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        // Folders a test made read-only must be writable again to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        // The walk visits what is inside the folder but not the folder itself, which needs write
        // permission too before its entries can be removed.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the same folder a second time, while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string ReadWholeFile(const std::string& path)
{
    // Binary mode keeps line ends and zero bytes as stored. A file that can't be opened reads as
    // an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so a read that follows sees the
    // bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
