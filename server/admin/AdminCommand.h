// One tolvane-admin command and the registry every group of commands adds itself to.
#pragma once

#include "server/admin/Namespace.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tolvane::server::admin
{

class AdminContext;

// What a command ends with: the program's exit status.
enum class AdminStatus { Done = 0, Refused = 1, BadUse = 2 };

struct AdminCommand {
    QString name;
    QString synopsis; // the arguments after the name, as --help shows them
    QString summary;  // one line
    // Runs with the arguments after the name; says what went wrong on the context's error output.
    std::function<AdminStatus(AdminContext&, const QStringList&)> run;
};

class AdminCommands
{
public:
    static void Add(AdminCommand command);
    // In name order.
    static std::vector<const AdminCommand*> All();
    static const AdminCommand* Find(const QString& name);
};

// `const AdminRegistration <File>Registered{{...}, {...}};` at namespace scope of a command file,
// named after the file: a unity build compiles several command files as one.
struct AdminRegistration {
    AdminRegistration(std::initializer_list<AdminCommand> commands);
};

} // namespace tolvane::server::admin
