// The Info panel: its words and numbers as functions (rating line, dates,
// exposure, channels, suggestions, the metadata filter, groups and copied
// text), which rows and sections show for a frame, the background read of
// the file's metadata, the shared open states, and the tags and notes
// editors over a catalogue roll.
#include <semaphore>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include "InspectorSetup.h"
#include "app/document/Frame.h"
#include "app/document/FrameSaver.h"
#include "app/document/Roll.h"
#include "app/editing/EditingSetup.h"
#include "app/inspector/DisclosureHeader.h"
#include "app/inspector/InfoPane.h"
#include "app/inspector/InfoPanel.h"
#include "app/inspector/InfoText.h"
#include "app/inspector/NotesEditor.h"
#include "app/inspector/TagChip.h"
#include "app/inspector/TagsEditor.h"
#include "app/services/AppDefaults.h"
#include "app/services/CatalogHolder.h"
#include "app/widgets/ElidedLabel.h"

using namespace Qt::StringLiterals;
using CorvelCore::AnalysisWarning;
using CorvelCore::BaseSetting;
using CorvelCore::FilmType;
using CorvelCore::MetadataField;

namespace {

MetadataField field(const char* group, const char* name, const char* value) { return {group, name, value}; }

// The order and the words matter to several tests. Camera's two fields are split by an Exposure
// field, to show that grouping gathers them; "model" stands in two names and, in capitals, in one
// value; and the six fields make six copied lines.
std::vector<MetadataField> sampleFields() {
    return {field("Camera", "Make", "ACME"), field("Exposure", "F number", "8"), field("Camera", "Model", "X-1"),
            field("GPS", "Latitude", "12"), field("Lens", "Lens model", "50mm"),
            field("Other", "Note", "a MODEL inside")};
}

QStringList names(const std::vector<MetadataField>& fields) {
    QStringList list;
    for (const MetadataField& one : fields) list << QString::fromStdString(one.name);
    return list;
}

// The value of the row labelled `label`; null when there is no such row.
QString rowValue(const QWidget* panel, const QString& label) {
    // Returns the first match, so a label used by two rows gives one of them. theCameraScanNote()
    // therefore walks the rows itself to see both "Camera" rows.
    for (QWidget* row : panel->findChildren<QWidget*>(u"infoRow"_s)) {
        // Visibility is asked relative to the panel, so a row inside a closed section counts as
        // missing even though its widget exists.
        if (row->accessibleName() != label || !row->isVisibleTo(panel))
            continue;
        // An elided label may paint a shortened text, so the full one is compared and the result
        // doesn't depend on the panel's width.
        if (auto* elided = row->findChild<ElidedLabel*>(u"rowValue"_s))
            return elided->fullText();
        return row->findChild<QLabel*>(u"rowValue"_s)->text();
    }
    return {};
}

bool hasGroup(const QWidget* panel, const QString& name) {
    const QWidget* group = panel->findChild<QWidget*>(name);
    return group && group->isVisibleTo(panel);
}

// A reader that answers from a table, holding back the paths it was told to
// until they are let go.
struct LatchedReader {
    std::map<QString, FileFacts> answers;
    QString held;
    // Starts at 0, so the first acquire() blocks until the test calls release(). It is shared
    // because a semaphore can't be copied, while the reader that captures it must be copyable, and
    // because the test and the reader have to use the same one.
    std::shared_ptr<std::binary_semaphore> gate = std::make_shared<std::binary_semaphore>(0);

