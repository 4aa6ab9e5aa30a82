#include "ui/DataExchange.h"

#include <gtest/gtest.h>

#include "fakes/FakeWindowHost.h"
#include "ui/ComboBox.h"
#include "ui/Dialog.h"

namespace {

// A page with a text, an interval in 1..1000000000, a port in 1..65535, a signed
// 16-bit number and a check box, in that exchange order.
class SamplePage final : public ui::Dialog {
public:
    const ui::DialogTemplate& Template() const override { return m_template; }
    void DoDataExchange(ui::CDataExchange& dx) override
    {
        ui::DDX_Text(dx, 1000, m_strServer);
        ui::DDX_Text(dx, 1014, m_nInterval);
        // The range check is given no control id, yet a refusal must focus the right control, so
        // it has to follow directly the DDX_Text of the same field.
        ui::DDV_MinMaxUInt(dx, m_nInterval, 1, 1000000000);
        ui::DDX_Text(dx, 1016, m_nPort);
        ui::DDV_MinMaxUInt(dx, m_nPort, 1, 65535);
        // No range check follows: the 16-bit type sets the limits itself, so "40000" is refused
        // while the text is being read.
        ui::DDX_Text(dx, 1004, m_nSmtpPort);
        // Last in the order, so an unchanged m_bForward shows that an earlier refusal ended the
        // exchange.
        ui::DDX_Check(dx, 1006, m_bForward);
    }

    // The starting values all pass their own checks, so a test that spoils one control gets its
    // refusal from that one.
    std::string m_strServer = "pop";
    std::uint32_t m_nInterval = 60;
    std::uint32_t m_nPort = 110;
    std::int16_t m_nSmtpPort = 25;
    int m_bForward = 0;

private:
    ui::DialogTemplate m_template;
};

class DataExchange : public ::testing::Test {
protected:
    // The page needs its window before the first exchange. That exchange fills the controls with
    // valid texts, which the tests then change one by one.
    void SetUp() override
    {
        page.Attach(window);
        ASSERT_TRUE(page.UpdateData(false));
    }
    // Declared before the page, so it is destroyed after it and outlives the page attached to it.
    FakeWindowHost window;
    SamplePage page;
};

}  // namespace

TEST_F(DataExchange, FillsTheControlsFromTheFields)
{
    EXPECT_EQ(window.items[1000].text, "pop");
    EXPECT_EQ(window.items[1014].text, "60");
    EXPECT_EQ(window.items[1016].text, "110");
    EXPECT_EQ(window.items[1004].text, "25");
    EXPECT_EQ(window.items[1006].check, ui::CHECK_CLEAR);
    page.m_nSmtpPort = -1;
    // A field of 2 is shown as plainly checked, not as a third state.
    page.m_bForward = 2;
    page.UpdateData(false);
    EXPECT_EQ(window.items[1004].text, "-1");
    EXPECT_EQ(window.items[1006].check, ui::CHECK_CHECKED);
}

TEST_F(DataExchange, TakesValidValuesBack)
{
    window.items[1000].text = "mail.example.org";
    // Blanks around a number are accepted. This value and the next two are also limits that must
    // still pass: 1, 65535 and -32768.
    window.items[1014].text = " 1 ";
    window.items[1016].text = "65535";
    window.items[1004].text = "-32768";
    window.items[1006].check = ui::CHECK_CHECKED;
    EXPECT_TRUE(page.UpdateData(true));
    EXPECT_EQ(page.m_strServer, "mail.example.org");
    EXPECT_EQ(page.m_nInterval, 1u);
    EXPECT_EQ(page.m_nPort, 65535u);
    EXPECT_EQ(page.m_nSmtpPort, -32768);
    EXPECT_EQ(page.m_bForward, 1);
    EXPECT_TRUE(window.messageBoxes.empty());
}

// A text typed into one control and the message it must bring, kept in UTF-8 here and converted to
// Windows-1251 for the comparison.
struct Refusal {
    int control;
    const char* text;
    const char* messageUtf8;
};

// Built on the fixture, so each refusal starts from a fresh page and window, already filled.
class DataExchangeRefusal : public DataExchange, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DataExchangeRefusal, StopsAtTheControlWithTheStandardMessage)
{
    const Refusal& r = GetParam();
    window.items[1006].check = ui::CHECK_CHECKED;
    window.items[r.control].text = r.text;
    EXPECT_FALSE(page.UpdateData(true));
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, r.messageUtf8);
    EXPECT_EQ(window.messageBoxes[0].type, 0x30u);
    EXPECT_EQ(window.focusedItem, r.control);
    EXPECT_EQ(window.selectedItem, r.control);
    EXPECT_EQ(page.m_bForward, 0);  // the exchange stopped before the check box
}

