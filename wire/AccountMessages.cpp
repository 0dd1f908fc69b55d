/*
 * Turns the hall's account request and answer records into packets and back. The request encoder
 * refuses an unknown kind or a text wider than its slot. Both decoders check only the command
 * code, and the request decoder reads every field back at its full width, so a decoded request may
 * hold any kind.
 */
#include "wire/AccountMessages.h"

#include "wire/ClientMessages.h"
#include "wire/RawText.h"
#include "wire/Text.h"

namespace wire
{

namespace
{
// The answer's text slot, the 200 bytes from 16 to 215.
constexpr std::size_t AnswerTextWidth = 200;

std::span<const std::uint8_t> AsBytes(const QByteArray& b)
{
    // A view over the array's bytes, valid only while that array lives.
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}
} // namespace

std::optional<Packet> EncodeAccountRequest(const AccountRequest& m)
{
    const auto k = std::uint8_t(m.kind);
    // The kind must be 1 to 3. Each text must fit its slot so that it never reaches the next one:
    // a 113-byte credential fails, because 32..143 holds 112 bytes.
    if (k < 1 || k > 3 || m.account.size() > qsizetype(AccountWidth) ||
        m.credential.size() > qsizetype(AccountCredentialWidth) ||
        m.second.size() > qsizetype(AccountCredentialWidth))
        return std::nullopt;
    Packet p;
    p.SetCommandCode(CmdAccountRequest);
    p.SetU8(AccountRequestKindOffset, k);
    p.WriteBytes(AccountOffset, AsBytes(m.account));
    p.WriteBytes(CredentialOffset, AsBytes(m.credential));
    p.WriteBytes(AccountRequestSecondOffset, AsBytes(m.second));
    return p;
}

std::optional<AccountRequest> DecodeAccountRequest(const Packet& p)
{
    if (p.CommandCode() != CmdAccountRequest)
        return std::nullopt;
    AccountRequest m;
    m.kind = AccountRequestKind(p.U8(AccountRequestKindOffset));
    m.account = RawText(p, AccountOffset, AccountWidth);
    m.credential = RawText(p, CredentialOffset, AccountCredentialWidth);
    m.second = RawText(p, AccountRequestSecondOffset, AccountCredentialWidth);
    return m;
}

Packet EncodeAccountAnswer(const AccountAnswer& m)
{
    Packet p;
    p.SetCommandCode(CmdAccountAnswer);
    // The outcome is written as a raw byte, so any AccountOutcome value passes unchecked.
    p.SetU8(4, std::uint8_t(m.outcome));
    WriteDoubleByteText(p, TextOffset, AnswerTextWidth, m.text);
    return p;
}

std::optional<AccountAnswer> DecodeAccountAnswer(const Packet& p)
{
    if (p.CommandCode() != CmdAccountAnswer)
        return std::nullopt;
    return AccountAnswer{AccountOutcome(p.U8(4)),
                         DecodeDoubleByteText(p.Field(TextOffset, AnswerTextWidth))};
}

} // namespace wire
