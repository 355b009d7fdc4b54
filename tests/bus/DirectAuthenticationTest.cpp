/*
 * Drives the authentication state machine for direct peer connections from both sides, with byte
 * strings as a libdbus peer would send them. Each test feeds lines to feed(), checks the reply
 * bytes it returns, and checks done(), failed() and why() afterwards. Accepting tests verify that
 * the identity in AUTH EXTERNAL must match both the caller's uid and the peer uid given to the
 * constructor. Connecting tests verify that the server's GUID must match when one is named.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <string>

#include "bus/DirectAuthentication.h"

using namespace quorbel::bus;
using Side = DirectAuthentication::Side;

namespace {

// The 32-hex-digit GUID the accepting side puts after OK and the connecting side expects to see
// there.
const QByteArray Guid = "0123456789abcdef0123456789abcdef";

// A user id as EXTERNAL carries it: its decimal digits, each as two hex digits.
QByteArray hexOfDecimal(qulonglong uid) {
    QByteArray hex;
    // The digit characters '0' to '9' have the hex codes 30 to 39, so prefixing "3" gives each
    // one's hex form; uid 1000 becomes "31303030".
    for (const char digit : std::to_string(uid)) hex += QByteArray("3") + digit;
    return hex;
}

QByteArray ownUid() {
    return hexOfDecimal(getuid());
}

QByteArray otherUid() {
    return hexOfDecimal(getuid() + 1);
}

// Takes its input by value so tests can pass temporaries; feed() consumes the lines it handles
// from the buffer it is given.
QByteArray feedAll(DirectAuthentication& auth, QByteArray input) {
    return auth.feed(input);
}

// What libdbus sends, then a message.
const QByteArray Message = QByteArray("l\1\0\1\r\n", 6) + "after BEGIN\r\n";

QByteArray libdbusGreeting() {
    // A leading nul credentials byte, then the three lines libdbus sends without waiting for each
    // answer.
    return QByteArray(1, '\0') + "AUTH EXTERNAL " + ownUid() + "\r\nNEGOTIATE_UNIX_FD\r\nBEGIN\r\n";
}

}  // namespace

TEST(DirectAuthenticationTest, acceptsLibdbusLineByLine) {
    DirectAuthentication auth(Side::Accepting, getuid(), Guid);
    // The accepting side speaks only after the client does.
    EXPECT_TRUE(auth.start().isEmpty());
    QByteArray input = QByteArray(1, '\0') + "AUTH EXTERNAL " + ownUid() + "\r\n";
    EXPECT_EQ(auth.feed(input), "OK " + Guid + "\r\n");
    // A complete line is removed from the buffer once handled.
    EXPECT_TRUE(input.isEmpty());
    EXPECT_FALSE(auth.done());

    input = "NEGOTIATE_UNIX_FD\r\n";
    // Unix file descriptor passing is declined with an ERROR line, which does not end the
    // conversation.
    const QByteArray refused = auth.feed(input);
    EXPECT_TRUE(refused.startsWith("ERROR")) << refused.toStdString();
    EXPECT_TRUE(refused.endsWith("\r\n"));
    EXPECT_FALSE(auth.done());

    input = "BEGIN\r\n";
    EXPECT_TRUE(auth.feed(input).isEmpty());
    EXPECT_TRUE(auth.done());
    EXPECT_FALSE(auth.failed());
}

TEST(DirectAuthenticationTest, leavesTheMessagesAfterBeginWhateverTheChunks) {
    const QByteArray stream = libdbusGreeting() + Message;
    // All at once, and a byte at a time as a slow socket may give them.
    DirectAuthentication whole(Side::Accepting, getuid(), Guid);
    QByteArray input = stream;
    const QByteArray answer = whole.feed(input);
    // One OK, then the ERROR for NEGOTIATE_UNIX_FD; BEGIN adds nothing.
    EXPECT_TRUE(answer.startsWith("OK " + Guid + "\r\nERROR")) << answer.toStdString();
    EXPECT_TRUE(whole.done());
    EXPECT_EQ(input, Message);

    DirectAuthentication bytewise(Side::Accepting, getuid(), Guid);
    QByteArray answers;
    input.clear();
    qsizetype at = 0;
    // Stops as soon as BEGIN is taken, so the bytes still unfed in stream belong to the message.
    while (!bytewise.done() && !bytewise.failed() && at < stream.size()) {
        input += stream[at++];
        answers += bytewise.feed(input);
    }
    EXPECT_TRUE(bytewise.done()) << bytewise.why().toStdString();
    EXPECT_EQ(answers, answer);
    // Leftover input plus the unfed tail must be exactly the message: nothing past BEGIN may be
    // eaten.
    EXPECT_EQ(input + stream.mid(at), Message);
}

TEST(DirectAuthenticationTest, asksForTheIdentityWhenNoneCameWithTheMechanism) {
    for (const QByteArray& data : {QByteArray("DATA\r\n"), "DATA " + ownUid() + "\r\n"}) {
        DirectAuthentication auth(Side::Accepting, getuid(), Guid);
        // AUTH EXTERNAL without an identity is answered with an empty DATA prompt; either an empty
        // DATA or one carrying our uid then completes it.
        EXPECT_EQ(feedAll(auth, QByteArray(1, '\0') + "AUTH EXTERNAL\r\n"), "DATA\r\n");
        EXPECT_EQ(feedAll(auth, data), "OK " + Guid + "\r\n");
        EXPECT_TRUE(feedAll(auth, "BEGIN\r\n").isEmpty());
        EXPECT_TRUE(auth.done());
    }
}

TEST(DirectAuthenticationTest, rejectsAnyoneButOurUser) {
    const struct {
        const char* name;
        uid_t peer;
        QByteArray line;
    } cases[] = {
        {"another user claimed", getuid(), "AUTH EXTERNAL " + otherUid()},
        {"a peer of another user claiming it", getuid() + 1, "AUTH EXTERNAL " + otherUid()},
        {"a peer of another user claiming ours", getuid() + 1, "AUTH EXTERNAL " + ownUid()},
        {"a peer of another user claiming nothing", getuid() + 1, "AUTH EXTERNAL"},
        {"an unknown mechanism", getuid(), "AUTH ANONYMOUS 74657374"},
        {"no mechanism", getuid(), "AUTH"},
        {"an identity not in hex", getuid(), "AUTH EXTERNAL zz"},
        {"an odd number of hex digits", getuid(), "AUTH EXTERNAL " + ownUid() + "3"},
        {"an identity not decimal", getuid(), "AUTH EXTERNAL " + QByteArray("-1").toHex()},
        // Reads as no number at all, which must not be taken for user 0.
        {"an identity beyond 64 bits", getuid(),
         "AUTH EXTERNAL " + QByteArray("18446744073709551616").toHex()},
    };
    for (const auto& c : cases) {
        // The second argument is the peer's uid; the test requires that both it and any claimed
        // identity equal the caller's own uid.
        DirectAuthentication auth(Side::Accepting, c.peer, Guid);
        QByteArray answer = feedAll(auth, QByteArray(1, '\0') + c.line + "\r\n");
        // Cases that claim nothing get a DATA prompt first; the empty DATA sent here then leads to
        // the rejection.
        if (answer == "DATA\r\n")
            answer = feedAll(auth, "DATA\r\n");
        EXPECT_EQ(answer, "REJECTED EXTERNAL\r\n") << c.name;
        EXPECT_FALSE(auth.done()) << c.name;
        EXPECT_FALSE(auth.failed()) << c.name;
        // Still not through: BEGIN now ends the conversation.
        EXPECT_TRUE(feedAll(auth, "BEGIN\r\n").isEmpty()) << c.name;
        // After a rejection, BEGIN has nothing to begin and fails the conversation.
        EXPECT_TRUE(auth.failed()) << c.name;
        EXPECT_FALSE(auth.done()) << c.name;
    }

    // A client may try again after a rejection.
    DirectAuthentication again(Side::Accepting, getuid(), Guid);
    EXPECT_EQ(feedAll(again, QByteArray(1, '\0') + "AUTH EXTERNAL " + otherUid() + "\r\n"),
              "REJECTED EXTERNAL\r\n");
    // The retry carries no nul byte, since only the first byte of the stream is the credentials
    // byte.
    EXPECT_EQ(feedAll(again, "AUTH EXTERNAL " + ownUid() + "\r\n"), "OK " + Guid + "\r\n");
}

TEST(DirectAuthenticationTest, endsAConversationThatGoesWrong) {
    const QByteArray nul(1, '\0');
    auto lines = [&](int count) {
        QByteArray text = nul;
        for (int i = 0; i < count; ++i) text += "AUTH ANONYMOUS\r\n";
        return text;
    };
    // Exactly 16384 bytes without a line end are still accepted as pending; the case below adds
    // one byte more.
    const QByteArray longest = nul + QByteArray(16384, 'A');
    const struct {
        const char* name;
        QByteArray fine, wrong;
    } cases[] = {
        {"BEGIN before OK", nul + "AUTH EXTERNAL " + ownUid() + "\r\n", nul + "BEGIN\r\n"},
        {"no credentials byte first", nul + "AUTH EXTERNAL\r\n", "AUTH EXTERNAL\r\n"},
        {"a line longer than 16 KiB without its end", longest, longest + "A"},
        {"more than 32 lines", lines(32), lines(33)},
    };
    for (const auto& c : cases) {
        DirectAuthentication fine(Side::Accepting, getuid(), Guid);
        feedAll(fine, c.fine);
        EXPECT_FALSE(fine.failed()) << c.name << ": " << fine.why().toStdString();
        DirectAuthentication wrong(Side::Accepting, getuid(), Guid);
        feedAll(wrong, c.wrong);
        EXPECT_TRUE(wrong.failed()) << c.name;
        EXPECT_FALSE(wrong.done()) << c.name;
        EXPECT_FALSE(wrong.why().isEmpty()) << c.name;
    }
}

TEST(DirectAuthenticationTest, connectsAsOurUserToTheServerNamed) {
    DirectAuthentication auth(Side::Connecting, getuid(), Guid);
    // The connecting side opens with the credentials byte and its own uid.
    EXPECT_EQ(auth.start(), QByteArray(1, '\0') + "AUTH EXTERNAL " + ownUid() + "\r\n");
    QByteArray input = "OK " + Guid + "\r\n" + Message;
    // Only an OK carrying the named GUID is answered with BEGIN, and the bytes after it are left
    // for the connection.
    EXPECT_EQ(auth.feed(input), "BEGIN\r\n");
    EXPECT_TRUE(auth.done());
    EXPECT_EQ(input, Message);

    // An empty GUID accepts whatever GUID the server sends, though an ERROR still fails the
    // conversation.
    DirectAuthentication anyServer(Side::Connecting, getuid(), "");
    EXPECT_EQ(feedAll(anyServer, "OK 00112233445566778899aabbccddeeff\r\n"), "BEGIN\r\n");
    EXPECT_TRUE(anyServer.done());
    DirectAuthentication anyServerRefusing(Side::Connecting, getuid(), "");
    feedAll(anyServerRefusing, "ERROR\r\n");
    EXPECT_TRUE(anyServerRefusing.failed());

    // With a GUID named, a different GUID and each non-OK answer fail at once, with nothing sent
    // back.
    for (const QByteArray& answer :
         {QByteArray("OK 00112233445566778899aabbccddeeff\r\n"),
          QByteArray("REJECTED EXTERNAL\r\n"), QByteArray("ERROR\r\n"), QByteArray("DATA\r\n")}) {
        DirectAuthentication refused(Side::Connecting, getuid(), Guid);
        EXPECT_TRUE(feedAll(refused, answer).isEmpty()) << answer.toStdString();
        EXPECT_TRUE(refused.failed()) << answer.toStdString();
        EXPECT_FALSE(refused.done());
    }
}
