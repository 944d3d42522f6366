/*
 * Applies the developer variables' rules in helpers that take the mode and the environment as
 * arguments. The public functions pass them either a given environment or the process's own, so
 * both follow the same rules.
 */
#include "app/services/Dev.h"

#include <limits>

#include <QProcessEnvironment>

namespace {

std::optional<QString> catalogDirWhen(bool developer, const QProcessEnvironment& env) {
    const QString name = QStringLiteral("CORVEL_CATALOG_DIR");
    // Tests for presence, not for content, so an empty value gets through.
    if (!developer || !env.contains(name))
        return std::nullopt;
    return env.value(name);
}

std::optional<QString> realHomeWhen(bool developer, const QProcessEnvironment& env) {
    // An unset variable reads as empty here, so both cases end as absent.
    const QString value = env.value(QStringLiteral("CORVEL_REAL_HOME"));
    if (!developer || value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> decodeBudgetWhen(bool developer, const QProcessEnvironment& env) {
    if (!developer)
        return std::nullopt;
    bool ok = false;
    // Text that is not a whole number, such as "2 GB" or an empty value, leaves `ok` false.
    const qulonglong megabytes = env.value(QStringLiteral("CORVEL_DECODE_BUDGET_MB")).toULongLong(&ok);
    constexpr qulonglong megabyte = 1'000'000;
    // The division keeps the product below within 64 bits: 18446744073709 is the largest accepted
    // count, and 512 gives 512000000 bytes.
    if (!ok || megabytes == 0 || megabytes > std::numeric_limits<std::uint64_t>::max() / megabyte)
        return std::nullopt;
    return std::uint64_t{megabytes} * megabyte;
}

}  // namespace

namespace Dev {

bool enabledIn(const QProcessEnvironment& env) {
    const QString name = QStringLiteral("CORVEL_DEV");
    // Compared exactly: " 1", "01" and "true" are all off.
    return env.contains(name) && env.value(name) == u"1";
}

std::optional<QString> catalogDirIn(const QProcessEnvironment& env) {
    return catalogDirWhen(enabledIn(env), env);
}

std::optional<QString> realHomeIn(const QProcessEnvironment& env) {
    return realHomeWhen(enabledIn(env), env);
}

std::optional<std::uint64_t> decodeBudgetIn(const QProcessEnvironment& env) {
    return decodeBudgetWhen(enabledIn(env), env);
}

bool enabled() {
    // Changing the variable later in the process has no effect on this result.
    static const bool on = enabledIn(QProcessEnvironment::systemEnvironment());
    return on;
}

std::optional<QString> catalogDir() {
    return catalogDirWhen(enabled(), QProcessEnvironment::systemEnvironment());
}

std::optional<QString> realHome() {
    return realHomeWhen(enabled(), QProcessEnvironment::systemEnvironment());
}

}  // namespace Dev

std::optional<std::uint64_t> Dev::decodeBudget() {
    return decodeBudgetWhen(enabled(), QProcessEnvironment::systemEnvironment());
}
