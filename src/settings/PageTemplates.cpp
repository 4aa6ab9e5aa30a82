// Dialog templates 137, 140, 138 and 141: the four pages of the settings sheet, and 142,
// the dialog of a further mailbox. Dialog units, font "MS Sans Serif" 8 points; controls
// in tab order, labels last. Each tab shows its template's caption. The encryption, login
// and fingerprint controls came later, and so did start at login and the language on the
// third page: they sit in rows below the first ones, after their labels, so that every
// older control keeps its place, its id and its turn in the tab order. Texts are the
// program's language's; the sizes are the Russian texts', and a backend widens a control
// whose text needs more.
#include "settings/AddoptPage.h"
#include "settings/ConncfgPage.h"
#include "settings/MailboxDlg.h"
#include "settings/MailboxesPage.h"
#include "settings/SendcfgPage.h"
#include "text/Texts.h"

namespace {

using ui::ControlKind;

// A page: a child window with a caption, which its tab shows.
constexpr std::uint32_t kPageStyle = ui::STYLE_CHILD | ui::STYLE_CAPTION | ui::DIALOG_SETFONT;
constexpr std::uint32_t kControl = ui::STYLE_CHILD | ui::STYLE_VISIBLE;
// A bordered single-line edit that scrolls horizontally.
constexpr std::uint32_t kEdit = kControl | ui::STYLE_BORDER | ui::STYLE_TABSTOP | ui::EDIT_AUTOHSCROLL;
constexpr std::uint32_t kCheckBox = kControl | ui::STYLE_TABSTOP | ui::BUTTON_AUTOCHECKBOX;
constexpr std::uint32_t kPushButton = kControl | ui::STYLE_TABSTOP | ui::BUTTON_PUSH;
constexpr std::uint32_t kDropDownList = kControl | ui::STYLE_TABSTOP | ui::STYLE_VSCROLL | ui::COMBO_DROPDOWNLIST;
// Room for the three items of an encryption choice when its list is dropped down, and
// for the five of a sign-in's.
constexpr int kDroppedHeight = 60;
constexpr int kSignInDroppedHeight = 80;
// Left-aligned label, its text centred vertically; the plain one sits at the top.
constexpr std::uint32_t kLabelTop = kControl | ui::STYLE_GROUP | ui::STATIC_LEFT;
constexpr std::uint32_t kLabel = kLabelTop | ui::STATIC_CENTERIMAGE;
// A list of rows with column headings, one row chosen at a time, the choice shown also
// while a button has the focus.
constexpr std::uint32_t kList =
    kControl | ui::STYLE_TABSTOP | ui::LIST_REPORT | ui::LIST_SINGLESEL | ui::LIST_SHOWSELALWAYS;

ui::DialogTemplate Page(int id, const std::string& caption, int cx, int cy)
{
    ui::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.cx = cx;
    t.cy = cy;
    t.style = kPageStyle;
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    return t;
}

void Add(ui::DialogTemplate& t, int id, ControlKind kind, const std::string& text, int x, int y, int cx, int cy,
         std::uint32_t style, std::uint32_t exStyle = 0)
{
    t.controls.push_back({id, kind, text, x, y, cx, cy, style, exStyle, 0});
}

ui::DialogTemplate MakeConncfgTemplate()
{
    ui::DialogTemplate t = Page(IDD_CONNCFG, Text(TXT_CONNCFG_CAPTION), 282, 250);
    Add(t, IDC_POP_SERVER, ControlKind::Edit, "", 87, 7, 116, 14, kEdit);
    Add(t, IDC_POP_PORT, ControlKind::Edit, "", 245, 7, 30, 14, kEdit);
    Add(t, IDC_POP_USER, ControlKind::Edit, "", 87, 29, 103, 14, kEdit);
    Add(t, IDC_POP_PASS, ControlKind::Edit, "", 237, 29, 38, 14, kEdit | ui::EDIT_PASSWORD);
    Add(t, IDC_INTERVAL, ControlKind::Edit, "", 136, 51, 45, 14, kEdit);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_CONNCFG_SERVER), 7, 7, 72, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_CONNCFG_USER), 7, 29, 72, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_PASSWORD), 195, 29, 37, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_CONNCFG_INTERVAL), 7, 51, 118, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_PORT), 209, 7, 31, 14, kLabel);
    Add(t, IDC_POP_SECURITY, ControlKind::ComboBox, "", 87, 73, 70, kDroppedHeight, kDropDownList);
    Add(t, IDC_POP_FINGERPRINT, ControlKind::Edit, "", 87, 95, 188, 14, kEdit);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_ENCRYPTION), 7, 73, 72, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_FINGERPRINT), 7, 95, 72, 14, kLabel);
    Add(t, IDC_POP_UIDL, ControlKind::Button, Text(TXT_CONNCFG_UIDL), 7, 117, 268,
        14, kCheckBox);
    // Empty until the page shows its warning there; two lines beside the choice.
    Add(t, IDC_POP_PLAIN_WARNING, ControlKind::Static, "", 162, 71, 113, 22, kLabelTop);
    // How the login signs in, and what an OAuth2 sign-in needs.
    Add(t, IDC_POP_SIGN_IN, ControlKind::ComboBox, "", 87, 139, 120, kSignInDroppedHeight, kDropDownList);
    Add(t, IDC_POP_SIGN_IN_NOW, ControlKind::Button, Text(TXT_SIGN_IN_NOW), 212, 139, 63, 14, kPushButton);
    Add(t, IDC_POP_TOKEN_COMMAND, ControlKind::Edit, "", 87, 157, 188, 14, kEdit);
    Add(t, IDC_POP_CLIENT_ID, ControlKind::Edit, "", 87, 175, 103, 14, kEdit);
    Add(t, IDC_POP_CLIENT_SECRET, ControlKind::Edit, "", 237, 175, 38, 14, kEdit | ui::EDIT_PASSWORD);
    Add(t, IDC_POP_AUTH_URL, ControlKind::Edit, "", 87, 193, 188, 14, kEdit);
    Add(t, IDC_POP_TOKEN_URL, ControlKind::Edit, "", 87, 211, 188, 14, kEdit);
    Add(t, IDC_POP_SCOPES, ControlKind::Edit, "", 87, 229, 188, 14, kEdit);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_SIGN_IN), 7, 139, 72, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_TOKEN_COMMAND), 7, 157, 72, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_CLIENT_ID), 7, 175, 72, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_CLIENT_SECRET), 195, 175, 37, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_AUTH_URL), 7, 193, 72, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_TOKEN_URL), 7, 211, 72, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_SCOPES), 7, 229, 72, 14, kLabel);
    // The last row: the provider's server by the user's address, and the connection tried.
    t.cy = 268;
    Add(t, IDC_POP_FIND_SERVER, ControlKind::Button, Text(TXT_FIND_SERVER), 87, 247, 80, 14, kPushButton);
    Add(t, IDC_POP_TEST_CONNECTION, ControlKind::Button, Text(TXT_TRIAL_BUTTON), 175, 247, 100, 14, kPushButton);
    return t;
}

