#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "app/services/AppDefaults.h"
#include "app/services/Dev.h"
#include "app/services/Probe.h"

using namespace Qt::StringLiterals;

namespace {

// The test's own environment without the developer variables.
QProcessEnvironment cleanEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("CORVEL_DEV"));
    env.remove(QStringLiteral("CORVEL_CATALOG_DIR"));
    env.remove(QStringLiteral("CORVEL_REAL_HOME"));
    env.remove(QStringLiteral("CORVEL_DECODE_BUDGET_MB"));
    return env;
}

}  // namespace

class DevTest : public QObject {
    Q_OBJECT

private slots:
    void onlyTheStringOneTurnsDeveloperModeOn_data() {
        QTest::addColumn<QString>("value");  // a null string: not set
        QTest::addColumn<bool>("enabled");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("space before") << QStringLiteral(" 1") << false;
        QTest::newRow("space after") << QStringLiteral("1 ") << false;
        QTest::newRow("leading zero") << QStringLiteral("01") << false;
        QTest::newRow("true") << QStringLiteral("true") << false;
        QTest::newRow("11") << QStringLiteral("11") << false;
    }
    void onlyTheStringOneTurnsDeveloperModeOn() {
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        QProcessEnvironment env = cleanEnvironment();
        if (!value.isNull())
            env.insert(QStringLiteral("CORVEL_DEV"), value);
        env.insert(QStringLiteral("CORVEL_CATALOG_DIR"), QStringLiteral("/tmp/dev-catalog"));
        env.insert(QStringLiteral("CORVEL_REAL_HOME"), QStringLiteral("/tmp/dev-home"));
        QCOMPARE(Dev::enabledIn(env), enabled);
        // The catalogue folder and the stand-in home are only honoured in
        // developer mode.
        QCOMPARE(Dev::catalogDirIn(env), enabled ? std::optional<QString>(u"/tmp/dev-catalog"_s) : std::nullopt);
        QCOMPARE(Dev::realHomeIn(env), enabled ? std::optional<QString>(u"/tmp/dev-home"_s) : std::nullopt);
    }

    // The decode budget a developer's run sets, in whole megabytes, only in
    // developer mode.
    void theDecodeBudgetIsSetInMegabytes_data() {
        QTest::addColumn<QString>("dev");
        QTest::addColumn<QString>("value");  // a null string: not set
        QTest::addColumn<qint64>("budget");  // -1: none
        QTest::newRow("400 MB") << u"1"_s << u"400"_s << qint64{400'000'000};
        QTest::newRow("not developer mode") << u"0"_s << u"400"_s << qint64{-1};
        QTest::newRow("absent") << u"1"_s << QString() << qint64{-1};
        QTest::newRow("zero") << u"1"_s << u"0"_s << qint64{-1};
        QTest::newRow("negative") << u"1"_s << u"-5"_s << qint64{-1};
        QTest::newRow("not a number") << u"1"_s << u"4G"_s << qint64{-1};
        QTest::newRow("too large") << u"1"_s << u"99999999999999999"_s << qint64{-1};
    }
    void theDecodeBudgetIsSetInMegabytes() {
        QFETCH(QString, dev);
        QFETCH(QString, value);
        QProcessEnvironment env = cleanEnvironment();
        env.insert(QStringLiteral("CORVEL_DEV"), dev);
        if (!value.isNull())
            env.insert(QStringLiteral("CORVEL_DECODE_BUDGET_MB"), value);
        QFETCH(qint64, budget);
        const std::optional<std::uint64_t> read = Dev::decodeBudgetIn(env);
        QCOMPARE(read ? static_cast<qint64>(*read) : qint64{-1}, budget);
    }

    // An empty stand-in home is no home: the user database is asked.
    void anEmptyRealHomeIsNotSet() {
        QProcessEnvironment env = cleanEnvironment();
        env.insert(QStringLiteral("CORVEL_DEV"), QStringLiteral("1"));
        QCOMPARE(Dev::realHomeIn(env), std::nullopt);
        env.insert(QStringLiteral("CORVEL_REAL_HOME"), QString());
        QCOMPARE(Dev::realHomeIn(env), std::nullopt);
    }

    void catalogDirIsTakenAsItIs_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty counts as set") << QStringLiteral("");
        QTest::newRow("not normalised") << QStringLiteral("relative/./dir/");
        QTest::newRow("spaces kept") << QStringLiteral(" /tmp/x ");
    }
    void catalogDirIsTakenAsItIs() {
        QFETCH(QString, value);
        QProcessEnvironment env = cleanEnvironment();
        env.insert(QStringLiteral("CORVEL_DEV"), QStringLiteral("1"));
        QCOMPARE(Dev::catalogDirIn(env), std::nullopt);
        env.insert(QStringLiteral("CORVEL_CATALOG_DIR"), value);
        QCOMPARE(Dev::catalogDirIn(env), std::optional<QString>(value));
    }

    // A fresh process: developer mode and the store are fixed at first use,
    // the catalogue folder is read at every call.
    void developerModeIsFixedAtFirstUse() {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        QProcessEnvironment env = cleanEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("CORVEL_DEV"), QStringLiteral("1"));
        env.insert(QStringLiteral("CORVEL_CATALOG_DIR"), QStringLiteral("/tmp/first"));

        const ProbeRun on = runProbe({QStringLiteral("dev"), QStringLiteral("-"), QStringLiteral("/tmp/second")}, env);
        QVERIFY2(on.ok, qPrintable(on.errors));
        QCOMPARE(on.values.value(u"enabled"_s), u"1"_s);
        QCOMPARE(on.values.value(u"catalogDir"_s), u"/tmp/first"_s);
        QCOMPARE(on.values.value(u"enabledLater"_s), u"1"_s);
        QCOMPARE(on.values.value(u"catalogDirLater"_s), u"/tmp/second"_s);
        QCOMPARE(on.values.value(u"store"_s),
                 AppDefaults::suiteFile(AppDefaults::developerSuite(u"/tmp/first"_s), config.path()));
        QCOMPARE(on.values.value(u"storeLater"_s), on.values.value(u"store"_s));

        env.remove(QStringLiteral("CORVEL_DEV"));
        const ProbeRun off = runProbe({QStringLiteral("dev"), QStringLiteral("1"), QStringLiteral("/tmp/second")}, env);
        QVERIFY2(off.ok, qPrintable(off.errors));
        QCOMPARE(off.values.value(u"enabled"_s), u"0"_s);
        QCOMPARE(off.values.value(u"catalogDir"_s), u"(absent)"_s);
        QCOMPARE(off.values.value(u"enabledLater"_s), u"0"_s);
        QCOMPARE(off.values.value(u"catalogDirLater"_s), u"(absent)"_s);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(DevTest)
#include "DevTest.moc"
