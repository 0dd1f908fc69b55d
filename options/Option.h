// One row of an option table: its description and how it fills a record T.
#pragma once

#include "options/Namespace.h"
#include "options/OptionSpec.h"

#include <functional>
#include <utility>

namespace tolvane::options
{

template <class T> struct Option {
    OptionSpec spec;
    // Stores the value as given on the command line ("true" or "false" for a flag); false when
    // the value is not what spec.needs says, leaving the record as it was.
    std::function<bool(T&, const QString&)> set;
    // Takes this option's value from another record (a reload); empty for a row that fills more
    // than one member, which therefore cannot be reloadable.
    std::function<void(T&, const T&)> copy;

    // The modifiers a table row is written with: Integer(...).reloadable().
    Option&& reloadable() &&
    {
        spec.reloadable = true;
        return std::move(*this);
    }
    Option&& commandLineOnly() &&
    {
        spec.fileAllowed = false;
        return std::move(*this);
    }
    Option&& secret() &&
    {
        spec.secret = true;
        return std::move(*this);
    }
    Option&& defaults(const QString& text) &&
    {
        spec.defaultText = text;
        return std::move(*this);
    }
    Option&& example(const QString& value) &&
    {
        spec.example = value;
        return std::move(*this);
    }
    // Another name it is read under (a second spelling kept for scripts); the help names it in
    // the row's text.
    Option&& alias(const QString& name) &&
    {
        spec.aliases << name;
        return std::move(*this);
    }
};

} // namespace tolvane::options
