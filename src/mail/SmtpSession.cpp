#include "mail/SmtpSession.h"

// Placeholder until the session is written.
CSmtpSession::CSmtpSession() : CSmtpSession(platform::CreateTcpConnection()) {}
CSmtpSession::CSmtpSession(std::unique_ptr<platform::Connection> connection) : m_buffer{}, m_socket(std::move(connection)) {}
CSmtpSession::~CSmtpSession() { m_socket->Close(); }
bool CSmtpSession::Connect(const std::string&, unsigned short, const std::string&) { return false; }
bool CSmtpSession::SendMail(const std::string&, const std::string&, const char*, std::size_t) { return false; }
