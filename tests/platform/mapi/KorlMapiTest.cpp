// The mail component over a recording mail system: the records it builds, the flags, the session and its
// warnings, and the quiet no-ops without a mail system.
#include "mapi/KorlMapi.h"

#include "TestEnvironment.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

using namespace zt::mapi;

namespace {

// Log that the recording system writes into. It is kept outside the component, which owns the
// system, so what was passed can still be read after the component is destroyed. The two answers
// set what Logon and Logoff return, so a test can make either one fail.
struct Calls {
    std::vector<ULONG> logonFlags, sendFlags;
    std::vector<LHANDLE> sendSessions, logoffSessions;
    std::vector<MapiMessage> messages;
    ULONG logonAnswer = SUCCESS_SUCCESS, logoffAnswer = SUCCESS_SUCCESS;
};

// Mail system that records every call in Calls and sends nothing. Logon always sets session 77
// whatever answer it returns, so a failed logon shows whether the component kept that handle
// anyway.
class RecordingSystem : public MailSystem {
public:
    explicit RecordingSystem(Calls &calls) : calls_(calls) {}
    ULONG Logon(std::uintptr_t, const std::string &, const std::string &, ULONG flags, LHANDLE &session) override {
        calls_.logonFlags.push_back(flags);
        // A fixed nonzero handle lets later checks tell a logged-on session apart from 0, which
        // the send test treats as no session.
        session = 77;
        return calls_.logonAnswer;
    }
    ULONG Logoff(LHANDLE session, std::uintptr_t, ULONG) override {
        calls_.logoffSessions.push_back(session);
        return calls_.logoffAnswer;
    }
    SendResult SendMail(LHANDLE session, std::uintptr_t, const MapiMessage &message, ULONG flags) override {
        calls_.sendSessions.push_back(session);
        calls_.sendFlags.push_back(flags);
        calls_.messages.push_back(message);
        // Returned default-made; the send tests expect the component's result to be ok with it.
        return {};
    }

private:
    // A reference, so the Calls passed in must outlive this system and the component that owns it.
    Calls &calls_;
};

// A second bar and everything after it are dropped, and a missing or empty side gives an empty
// string rather than a failure: "x|y|z" gives name x and address y, and "x|" gives name x and no
// address.
TEST(SplitRecipient, NameBeforeTheFirstBarAddressUpToTheSecond) {
    struct Case {
        const char *text, *name, *address;
    } cases[] = {
        {"Ann Lee|ann@example.com", "Ann Lee", "ann@example.com"},
        {"Ann Lee|ann@example.com|more text", "Ann Lee", "ann@example.com"},
        {"Ann Lee", "Ann Lee", ""},
        {"|ann@example.com", "", "ann@example.com"},
        {"Ann Lee|", "Ann Lee", ""},
    };
    for (const Case &c : cases) {
        const auto [name, address] = SplitRecipient(QString::fromUtf8(c.text));
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(address, QString::fromUtf8(c.address)) << c.text;
    }
}

// The shown name is everything after the first bar, so later bars stay in it. With no bar or an
// empty tail it is the path's last part, cut after a slash, a backslash or a drive colon.
TEST(SplitAttachment, ShownNameIsAllAfterTheFirstBarOrTheLastPartOfThePath) {
    struct Case {
        const char *text, *path, *name;
    } cases[] = {
        {"/home/ann/plan.txt", "/home/ann/plan.txt", "plan.txt"},
        {"C:\\docs\\plan.txt", "C:\\docs\\plan.txt", "plan.txt"},
        {"C:plan.txt", "C:plan.txt", "plan.txt"},
        {"/home/ann/plan.txt|Plan", "/home/ann/plan.txt", "Plan"},
        {"/home/ann/plan.txt|Plan|v2", "/home/ann/plan.txt", "Plan|v2"},
        {"/home/ann/plan.txt|", "/home/ann/plan.txt", "plan.txt"},
    };
    for (const Case &c : cases) {
        const auto [path, name] = SplitAttachment(QString::fromUtf8(c.text));
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.text;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.text;
    }
}

// Whole flag words are pinned. Since mfShowUI alone gives 0x1, the 0x41 of the first line holds
// one more bit from mfUseDefault. TFlagList::bits is a separate encoding from both words.
TEST(MapiFlags, LogonAndSendFlagWords) {
    EXPECT_EQ(LogonFlags({mfShowUI, mfUseDefault}), 0x41u);
    EXPECT_EQ(LogonFlags({mfShowUI}), 0x1u);
    EXPECT_EQ(LogonFlags({mfNewSession, mfForceDownload, mfPasswordUI, mfExplicitProfile, mfDialog}), 0x21012u);
    EXPECT_EQ(SendFlags({mfDialog}), 0x8u);
    EXPECT_EQ(SendFlags({mfShowUI, mfNewSession, mfDialog, mfUseDefault}), 0xBu);
    EXPECT_EQ(TFlagList({mfShowUI, mfUseDefault}).bits(), 0x4001);
}

TEST(KorlMapi, BuildsTheMessageFromItsPropertiesAndKeepsThem) {
    Calls calls;
    // A null first argument, and the component takes ownership of the recording system.
    TKorlMapi mapi(nullptr, std::make_unique<RecordingSystem>(calls));
    EXPECT_EQ(mapi.Options, TFlagList({mfShowUI}));
    EXPECT_EQ(mapi.RecipTypeCount, 2);
    EXPECT_EQ(mapi.AddressCaption, QStringLiteral("Address Book"));
    mapi.RecipientsTo << QStringLiteral("Ann Lee|ann@example.com");
    mapi.RecipientsCC << QStringLiteral("Bo Dahl|bo@example.com") << QStringLiteral("Cy|cy@example.com");
    mapi.RecipientsBCC << QStringLiteral("|dee@example.com");
    // An attachment with no position becomes 0xFFFFFFFF in its file record; a given position, 12
    // here, is passed as it is.
    mapi.Attachments.push_back({QStringLiteral("/tmp/a.txt"), std::nullopt});
    mapi.Attachments.push_back({QStringLiteral("/tmp/b.txt|B"), 12});
    // The 300-character subject reaches the message cut to 255. The note text is not cut, but each
    // line, the last one included, ends in CRLF.
    mapi.Subject = QString(300, QLatin1Char('s'));
    mapi.NoteText << QString(300, QLatin1Char('n')) << QStringLiteral("end");
    mapi.Options = {mfDialog};
    EXPECT_TRUE(mapi.SendMail().ok());

    ASSERT_EQ(calls.messages.size(), 1u);
    EXPECT_EQ(calls.sendFlags, std::vector<ULONG>{0x8});
    EXPECT_EQ(calls.sendSessions, std::vector<LHANDLE>{0});  // no session: left to the mail system
    const MapiMessage &m = calls.messages[0];
    // Recipients come in the order To, then CC, then BCC, each list in its own order.
    ASSERT_EQ(m.lpRecips.size(), 4u);
    const ULONG classes[] = {MAPI_TO, MAPI_CC, MAPI_CC, MAPI_BCC};
    const char *addresses[] = {"ann@example.com", "bo@example.com", "cy@example.com", "dee@example.com"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.lpRecips[i].ulRecipClass, classes[i]) << i;
        EXPECT_EQ(m.lpRecips[i].lpszAddress, addresses[i]) << i;
    }
    // A recipient written as a bar and an address alone gets an empty name.
    EXPECT_EQ(m.lpRecips[3].lpszName, "");
    ASSERT_EQ(m.lpFiles.size(), 2u);
    EXPECT_EQ(m.lpFiles[0].nPosition, 0xFFFFFFFFu);
    // Without a shown name, the file name is the last part of the path.
    EXPECT_EQ(m.lpFiles[0].lpszFileName, "a.txt");
    EXPECT_EQ(m.lpFiles[1].nPosition, 12u);
    EXPECT_EQ(m.lpFiles[1].lpszPathName, "/tmp/b.txt");
    EXPECT_EQ(m.lpFiles[1].lpszFileName, "B");
    EXPECT_EQ(m.lpszSubject, std::string(255, 's'));
    EXPECT_EQ(m.lpszNoteText, std::string(300, 'n') + "\r\nend\r\n");

