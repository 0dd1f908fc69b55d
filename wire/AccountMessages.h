// The hall's account requests: a player signs up, changes a credential or deletes the account,
// each on a connection of its own that closes after the answer. The player's packets stay as
// they are.
#pragma once

#include "wire/Commands.h"
#include "wire/Packet.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace wire
{

// AccountRequest (33, up): 4 the kind; 16..31 the account (GBK bytes); 32..143 the credential
// (for a sign-up the chosen one, else the current one); 144..255 the new credential (a change)
// or the invite code (a sign-up). Credentials are single-byte, as in Login, and shorter here so
// that two fit.
inline constexpr std::size_t AccountRequestKindOffset = 4;
inline constexpr std::size_t AccountRequestSecondOffset = 144;
inline constexpr std::size_t AccountCredentialWidth = 112;
enum class AccountRequestKind : std::uint8_t { SignUp = 1, ChangeCredential = 2, Delete = 3 };
struct AccountRequest {
    AccountRequestKind kind = AccountRequestKind::SignUp;
    QByteArray account;
    QByteArray credential;
    QByteArray second; // the new credential, or the invite code
    bool operator==(const AccountRequest&) const = default;
};
// Nothing when a field does not fit or the kind is unknown. The decoder keeps any kind: the
// server answers an unknown one.
std::optional<Packet> EncodeAccountRequest(const AccountRequest& m);
std::optional<AccountRequest> DecodeAccountRequest(const Packet& p);

// AccountAnswer (34, down): 4 the outcome (0 done, else AccountRefusal), 16..215 why, in words
// for the player (double-byte). Then the server closes the connection.
enum class AccountOutcome : std::uint8_t {
    Done = 0,
    Closed = 1,        // the server takes no such requests (sign-up closed)
    NeedsTls = 2,      // only over an encrypted connection
    BadName = 3,       // the name breaks a rule (the text says which)
    Refused = 4,       // wrong name or credential
    TooMany = 5,       // too many sign-ups from here or overall; later
    BadInvite = 6,     // invite code missing, unknown or used
    BadCredential = 7, // a credential no client could send, or too short
    Failed = 8,        // the server could not store it now
};
struct AccountAnswer {
    AccountOutcome outcome = AccountOutcome::Done;
    QString text;
    bool operator==(const AccountAnswer&) const = default;
};
Packet EncodeAccountAnswer(const AccountAnswer& m);
std::optional<AccountAnswer> DecodeAccountAnswer(const Packet& p);

} // namespace wire
