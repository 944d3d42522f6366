// The export sheet on the offscreen platform over a real store with the fake
// engine: the frames choice it opens with and offers, the summary and its
// size estimate, the destination and its warning, the preset turning Custom,
// the Export button and its keys, the request handed to the store, the
// progress line while an export runs, and the sheet the main window presents.
#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/export/ExportSheet.h"
#include "app/services/Library.h"
#include "app/services/Preferences.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/LayoutStore.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Builds an ExportSheet over a fixture's roll store and a separate settings file, works its
// controls by object name, and compares the label texts, the stored defaults and the calls that
// reach the fake engine. A test usually opens a roll, writes the stored choices it needs, and only
// then makes the sheet, because the sheet picks its opening state when it is built. Later changes
// to the store are expected to show in the open sheet. Sheets made by sheet() are locals of the
// test, so they are gone before cleanup() destroys the store and settings they were given.
template <class Widget>
Widget* sheetPart(const QWidget& sheet, const QString& name) {
    // The search matches the class as well as the name, so a control that changes its type counts
    // as missing. qFatal() ends the run, which is why callers use the result without a null check.
    Widget* found = sheet.findChild<Widget*>(name);
    if (found == nullptr)
        qFatal("no part %s", qPrintable(name));
    return found;
}

QString text(const QWidget& sheet, const QString& name) {
    return sheetPart<QLabel>(sheet, name)->text();
}

QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The tests vary only the pixel size. The other fields get fixed, mostly empty values.
CorvelCore::ScanInfo scanOf(std::uint32_t width, std::uint32_t height) {
    return CorvelCore::ScanInfo{width, height, false, {}, {}, std::nullopt, {0, false, false}};
}

}  // namespace

