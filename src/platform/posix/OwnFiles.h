#pragma once
// The program's own files (its TLS module, its sound player) are used only where no one
// but root and the user can have put them: the file and its folder belong to root or to
// the user, and neither may be written by its group or others. The checks are made on
// the open folder and file, and the file is then used through that descriptor (a module
// loaded by its /proc/self/fd name, a program started with fexecve), so nothing can be
// swapped in between the check and the use.
#include <string>

namespace platform {

// An open file of the program's own; closed with the object.
class OwnFile {
public:
    OwnFile() = default;
    ~OwnFile();
    OwnFile(OwnFile&& other) noexcept;
    OwnFile& operator=(OwnFile&& other) noexcept;
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;

    int Descriptor() const { return m_fd; }  // -1 while none is open
    const std::string& Path() const { return m_path; }
    // The name under which the OS opens this very file again, whatever its path names now.
    std::string DescriptorPath() const;
    // Leaves the descriptor open for the rest of the process: the dynamic loader knows a
    // module by its descriptor's name, which no other file may take over.
    void KeepOpen();

private:
    friend bool OpenOwnFile(const std::string&, const std::string&, OwnFile&, std::string&);
    int m_fd = -1;
    std::string m_path;
};

// Opens name in folder when it is fit to be used as the program's own: a regular file
// itself (no link), the file and the folder each owned by root or by this user and not
// writable by group or others. False otherwise, with why in plain words naming the path.
bool OpenOwnFile(const std::string& folder, const std::string& name, OwnFile& file, std::string& why);

}  // namespace platform