ui::DialogTemplate MakeSendcfgTemplate()
{
    ui::DialogTemplate t = Page(IDD_SENDCFG, Text(TXT_SENDCFG_CAPTION), 263, 250);
    Add(t, IDC_SMTP_SERVER, ControlKind::Edit, "", 68, 7, 116, 12, kEdit);
    Add(t, IDC_SMTP_PORT, ControlKind::Edit, "", 223, 7, 30, 12, kEdit);
    Add(t, IDC_AUTO_FORWARD, ControlKind::Button, Text(TXT_SENDCFG_FORWARD), 7, 29, 111, 12, kCheckBox);
    Add(t, IDC_FORWARD_TO, ControlKind::Edit, "", 122, 28, 131, 12, kEdit);
    Add(t, IDC_PAGER_FORWARD, ControlKind::Button, Text(TXT_SENDCFG_PAGER), 7, 52, 108, 20,
        kCheckBox | ui::BUTTON_MULTILINE);
    Add(t, IDC_PAGER_TO, ControlKind::Edit, "", 122, 51, 131, 12, kEdit);
    Add(t, IDC_PAGER_SUBJECT, ControlKind::Edit, "", 219, 67, 34, 12, kEdit);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_SENDCFG_SERVER), 7, 7, 56, 12, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_PORT), 194, 7, 25, 12, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_SENDCFG_SUBJECT), 121, 69, 88, 10, kLabelTop);
    Add(t, IDC_SMTP_SECURITY, ControlKind::ComboBox, "", 68, 88, 70, kDroppedHeight, kDropDownList);
    Add(t, IDC_SMTP_USER, ControlKind::Edit, "", 68, 106, 103, 12, kEdit);
    Add(t, IDC_SMTP_PASS, ControlKind::Edit, "", 219, 106, 34, 12, kEdit | ui::EDIT_PASSWORD);
    Add(t, IDC_SMTP_FINGERPRINT, ControlKind::Edit, "", 68, 124, 185, 12, kEdit);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_ENCRYPTION), 7, 88, 56, 12, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_SENDCFG_USER), 7, 106, 56, 12, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_PASSWORD), 177, 106, 37, 12, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_FINGERPRINT), 7, 124, 56, 12, kLabel);
    // How the login signs in, and what an OAuth2 sign-in needs.
    Add(t, IDC_SMTP_SIGN_IN, ControlKind::ComboBox, "", 68, 141, 116, kSignInDroppedHeight, kDropDownList);
    Add(t, IDC_SMTP_SIGN_IN_NOW, ControlKind::Button, Text(TXT_SIGN_IN_NOW), 189, 140, 64, 14, kPushButton);
    Add(t, IDC_SMTP_TOKEN_COMMAND, ControlKind::Edit, "", 68, 158, 185, 12, kEdit);
    Add(t, IDC_SMTP_CLIENT_ID, ControlKind::Edit, "", 68, 175, 103, 12, kEdit);
    Add(t, IDC_SMTP_CLIENT_SECRET, ControlKind::Edit, "", 219, 175, 34, 12, kEdit | ui::EDIT_PASSWORD);
    Add(t, IDC_SMTP_AUTH_URL, ControlKind::Edit, "", 68, 192, 185, 12, kEdit);
    Add(t, IDC_SMTP_TOKEN_URL, ControlKind::Edit, "", 68, 209, 185, 12, kEdit);
    Add(t, IDC_SMTP_SCOPES, ControlKind::Edit, "", 68, 226, 185, 12, kEdit);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_SIGN_IN), 7, 141, 56, 12, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_TOKEN_COMMAND), 7, 158, 56, 12, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_CLIENT_ID), 7, 175, 56, 12, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_CLIENT_SECRET), 177, 175, 37, 12, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_AUTH_URL), 7, 192, 56, 12, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_TOKEN_URL), 7, 209, 56, 12, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_LABEL_SCOPES), 7, 226, 56, 12, kLabel);
    // The last row: the provider's SMTP server by the login's address, and the connection tried.
    t.cy = 268;
    Add(t, IDC_SMTP_FIND_SERVER, ControlKind::Button, Text(TXT_FIND_SERVER), 68, 246, 80, 14, kPushButton);
    Add(t, IDC_SMTP_TEST_CONNECTION, ControlKind::Button, Text(TXT_TRIAL_BUTTON), 153, 246, 100, 14, kPushButton);
    return t;
}

