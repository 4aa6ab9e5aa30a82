#pragma once
// The choice "Шифрование:" on the pages "Проверка" and "Пересылка": its items, its
// exchange with the "securityPOP" / "securitySmtp" value, and the port that follows a
// new choice.
#include <cstdint>
#include <string>

#include "ui/ComboBox.h"
#include "ui/DataExchange.h"

enum class MailProtocol { Pop3, Smtp };

// "Нет", "STARTTLS", "SSL/TLS": item i stands for the value i (0 none, 1 STARTTLS, 2 SSL/TLS).
void AddSecurityItems(ui::CComboBox& combo);

// The value as the selected item. A stored value outside 0..2 shows no item and, while
// the user chooses none, is kept as it is: the sessions refuse it with their own text.
void DDX_Security(ui::CDataExchange& dx, int id, std::uint32_t& security);

// The port edit's text after the user chose security: a port that holds another mode's
// standard number gets this mode's (POP3: 110 <-> 995; SMTP: 25 or 587 -> 465, and 465
// -> 25 for none, 587 for STARTTLS); any other text, a port of the user's own, stays.
std::string PortForSecurity(MailProtocol protocol, std::uint32_t security, const std::string& portText);
