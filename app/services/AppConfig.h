// The application's information list and the website links built from it.
//
// The information list is a key table fixed at build time (CMake cache
// variables, see app/CMakeLists.txt). The website is configuration, never a
// built-in address: without a usable `QVWebsiteURL` every link here is
// absent, and callers leave out the menu items and "Learn more" links that
// would use one.
#pragma once

#include <optional>

#include <QString>
#include <QStringView>
#include <QUrl>
#include <QVariantMap>

namespace AppConfig {

// The information list this build carries. Keys without a value are left out.
QVariantMap infoList();

// The value under a key with spaces and tabs trimmed from both ends; empty
// when the key is missing or its value is not a string.
QString string(QStringView key, const QVariantMap& info = infoList());

// The website from `QVWebsiteURL`: only an exact "https://" or "http://"
// prefix counts, and one trailing "/" is dropped.
std::optional<QUrl> website(const QVariantMap& info = infoList());

// The website with `page` appended after one "/", and `section` as the
// fragment when given.
std::optional<QUrl> websitePage(const QString& page, const std::optional<QString>& section = std::nullopt,
                                const QVariantMap& info = infoList());

// `base` + "/manual" (+ "/" + page) with `section` as the fragment; one
// trailing "/" of the base's path is dropped first. Callers pass `website()`.
std::optional<QUrl> manualPage(const std::optional<QString>& page, const std::optional<QString>& section,
                               const std::optional<QUrl>& base);

}  // namespace AppConfig
