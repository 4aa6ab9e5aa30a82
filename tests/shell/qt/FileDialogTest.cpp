// The Linux file dialog as the user sees it: what each filter of the "Дополнительно"
// page lists in a folder holding a program, a folder, a sound and a text file, the
// filter's label, and the folder it starts in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QTimer>
#include <QTranslator>

#include "fakes/TempDir.h"
#include "shell/qt/QtTestSupport.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtTranslations.h"
#include "shell/qt/QtWindow.h"
#include "ui/Dialog.h"
#include "ui/FileDialog.h"

namespace {

class OwnerDialog final : public ui::Dialog {
public:
    const ui::DialogTemplate& Template() const override { return m_template; }

private:
    ui::DialogTemplate m_template;
};

struct Shown {
    std::string filters;         // the labels, joined by ";;"
    std::string folder;          // where it started
    std::set<std::string> names; // what its list holds there
};

// Runs the dialog of request and gives what it showed once its list had settled.
Shown Show(const ui::FileDialogRequest& request)
{
    shell_qt::QtToolkit toolkit("quillbox");
    OwnerDialog owner;
    shell_qt::QtWindow window(toolkit, owner, nullptr);
    Shown shown;
    QTimer poll;
    int settled = 0;
    int polls = 0;
    std::size_t last = 0;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* list = dialog != nullptr ? dialog->findChild<QListView*>("listView") : nullptr;
        if (list == nullptr || list->model() == nullptr)
            return;
        std::set<std::string> names;
        const QAbstractItemModel& model = *list->model();
        for (int row = 0; row < model.rowCount(list->rootIndex()); ++row)
            names.insert(model.index(row, 0, list->rootIndex()).data().toString().toStdString());
        // The folder is read in the background: the list counts once it stays the same.
        // An empty list is given up on after two seconds.
        settled = !names.empty() && names.size() == last ? settled + 1 : 0;
        last = names.size();
        if (settled < 5 && ++polls < 100)
            return;
        shown.filters = dialog->nameFilters().join(";;").toStdString();
        shown.folder = dialog->directory().absolutePath().toStdString();
        shown.names = names;
        dialog->reject();
    });
    poll.start();
    std::string path;
    EXPECT_FALSE(window.RunFileDialog(request, path));
    return shown;
}

ui::FileDialogRequest Request(const char* filter, const std::string& startNear)
{
    ui::FileDialogRequest request;
    request.filter = filter;
    request.startNear = startNear;
    request.flags = ui::FILE_PATHMUSTEXIST;
    return request;
}

class QtFileDialog : public ::testing::Test {
protected:
    QtFileDialog()
    {
        WriteFileBytes(dir.File("mailer"), "#!/bin/sh\n");
        ::chmod(dir.File("mailer").c_str(), 0755);
        ::mkdir(dir.File("programs").c_str(), 0755);
        WriteFileBytes(dir.File("notes.txt"), "text\n");
        WriteFileBytes(dir.File("ring.wav"), "RIFF");
    }
    TempDir dir;
};

}  // namespace

TEST_F(QtFileDialog, EachFilterListsWhatItsLabelSays)
{
    const struct {
        const char* filter;  // as the page gives it
        const char* label;
        std::set<std::string> names;
    } cases[] = {
        {"Application|*.exe||", "Application (*)", {"mailer", "programs"}},
        {"Wave Sound(*.wav)|*.wav||", "Wave Sound (*.wav)", {"programs", "ring.wav"}},
        {"All files|*.*||", "All files (*)", {"mailer", "notes.txt", "programs", "ring.wav"}},
    };
    for (const auto& c : cases) {
        const Shown shown = Show(Request(c.filter, dir.File("notes.txt")));
        EXPECT_EQ(shown.filters, c.label) << c.filter;
        EXPECT_EQ(shown.names, c.names) << c.filter;
    }
}

TEST_F(QtFileDialog, ItStartsInTheFolderOfWhatTheFieldHolds)
{
    ::mkdir(dir.File("programs/deeper").c_str(), 0755);
    WriteFileBytes(dir.File("programs/deeper/tool"), "#!/bin/sh\n");
    ::chmod(dir.File("programs/deeper/tool").c_str(), 0755);
    EXPECT_EQ(Show(Request("Application|*.exe||", dir.File("mailer"))).folder, dir.Path());
    EXPECT_EQ(Show(Request("Application|*.exe||", dir.File("programs"))).folder, dir.File("programs"));
    // A file not there yet still names its folder; a command line or an address does not,
    // and the dialog opens where the last one was left.
    EXPECT_EQ(Show(Request("Wave Sound(*.wav)|*.wav||", dir.File("programs/new.wav"))).folder, dir.File("programs"));
    EXPECT_EQ(Show(Request("Application|*.exe||", dir.File("programs/deeper"))).folder, dir.File("programs/deeper"));
    EXPECT_EQ(Show(Request("Application|*.exe||", "https://quillbox.example/webmail")).folder,
              dir.File("programs/deeper"));
    EXPECT_EQ(Show(Request("Application|*.exe||", "mailer --inbox")).folder, dir.File("programs/deeper"));
}

// Qt's own texts in the dialogs come in the program's language, from the distribution's
// translations of Qt (the test skips where they are not installed).
TEST(QtTranslations, QtsOwnDialogTextsComeInRussian)
{
    QTranslator* translator = shell_qt::InstallQtTranslations("ru");
    if (translator == nullptr)
        GTEST_SKIP() << "Qt's Russian translation (qt6-translations-l10n) is not installed";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Отмена");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Перейти к:");
    delete translator;  // the other tests see Qt's own English again
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
}