    FileFactsReader reader() {
        // Answers and the held path are captured as copies, since the reader runs in the
        // background. Fill in both before calling reader(): later changes to the struct don't
        // reach a reader already made.
        return [answers = answers, held = held, gate = gate](const QString& path) {
            if (path == held)
                gate->acquire();
            const auto found = answers.find(path);
            // An unknown path gives empty facts, not an error.
            return found == answers.end() ? FileFacts{} : found->second;
        };
    }
};

FileFacts factsWithCamera(const char* camera) {
    FileFacts facts;
    facts.metadata.camera = camera;
    facts.metadata.fields = sampleFields();
    facts.size = 2048;
    return facts;
}

// The values are picked for the texts built from them: 0.1234 must round to 0.123 with three
// decimals, and 0.5 must read "+0.50 stops". Tests that need a warning pass it in; the others get
// an empty list.
CorvelCore::Analysis analysisOf(std::vector<AnalysisWarning> warnings = {}) {
    CorvelCore::Analysis analysis = FakeImageEngine::defaultAnalysis();
    analysis.base = {0.1234F, 0.5F, 2.0F};
    analysis.black = {1.0F, 1.0F, 1.0F};
    analysis.white = {0.0F, 0.25F, 0.75F};
    analysis.autoExposure = 0.5F;
    analysis.warnings = std::move(warnings);
    return analysis;
}

struct InfoSetup {
    // Three frames, which the tests count on in "1 of 3" style positions and in "the 3 selected
    // frames". It stands before the store reference because members are initialized in order and
    // the reference is taken from it.
    EditingSetup editing{3};
    RollStore& store = editing.store;

    std::unique_ptr<InfoPanel> panel(std::shared_ptr<Frame> frame, FileFactsReader reader) {
        auto made = std::make_unique<InfoPanel>(store, std::move(frame), std::move(reader));
        made->resize(320, 1600);
        made->show();
        // The panel reads the file's facts in a background job. Waiting here means that a caller
        // gets a panel with the facts in place; without it the checks on camera and file size
        // would race the read.
        editing.fixture.jobs.waitForIdle();
        return made;
    }
    std::unique_ptr<InfoPanel> panel() {
        return panel(store.frame(), [](const QString&) { return factsWithCamera("ACME X-1"); });
    }
};

}  // namespace

// The first tests call InfoText's functions directly; the later ones build a panel over a
// three-frame roll and look its rows up by label. Settings and the catalogue are shared by the
// whole run, so init() clears the stored open states before each test and cleanup() gives back the
// catalogue's lock after it.
class InspectorInfoTest : public QObject {
    Q_OBJECT

    // Another program that takes the catalogue's write lock; made before the
    // catalogue opens here.
    std::unique_ptr<CatalogHolder> holder_;

  private slots:
    void initTestCase() {
        // The expected texts hold English month names and comma separators, such as "Feb" and
        // "6,000", so the locale is fixed instead of taken from the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        StoreFixture paths;
        holder_ = std::make_unique<CatalogHolder>(QFile::encodeName(Library::catalogFile()));
        QVERIFY(Library::catalog() != nullptr);
    }
    // QTest calls this after each test, also after one that failed. A test that stops while the
    // lock is taken would otherwise leave it held for those that follow.
    void cleanup() {
        if (holder_ && holder_->holding())
            holder_->letGo();
    }
    void init() {
        // Clicking a header stores its open state in the settings. theMetadataList() and
        // measuredValuesAreShared() both expect to find their section closed, so what an earlier
        // test or run left is removed first.
        AppDefaults::store().remove(QString::fromLatin1(InfoPanel::measuredKey));
        AppDefaults::store().remove(QString::fromLatin1(InfoPanel::allMetadataKey));
    }

    // ---- words and numbers ----

    void ratingLines_data() {
        QTest::addColumn<int>("rating");
        QTest::addColumn<int>("label");  // -1: none
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing") << 0 << -1 << QString();
        QTest::newRow("stars and red") << 3 << int(ColorLabel::red) << u"★★★ · Red"_s;
        QTest::newRow("purple alone") << 0 << int(ColorLabel::purple) << u"Purple"_s;
        QTest::newRow("five") << 5 << -1 << u"★★★★★"_s;
    }
    void ratingLines() {
        QFETCH(int, rating);
        QFETCH(int, label);
        QFETCH(QString, line);
        // The table can't hold an empty optional as an int, so any negative number stands for no
        // label; 0 and above are cast to the enum.
        const std::optional<ColorLabel> colour =
            label < 0 ? std::nullopt : std::optional<ColorLabel>(static_cast<ColorLabel>(label));
        QCOMPARE(InfoText::ratingLine(rating, colour), line);
    }

