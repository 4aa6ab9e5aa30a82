#pragma once
// A toolkit that hands out numbered handles and records what was made, freed, loaded
// and run. Live brushes and fonts are kept, so a test sees what a control still holds.
// Cursor and bitmap handles are 0x10000 and 0x20000 plus their resource ids; icon
// handles equal their resource ids, as with FakeWindowHost.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ui/Toolkit.h"

class FakeToolkit final : public ui::Toolkit {
public:
    struct Brush {
        bool null = false;  // paints nothing
        ui::Color color = 0;
    };

    static constexpr ui::CursorHandle CursorFor(int id) { return 0x10000 + static_cast<ui::CursorHandle>(id); }
    static constexpr ui::BitmapHandle BitmapFor(int id) { return 0x20000 + static_cast<ui::BitmapHandle>(id); }

    ui::BrushHandle CreateSolidBrush(ui::Color color) override;
    ui::BrushHandle CreateNullBrush() override;
    void DeleteBrush(ui::BrushHandle brush) override;
    ui::LogFont DefaultGuiFont() override { return defaultGuiFont; }
    ui::FontHandle CreateFont(const ui::LogFont& description) override;
    void DeleteFont(ui::FontHandle font) override;
    ui::IconHandle LoadIconResource(int resourceId) override;
    ui::CursorHandle LoadCursorResource(int resourceId) override;
    void SetCursor(ui::CursorHandle cursor) override;
    ui::BitmapHandle LoadBitmapResource(int resourceId) override;
    void DeleteBitmap(ui::BitmapHandle bitmap) override;
    bool HasActiveWindow() override { return activeWindow; }
    int DoModal(ui::Dialog& dialog, ui::WindowHost* owner) override;
    // Runs onModalSheet (which plays the user, usually through a FakeSheetHost) and gives
    // its answer; ID_CANCEL without one.
    int DoModalSheet(ui::CPropertySheet& sheet, ui::WindowHost* owner) override;
    // True while a sheet runs (inside onModalSheet), each such call counted.
    bool BringSheetToFront() override;
    int sheetsBroughtToFront = 0;
    // Runs the call at once while runPostedAtOnce is set (checks that run on the test's
    // own thread); otherwise queues it, from any thread, for RunPosted.
    void PostToUiThread(std::function<void()> call) override;
    // Runs the calls queued so far, on the calling thread; how many ran.
    int RunPosted();
    // Waits until a call is queued, at most timeoutMs; false when none came.
    bool WaitForPosted(int timeoutMs);
    bool runPostedAtOnce = true;
    // Records the message box (in messageBoxes) and answers messageBoxAnswer.
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override
    {
        messageBoxes.push_back({text, caption, type});
        return messageBoxAnswer;
    }
    struct MessageBoxCall {
        std::string text, caption;
        unsigned type = 0;
    };
    std::vector<MessageBoxCall> messageBoxes;
    int messageBoxAnswer = ui::ID_OK;

    // What the toolkit answers.
    ui::LogFont defaultGuiFont = MakeDefaultGuiFont();
    bool activeWindow = true;
    int modalResult = 0;
    std::function<void(ui::Dialog&)> onModal;  // runs inside DoModal
    std::function<int(ui::CPropertySheet&)> onModalSheet;

    // What was asked. events, when set, receives one line per call in order, shared
    // with other fakes of the same test.
    std::map<ui::BrushHandle, Brush> liveBrushes;
    std::map<ui::FontHandle, ui::LogFont> liveFonts;
    int brushesMade = 0;
    int fontsMade = 0;
    std::vector<int> loadedIcons;
    std::vector<int> loadedCursors;
    std::vector<int> loadedBitmaps;
    std::vector<ui::BitmapHandle> deletedBitmaps;
    ui::CursorHandle cursor = 0;  // the last one set
    int cursorsSet = 0;
    std::vector<int> modalTemplates;  // template ids of the dialogs run
    std::vector<std::string> modalSheets;  // captions of the sheets run
    std::vector<const ui::WindowHost*> modalOwners;  // the owner of each dialog and sheet run
    std::vector<std::string>* events = nullptr;

    static ui::LogFont MakeDefaultGuiFont();

private:
    void Log(const std::string& line);
    std::mutex m_postedMutex;
    std::condition_variable m_postedArrived;
    std::deque<std::function<void()>> m_posted;
    ui::BrushHandle m_nextBrush = 0x100;
    ui::FontHandle m_nextFont = 0x500;
    int m_sheetsRunning = 0;
};
