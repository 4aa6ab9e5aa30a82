#pragma once
// The journal viewer "Журнал" (dialog 139): the file named in the profile, read once
// when the window opens, one list row per line in file order.
#include <string>

#include <memory>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "ui/Dialog.h"
#include "ui/ListCtrl.h"

constexpr int IDD_LOGVIEW = 139;
constexpr int IDC_LOG_LIST = 1013;
constexpr ui::Color LOG_LIST_COLOR = 0xBEE1A0;  // red 160, green 225, blue 190
constexpr int LOG_COLUMN_WIDTH = 800;           // pixels

class CLogviewDlg : public ui::Dialog {
public:
    // The path comes from profile (files gives its default and the reader); parent owns
    // the window, none for a top-level one.
    CLogviewDlg(platform::Profile& profile, platform::Files& files, ui::WindowHost* parent);

    const ui::DialogTemplate& Template() const override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    // False when it has ended the dialog itself (no path, or the file does not open).
    bool OnInitDialog() override;

    ui::WindowHost* Parent() const { return m_pParent; }

    std::string m_strPath;
    std::unique_ptr<platform::TextFileReader> m_file;  // open only while the rows are read
    ui::CListCtrl m_list;

private:
    platform::Profile& m_profile;
    platform::Files& m_files;
    ui::WindowHost* m_pParent;
};
