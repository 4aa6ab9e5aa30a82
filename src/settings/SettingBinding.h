#pragma once
// How a page of the settings sheet shows its settings. A page names each of its controls
// once (Bind): the control, the setting it shows by its key constant, and the page's field
// between them. The key's type is the field's, so a key of another kind does not compile.
// The same list, in its order, serves both exchanges: CSettingsExchange between the
// settings record and the fields (the sheet loading its pages and taking them back), and
// CControlExchange between the fields and the controls (the page's own data exchange,
// with the refusals of the values the setting's row does not take).
#include <cstdint>
#include <string>
#include <vector>

#include "settings/MailSettings.h"
#include "settings/SettingsTable.h"
#include "ui/DataExchange.h"

class CSettingBinding {
public:
    // A key of a setting whose member is of type Value, in either scope.
    template <typename Value>
    struct Key {
        template <typename Owner>
        Key(const SettingKey<Owner, Value>& key) : name(key.name), member(key.member)  // the constant itself
        {
        }
        const char* name;
        Value MailSettings::*member;
    };

    virtual ~CSettingBinding() = default;

    virtual void Text(int id, Key<std::string> key, std::string& field) = 0;
    virtual void Check(int id, Key<int> key, int& field) = 0;  // a check box: 0 or 1
    // An edit that takes an unsigned number within the row's range.
    virtual void Number(int id, Key<std::uint32_t> key, std::uint32_t& field) = 0;
    // The record holds milliseconds, the edit whole seconds (rounded down), within the
    // row's range; seconds taken back are multiplied by 1000.
    virtual void Seconds(int id, Key<std::uint32_t> key, std::uint32_t& seconds) = 0;
    // The record holds a port's 16 bits, the edit their signed reading: 65535 shows as -1
    // and -1 goes back as 65535.
    virtual void SignedPort(int id, Key<std::uint16_t> key, std::int16_t& field) = 0;
    // A drop-down list whose item i stands for the value i of the row's range.
    virtual void Choice(int id, Key<std::uint32_t> key, std::uint32_t& field) = 0;
    // A check box that shows no setting of the profile: only the controls' exchange has it.
    virtual void Check(int id, int& field) = 0;
};

// Between the settings record and the pages' fields.
class CSettingsExchange final : public CSettingBinding {
public:
    enum class Direction { ToPages, FromPages };

    CSettingsExchange(MailSettings& settings, Direction direction) : m_settings(settings), m_direction(direction) {}

    void Text(int id, Key<std::string> key, std::string& field) override;
    void Check(int id, Key<int> key, int& field) override;
    void Number(int id, Key<std::uint32_t> key, std::uint32_t& field) override;
    void Seconds(int id, Key<std::uint32_t> key, std::uint32_t& seconds) override;
    void SignedPort(int id, Key<std::uint16_t> key, std::int16_t& field) override;
    void Choice(int id, Key<std::uint32_t> key, std::uint32_t& field) override;
    void Check(int /*id*/, int& /*field*/) override {}

    // The keys exchanged so far, in order.
    const std::vector<std::string>& Keys() const { return m_keys; }

private:
    template <typename Held, typename Field, typename ToField, typename ToHeld>
    void Exchange(const Key<Held>& key, Field& field, ToField toField, ToHeld toHeld);

    MailSettings& m_settings;
    Direction m_direction;
    std::vector<std::string> m_keys;
};

// Between the pages' fields and their controls: a page's DoDataExchange.
class CControlExchange final : public CSettingBinding {
public:
    explicit CControlExchange(ui::CDataExchange& dx) : m_dx(dx) {}

    void Text(int id, Key<std::string> key, std::string& field) override;
    void Check(int id, Key<int> key, int& field) override;
    void Number(int id, Key<std::uint32_t> key, std::uint32_t& field) override;
    void Seconds(int id, Key<std::uint32_t> key, std::uint32_t& seconds) override;
    void SignedPort(int id, Key<std::uint16_t> key, std::int16_t& field) override;
    void Choice(int id, Key<std::uint32_t> key, std::uint32_t& field) override;
    void Check(int id, int& field) override;

private:
    ui::CDataExchange& m_dx;
};
