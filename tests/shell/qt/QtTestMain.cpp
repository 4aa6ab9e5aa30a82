// The Qt widget tests run headless: the offscreen platform and a private runtime folder,
// unless the caller chose otherwise, then one QApplication for every test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QApplication>

#include <unistd.h>

int main(int argc, char* argv[])
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string runtime = "/tmp/quillbox-qt-tests.XXXXXX";
    const bool privateRuntime = ::mkdtemp(&runtime[0]) != nullptr;
    if (privateRuntime)
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (privateRuntime)
        ::rmdir(runtime.c_str());
    return result;
}
