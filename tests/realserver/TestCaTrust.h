#pragma once
// Makes the test CA of the tls test servers trusted by this test program's encrypted
// connections, without touching the machine's own trust store: on Linux through
// OpenSSL's SSL_CERT_FILE for this process; on Windows only under Wine, in the test
// prefix's own "Root" store (the prefix is a throw-away copy). False, with why, when it
// cannot be done here.
#include <string>

bool TrustTestCa(const std::string& caFile, std::string& why);
