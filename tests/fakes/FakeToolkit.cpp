/*
 * Stands in for the toolkit by keeping records instead of making real objects: creating calls hand
 * out a handle and note it, deleting calls drop the live entry. Modal calls record the dialog or
 * sheet and then run the test's callback in place of a user. Calls for the UI thread either run at
 * once or wait in a queue guarded by m_postedMutex, which the test empties with RunPosted.
 */
#include "fakes/FakeToolkit.h"

#include <chrono>
#include <cstring>

#include "base/Format.h"
#include "ui/Dialog.h"
#include "ui/PropertySheet.h"

ui::LogFont FakeToolkit::MakeDefaultGuiFont()
{
    ui::LogFont font;
    font.lfHeight = -11;
    font.lfWeight = ui::FONT_WEIGHT_NORMAL;
    font.lfCharSet = 204;  // RUSSIAN_CHARSET
    std::strcpy(font.lfFaceName, "MS Shell Dlg");
    return font;
}

void FakeToolkit::Log(const std::string& line)
{
    if (events != nullptr)
        events->push_back(line);
}

ui::BrushHandle FakeToolkit::CreateSolidBrush(ui::Color color)
{
    // Handles only count up and are not reused, so a deleted one cannot come to mean a newer
    // brush. The first is 0x100, the next 0x101.
    const ui::BrushHandle brush = m_nextBrush++;
    liveBrushes[brush] = {false, color};
    ++brushesMade;
    Log(StrFormat("CreateSolidBrush %06X", static_cast<unsigned>(color)));
    return brush;
}

ui::BrushHandle FakeToolkit::CreateNullBrush()
{
    const ui::BrushHandle brush = m_nextBrush++;
    liveBrushes[brush] = {true, 0};
    ++brushesMade;
    Log("CreateNullBrush");
    return brush;
}

void FakeToolkit::DeleteBrush(ui::BrushHandle brush)
{
    // Only the live entry goes; brushesMade stays, so a test can compare brushes made with brushes
    // still held. Erasing an unknown handle changes nothing, but the call is logged all the same.
    liveBrushes.erase(brush);
    Log("DeleteBrush");
}

ui::FontHandle FakeToolkit::CreateFont(const ui::LogFont& description)
{
    const ui::FontHandle font = m_nextFont++;
    liveFonts[font] = description;
    ++fontsMade;
    Log(StrFormat("CreateFont %d %d %d %d", static_cast<int>(description.lfHeight),
                  static_cast<int>(description.lfWeight), description.lfItalic, description.lfUnderline));
    return font;
}

void FakeToolkit::DeleteFont(ui::FontHandle font)
{
    liveFonts.erase(font);
    Log("DeleteFont");
}

ui::IconHandle FakeToolkit::LoadIconResource(int resourceId)
{
    loadedIcons.push_back(resourceId);
    Log(StrFormat("LoadIcon %d", resourceId));
    return static_cast<ui::IconHandle>(resourceId);
}

ui::CursorHandle FakeToolkit::LoadCursorResource(int resourceId)
{
    loadedCursors.push_back(resourceId);
    Log(StrFormat("LoadCursor %d", resourceId));
    return CursorFor(resourceId);
}

void FakeToolkit::SetCursor(ui::CursorHandle handle)
{
    cursor = handle;
    ++cursorsSet;
}

ui::BitmapHandle FakeToolkit::LoadBitmapResource(int resourceId)
{
    loadedBitmaps.push_back(resourceId);
    return BitmapFor(resourceId);
}

void FakeToolkit::DeleteBitmap(ui::BitmapHandle bitmap) { deletedBitmaps.push_back(bitmap); }

int FakeToolkit::DoModal(ui::Dialog& dialog, ui::WindowHost* owner)
{
    modalTemplates.push_back(dialog.Template().id);
    modalOwners.push_back(owner);
    if (onModal)
        onModal(dialog);
    // Read after onModal has run, so the callback can still set the result of the dialog it is
    // playing.
    return modalResult;
}

int FakeToolkit::DoModalSheet(ui::CPropertySheet& sheet, ui::WindowHost* owner)
{
    modalSheets.push_back(sheet.Caption());
    modalOwners.push_back(owner);
    Log("DoModalSheet " + sheet.Caption());
    // A count rather than a flag, because a callback may run another sheet inside the first: when
    // the inner one ends the count falls from 2 to 1, and BringSheetToFront still succeeds.
    ++m_sheetsRunning;
    const int result = onModalSheet ? onModalSheet(sheet) : ui::ID_CANCEL;
    --m_sheetsRunning;
    return result;
}

bool FakeToolkit::BringSheetToFront()
{
    if (m_sheetsRunning == 0)
        return false;
    ++sheetsBroughtToFront;
    Log("BringSheetToFront");
    return true;
}

void FakeToolkit::PostToUiThread(std::function<void()> call)
{
    // This path takes no lock and runs on the caller's thread, so the call may itself post again.
    if (runPostedAtOnce) {
        call();
        return;
    }
    const std::lock_guard<std::mutex> lock(m_postedMutex);
    m_posted.push_back(std::move(call));
    m_postedArrived.notify_all();
}

int FakeToolkit::RunPosted()
{
    int ran = 0;
    for (;;) {
        std::function<void()> call;
        {
            const std::lock_guard<std::mutex> lock(m_postedMutex);
            if (m_posted.empty())
                return ran;
            call = std::move(m_posted.front());
            m_posted.pop_front();
        }
        // Runs with the mutex released, since a call that posts again would otherwise lock it
        // twice. Anything posted meanwhile is run too, because the loop ends only on an empty
        // queue.
        call();
        ++ran;
    }
}

bool FakeToolkit::WaitForPosted(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_postedMutex);
    // The condition is tested before waiting, so a call queued earlier returns true at once, and a
    // spurious wake-up does not end the wait. The call stays queued for RunPosted.
    return m_postedArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_posted.empty(); });
}
