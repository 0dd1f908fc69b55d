// The hall's 注册, 修改密码 and 删除账号 forms: a name and a credential typed twice (or the old
// one and a new one twice, or the credential and a confirmation), checked before anything is
// sent, each refusal saying which field.
#pragma once

#include "hall/Namespace.h"
#include "wire/AccountMessages.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace tolvane::hall
{

class AccountDialog : public QDialog
{
    Q_OBJECT
public:
    struct Fields {
        QString name;
        QString credential; // sign-up: the chosen one; else the current one
        QString fresh;      // change: the new one
        QString repeated;   // sign-up: the chosen one again; change: the new one again
        QString invite;
        bool confirmed = false; // deletion: the box that says it cannot be undone
    };
    // The request the fields make, or nothing with why (in Chinese).
    static std::optional<wire::AccountRequest> Request(wire::AccountRequestKind kind,
                                                       const Fields& fields, QString* why);

    AccountDialog(wire::AccountRequestKind kind, const QString& account, QWidget* parent = nullptr);
    // Once accepted: what to send.
    const wire::AccountRequest& request() const { return request_; }

private:
    void submit();

    wire::AccountRequestKind kind_;
    QLineEdit* name_;
    QLineEdit* credential_;
    QLineEdit* fresh_ = nullptr;
    QLineEdit* repeated_ = nullptr;
    QLineEdit* invite_ = nullptr;
    QCheckBox* confirmed_ = nullptr;
    class QLabel* error_;
    wire::AccountRequest request_;
};

} // namespace tolvane::hall
