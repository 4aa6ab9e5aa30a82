/*
 * Converts text in a named charset to UTF-8, by way of UTF-16. The charset name is first turned
 * into a Windows code page number, from a table of aliases or from the number in the name itself.
 * The bytes are then converted with strict checking where the code page allows it, and single-byte
 * pages are checked once more by converting each character back. The caller chooses whether bytes
 * that are no text fail the conversion or become U+FFFD. The converter keeps no state between
 * calls, so one shared object serves all callers.
 */
#include "platform/TextConverter.h"

#include <windows.h>

#include <climits>
#include <cstring>

namespace platform {

namespace {

// MIME charset names and aliases and the code pages that hold them. Names of the form
// windows-N, cpN, ibmN and iso-8859-N are read as their numbers (CodePageOf).
struct NamedCodePage {
    const char* name;
    UINT codePage;
};
// Searched before the number patterns, so an entry here overrides them: cp819 gives 28591 and not
// 819, iso-8859-11 gives 874 and not 28601. Names must be in lower case, since the name looked up
// has been lowered and is compared exactly.
const NamedCodePage NAMED_CODE_PAGES[] = {
    {"utf-8", 65001}, {"utf8", 65001}, {"utf-7", 65000}, {"utf7", 65000},
    {"us-ascii", 20127}, {"ascii", 20127}, {"us", 20127}, {"ansi_x3.4-1968", 20127},
    {"iso646-us", 20127}, {"iso-ir-6", 20127}, {"cp367", 20127}, {"ibm367", 20127},
    {"latin1", 28591}, {"l1", 28591}, {"iso-ir-100", 28591}, {"cp819", 28591}, {"ibm819", 28591},
    {"latin2", 28592}, {"l2", 28592}, {"latin3", 28593}, {"l3", 28593}, {"latin4", 28594}, {"l4", 28594},
    {"cyrillic", 28595}, {"iso-ir-144", 28595}, {"arabic", 28596}, {"greek", 28597}, {"hebrew", 28598},
    {"latin5", 28599}, {"l5", 28599}, {"latin7", 28603}, {"latin9", 28605}, {"l9", 28605},
    {"iso-8859-8-i", 38598},
    {"koi8-r", 20866}, {"cskoi8r", 20866}, {"koi8-u", 21866}, {"koi8-ru", 21866},
    {"cp866", 866}, {"ibm866", 866}, {"csibm866", 866},
    {"shift_jis", 932}, {"shift-jis", 932}, {"sjis", 932}, {"x-sjis", 932}, {"ms_kanji", 932},
    {"windows-31j", 932}, {"euc-jp", 20932}, {"x-euc-jp", 20932}, {"iso-2022-jp", 50220},
    {"gb2312", 936}, {"csgb2312", 936}, {"gbk", 936}, {"x-gbk", 936}, {"euc-cn", 936}, {"x-euc-cn", 936},
    {"gb18030", 54936}, {"big5", 950}, {"csbig5", 950}, {"cn-big5", 950}, {"big5-hkscs", 950},
    {"euc-kr", 949}, {"cseuckr", 949}, {"ks_c_5601-1987", 949}, {"ks_c_5601", 949}, {"korean", 949},
    {"iso-2022-kr", 50225}, {"tis-620", 874}, {"iso-8859-11", 874},
    {"macintosh", 10000}, {"mac", 10000}, {"x-mac-roman", 10000}, {"x-mac-cyrillic", 10007},
};

// Lowers ASCII letters only, whatever the locale; other bytes stay as they are.
std::string Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// A text shorter than the prefix does not match. rest is written only on a match, so a chain of
// tests can share it.
bool StartsWith(const std::string& text, const char* prefix, std::string& rest)
{
    const std::size_t length = std::strlen(prefix);
    if (text.compare(0, length, prefix) != 0)
        return false;
    rest = text.substr(length);
    return true;
}

// Up to five decimal digits and nothing else; 0 otherwise.
UINT Number(const std::string& digits)
{
    // Five digits give at most 99999, which cannot overflow; CodePageOf refuses what is above
    // 65535.
    if (digits.empty() || digits.size() > 5)
        return 0;
    UINT value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<UINT>(c - '0');
    }
    return value;
}

// The code page of a charset name, or 0. The ANSI, OEM and symbol pseudo code pages are
// no charset a message can name.
UINT CodePageOf(const std::string& charset)
{
    const std::string name = Lower(charset);
    for (const NamedCodePage& named : NAMED_CODE_PAGES)
        if (name == named.name)
            return named.codePage;
    std::string rest;
    UINT page = 0;
    if (StartsWith(name, "iso-8859-", rest) || StartsWith(name, "iso8859-", rest) ||
        StartsWith(name, "iso_8859-", rest)) {
        // Drops the year some registered names carry: iso_8859-7:1987 leaves 7:1987, then 7, which
        // becomes page 28597. The size test makes sure something stays before the suffix.
        if (rest.size() > 5 && rest.compare(rest.size() - 5, 5, ":1987") == 0)
            rest.erase(rest.size() - 5);
        const UINT part = Number(rest);
        // The ISO 8859 pages are numbered in a row, so part 2 is 28592. Whether the system has the
        // page is for ToUtf8 to ask.
        page = part >= 1 && part <= 16 ? 28590 + part : 0;
    } else if (StartsWith(name, "windows-", rest) || StartsWith(name, "x-cp", rest) ||
               StartsWith(name, "cp", rest) || StartsWith(name, "ibm", rest)) {
        page = Number(rest);
    }
    // A name that matched nothing arrives here with page still 0. Pages 0 to 3 stand for whatever
    // the machine or thread has set, so accepting cp0 would make the result depend on the
    // computer.
    if (page <= CP_THREAD_ACP || page == CP_SYMBOL || page > 65535)
        return 0;
    return page;
}

std::string Utf8Of(const std::wstring& wide)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (wide.empty())
        return {};
    const int length = static_cast<int>(wide.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &utf8[0], size, nullptr, nullptr);
    return utf8;
}