    void datesReadAlike() {
        const QString dashes = InfoText::readableDate(u"2025-02-26 09:02:46"_s);
        QCOMPARE(InfoText::readableDate(u"2025:02:26 09:02:46"_s), dashes);
        QCOMPARE(InfoText::readableDate(u"26.02.2025 09:02:46"_s), dashes);
        // Checks parts of the text and not the whole, as the locale decides the exact layout. The
        // last condition shows that the dotted input was really parsed and not passed through.
        QVERIFY2(dashes.contains(u"Feb"_s) && dashes.contains(u"2025"_s) && !dashes.contains(u"26.02"_s),
                 qPrintable(dashes));
        // A text that isn't one of the known date forms comes back unchanged.
        QCOMPARE(InfoText::readableDate(u"February 2025"_s), u"February 2025"_s);
    }

    void numbers() {
        // The plus sign is written out for positive values, so the direction can be read without
        // knowing the convention.
        QCOMPARE(InfoText::autoExposureText(0.5F), u"+0.50 stops"_s);
        QCOMPARE(InfoText::autoExposureText(-0.25F), u"-0.25 stops"_s);
        QCOMPARE(InfoText::rgbText({0.1234F, 0.5F, 2.0F}, 3), u"0.123  0.500  2.000"_s);
        QCOMPARE(InfoText::rgbText({1.0F, 1.0F, 1.0F}, 3), u"1.000  1.000  1.000"_s);
        QCOMPARE(InfoText::positionText(3, 1234), u"3 of 1,234"_s);
        CorvelCore::ScanInfo info{};
        info.width = 6000;
        info.height = 4000;
        info.model = "Z 9";
        QCOMPARE(InfoText::scanSize(info), u"6,000 × 4,000 pixels"_s);
        // With no make set, the model stands alone, with no space before it. theCameraScanNote()
        // covers the joined form, "Nikon Z 9".
        QCOMPARE(InfoText::scanCamera(info), u"Z 9"_s);
    }

    void baseWords() {
        const CorvelCore::Analysis plain = analysisOf();
        const CorvelCore::Analysis noBorder = analysisOf({AnalysisWarning::noFilmBorder});
        QCOMPARE(InfoText::baseDescription(BaseSetting{BaseSetting::Auto{}}, plain), u"Measured on the film border"_s);
        QCOMPARE(InfoText::baseDescription(BaseSetting{BaseSetting::Auto{}}, noBorder), u"No clear border found"_s);
        // The missing-border warning matters for an automatic base alone: with a base picked by
        // hand the same analysis still reads "Picked by hand".
        QCOMPARE(InfoText::baseDescription(BaseSetting{BaseSetting::Rect{0, 0, 1, 1}}, noBorder), u"Picked by hand"_s);
        QCOMPARE(InfoText::baseDescription(BaseSetting{BaseSetting::Values{{1, 1, 1}}}, plain),
                 u"The roll's base (Analyze Roll)"_s);
        QCOMPARE(InfoText::warningLines(noBorder),
                 QStringList{u"No film border found — Analyze Roll to use the roll's border"_s});
        // The second argument marks a file that can't be opened and overrides the film type, here
        // a slide.
        QCOMPARE(InfoText::filmTypeText(FilmType::slide, true), u"Unknown (can't be opened)"_s);
        QCOMPARE(InfoText::filmTypeText(FilmType::blackAndWhite, false), u"B&W negative"_s);
    }

    void suggestions() {
        const std::vector<CorvelCore::TagCount> counts{{"holiday", 5}, {"Beach", 5}, {"roll", 9}};
        // Sorted by count, highest first, without the tags already on the photo. The comparison
        // ignores case: "beach" on the photo removes "Beach" from the offers, leaving roll (9) and
        // holiday (5).
        QCOMPARE(InfoText::tagSuggestions(counts, {u"beach"_s}), (QStringList{u"roll"_s, u"holiday"_s}));
        std::vector<CorvelCore::TagCount> many;
        for (int i = 0; i < 12; ++i) many.push_back({"t" + std::to_string(i), i});
        // Twelve tags with counts 0 to 11 are cut to the eight most used: t11 down to t4.
        const QStringList offered = InfoText::tagSuggestions(many, {});
        QCOMPARE(offered.size(), 8);
        QCOMPARE(offered.front(), u"t11"_s);
        QCOMPARE(offered.back(), u"t4"_s);
    }