    // Building and sending read the lists without consuming them, so the same component can send
    // again.
    EXPECT_EQ(mapi.RecipientsTo.size(), 1);
    EXPECT_EQ(mapi.RecipientsCC.size(), 2);
    EXPECT_EQ(mapi.Attachments.size(), 2);

    // SetAttachments takes bare paths, so the position is the unset value again.
    mapi.SetAttachments({QStringLiteral("/tmp/c.txt")});
    EXPECT_EQ(mapi.BuildMessage().lpFiles.at(0).nPosition, 0xFFFFFFFFu);
}

TEST(KorlMapi, SessionFollowsLogonAndLogoffAndItsWarnings) {
    zt::ui::MessageBoxRecorder boxes;
    Calls calls;
    {
        // Inner scope, so the component's destructor runs before the log of logoffs is checked
        // below.
        TKorlMapi mapi(nullptr, std::make_unique<RecordingSystem>(calls));
        mapi.Options = {mfShowUI, mfUseDefault};
        // The options in force at logon choose the logon flag word: {mfShowUI, mfUseDefault} gives
        // 0x41.
        mapi.Logon();
        EXPECT_EQ(calls.logonFlags, std::vector<ULONG>{0x41});
        EXPECT_EQ(mapi.Session(), 77u);
        mapi.Options = {mfDialog};
        mapi.SendMail();
        // Once logged on, sends carry the session instead of 0.
        EXPECT_EQ(calls.sendSessions, std::vector<LHANDLE>{77});

        // A failed logoff keeps the session, and says so only with mfShowUI.
        calls.logoffAnswer = MAPI_E_FAILURE;
        // With mfDialog alone, a failed logoff shows no box, and the session stays set.
        mapi.Logoff();
        EXPECT_EQ(mapi.Session(), 77u);
        EXPECT_TRUE(boxes.shown().empty());
        mapi.Options = {mfShowUI};
        mapi.Logoff();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Unable to Logoff."));
        // Reset so the destructor's logoff succeeds; that call is the third 77 in the log below.
        calls.logoffAnswer = SUCCESS_SUCCESS;
        boxes.clear();
    }
    // The destructor logged off the session that was still open.
    EXPECT_EQ(calls.logoffSessions, (std::vector<LHANDLE>{77, 77, 77}));

    // Start over with an empty log. The failed logon below must leave the session at 0 even though
    // the recording system set 77.
    calls = {};
    calls.logonAnswer = MAPI_E_LOGIN_FAILURE;
    TKorlMapi mapi(nullptr, std::make_unique<RecordingSystem>(calls));
    mapi.Options = {mfDialog};
    mapi.Logon();
    EXPECT_EQ(mapi.Session(), 0u);
    EXPECT_TRUE(boxes.shown().empty());
    mapi.Options = {mfShowUI};
    mapi.Logon();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Unable to Logon."));
    // The mask keeps the icon bits alone, so any other style bits of the box don't matter.
    EXPECT_EQ(boxes.shown()[0].flags & 0xF0u, unsigned(zt::ui::MB_ICONEXCLAMATION));
}

TEST(KorlMapi, WithoutAMailSystemEveryOperationQuietlyDoesNothing) {
    // A search path whose only folder does not exist, so no mail system is found when the
    // component is made.
    zt::testing::ScopedEnvironmentVariable path("PATH", "/nonexistent-folder");
    zt::ui::MessageBoxRecorder boxes;
    TKorlMapi mapi;
    EXPECT_FALSE(mapi.Loaded());
    mapi.RecipientsTo << QStringLiteral("Ann|ann@example.com");
    mapi.Logon();
    EXPECT_EQ(mapi.Session(), 0u);
    // Even with a recipient set, sending without a mail system reports success rather than a
    // failure.
    EXPECT_TRUE(mapi.SendMail().ok());
    mapi.Logoff();
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
