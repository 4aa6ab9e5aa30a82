// A program for the tests of program runs and token commands, built for each platform:
//   print LINE...          each line on its standard output; exit 0
//   fail CODE MESSAGE [OUT]   the message on its standard error (and OUT on its output); exit CODE
//   hang                   waits a minute (for a time-out)
//   flood BYTES            that many bytes on its standard output
//   args WORD...           each argument it was given, in brackets, one a line
//   descriptors [HANDLE]   Linux: its open descriptors beyond 0, 1 and 2, one a line;
//                          Windows: "open" or "closed" for the handle value given
//   leave                  starts a copy of itself that hangs with the same output,
//                          prints that copy's process id and ends
//   counter FILE FIRST NEXT   FIRST the first time (FILE made), NEXT every time after
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

namespace {

int Leave(const char* self)
{
#ifdef _WIN32
    (void)self;
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring line = std::wstring(L"\"") + path + L"\" hang";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(path, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process))
        return 3;
    std::printf("%lu\n", static_cast<unsigned long>(process.dwProcessId));
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
#else
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(self, self, "hang", static_cast<char*>(nullptr));
        ::_exit(3);
    }
    std::printf("%d\n", static_cast<int>(child));
#endif
    std::fflush(stdout);
    return 0;
}

int Descriptors(int argc, char** argv)
{
#ifdef _WIN32
    if (argc < 3)
        return 2;
    const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 10)));
    DWORD flags = 0;
    std::printf("%s\n", ::GetHandleInformation(handle, &flags) ? "open" : "closed");
#else
    (void)argc;
    (void)argv;
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return 2;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd > 2 && fd != own)
            std::printf("%d\n", fd);
    }
    ::closedir(folder);
#endif
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // The arguments as the wide command line has them, in UTF-8.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    static std::vector<std::string> words;
    static std::vector<char*> pointers;
    for (int i = 0; i < count; ++i) {
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string word(static_cast<std::size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
        if (bytes > 1)
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &word[0], bytes, nullptr, nullptr);
        words.push_back(word);
    }
    for (std::string& word : words)
        pointers.push_back(&word[0]);
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
#endif
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    if (mode == "print") {
        for (int i = 2; i < argc; ++i)
            std::printf("%s\n", argv[i]);
        return 0;
    }
    if (mode == "fail" && argc >= 4) {
        if (argc >= 5)
            std::printf("%s\n", argv[4]);
        std::fprintf(stderr, "%s\n", argv[3]);
        return std::atoi(argv[2]);
    }
    if (mode == "hang") {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    if (mode == "flood" && argc >= 3) {
        const std::string block(4096, 'f');
        for (long left = std::atol(argv[2]); left > 0; left -= 4096)
            std::fwrite(block.data(), 1, left < 4096 ? static_cast<std::size_t>(left) : 4096, stdout);
        return 0;
    }
    if (mode == "args") {
        for (int i = 2; i < argc; ++i)
            std::printf("[%s]\n", argv[i]);
        return 0;
    }
    if (mode == "descriptors")
        return Descriptors(argc, argv);
    if (mode == "leave")
        return Leave(argv[0]);
    if (mode == "counter" && argc >= 5) {
        std::ifstream seen(argv[2]);
        if (seen) {
            std::printf("%s\n", argv[4]);
        } else {
            std::ofstream(argv[2]) << "seen\n";
            std::printf("%s\n", argv[3]);
        }
        return 0;
    }
    return 2;
}
