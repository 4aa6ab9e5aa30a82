#pragma once
// A session with one mailbox, whatever its protocol (CPopSession for POP3). Its life:
//   Connect(host, port)      reach the server, secure the connection as set, take its greeting
//   Login(user, pass)        log in and open the mailbox: Count() messages, numbered 1..Count()
//   ListUniqueIds(listing)   each message's unique id, by number (new mail told by ids)
//   GetSize(n)               the size of message n
//   Retrieve(n, room...)     message n's text into a room that may grow
//   Header(n, header)        message n's header alone
//   Close()                  end at once; the mailbox is left as it was found
// A session only reads: nothing it sends changes the mailbox. A message's number is its
// place in the mailbox when the session opened it, and stays its number for the session's
// life; a session whose server names messages otherwise (IMAP's UIDs) keeps what it needs
// per number. A unique id is a text that names one message for as long as it stays in
// the mailbox: ids that a server has made anew (IMAP's UIDVALIDITY) are new ids.
//
// Every operation returns whether it succeeded and leaves the last reply or failure text
// for GetError() (never holding the password), and its kind for GetFailureKind(): None
// when the text is a positive reply. A failure that leaves the conversation out of step
// closes the connection: IsConnected() is then false and every later operation fails.
// Each session's header lists its failure texts word for word.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "mail/AccessToken.h"
#include "mail/FailureKind.h"
#include "mail/UidListing.h"

// The most of a header that Header reads; a real one is a few kilobytes.
constexpr std::size_t HEADER_MAX_BYTES = 256 * 1024;

class CMailboxSession {
public:
    virtual ~CMailboxSession() = default;

    // Login signs in with OAuth 2.0 from then on, with tokens' access tokens instead of
    // the password (TokenSignIn.h). False for a session that signs in by password alone.
    virtual bool UseAccessTokens(std::shared_ptr<AccessTokenSource> /*tokens*/) { return false; }

    // Connects and takes the greeting; true when it is positive.
    virtual bool Connect(const std::string& host, unsigned short port) = 0;
    // Logs in and opens the mailbox; true when Count() is known. A failure leaves
    // Count() as it was.
    virtual bool Login(const std::string& user, const std::string& pass) = 0;
    // The number of messages found by Login (0 before it).
    virtual int Count() const = 0;
    // Every message's unique id, by number, and what was wrong with the server's
    // listing. False when the server refuses (Refused: the mailbox is then told by its
    // count) or the listing does not arrive whole.
    virtual bool ListUniqueIds(UidListing& listing) = 0;
    // The size of message n in bytes, as the server gives it; 0 on any failure.
    virtual int GetSize(int n) = 0;

    // When the room is full and grow is given, grow is asked for more: it returns the
    // buffer (moved if need be, its first `filled` bytes kept) with room enlarged, or
    // nullptr when there is no more, which fails the retrieval as out of room.
    using RoomGrower = std::function<char*(std::size_t filled, std::size_t& room)>;
    // Message n's text at buffer, as the server sends it in transmission form (its CR LF
    // lines, a leading dot doubled), NUL-terminated, never writing more than room bytes;
    // *length, when given, gets the text's length. A success leaves GetError() as it
    // was; after a failure the buffer holds what arrived.
    virtual bool Retrieve(int n, char* buffer, std::size_t room, std::size_t* length = nullptr,
                          const RoomGrower& grow = nullptr) = 0;
    // Message n's header (up to and with its empty line), dot-stuffing undone; at most
    // HEADER_MAX_BYTES.
    virtual bool Header(int n, std::string& header) = 0;

    // True once Login has sent the password over a connection that is not encrypted to
    // a peer that is not this machine's loopback (or that the connection cannot name).
    virtual bool PasswordWentInPlain() const = 0;
    // The mailbox inside the account that the session opens (an IMAP folder); empty where
    // an account has one (POP3).
    virtual std::string Folder() const { return {}; }

    // Closes the connection at once, without a logout; safe to call twice.
    virtual void Close() = 0;
    // False once the connection is gone: closed here, after a failure, or by the server.
    virtual bool IsConnected() const = 0;

    virtual std::string GetError() const = 0;
    virtual FailureKind GetFailureKind() const = 0;
};
