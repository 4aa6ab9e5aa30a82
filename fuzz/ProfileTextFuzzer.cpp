// The Linux profile file reader against any bytes a file may hold: a truncated, binary
// or hand-edited profile. The input is the file; its last bytes also choose a value to
// store, as a save would.
//
// Beyond the sanitizers' own checks, it traps when the reader breaks a promise: a text
// written back that reads differently, a key other than the stored one that changed or
// went missing, a stored value that does not read back byte for byte, an escape that
// does not round-trip, a number that reads wrong.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/ProfileText.h"

namespace {

void Check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

const std::vector<std::string> kKeys = {
    "server", "user", "pass", "portPOP", "timeout", "serverSmtp", "portSmtp", "forward", "forward address",
    "pager", "pager address", "pagerid", "sound", "command", "shedprog", "writelog", "log-file",
};
const std::vector<std::string> kSections = {"Setting", "Other"};

std::vector<std::optional<std::string>> AllValues(const platform::ProfileText& text)
{
    std::vector<std::optional<std::string>> values;
    for (const std::string& section : kSections)
        for (const std::string& key : kKeys)
            values.push_back(text.Find(section, key));
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string& section = kSections[input.ConsumeIntegralInRange<std::size_t>(0, kSections.size() - 1)];
    const std::size_t keyIndex = input.ConsumeIntegralInRange<std::size_t>(0, kKeys.size() - 1);
    const std::string value = input.ConsumeRandomLengthString(64);
    const std::string file = input.ConsumeRemainingBytesAsString();

    // The file as read, and as written back unchanged: the same values, nothing damaged.
    const platform::ProfileText read(file);
    const std::vector<std::optional<std::string>> before = AllValues(read);
    const std::string written = read.ToBytes();
    const platform::ProfileText reread(written);
    Check(!reread.IsDamaged());
    Check(reread.ToBytes() == written);
    Check(AllValues(reread) == before);

    // Numbers: what reads as a number is that number written in decimal, with blanks.
    for (const std::optional<std::string>& stored : before) {
        if (!stored)
            continue;
        const std::optional<std::uint32_t> number = platform::ParseProfileUnsigned(*stored);
        if (number)
            Check(platform::ParseProfileUnsigned(std::to_string(*number)) == number);
        Check(platform::UnescapeProfileValue(platform::EscapeProfileValue(*stored)) == *stored);
    }

    // A save of one value: it reads back byte for byte, and every other value stays.
    platform::ProfileText saved(file);
    const std::string escaped = platform::EscapeProfileValue(value);
    Check(platform::UnescapeProfileValue(escaped) == value);
    saved.Set(section, kKeys[keyIndex], escaped);
    const platform::ProfileText loaded(saved.ToBytes());
    Check(!loaded.IsDamaged());
    Check(loaded.Find(section, kKeys[keyIndex]) == escaped);
    std::vector<std::optional<std::string>> after = AllValues(loaded);
    std::vector<std::optional<std::string>> expected = before;
    const std::size_t changed = (section == kSections[0] ? 0 : kKeys.size()) + keyIndex;
    expected[changed] = escaped;
    Check(after == expected);
    return 0;
}
