/*
 * Flattens a dialog description into 16-bit words in the fixed order the system reads: header,
 * font, then one record per control. TemplateWriter collects the words, WriteClass picks each
 * control's class, and Bytes hands the result over as DWORDs. Fields have no tags, so one left out
 * or out of order shifts everything after it.
 */
#include "shell/win32/DialogTemplateBuilder.h"

#include <cstring>

#include "shell/win32/Text.h"

namespace shell_win32 {

namespace {

// Writes the 16-bit words of a template and aligns items on DWORDs.
class TemplateWriter {
public:
    void Word(WORD value) { m_words.push_back(value); }
    void Dword(DWORD value)
    {
        // Low word first, as in little-endian memory: 0x00010002 goes out as 0x0002, 0x0001.
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    // Negative coordinates keep their 16-bit pattern: -1 becomes 0xFFFF.
    void Short(int value) { Word(static_cast<WORD>(static_cast<short>(value))); }
    void Text(const std::wstring& text)
    {
        for (wchar_t c : text)
            Word(static_cast<WORD>(c));
        Word(0);
    }
    void Ordinal(WORD value)
    {
        // 0xFFFF stands where a string would begin and says that a number follows.
        Word(0xFFFF);
        Word(value);
    }
    void AlignToDword()
    {
        // Counted from the template's start: 5 words get one zero word, 6 stay as they are.
        if (m_words.size() % 2 != 0)
            Word(0);
    }
    std::vector<DWORD> Bytes()
    {
        AlignToDword();
        // The padding made the count even, so halving drops nothing, and DWORD storage gives the
        // start the alignment that AlignToDword counts from.
        std::vector<DWORD> out(m_words.size() / 2);
        std::memcpy(out.data(), m_words.data(), m_words.size() * sizeof(WORD));
        return out;
    }

private:
    std::vector<WORD> m_words;
};

void WriteClass(TemplateWriter& out, ui::ControlKind kind)
{
    switch (kind) {
    case ui::ControlKind::Button: out.Ordinal(0x0080); break;
    case ui::ControlKind::Edit: out.Ordinal(0x0081); break;
    case ui::ControlKind::Static: out.Ordinal(0x0082); break;
    // The list view has no predefined class number, so it goes by name, and that class must be
    // registered before the dialog is made.
    case ui::ControlKind::ListView: out.Text(L"SysListView32"); break;
    case ui::ControlKind::ComboBox: out.Ordinal(0x0085); break;
    }
}

}  // namespace

std::vector<DWORD> BuildDialogTemplate(const ui::DialogTemplate& d)
{
    TemplateWriter out;
    out.Word(1);       // dlgVer
    out.Word(0xFFFF);  // signature: extended template
    out.Dword(0);      // helpID
    out.Dword(d.exStyle);
    out.Dword(d.style);
    // Must equal the number of records the loop below writes.
    out.Word(static_cast<WORD>(d.controls.size()));
    out.Short(d.x);
    out.Short(d.y);
    out.Short(d.cx);
    out.Short(d.cy);
    out.Word(0);  // no menu
    out.Word(0);  // the standard dialog class
    out.Text(Widen(d.caption));
    if (d.style & (DS_SETFONT | DS_SHELLFONT)) {
        out.Word(static_cast<WORD>(d.fontPoints));
        out.Word(FW_NORMAL);
        out.Word(MAKEWORD(0, DEFAULT_CHARSET));  // italic, charset
        out.Text(Widen(d.fontFace));
    }
    for (const ui::ControlTemplate& c : d.controls) {
        // The strings before this vary in length and may end on an odd word.
        out.AlignToDword();
        out.Dword(0);  // helpID
        out.Dword(c.exStyle);
        out.Dword(c.style);
        out.Short(c.x);
        out.Short(c.y);
        out.Short(c.cx);
        out.Short(c.cy);
        out.Dword(static_cast<DWORD>(c.id));
        WriteClass(out, c.kind);
        if (c.image != 0)
            out.Ordinal(static_cast<WORD>(c.image));  // a bitmap static loads its image by number
        else
            out.Text(Widen(c.text));
        out.Word(0);  // no creation data
    }
    return out.Bytes();
}

}  // namespace shell_win32
