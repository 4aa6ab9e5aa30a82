#pragma once
// A CMainDlg wired to fakes whose calls go into one ordered event log: the window, the
// toolkit, the socket layer and the connection factory (one "RunCheck" line for each
// check that starts). The profile holds a mailbox and an interval of 5 s, and the
// journal is off unless a test turns it on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeToolkit.h"
#include "fakes/FakeWindowHost.h"

class LoggingSockets final : public platform::Sockets {
public:
    explicit LoggingSockets(std::vector<std::string>& events) : m_events(events) {}
    int Startup() override
    {
        m_events.push_back("Sockets Startup");
        return startupResult;
    }
    void Cleanup() override
    {
        m_events.push_back("Sockets Cleanup");
        if (onCleanup)
            onCleanup();
    }
    int startupResult = 0;
    std::function<void()> onCleanup;

private:
    std::vector<std::string>& m_events;
};

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture()
        : sockets(window.events),
          dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, CheckServices{[this] { return StartCheck(); }, {}}, true})
    {
        toolkit.events = &window.events;
        profile.values[{"Setting", "server"}] = std::string("127.0.0.1");
        profile.values[{"Setting", "user"}] = std::string("user");
        profile.values[{"Setting", "pass"}] = std::string("secret");
        profile.values[{"Setting", "timeout"}] = std::uint32_t{5000};
        profile.values[{"Setting", "writelog"}] = std::uint32_t{0};
        dlg.Attach(window);
    }

    // Start-up with the events of construction forgotten.
    bool Start()
    {
        window.events.clear();
        return dlg.OnInitDialog();
    }

    int ChecksRun() const
    {
        int count = 0;
        for (const std::string& event : window.events)
            count += event == "RunCheck";
        return count;
    }

    FakeClock clock;
    FakeDesktop desktop;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakeToolkit toolkit;
    FakeWindowHost window;
    LoggingSockets sockets;
    CMainDlg dlg;
    std::vector<int> busyAtCheck;  // m_bBusy as each check found it

private:
    // Every check is refused at once: the fixture only sees that one started.
    std::unique_ptr<platform::Connection> StartCheck();
};
