#include "mail/Security.h"

std::string UnknownSecurityText(unsigned security)
{
    return "The security setting " + std::to_string(security) +
           " is none of 0 (none), 1 (STARTTLS) and 2 (SSL/TLS): nothing was sent";
}
