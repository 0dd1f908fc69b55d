// An option table whose rows fill a record T: the one place a program's options are declared.
// Parsing, the config file, --help, the man page and a reload all read it.
#pragma once

#include "options/Namespace.h"
#include "options/Option.h"
#include "options/OptionTable.h"

#include <optional>
#include <utility>
#include <vector>

namespace tolvane::options
{

template <class T> class TypedTable : public OptionTable
{
public:
    TypedTable(Program program, std::vector<Option<T>> rows)
        : OptionTable(std::move(program), SpecsOf(rows)), rows_(std::move(rows))
    {
        for ([[maybe_unused]] const Option<T>& row : rows_)
            Q_ASSERT_X(!row.spec.reloadable || row.copy, "TypedTable",
                       "a reloadable option must fill one member");
    }

    const std::vector<Option<T>>& rows() const { return rows_; }

    // Parses a command line (arguments[0] is the program) onto start. On --help, --version or
    // --help-man returns nothing and sets text; on a fault returns nothing and sets error.
    // given, if asked for, gets the long names of the options given.
    std::optional<T> parse(const QStringList& arguments, QString* error, QString* text,
                           T start = T{}, QStringList* given = nullptr) const
    {
        error->clear();
        text->clear();
        const Scan s = scan(arguments);
        *error = s.error;
        *text = s.text;
        if (!error->isEmpty() || !text->isEmpty())
            return std::nullopt;
        for (const auto& [row, value] : s.given) {
            if (!rows_[row].set(start, value)) {
                *error = check(row, value);
                return std::nullopt;
            }
            if (given)
                *given << rows_[row].spec.name;
        }
        return start;
    }

    // The options a reload may change taken from fresh; the others stay as they run.
    void takeReloadable(T& running, const T& fresh) const
    {
        for (const Option<T>& row : rows_) {
            if (row.spec.reloadable)
                row.copy(running, fresh);
        }
    }

protected:
    bool accepts(std::size_t row, const QString& value) const override
    {
        T scratch{};
        return rows_[row].set(scratch, value);
    }

private:
    static std::vector<OptionSpec> SpecsOf(const std::vector<Option<T>>& rows)
    {
        std::vector<OptionSpec> specs;
        for (const Option<T>& row : rows)
            specs.push_back(row.spec);
        return specs;
    }

    std::vector<Option<T>> rows_;
};

} // namespace tolvane::options
