// One run of the build's tolvane-admin: its status and what it printed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct AdminResult {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

QString AdminProgram();
AdminResult RunAdmin(const QStringList& arguments, const QByteArray& input = {});
