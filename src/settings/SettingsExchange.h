#pragma once
// Copies settings between the record and the fields of the settings sheet's pages. Each
// page names its fields once, by key (ExchangeSettings); the same calls fill the pages
// from the record and take the pages' values back into it, with the one conversion a
// field needs where a page shows a setting otherwise than the record holds it.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/MailSettings.h"

class CSettingsExchange {
public:
    enum class Direction { ToPages, FromPages };

    CSettingsExchange(MailSettings& settings, Direction direction) : m_settings(settings), m_direction(direction) {}

    // A field that shows the setting as the record holds it. The key's member must be
    // of the field's type; a key the table does not have, or another type, is skipped.
    void Text(const char* key, std::string& field);
    void Number(const char* key, std::uint32_t& field);
    void Flag(const char* key, int& field);
    // The record holds milliseconds, the page whole seconds (rounded down); seconds
    // taken back are multiplied by 1000 (the page keeps them within 32 bits).
    void Seconds(const char* key, std::uint32_t& seconds);
    // The record holds a port's 16 bits, the page their signed reading: 65535 shows as -1
    // and -1 goes back as 65535.
    void SignedPort(const char* key, std::int16_t& field);

    // The keys exchanged so far, in order.
    const std::vector<std::string>& Keys() const { return m_keys; }

private:
    template <typename Held, typename Field, typename ToField, typename ToHeld>
    void Exchange(const char* key, Field& field, ToField toField, ToHeld toHeld);

    MailSettings& m_settings;
    Direction m_direction;
    std::vector<std::string> m_keys;
};
