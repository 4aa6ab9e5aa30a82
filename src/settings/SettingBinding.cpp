#include "settings/SettingBinding.h"

namespace {

// The values the sheet takes for the setting of key; none when its row sets no bounds.
std::optional<SettingRange> RangeOf(const char* key)
{
    const Setting* setting = FindSetting(key);
    return setting != nullptr ? setting->range : std::nullopt;
}

}  // namespace

template <typename Held, typename Field, typename ToField, typename ToHeld>
void CSettingsExchange::Exchange(const Key<Held>& key, Field& field, ToField toField, ToHeld toHeld)
{
    Held& held = m_settings.*key.member;
    if (m_direction == Direction::ToPages)
        field = toField(held);
    else
        held = toHeld(field);
    m_keys.push_back(key.name);
}

void CSettingsExchange::Text(int /*id*/, Key<std::string> key, std::string& field)
{
    Exchange(key, field, [](const std::string& held) { return held; }, [](const std::string& shown) { return shown; });
}

void CSettingsExchange::Check(int /*id*/, Key<int> key, int& field)
{
    Exchange(key, field, [](int held) { return held; }, [](int shown) { return shown; });
}

void CSettingsExchange::Number(int /*id*/, Key<std::uint32_t> key, std::uint32_t& field)
{
    Exchange(key, field, [](std::uint32_t held) { return held; }, [](std::uint32_t shown) { return shown; });
}

void CSettingsExchange::Choice(int id, Key<std::uint32_t> key, std::uint32_t& field) { Number(id, key, field); }

void CSettingsExchange::Seconds(int /*id*/, Key<std::uint32_t> key, std::uint32_t& seconds)
{
    Exchange(key, seconds, [](std::uint32_t milliseconds) { return milliseconds / 1000; },
             [](std::uint32_t shown) { return shown * 1000u; });
}

void CSettingsExchange::SignedPort(int /*id*/, Key<std::uint16_t> key, std::int16_t& field)
{
    Exchange(key, field, [](std::uint16_t held) { return static_cast<std::int16_t>(held); },
             [](std::int16_t shown) { return static_cast<std::uint16_t>(shown); });
}

void CControlExchange::Text(int id, Key<std::string> /*key*/, std::string& field) { ui::DDX_Text(m_dx, id, field); }

void CControlExchange::Check(int id, Key<int> /*key*/, int& field) { ui::DDX_Check(m_dx, id, field); }

void CControlExchange::Check(int id, int& field) { ui::DDX_Check(m_dx, id, field); }

void CControlExchange::Number(int id, Key<std::uint32_t> key, std::uint32_t& field)
{
    ui::DDX_Text(m_dx, id, field);
    if (const std::optional<SettingRange> range = RangeOf(key.name))
        ui::DDV_MinMaxUInt(m_dx, field, range->min, range->max);
}

void CControlExchange::Seconds(int id, Key<std::uint32_t> key, std::uint32_t& seconds)
{
    ui::DDX_Text(m_dx, id, seconds);
    if (const std::optional<SettingRange> range = RangeOf(key.name))
        ui::DDV_MinMaxUInt(m_dx, seconds, range->min / 1000, range->max / 1000);
}

void CControlExchange::SignedPort(int id, Key<std::uint16_t> /*key*/, std::int16_t& field)
{
    ui::DDX_Text(m_dx, id, field);  // no further test: any 16-bit reading is a port
}

void CControlExchange::Choice(int id, Key<std::uint32_t> key, std::uint32_t& field)
{
    const std::optional<SettingRange> range = RangeOf(key.name);
    ui::DDX_CBChoice(m_dx, id, field, range ? range->max + 1 : 0);
}