// The fixture and the settings object are made anew for each test, while the settings directory is
// shared, so init() has to clear the file.
class ExportSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> fixture_;
    QTemporaryDir settingsDir_;
    std::unique_ptr<QSettings> defaults_;
    QString folder_;

    // The reference is good for one test only, since init() builds a new fixture.
    RollStore& store() { return fixture_->store(); }

    // A roll of `frames` scans, opened at its first frame.
    QString openRoll(int frames, const QString& name = u"Summer Roll"_s) {
        QStringList files;
        for (int i = 1; i <= frames; ++i)
            files << u"IMG_%1.tif"_s.arg(i);
        // The folder is kept in a member so that a test can compare export targets with it after
        // the roll is open.
        folder_ = fixture_->makeRoll(name, files);
        store().openFolder(folder_);
        // Waiting for the jobs keeps the tests from reading the roll while work started by opening
        // it is still running.
        fixture_->jobs.waitForIdle();
        return folder_;
    }
    // The first `count` frames selected.
    void selectFirst(int count) {
        // Starts from the first frame alone and adds the others as Ctrl+clicks would. A count of 3
        // clicks indexes 1 and 2, and a count of 1 clicks nothing.
        store().select(0);
        for (int i = 1; i < count; ++i)
            store().click(i, Qt::ControlModifier);
        fixture_->jobs.waitForIdle();
    }
    // The sheet has no parent, so the caller owns it.
    std::unique_ptr<ExportSheet> sheet() { return std::make_unique<ExportSheet>(store(), *defaults_); }

  private slots:
    void initTestCase() {
        // Estimates such as ~1.6 MB are compared with a decimal point, so the default locale is
        // fixed instead of taken from the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A failure here makes Qt Test skip the test functions, so a missing catalogue is reported
        // once.
        QVERIFY(Library::catalog() != nullptr);
    }
    void init() {
        fixture_ = std::make_unique<StoreFixture>();
        defaults_ = std::make_unique<QSettings>(settingsDir_.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        defaults_->clear();
    }
    void cleanup() {
        // A test that fails while it holds the latch leaves exports blocked. Releasing it first
        // lets the wait below end, and the fixture is destroyed only when no job is running.
        fixture_->engine.exportLatch().release();
        fixture_->jobs.waitForIdle();
        defaults_.reset();
        fixture_.reset();
    }

    // The store is empty, so the last frames read as the current one. With several frames selected
    // the sheet still opens on the selection.
    void threeSelectedAfterACurrentExport() {
        openRoll(5);
        selectFirst(3);
        const auto s = sheet();
        QCOMPARE(s->width(), 700);
        QCOMPARE(sheetPart<QWidget>(*s, u"form"_s)->width(), 400);
        QCOMPARE(sheetPart<QWidget>(*s, u"summary"_s)->width(), 230);
        QCOMPARE(s->frames(), ExportFrames::selected);
        // No filter is set, so the list has no entry for filtered frames.
        QCOMPARE(items(sheetPart<QComboBox>(*s, u"frames"_s)),
                 (QStringList{u"This frame"_s, u"Selected (3)"_s, u"Whole roll (5)"_s}));
        QCOMPARE(sheetPart<QComboBox>(*s, u"frames"_s)->currentText(), u"Selected (3)"_s);
        QCOMPARE(sheetPart<QPushButton>(*s, u"export"_s)->text(), u"Export 3 Frames"_s);
        QVERIFY(sheetPart<QPushButton>(*s, u"export"_s)->isEnabled());
        QCOMPARE(text(*s, u"countTitle"_s), u"3 frames"_s);
        QCOMPARE(text(*s, u"countValue"_s), u"Summer Roll"_s);
        QCOMPARE(text(*s, u"formatTitle"_s), u"JPEG"_s);
        QCOMPARE(text(*s, u"formatValue"_s), u"sRGB"_s);
        QCOMPARE(text(*s, u"sizeTitle"_s), u"Original size"_s);
        QCOMPARE(sheetPart<QComboBox>(*s, u"preset"_s)->currentText(), u"Full Size (JPEG)"_s);
        QVERIFY(sheetPart<QCheckBox>(*s, u"openFolder"_s)->isChecked());
        // This sheet is never shown, so isVisible() would be false for every part. isVisibleTo()
        // asks whether the part would appear if the sheet did.
        QVERIFY(!sheetPart<QLabel>(*s, u"progress"_s)->isVisibleTo(s.get()));

        // The current frame alone.
        sheetPart<QComboBox>(*s, u"frames"_s)->setCurrentIndex(0);
        QCOMPARE(s->frames(), ExportFrames::current);
        QCOMPARE(sheetPart<QPushButton>(*s, u"export"_s)->text(), u"Export 1 Frame"_s);
        QCOMPARE(text(*s, u"countTitle"_s), u"1 frame"_s);
    }

    void openingFramesChoice_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("opens");
        QTest::addColumn<QStringList>("offered");
        // The entry for selected frames appears for three and not for one, since a single selected
        // frame is the same as this frame.
        const QStringList plain{u"This frame"_s, u"Whole roll (4)"_s};
        const QStringList withSelected{u"This frame"_s, u"Selected (3)"_s, u"Whole roll (4)"_s};
        // A remembered whole roll wins over a selection.
        QTest::newRow("three selected, last roll") << 3 << u"roll"_s << int(ExportFrames::roll) << withSelected;
        // A remembered filter choice without a filter falls back to the current frame, even with
        // three frames selected. That differs from a remembered current frame, which gives way to
        // the selection.
        QTest::newRow("three selected, last filtered, no filter")
            << 3 << u"filtered"_s << int(ExportFrames::current) << withSelected;
        QTest::newRow("last filtered, no filter") << 1 << u"filtered"_s << int(ExportFrames::current) << plain;
        QTest::newRow("one selected, last selected") << 1 << u"selected"_s << int(ExportFrames::current) << plain;
        QTest::newRow("last roll") << 1 << u"roll"_s << int(ExportFrames::roll) << plain;
    }
    void openingFramesChoice() {
        QFETCH(int, selected);
        QFETCH(QString, last);
        QFETCH(int, opens);
        QFETCH(QStringList, offered);
        openRoll(4);
        selectFirst(selected);
        // The value has to be in the store before the sheet is made, because the opening choice is
        // taken from it.
        defaults_->setValue(u"exportLastFrames"_s, last);
        const auto s = sheet();
        QCOMPARE(s->frames(), ExportFrames(opens));
        QCOMPARE(items(sheetPart<QComboBox>(*s, u"frames"_s)), offered);
    }

    void aLabelFilterOffersTheFilteredFrames() {
        openRoll(4);
        // Frames at indexes 1 and 3 are red, 2 is blue and 0 has no label. The filter must count
        // 2; counting any label would give 3.
        store().roll()->frames().at(1)->setLabel(ColorLabel::red);
        store().roll()->frames().at(3)->setLabel(ColorLabel::red);
        store().roll()->frames().at(2)->setLabel(ColorLabel::blue);
        store().setLabelFilter(ColorLabel::red);
        defaults_->setValue(u"exportLastFrames"_s, u"filtered"_s);
        const auto s = sheet();
        QCOMPARE(items(sheetPart<QComboBox>(*s, u"frames"_s)),
                 (QStringList{u"This frame"_s, u"Shown by filter (2)"_s, u"Whole roll (4)"_s}));
        QCOMPARE(s->frames(), ExportFrames::filtered);
        QCOMPARE(sheetPart<QPushButton>(*s, u"export"_s)->text(), u"Export 2 Frames"_s);

        // The filter going away while the sheet is open takes the choice away.
        store().setLabelFilter(std::nullopt);
        // No new sheet is made, so the open one has to rebuild its list when the store's filter
        // changes.
        QCOMPARE(items(sheetPart<QComboBox>(*s, u"frames"_s)), (QStringList{u"This frame"_s, u"Whole roll (4)"_s}));
        store().setMinRating(1);
        // None of the frames has a rating, so the filter matches nothing. Its entry is still
        // offered, with a count of 0.
        QCOMPARE(sheetPart<QComboBox>(*s, u"frames"_s)->itemText(1), u"Shown by filter (0)"_s);
    }

    void theRollsOwnFolderIsWarnedAbout() {
        const QString roll = openRoll(2);
        const auto s = sheet();
        const QWidget* warning = sheetPart<QWidget>(*s, u"warning"_s);
        // Without a choice by the user the exports go into a subfolder of the roll. The button
        // shows only the last part of the path, and the tooltip gives all of it.
        QCOMPARE(s->folder(), std::optional(roll + u"/Exports"_s));
        QCOMPARE(text(*s, u"destination"_s), u"Exports"_s);
        QCOMPARE(sheetPart<QLabel>(*s, u"saveToValue"_s)->toolTip(), roll + u"/Exports"_s);
        QVERIFY(!warning->isVisibleTo(s.get()));

        // The answer must be queued before choose() asks for it. The slash at the end checks that
        // the roll's folder is recognised however the path is written.
        fixture_->dialogs.then(ScriptedDialogs::Answer::path(roll + u'/'));
        s->choose();
        QVERIFY(warning->isVisibleTo(s.get()));
        QCOMPARE(sheetPart<QLabel>(*s, u"warningText"_s)->text(),
                 u"Exports saved in the roll's own folder show up as extra frames next time. The Exports folder "
                 u"inside it avoids that."_s);
        // The panel starts at the destination in effect when it was opened, which was still the
        // Exports folder.
        QCOMPARE(fixture_->dialogs.askedOf<FolderPanel>().back().directory, roll + u"/Exports"_s);

        // Cancelling must leave the destination as it was, so the warning stays.
        fixture_->dialogs.then(ScriptedDialogs::Answer::cancel());
        s->choose();
        QVERIFY(warning->isVisibleTo(s.get()));

        // A folder inside the roll is no reason to warn, only the roll's folder itself.
        fixture_->dialogs.then(ScriptedDialogs::Answer::path(roll + u"/Exports"_s));
        s->choose();
        QVERIFY(!warning->isVisibleTo(s.get()));
    }

    // A roll on a camera card exports into the library, never onto the card.
    void aCardRollExportsIntoTheLibrary() {
        // The DCIM part of the path is what makes this roll count as a card, since it is otherwise
        // an ordinary folder of the fixture.
        folder_ = fixture_->makeRoll(u"DCIM/100TEST"_s, {u"IMG_1.tif"_s});
        store().openFolder(folder_);
        fixture_->jobs.waitForIdle();
        const auto s = sheet();
        // Only the last part of the roll's path is used under the library's Exports folder, so
        // DCIM does not appear in the destination.
        QCOMPARE(s->folder(), std::optional(QDir(Preferences::libraryFolder()).filePath(u"Exports/100TEST"_s)));
        QCOMPARE(text(*s, u"destination"_s), u"100TEST"_s);
        QVERIFY(!sheetPart<QWidget>(*s, u"warning"_s)->isVisibleTo(s.get()));
    }

    // With no roll the sheet has to open all the same. The folder is an empty optional, the values
    // that need a frame are blank, and the export button is disabled.
    void withoutARoll() {
        const auto s = sheet();
        QVERIFY(!s->folder());
        QCOMPARE(text(*s, u"destination"_s), u"Choose\u2026"_s);
        QCOMPARE(text(*s, u"saveToValue"_s), u"\u2014"_s);
        QCOMPARE(text(*s, u"countValue"_s), QString());
        QCOMPARE(text(*s, u"sizeValue"_s), QString());
        QCOMPARE(text(*s, u"exampleValue"_s), QString());
        QCOMPARE(items(sheetPart<QComboBox>(*s, u"frames"_s)), (QStringList{u"This frame"_s, u"Whole roll (0)"_s}));
        QCOMPARE(sheetPart<QPushButton>(*s, u"export"_s)->text(), u"Export 0 Frames"_s);
        QVERIFY(!sheetPart<QPushButton>(*s, u"export"_s)->isEnabled());
        fixture_->dialogs.then(ScriptedDialogs::Answer::path(fixture_->path(u"out"_s)));
        s->choose();
        QCOMPARE(text(*s, u"destination"_s), u"out"_s);
        // Choosing a destination is not enough to enable the button, because there are still 0
        // frames to export.
        QVERIFY(!sheetPart<QPushButton>(*s, u"export"_s)->isEnabled());
    }

    void aFormatChangeMakesThePresetCustom() {
        openRoll(2);
        const auto s = sheet();
        QCOMPARE(s->exampleName(), u"IMG_1-positive.jpg"_s);
        QCOMPARE(text(*s, u"exampleValue"_s), u"IMG_1-positive.jpg"_s);
        // Index 0 is TIFF, so the example name changes its extension from jpg to tif while the
        // rest of it stays.
        sheetPart<QComboBox>(*s, u"format"_s)->setCurrentIndex(0);
        QCOMPARE(sheetPart<QComboBox>(*s, u"preset"_s)->currentText(), u"Custom"_s);
        QCOMPARE(text(*s, u"presetDescription"_s), u"Your own combination."_s);
        QCOMPARE(text(*s, u"exampleValue"_s), u"IMG_1-positive.tif"_s);
        QCOMPARE(text(*s, u"formatTitle"_s), u"TIFF (16-bit)"_s);
        QCOMPARE(defaults_->value(u"exportPreset"_s).toString(), u"Custom"_s);
        // The space in effect under Full Size was the default srgb, and it is stored as Custom's
        // own when the preset changes.
        QCOMPARE(defaults_->value(u"exportSheetSpace"_s).toString(), u"srgb"_s);

        // A preset brings its own choices back into the controls.
        sheetPart<QComboBox>(*s, u"preset"_s)->setCurrentIndex(2);
        QCOMPARE(sheetPart<QComboBox>(*s, u"space"_s)->currentText(), u"ProPhoto RGB"_s);
        QCOMPARE(sheetPart<QComboBox>(*s, u"format"_s)->currentText(), u"TIFF (16-bit)"_s);
        QCOMPARE(text(*s, u"formatValue"_s), u"ProPhoto RGB"_s);
        // Index 1 is displayP3. It has to replace the proPhoto that Archive had in effect, and it
        // makes the preset Custom again.
        sheetPart<QComboBox>(*s, u"space"_s)->setCurrentIndex(1);
        QCOMPARE(sheetPart<QComboBox>(*s, u"preset"_s)->currentText(), u"Custom"_s);
        QCOMPARE(defaults_->value(u"exportSheetSpace"_s).toString(), u"displayP3"_s);
        sheetPart<QComboBox>(*s, u"preset"_s)->setCurrentIndex(3);
        QCOMPARE(sheetPart<QComboBox>(*s, u"size"_s)->currentText(), u"Long edge 2048 px"_s);
        QCOMPARE(text(*s, u"sizeTitle"_s), u"Long edge 2048 px"_s);
    }

    void namingFollowsTheFrame() {
        openRoll(2);
        CorvelCore::ConversionSettings positive = store().frame()->settings();
        // Positive film gets no suffix, so the example is IMG_1.jpg and not IMG_1-positive.jpg.
        positive.filmType = CorvelCore::FilmType::positive;
        store().frame()->setSettings(positive);
        const auto s = sheet();
        QCOMPARE(s->exampleName(), u"IMG_1.jpg"_s);
        sheetPart<QComboBox>(*s, u"naming"_s)->setCurrentIndex(2);
        QCOMPARE(defaults_->value(u"exportNaming"_s).toString(), u"Roll Name + Frame #"_s);
        // The frame number is padded to two digits, so frame 1 becomes 01.
        QCOMPARE(text(*s, u"exampleValue"_s), u"Summer Roll_01.jpg"_s);
        // Naming is not part of a preset, so changing it must not turn the preset to Custom.
        QCOMPARE(sheetPart<QComboBox>(*s, u"preset"_s)->currentText(), u"Full Size (JPEG)"_s);
    }

    void estimates_data() {
        QTest::addColumn<uint>("width");
        QTest::addColumn<uint>("height");
        QTest::addColumn<qlonglong>("format");
        QTest::addColumn<qlonglong>("size");
        QTest::addColumn<QString>("shown");
        // The estimate counts 0.88 of the width and 0.85 of the height, as the small TIFF row
        // shows with 1320 of 1500 and 850 of 1000. Here that is 5280 × 3400, or 17,952,000 pixels.
        // At 4.5 bytes each this is 80.8 million bytes, shown as 81 MB, so a megabyte is a million
        // bytes.
        QTest::newRow("tiff original") << 6000u << 4000u << 0LL << 0LL << u"~81 MB per file"_s;
        QTest::newRow("png original") << 6000u << 4000u << 2LL << 0LL << u"~86 MB per file"_s;
        QTest::newRow("jpeg original") << 6000u << 4000u << 1LL << 0LL << u"~11 MB per file"_s;
        // Under 10 MB with one decimal.
        QTest::newRow("jpeg 2048") << 6000u << 4000u << 1LL << 2048LL << u"~1.6 MB per file"_s;
        // 5280 × 3400 reduced to a long edge of 1350 is about 1350 × 869, or 1.17 million pixels.
        // The limit applies after the frame's share is taken, not to the full scan.
        QTest::newRow("jpeg 1350") << 6000u << 4000u << 1LL << 1350LL << u"~0.7 MB per file"_s;
        // 1320 × 850 × 4.5 bytes, not enlarged to 2048.
        QTest::newRow("small tiff at 2048") << 1500u << 1000u << 0LL << 2048LL << u"~5.0 MB per file"_s;
        // The shares belong to width and height, not to the long and short edge: 4000 × 6000 gives
        // 3520 × 5100, and the long edge then brings it to about 2761 × 4000.
        QTest::newRow("portrait png at 4000") << 4000u << 6000u << 2LL << 4000LL << u"~53 MB per file"_s;
        QTest::newRow("a 1-megapixel jpeg") << 1000u << 1000u << 1LL << 0LL << u"~0.4 MB per file"_s;
        // 9.95 MB rounds to a whole 10.
        QTest::newRow("just under 10 MB") << 1800u << 1643u << 0LL << 0LL << u"~10 MB per file"_s;
        // 176 × 85 is under 15,000 pixels, which would round to 0.0 MB, so a lower bound is shown
        // instead.
        QTest::newRow("a tiny jpeg") << 200u << 100u << 1LL << 0LL << u"<0.1 MB per file"_s;
    }
    void estimates() {
        QFETCH(uint, width);
        QFETCH(uint, height);
        QFETCH(qlonglong, format);
        QFETCH(qlonglong, size);
        QFETCH(QString, shown);
        // The function is checked alone first, then once more through the label of a sheet that
        // reads the same numbers from the store.
        QCOMPARE(ExportSheet::estimate(scanOf(width, height), format, size), shown);

        openRoll(1);
        store().setInfo(scanOf(width, height));
        // No preset is stored, so it reads as Full Size. The estimate still follows the stored
        // format and size, which are read from their own keys.
        defaults_->setValue(u"exportFormat"_s, format);
        defaults_->setValue(u"exportSize"_s, size);
        const auto s = sheet();
        QCOMPARE(text(*s, u"sizeValue"_s), shown);
        // When the scan information goes away the open sheet has to clear the figure rather than
        // keep an old one.
        store().setInfo(std::nullopt);
        QCOMPARE(text(*s, u"sizeValue"_s), QString());
    }

    void exportHandsOneRequestToTheStore() {
        openRoll(5);
        // Holding the engine before the click keeps all five exports unfinished, so the progress
        // can be compared at exactly 0 of 5.
        fixture_->engine.exportLatch().hold();
        defaults_->setValue(u"exportLastFrames"_s, u"roll"_s);
        defaults_->setValue(u"exportPreset"_s, u"Web (JPEG 2048 px)"_s);
        // The size is written as well because storing a preset's name alone does not store its
        // size; only applying the preset does. The format needs no entry, as JPEG is the default.
        defaults_->setValue(u"exportSize"_s, 2048);
        const auto s = sheet();
        // open() returns at once, unlike exec(), so the test can go on to click in the sheet.
        s->open();
        sheetPart<QCheckBox>(*s, u"openFolder"_s)->setChecked(true);
        QTest::mouseClick(sheetPart<QPushButton>(*s, u"export"_s), Qt::LeftButton);
        QVERIFY(!s->isVisible());
        QCOMPARE(s->result(), int(QDialog::Accepted));
        QCOMPARE(store().exporting(), (std::optional<Progress>(Progress{0, 5})));
        QCOMPARE(defaults_->value(u"exportLastFrames"_s).toString(), u"roll"_s);

        // Two finish; the sheet opened again shows where the export is.
        fixture_->engine.exportLatch().allow(2);
        QTRY_COMPARE_WITH_TIMEOUT(store().exporting(), (std::optional<Progress>(Progress{2, 5})), 60000);
        const auto again = sheet();
        QLabel* progress = sheetPart<QLabel>(*again, u"progress"_s);
        QVERIFY(progress->isVisibleTo(again.get()));
        QCOMPARE(progress->text(), u"Exporting 2/5. Export again when it has finished."_s);
        QVERIFY(!sheetPart<QPushButton>(*again, u"export"_s)->isEnabled());
        again->open();
        // Return must do nothing while the button is disabled, or a second export could start
        // during the first.
        QTest::keyClick(again.get(), Qt::Key_Return);
        QVERIFY(again->isVisible());

        fixture_->engine.exportLatch().release();
        fixture_->jobs.waitForIdle();
        QCOMPARE(fixture_->engine.calls().exportFile, 5);
        // Each of the five files has to carry Web's edge and space and land in the roll's Exports
        // folder under its own name with the suffix.
        for (const FakeImageEngine::Export& each : fixture_->engine.exports()) {
            QCOMPARE(each.maxEdge, std::optional<std::uint32_t>(2048));
            QCOMPARE(each.space, CorvelCore::OutputSpace::srgb);
            QVERIFY(each.target.startsWith(folder_ + u"/Exports/IMG_"_s));
            QVERIFY(each.target.endsWith(u"-positive.jpg"_s));
        }
        // The list holds exactly one entry: the folder is opened once for the whole export, not
        // once for each file.
        QCOMPARE(fixture_->opener.opened, (QList<QUrl>{QUrl::fromLocalFile(folder_ + u"/Exports"_s)}));
        QCOMPARE(progress->text(), u"Exporting 5/5. Export again when it has finished."_s);
        // The finished count stays on show until the fixture's clock moves on. Only then does the
        // progress line disappear and the button come back.
        fixture_->clock.advance(1500);
        QVERIFY(!progress->isVisibleTo(again.get()));
        QVERIFY(sheetPart<QPushButton>(*again, u"export"_s)->isEnabled());
    }

    void returnExportsOnlyWhileEnabledAndEscapeCloses() {
        openRoll(2);
        {
            const auto s = sheet();
            // Switched off before the export, so the check that no folder was opened tests the
            // user's choice and not a missing call.
            sheetPart<QCheckBox>(*s, u"openFolder"_s)->setChecked(false);
            s->open();
            QTest::keyClick(s.get(), Qt::Key_Return);
            QVERIFY(!s->isVisible());
            QCOMPARE(s->result(), int(QDialog::Accepted));
            fixture_->jobs.waitForIdle();
            // The roll has two frames, but only the current one is exported, as nothing else was
            // selected or remembered.
            QCOMPARE(fixture_->engine.calls().exportFile, 1);
            QVERIFY(fixture_->opener.opened.isEmpty());
            QVERIFY(!defaults_->value(u"exportOpenFolder"_s).toBool());
        }
        {
            // Still running (the progress holds a moment after the end).
            const auto s = sheet();
            s->open();
            // The clock has not been advanced since the first export, so the button is still
            // disabled and Return is ignored. Escape works regardless and closes the sheet as
            // rejected.
            QTest::keyClick(s.get(), Qt::Key_Return);
            QVERIFY(s->isVisible());
            QTest::keyClick(s.get(), Qt::Key_Escape);
            QVERIFY(!s->isVisible());
            QCOMPARE(s->result(), int(QDialog::Rejected));
        }
        // The count from the first block is unchanged, so neither key in the second sheet started
        // an export.
        QCOMPARE(fixture_->engine.calls().exportFile, 1);
        QVERIFY(!store().exportReport());
    }

    // The main window presents the sheet while the store asks for it, and
    // Ctrl+Shift+E asks.
    void theMainWindowPresentsTheSheet() {
        openRoll(2);
        QTemporaryDir dir;
        // The window gets its own settings file. The settings and the layout are declared before
        // the window, which is given both, so they are destroyed after it.
        QSettings defaults(dir.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        LayoutStore layout(defaults, {}, fixture_->dialogs);
        MainWindow window(
            MainWindow::Parts{
                .store = store(),
                .layout = layout,
                .defaults = defaults,
                .clock = fixture_->clock,
                .catalogOpen = [] { return true; },
                .catalogFolder = [] { return u"/catalogue/folder"_s; },
                .frames = nullptr,
                .filmstrip = {},
            },
            AppMode::Edit, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAction* action = window.findChild<QAction*>(u"exportFrames"_s);
        QVERIFY(action != nullptr);
        QCOMPARE(action->text(), u"Export\u2026"_s);
        QCOMPARE(action->shortcut(), QKeySequence(u"Ctrl+Shift+E"_s));

        action->trigger();
        // The action only sets the store's request. The window reacts to it by making the sheet,
        // and cancelling has to clear the request again, or the next one would not be a change.
        QVERIFY(store().showExport());
        auto* shown = window.findChild<ExportSheet*>();
        QVERIFY(shown != nullptr);
        QVERIFY(shown->isVisible());
        QVERIFY(shown->isModal());
        QTest::mouseClick(sheetPart<QPushButton>(*shown, u"cancel"_s), Qt::LeftButton);
        QVERIFY(!store().showExport());

        // Asked again at once, before the closed one is gone: a new sheet.
        store().setShowExport(true);
        // The closed sheet is still a child of the window until its deferred deletion runs. The
        // visible ones are therefore counted, not the children.
        QList<ExportSheet*> sheets = window.findChildren<ExportSheet*>();
        QCOMPARE(std::ranges::count_if(sheets, [](const ExportSheet* each) { return each->isVisible(); }), 1);
        store().setShowExport(false);
        sheets = window.findChildren<ExportSheet*>();
        QCOMPARE(std::ranges::count_if(sheets, [](const ExportSheet* each) { return each->isVisible(); }), 0);
        // Deferred deletions normally wait for the event loop, which the test does not return to
        // here. Sending them by hand shows that the window keeps no closed sheet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.findChild<ExportSheet*>() == nullptr);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ExportSheetTest)
#include "ExportSheetTest.moc"
