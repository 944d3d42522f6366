#include "app/services/AppConfig.h"

#include "BundleInfo.h"
#include "app/services/Blanks.h"

namespace {

// Spaces and tabs only: a line break is part of the value.
QString trimBlanks(const QString& text) {
    return Blanks::trimmed(text).toString();
}

}  // namespace

namespace AppConfig {

QVariantMap infoList() {
    QVariantMap info;
    for (const BundleInfoEntry& entry : bundleInfo) {
        const QString value = QString::fromUtf8(entry.value);
        if (!value.isEmpty())
            info.insert(QString::fromUtf8(entry.key), value);
    }
    return info;
}

QString string(QStringView key, const QVariantMap& info) {
    const QVariant value = info.value(key.toString());
    if (value.typeId() != QMetaType::QString)
        return {};
    return trimBlanks(value.toString());
}

std::optional<QUrl> website(const QVariantMap& info) {
    QString value = string(u"QVWebsiteURL", info);
    if (!value.startsWith(u"https://") && !value.startsWith(u"http://"))
        return std::nullopt;
    if (value.endsWith(u'/'))
        value.chop(1);
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> websitePage(const QString& page, const std::optional<QString>& section, const QVariantMap& info) {
    std::optional<QUrl> url = website(info);
    if (!url)
        return std::nullopt;
    QString path = url->path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url->setPath(path + page);
    if (section)
        url->setFragment(*section);
    return url;
}

std::optional<QUrl> manualPage(const std::optional<QString>& page, const std::optional<QString>& section,
                               const std::optional<QUrl>& base) {
    if (!base || !base->isValid())
        return std::nullopt;
    QUrl url = *base;
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    path += u"/manual";
    if (page)
        path += u'/' + *page;
    url.setPath(path);
    url.setFragment(section ? *section : QString());  // a null string removes the fragment
    return url;
}

}  // namespace AppConfig
