#include "settings/SignInChoice.h"

#include "text/Texts.h"

void AddSignInItems(ui::CComboBox& combo)
{
    for (const TextId item : {TXT_SIGN_IN_WITH_PASSWORD, TXT_SIGN_IN_WITH_COMMAND, TXT_SIGN_IN_WITH_GOOGLE,
                              TXT_SIGN_IN_WITH_MICROSOFT, TXT_SIGN_IN_WITH_PROVIDER})
        combo.AddString(Text(item));
}

SignInControls ControlsFor(std::uint32_t way)
{
    SignInControls controls;
    switch (way) {
    case SIGN_IN_PASSWORD:
        controls.password = true;
        break;
    case SIGN_IN_TOKEN_COMMAND:
        controls.command = true;
        break;
    case SIGN_IN_GOOGLE:
        // An installed program's client at Google comes with a secret.
        controls.clientId = controls.clientSecret = controls.signInNow = true;
        break;
    case SIGN_IN_MICROSOFT:
        controls.clientId = controls.signInNow = true;
        break;
    default:
        controls.clientId = controls.clientSecret = controls.endpoints = controls.signInNow = true;
        break;
    }
    return controls;
}
