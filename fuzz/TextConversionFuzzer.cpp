// The program's text conversions against any bytes a text may hold: a server's reply, a
// file an earlier version wrote, a name typed in any script. The input is the text; its
// first byte also chooses a bound to cut it to.
//
// Beyond the sanitizers' own checks, it traps when a conversion breaks a promise: a result
// that is not valid UTF-8, UTF-16 that does not come back as the same text, a measure
// that differs from the UTF-16 length, a cut that is no start of the text or exceeds its
// bound, a Windows-1251 text that does not round-trip.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Cp1251.h"
#include "base/Utf8.h"

namespace {

void Check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t bound = size > 0 ? data[0] : 0;

    // Every edge that needs Unicode takes the same characters.
    const std::string valid = ToValidUtf8(text);
    Check(IsValidUtf8(valid));
    Check(IsValidUtf8(text) == (valid == text));
    const std::u16string wide = Utf8ToUtf16(text);
    Check(Utf16ToUtf8(wide) == valid);
    Check(Utf16Units(text) == wide.size());

    // Cuts end between characters, within their bound.
    const std::string cut = CutToUtf16Units(text, bound);
    Check(text.compare(0, cut.size(), cut) == 0);
    Check(Utf16Units(cut) <= bound);
    Check(cut.size() == text.size() || Utf16Units(CutToUtf16Units(text, bound + 2)) > Utf16Units(cut));
    const std::string fit = FitUtf16Units(text, bound);
    Check(Utf16Units(fit) <= bound);
    Check(fit == text || Utf16Units(text) > bound);
    const std::string bytes = CutToBytes(text, bound);
    Check(bytes.size() <= bound && text.compare(0, bytes.size(), bytes) == 0);
    Check(!IsValidUtf8(text) || IsValidUtf8(bytes));

    // The journal's Windows-1251, a byte for each character, and what an earlier version
    // stored.
    std::size_t characters = 0;
    for (const char16_t unit : wide)
        characters += unit < 0xDC00 || unit > 0xDFFF;  // a pair's second half is no character
    Check(Utf8ToCp1251(valid).size() == characters);
    Check(Utf8ToCp1251(Cp1251ToUtf8(text)) == [&] {
        std::string kept = text;  // the code page's one unassigned byte comes back as '?'
        for (char& c : kept)
            if (static_cast<unsigned char>(c) == 0x98)
                c = '?';
        return kept;
    }());
    const std::string earlier = Cp1251OrUtf8(valid);
    Check(earlier == valid || Cp1251ToUtf8(earlier) == valid);
    return 0;
}
