// A program run for its output on Windows: CreateProcessW of the program found by its path
// or on PATH (an .exe or .com, never a batch file), with only its three standard handles
// inherited, in a job that ends it and everything it starts; its output and error read
// by threads of their own.
#include "platform/ProgramRun.h"

#include <windows.h>

#include <atomic>
#include <thread>

#include "platform/win32/WideText.h"

namespace platform {

namespace {

// A handle closed with its owner.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void Reset(HANDLE handle)
    {
        Close();
        m_handle = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }
    void Close()
    {
        if (m_handle)
            ::CloseHandle(m_handle);
        m_handle = nullptr;
    }
    HANDLE Get() const { return m_handle; }
    HANDLE Release()
    {
        const HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HANDLE m_handle = nullptr;
};

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

bool IsFile(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The extension of a file name, lower-case with its dot; empty when it has none.
std::wstring ExtensionOf(const std::wstring& name)
{
    const std::size_t slash = name.find_last_of(L"\\/:");
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? std::wstring()
                                                                                     : Lower(name.substr(dot));
}

// The program that name stands for, or empty with error set: a path as it is, a bare name
// in the folders of PATH (with .exe or .com when it has no extension). The current folder
// is not searched, so that no file left there is run in the program's place.
std::wstring ProgramPath(const std::wstring& name, DWORD& error)
{
    error = ERROR_FILE_NOT_FOUND;
    const std::wstring extension = ExtensionOf(name);
    if (!extension.empty() && extension != L".exe" && extension != L".com") {
        error = ERROR_BAD_EXE_FORMAT;  // a batch file or a document: only a shell runs those
        return {};
    }
    if (name.find_first_of(L"\\/:") != std::wstring::npos)
        return IsFile(name) ? name : std::wstring();
    const std::wstring candidates[] = {name + L".exe", name + L".com"};
    std::wstring folders(::GetEnvironmentVariableW(L"PATH", nullptr, 0), L'\0');
    folders.resize(folders.empty() ? 0
                                   : ::GetEnvironmentVariableW(L"PATH", &folders[0], static_cast<DWORD>(folders.size())));
    std::size_t start = 0;
    while (start < folders.size()) {
        std::size_t end = folders.find(L';', start);
        if (end == std::wstring::npos)
            end = folders.size();
        std::wstring folder = folders.substr(start, end - start);
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        if (!folder.empty()) {
            if (folder.back() != L'\\' && folder.back() != L'/')
                folder += L'\\';
            if (!extension.empty()) {
                if (IsFile(folder + name))
                    return folder + name;
            } else {
                for (const std::wstring& candidate : candidates)
                    if (IsFile(folder + candidate))
                        return folder + candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

// A word as the C runtime's reading of a command line gives it back (CommandLineToArgvW's
// rules): quoted when it holds a blank or a quote or is empty, each quote escaped, and the
// backslashes before a quote (and before the closing one) doubled.
std::wstring Quoted(const std::wstring& word)
{
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return word;
    std::wstring quoted = L"\"";
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        for (; i < word.size() && word[i] == L'\\'; ++i)
            ++backslashes;
        if (i == word.size()) {
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (word[i] == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        quoted += word[i];
    }
    return quoted + L'"';
}

std::string ErrorText(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words = length > 0 && text ? std::wstring(text, length) : std::wstring();
    if (text)
        ::LocalFree(text);
    while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' ' ||
                              words.back() == L'.'))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(error) : Utf8Of(words);
}

// Reads a stream of the program to its end on a thread of its own, keeping the first most bytes.
class Reader {
public:
    Reader(HANDLE pipe, std::size_t most) : m_pipe(pipe), m_most(most), m_thread([this] { Read(); }) {}
    ~Reader() { Join(); }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    std::string Take()
    {
        Join();
        return std::move(m_kept);
    }

private:
    void Read()
    {
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(m_pipe.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
            const std::size_t room = m_most > m_kept.size() ? m_most - m_kept.size() : 0;
            m_kept.append(buffer, got < room ? got : room);
        }
    }

    Handle m_pipe;
    std::size_t m_most;
    std::string m_kept;
    std::thread m_thread;
};

class WindowsProgramRun final : public ProgramRun {
public:
    WindowsProgramRun() : m_abort(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    ProgramOutput Run(const std::vector<std::string>& words, int timeoutMs, std::size_t most) override
    {
        ProgramOutput output;
        if (m_aborted) {
            output.status = ProgramOutput::Status::Aborted;
            return output;
        }
        DWORD error = ERROR_FILE_NOT_FOUND;
        const std::wstring program = words.empty() ? std::wstring() : ProgramPath(Wide(words[0]), error);
        if (program.empty())
            return NotStarted(output, error);
        std::wstring commandLine = Quoted(program);
        for (std::size_t i = 1; i < words.size(); ++i)
            commandLine += L" " + Quoted(Wide(words[i]));

        // The child's ends are inheritable, and the only handles it inherits.
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        Handle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                   OPEN_EXISTING, 0, nullptr));
        HANDLE ends[4] = {};
        if (!input || !::CreatePipe(&ends[0], &ends[1], &inheritable, 0))
            return NotStarted(output, ::GetLastError());
        Handle outOurs(ends[0]), outChild(ends[1]);
        if (!::CreatePipe(&ends[2], &ends[3], &inheritable, 0))
            return NotStarted(output, ::GetLastError());
        Handle errOurs(ends[2]), errChild(ends[3]);
        ::SetHandleInformation(outOurs.Get(), HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(errOurs.Get(), HANDLE_FLAG_INHERIT, 0);

        HANDLE inherited[3] = {input.Get(), outChild.Get(), errChild.Get()};
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::string attributes(size, '\0');
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(&attributes[0]);
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size) ||
            !::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                         nullptr, nullptr))
            return NotStarted(output, ::GetLastError());
        STARTUPINFOEXW start{};
        start.StartupInfo.cb = sizeof start;
        start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        start.StartupInfo.hStdInput = input.Get();
        start.StartupInfo.hStdOutput = outChild.Get();
        start.StartupInfo.hStdError = errChild.Get();
        start.lpAttributeList = list;

        // A job that ends the program and all it starts, also when this process ends.
        Handle job(::CreateJobObjectW(nullptr, nullptr));
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!job || !::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            ::DeleteProcThreadAttributeList(list);
            return NotStarted(output, ::GetLastError());
        }
        PROCESS_INFORMATION process{};
        const BOOL created = ::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                              CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT |
                                                  CREATE_UNICODE_ENVIRONMENT,
                                              nullptr, nullptr, &start.StartupInfo, &process);
        const DWORD createError = ::GetLastError();
        ::DeleteProcThreadAttributeList(list);
        // Only the child holds its ends now: the readers see the end of its streams.
        input.Close();
        outChild.Close();
        errChild.Close();
        if (!created)
            return NotStarted(output, createError);
        Reader out(outOurs.Release(), most);
        Reader err(errOurs.Release(), most);
        Handle child(process.hProcess);
        Handle thread(process.hThread);
        if (!::AssignProcessToJobObject(job.Get(), child.Get())) {
            const DWORD assignError = ::GetLastError();
            ::TerminateProcess(child.Get(), 1);
            return NotStarted(output, assignError);
        }
        ::ResumeThread(thread.Get());

        const HANDLE waits[2] = {child.Get(), m_abort.Get()};
        const DWORD waited =
            ::WaitForMultipleObjects(m_abort ? 2 : 1, waits, FALSE, static_cast<DWORD>(timeoutMs > 0 ? timeoutMs : 0));
        if (waited == WAIT_OBJECT_0) {
            DWORD code = 0;
            ::GetExitCodeProcess(child.Get(), &code);
            output.status = ProgramOutput::Status::Exited;
            output.exitCode = static_cast<int>(code);
        } else {
            output.status = waited == WAIT_OBJECT_0 + 1 ? ProgramOutput::Status::Aborted : ProgramOutput::Status::TimedOut;
        }
        // What it left running goes with the job, which closes their ends of the streams:
        // the readers then reach the end of what came.
        ::TerminateJobObject(job.Get(), 1);
        ::WaitForSingleObject(child.Get(), INFINITE);
        output.out = out.Take();
        output.err = err.Take();
        return output;
    }

    void Abort() override
    {
        m_aborted = true;
        if (m_abort)
            ::SetEvent(m_abort.Get());
    }

private:
    static ProgramOutput NotStarted(ProgramOutput& output, DWORD error)
    {
        output.status = ProgramOutput::Status::NotStarted;
        output.error = static_cast<int>(error);
        output.why = ErrorText(error);
        return output;
    }

    Handle m_abort;
    std::atomic<bool> m_aborted{false};
};

}  // namespace

std::unique_ptr<ProgramRun> CreateProgramRun() { return std::make_unique<WindowsProgramRun>(); }

}  // namespace platform