    void metadataFilterAndGroups() {
        const std::vector<MetadataField> all = sampleFields();
        // The filter looks at names and values and ignores case, so "model" keeps Model, Lens
        // model and the note whose value holds "MODEL".
        const auto kept = InfoText::keptFields(all, u"model"_s);
        QCOMPARE(names(kept), (QStringList{u"Model"_s, u"Lens model"_s, u"Note"_s}));
        // The group's title isn't searched: "GPS" names a group, but neither its field's name nor
        // its value contains it.
        QVERIFY(InfoText::keptFields(all, u"GPS"_s).empty());
        QCOMPARE(InfoText::keptFields(all, QString()).size(), all.size());

        QStringList order;
        for (const auto& [group, fields] : InfoText::groupedFields(all, all))
            order << group + u":"_s + names(fields).join(u',');
        QCOMPARE(order, (QStringList{u"Camera:Make,Model"_s, u"Exposure:F number"_s, u"GPS:Latitude"_s,
                                     u"Lens:Lens model"_s, u"Other:Note"_s}));
        // Copied text keeps the order of the fields as given, with the Exposure line between the
        // two Camera lines, unlike the grouped list. Newlines stand between lines and not after
        // the last one.
        QVERIFY(InfoText::copiedText(all).startsWith(u"Camera\tMake\tACME\nExposure\tF number\t8\n"_s));
        QVERIFY(!InfoText::copiedText(all).endsWith(u'\n'));
    }

    void rollsForAFrame() {
        auto open = std::make_shared<Roll>(u"/film/roll-a"_s);
        auto other = std::make_shared<Roll>(u"/film/roll-b"_s);
        const std::vector<std::shared_ptr<Roll>> rolls{open, other};
        QCOMPARE(InfoText::positionLabel(*open), u"Frame"_s);
        // An ordinary open roll is returned as it is, even for a file in another roll's folder.
        // Project and results rolls gather files from elsewhere, so for those the file's folder
        // picks the roll, and null means that none matches.
        QCOMPARE(InfoText::resolvedRoll(open, rolls, u"/film/roll-b/x.tif"_s), open);
        QCOMPARE(InfoText::resolvedRoll(nullptr, rolls, u"/film/roll-b/x.tif"_s), nullptr);

        auto project = std::make_shared<Roll>(Roll::projectFolder(u"p1"_s));
        project->setProjectID(u"p1"_s);
        QCOMPARE(InfoText::positionLabel(*project), u"In project"_s);
        QCOMPARE(InfoText::resolvedRoll(project, rolls, u"/film/roll-b/x.tif"_s), other);
        QCOMPARE(InfoText::resolvedRoll(project, rolls, u"/elsewhere/x.tif"_s), nullptr);

        auto results = std::make_shared<Roll>(Roll::resultsFolder(std::nullopt));
        results->setIsResults(true);
        QCOMPARE(InfoText::positionLabel(*results), u"Photo"_s);
        QCOMPARE(InfoText::resolvedRoll(results, rolls, u"/film/roll-a/y.tif"_s), open);
    }

    // ---- the panel ----

