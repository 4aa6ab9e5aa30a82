#pragma once
// The encrypted stream over SChannel, made with the table of security functions it calls
// (the system's is InitSecurityInterfaceW's), so that a test can stand in for SChannel
// and play it records and answers that no server of its own gives.
#include <memory>

#include <winsock2.h>
#include <windows.h>
#ifndef SECURITY_WIN32
#define SECURITY_WIN32
#endif
#include <security.h>

#include "platform/Tls.h"

namespace platform {

// A stream over inner (never null) whose SChannel calls go to functions; the table must
// outlive the stream.
std::unique_ptr<TlsConnection> CreateSchannelConnection(std::unique_ptr<Connection> inner, const TlsPeer& peer,
                                                        const SecurityFunctionTableW& functions);

// The system's own table.
const SecurityFunctionTableW& SystemSecurityFunctions();

}  // namespace platform
