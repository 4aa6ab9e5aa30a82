// Dialog template 102: the main window, seen as the About window. Dialog units, font
// "MS Sans Serif" 8 points.
#include "app/BuildConstants.h"
#include "app/MainDlg.h"
#include "text/Texts.h"

namespace {

ui::DialogTemplate MakeMainDlgTemplate()
{
    ui::DialogTemplate t;
    t.id = IDD_MAIN;
    t.cx = 234;
    t.cy = 124;
    // WS_POPUP | WS_VISIBLE | DS_CENTER | DS_MODALFRAME | DS_SETFONT: no caption bar.
    t.style = 0x900008C0;
    t.exStyle = ui::EXSTYLE_APPWINDOW;  // a taskbar button while visible
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;

    using ui::ControlKind;
    // SS_BITMAP | SS_CENTERIMAGE | SS_NOTIFY, raised frame.
    t.controls.push_back({IDC_HOME_PICTURE, ControlKind::Static, "", 7, 7, 58, 58, 0x5000030E,
                          ui::EXSTYLE_DLGMODALFRAME, IDB_HOVER_NORMAL});
    // SS_CENTER | SS_CENTERIMAGE | WS_GROUP.
    t.controls.push_back({IDC_TITLE, ControlKind::Static, "Quillbox 2.3", 68, 7, 159, 29, 0x50020201, 0, 0});
    // As the title, and SS_NOTIFY.
    t.controls.push_back({IDC_SOURCE_LINK, ControlKind::Static, Text(TXT_ABOUT_SOURCE), 68, 41, 159, 12,
                          0x50020301, 0, 0});
    t.controls.push_back({IDC_CLOSE, ControlKind::Static, Text(TXT_ABOUT_CLOSE), 172, 98, 55, 19, 0x50020301,
                          ui::EXSTYLE_DLGMODALFRAME, 0});
    // SS_LEFT | SS_CENTERIMAGE | WS_GROUP.
    t.controls.push_back({IDC_NOTICE, ControlKind::Static, NOTICE_LINE, 7, 98, 155, 19, 0x50020200, 0, 0});
    return t;
}

}  // namespace

const ui::DialogTemplate& CMainDlg::Template() const
{
    return OncePerLanguage([] { return MakeMainDlgTemplate(); });
}
