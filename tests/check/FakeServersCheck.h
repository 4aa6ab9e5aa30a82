#pragma once
// The base of tests of one mailbox's check against a POP3 server (pop.test:110) and an SMTP
// server (smtp.test:25) in memory: settings that reach both and forward to me@forward.test,
// the journal in a file of a temporary folder, the state files in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "check/MailboxCheck.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeNetwork.h"
#include "fakes/FakePopServer.h"
#include "fakes/FakeSmtpServer.h"
#include "fakes/TempDir.h"
#include "platform/Files.h"

class FakeServersCheck : public ::testing::Test {
protected:
    FakeServersCheck()
    {
        network.Listen("pop.test", 110, pop.Factory());
        network.Listen("smtp.test", 25, smtp.Factory());
        settings.m_strServer = "pop.test";
        settings.m_nPortPOP = 110;
        settings.m_strUser = pop.user;
        settings.m_strPass = pop.pass;
        settings.m_strServerSmtp = "smtp.test";
        settings.m_nPortSmtp = 25;
        settings.m_strForwardAddress = "me@forward.test";
        services.files = &files;
        platform::FileError error;
        journal->Open(journalPath, platform::JournalMode::Fresh, error);
    }

    TempDir dir;
    std::string journalPath = dir.File("quillbox.log");
    FakeClock clock;
    FakePopServer pop;
    FakeSmtpServer smtp;
    FakeNetwork network;
    FakeFiles files;
    std::shared_ptr<CJournal> journal = std::make_shared<CJournal>(clock, platform::SystemFiles());
    MailSettings settings;
    MailboxState state;
    CheckServices services{network.Factory(), {}};
};
