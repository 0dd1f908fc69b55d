// The rules of a name a player chooses: a table of names, each with the refusal it gets.
#include "server/session/AccountName.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tolvane::server::session;
using Verdict = AccountName::Verdict;

// Each name goes through Check with a taken predicate built from two existing folded names. Why
// must then give an empty text for Accepted and only for Accepted.
TEST(AccountName, EachRuleRefusesWithItsOwnReason)
{
    // Existing accounts, as the database would be asked by their folded names.
    const QStringList existing{AccountName::Folded(QStringLiteral("Anna")),
                               AccountName::Folded(QStringLiteral("小明"))};
    // The predicate only sees folded names, so 'anna', 'ANNA' and full-width 'Ａｎｎａ' can come out
    // Taken against 'Anna' only because Check folds before asking.
    const auto taken = [&](const QString& folded) { return existing.contains(folded); };
    // The length limit counts GBK bytes: 16 letters or 8 Chinese characters pass, 17 or 9 do not,
    // and characters GBK cannot encode, such as emoji or Hangul, give NotGbk.
    const struct {
        QString name;
        Verdict verdict;
    } cases[] = {
        {QStringLiteral("kim"), Verdict::Accepted},
        {QStringLiteral("张三丰"), Verdict::Accepted},
        {QStringLiteral("abcdefghijklmnop"), Verdict::Accepted}, // 16 bytes
        {QStringLiteral("一二三四五六七八"), Verdict::Accepted}, // 16 bytes in GBK
        {QStringLiteral("a-b_c.d"), Verdict::Accepted},
        {QString(), Verdict::Length},
        {QStringLiteral("abcdefghijklmnopq"), Verdict::Length},
        {QStringLiteral("一二三四五六七八九"), Verdict::Length},
        {QStringLiteral("emoji😀"), Verdict::NotGbk},
        {QStringLiteral("한국"), Verdict::NotGbk},
        {QStringLiteral("tab\there"), Verdict::Control},
        {QStringLiteral("line\nbreak"), Verdict::Control},
        {QStringLiteral("bidi\u202Emark"), Verdict::Control},
        {QStringLiteral("zero\u200Bwidth"), Verdict::Control},
        {QStringLiteral("a$b"), Verdict::Separator},
        {QStringLiteral("a:b"), Verdict::Separator},
        {QStringLiteral("a b"), Verdict::Separator},
        {QStringLiteral("宽\u3000空格"), Verdict::Separator},
        {QStringLiteral("--tls=system"), Verdict::LeadingDash}, // the client's option
        {QStringLiteral("-kim"), Verdict::LeadingDash},
        {QStringLiteral("robot123"), Verdict::Reserved},
        {QStringLiteral("ROBOT"), Verdict::Reserved},
        {QStringLiteral("Admin"), Verdict::Reserved},
        {QStringLiteral("管理员"), Verdict::Reserved},
        {QStringLiteral("anna"), Verdict::Taken},
        {QStringLiteral("ANNA"), Verdict::Taken},
        {QStringLiteral("Ａｎｎａ"), Verdict::Taken}, // full width
        {QStringLiteral("小明"), Verdict::Taken},
    };
    for (const auto& c : cases) {
        // Check returns a single verdict per name, and each row expects the reason listed for it.
        const Verdict v = AccountName::Check(c.name, taken);
        EXPECT_EQ(v, c.verdict) << c.name.toStdString();
        // Every refusal verdict must carry a message to show, and acceptance none.
        EXPECT_EQ(AccountName::Why(v).isEmpty(), v == Verdict::Accepted) << c.name.toStdString();
    }
}
