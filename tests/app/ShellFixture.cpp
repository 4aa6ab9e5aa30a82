/*
 * Gives the fixture's dialog its connections: a check that asks for one is logged, the busy flag
 * it carries is noted, and the connection it gets refuses at once, so no test reaches the network.
 */
#include "app/ShellFixture.h"

namespace {

class RefusedConnection final : public platform::Connection {
public:
    platform::ConnectResult Connect(const std::string&, std::uint16_t, int) override
    {
        return platform::ConnectResult::NotConnected;
    }
    bool SendAll(const char*, std::size_t, int) override { return false; }
    long Receive(char*, std::size_t, int) override { return -1; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    int LastError() const override { return 10061; }
};

}  // namespace

std::unique_ptr<platform::Connection> ShellFixture::StartCheck()
{
    window.events.push_back("RunCheck");
    busyAtCheck.push_back(dlg.m_bBusy);
    return std::make_unique<RefusedConnection>();
}
