// The ways a table row is written: one function per kind of option, each filling one member of
// the record (or, for Custom, the record itself).
#pragma once

#include "options/Namespace.h"
#include "options/Option.h"

#include <QtGlobal>
#include <limits>
#include <type_traits>
#include <utility>

namespace tolvane::options
{

namespace detail
{

template <class T, class M> Option<T> Member(M T::*member, OptionSpec spec)
{
    Option<T> o;
    o.spec = std::move(spec);
    o.copy = [member](T& to, const T& from) { to.*member = from.*member; };
    return o;
}

} // namespace detail

// A switch: given, the member is true (a config file may say false).
template <class T> Option<T> Flag(const QString& name, bool T::*member, const QString& help)
{
    Option<T> o = detail::Member(member, {name, {}, help, Kind::Flag});
    o.spec.needs = QStringLiteral("true or false");
    o.spec.example = QStringLiteral("true");
    o.set = [member](T& t, const QString& value) {
        t.*member = value == QLatin1String("true");
        return true;
    };
    return o;
}

// A whole number from low to high into an integer member; the default shown is the member's in
// a fresh record, the example the end of the range farther from it.
template <class T, class M>
Option<T> Integer(const QString& name, const QString& valueName, M T::*member, qint64 low,
                  qint64 high, const QString& help)
{
    Option<T> o = detail::Member(member, {name, valueName, help, Kind::Integer});
    o.spec.needs = QStringLiteral("a whole number from %1 to %2").arg(low).arg(high);
    o.spec.range = QStringLiteral("%1..%2").arg(low).arg(high);
    const qint64 fresh = qint64(T{}.*member);
    o.spec.defaultText = QString::number(fresh);
    o.spec.example = QString::number(fresh == high ? low : high);
    o.set = [member, low, high](T& t, const QString& value) {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (!ok || v < low || v > high)
            return false;
        t.*member = static_cast<M>(v);
        return true;
    };
    return o;
}

// Any whole number that fits 64 bits unsigned, into a quint64 or an optional one.
template <class T, class M>
Option<T> Unsigned(const QString& name, const QString& valueName, M T::*member, const QString& help)
{
    Option<T> o = detail::Member(member, {name, valueName, help, Kind::Integer});
    o.spec.needs = QStringLiteral("a whole number");
    if constexpr (std::is_arithmetic_v<M>)
        o.spec.defaultText = QString::number(T{}.*member);
    o.spec.example = QString::number(std::numeric_limits<quint64>::max());
    o.set = [member](T& t, const QString& value) {
        bool ok = false;
        const qulonglong v = value.toULongLong(&ok);
        if (ok)
            t.*member = v;
        return ok;
    };
    return o;
}

// Text into a QString member; with a check, only what it accepts (needs says what that is).
template <class T>
Option<T> Text(const QString& name, const QString& valueName, QString T::*member,
               const QString& help, const QString& needs = {},
               std::function<bool(const QString&)> check = {})
{
    Option<T> o = detail::Member(member, {name, valueName, help, Kind::Text, needs});
    o.spec.defaultText = T{}.*member;
    o.spec.example = QStringLiteral("example");
    o.set = [member, check](T& t, const QString& value) {
        if (check && !check(value))
            return false;
        t.*member = value;
        return true;
    };
    return o;
}

// One member of any type, parsed by the row's own function (false: not what needs says). Give
// the default and an example with the modifiers.
template <class T, class M, class Parse>
Option<T> Field(const QString& name, const QString& valueName, M T::*member, Kind kind,
                const QString& needs, const QString& help, Parse parse)
{
    Option<T> o = detail::Member(member, {name, valueName, help, kind, needs});
    o.set = [member, parse](T& t, const QString& value) -> bool {
        M changed = t.*member;
        if (!parse(changed, value))
            return false;
        t.*member = std::move(changed);
        return true;
    };
    return o;
}

// A value that fills several members at once (ADDRESS:PORT into an address and a port). It
// cannot be reloadable: there is no one member to take over.
template <class T, class Parse>
Option<T> Custom(const QString& name, const QString& valueName, Kind kind, const QString& needs,
                 const QString& help, Parse parse)
{
    Option<T> o;
    o.spec = {name, valueName, help, kind, needs};
    o.set = [parse](T& t, const QString& value) -> bool {
        T changed = t;
        if (!parse(changed, value))
            return false;
        t = std::move(changed);
        return true;
    };
    return o;
}

} // namespace tolvane::options