ui::DialogTemplate MakeAddoptTemplate()
{
    ui::DialogTemplate t = Page(IDD_ADDOPT, Text(TXT_ADDOPT_CAPTION), 250, 250);
    Add(t, IDC_SOUND_FILE, ControlKind::Edit, "", 7, 24, 158, 14, kEdit);
    Add(t, IDC_BROWSE_SOUND, ControlKind::Button, Text(TXT_ADDOPT_SOUND_BROWSE), 171, 25, 69, 14, kPushButton);
    Add(t, IDC_CLICK_PROGRAM, ControlKind::Edit, "", 7, 60, 158, 14, kEdit);
    Add(t, IDC_BROWSE_CLICK_PROGRAM, ControlKind::Button, Text(TXT_ADDOPT_PROGRAM_BROWSE), 171, 60, 69, 14,
        kPushButton);
    Add(t, IDC_MAIL_PROGRAM, ControlKind::Edit, "", 7, 101, 158, 14, kEdit);
    Add(t, IDC_BROWSE_MAIL_PROGRAM, ControlKind::Button, Text(TXT_ADDOPT_PROGRAM_BROWSE), 171, 101, 69, 14,
        kPushButton);
    Add(t, IDC_LOG_ENABLED, ControlKind::Button, Text(TXT_ADDOPT_JOURNAL), 7, 125, 114, 12, kCheckBox);
    Add(t, IDC_LOG_PATH, ControlKind::Edit, "", 7, 142, 158, 14, kEdit);
    Add(t, IDC_BROWSE_LOG, ControlKind::Button, Text(TXT_ADDOPT_JOURNAL_BROWSE), 171, 142, 69, 14, kPushButton);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_ADDOPT_SOUND), 7, 7, 153, 13, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_ADDOPT_CLICK_PROGRAM), 7, 43, 233, 13, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_ADDOPT_MAIL_PROGRAM), 7, 84, 233, 13, kLabel);
    Add(t, IDC_NOTIFY_NEW_MAIL, ControlKind::Button, Text(TXT_ADDOPT_NOTIFY), 7, 163, 233, 12, kCheckBox);
    Add(t, IDC_NOTIFY_SENDERS, ControlKind::Button, Text(TXT_ADDOPT_NOTIFY_SENDERS), 17, 179, 223, 12, kCheckBox);
    Add(t, IDC_START_AT_LOGIN, ControlKind::Button, Text(TXT_ADDOPT_START_AT_LOGIN), 7, 195, 233, 12, kCheckBox);
    // The language, and when a new one applies.
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_ADDOPT_LANGUAGE), 7, 213, 48, 14, kLabel);
    Add(t, IDC_LANGUAGE, ControlKind::ComboBox, "", 60, 213, 100, kDroppedHeight, kDropDownList);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_ADDOPT_LANGUAGE_NEXT_START), 7, 231, 233, 12, kLabel);
    return t;
}

