// The drop-down list combo box of the Qt backend: made from its template, filled and read
// by the program in Windows-1251, the user's choice reported as CBN_SELCHANGE and
// taken back by the data exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>

#include "shell/qt/QtTestSupport.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"
#include "ui/ComboBox.h"
#include "ui/DataExchange.h"
#include "ui/Dialog.h"
#include "ui/MulDiv.h"

namespace {

using shell_qt::QtWindow;

constexpr int IDC_PORT = 1016;
constexpr int IDC_CHOICE = 1017;

ui::DialogTemplate ChoiceTemplate()
{
    using ui::ControlKind;
    const std::uint32_t child = ui::STYLE_CHILD | ui::STYLE_VISIBLE;
    ui::DialogTemplate t;
    t.id = 901;
    t.caption = "Выбор";
    t.cx = 200;
    t.cy = 60;
    t.style = ui::STYLE_POPUP | ui::STYLE_CAPTION | ui::STYLE_SYSMENU | ui::DIALOG_MODALFRAME | ui::DIALOG_SETFONT;
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    t.controls = {
        {IDC_PORT, ControlKind::Edit, "", 60, 7, 40, 14,
         child | ui::STYLE_BORDER | ui::STYLE_TABSTOP | ui::EDIT_AUTOHSCROLL},
        // 50 units: the box with its list dropped down.
        {IDC_CHOICE, ControlKind::ComboBox, "", 60, 25, 70, 50,
         child | ui::STYLE_TABSTOP | ui::STYLE_VSCROLL | ui::COMBO_DROPDOWNLIST},
        {ui::ID_STATIC, ControlKind::Static, "Шифрование:", 7, 25, 50, 14, child | ui::STATIC_CENTERIMAGE},
    };
    return t;
}

// The items go in before the controls are filled, so that the field's item is selected.
class ChoiceDialog final : public ui::Dialog {
public:
    const ui::DialogTemplate& Template() const override
    {
        static const ui::DialogTemplate t = ChoiceTemplate();
        return t;
    }
    bool OnInitDialog() override
    {
        m_choice.Attach(m_pWnd->GetComboBox(IDC_CHOICE));
        for (const char* item : {"Нет", "STARTTLS", "SSL/TLS"})
            added.push_back(m_choice.AddString(item));
        return ui::Dialog::OnInitDialog();
    }
    void DoDataExchange(ui::CDataExchange& dx) override
    {
        ui::DDX_Text(dx, IDC_PORT, m_nPort);
        ui::DDX_CBIndex(dx, IDC_CHOICE, m_nChoice);
    }
    bool OnCommand(int id, int notifyCode) override
    {
        commands.emplace_back(id, notifyCode);
        return id == IDC_CHOICE;
    }
    void OnDestroy() override { m_choice.Attach(nullptr); }

    ui::CComboBox m_choice;
    std::uint32_t m_nPort = 110;
    int m_nChoice = 1;
    std::vector<int> added;
    std::vector<std::pair<int, int>> commands;
};

class QtComboBox : public ::testing::Test {
protected:
    void Run(const std::function<void(QtWindow&, QComboBox&)>& check)
    {
        toolkit.onWindowReady = [&check](QtWindow& window) {
            auto* combo = dynamic_cast<QComboBox*>(window.Item(IDC_CHOICE));
            EXPECT_NE(combo, nullptr);
            if (combo != nullptr)
                check(window, *combo);
            window.EndDialog(ui::ID_CANCEL);
        };
        toolkit.DoModal(dialog, nullptr);
    }
    shell_qt::QtToolkit toolkit{"quillbox"};
    ChoiceDialog dialog;
};

}  // namespace

TEST_F(QtComboBox, IsAClosedListOfTheProgramsItemsPlacedInDialogUnits)
{
    Run([this](QtWindow& window, QComboBox& combo) {
        EXPECT_FALSE(combo.isEditable());
        ASSERT_EQ(combo.count(), 3);
        EXPECT_EQ(combo.itemText(0).toStdString(), "Нет");
        EXPECT_EQ(combo.itemText(2).toStdString(), "SSL/TLS");
        EXPECT_EQ(dialog.added, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(combo.currentIndex(), 1);  // the field, filled after the items
        EXPECT_EQ(window.GetItemText(IDC_CHOICE), "STARTTLS");

        const QFontMetrics metrics(window.DialogFont());
        const int baseX = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        const int baseY = metrics.height();
        const QRect box = combo.geometry();
        EXPECT_EQ(box.topLeft(), QPoint(ui::MulDiv(60, baseX, 4), ui::MulDiv(25, baseY, 8)));
        EXPECT_EQ(box.width(), ui::MulDiv(70, baseX, 4));
        // Closed: as high as the box needs, not the dropped-down height of the template.
        EXPECT_EQ(box.height(), std::min(combo.sizeHint().height(), ui::MulDiv(50, baseY, 8)));
        EXPECT_LT(box.height(), ui::MulDiv(50, baseY, 8));
        EXPECT_EQ(combo.focusPolicy(), Qt::StrongFocus);

        window.EnableItem(IDC_CHOICE, false);
        EXPECT_FALSE(combo.isEnabled());
        window.EnableItem(IDC_CHOICE, true);
        EXPECT_TRUE(combo.isEnabled());
    });
}

TEST_F(QtComboBox, TheUsersChoiceIsReportedAndTakenButTheProgramsIsNot)
{
    Run([this](QtWindow& window, QComboBox& combo) {
        ui::ComboBoxHost* host = window.GetComboBox(IDC_CHOICE);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(window.GetComboBox(IDC_PORT), nullptr);  // an edit is no combo box

        // The program selects: nothing is reported.
        EXPECT_EQ(host->SetCurSel(0), 0);
        EXPECT_EQ(combo.currentIndex(), 0);
        EXPECT_TRUE(dialog.commands.empty());

        // The user moves down one item with the keyboard, as in the closed list.
        combo.setFocus();
        PressKey(&combo, Qt::Key_Down);
        EXPECT_EQ(combo.currentIndex(), 1);
        ASSERT_EQ(dialog.commands.size(), 1u);
        EXPECT_EQ(dialog.commands[0], std::make_pair(IDC_CHOICE, ui::COMBO_SELCHANGE));
        PressKey(&combo, Qt::Key_Down);
        EXPECT_EQ(host->GetCurSel(), 2);
        EXPECT_TRUE(dialog.UpdateData(true));
        EXPECT_EQ(dialog.m_nChoice, 2);

        // An index outside the items clears the selection; none is taken as COMBO_NONE.
        EXPECT_EQ(host->SetCurSel(3), ui::COMBO_NONE);
        EXPECT_EQ(combo.currentIndex(), -1);
        EXPECT_EQ(window.GetItemText(IDC_CHOICE), "");
        EXPECT_TRUE(dialog.UpdateData(true));
        EXPECT_EQ(dialog.m_nChoice, ui::COMBO_NONE);
        dialog.m_nChoice = 2;
        EXPECT_TRUE(dialog.UpdateData(false));
        EXPECT_EQ(combo.currentText().toStdString(), "SSL/TLS");

        host->ResetContent();
        EXPECT_EQ(host->GetCount(), 0);
        EXPECT_EQ(host->GetCurSel(), ui::COMBO_NONE);
        EXPECT_EQ(dialog.commands.size(), 2u);  // the two key presses only
    });
}
