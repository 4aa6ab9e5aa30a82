/*
 * Makes a uniquely named folder under the system's temporary directory and removes it with the
 * object. The file helpers turn UTF-8 strings into fs::path at each use. Reading and writing are
 * binary, so the line ends that tests compare stay as they are.
 */
#include "fakes/TempDir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "base/Cp1251.h"

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // Tells apart folders made within one clock tick of the same process.
    static std::atomic<unsigned> sequence{0};
    // Tests run as parallel processes: a random part keeps their folders apart.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path path = fs::temp_directory_path() /
                          ("quillbox-test-" + std::to_string(stamp) + "-" + std::to_string(std::random_device{}()) +
                           "-" + std::to_string(sequence++));
    fs::create_directories(path);
    // The generic form has forward slashes on Windows too, matching the "/" File() adds.
    m_path = path.generic_u8string();
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(fs::u8path(m_path), ignored);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(fs::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(fs::u8path(path), std::ios::binary | std::ios::trunc);
    file << bytes;
}

bool FileExists(const std::string& path)
{
    std::error_code ignored;
    return fs::exists(fs::u8path(path), ignored);
}

std::string StoredText(const std::string& utf8)
{
#ifdef _WIN32
    return Utf8ToCp1251(utf8);
#else
    return utf8;
#endif
}
