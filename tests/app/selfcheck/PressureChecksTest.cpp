// The pressure checks in process over a real store and catalogue of tiny
// scans on the manual clock: which checks pass (the read-only folder check
// only for a user who may not write in /usr), that a tag frame 0 already had
// stays while the tag the checks add goes, that both library-folder keys end
// exactly as they were, and that the frames' settings and the roll's chosen
// film type are put back.
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/scripted/ReportLines.h"
#include "app/selfcheck/PressureChecks.h"
#include "app/services/AppDefaults.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString libraryKey = u"libraryFolder"_s;
const QString bookmarkKey = u"bookmark.libraryFolder"_s;

struct PressureLine {
    QString name;
    bool passed = false;
};

// Runs the group to its end on the roll, the background work finishing
// before each step of the clock.
std::vector<PressureLine> pcRunGroup(StoreFixture& fixture, const std::shared_ptr<Roll>& roll,
                                     QStringList* printed) {
    std::vector<PressureLine> lines;
    ReportLines::Capture capture;
    RunContext context(fixture.clock);
    RunTask<> task = PressureFixesTest::run(context, fixture.store(), roll,
                                            [&lines](const QString& name, bool passed) {
                                                lines.push_back({name, passed});
                                            });
    task.start();
    for (int step = 0; step < 2000 && !task.done(); ++step) {
        fixture.jobs.waitForIdle();
        fixture.clock.advance(50ms);
    }
    if (!task.done())
        lines.push_back({u"the run did not end"_s, false});
    *printed = capture.lines();
    return lines;
}

std::optional<QVariant> pcValueOf(const QSettings& store, const QString& key) {
    return store.contains(key) ? std::optional(store.value(key)) : std::nullopt;
}

void pcPut(QSettings& store, const QString& key, const std::optional<QVariant>& value) {
    if (value)
        store.setValue(key, *value);
    else
        store.remove(key);
}

// A temporary folder of the test's own stands in for the machine's shared
// one while it lives, so the test sees only the fixtures its own run left.
class PcOwnTempRoot {
  public:
    PcOwnTempRoot() : previous_(qgetenv("TMPDIR")), hadPrevious_(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(root_.path()));
    }
    ~PcOwnTempRoot() {
        if (hadPrevious_)
            qputenv("TMPDIR", previous_);
        else
            qunsetenv("TMPDIR");
    }
    PcOwnTempRoot(const PcOwnTempRoot&) = delete;
    PcOwnTempRoot& operator=(const PcOwnTempRoot&) = delete;

    QString path() const { return root_.path(); }

  private:
    QTemporaryDir root_;
    QByteArray previous_;
    bool hadPrevious_;
};

}  // namespace

class PressureChecksTest : public QObject {
    Q_OBJECT

  private slots:
    // The process's catalogue folder is made at its first use: here, before
    // a row points the temporary folder at one of its own, which goes with
    // the row while the catalogue lives on.
    void initTestCase() { QVERIFY(!StoreFixture::catalogFolder().isEmpty()); }

    void checksPassAndPutBack_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<std::optional<QVariant>>("library");
        QTest::addColumn<std::optional<QVariant>>("bookmark");
        // Each roll's folder name, the word the checks tag and search for, is
        // its own: the rows share one catalogue.
        QTest::newRow("untagged, no keys") << u"Pressure Plain"_s << false << std::optional<QVariant>() << std::optional<QVariant>();
        QTest::newRow("already tagged, both keys")
            << u"Pressure Tagged"_s << true << std::optional<QVariant>(u"/srv/photos"_s) << std::optional<QVariant>(QByteArray("not a bookmark"));
        QTest::newRow("untagged, only the path")
            << u"Pressure Path"_s << false << std::optional<QVariant>(u"/srv/photos"_s) << std::optional<QVariant>();
    }
    void checksPassAndPutBack() {
        QFETCH(QString, word);
        QFETCH(bool, tagged);
        QFETCH(std::optional<QVariant>, library);
        QFETCH(std::optional<QVariant>, bookmark);
        const PcOwnTempRoot temporary;
        QVERIFY(QDir::tempPath() == temporary.path());
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.openFolder(fixture.makeRoll(word, {u"f1.tif"_s, u"f2.tif"_s, u"f3.tif"_s}));
        fixture.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll && roll->catalogID() && roll->frames().size() == 3);
        if (tagged) {
            store.select(0);
            store.addTags(word);
            QVERIFY(roll->frames()[0]->tags().contains(word));
        }
        roll->setChosenFilmType(CorvelCore::FilmType::slide);
        QSettings& defaults = AppDefaults::store();
        pcPut(defaults, libraryKey, library);
        pcPut(defaults, bookmarkKey, bookmark);
        std::vector<CorvelCore::ConversionSettings> settings;
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            settings.push_back(frame->settings());

        QStringList printed;
        const std::vector<PressureLine> lines = pcRunGroup(fixture, roll, &printed);
        QVERIFY2(printed.isEmpty(), qPrintable(printed.join(u'\n')));
        QCOMPARE(lines.size(), std::size_t{11});
        for (const PressureLine& line : lines) {
            // The read-only folder check needs a user who may not write in /usr.
            const bool expected = !line.name.endsWith(u"(O-17)"_s) || ::geteuid() != 0;
            QVERIFY2(line.passed == expected, qPrintable(line.name));
        }
        QCOMPARE(lines[3].name, u"a tag chip finds only that tag's photos (1); typing the word finds the roll (3) (O-3)"_s);

        store.refreshTags();
        QCOMPARE(roll->frames()[0]->tags().contains(word), tagged);
        QCOMPARE(pcValueOf(defaults, libraryKey), library);
        QCOMPARE(pcValueOf(defaults, bookmarkKey), bookmark);
        QCOMPARE(roll->chosenFilmType(), std::optional(CorvelCore::FilmType::slide));
        for (std::size_t i = 0; i < settings.size(); ++i)
            QVERIFY(roll->frames()[i]->settings() == settings[i]);
        QVERIFY(QDir(temporary.path()).entryList({u"CorvelSelfTest-*"_s, u"CorvelLibrary-*"_s}).isEmpty());
        pcPut(defaults, libraryKey, std::nullopt);
        pcPut(defaults, bookmarkKey, std::nullopt);
    }

    // A roll the catalogue does not know gives the fixed line in place of
    // the mixed-roll check, and the rest still run.
    void aBrowsedRollGetsTheFixedLine() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.browse(fixture.makeRoll(u"Browsed"_s, {u"f1.tif"_s, u"f2.tif"_s, u"f3.tif"_s}));
        fixture.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll && !roll->catalogID() && roll->frames().size() == 3);
        QStringList printed;
        const std::vector<PressureLine> lines = pcRunGroup(fixture, roll, &printed);
        QCOMPARE(printed, QStringList{u"SELFTEST FAIL an unopened mixed roll reads Mixed (roll not in the catalog)"_s});
        QCOMPARE(lines.size(), std::size_t{10});
        QVERIFY(lines[2].name.endsWith(u"(O-3)"_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(PressureChecksTest)
#include "PressureChecksTest.moc"