    void rowsOfAFrame() {
        InfoSetup setup;
        std::shared_ptr<Frame> frame = setup.store.frame();
        frame->setAnalysis(analysisOf({AnalysisWarning::noFilmBorder}));
        auto panel = setup.panel();

        QCOMPARE(rowValue(panel.get(), u"File"_s), frame->fileName());
        QCOMPARE(rowValue(panel.get(), u"Frame"_s), u"%1 of 3"_s.arg(frame->number()));
        QVERIFY(rowValue(panel.get(), u"Rating"_s).isNull());
        // Set after the panel was built: the Rating row has to appear from the frame's own change,
        // with no new panel and no wait.
        frame->setRating(3);
        frame->setLabel(ColorLabel::red);
        QCOMPARE(rowValue(panel.get(), u"Rating"_s), u"★★★ · Red"_s);

        // The file's metadata and size, read in the background.
        QVERIFY(hasGroup(panel.get(), u"captureGroup"_s));
        QCOMPARE(rowValue(panel.get(), u"Camera"_s), u"ACME X-1"_s);
        QVERIFY(!rowValue(panel.get(), u"File size"_s).isEmpty());
        QCOMPARE(rowValue(panel.get(), u"Edits saved in"_s), u"Orvane's catalog (the file is never changed)"_s);

        // The roll: its folder's name without a title, no "Folder" row.
        QCOMPARE(rowValue(panel.get(), u"Name"_s), QFileInfo(setup.store.roll()->folder()).fileName());
        QVERIFY(rowValue(panel.get(), u"Folder"_s).isNull());
        QVERIFY(rowValue(panel.get(), u"Shot & developed"_s).isNull());
        // With a title, "Name" shows the title and the folder's name moves to a row of its own.
        setup.store.roll()->setCustomTitle(u"Summer"_s);
        QCOMPARE(rowValue(panel.get(), u"Name"_s), u"Summer"_s);
        QCOMPARE(rowValue(panel.get(), u"Folder"_s), QFileInfo(setup.store.roll()->folder()).fileName());

        // The conversion of a negative that found no border.
        QCOMPARE(panel->findChild<QLabel*>(u"baseDescription"_s)->text(), u"No clear border found"_s);
        QCOMPARE(rowValue(panel.get(), u"Auto exposure"_s), u"+0.50 stops"_s);
        QCOMPARE(rowValue(panel.get(), u"Warnings"_s),
                 u"No film border found — Analyze Roll to use the roll's border"_s);

        // A slide keeps its warnings but has no base line, exposure or
        // measured values.
        CorvelCore::ConversionSettings slide = frame->settings();
        // The settings are a copy, changed and set back on the frame, and the open panel must
        // follow. The base line and the measured header must be gone altogether, not just hidden,
        // since they are looked up without regard to visibility.
        slide.filmType = FilmType::slide;
        frame->setSettings(slide);
        QVERIFY(!panel->findChild<QWidget*>(u"filmBaseLine"_s));
        QVERIFY(rowValue(panel.get(), u"Auto exposure"_s).isNull());
        QVERIFY(!panel->measuredHeader());
        QVERIFY(!rowValue(panel.get(), u"Warnings"_s).isNull());
        QCOMPARE(rowValue(panel.get(), u"Film type"_s), u"Slide (E-6)"_s);
    }

    // The note needs both a camera raw scan and a film type other than positive: a raw positive
    // has none, and neither has a TIFF negative.
    void theCameraScanNote_data() {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<FilmType>("type");
        QTest::addColumn<bool>("note");
        QTest::newRow("raw negative") << true << FilmType::colorNegative << true;
        QTest::newRow("raw slide") << true << FilmType::slide << true;
        QTest::newRow("raw positive") << true << FilmType::positive << false;
        QTest::newRow("tiff negative") << false << FilmType::colorNegative << false;
    }
    void theCameraScanNote() {
        QFETCH(bool, raw);
        QFETCH(FilmType, type);
        QFETCH(bool, note);
        InfoSetup setup;
        CorvelCore::ConversionSettings settings = setup.store.frame()->settings();
        settings.filmType = type;
        setup.store.frame()->setSettings(settings);
        CorvelCore::ScanInfo info{};
        info.width = 30;
        info.height = 20;
        info.isCameraRaw = raw;
        info.make = "Nikon";
        info.model = "Z 9";
        setup.store.setInfo(info);
        auto panel = setup.panel();
        QCOMPARE(panel->findChild<QLabel*>(u"cameraScanNote"_s) != nullptr, note);
        QCOMPARE(rowValue(panel.get(), u"Size"_s), u"30 × 20 pixels"_s);
        // Two "Camera" rows: the file's (Camera & Exposure) and the scan's.
        QStringList cameras;
        for (QWidget* row : panel->findChildren<QWidget*>(u"infoRow"_s))
            if (row->accessibleName() == u"Camera"_s)
                cameras << row->findChild<QLabel*>(u"rowValue"_s)->text();
        // The file's camera is expected first and the scan's second, so the order of the sections
        // is checked too.
        QCOMPARE(cameras, (QStringList{u"ACME X-1"_s, u"Nikon Z 9"_s}));
    }

