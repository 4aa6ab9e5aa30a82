/*
 * Moves values between a dialog's controls and its fields, in the direction m_bSaveAndValidate
 * gives. One CDataExchange is shared by a whole pass: a value transfer records its control with
 * PrepareControl before it can refuse anything, and Fail uses that record to find the control to
 * focus. Once Fail has set the flag, later calls return before touching a control or a field.
 * Typed numbers go through ParseNumber, which judges only the form and saturates; the callers
 * apply the limits of their own types.
 */
#include "ui/DataExchange.h"

#include <cstdint>
#include <optional>

#include "base/Format.h"
#include "text/Texts.h"
#include "ui/ComboBox.h"
#include "ui/Control.h"
#include "ui/ListCtrl.h"
#include "ui/Window.h"

namespace ui {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A whole number with optional blanks around it and an optional sign; magnitudes that
// do not fit 64 bits saturate. Nothing when the text holds anything else.
struct ParsedNumber {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// Sign and magnitude stay apart so that each caller can set its own limit for either sign. " -12 "
// gives negative with 12; "", "+", "1 2" and "- 5" give nothing.
std::optional<ParsedNumber> ParseNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    ParsedNumber number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number.negative = text[i++] == '-';
    const std::size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Tested before multiplying, since unsigned overflow would wrap to a small, acceptable
        // number. A saturated magnitude stays at the maximum, because any further digit meets this
        // condition again.
        if (number.magnitude > (UINT64_MAX - digit) / 10)
            number.magnitude = UINT64_MAX;
        else
            number.magnitude = number.magnitude * 10 + digit;
        ++i;
    }
    // Refuses blank text and a lone sign, which would otherwise read as 0.
    if (i == digitsStart)
        return std::nullopt;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i != text.size())
        return std::nullopt;
    return number;
}

}  // namespace

// Needs PrepareControl to have run for the refused control. The focus is set after the message, so
// it ends on that control, and the flag stays set for the life of this object.
void CDataExchange::Fail(const std::string& message)
{
    m_window.MessageBox(message, std::string(), MSGBOX_ICONWARNING);
    m_window.SetFocusItem(m_idLastControl);
    if (m_bEditLastControl)
        m_window.SelectItemText(m_idLastControl);
    m_bFailed = true;
}

std::string IntegerExpectedMessage() { return Text(TXT_ENTER_INTEGER); }
std::string PositiveIntegerExpectedMessage() { return Text(TXT_ENTER_POSITIVE_INTEGER); }
std::string IntegerRangeMessage(std::uint32_t min, std::uint32_t max)
{
    return StrFormat(Text(TXT_ENTER_INTEGER_RANGE).c_str(), static_cast<unsigned>(min), static_cast<unsigned>(max));
}

// Runs when filling and when taking values alike, but a bound object is left alone, so repeated
// exchanges do not bind it again.
void DDX_Control(CDataExchange& dx, int id, Control& control)
{
    if (!dx.Failed() && control.Host() == nullptr)
        dx.Window().AttachControl(id, control);
}

void DDX_Control(CDataExchange& dx, int id, CListCtrl& list)
{
    // GetListView may give null; the list then stays unbound and the next exchange tries again.
    if (!dx.Failed() && list.Host() == nullptr)
        list.Attach(dx.Window().GetListView(id));
}

void DDX_Control(CDataExchange& dx, int id, CComboBox& combo)
{
    if (!dx.Failed() && combo.Host() == nullptr)
        combo.Attach(dx.Window().GetComboBox(id));
}

void DDX_Text(CDataExchange& dx, int id, std::string& value)
{
    if (dx.Failed())
        return;
    dx.PrepareControl(id, true);
    if (dx.m_bSaveAndValidate)
        value = dx.Window().GetItemText(id);
    else
        dx.Window().SetItemText(id, value);
}

void DDX_Text(CDataExchange& dx, int id, std::uint32_t& value)
{
    if (dx.Failed())
        return;
    dx.PrepareControl(id, true);
    if (!dx.m_bSaveAndValidate) {
        dx.Window().SetItemText(id, StrFormat("%u", static_cast<unsigned>(value)));
        return;
    }
    const std::optional<ParsedNumber> number = ParseNumber(dx.Window().GetItemText(id));
    // "-0" passes as 0 while "-5" is refused. On refusal the field keeps its earlier value.
    if (!number || (number->negative && number->magnitude != 0)) {
        dx.Fail(PositiveIntegerExpectedMessage());
        return;
    }
    // Too large for 32 bits: held as the largest value, which the range test refuses.
    value = number->magnitude > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(number->magnitude);
}

void DDX_Text(CDataExchange& dx, int id, std::int16_t& value)
{
    if (dx.Failed())
        return;
    dx.PrepareControl(id, true);
    if (!dx.m_bSaveAndValidate) {
        dx.Window().SetItemText(id, StrFormat("%d", static_cast<int>(value)));
        return;
    }
    const std::optional<ParsedNumber> number = ParseNumber(dx.Window().GetItemText(id));
    // A 16-bit signed integer reaches one further below zero: "-32768" is taken, "32768" is
    // refused. Too large a number is refused here with the same message as unreadable text.
    const std::uint64_t limit = number && number->negative ? 32768u : 32767u;
    if (!number || number->magnitude > limit) {
        dx.Fail(IntegerExpectedMessage());
        return;
    }
    // The limit above keeps the magnitude within 32768, so neither the negation nor the narrowing
    // can overflow.
    const std::int64_t signedValue = number->negative ? -static_cast<std::int64_t>(number->magnitude)
                                                      : static_cast<std::int64_t>(number->magnitude);
    value = static_cast<std::int16_t>(signedValue);
}

void DDX_Check(CDataExchange& dx, int id, int& value)
{
    if (dx.Failed())
        return;
    dx.PrepareControl(id, false);
    if (dx.m_bSaveAndValidate)
        value = dx.Window().GetCheck(id) == CHECK_CHECKED ? 1 : 0;
    else
        dx.Window().SetCheck(id, value != 0 ? CHECK_CHECKED : CHECK_CLEAR);
}

void DDX_CBIndex(CDataExchange& dx, int id, int& index)
{
    if (dx.Failed())
        return;
    dx.PrepareControl(id, false);
    // Asks the window for the combo box directly, so no CComboBox need be bound first.
    ComboBoxHost* combo = dx.Window().GetComboBox(id);
    if (dx.m_bSaveAndValidate)
        index = combo != nullptr ? combo->GetCurSel() : COMBO_NONE;
    else if (combo != nullptr)
        combo->SetCurSel(index);
}

void DDX_CBChoice(CDataExchange& dx, int id, std::uint32_t& value, std::uint32_t choices)
{
    // With 3 choices, a value of 7 becomes COMBO_NONE and shows no item. When taking values,
    // DDX_CBIndex overwrites this index with the user's selection.
    int index = value < choices ? static_cast<int>(value) : COMBO_NONE;
    DDX_CBIndex(dx, id, index);
    if (dx.m_bSaveAndValidate && !dx.Failed() && index >= 0 && static_cast<std::uint32_t>(index) < choices)
        value = static_cast<std::uint32_t>(index);
}

// Must follow the DDX_Text of the same value directly, as Fail focuses the control prepared last.
// Both bounds are accepted.
void DDV_MinMaxUInt(CDataExchange& dx, std::uint32_t value, std::uint32_t min, std::uint32_t max)
{
    if (dx.Failed() || !dx.m_bSaveAndValidate)
        return;
    if (value < min || value > max)
        dx.Fail(IntegerRangeMessage(min, max));
}

}  // namespace ui
