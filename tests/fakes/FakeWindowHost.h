#pragma once
// A window that records what its dialog asked of it. Icon handles equal the resource
// ids they were loaded from, so a test reads the tray record's icon as 128 or 129.
#include <map>
#include <string>
#include <vector>

#include "ui/Window.h"

class FakeWindowHost final : public ui::WindowHost {
public:
    struct TrayCall {
        ui::TrayMessage message;
        ui::NotifyIconData record;
        std::string Tip() const { return record.szTip; }  // the tip up to its NUL
    };
    struct MessageBoxCall {
        std::string text;
        std::string caption;
        unsigned type;
    };

    ui::WindowHandle Handle() const override { return handle; }

    ui::IconHandle LoadIconResource(int resourceId) override
    {
        loadedIcons.push_back(resourceId);
        return static_cast<ui::IconHandle>(resourceId);
    }
    void SetIcon(ui::IconHandle icon, bool big) override { (big ? bigIcon : smallIcon) = icon; }
    void SetWindowText(const std::string& text) override { windowText = text; }

    void SetTimer(unsigned id, unsigned periodMs) override { timers[id] = periodMs; }
    void KillTimer(unsigned id) override
    {
        timers.erase(id);
        killedTimers.push_back(id);
    }

    void Show(bool visible) override { shows.push_back(visible); }
    void EndDialog(int result) override { endResults.push_back(result); }

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override
    {
        messageBoxes.push_back({text, caption, type});
        return messageBoxAnswer;
    }

    bool NotifyIcon(ui::TrayMessage message, const ui::NotifyIconData& record) override
    {
        trayCalls.push_back({message, record});
        return notifyIconResult;
    }

    // What the window answers.
    ui::WindowHandle handle = 0x1234;
    int messageBoxAnswer = ui::ID_OK;
    bool notifyIconResult = true;

    // What the dialog asked, in order.
    std::vector<int> loadedIcons;
    ui::IconHandle bigIcon = 0;
    ui::IconHandle smallIcon = 0;
    std::string windowText;
    std::map<unsigned, unsigned> timers;  // running timers: id -> period
    std::vector<unsigned> killedTimers;
    std::vector<bool> shows;
    std::vector<int> endResults;
    std::vector<MessageBoxCall> messageBoxes;
    std::vector<TrayCall> trayCalls;
};
