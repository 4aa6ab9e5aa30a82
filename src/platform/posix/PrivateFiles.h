#pragma once
// Files that belong to the current user alone: folders made 0700, files 0600, a file
// replaced as a whole (temporary file, flushed to the disk, renamed over the old one) so
// that a crash at any moment leaves either the old or the new contents, and at most a
// temporary file beside them, which RemoveLeftoverTemporaries takes away.
#include <cstddef>
#include <string>

namespace platform {

// Why an operation on a file failed, in plain words with the path; empty on success.
using FileFailure = std::string;

// Creates path and every missing folder above it, each new one with mode 0700.
bool MakePrivateFolders(const std::string& path, FileFailure& failure);

// What ReadSmallFile found.
enum class SmallFile { Read, Missing, Oversized, Unreadable };

// Reads a regular file of at most limit bytes. A FIFO, a device or a folder of that name
// is Unreadable; opening never blocks.
SmallFile ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes, FileFailure& failure);

// Fails, saying why, when path or its folder has been made read-only by its owner.
bool CheckNotMadeReadOnly(const std::string& path, FileFailure& failure);

// Replaces (or creates) path with bytes, mode 0600. Its folder must exist. A file or
// folder that its owner has made read-only is left alone and reported.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, FileFailure& failure);

// Creates path with bytes, mode 0600, complete or not at all; fails when path exists.
bool CreateFileAtomically(const std::string& path, const std::string& bytes, FileFailure& failure);

// Copies path to path + ".bad-<local date and time>" (another number added when
// that name is taken), mode 0600. Gives the copy's name.
bool KeepCopyOfDamagedFile(const std::string& path, std::string& copyPath, FileFailure& failure);

// A killed writer leaves its temporary file behind: a name like "seen-....txt.AbC123",
// whole, empty or cut short. Removes each such file in folder that is the user's own and
// that no writer holds (a temporary is locked while it is written); the number removed.
int RemoveLeftoverTemporaries(const std::string& folder);

// Whether name is one of the temporary files above: a name with an extension, then "."
// and six letters or digits.
bool IsTemporaryName(const std::string& name);

// The folder part of a path ("." for a bare name) and its last part.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

}  // namespace platform
