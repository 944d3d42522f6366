// The editing steps of a screenshot run, judged by the catalogue the program
// leaves behind: a first run straightens frame 1 so that its settings are
// stored, a second one makes every edit, saves a preset and names the
// version, and a third one is given a straighten angle that is not a number.
#include <QImage>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// The catalogue of a run, opened after the program has ended.
CorvelCore::Catalog catalogOf(const ScriptedRun& run) {
    return CorvelCore::Catalog::open(QFile::encodeName(run.catalogFolder() + u"/Corvel Pro.catalog"_s).toStdString(),
                                     "e2e");
}

// Frame 1's image record.
std::optional<CorvelCore::ImageRecord> firstFrame(const CorvelCore::Catalog& catalog) {
    for (const CorvelCore::RollRecord& roll : catalog.rolls())
        for (const CorvelCore::ImageRecord& image : catalog.rollImages(roll.id))
            if (image.fileName == "frame_01.tif")
                return image;
    return std::nullopt;
}

std::string storedSettings(const ScriptedRun& run) {
    const CorvelCore::Catalog catalog = catalogOf(run);
    const std::optional<CorvelCore::ImageRecord> image = firstFrame(catalog);
    if (!image || !image->settingsJson)
        return {};
    const std::optional<CorvelCore::ConversionSettings> settings = CorvelCore::settingsFromJson(*image->settingsJson);
    return settings ? CorvelCore::settingsToJson(*settings) : std::string();
}

}  // namespace

class ScriptedEditingTest : public QObject {
    Q_OBJECT

  private slots:
    void theEditsReachTheCatalogueAndNothingElseChanges() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c,c,b"_s, roll);
        Expectations quiet;
        quiet.lineCount = 0;

        // The frame's settings as stored before the edits, with an angle.
        ReportParser::verifyPasses(run.run({u"--open"_s, roll, u"--straighten"_s, u"1"_s, u"--screenshot"_s, run.path(u"a.png"_s)}),
                     quiet);
        const std::string before = storedSettings(run);
        QVERIFY(!before.empty());

        const QString picture = run.path(u"s.png"_s);
        ReportParser::verifyPasses(run.run({u"--open"_s, roll, u"--straighten"_s, u"3.5"_s, u"--demo-adjust"_s, u"1"_s, u"--lens"_s,
                              u"10,20,30,40"_s, u"--effects"_s, u"30,40"_s, u"--sharpen"_s, u"50"_s,
                              u"--save-preset"_s, u"  X "_s, u"--name-version"_s, u"N"_s, u"--screenshot"_s, picture}),
                     quiet);
        QVERIFY(!QImage(picture).isNull());

        CorvelCore::ConversionSettings expected = *CorvelCore::settingsFromJson(before);
        expected.straighten = 3.5F;
        expected.adjustments.curves.rgb = {{0.25F, 0.2F}, {0.75F, 0.8F}};
        expected.adjustments.hsl.saturation = {0, 15, 10, -25, 0, 20, 0, 0};
        expected.adjustments.grading.shadows = {205, 35, 0};
        expected.adjustments.grading.highlights = {40, 25, 0};
        expected.lens.vignetting = 10;
        expected.lens.distortion = 20;
        expected.lens.redCyan = 30;
        expected.lens.blueYellow = 40;
        expected.vignette.amount = 30;
        expected.grain.amount = 40;
        expected.sharpening = {50, 1.2F, 25};
        const std::string edited = storedSettings(run);
        QCOMPARE(QString::fromStdString(edited), QString::fromStdString(CorvelCore::settingsToJson(expected)));

        {
            const CorvelCore::Catalog catalog = catalogOf(run);
            std::vector<CorvelCore::Preset> named;
            for (const CorvelCore::Preset& preset : catalog.presets())
                // The name goes to the store as given; the engine's preset
                // keeps it without the blanks around it.
                if (QString::fromStdString(preset.name).trimmed() == u"X"_s)
                    named.push_back(preset);
            QCOMPARE(named.size(), std::size_t(1));
            QCOMPARE(named[0].groups, CorvelCore::defaultPresetGroups());
            QCOMPARE(named[0].groups.size(), std::size_t(9));
            // One version carries the name: the newest, which holds the edits.
            std::vector<CorvelCore::HistoryEntry> versions;
            for (const CorvelCore::HistoryEntry& entry : catalog.history(firstFrame(catalog)->id))
                if (entry.name)
                    versions.push_back(entry);
            QCOMPARE(versions.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(*versions[0].name), u"N"_s);
            QVERIFY(versions[0].settingsJson);
            const std::optional<CorvelCore::ConversionSettings> version =
                CorvelCore::settingsFromJson(*versions[0].settingsJson);
            QVERIFY(version);
            QCOMPARE(QString::fromStdString(CorvelCore::settingsToJson(*version)), QString::fromStdString(edited));
        }

        // An angle that is not a number leaves the stored settings alone.
        ReportParser::verifyPasses(run.run({u"--open"_s, roll, u"--straighten"_s, u"nan"_s, u"--screenshot"_s, picture}), quiet);
        QCOMPARE(QString::fromStdString(storedSettings(run)), QString::fromStdString(edited));
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedEditingTest)
#include "ScriptedEditingTest.moc"