    void theLibraryPaneFollowsTheFrame() {
        InfoSetup setup;
        InfoPane pane(setup.store);
        QCOMPARE(pane.panel()->frame(), setup.store.frame());
        setup.editing.select(2);
        QCOMPARE(pane.panel()->frame(), setup.editing.frame(2));
    }

    void focalLengthAloneShowsNoCameraSection() {
        InfoSetup setup;
        // Facts with a focal length and nothing else: no size, so no "File size" row; no fields,
        // so no metadata section; and a focal length alone isn't enough to open the capture group.
        auto panel = setup.panel(setup.store.frame(), [](const QString&) {
            FileFacts facts;
            facts.metadata.focalLength = "50 mm";
            return facts;
        });
        QVERIFY(!hasGroup(panel.get(), u"captureGroup"_s));
        QVERIFY(!panel->findChild<QWidget*>(u"allMetadata"_s)->isVisibleTo(panel.get()));
        QVERIFY(rowValue(panel.get(), u"File size"_s).isNull());
    }

    void aLateReadIsDropped() {
        InfoSetup setup;
        const std::shared_ptr<Frame> first = setup.editing.frame(0);
        const std::shared_ptr<Frame> second = setup.editing.frame(1);
        LatchedReader latched;
        latched.answers[first->file()] = factsWithCamera("First");
        latched.answers[second->file()] = factsWithCamera("Second");
        latched.held = first->file();
        // Built directly and not through setup.panel(), which waits for all jobs to finish. The
        // first frame's read is held at the gate, so that wait would never end.
        auto panel = std::make_unique<InfoPanel>(setup.store, first, latched.reader());
        QVERIFY(!panel->facts());
        panel->setFrame(second);
        QVERIFY(!panel->facts());
        // Must come before waitForIdle(), or the held job would keep it waiting. The first frame's
        // answer can now arrive after the switch, and the panel has to drop it and keep the
        // second's.
        latched.gate->release();
        setup.editing.fixture.jobs.waitForIdle();
        QVERIFY(panel->facts());
        QCOMPARE(panel->facts()->metadata.camera.value_or(""), std::string("Second"));
    }

    void theMetadataList() {
        InfoSetup setup;
        auto panel = setup.panel();
        DisclosureHeader* header = panel->allMetadataHeader();
        QVERIFY(header->isVisibleTo(panel.get()));
        QVERIFY(!panel->metadataFilter()->isVisibleTo(panel.get()));
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(header->isOpen());
        QVERIFY(AppDefaults::store().value(QString::fromLatin1(InfoPanel::allMetadataKey)).toBool());
        QVERIFY(panel->metadataFilter()->isVisibleTo(panel.get()));

        // Looks the titles up anew at each call, because the list changes with the filter.
        auto groups = [&] {
            QStringList shown;
            for (QLabel* title : panel->findChildren<QLabel*>(u"metadataGroup"_s)) shown << title->text();
            return shown;
        };
        QCOMPARE(groups(), (QStringList{u"Camera"_s, u"Exposure"_s, u"GPS"_s, u"Lens"_s, u"Other"_s}));
        panel->metadataFilter()->setText(u"model"_s);
        QCOMPARE(groups(), (QStringList{u"Camera"_s, u"Lens"_s, u"Other"_s}));
        QCOMPARE(rowValue(panel.get(), u"Model"_s), u"X-1"_s);
        QVERIFY(rowValue(panel.get(), u"Make"_s).isNull());

        QTest::mouseClick(panel->copyAllButton(), Qt::LeftButton);
        const QString copied = QApplication::clipboard()->text();
        // The filter still says "model", which hides Make, yet Make is the first copied line: the
        // button copies all fields and not just those shown. Six lines give the five newlines
        // counted next.
        QVERIFY(copied.startsWith(u"Camera\tMake\tACME\n"_s));
        QCOMPARE(copied.count(u'\n'), 5);

        // Another panel, and a later launch, open it too.
        auto another = setup.panel();
        QVERIFY(another->allMetadataHeader()->isOpen());
        // The open state is shared between panels, but the filter's text belongs to one panel.
        QVERIFY(another->metadataFilter()->text().isEmpty());
    }

