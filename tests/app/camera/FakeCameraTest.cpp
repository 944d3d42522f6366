// The stand-in camera's script is read only in developer mode: outside it a
// CORVEL_FAKE_CAMERA in the environment is ignored and the real camera layer
// looks for cameras.
#include <QTest>

#include "app/camera/FakeCamera.h"

using namespace Qt::StringLiterals;

namespace {

// The environment of a launch; a null text leaves the variable out.
QProcessEnvironment launchWith(const QString& dev, const QString& camera) {
    // Starts empty rather than as a copy of the test process's environment, so variables set on
    // the developer's machine can't change a result.
    QProcessEnvironment env;
    env.insert(u"PATH"_s, u"/usr/bin"_s);
    // Tests for null rather than empty, so a variable set to empty text stays distinct from one
    // left out.
    if (!dev.isNull())
        env.insert(u"CORVEL_DEV"_s, dev);
    if (!camera.isNull())
        env.insert(u"CORVEL_FAKE_CAMERA"_s, camera);
    return env;
}

}  // namespace

// Each row pairs the two variables of a launch with whether a script must be found and, if so, its
// exact text.
class FakeCameraTest : public QObject {
    Q_OBJECT

  private slots:
    void theScriptNeedsDeveloperMode_data() {
        QTest::addColumn<QString>("dev");
        QTest::addColumn<QString>("camera");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("script");
        QTest::newRow("developer mode") << u"1"_s << u"z9"_s << true << u"z9"_s;
        QTest::newRow("a named camera") << u"1"_s << u"reading:Studio"_s << true << u"reading:Studio"_s;
        QTest::newRow("an empty script") << u"1"_s << u""_s << true << u""_s;
        // Developer mode alone yields no script at all, which differs from a script that is
        // present but empty.
        QTest::newRow("developer mode without a script") << u"1"_s << QString() << false << QString();
        QTest::newRow("no developer mode") << QString() << u"z9"_s << false << QString();
        QTest::newRow("developer mode off") << u"0"_s << u"live"_s << false << QString();
        // Only the exact text 1 turns developer mode on. It is neither trimmed nor read as a
        // number or a boolean, so " 1" and "01" fail as well.
        QTest::newRow("\"true\" is not on") << u"true"_s << u"live"_s << false << QString();
        QTest::newRow("a space before the 1") << u" 1"_s << u"notAuthorized"_s << false << QString();
        QTest::newRow("\"01\" is not on") << u"01"_s << u"searching"_s << false << QString();
        QTest::newRow("an empty CORVEL_DEV") << u""_s << u"z9"_s << false << QString();
    }
    void theScriptNeedsDeveloperMode() {
        QFETCH(QString, dev);
        QFETCH(QString, camera);
        QFETCH(bool, read);
        QFETCH(QString, script);
        const std::optional<QString> found = FakeCamera::script(launchWith(dev, camera));
        QCOMPARE(found.has_value(), read);
        // The comparison above has already tied has_value() to read, so *found is reached only
        // when there is a value.
        if (read)
            QCOMPARE(*found, script);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(FakeCameraTest)
#include "FakeCameraTest.moc"
