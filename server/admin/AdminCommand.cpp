/*
 * Keeps every admin command in one name-keyed map. The map lives in a function-local static, so it
 * exists whenever a registration's constructor first adds to it. All() lists the commands in name
 * order, and Find() looks one up by name.
 */
#include "server/admin/AdminCommand.h"

#include "server/admin/Namespace.h"

#include <algorithm>
#include <map>

namespace tolvane::server::admin
{

namespace
{

// Filled by the registrations' constructors before main runs, whatever their files' order.
std::map<QString, AdminCommand>& Registry()
{
    static std::map<QString, AdminCommand> commands;
    return commands;
}

} // namespace

void AdminCommands::Add(AdminCommand command)
{
    const QString name = command.name;
    // A later registration under the same name replaces the earlier one.
    Registry().insert_or_assign(name, std::move(command));
}

std::vector<const AdminCommand*> AdminCommands::All()
{
    std::vector<const AdminCommand*> out;
    // The pointers stay valid while commands are added later, because std::map never moves its
    // nodes.
    for (const auto& [name, command] : Registry())
        out.push_back(&command);
    return out;
}

const AdminCommand* AdminCommands::Find(const QString& name)
{
    const auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

AdminRegistration::AdminRegistration(std::initializer_list<AdminCommand> commands)
{
    for (const AdminCommand& c : commands)
        AdminCommands::Add(c);
}

} // namespace tolvane::server::admin
