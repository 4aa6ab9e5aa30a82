// The IMAP response reader on any bytes: once as one response, line breaks wherever they
// fall, and once as a server's stream, cut into lines and literals as a reader reads it
// (ResponseAssembler with small bounds), each response it puts together then read.
//
// Beyond the sanitizers' own checks, it traps when a promise is broken: a response read
// whose views reach outside the input, a number the grammar bounds read beyond its bound
// (a UID or message number of 0, a range the wrong way round), a refusal without a text
// that says where, or a response put together beyond the assembler's bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mail/imap/Response.h"
#include "mail/imap/ResponseAssembler.h"

namespace {

constexpr std::size_t kLargestLiteral = 4096;
constexpr std::size_t kLargestResponse = 16384;

void Check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

void CheckInside(std::string_view view, std::string_view text)
{
    Check(view.empty() || (view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size()));
}

void CheckRead(std::string_view text)
{
    imap::Response r;
    std::string error;
    if (!imap::ParseResponse(text, r, error)) {
        const std::size_t at = error.rfind(" at byte ");
        Check(at != std::string::npos && at > 0);
        Check(std::stoull(error.substr(at + 9)) <= text.size());
        return;
    }
    Check(error.empty());
    for (std::string_view view : {r.tag, r.text, r.code.atom, r.code.argument, r.name})
        CheckInside(view, text);
    for (const auto* atoms : {&r.atoms, &r.code.atoms})
        for (std::string_view atom : *atoms) {
            CheckInside(atom, text);
            Check(!atom.empty());
        }
    Check(r.kind != imap::Kind::Tagged || !r.tag.empty());
    Check(r.kind != imap::Kind::Tagged || r.status == imap::Status::Ok || r.status == imap::Status::No ||
          r.status == imap::Status::Bad);
    using Code = imap::ResponseCode::Name;
    if (r.code.name == Code::UidNext || r.code.name == Code::UidValidity || r.code.name == Code::Unseen)
        Check(r.code.number >= 1 && r.code.number <= 0xFFFFFFFFu);
    using Data = imap::Response::Data;
    if (r.data == Data::Fetch || r.data == Data::Expunge)
        Check(r.number >= 1);
    for (std::uint32_t number : r.numbers)
        Check(number >= 1);
    for (const imap::NumberRange& range : r.esearch.all)
        Check(range.first >= 1 && range.first <= range.last);
    Check(!r.fetch.uid || *r.fetch.uid >= 1);
    Check(!r.fetch.size || *r.fetch.size <= 0x7FFFFFFFFFFFFFFFu);
    if (r.fetch.flags)
        for (std::string_view flag : *r.fetch.flags)
            CheckInside(flag, text);
    for (const imap::BodySection& body : r.fetch.bodies) {
        CheckInside(body.section, text);
        Check(body.content.View().size() <= text.size());
        Check(!body.content.IsNil() || body.content.View().empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    CheckRead(in);

    using Next = imap::ResponseAssembler::Next;
    imap::ResponseAssembler assembler(kLargestLiteral, kLargestResponse);
    Next next = Next::Line;
    std::size_t at = 0;
    while (at < in.size()) {
        if (next == Next::Literal) {
            const std::size_t take = std::min(assembler.LiteralLeft(), in.size() - at);
            next = assembler.AddLiteral(in.substr(at, take));
            at += take;
            continue;
        }
        const std::size_t end = in.find("\r\n", at);
        if (end == std::string_view::npos)
            break;  // a line the server has not ended yet
        next = assembler.AddLine(in.substr(at, end - at));
        at = end + 2;
        Check(assembler.Text().size() <= kLargestResponse);
        if (next == Next::Complete || next == Next::TooLarge) {
            if (next == Next::Complete)
                CheckRead(assembler.Text());
            else
                Check(!assembler.Error().empty());
            assembler.Clear();
            next = Next::Line;
        }
    }
    return 0;
}
