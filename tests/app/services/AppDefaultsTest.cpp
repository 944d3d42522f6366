#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/services/AppConfig.h"
#include "app/services/AppDefaults.h"
#include "app/services/Probe.h"

using namespace Qt::StringLiterals;

namespace {

QProcessEnvironment developerEnvironment(const std::optional<QString>& dev, const std::optional<QString>& catalogDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"CORVEL_DEV"_s);
    env.remove(u"CORVEL_CATALOG_DIR"_s);
    if (dev)
        env.insert(u"CORVEL_DEV"_s, *dev);
    if (catalogDir)
        env.insert(u"CORVEL_CATALOG_DIR"_s, *catalogDir);
    return env;
}

QString identifier() {
    return AppConfig::string(u"CFBundleIdentifier");
}

}  // namespace

class AppDefaultsTest : public QObject {
    Q_OBJECT

private slots:
    void developerSuiteIsNamedAfterTheFolderPath() {
        // 64-bit FNV-1a of the UTF-8 path, worked out independently.
        QCOMPARE(AppDefaults::developerSuite(u"/tmp/orvane-catalog"_s), identifier() + u".test-b3df1bad5c7b5eb3"_s);
        QCOMPARE(AppDefaults::developerSuite(u"/"_s), identifier() + u".test-af63a24c860189fe"_s);
    }

    void everySpellingOfOneFolderSharesOneSuite_data() {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("trailing slash") << u"%1/"_s;
        QTest::newRow("dot component") << u"%1/./"_s;
        QTest::newRow("dot in the middle") << u"%1/./sub/.."_s;
        QTest::newRow("doubled separators") << u"%1//"_s;
    }
    void everySpellingOfOneFolderSharesOneSuite() {
        QFETCH(QString, spelling);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        const QString plain = AppDefaults::suiteName(developerEnvironment(u"1"_s, dir.path()));
        QVERIFY(plain.startsWith(identifier() + u".test-"_s));
        QCOMPARE(AppDefaults::suiteName(developerEnvironment(u"1"_s, spelling.arg(dir.path()))), plain);
    }

    void aRelativeFolderIsTakenFromTheCurrentDirectory() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(u"catalog"_s));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString relative = AppDefaults::developerSuite(u"catalog"_s);
        const QString empty = AppDefaults::developerSuite(QString());
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(relative, AppDefaults::developerSuite(dir.path() + u"/catalog"_s));
        QCOMPARE(empty, AppDefaults::developerSuite(dir.path()));
    }

    void differentFoldersGetDifferentSuites() {
        QCOMPARE_NE(AppDefaults::developerSuite(u"/tmp/a"_s), AppDefaults::developerSuite(u"/tmp/b"_s));
        QCOMPARE_NE(AppDefaults::developerSuite(u"/tmp/a"_s), identifier());
    }

    // The hash is written without zero padding: this one has two zero digits
    // at the top.
    void theHashHasNoLeadingZeros() {
        QCOMPARE(AppDefaults::developerSuite(u"/tmp/roll-400"_s), identifier() + u".test-d45fc03d407f96"_s);
    }

    void withoutDeveloperModeTheStandardSuiteIsUsed_data() {
        QTest::addColumn<QString>("dev");  // null: not set
        QTest::newRow("absent") << QString();
        QTest::newRow("empty") << u""_s;
        QTest::newRow("0") << u"0"_s;
    }
    void withoutDeveloperModeTheStandardSuiteIsUsed() {
        QFETCH(QString, dev);
        const auto value = dev.isNull() ? std::nullopt : std::optional<QString>(dev);
        QCOMPARE(AppDefaults::suiteName(developerEnvironment(value, u"/tmp/x"_s)), identifier());
        QCOMPARE(AppDefaults::suiteName(developerEnvironment(u"1"_s, std::nullopt)), identifier());
    }

    // The real store of a fresh process: its file under the configuration
    // folder, the same for "<dir>" and "<dir>/./".
    void theStoreFileOfAProcess() {
        QTemporaryDir config, catalog;
        QVERIFY(config.isValid() && catalog.isValid());
        auto env = developerEnvironment(u"1"_s, catalog.path());
        env.insert(u"XDG_CONFIG_HOME"_s, config.path());
        const ProbeRun plain = runProbe({u"dev"_s, u"-"_s, u"-"_s}, env);
        env.insert(u"CORVEL_CATALOG_DIR"_s, catalog.path() + u"/./"_s);
        const ProbeRun dotted = runProbe({u"dev"_s, u"-"_s, u"-"_s}, env);
        QVERIFY2(plain.ok && dotted.ok, qPrintable(plain.errors + dotted.errors));
        const QString expected =
            config.path() + u"/Orvane/"_s + AppDefaults::developerSuite(catalog.path()) + u".conf"_s;
        QCOMPARE(plain.values.value(u"store"_s), expected);
        QCOMPARE(dotted.values.value(u"store"_s), expected);

        env.remove(u"CORVEL_DEV"_s);
        const ProbeRun standard = runProbe({u"dev"_s, u"-"_s, u"-"_s}, env);
        QVERIFY2(standard.ok, qPrintable(standard.errors));
        QCOMPARE(standard.values.value(u"store"_s), config.path() + u"/Orvane/"_s + identifier() + u".conf"_s);
    }

    // What an INI file gives back after a restart.
    void typedReadsHoldAfterARestart() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(u"suite.conf"_s);
        {
            QSettings before(file, QSettings::IniFormat);
            before.setValue(u"didWelcome"_s, true);
            before.setValue(u"navigator"_s, false);
            before.setValue(u"one"_s, QStringList{u"only"_s});
            before.setValue(u"two"_s, QStringList{u"a"_s, u"b, c"_s});
            before.setValue(u"none"_s, QStringList{});
        }
        const QSettings after(file, QSettings::IniFormat);
        QCOMPARE(AppDefaults::boolValue(after, u"didWelcome"_s, false), true);
        QCOMPARE(AppDefaults::boolValue(after, u"navigator"_s, true), false);
        QCOMPARE(AppDefaults::boolValue(after, u"missing"_s, true), true);
        QCOMPARE(AppDefaults::stringList(after, u"one"_s), QStringList{u"only"_s});
        QCOMPARE(AppDefaults::stringList(after, u"two"_s), (QStringList{u"a"_s, u"b, c"_s}));
        QCOMPARE(AppDefaults::stringList(after, u"none"_s), QStringList{});
        QCOMPARE(AppDefaults::stringList(after, u"missing"_s), QStringList{});
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(AppDefaultsTest)
#include "AppDefaultsTest.moc"
