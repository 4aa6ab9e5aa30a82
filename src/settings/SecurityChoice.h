#pragma once
// The choice "Шифрование:" on the pages "Проверка" and "Пересылка": its items (the
// values of the "securityPOP" / "securitySmtp" rows, which the pages bind it to), and the
// port that follows a new choice.
#include <cstdint>
#include <string>

#include "ui/ComboBox.h"

enum class MailProtocol { Pop3, Smtp };

// "Нет", "STARTTLS", "SSL/TLS": item i stands for the value i (0 none, 1 STARTTLS, 2 SSL/TLS).
void AddSecurityItems(ui::CComboBox& combo);

// The port edit's text after the user chose security: a port that holds another mode's
// standard number gets this mode's (POP3: 110 <-> 995; SMTP: 25 or 587 -> 465, and 465
// -> 25 for none, 587 for STARTTLS); any other text, a port of the user's own, stays.
std::string PortForSecurity(MailProtocol protocol, std::uint32_t security, const std::string& portText);
