/*
 * Each public method names the type the record holds and hands two small conversions to one
 * private template. The template looks the key up in the settings table, checks the member's type
 * and assigns one way or the other, by the direction fixed at construction.
 */
#include "settings/SettingsExchange.h"

#include "settings/SettingsTable.h"

template <typename Held, typename Field, typename ToField, typename ToHeld>
void CSettingsExchange::Exchange(const char* key, Field& field, ToField toField, ToHeld toHeld)
{
    const Setting* setting = FindSetting(key);
    if (setting == nullptr)
        return;
    // The match must be exact: a key whose member is an int is not found when std::uint32_t is
    // asked for. Such a call changes neither side and leaves the key out of Keys().
    Held MailSettings::* const* member = std::get_if<Held MailSettings::*>(&setting->member);
    if (member == nullptr)
        return;
    Held& held = m_settings.*(*member);
    if (m_direction == Direction::ToPages)
        field = toField(held);
    else
        held = toHeld(field);
    m_keys.push_back(key);
}

void CSettingsExchange::Text(const char* key, std::string& field)
{
    Exchange<std::string>(key, field, [](const std::string& held) { return held; },
                          [](const std::string& shown) { return shown; });
}

void CSettingsExchange::Number(const char* key, std::uint32_t& field)
{
    Exchange<std::uint32_t>(key, field, [](std::uint32_t held) { return held; }, [](std::uint32_t shown) { return shown; });
}

void CSettingsExchange::Flag(const char* key, int& field)
{
    Exchange<int>(key, field, [](int held) { return held; }, [](int shown) { return shown; });
}

void CSettingsExchange::Seconds(const char* key, std::uint32_t& seconds)
{
    // 1999 ms shows as 1 and goes back as 1000. The largest count that still fits 32 bits is
    // 4294967 seconds.
    Exchange<std::uint32_t>(key, seconds, [](std::uint32_t milliseconds) { return milliseconds / 1000; },
                            [](std::uint32_t shown) { return shown * 1000u; });
}

void CSettingsExchange::SignedPort(const char* key, std::int16_t& field)
{
    Exchange<std::uint16_t>(key, field, [](std::uint16_t held) { return static_cast<std::int16_t>(held); },
                            [](std::int16_t shown) { return static_cast<std::uint16_t>(shown); });
}
