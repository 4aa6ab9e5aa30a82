/*
 * Runs the application object against fakes, from InitInstance to its return, with the factories
 * for profile, secrets and instance lock given as lambdas that record what they are asked. The
 * fake toolkit's onModal and onModalSheet hooks run while the main window or the sheet would be
 * up, so what holds only during that time is checked inside them and the rest after InitInstance
 * returns. The last two tests turn on the instance lock: a refused lock ends the start early, and
 * a granted one carries later requests to the UI thread through the toolkit's queue.
 */
#include "app/TrayApp.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"

TEST(TrayApp, RunsTheMainDialogUnderTheCompanysProfileAndReturnsFalse)
{
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeToolkit toolkit;
    std::vector<std::string> opened;
    // Set inside the modal hook and compared by address at the end: the dialog's time must see the
    // very object the factory made, not another profile with equal values.
    platform::Profile* profileSeen = nullptr;
    FakeProfile* profileMade = nullptr;

    TrayAppServices services{
        clock, desktop, sockets, platform::SystemFiles(), {}, {}, toolkit,
        [&](const std::string& company, const std::string& application) {
            opened.push_back("profile " + company + "\\" + application);
            auto profile = std::make_unique<FakeProfile>();
            // The plain pointer is taken before ownership moves to the application; afterwards it
            // serves for the comparison alone and is not followed.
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
        // The cast is itself a check: on a reference, dynamic_cast throws std::bad_cast if the
        // modal dialog is some other type.
        auto& main = dynamic_cast<CMainDlg&>(dialog);
        (void)main;
        profileSeen = app.GetProfile();
    };

    EXPECT_FALSE(app.InitInstance());
    // The password's protector, and the kept sign-ins' own of the same company and program.
    EXPECT_EQ(opened, (std::vector<std::string>{"profile Ferrowind\\quillbox", "secrets Ferrowind\\quillbox",
                                                "secrets Ferrowind\\quillbox"}));
    EXPECT_EQ(toolkit.modalTemplates, std::vector<int>{102});
    EXPECT_EQ(profileSeen, profileMade);
    // The dialog and its controls are gone: everything they made is freed.
    EXPECT_TRUE(toolkit.liveBrushes.empty());
    EXPECT_TRUE(toolkit.liveFonts.empty());
    EXPECT_EQ(toolkit.deletedBitmaps.size(), 2u);
}

// A second start for the same user says so, asks the first for its settings and ends;
// the first goes on.
TEST(TrayApp, ASecondInstanceSaysSoAsksForTheSettingsAndRunsNothing)
{
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeToolkit toolkit;
    std::vector<std::string> claimed;
    bool held = false;
    // The lock has nothing to do here but exist: a non-null one means the claim was granted, a
    // null one that another instance has it.
    struct Held final : platform::InstanceLock {};
    TrayAppServices services{clock, desktop, sockets, platform::SystemFiles(), {}, {}, toolkit,
                             [](const std::string&, const std::string&) { return std::make_unique<FakeProfile>(); },
                             [](const std::string&, const std::string&) {
                                 return std::unique_ptr<platform::SecretProtector>(std::make_unique<FakeSecretProtector>());
                             },
                             "quillbox",
                             [&](const std::string& application) -> std::unique_ptr<platform::InstanceLock> {
                                 claimed.push_back(application);
                                 if (held)
                                     return nullptr;
                                 return std::make_unique<Held>();
                             }};
    std::vector<std::string> asked;  // each with the message boxes shown by then
    services.askRunningInstance = [&](const std::string& application) {
        // The number of message boxes goes into the record to prove the order: "after 1 message"
        // means the user was told before the request went out, where "after 0 message" would mean
        // the reverse.
        asked.push_back(application + " after " + std::to_string(toolkit.messageBoxes.size()) + " message");
        return true;
    };
    toolkit.onModal = [](ui::Dialog& dialog) { dialog.Window(); };
    held = true;
    // The services are copied, not moved, because the first instance below is built from the same
    // ones. Their lambdas hold held by reference, so changing it between the two starts changes
    // the answer to the claim.
    CTrayApp second(services);
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(claimed, std::vector<std::string>{"quillbox"});
    EXPECT_TRUE(toolkit.modalTemplates.empty()) << "no window, no tray icon";
    ASSERT_EQ(toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(toolkit.messageBoxes[0].text, "Quillbox уже запущен.");
    EXPECT_EQ(toolkit.messageBoxes[0].caption, "Quillbox");
    EXPECT_EQ(asked, std::vector<std::string>{"quillbox after 1 message"}) << "said first, then asked";

    held = false;
    CTrayApp first(services);
    first.InitInstance();
    EXPECT_EQ(toolkit.modalTemplates, std::vector<int>{102});
    EXPECT_EQ(asked.size(), 1u) << "the first asks no one";
}

// While the first runs, a later start's request (on the lock's own thread) brings the
// settings sheet up on the UI thread, as the tray menu's "Настройки" does; while the sheet
// shows, a request brings it to the front instead of opening another. Once the main
// window is gone, nothing listens.
TEST(TrayApp, ALaterStartsRequestOpensTheSettingsOrBringsThemToTheFront)
{
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeToolkit toolkit;
    // Posted calls now wait for RunPosted, which lets the test tell a request that was merely
    // queued from one already carried out on the wrong thread.
    toolkit.runPostedAtOnce = false;
    std::function<void()> request;  // what the lock calls for each request
    struct ListeningLock final : platform::InstanceLock {
        // Keeps a reference to the test's own variable, so the listener can be called and looked
        // at from outside the lock. The variable is declared before the application and outlives
        // the lock.
        explicit ListeningLock(std::function<void()>& to) : request(to) {}
        // Each call replaces the listener, and an empty function clears it; that is how request
        // can be false once the main window is gone.
        void ListenForSettingsRequests(std::function<void()> listener) override { request = std::move(listener); }
        std::function<void()>& request;
    };
    TrayAppServices services{clock, desktop, sockets, platform::SystemFiles(), {}, {}, toolkit,
                             [](const std::string&, const std::string&) { return std::make_unique<FakeProfile>(); },
                             [](const std::string&, const std::string&) {
                                 return std::unique_ptr<platform::SecretProtector>(std::make_unique<FakeSecretProtector>());
                             },
                             "quillbox",
                             [&](const std::string&) -> std::unique_ptr<platform::InstanceLock> {
                                 return std::make_unique<ListeningLock>(request);
                             }};
    // A real second thread makes the request, but it is joined at once: the request has returned
    // before the next check, so the test reads the toolkit without a race.
    const auto fromAnotherThread = [&] { std::thread([&] { request(); }).join(); };
    // The two hooks nest. The first request is queued and run here, which opens the sheet; the
    // sheet's hook then sends a second request and runs it while the first call is still under
    // way. That gives one sheet opened and one brought to the front.
    toolkit.onModal = [&](ui::Dialog&) {
        ASSERT_TRUE(request) << "listening while the main window runs";
        fromAnotherThread();
        EXPECT_TRUE(toolkit.modalSheets.empty()) << "nothing done on the lock's thread";
        EXPECT_EQ(toolkit.RunPosted(), 1);
    };
    toolkit.onModalSheet = [&](ui::CPropertySheet&) {
        fromAnotherThread();
        // Exactly one call is waiting: the one that opened this sheet has already left the queue,
        // though it has not returned.
        EXPECT_EQ(toolkit.RunPosted(), 1);
        return ui::ID_CANCEL;
    };
    CTrayApp app(services);
    app.InitInstance();
    EXPECT_EQ(toolkit.modalSheets, std::vector<std::string>{"Настройки"}) << "one sheet, brought up once";
    EXPECT_EQ(toolkit.sheetsBroughtToFront, 1);
    EXPECT_FALSE(request) << "no longer listening";
}