ui::DialogTemplate MakeMailboxesTemplate()
{
    // As wide as "Проверка" and as high as "Дополнительно": the sheet's room, filled.
    ui::DialogTemplate t = Page(IDD_MAILBOXES, Text(TXT_MAILBOXES_CAPTION), 282, 250);
    Add(t, IDC_MAILBOX_LIST, ControlKind::ListView, "", 7, 7, 268, 216, kList, ui::EXSTYLE_CLIENTEDGE);
    Add(t, IDC_MAILBOX_ADD, ControlKind::Button, Text(TXT_MAILBOXES_ADD), 7, 229, 60, 14, kPushButton);
    Add(t, IDC_MAILBOX_CHANGE, ControlKind::Button, Text(TXT_MAILBOXES_CHANGE), 71, 229, 60, 14, kPushButton);
    Add(t, IDC_MAILBOX_REMOVE, ControlKind::Button, Text(TXT_MAILBOXES_REMOVE), 135, 229, 60, 14, kPushButton);
    return t;
}

// The "Проверка" page's controls as they stand there, one row lower for the name above
// them, and below them the mailbox's two check boxes and the dialog's buttons; in a
// column to their right, the mailbox's own sound, program and notifications of new mail.
ui::DialogTemplate MakeMailboxTemplate()
{
    constexpr int kNameRow = 22;
    constexpr int kOwnColumn = 204;  // the column of the mailbox's own answers to its mail
    const ui::DialogTemplate page = MakeConncfgTemplate();
    ui::DialogTemplate t;
    t.id = IDD_MAILBOX;
    t.caption = Text(TXT_MAILBOX_CAPTION);
    // The check boxes and buttons below the page's last row; to its right, the mailbox's
    // own answers to its new mail.
    const int below = kNameRow + page.cy - 5;
    t.cx = page.cx + kOwnColumn;
    t.cy = below + 57;
    t.style = ui::STYLE_POPUP | ui::STYLE_CAPTION | ui::STYLE_SYSMENU | ui::DIALOG_MODALFRAME | ui::DIALOG_SETFONT;
    t.fontFace = page.fontFace;
    t.fontPoints = page.fontPoints;
    Add(t, IDC_MAILBOX_NAME, ControlKind::Edit, "", 87, 7, 188, 14, kEdit);
    for (ui::ControlTemplate control : page.controls) {
        control.y += kNameRow;
        t.controls.push_back(control);
    }
    Add(t, IDC_MAILBOX_CHECKED, ControlKind::Button, Text(TXT_MAILBOX_CHECKED), 7, below, 268, 14, kCheckBox);
    Add(t, IDC_MAILBOX_FORWARDED, ControlKind::Button, Text(TXT_MAILBOX_FORWARDED), 7, below + 16, 268, 14, kCheckBox);
    // Its sound, program and notifications: each a choice under its label, and for a file
    // its edit and browse button under the choice.
    const int x = page.cx + 7;
    const int sound = kNameRow + 7;
    const int program = sound + 56;
    const int notify = program + 56;
    Add(t, IDC_MAILBOX_OWN_SOUND, ControlKind::ComboBox, "", x, sound + 16, 120, kDroppedHeight, kDropDownList);
    Add(t, IDC_MAILBOX_SOUND, ControlKind::Edit, "", x, sound + 34, 115, 14, kEdit);
    Add(t, IDC_MAILBOX_BROWSE_SOUND, ControlKind::Button, Text(TXT_ADDOPT_SOUND_BROWSE), x + 121, sound + 34, 69,
        14, kPushButton);
    Add(t, IDC_MAILBOX_OWN_SHEDPROG, ControlKind::ComboBox, "", x, program + 16, 120, kDroppedHeight, kDropDownList);
    Add(t, IDC_MAILBOX_SHEDPROG, ControlKind::Edit, "", x, program + 34, 115, 14, kEdit);
    Add(t, IDC_MAILBOX_BROWSE_SHEDPROG, ControlKind::Button, Text(TXT_ADDOPT_PROGRAM_BROWSE), x + 121, program + 34,
        69, 14, kPushButton);
    Add(t, IDC_MAILBOX_OWN_NOTIFY, ControlKind::ComboBox, "", x, notify + 16, 120, kDroppedHeight, kDropDownList);
    Add(t, ui::ID_OK, ControlKind::Button, Text(TXT_DIALOG_OK), t.cx - 111, below + 36, 50, 14,
        kPushButton | ui::BUTTON_DEFPUSH);
    Add(t, ui::ID_CANCEL, ControlKind::Button, Text(TXT_DIALOG_CANCEL), t.cx - 57, below + 36, 50, 14, kPushButton);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_MAILBOX_NAME), 7, 7, 72, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_MAILBOX_SOUND), x, sound, 190, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_MAILBOX_PROGRAM), x, program, 190, 14, kLabel);
    Add(t, ui::ID_STATIC, ControlKind::Static, Text(TXT_MAILBOX_NOTIFY), x, notify, 190, 14, kLabel);
    return t;
}

}  // namespace

const ui::DialogTemplate& CMailboxesPage::Template() const
{
    return OncePerLanguage([] { return MakeMailboxesTemplate(); });
}

const ui::DialogTemplate& CMailboxDlg::Template() const { return OncePerLanguage([] { return MakeMailboxTemplate(); }); }

const ui::DialogTemplate& CConncfgPage::Template() const { return OncePerLanguage([] { return MakeConncfgTemplate(); }); }

const ui::DialogTemplate& CSendcfgPage::Template() const { return OncePerLanguage([] { return MakeSendcfgTemplate(); }); }

const ui::DialogTemplate& CAddoptPage::Template() const { return OncePerLanguage([] { return MakeAddoptTemplate(); }); }
