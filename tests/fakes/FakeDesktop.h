#pragma once
// A desktop that records the sounds played and the files opened, in order. A test
// that cares what else was true at that moment (a flag of the caller) sets onCall.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Desktop.h"

class FakeDesktop final : public platform::Desktop {
public:
    struct Call {
        enum Kind { Sound, Open } kind;
        std::string file;
        int showCommand = 0;  // Open only
        bool operator==(const Call& other) const
        {
            return kind == other.kind && file == other.file && showCommand == other.showCommand;
        }
        friend std::ostream& operator<<(std::ostream& out, const Call& call)
        {
            if (call.kind == Sound)
                return out << "Sound(\"" << call.file << "\")";
            return out << "Open(\"" << call.file << "\", " << call.showCommand << ")";
        }
    };

    void PlaySoundFile(const std::string& path) override { Record({Call::Sound, path, 0}); }
    void ShellOpen(const std::string& file, int showCommand) override { Record({Call::Open, file, showCommand}); }

    std::vector<Call> calls;
    std::function<void(const Call&)> onCall;

private:
    void Record(const Call& call)
    {
        calls.push_back(call);
        if (onCall)
            onCall(call);
    }
};
