/*
 * Turns the form's fields into an account request through a fixed order of checks, stopping at the
 * first refusal with its text. The constructor builds only the rows the kind needs and leaves the
 * other pointers null. Ok goes to submit, which gathers the fields, reads a missing row as empty,
 * and closes the dialog only when Request gives a request.
 */
#include "hall/AccountDialog.h"

#include "wire/ClientMessages.h"
#include "wire/Text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tolvane::hall
{

std::optional<wire::AccountRequest> AccountDialog::Request(wire::AccountRequestKind kind,
                                                           const Fields& f, QString* why)
{
    using Kind = wire::AccountRequestKind;
    wire::AccountRequest r;
    r.kind = kind;
    r.account = wire::EncodeAnsi(f.name.trimmed());
    // The name is encoded and decoded back; if the round trip does not give the trimmed text, some
    // character has no encoding, and an empty result means the trimmed name was empty.
    if (r.account.isEmpty() || wire::DecodeAnsi(r.account) != f.name.trimmed()) {
        *why = r.account.isEmpty() ? QStringLiteral("请填写用户名。")
                                   : QStringLiteral("用户名含有无法使用的字符。");
        return std::nullopt;
    }
    // Measured on the encoded bytes, not on the characters typed.
    if (r.account.size() > qsizetype(wire::AccountWidth)) {
        *why = QStringLiteral("用户名最长16个字节（8个汉字）。");
        return std::nullopt;
    }
    // chosen is what the repeat must match: the new credential when changing, the one typed first
    // when signing up; deletion checks no repeat.
    const QString& chosen = kind == Kind::ChangeCredential ? f.fresh : f.credential;
    if (f.credential.isEmpty() || (kind == Kind::ChangeCredential && f.fresh.isEmpty())) {
        *why = QStringLiteral("请填写密码。");
        return std::nullopt;
    }
    if (kind != Kind::Delete && chosen != f.repeated) {
        *why = kind == Kind::SignUp ? QStringLiteral("两次输入的密码不一致。")
                                    : QStringLiteral("两次输入的新密码不一致。");
        return std::nullopt;
    }
    if (kind == Kind::Delete && !f.confirmed) {
        *why = QStringLiteral("请勾选“确认删除”：账号删除后无法恢复。");
        return std::nullopt;
    }
    // The second value is worked out for every kind, the new credential when changing and the
    // trimmed invite otherwise, but a deletion stores only the credential; both must encode as
    // single-byte text and fit the credential width.
    const std::optional<QByteArray> credential = wire::EncodeSingleByteText(f.credential);
    const std::optional<QByteArray> second =
        wire::EncodeSingleByteText(kind == Kind::ChangeCredential ? f.fresh : f.invite.trimmed());
    if (!credential || !second) {
        *why = QStringLiteral("密码只能使用英文字母、数字和符号。");
        return std::nullopt;
    }
    if (credential->size() > qsizetype(wire::AccountCredentialWidth) ||
        second->size() > qsizetype(wire::AccountCredentialWidth)) {
        *why = QStringLiteral("密码太长。");
        return std::nullopt;
    }
    r.credential = *credential;
    if (kind != Kind::Delete)
        r.second = *second;
    return r;
}

AccountDialog::AccountDialog(wire::AccountRequestKind kind, const QString& account, QWidget* parent)
    : QDialog(parent), kind_(kind)
{
    using Kind = wire::AccountRequestKind;
    setWindowTitle(kind == Kind::SignUp             ? QStringLiteral("注册")
                   : kind == Kind::ChangeCredential ? QStringLiteral("修改密码")
                                                    : QStringLiteral("删除账号"));
    auto secret = [](const QString& objectName) {
        auto* e = new QLineEdit;
        e->setEchoMode(QLineEdit::Password);
        e->setObjectName(objectName);
        return e;
    };
    auto* form = new QFormLayout;
    // A change or deletion starts with the current account filled in; sign-up starts blank.
    name_ = new QLineEdit(kind == Kind::SignUp ? QString() : account);
    name_->setObjectName(QStringLiteral("name"));
    form->addRow(QStringLiteral("用户名"), name_);
    credential_ = secret(QStringLiteral("credential"));
    form->addRow(kind == Kind::SignUp ? QStringLiteral("密码") : QStringLiteral("原密码"),
                 credential_);
    if (kind == Kind::ChangeCredential) {
        fresh_ = secret(QStringLiteral("fresh"));
        form->addRow(QStringLiteral("新密码"), fresh_);
    }
    if (kind != Kind::Delete) {
        repeated_ = secret(QStringLiteral("repeated"));
        form->addRow(QStringLiteral("再次输入"), repeated_);
    }
    if (kind == Kind::SignUp) {
        invite_ = new QLineEdit;
        invite_->setObjectName(QStringLiteral("invite"));
        invite_->setPlaceholderText(QStringLiteral("服务器需要时填写"));
        form->addRow(QStringLiteral("邀请码"), invite_);
    }
    if (kind == Kind::Delete) {
        confirmed_ = new QCheckBox(QStringLiteral("确认删除（无法恢复）"));
        confirmed_->setObjectName(QStringLiteral("confirmed"));
        form->addRow(confirmed_);
    }
    // Plain text, so a refusal is shown as written and never taken as rich text.
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("error"));
    error_->setTextFormat(Qt::PlainText);
    form->addRow(error_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Ok runs submit rather than accept, so a refused form stays open with its reason in the error
    // label.
    connect(buttons, &QDialogButtonBox::accepted, this, &AccountDialog::submit);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setLayout(form);
}

void AccountDialog::submit()
{
    Fields f;
    f.name = name_->text();
    f.credential = credential_->text();
    f.fresh = fresh_ ? fresh_->text() : QString();
    f.repeated = repeated_ ? repeated_->text() : QString();
    f.invite = invite_ ? invite_->text() : QString();
    // Rows this kind lacks have null pointers and read as empty text or unchecked.
    f.confirmed = confirmed_ && confirmed_->isChecked();
    QString why;
    const std::optional<wire::AccountRequest> r = Request(kind_, f, &why);
    if (!r) {
        error_->setText(why);
        return;
    }
    // Stored before accept, so anything reacting to the dialog's acceptance already finds it in
    // request().
    request_ = *r;
    accept();
}

} // namespace tolvane::hall
