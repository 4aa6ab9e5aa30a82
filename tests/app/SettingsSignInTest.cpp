// "Войти…" on the settings sheet, end to end with the stand-in provider and a played
// browser: the sign-in runs beside the sheet, its end is told in a message box, and its
// refresh token is kept protected in the program's own files, never in the profile.
#include <gtest/gtest.h>

#include <thread>
#include <variant>

#include "app/MainDlg.h"
#include "base/Format.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSheetHost.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "fakes/FakeWindowHost.h"
#include "fakes/TempDir.h"
#include "oauth/Account.h"
#include "platform/Random.h"
#include "servers/StandInProvider.h"
#include "settings/ConncfgPage.h"
#include "text/Texts.h"

namespace {

TEST(SettingsSignIn, TheSheetsSignInKeepsItsTokenProtectedOutsideTheProfile)
{
    StandInProvider stand;
    TempDir dir;
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakeFiles files;
    files.defaultJournalPath = dir.File("quillbox.log");
    FakeToolkit toolkit;
    toolkit.runPostedAtOnce = false;
    FakeWindowHost window;
    std::thread browser;

    CheckServices check{platform::CreateTcpConnection, {}};
    check.signIns =
        std::make_shared<COAuthAccounts>(std::make_shared<CSignInStore>(files, std::make_unique<FakeSecretProtector>()));
    SignInServices signIn{platform::CreateLoopbackListener, platform::RandomBytes,
                          [&browser](const std::string& address) {
                              browser = std::thread([address] { VisitAsBrowser(address); });
                          },
                          platform::CreateTcpConnection, nullptr};
    CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, files, toolkit, check, true, nullptr, signIn});
    dlg.Attach(window);
    dlg.LoadSettings();

    toolkit.onModalSheet = [&](ui::CPropertySheet& sheet) {
        FakeSheetHost host(sheet);
        FakeWindowHost& page = host.Showing();
        page.items[IDC_POP_SERVER].text = "mail.example";
        page.items[IDC_POP_USER].text = "me@mail.example";
        host.Choose(IDC_POP_SIGN_IN, static_cast<int>(SIGN_IN_PROVIDER));
        page.items[IDC_POP_CLIENT_ID].text = "client-1";
        page.items[IDC_POP_AUTH_URL].text = stand.AuthorizeUrl();
        page.items[IDC_POP_TOKEN_URL].text = stand.TokenUrl();
        host.Click(IDC_POP_SIGN_IN_NOW);
        // The sheet stays the user's while the sign-in runs; its end comes as a message.
        EXPECT_TRUE(toolkit.WaitForPosted(20000));
        toolkit.RunPosted();
        return host.PressOk();
    };
    dlg.ShowSettings();
    if (browser.joinable())
        browser.join();

    ASSERT_EQ(toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(toolkit.messageBoxes[0].text, StrFormat(Text(TXT_SIGN_IN_DONE).c_str(), "me@mail.example"));
    // The way of signing in is a setting; its tokens are none.
    EXPECT_EQ(profile.values.at({"Setting", "signInPOP"}), FakeProfile::Value(SIGN_IN_PROVIDER));
    for (const auto& [key, value] : profile.values)
        if (const auto* text = std::get_if<std::string>(&value)) {
            EXPECT_EQ(text->find("refresh-1"), std::string::npos) << key.second;
            EXPECT_EQ(text->find("access-1"), std::string::npos) << key.second;
        }
    bool kept = false;
    for (const auto& [name, bytes] : files.stateFiles)
        if (name.rfind("signin-", 0) == 0) {
            kept = true;
            EXPECT_EQ(bytes.find("refresh-1"), std::string::npos);
            EXPECT_NE(bytes.find(FakeSecretProtector::kMarker), std::string::npos);
        }
    EXPECT_TRUE(kept);
    EXPECT_TRUE(check.signIns->Account("me@mail.example", MailboxSignIn(dlg.m_settings).provider)->IsSignedIn());
}

}  // namespace
