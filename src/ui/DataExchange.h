#pragma once
// Dialog data exchange: a dialog's DoDataExchange lists its controls with these
// functions in its exchange order. Filling the controls never fails; taking values
// back tests them, and the first value refused shows the standard message, puts the
// focus on its control (with the text of an edit selected) and stops the exchange:
// every later call of the same exchange does nothing.
#include <cstdint>
#include <string>

namespace ui {

class CComboBox;
class CListCtrl;
class Control;
class WindowHost;

class CDataExchange {
public:
    CDataExchange(WindowHost& window, bool saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_window(window) {}

    const bool m_bSaveAndValidate;  // true: controls to fields, with tests

    WindowHost& Window() const { return m_window; }
    bool Failed() const { return m_bFailed; }

    // Marks the control that the next test concerns.
    void PrepareControl(int id, bool edit)
    {
        m_idLastControl = id;
        m_bEditLastControl = edit;
    }
    // Refuses the last control's value with the message.
    void Fail(const std::string& message);

private:
    WindowHost& m_window;
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
    bool m_bFailed = false;
};

// The standard refusals.
std::string IntegerExpectedMessage();          // a signed integer was not readable
std::string PositiveIntegerExpectedMessage();  // an unsigned integer was not readable
std::string IntegerRangeMessage(std::uint32_t min, std::uint32_t max);

void DDX_Control(CDataExchange& dx, int id, Control& control);
void DDX_Control(CDataExchange& dx, int id, CListCtrl& list);
void DDX_Control(CDataExchange& dx, int id, CComboBox& combo);
void DDX_Text(CDataExchange& dx, int id, std::string& value);
void DDX_Text(CDataExchange& dx, int id, std::uint32_t& value);
void DDX_Text(CDataExchange& dx, int id, std::int16_t& value);
void DDX_Check(CDataExchange& dx, int id, int& value);  // taken as 0 or 1
// The index of a combo box's selected item; taken as COMBO_NONE when none is selected,
// and an index outside the items shows no selection.
void DDX_CBIndex(CDataExchange& dx, int id, int& index);
// A value from 0 to choices - 1 as the combo box's item of that index. A value outside
// them shows no item and, while the user chooses none, is kept as it is.
void DDX_CBChoice(CDataExchange& dx, int id, std::uint32_t& value, std::uint32_t choices);
// Tests the value just taken by the DDX_Text before it; nothing while filling.
void DDV_MinMaxUInt(CDataExchange& dx, std::uint32_t value, std::uint32_t min, std::uint32_t max);

}  // namespace ui
