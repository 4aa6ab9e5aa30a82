/*
 * Runs the application object's start-up against fakes. Each test fills a TrayAppServices with
 * references to local fakes and with lambdas that log what they are asked for, then calls
 * InitInstance and compares the logs. The toolkit's onModal hook runs while the dialog exists, so
 * state that ends with the dialog has to be read there. One test follows a full run; the other
 * starts once with the instance lock held and once with it free.
 */
#include "app/TrayApp.h"

#include <gtest/gtest.h>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "base/Cp1251.h"

TEST(TrayApp, RunsTheMainDialogUnderTheCompanysProfileAndReturnsFalse)
{
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeToolkit toolkit;
    std::vector<std::string> opened;
    // Both pointers are only compared, never followed, because the profile may be gone by the time
    // InitInstance has returned.
    platform::Profile* profileSeen = nullptr;
    FakeProfile* profileMade = nullptr;

    TrayAppServices services{
        clock, desktop, sockets, platform::SystemFiles(), {}, {}, toolkit,
        [&](const std::string& company, const std::string& application) {
            opened.push_back("profile " + company + "\\" + application);
            auto profile = std::make_unique<FakeProfile>();
            // Taken before the move below, which leaves the local unique_ptr empty.
            profileMade = profile.get();
            return std::unique_ptr<platform::Profile>(std::move(profile));
        },
        [&](const std::string& company, const std::string& application) {
            opened.push_back("secrets " + company + "\\" + application);
            return std::unique_ptr<platform::SecretProtector>(std::make_unique<FakeSecretProtector>());
        },
        "quillbox"};
    CTrayApp app(std::move(services));
    toolkit.onModal = [&](ui::Dialog& dialog) {
        // A cast to a reference throws std::bad_cast on a mismatch, so this line also checks that
        // the modal dialog is a CMainDlg.
        auto& main = dynamic_cast<CMainDlg&>(dialog);
        (void)main;
        profileSeen = app.GetProfile();
    };

    EXPECT_FALSE(app.InitInstance());
    // Comparing the whole vector fixes the order and the number of calls: the profile once, then
    // the secrets once.
    EXPECT_EQ(opened, (std::vector<std::string>{"profile Ferrowind\\quillbox", "secrets Ferrowind\\quillbox"}));
    EXPECT_EQ(toolkit.modalTemplates, std::vector<int>{102});
    // Two null pointers would be equal too, but the log above shows that the factory ran and so
    // set profileMade.
    EXPECT_EQ(profileSeen, profileMade);
    // The dialog and its controls are gone: everything they made is freed.
    EXPECT_TRUE(toolkit.liveBrushes.empty());
    EXPECT_TRUE(toolkit.liveFonts.empty());
    EXPECT_EQ(toolkit.deletedBitmaps.size(), 2u);
}

// A second start for the same user says so and ends; the first is left as it is.
TEST(TrayApp, ASecondInstanceSaysSoAndRunsNothing)
{
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeToolkit toolkit;
    std::vector<std::string> claimed;
    bool held = false;
    struct Held final : platform::InstanceLock {};
    TrayAppServices services{clock, desktop, sockets, platform::SystemFiles(), {}, {}, toolkit,
                             [](const std::string&, const std::string&) { return std::make_unique<FakeProfile>(); },
                             [](const std::string&, const std::string&) {
                                 return std::unique_ptr<platform::SecretProtector>(std::make_unique<FakeSecretProtector>());
                             },
                             "quillbox",
                             [&](const std::string& application) -> std::unique_ptr<platform::InstanceLock> {
                                 claimed.push_back(application);
                                 // A null lock means that another instance holds it. The lambda
                                 // captures held by reference, so the test can change the answer
                                 // between the two starts.
                                 if (held)
                                     return nullptr;
                                 return std::make_unique<Held>();
                             }};
    toolkit.onModal = [](ui::Dialog& dialog) { dialog.Window(); };
    held = true;
    // Passed as an lvalue, not moved, because the same services start the other application object
    // below.
    CTrayApp second(services);
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(claimed, std::vector<std::string>{"quillbox"});
    EXPECT_TRUE(toolkit.modalTemplates.empty()) << "no window, no tray icon";
    ASSERT_EQ(toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(toolkit.messageBoxes[0].text, W1251("Quillbox уже запущен."));
    EXPECT_EQ(toolkit.messageBoxes[0].caption, "Quillbox");

    held = false;
    CTrayApp first(services);
    first.InitInstance();
    // The list was still empty after the refused start, so the single 102 belongs to this one.
    EXPECT_EQ(toolkit.modalTemplates, std::vector<int>{102});
}
