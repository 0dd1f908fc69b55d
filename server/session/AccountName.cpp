/*
 * Judges a name a player asks for with a fixed order of checks, and the first failure is the
 * verdict. Characters are checked first, then the GBK encoding and byte length, then the folded
 * form against reserved names and existing accounts. Both the reserved list and the taken callback
 * see the folded form, so names that differ only in case or width collide.
 */
#include "server/session/AccountName.h"

#include "server/session/Namespace.h"
#include "wire/Text.h"

#include <QRegularExpression>

namespace tolvane::server::session
{

namespace
{

// Names players would take for the house's or a bot's: bots are "robot" and digits.
bool IsReserved(const QString& folded)
{
    // Matches "robot" alone or followed only by digits, such as "robot12", on the folded name.
    static const QRegularExpression bot(QStringLiteral("^robot[0-9]*$"));
    static const QStringList house{QStringLiteral("admin"),  QStringLiteral("administrator"),
                                   QStringLiteral("system"), QStringLiteral("server"),
                                   QStringLiteral("root"),   QStringLiteral("guest"),
                                   QStringLiteral("系统"),   QStringLiteral("管理员")};
    return bot.match(folded).hasMatch() || house.contains(folded);
}

} // namespace

QByteArray AccountName::Bytes(const QString& name)
{
    return wire::EncodeAnsi(name);
}

QString AccountName::Folded(const QString& name)
{
    return name.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

AccountName::Verdict AccountName::Check(const QString& name,
                                        const std::function<bool(const QString&)>& taken)
{
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return Verdict::Control;
    }
    if (name.contains(u'$') || name.contains(u':') || name.contains(u' ') ||
        name.contains(QChar(0x3000)))
        return Verdict::Separator;
    const QByteArray bytes = Bytes(name);
    // A character GBK cannot encode does not survive the round trip, so the decoded text differs
    // from name.
    if (wire::DecodeAnsi(bytes) != name || name.contains(QChar::ReplacementCharacter))
        return Verdict::NotGbk;
    // Length counts GBK bytes, two per Chinese character: eight such characters make 16 bytes and
    // pass, nine make 18 and fail.
    if (bytes.isEmpty() || bytes.size() > MaxBytes)
        return Verdict::Length;
    if (name.startsWith(u'-'))
        return Verdict::LeadingDash;
    const QString folded = Folded(name);
    if (IsReserved(folded))
        return Verdict::Reserved;
    // An empty taken function skips the lookup.
    if (taken && taken(folded))
        return Verdict::Taken;
    return Verdict::Accepted;
}

QString AccountName::Why(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Accepted:
        return {};
    case Verdict::Length:
        return QStringLiteral("用户名须为1到16个字节（一个汉字算两个字节）");
    case Verdict::NotGbk:
        return QStringLiteral("用户名含有游戏无法显示的字符");
    case Verdict::Control:
        return QStringLiteral("用户名不能含有控制字符");
    case Verdict::Separator:
        return QStringLiteral("用户名不能含有空格、$ 或 :");
    case Verdict::LeadingDash:
        return QStringLiteral("用户名不能以 - 开头");
    case Verdict::Reserved:
        return QStringLiteral("此用户名为系统或机器人保留");
    case Verdict::Taken:
        return QStringLiteral("此用户名已被使用（不区分大小写和全角半角）");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

} // namespace tolvane::server::session