// The message tells which step refused. A number outside the range gets the range message, even
// one too large for 32 bits such as 99999999999999999999, which must not wrap round into the
// range. An empty text, "12s" or "-5" is no unsigned number and fails earlier, in DDX_Text. The
// signed field has one message for both kinds, "40000" and "x".
INSTANTIATE_TEST_SUITE_P(
    Values, DataExchangeRefusal,
    ::testing::Values(Refusal{1014, "0", "Введите целое число от 1 до 1000000000."},
                      Refusal{1014, "1000000001", "Введите целое число от 1 до 1000000000."},
                      Refusal{1014, "99999999999999999999", "Введите целое число от 1 до 1000000000."},
                      Refusal{1014, "", "Введите положительное целое число."},
                      Refusal{1014, "12s", "Введите положительное целое число."},
                      Refusal{1014, "-5", "Введите положительное целое число."},
                      Refusal{1016, "0", "Введите целое число от 1 до 65535."},
                      Refusal{1016, "65536", "Введите целое число от 1 до 65535."},
                      Refusal{1004, "40000", "Введите целое число."},
                      Refusal{1004, "-32769", "Введите целое число."},
                      Refusal{1004, "x", "Введите целое число."}));

// Both controls are wrong, but only the first in exchange order is reported, so the user gets one
// message at a time.
TEST_F(DataExchange, AWrongIntervalIsReportedBeforeAWrongPort)
{
    window.items[1014].text = "0";
    window.items[1016].text = "0";
    EXPECT_FALSE(page.UpdateData(true));
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.focusedItem, 1014);
    EXPECT_EQ(page.m_nPort, 110u);  // fields after the refused one keep their values
}

// The two directions treat 2 differently: as a field's value it shows as checked, as a control's
// state it is read as 0, without a refusal.
TEST_F(DataExchange, ARefusedCheckBoxValueNeverHappensAndItTakesZeroOrOne)
{
    window.items[1006].check = 2;  // an indeterminate state reads as clear
    EXPECT_TRUE(page.UpdateData(true));
    EXPECT_EQ(page.m_bForward, 0);
}

namespace {

// A port, then a choice among three items bound to a CComboBox, in that exchange order.
class ChoicePage final : public ui::Dialog {
public:
    const ui::DialogTemplate& Template() const override { return m_template; }
    void DoDataExchange(ui::CDataExchange& dx) override
    {
        // Binding comes first, so that m_combo has its control before the index is exchanged; the
        // index comes last, behind the port that may be refused.
        ui::DDX_Control(dx, 1017, m_combo);
        ui::DDX_Text(dx, 1016, m_nPort);
        ui::DDV_MinMaxUInt(dx, m_nPort, 1, 65535);
        ui::DDX_CBIndex(dx, 1017, m_nChoice);
    }

    ui::CComboBox m_combo;
    std::uint32_t m_nPort = 110;
    int m_nChoice = 1;

private:
    ui::DialogTemplate m_template;
};

}  // namespace

TEST(ComboBoxExchange, SelectsTheFieldsItemAndTakesTheSelectionBack)
{
    FakeWindowHost window;
    ChoicePage page;
    EXPECT_EQ(page.m_combo.AddString("unbound"), ui::COMBO_NONE);  // nothing to fill yet
    EXPECT_EQ(page.m_combo.GetCurSel(), ui::COMBO_NONE);
    EXPECT_EQ(page.m_combo.GetCount(), 0);
    page.Attach(window);
    FakeComboBox& combo = window.comboBoxes[1017];
    // Bound by the first exchange; the items go in before the field is shown.
    ui::CDataExchange bind(window, false);
    ui::DDX_Control(bind, 1017, page.m_combo);
    // From here on calls on m_combo reach the fake's own box, so the test can look at either side.
    ASSERT_EQ(page.m_combo.Host(), &combo);
    for (const char* item : {"one", "two", "three"})
        page.m_combo.AddString(item);
    EXPECT_EQ(page.m_combo.GetCount(), 3);

    // This exchange binds the box a second time, and the items must survive that: index 1, counted
    // from 0, then shows "two".
    ASSERT_TRUE(page.UpdateData(false));
    EXPECT_EQ(combo.Shown(), "two");
    combo.SetCurSel(2);
    EXPECT_TRUE(page.UpdateData(true));
    EXPECT_EQ(page.m_nChoice, 2);

    // An index outside the items shows none, and none is taken as COMBO_NONE.
    for (int outside : {3, -1, 100}) {
        page.m_nChoice = outside;
        page.UpdateData(false);
        EXPECT_EQ(combo.selection, ui::COMBO_NONE) << outside;
        EXPECT_TRUE(page.UpdateData(true));
        EXPECT_EQ(page.m_nChoice, ui::COMBO_NONE);
    }

    // A refusal before the choice leaves the field alone.
    page.m_nChoice = 0;
    // Differs from the field's 0, so a choice taken in spite of the refused port would show.
    combo.SetCurSel(1);
    window.items[1016].text = "0";
    EXPECT_FALSE(page.UpdateData(true));
    EXPECT_EQ(page.m_nChoice, 0);
    // Emptying the box drops the selection along with the items.
    page.m_combo.ResetContent();
    EXPECT_EQ(page.m_combo.GetCount(), 0);
    EXPECT_EQ(page.m_combo.GetCurSel(), ui::COMBO_NONE);
}
