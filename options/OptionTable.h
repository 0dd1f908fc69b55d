// The part of an option table that does not depend on the record it fills: the command line
// split by option, the config file's lines checked, --help and the man page's options written.
#pragma once

#include "options/Namespace.h"
#include "options/OptionSpec.h"
#include "options/Program.h"

#include <QStringList>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tolvane::options
{

class OptionTable
{
public:
    // A command line split by the table.
    struct Scan {
        // Each option given (its row, its last value; "true" for a flag), in the table's order.
        std::vector<std::pair<std::size_t, QString>> given;
        QString text;  // --help, --version or --help-man: print it and exit 0
        QString error; // an unknown option, a missing value, a stray argument
    };

    // The program's own options; the table adds --help (-h), --version when the program has a
    // version, and the hidden --help-man.
    OptionTable(Program program, std::vector<OptionSpec> specs);
    virtual ~OptionTable();
    OptionTable(const OptionTable&) = delete;
    OptionTable& operator=(const OptionTable&) = delete;

    const Program& program() const { return program_; }
    // Every row: the program's own first (rowCount() of them), then the table's actions.
    const std::vector<OptionSpec>& specs() const { return specs_; }
    std::size_t rowCount() const { return rowCount_; }
    std::optional<std::size_t> find(const QString& name) const;

    // arguments[0] is the program.
    Scan scan(const QStringList& arguments) const;
    // Empty when value is good for the row, else "--NAME needs NEEDS, not 'VALUE'".
    QString check(std::size_t row, const QString& value) const;
    // The long names a reload takes.
    QStringList reloadable() const;

    QString helpText() const;
    // The man page's option list (.TP paragraphs), which --help-man prints.
    QString manOptions() const;

protected:
    virtual bool accepts(std::size_t row, const QString& value) const = 0;

private:
    Program program_;
    std::vector<OptionSpec> specs_;
    std::size_t rowCount_ = 0;
};

} // namespace tolvane::options