    void measuredValuesAreShared() {
        InfoSetup setup;
        setup.store.frame()->setAnalysis(analysisOf());
        auto panel = setup.panel();
        QVERIFY(panel->measuredHeader());
        QVERIFY(rowValue(panel.get(), u"Black point"_s).isNull());
        QTest::mouseClick(panel->measuredHeader(), Qt::LeftButton);
        QCOMPARE(rowValue(panel.get(), u"Black point"_s), u"1.000  1.000  1.000"_s);
        QCOMPARE(rowValue(panel.get(), u"Film base"_s), u"0.123  0.500  2.000"_s);

        auto another = setup.panel();
        QVERIFY(another->measuredHeader()->isOpen());
        // A panel shown again reads what another panel chose meanwhile.
        another->hide();
        // The other panel is hidden during this click, so it can't be caught up while on screen;
        // it has to read the stored state again when shown.
        QTest::mouseClick(panel->measuredHeader(), Qt::LeftButton);
        another->show();
        QVERIFY(!another->measuredHeader()->isOpen());
    }

    // ---- tags and notes ----

    void tagsAreTypedAndSuggested() {
        InfoSetup setup;
        auto panel = setup.panel();
        TagsEditor* tags = panel->tagsEditor();
        QVERIFY(tags->entry()->isEnabled());
        // Typed text is split at commas, and the blank part between two commas and the end after
        // the last one make no tag. Two tags remain.
        QTest::keyClicks(tags->entry(), u"beach, , sunset,"_s);
        QTest::keyClick(tags->entry(), Qt::Key_Return);
        QVERIFY(tags->entry()->text().isEmpty());
        QCOMPARE(setup.store.frame()->tags(), (QStringList{u"beach"_s, u"sunset"_s}));
        QStringList chips;
        for (TagChip* chip : tags->chips()->findChildren<TagChip*>()) chips << chip->tag();
        QCOMPARE(chips, (QStringList{u"beach"_s, u"sunset"_s}));
        QCOMPARE(tags->chips()->findChild<TagChip*>()->removeButton()->toolTip(),
                 u"Remove “beach” from this photo"_s);

        // A suggestion is one tag, whatever its name holds.
        setup.store.setTagCounts({{"a, b", 3}, {"beach", 9}});
        QList<QPushButton*> offered = tags->suggestions()->findChildren<QPushButton*>(u"tagSuggestion"_s);
        // "beach" has the higher count but is on the photo already, so one suggestion is left.
        // Clicking it adds "a, b" whole, where the same text typed would become two tags.
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.front()->text(), u"+ a, b"_s);
        QTest::mouseClick(offered.front(), Qt::LeftButton);
        QVERIFY(setup.store.frame()->tags().contains(u"a, b"_s));

