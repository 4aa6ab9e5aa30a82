#pragma once
// An access token source that hands out what a test gives it, in order, and records what
// it was asked for: the last one given stays for any further asks.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "mail/AccessToken.h"

class FakeTokens final : public AccessTokenSource {
public:
    FakeTokens() = default;
    explicit FakeTokens(std::vector<std::string> tokens)
    {
        for (std::string& token : tokens)
            Add(std::move(token));
    }

    FakeTokens& Add(std::string token) { return Add(AccessToken{std::move(token), FailureKind::None, {}}); }
    FakeTokens& Add(AccessToken answer)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(std::move(answer));
        return *this;
    }

    AccessToken Fetch(Need need) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        needs.push_back(need);
        if (m_answers.empty())
            return AccessToken{{}, FailureKind::NoToken, "no token in the test"};
        AccessToken answer = m_answers.front();
        if (m_answers.size() > 1)
            m_answers.pop_front();
        return answer;
    }

    std::vector<Need> needs;

private:
    std::mutex m_mutex;
    std::deque<AccessToken> m_answers;
};