class CodePageConverter final : public TextConverter {
public:
    // utf8 is cleared before bytes is read, so the two must not be the same string. It stays empty
    // on every result but Converted.
    Result ToUtf8(const std::string& charset, const std::string& bytes, Invalid invalid, std::string& utf8) const override
    {
        utf8.clear();
        const UINT page = CodePageOf(charset);
        if (page == 0 || !::IsValidCodePage(page))
            return Result::UnknownCharset;
        if (bytes.empty())
            return Result::Converted;
        // The Windows calls take int lengths. The limit holds for either choice of invalid.
        if (bytes.size() > INT_MAX / 2)
            return Result::InvalidBytes;
        const int length = static_cast<int>(bytes.size());

        // Some code pages (ISO-2022, UTF-7) take no flags: they convert what they can.
        DWORD flags = MB_ERR_INVALID_CHARS;
        // With no output buffer this call only checks the bytes and counts the UTF-16 units. The
        // last error must be read right after it.
        int size = ::MultiByteToWideChar(page, flags, bytes.data(), length, nullptr, 0);
        if (size == 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
            flags = 0;
            size = ::MultiByteToWideChar(page, flags, bytes.data(), length, nullptr, 0);
        }
        // flags still set means the strict check itself failed; a page that takes no flags has had
        // its one try already.
        if (size == 0 && flags != 0) {
            if (invalid == Invalid::Fail)
                return Result::InvalidBytes;
            flags = 0;  // without the flag, what is no text becomes U+FFFD
            size = ::MultiByteToWideChar(page, flags, bytes.data(), length, nullptr, 0);
        }
        // Here even the lenient conversion gave nothing, so a single U+FFFD stands for the whole
        // input.
        if (size <= 0) {
            if (invalid == Invalid::Fail)
                return Result::InvalidBytes;
            utf8 = "\xEF\xBF\xBD";  // nothing in it was text
            return Result::Converted;
        }
        std::wstring wide(static_cast<std::size_t>(size), L'\0');
        ::MultiByteToWideChar(page, flags, bytes.data(), length, &wide[0], size);

        // A single-byte code page maps a byte it leaves unassigned to a look-alike (US-ASCII
        // drops the high bit) without complaint: a byte is text only when it comes back.
        CPINFOEXW info{};
        // Equal sizes mean that wide[i] came from bytes[i], which the loop relies on. In US-ASCII
        // the byte 0xE9 becomes 0x69, the letter i; that converts back to 0x69, not 0xE9, so the
        // byte is refused or replaced.
        if (::GetCPInfoExW(page, 0, &info) && info.MaxCharSize == 1 && wide.size() == bytes.size()) {
            for (std::size_t i = 0; i < wide.size(); ++i) {
                char back[4];
                BOOL defaulted = FALSE;
                // Best fit is turned off so that a look-alike cannot pass on the way back, and
                // defaulted catches a substitute character that happens to equal the byte.
                const int made = ::WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, &wide[i], 1, back, sizeof back,
                                                       nullptr, &defaulted);
                if (made == 1 && !defaulted && back[0] == bytes[i])
                    continue;
                if (invalid == Invalid::Fail)
                    return Result::InvalidBytes;
                // One unit replaces one unit, so the later positions still match their bytes.
                wide[i] = 0xFFFD;
            }
        }
        utf8 = Utf8Of(wide);
        return Result::Converted;
    }
};

}  // namespace

const TextConverter& SystemTextConverter()
{
    static const CodePageConverter converter;
    return converter;
}

}  // namespace platform
