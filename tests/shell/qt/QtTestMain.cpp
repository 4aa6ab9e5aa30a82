// The Qt widget tests run headless: the offscreen platform and a private runtime folder,
// unless the caller chose otherwise, then one QApplication for every test. Qt's own
// settings (the file dialog's history) go to a private folder too, not the user's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <QApplication>

#include <unistd.h>

int main(int argc, char* argv[])
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string runtime = "/tmp/quillbox-qt-tests.XXXXXX";
    const bool privateRuntime = ::mkdtemp(&runtime[0]) != nullptr;
    if (privateRuntime) {
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (runtime + "/config").c_str(), 1);
    }
    int result = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (privateRuntime) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    return result;
}