        // Several selected: the note and the remove help name them.
        setup.store.selectAll();
        QVERIFY(tags->selectionNote()->isVisibleTo(panel.get()));
        QCOMPARE(tags->selectionNote()->text(), u"Applies to the 3 selected frames."_s);
        for (TagChip* chip : tags->chips()->findChildren<TagChip*>())
            QCOMPARE(chip->removeButton()->toolTip(), TagChip::removeHelp(chip->tag(), 3));
        QCOMPARE(TagChip::removeHelp(u"beach"_s, 3), u"Remove “beach” from the 3 selected photos"_s);
    }

    // A scan that arrives while another program holds the catalogue has no
    // catalogue id yet: its Notes field takes typing all the same, and its
    // notes and tags show in Info while they wait; once the program lets go
    // they are in the catalogue.
    void notesAndTagsOfAScanThatArrivedUnderTheLock() {
        InfoSetup setup;
        RollStore& store = setup.store;
        store.hookLibrary();
        store.connectCapture();
        // The lock has to be taken before the scan is added, otherwise the frame could get its
        // catalogue id at once and nothing would have to wait.
        QVERIFY(holder_->take());
        const QString scan = setup.editing.folder + u"/arrived.tif"_s;
        QVERIFY(StoreFixture::writeTinyTiff(scan));
        store.addCaptured(scan);
        setup.editing.fixture.jobs.waitForIdle();
        const std::shared_ptr<Frame> arrived = store.roll()->frames().back();
        QCOMPARE(arrived->fileName(), u"arrived.tif"_s);
        QVERIFY(!arrived->catalogID());
        store.select(static_cast<int>(store.roll()->frames().size()) - 1);
        QCOMPARE(store.frame(), arrived);

        auto panel = setup.panel(arrived, [](const QString&) { return FileFacts{}; });
        QPlainTextEdit* notes = panel->notesEditor()->editor();
        QVERIFY(notes->isEnabled());
        QTest::keyClicks(notes, u"found on the beach"_s);
        // Lets time pass before the waiting notes are looked up below. What is typed reaches the
        // frame at once, but its way to the catalogue is a separate step.
        setup.editing.advance(600);
        QTest::keyClicks(panel->tagsEditor()->entry(), u"dune"_s);
        QTest::keyClick(panel->tagsEditor()->entry(), Qt::Key_Return);
        QVERIFY(Library::catalogHeld());
        // With no catalogue id to go by, the waiting notes are found by the file's path.
        QCOMPARE(Library::waitingNotes(std::nullopt, arrived->file()), std::optional(u"found on the beach"_s));

        // Shown while they wait, also once the tags are read again.
        store.refreshTags();
        QStringList chips;
        for (TagChip* chip : panel->tagsEditor()->chips()->findChildren<TagChip*>()) chips << chip->tag();
        QCOMPARE(chips, QStringList{u"dune"_s});
        // Moving to another frame and back makes the editor load its text again, so this shows
        // that the notes come from what is kept and not from what was left in the field.
        panel->setFrame(setup.editing.frame(0));
        panel->setFrame(arrived);
        QCOMPARE(notes->toPlainText(), u"found on the beach"_s);
        QVERIFY(notes->isEnabled());

        holder_->letGo();
        // The waiting changes aren't written inside letGo(), so the check is repeated, with events
        // running, for up to ten seconds. The id and the stored values can be read after that.
        QTRY_VERIFY_WITH_TIMEOUT(!Library::catalogHeld(), 10000);
        QVERIFY(arrived->catalogID());
        const std::string id = arrived->catalogID()->toStdString();
        const std::string roll = store.roll()->catalogID()->toStdString();
        std::optional<std::string> stored;
        // Reads the notes back from the catalogue itself, since the frame would show them even if
        // they had never been written.
        for (const CorvelCore::ImageRecord& image : Library::catalog()->rollImages(roll))
            if (image.id == id)
                stored = image.notes;
        QCOMPARE(stored, std::optional<std::string>("found on the beach"));
        std::vector<std::string> tags;
        for (const CorvelCore::ImageTags& image : Library::catalog()->tagsForImages({id})) tags = image.tags;
        QCOMPARE(tags, std::vector<std::string>{"dune"});
    }

    void notesFollowTheFrame() {
        InfoSetup setup;
        const std::shared_ptr<Frame> first = setup.editing.frame(0);
        const std::shared_ptr<Frame> second = setup.editing.frame(1);
        second->setNotes(u"second's"_s);
        auto panel = setup.panel(first, [](const QString&) { return FileFacts{}; });
        QPlainTextEdit* editor = panel->notesEditor()->editor();
        QVERIFY(editor->isEnabled());
        QCOMPARE(editor->placeholderText(), u"Notes about this photo (searchable)"_s);
        QTest::keyClicks(editor, u"dusty"_s);
        QCOMPARE(first->notes(), u"dusty"_s);
        panel->setFrame(second);
        // Loading the second frame's notes changes the editor's text, just as typing does. The
        // checks after this make sure that the change is written to neither frame: the first keeps
        // "dusty" and the second its own text.
        QCOMPARE(editor->toPlainText(), u"second's"_s);
        QCOMPARE(first->notes(), u"dusty"_s);
        QCOMPARE(second->notes(), u"second's"_s);
    }
};

#include "support/TestMain.h"
TEST_MAIN(InspectorInfoTest)
#include "InspectorInfoTest.moc"
