/*
 * Renders a listing's rows in one of two forms. plain() measures every column's widest cell and
 * pads to it, and json() turns each row into an object keyed by the column names.
 */
#include "server/admin/AdminTable.h"

#include "server/admin/Namespace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace tolvane::server::admin
{

namespace
{

QString Cell(const QVariant& v)
{
    // Null shows as "-" in plain output only; JSON keeps it as null.
    if (v.isNull())
        return QStringLiteral("-");
    // A line break or tab in a stored text would break the columns.
    QString text = v.toString();
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

} // namespace

QByteArray AdminTable::plain() const
{
    std::vector<qsizetype> widths;
    for (const QString& c : columns_)
        widths.push_back(c.size());
    for (const QVariantList& row : rows_)
        for (qsizetype i = 0; i < row.size() && i < qsizetype(widths.size()); ++i)
            widths[i] = std::max(widths[i], Cell(row[i]).size());
    const auto line = [&](const QStringList& cells) {
        QString out;
        for (qsizetype i = 0; i < cells.size(); ++i)
            out += i + 1 == cells.size() ? cells[i] : cells[i].leftJustified(widths[i] + 2);
        return out.toUtf8() + '\n';
    };
    QByteArray out = line(columns_);
    for (const QVariantList& row : rows_) {
        QStringList cells;
        for (qsizetype i = 0; i < columns_.size(); ++i)
            cells << Cell(row.value(i));
        out += line(cells);
    }
    return out;
}

QByteArray AdminTable::json() const
{
    QJsonArray array;
    for (const QVariantList& row : rows_) {
        QJsonObject o;
        for (qsizetype i = 0; i < columns_.size(); ++i)
            o.insert(columns_[i], QJsonValue::fromVariant(row.value(i)));
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace tolvane::server::admin
