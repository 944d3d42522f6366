#include "app/services/AppDefaults.h"

#include <cstdint>

#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>

#include "app/services/AppConfig.h"
#include "app/services/Dev.h"

using namespace Qt::StringLiterals;

namespace {

// 64-bit FNV-1a.
std::uint64_t fnv1a64(const QByteArray& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

QString applicationIdentifier() {
    return AppConfig::string(u"CFBundleIdentifier");
}

QString suiteFor(const std::optional<QString>& catalogDir) {
    return catalogDir ? AppDefaults::developerSuite(*catalogDir) : applicationIdentifier();
}

}  // namespace

namespace AppDefaults {

QString developerSuite(const QString& catalogDir) {
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(catalogDir));
    return applicationIdentifier() + u".test-"_s + QString::number(fnv1a64(path.toUtf8()), 16);
}

QString suiteName(const QProcessEnvironment& env) {
    return suiteFor(Dev::catalogDirIn(env));
}

QString suiteFile(const QString& suite, const QString& configDir) {
    return configDir + u"/Orvane/"_s + suite + u".conf"_s;
}

QString storeFile() {
    static const QString file = [] {
        QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (config.isEmpty())
            config = QDir::homePath() + u"/.config"_s;
        return suiteFile(suiteFor(Dev::catalogDir()), config);
    }();
    return file;
}

QSettings& store() {
    static QSettings settings(storeFile(), QSettings::IniFormat);
    return settings;
}

bool boolValue(const QSettings& settings, const QString& key, bool fallback) {
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.compare(u"true", Qt::CaseInsensitive) == 0 || text == u"1")
        return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0 || text == u"0")
        return false;
    return fallback;
}

QStringList stringList(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QString)
        return {value.toString()};
    return value.toStringList();
}

}  // namespace AppDefaults
