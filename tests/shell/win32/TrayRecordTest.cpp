// The Windows shell's record of the program's tray icon, as the backend builds it from the
// icon by intent: the 128-character tooltip field, the numbers the shell reads, and the
// balloon of a notification.
#include <gtest/gtest.h>

#include <string>

#include "shell/win32/TrayRecord.h"

using shell_win32::TrayIconRecord;
using shell_win32::TrayNotificationRecord;

namespace {

const HWND kWindow = reinterpret_cast<HWND>(0x1234);
const HICON kPicture = reinterpret_cast<HICON>(0x99);

ui::TrayIcon Icon(const std::string& tip)
{
    return {123, 1067, ui::TrayState::NewMail, tip};
}

// A field of the record up to its first zero, and whether every unit after it is zero.
template <std::size_t N>
std::wstring Field(const WCHAR (&field)[N], bool& zerosAfter)
{
    const std::wstring text(field, wcsnlen(field, N));
    zerosAfter = true;
    for (std::size_t i = text.size(); i < N; ++i)
        zerosAfter = zerosAfter && field[i] == 0;
    return text;
}

}  // namespace

TEST(TrayRecord, TheIconsRecordHoldsItsIdMessagePictureAndTooltipAndNothingElse)
{
    const NOTIFYICONDATAW record = TrayIconRecord(kWindow, Icon("Получена новая почта (3)  "), kPicture);
    EXPECT_EQ(record.cbSize, static_cast<DWORD>(NOTIFYICONDATAW_V2_SIZE));
    EXPECT_EQ(record.hWnd, kWindow);
    EXPECT_EQ(record.uID, 123u);
    EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(record.uFlags, 7u);
    EXPECT_EQ(record.uCallbackMessage, 1067u);
    EXPECT_EQ(record.hIcon, kPicture);
    bool zeros = false;
    EXPECT_EQ(Field(record.szTip, zeros), L"Получена новая почта (3)  ");
    EXPECT_TRUE(zeros) << "the rest of the tip's field is zeros";
    EXPECT_EQ(sizeof record.szTip / sizeof record.szTip[0], 128u);
    EXPECT_EQ(record.dwState | record.dwStateMask | record.dwInfoFlags, 0u);
    EXPECT_EQ(record.szInfo[0], 0);
    EXPECT_EQ(record.szInfoTitle[0], 0);
}

TEST(TrayRecord, ATooltipLongerThanItsFieldKeepsWhatFits)
{
    const NOTIFYICONDATAW record = TrayIconRecord(kWindow, Icon(std::string(200, 't')), kPicture);
    bool zeros = false;
    EXPECT_EQ(Field(record.szTip, zeros), std::wstring(127, L't'));
}

TEST(TrayRecord, ANotificationIsTheBalloonAloneWithTheSignOfItsKind)
{
    const struct {
        ui::NotificationKind kind;
        DWORD sign;
    } cases[] = {{ui::NotificationKind::NewMail, NIIF_INFO}, {ui::NotificationKind::Error, NIIF_ERROR}};
    for (const auto& c : cases) {
        const NOTIFYICONDATAW record =
            TrayNotificationRecord(kWindow, Icon(""), {c.kind, "Quillbox: Дом", "Почта ✉ 邮件\nи ещё 2"});
        EXPECT_EQ(record.cbSize, static_cast<DWORD>(NOTIFYICONDATAW_V2_SIZE));
        EXPECT_EQ(record.hWnd, kWindow);
        EXPECT_EQ(record.uID, 123u);
        EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_INFO)) << "icon and tooltip stay as they are";
        EXPECT_EQ(record.dwInfoFlags, c.sign);
        bool zeros = false;
        EXPECT_EQ(Field(record.szInfoTitle, zeros), L"Quillbox: Дом");
        EXPECT_EQ(Field(record.szInfo, zeros), L"Почта ✉ 邮件\nи ещё 2");
    }

    // None takes the balloon shown away: an empty text.
    const NOTIFYICONDATAW gone = TrayNotificationRecord(kWindow, Icon(""), {});
    EXPECT_EQ(gone.uFlags, static_cast<UINT>(NIF_INFO));
    EXPECT_EQ(gone.szInfo[0], 0);
    EXPECT_EQ(gone.dwInfoFlags, 0u);
}
