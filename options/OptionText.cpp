/*
 * Turns option rows into the --help listing and the man page's .TP paragraphs, and both skip
 * hidden rows and build each row's text with Describe. In --help the labels sit in a two-space
 * margin and the descriptions start at column 30, wrapped to 80 columns, and wide characters count
 * as two columns. The man text is roff: option names are bold, hyphens become \- and ManEscape
 * makes free text safe to print.
 */
#include "options/OptionText.h"

#include "options/Namespace.h"

#include <QRegularExpression>

namespace tolvane::options
{

namespace
{

// A label of up to 28 columns, counting its two-space margin, keeps at least two spaces before the
// description column.
constexpr int HelpWidth = 80;
constexpr int HelpIndent = 30; // where the descriptions start

// Columns a terminal gives the text: two for a wide (CJK) character.
int Columns(const QString& text)
{
    int n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6);
        n += wide ? 2 : 1;
    }
    return n;
}

// Only one-letter aliases appear, as short options before the long name, and a value placeholder
// follows unless the row is a flag: aliases {"p"}, name "port", valueName "PORT" give "-p, --port
// PORT".
QString Label(const OptionSpec& spec)
{
    QStringList names;
    for (const QString& alias : spec.aliases) {
        if (alias.size() == 1)
            names << QStringLiteral("-") + alias;
    }
    names << QStringLiteral("--") + spec.name;
    QString label = names.join(QStringLiteral(", "));
    if (!spec.isFlag())
        label += u' ' + spec.valueName;
    return label;
}

// text wrapped to the help's width, every line but the first indented to its column.
QString Wrap(const QString& text)
{
    QString out;
    // The caller has already padded the line to the description column, so counting starts there.
    int column = HelpIndent;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const int width = Columns(word);
        // A line only breaks when it already holds a word, so a word too wide for the 50 free
        // columns sits alone and overruns rather than looping: at column 75 a six-column word
        // needs 82 and moves down.
        if (column > HelpIndent && column + 1 + width > HelpWidth) {
            out += u'\n' + QString(HelpIndent, u' ');
            column = HelpIndent;
        } else if (column > HelpIndent) {
            out += u' ';
            ++column;
        }
        out += word;
        column += width;
    }
    return out;
}

QString ManEscape(const QString& text)
{
    QString escaped = text;
    // Backslashes are escaped first, so the \fB, \fR and \- inserted below are not escaped again.
    escaped.replace(u'\\', QStringLiteral("\\e"));
    // Option names in bold, with real minus signs.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z0-9][a-z0-9-]*"));
    QString out;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : option.globalMatch(escaped)) {
        out += escaped.mid(at, m.capturedStart() - at);
        // Each match becomes bold with its hyphens escaped: "--port" turns into \fB\-\-port\fR.
        out += QStringLiteral("\\fB") + m.captured().replace(u'-', QStringLiteral("\\-")) +
               QStringLiteral("\\fR");
        at = m.capturedEnd();
    }
    out += escaped.mid(at);
    // A line starting with '.' or a quote would be read as a roff request, and the zero-width \&
    // keeps it as text.
    if (out.startsWith(u'.') || out.startsWith(u'\''))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

} // namespace

// Notes follow in a fixed order (range, default, reload note): help "Log level.", defaultText
// "info" and a reloadable row with reloadNote "applies on reload" give "Log level. (default info,
// applies on reload)".
QString Describe(const OptionSpec& spec, const Program& program)
{
    QStringList notes;
    if (!spec.range.isEmpty())
        notes << spec.range;
    if (!spec.defaultText.isEmpty())
        notes << QStringLiteral("default ") + spec.defaultText;
    if (spec.reloadable && !program.reloadNote.isEmpty())
        notes << program.reloadNote;
    if (notes.isEmpty())
        return spec.help;
    return spec.help + QStringLiteral(" (") + notes.join(QStringLiteral(", ")) + u')';
}

QString HelpText(const Program& program, const std::vector<OptionSpec>& specs)
{
    QString text = QStringLiteral("Usage: %1 [options]\n").arg(program.name);
    if (!program.description.isEmpty())
        text += program.description + u'\n';
    text += QStringLiteral("\nOptions:\n");
    for (const OptionSpec& spec : specs) {
        if (spec.hidden)
            continue;
        const QString label = QStringLiteral("  ") + Label(spec);
        text += label;
        // "  -p, --port PORT" is 17 columns, so 13 spaces pad it to column 30, and a label over 28
        // columns puts its description on the next line.
        if (Columns(label) + 2 > HelpIndent)
            text += u'\n' + QString(HelpIndent, u' ');
        else
            text += QString(HelpIndent - Columns(label), u' ');
        text += Wrap(Describe(spec, program)) + u'\n';
    }
    if (!program.epilogue.isEmpty())
        text += u'\n' + program.epilogue + u'\n';
    return text;
}

// The names here are written with roff escapes directly, and only the value name and the
// description go through ManEscape.
QString ManOptions(const Program& program, const std::vector<OptionSpec>& specs)
{
    QString text;
    for (const OptionSpec& spec : specs) {
        if (spec.hidden)
            continue;
        QStringList names;
        for (const QString& alias : spec.aliases) {
            if (alias.size() == 1)
                names << QStringLiteral("\\fB\\-%1\\fR").arg(alias);
        }
        names << QStringLiteral("\\fB\\-\\-%1\\fR")
                     .arg(QString(spec.name).replace(u'-', QStringLiteral("\\-")));
        QString label = names.join(QStringLiteral(", "));
        if (!spec.isFlag())
            label += QStringLiteral(" \\fI%1\\fR").arg(ManEscape(spec.valueName));
        // The bold names form the .TP tag line, and the escaped description is the indented
        // paragraph under it.
        text +=
            QStringLiteral(".TP\n") + label + u'\n' + ManEscape(Describe(spec, program)) + u'\n';
    }
    return text;
}

} // namespace tolvane::options
