#pragma once
// Fake servers reached by name and port, as the sessions reach real ones: Factory()
// makes connections that, when they connect, talk to whatever listens at that host and
// port, and are refused where nothing does. So one factory serves a check's POP3
// session and the forwarding pass's SMTP session alike.
//
//   FakePopServer pop;
//   FakeNetwork network;
//   network.Listen("pop.example.org", 110, pop.Factory());
//   CMainDlg dlg(MainDlgServices{..., network.Factory(), toolkit});
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/Connection.h"

class FakeNetwork {
public:
    FakeNetwork();

    // server makes one unconnected connection per client, as FakePopServer::Factory does.
    void Listen(const std::string& host, std::uint16_t port, platform::ConnectionFactory server);
    void StopListening(const std::string& host, std::uint16_t port);

    // Connections made by this factory must not outlive the network.
    platform::ConnectionFactory Factory();

    int refusedError;  // the OS number of a refused connection (ECONNREFUSED)

private:
    class Client;
    std::map<std::pair<std::string, std::uint16_t>, platform::ConnectionFactory> m_servers;
};
