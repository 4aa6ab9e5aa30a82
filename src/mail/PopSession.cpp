#include "mail/PopSession.h"

// Placeholder until the session is written.
CPopSession::CPopSession() : CPopSession(platform::CreateTcpConnection()) {}
CPopSession::CPopSession(std::unique_ptr<platform::Connection> connection) : m_buffer{}, m_socket(std::move(connection)) {}
CPopSession::~CPopSession() { Close(); }
bool CPopSession::Connect(const std::string&, unsigned short) { return false; }
bool CPopSession::Login(const std::string&, const std::string&) { return false; }
int CPopSession::GetSize(int) { return 0; }
bool CPopSession::Retrieve(int, char*, std::size_t, std::size_t*) { return false; }
void CPopSession::Close() { m_socket->Close(); }
