#pragma once
// What both forwarding benchmarks share: their failure line, the time they print, and
// the "quillbox" client, one check by CMainDlg::RunCheck on the test fakes of the
// desktop side (no sound, no program started), which prints its seconds and how far its
// memory grew over the check.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "ProcessMemory.h"
#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "fakes/FakeWindowHost.h"
#include "platform/MessageMemory.h"

// The benchmark's program name, which begins its failure line; each one defines it.
extern const char kBenchName[];

[[noreturn]] inline void Fail(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", kBenchName, what.c_str());
    std::exit(1);
}

inline void PrintSeconds(std::chrono::steady_clock::time_point start)
{
    std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

inline unsigned short Port(const char* text) { return static_cast<unsigned short>(std::atoi(text)); }

// One check that finds every message new and forwards it, with the settings of
// arg: POPHOST POPPORT USER PASS SMTPHOST SMTPPORT TO JOURNAL, and what more sets.
// Prints the check's seconds, then the kB its memory grew by at the most; the exit code
// is 0 when it counted messages.
inline int QuillboxCheck(char** arg, const std::function<void(CMainDlg&)>& more = {})
{
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakeToolkit toolkit;
    FakeWindowHost window;
    CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, CheckServices{platform::CreateTcpConnection, platform::CreateTlsConnection, platform::CreateMessageMemory}, true});
    dlg.Attach(window);
    dlg.m_settings.m_strServer = arg[0];
    dlg.m_settings.m_nPortPOP = Port(arg[1]);
    dlg.m_settings.m_strUser = arg[2];
    dlg.m_settings.m_strPass = arg[3];
    dlg.m_settings.m_strServerSmtp = arg[4];
    dlg.m_settings.m_nPortSmtp = Port(arg[5]);
    dlg.m_settings.m_bForward = 1;
    dlg.m_settings.m_strForwardAddress = arg[6];
    dlg.m_settings.m_strLogFile = arg[7];
    if (more)
        more(dlg);
    if (!dlg.OpenJournal(platform::JournalMode::Fresh))
        Fail("cannot open the journal " + dlg.m_settings.m_strLogFile);
    bench::ResetMemoryPeak();
    const std::size_t before = bench::MemoryNow();
    const auto start = std::chrono::steady_clock::now();
    dlg.RunCheck();
    PrintSeconds(start);
    const std::size_t peak = bench::MemoryPeak();
    std::printf("%zu\n", peak > before ? peak - before : 0);
    dlg.CloseJournal();
    return dlg.m_nLastCount > 0 ? 0 : 1;
}
