/*
 * Writes an accessibility tree as text by walking the interface of the root object depth first,
 * one line per node, with two spaces of indent per level. A node that is invalid or invisible
 * stops the walk, so nothing under it is written.
 */
#include "platform/AccessibleTree.h"

#include <QAccessible>
#include <QMetaEnum>

namespace
{

QString RoleName(QAccessible::Role role)
{
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    const char* key = roles.valueToKey(role);
    // Roles print by their enum key, such as "PushButton", and a role value with no key prints as
    // a number.
    return key ? QString::fromLatin1(key) : QString::number(int(role));
}

void Walk(QAccessibleInterface* node, int depth, QString& out)
{
    if (node == nullptr || !node->isValid())
        return;
    const QAccessible::State state = node->state();
    if (state.invisible)
        return;
    QString line = QString(depth * 2, QLatin1Char(' ')) + RoleName(node->role()) +
                   QStringLiteral(" \"") + node->text(QAccessible::Name) + QLatin1Char('"');
    const QString value = node->text(QAccessible::Value);
    if (!value.isEmpty())
        line += QStringLiteral(" = ") + value;
    QStringList marks;
    if (state.focused)
        marks << QStringLiteral("focused");
    if (state.checked)
        marks << QStringLiteral("checked");
    if (state.selected)
        marks << QStringLiteral("selected");
    // Qt's disabled state is printed as "unavailable".
    if (state.disabled)
        marks << QStringLiteral("unavailable");
    if (!marks.isEmpty())
        line += QStringLiteral(" [") + marks.join(QStringLiteral(", ")) + QLatin1Char(']');
    out += line + QLatin1Char('\n');
    // Children go in index order, one level deeper.
    for (int i = 0; i < node->childCount(); ++i)
        Walk(node->child(i), depth + 1, out);
}

} // namespace

namespace platform
{

QString AccessibleTree(QObject* root)
{
    QString out;
    // When no interface is found, the text is empty.
    Walk(QAccessible::queryAccessibleInterface(root), 0, out);
    return out;
}

} // namespace platform
