/*
 * Checks two questions about loopback: IsLoopbackAddress takes numeric addresses only, so
 * "localhost" is false there, while IsLoopbackHost accepts the name as well.
 */
#include "base/Loopback.h"

#include <gtest/gtest.h>

TEST(Loopback, AddressesAreTheMachinesOwnOnly)
{
    const struct {
        const char* address;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},    {"127.0.0.2", true},       {"127.255.255.254", true}, {"::1", true},
        {"0:0:0:0:0:0:0:1", true}, {"::ffff:127.0.0.1", true}, {"::FFFF:127.1.2.3", true},
        {"", false},            {"128.0.0.1", false},      {"10.0.0.1", false},      {"192.0.2.25", false},
        {"::2", false},         {"::ffff:10.0.0.1", false}, {"fe80::1", false},      {"127.0.0", false},
        {"127.0.0.1.5", false}, {"127..0.1", false},       {"127.0.0.1x", false},     {"localhost", false},
        {"1127.0.0.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLoopbackAddress(c.address), c.loopback) << c.address;
}

TEST(Loopback, HostSettingsNameItByAddressOrByName)
{
    // The last label decides: mail.localhost is true, localhost.example.org is not. One closing
    // dot is allowed, but an empty label, as in ".localhost" or "localhost..", is refused.
    const struct {
        const char* host;
        bool loopback;
    } cases[] = {
        {"localhost", true},       {"LocalHost", true},         {"localhost.", true},     {"mail.localhost", true},
        {"127.0.0.1", true},       {"::1", true},               {"", false},              {"pop.example.org", false},
        {"localhost.example.org", false}, {"mylocalhost", false}, {"192.0.2.25", false}, {".localhost", false},
        {"localhost..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
}
