#pragma once
// The choice "Вход:" on the pages "Проверка" and "Пересылка": its items (the values of
// the "signInPOP" / "signInSmtp" rows), which of the page's sign-in controls each choice
// uses, and what the page's "Войти…" asks for.
#include <cstdint>
#include <functional>
#include <string>

#include "settings/MailSettings.h"
#include "ui/ComboBox.h"

// Password, the token command, Google, Microsoft 365, another provider: item i stands for
// the value i (SIGN_IN_PASSWORD ... SIGN_IN_PROVIDER).
void AddSignInItems(ui::CComboBox& combo);

// The controls a way of signing in uses.
struct SignInControls {
    bool password = false;
    bool command = false;
    bool clientId = false;
    bool clientSecret = false;
    bool endpoints = false;  // the two addresses and the scopes
    bool signInNow = false;  // the program's own sign-in
};
SignInControls ControlsFor(std::uint32_t way);

// A page's "Войти…": the account and its way of signing in as the page's fields hold them.
struct SignInAsked {
    bool smtp = false;  // the forwarding SMTP server's login; else a mailbox's
    std::string user;
    std::uint32_t way = SIGN_IN_PASSWORD;
    std::string clientId;
    std::string clientSecret;
    std::string authUrl;
    std::string tokenUrl;
    std::string scopes;
};
using SignInAction = std::function<void(const SignInAsked&)>;
