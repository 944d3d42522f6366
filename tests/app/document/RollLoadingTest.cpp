// Loading a roll: the frames in file-name order, files put back after an
// interrupted rename, stored settings that can't be read, browsed folders,
// a catalogue that fails the reconciliation, roll shells, and refreshing a
// loaded roll from the catalogue.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTest>

#include "app/document/FolderPaths.h"
#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/services/LegacySidecars.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "client/Engine.h"
#include "app/services/CatalogHolder.h"
#include "support/CatalogSql.h"
#include "support/StoreFixture.h"
#include "support/TestFiles.h"

using namespace Qt::StringLiterals;
using test_support::runCatalogSql;
using test_support::readFile;
using test_support::writeFile;

namespace {

QStringList names(const FrameList& frames) {
    QStringList list;
    for (const auto& frame : frames)
        list << frame->fileName();
    return list;
}

QStringList entries(const QString& folder) {
    QStringList list = FolderPaths::entryNames(folder);
    list.sort();
    return list;
}

// "café.tif" with its "é" composed, and "naïve.tif" with its "ï" written
// decomposed (i + U+0308) and composed.
const QString composedName = u"caf\u00e9.tif"_s;
const QString decomposedName = u"nai\u0308ve.tif"_s;
const QString composedNaive = u"na\u00efve.tif"_s;

std::optional<CorvelCore::RollRecord> recordOf(const QString& folder) {
    for (CorvelCore::RollRecord& record : Library::catalog()->rolls())
        if (QString::fromStdString(record.folderPath) == FolderPaths::cleaned(folder))
            return record;
    return std::nullopt;
}

CorvelCore::Analysis someAnalysis() {
    CorvelCore::Analysis analysis{};
    analysis.autoExposure = 0.5f;
    return analysis;
}

}  // namespace

class RollLoadingTest : public QObject {
    Q_OBJECT

    StoreFixture fixture_;
    QStringList failures_;
    // Another program that takes the catalogue's write lock; made before
    // the catalogue opens here.
    std::unique_ptr<CatalogHolder> holder_;

  private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        holder_ = std::make_unique<CatalogHolder>(QFile::encodeName(Library::catalogFile()));
        QVERIFY(Library::catalog() != nullptr);
        Library::setFailed([this](const QString& sentence) { failures_ << sentence; });
    }

    void init() { failures_.clear(); }

    void cleanupTestCase() {
        Library::setFailed([](const QString&) {});
    }

    // Scans only (no hidden ones), letter case ignored, numbers by value,
    // numbered from 1; the frames' paths are those of the resolved folder.
    void framesInFileNameOrder() {
        const QString folder = fixture_.makeRoll(
            u"order"_s, {u"b.NEF"_s, u"a.tif"_s, u".c.nef"_s, u"notes.txt"_s, u"frame10.dng"_s, u"frame9.dng"_s});
        const QString link = fixture_.path(u"order-link"_s);
        QVERIFY(QFile::link(folder, link));

        const FrameList frames = RollStore::loadFrames(link, std::nullopt);
        QCOMPARE(names(frames), (QStringList{u"a.tif"_s, u"b.NEF"_s, u"frame9.dng"_s, u"frame10.dng"_s}));
        const QString real = QFileInfo(folder).canonicalFilePath();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            QCOMPARE(frames[i]->number(), static_cast<int>(i) + 1);
            QCOMPARE(frames[i]->file(), real + u'/' + frames[i]->fileName());
            QVERIFY(FolderPaths::holdsFile(link, frames[i]->file()));
        }
        QVERIFY(!FolderPaths::holdsFile(fixture_.path(u"other"_s), frames[0]->file()));
    }

    // A folder or a pipe with a scan's name is no frame; a link to a scan
    // is one, a link to nothing, to a device or to a folder is not.
    void onlyFilesAreFrames() {
        const QString folder = fixture_.makeRoll(u"kinds"_s, {u"a.tif"_s});
        QVERIFY(QDir().mkpath(folder + u"/b.tif"_s));
        QCOMPARE(::mkfifo(QFile::encodeName(folder + u"/c.tif"_s).constData(), 0600), 0);
        QVERIFY(QFile::link(folder + u"/a.tif"_s, folder + u"/d.tif"_s));
        QVERIFY(QFile::link(folder + u"/missing.tif"_s, folder + u"/e.tif"_s));
        QVERIFY(QFile::link(u"/dev/zero"_s, folder + u"/f.tif"_s));
        QVERIFY(QFile::link(u"/dev/urandom"_s, folder + u"/g.tif"_s));
        QVERIFY(QFile::link(folder + u"/b.tif"_s, folder + u"/h.tif"_s));
        QCOMPARE(names(RollStore::loadFrames(folder, std::nullopt)), (QStringList{u"a.tif"_s, u"d.tif"_s}));
        QVERIFY(failures_.isEmpty());
    }

    // A scan whose name isn't UTF-8 can't be reached through a path in text:
    // the load names it and says why it is left out, as a message of the
    // roll's own, not the catalogue's; opening a folder that holds only such
    // a scan still opens it as a roll.
    void scansWithNamesThatArentTextAreNamed() {
        const QString folder = fixture_.path(u"not-text"_s);
        const QString alone = fixture_.path(u"not-text-alone"_s);
        // Qt's own removal of the fixture's folder reaches no name that
        // isn't text: these folders go by their bytes, pass or fail.
        struct RemovedByBytes {
            QStringList folders;
            ~RemovedByBytes() {
                for (const QString& f : folders) {
                    std::error_code ignored;
                    std::filesystem::remove_all(QFile::encodeName(f).toStdString(), ignored);
                }
            }
        } const removed{{folder, alone}};
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + u"/a.tif"_s, "a"));
        const QByteArray bytes = QFile::encodeName(folder);
        for (const QByteArray name : {QByteArray("/b\xff.tif"), QByteArray("/c\xfe\xff.nef"), QByteArray("/d\xff.txt")}) {
            const int fd = ::open((bytes + name).constData(), O_CREAT | O_WRONLY, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const RollStore::FolderFrames read = RollStore::readFolder(folder, std::nullopt);
        QCOMPARE(names(read.frames), QStringList{u"a.tif"_s});
        QVERIFY(failures_.isEmpty());
        QVERIFY(read.leftOut);
        const QString sentence = *read.leftOut;
        QVERIFY2(sentence.startsWith(u"\u201Cb\uFFFD.tif\u201D, \u201Cc\uFFFD\uFFFD.nef\u201D aren't shown in "
                                     u"\u201Cnot-text\u201D"_s),
                 qPrintable(sentence));
        QVERIFY(!sentence.contains(u".txt"_s));
        RollStore& store = fixture_.store();
        store.openFolder(folder);
        QCOMPARE(store.roll()->leftOut(), read.leftOut);
        QCOMPARE(store.catalogProblem(), std::nullopt);

        QVERIFY(QDir().mkpath(alone));
        const int fd = ::open((QFile::encodeName(alone) + "/e\xff.tif").constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(RollStore::holdsScans(alone));
    }

    void interruptedRenamesArePutBack_data() {
        QTest::addColumn<QStringList>("files");  // each file holds its own name
        QTest::addColumn<QStringList>("after");  // the folder's entries after loading
        QTest::addColumn<QStringList>("frames");
        const QString temp = u"x.nef.corvel-renaming-1a2b3c4d"_s;
        QTest::newRow("alone") << QStringList{temp} << QStringList{u"x.nef"_s} << QStringList{u"x.nef"_s};
        QTest::newRow("name taken") << QStringList{u"x.nef"_s, temp} << QStringList{u"x.nef"_s, temp}
                                    << QStringList{u"x.nef"_s};
        QTest::newRow("no name before the mark")
            << QStringList{u".corvel-renaming-1a2b3c4d"_s} << QStringList{u".corvel-renaming-1a2b3c4d"_s}
            << QStringList{};
        QTest::newRow("the folder itself")
            << QStringList{u"..corvel-renaming-1a2b3c4d"_s} << QStringList{u"..corvel-renaming-1a2b3c4d"_s}
            << QStringList{};
        QTest::newRow("the folder above")
            << QStringList{u"...corvel-renaming-1a2b3c4d"_s} << QStringList{u"...corvel-renaming-1a2b3c4d"_s}
            << QStringList{};
    }
    void interruptedRenamesArePutBack() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, after);
        QFETCH(QStringList, frames);
        const QString folder = fixture_.path(u"renames/"_s + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        for (const QString& file : files)
            QVERIFY(writeFile(folder + u'/' + file, file.toUtf8()));
        const QStringList above = entries(QFileInfo(folder).path());

        QCOMPARE(names(RollStore::loadFrames(folder, std::nullopt)), frames);
        QCOMPARE(entries(folder), after);
        QCOMPARE(entries(QFileInfo(folder).path()), above);
        // Every file keeps what it held: nothing was replaced.
        if (files.size() == 2)
            QCOMPARE(readFile(folder + u"/x.nef"_s), "x.nef");
        else if (after == QStringList{u"x.nef"_s})
            QCOMPARE(readFile(folder + u"/x.nef"_s), files.front().toUtf8());
    }

    // Two temporary files of one name: the first goes back, the second never
    // replaces it.
    void aPutBackNeverReplaces() {
        const QString folder = fixture_.path(u"renames-twice"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString a = u"x.nef.corvel-renaming-aaaaaaaa"_s;
        const QString b = u"x.nef.corvel-renaming-bbbbbbbb"_s;
        QVERIFY(writeFile(folder + u'/' + a, "first"));
        QVERIFY(writeFile(folder + u'/' + b, "second"));
        RollStore::recoverRenames(folder);
        const QStringList left = entries(folder);
        QCOMPARE(left.size(), 2);
        QVERIFY(left.contains(u"x.nef"_s));
        const QString stayed = left.contains(a) ? a : b;
        QVERIFY(left.contains(stayed));
        QCOMPARE(readFile(folder + u"/x.nef"_s), stayed == a ? "second" : "first");
    }

    // Stored settings this version can't read: default settings, not
    // confirmed, the text kept; a refresh leaves all of it as it is.
    void unreadableStoredSettings() {
        const QString folder = fixture_.makeRoll(u"unread"_s, {u"a.tif"_s, u"b.tif"_s});
        RollStore& store = fixture_.store();
        store.openFolder(folder);
        const std::string id = store.rolls().front()->frames()[0]->catalogID()->toStdString();
        const std::string text = R"({"processVersion": "soon", "exposure": [)";
        Library::catalog()->saveImage(id, text, 2, std::string("blue"), CorvelCore::EditMark::keep);

        store.openFolder(folder);
        const std::shared_ptr<Roll> roll = store.rolls().front();
        const std::shared_ptr<Frame> frame = roll->frames()[0];
        QCOMPARE(frame->settings(), Frame::defaultSettings());
        QVERIFY(!frame->settingsConfirmed());
        QCOMPARE(frame->unreadSettingsJson(), std::optional(text));
        QCOMPARE(frame->rating(), 2);
        QCOMPARE(frame->label(), std::optional(ColorLabel::blue));
        // The other frame was never saved: no settings text at all.
        QVERIFY(!roll->frames()[1]->settingsConfirmed());
        QVERIFY(!roll->frames()[1]->unreadSettingsJson());

        frame->setAnalysis(someAnalysis());
        store.refreshFromCatalog(*roll);
        QCOMPARE(frame->settings(), Frame::defaultSettings());
        QVERIFY(!frame->settingsConfirmed());
        QCOMPARE(frame->unreadSettingsJson(), std::optional(text));
        QVERIFY(frame->analysis().has_value());
        QCOMPARE(Library::catalog()->rollImages(roll->catalogID()->toStdString()).front().settingsJson,
                 std::optional(text));
        QVERIFY(failures_.isEmpty());
    }

    // A legacy sidecar counts for a new catalogue roll's files; a browsed
    // folder reads none and writes nothing to the catalogue.
    void sidecarsOnlyForCatalogueRolls_data() {
        QTest::addColumn<bool>("browsed");
        QTest::newRow("catalogue roll") << false;
        QTest::newRow("browsed") << true;
    }
    void sidecarsOnlyForCatalogueRolls() {
        QFETCH(bool, browsed);
        const QString folder = fixture_.makeRoll(u"sidecars-"_s + (browsed ? u"browsed"_s : u"roll"_s), {u"a.tif"_s});
        const QByteArray sidecar = R"({"rating": 4, "label": "red", "settings": {"film_type": "slide"}})";
        const QString sidecarPath = Library::legacySidecarPath(folder + u"/a.tif"_s);
        QVERIFY(writeFile(sidecarPath, sidecar));
        const QDateTime written = QFileInfo(sidecarPath).lastModified();

        RollStore& store = fixture_.store();
        if (browsed)
            store.browse(folder);
        else
            store.openFolder(folder);
        const std::shared_ptr<Frame> frame = store.roll()->frames().front();
        if (browsed) {
            QVERIFY(store.roll()->isBrowsing());
            QVERIFY(!recordOf(folder));
            QVERIFY(!frame->catalogID());
            QCOMPARE(frame->rating(), 0);
            QVERIFY(!frame->label());
            QCOMPARE(frame->settings(), Frame::defaultSettings());
            QVERIFY(!frame->settingsConfirmed());
        } else {
            QVERIFY(recordOf(folder));
            QVERIFY(frame->catalogID());
            QCOMPARE(frame->rating(), 4);
            QCOMPARE(frame->label(), std::optional(ColorLabel::red));
            QVERIFY(frame->settingsConfirmed());
            QCOMPARE(frame->settings().filmType, CorvelCore::FilmType::slide);
        }
        // The sidecar itself stays as it was.
        QCOMPARE(readFile(sidecarPath), sidecar);
        QCOMPARE(QFileInfo(sidecarPath).lastModified(), written);
        QVERIFY(failures_.isEmpty());
    }

    // The catalogue fails the reconciliation: one sentence for the load, and
    // the roll still shows every scan, without catalogue data.
    void aFailedReconciliation() {
        QVERIFY(runCatalogSql("CREATE TRIGGER refuse_images BEFORE INSERT ON images WHEN NEW.file_name LIKE 'refuse-%' "
                       "BEGIN SELECT RAISE(ABORT, 'the disk is not writable'); END;"));
        const QString folder = fixture_.makeRoll(u"sync-refused"_s, {u"refuse-1.tif"_s, u"b.tif"_s, u"c.nef"_s});
        RollStore& store = fixture_.store();
        store.openFolder(folder);
        QVERIFY(runCatalogSql("DROP TRIGGER refuse_images;"));

        QCOMPARE(failures_.size(), 1);
        QVERIFY2(failures_.front().startsWith(
                     u"\u201Csync-refused\u201D couldn't be read from the catalog, so its edits aren't shown "
                     u"and changes to it can't be saved: "_s),
                 qPrintable(failures_.front()));
        const std::shared_ptr<Roll> roll = store.rolls().front();
        QVERIFY(roll->catalogID().has_value());
        QCOMPARE(names(roll->frames()), (QStringList{u"b.tif"_s, u"c.nef"_s, u"refuse-1.tif"_s}));
        for (const auto& frame : roll->frames()) {
            QVERIFY(!frame->catalogID());
            QVERIFY(!frame->settingsConfirmed());
            QVERIFY(frame->tags().isEmpty());
        }
    }

    // A shell lists nothing until it is shown; loading it then writes the
    // roll's stock into its frames.
    void aShellLoadsWhenShown() {
        const QString folder = fixture_.makeRoll(u"shell"_s, {u"a.tif"_s, u"b.tif"_s});
        RollStore& store = fixture_.store();
        store.openFolder(folder);
        CorvelCore::RollRecord record = *recordOf(folder);
        record.stock = "Tri-X 400";

        const std::shared_ptr<Roll> shell =
            RollStore::rollShell(folder, record, QSet<QString>{QString::fromStdString(record.id)});
        QVERIFY(!shell->loaded());
        QVERIFY(shell->frames().empty());
        QCOMPARE(shell->frameCount(), 2);
        QVERIFY(shell->catalogMixed());
        QCOMPARE(shell->customStock(), std::optional(u"Tri-X 400"_s));

        store.ensureLoaded(*shell);
        QVERIFY(shell->loaded());
        QCOMPARE(names(shell->frames()), (QStringList{u"a.tif"_s, u"b.tif"_s}));
        for (const auto& frame : shell->frames()) {
            QVERIFY(frame->catalogID().has_value());
            QCOMPARE(frame->settings().filmStock, std::optional<std::string>("Tri-X 400"));
        }
        // Without its own stock the roll takes the folder's, here none.
        shell->setCustomStock(std::nullopt);
        RollStore::syncFilmStock(*shell);
        for (const auto& frame : shell->frames())
            QVERIFY(!frame->settings().filmStock);
    }

    // Another frame object of the same image saved new settings: refreshing
    // takes them (dropping the analysis and thumbnail) and the rating, label
    // and tags; a frame whose stored settings are unchanged keeps its
    // analysis and thumbnail. The frame objects stay.
    void refreshingFromTheCatalogue() {
        const QString folder = fixture_.makeRoll(u"refresh"_s, {u"a.tif"_s, u"b.tif"_s});
        RollStore& store = fixture_.store();
        store.openFolder(folder);
        const std::shared_ptr<Roll> roll = store.rolls().front();
        const FrameList frames = roll->frames();
        for (const auto& frame : frames) {
            frame->setAnalysis(someAnalysis());
            frame->setAnalysisFor(CorvelCore::analysisKey(frame->settings()));
            frame->setThumbnail(QImage(4, 3, QImage::Format_RGB32));
        }
        const std::string imageA = frames[0]->catalogID()->toStdString();

        CorvelCore::ConversionSettings edited = frames[0]->settings();
        edited.exposure = 1.25f;
        const CorvelCore::FoundImage image{imageA, roll->catalogID()->toStdString(), folder.toStdString(), "a.tif",
                                           std::nullopt, 0, std::nullopt, std::nullopt, false};
        const std::shared_ptr<Frame> elsewhere = RollStore::frameFor(image, 1, edited);
        elsewhere->setRating(3);
        elsewhere->setLabel(ColorLabel::green);
        elsewhere->setUserEdited(true);
        Library::save(*elsewhere, false);
        Library::catalog()->addTags({imageA}, {"beach"});
        Library::catalog()->setImageNotes(imageA, std::string("sunset"));

        store.refreshFromCatalog(*roll);
        QCOMPARE(roll->frames(), frames);
        QCOMPARE(frames[0]->settings(), edited);
        QVERIFY(frames[0]->settingsConfirmed());
        QVERIFY(!frames[0]->analysis());
        QVERIFY(!frames[0]->analysisFor());
        QVERIFY(frames[0]->thumbnail().isNull());
        QCOMPARE(frames[0]->rating(), 3);
        QCOMPARE(frames[0]->label(), std::optional(ColorLabel::green));
        QVERIFY(frames[0]->userEdited());
        QCOMPARE(frames[0]->tags(), QStringList{u"beach"_s});
        QCOMPARE(frames[0]->notes(), u"sunset"_s);

        QVERIFY(frames[1]->analysis().has_value());
        QVERIFY(!frames[1]->thumbnail().isNull());
        QCOMPARE(frames[1]->rating(), 0);
        QVERIFY(frames[1]->tags().isEmpty());
        QVERIFY(failures_.isEmpty());
    }

    // A frame with a change still waiting to be saved keeps it when its roll
    // is shown again: the catalogue holds the state from before it, and the
    // save that goes in later writes the change, not that state.
    void aWaitingChangeOutlivesAReturnToItsRoll() {
        const QString folder = fixture_.makeRoll(u"waiting/r1"_s, {u"a.tif"_s, u"b.tif"_s});
        const QString other = fixture_.makeRoll(u"waiting/r2"_s, {u"c.tif"_s});
        RollStore& store = fixture_.store();
        store.openFolder(folder);
        const std::shared_ptr<Roll> roll = store.roll();
        const std::shared_ptr<Frame> frame = roll->frames()[0];
        const std::string id = frame->catalogID()->toStdString();
        Library::catalog()->saveImage(id, CorvelCore::settingsToJson(Frame::defaultSettings()), 1, std::nullopt,
                                      CorvelCore::EditMark::keep);

        // What a save that waits for the catalogue leaves behind.
        CorvelCore::ConversionSettings edited = Frame::defaultSettings();
        edited.orientation.quarterTurns = 1;
        frame->setSettings(edited);
        frame->setSettingsConfirmed(true);
        frame->setUserEdited(true);
        frame->setRating(4);
        frame->setLabel(ColorLabel::red);
        frame->setUnsaved(true);

        store.openFolder(other);
        store.show(roll, 0);
        QCOMPARE(store.frame(), frame);
        QCOMPARE(frame->settings(), edited);
        QVERIFY(frame->settingsConfirmed());
        QVERIFY(frame->userEdited());
        QCOMPARE(frame->rating(), 4);
        QCOMPARE(frame->label(), std::optional(ColorLabel::red));

        Library::save(*frame, false);
        QVERIFY(!frame->unsaved());
        const CorvelCore::ImageRecord stored = Library::catalog()->rollImages(roll->catalogID()->toStdString()).at(0);
        QCOMPARE(stored.rating, 4);
        QCOMPARE(stored.settingsJson, std::optional(CorvelCore::settingsToJson(edited)));

        // With nothing waiting, the catalogue's state is taken again.
        Library::catalog()->saveImage(id, CorvelCore::settingsToJson(Frame::defaultSettings()), 2, std::nullopt,
                                      CorvelCore::EditMark::keep);
        store.refreshFromCatalog(*roll);
        QCOMPARE(frame->settings(), Frame::defaultSettings());
        QCOMPARE(frame->rating(), 2);
        QVERIFY(failures_.isEmpty());
    }

    // A roll shown while another program holds the catalogue (a scan was
    // copied into it meanwhile): it shows what the catalogue holds, its
    // frames' changes wait with the other saves and win over a reading of
    // the roll, and once the program lets go the roll is read again, the
    // new scan in it.
    void aRollReadWhileTheCatalogueIsHeld() {
        const QString folder = fixture_.makeRoll(u"held/r1"_s, {u"a.tif"_s, u"b.tif"_s});
        const QString other = fixture_.makeRoll(u"held/r2"_s, {u"c.tif"_s});
        RollStore& store = fixture_.store();
        store.openFolder(folder);
        const std::shared_ptr<Roll> roll = store.roll();
        const std::string rollID = roll->catalogID()->toStdString();
        const std::string b = roll->frames()[1]->catalogID()->toStdString();
        Library::catalog()->saveImage(b, std::nullopt, 2, std::nullopt, CorvelCore::EditMark::keep);
        store.openFolder(other);

        QVERIFY(holder_->take());
        QVERIFY(StoreFixture::writeTinyTiff(folder + u"/new.tif"_s));
        store.show(roll, 0);
        QCOMPARE(names(roll->frames()), (QStringList{u"a.tif"_s, u"b.tif"_s, u"new.tif"_s}));
        const std::shared_ptr<Frame> shownB = roll->frames()[1];
        QCOMPARE(shownB->catalogID(), std::optional(QString::fromStdString(b)));
        QCOMPARE(shownB->rating(), 2);
        QVERIFY(!failures_.isEmpty());
        QVERIFY2(failures_.last().startsWith(u"\u201Cr1\u201D is shown as the catalog holds it, and scans new to it "
                                             u"wait: another program (\u201Csqlite3\u201D, process "_s),
                 qPrintable(failures_.last()));

        // An edit waits for the lock; a reading of the roll meanwhile keeps it.
        store.setRating(4, *shownB);
        QVERIFY(Library::catalogHeld());
        QVERIFY(shownB->unsaved());
        const FrameList reread = RollStore::readFolder(folder, roll->catalogID()).frames;
        QCOMPARE(reread.at(1)->rating(), 4);
        QVERIFY(reread.at(1)->unsaved());

        holder_->letGo();
        QTRY_VERIFY_WITH_TIMEOUT(!Library::catalogHeld(), 10000);
        fixture_.clock.advance(std::chrono::seconds(1));
        QCOMPARE(names(roll->frames()), (QStringList{u"a.tif"_s, u"b.tif"_s, u"new.tif"_s}));
        QVERIFY(roll->frames()[2]->catalogID().has_value());
        QCOMPARE(roll->frames()[1]->rating(), 4);
        QCOMPARE(Library::catalog()->rollImages(rollID).size(), std::size_t{3});
        for (const CorvelCore::ImageRecord& image : Library::catalog()->rollImages(rollID))
            if (image.id == b)
                QCOMPARE(image.rating, 4);
    }

    // Composed and decomposed names (the form files copied from a Mac have):
    // each frame finds its catalogue image (a legacy sidecar's edits too),
    // its rating is stored under the composed name, and the next launch
    // shows it again.
    void namesInEitherUnicodeFormKeepTheirEdits() {
        const QString decomposedEte = u"e\u0301te\u0301.tif"_s;
        const QStringList files{u"a.tif"_s, composedName, decomposedEte, decomposedName};
        const QString folder = fixture_.makeRoll(u"forms"_s, files);
        QVERIFY(writeFile(Library::legacySidecarPath(folder + u'/' + decomposedEte), R"({"rating": 1})"));
        RollStore& store = fixture_.store();
        store.openFolder(folder);
        const std::shared_ptr<Roll> roll = store.rolls().front();
        QCOMPARE(names(roll->frames()), files);
        QCOMPARE(roll->frames()[2]->rating(), 1);
        for (std::size_t i = 0; i < roll->frames().size(); ++i) {
            QVERIFY2(roll->frames()[i]->catalogID(), qPrintable(files[static_cast<qsizetype>(i)]));
            store.setRating(static_cast<int>(i) + 2, *roll->frames()[i]);
        }
        store.flushEdits();
        QVERIFY2(failures_.isEmpty(), qPrintable(failures_.join(u'\n')));

        QHash<QString, int> stored;
        for (const CorvelCore::ImageRecord& record : Library::catalog()->rollImages(roll->catalogID()->toStdString()))
            stored.insert(QString::fromStdString(record.fileName), record.rating);
        QCOMPARE(stored, (QHash<QString, int>{
                             {u"a.tif"_s, 2}, {composedName, 3}, {u"\u00e9t\u00e9.tif"_s, 4}, {composedNaive, 5}}));

        RollStore again(fixture_.services());
        again.openFolder(folder);
        const FrameList& frames = again.rolls().front()->frames();
        QCOMPARE(names(frames), files);
        for (std::size_t i = 0; i < frames.size(); ++i)
            QCOMPARE(frames[i]->rating(), static_cast<int>(i) + 2);
        // The file is reached by its name as listed.
        QVERIFY(QFileInfo::exists(frames[3]->file()));
        QVERIFY(frames[3]->file().endsWith(decomposedName));
    }

    // Two files whose names differ only in their Unicode form: the catalogue
    // keeps one image a name, so the roll shows the composed one with its own
    // edits and names the other, in a browsed folder too. Never one image
    // for both.
    void twoNamesThatDifferOnlyInUnicodeForm() {
        const QString twin = u"cafe\u0301.tif"_s;
        const QString folder = fixture_.makeRoll(u"twins/Roll"_s, {twin, u"b.tif"_s, composedName});
        RollStore& store = fixture_.store();
        store.openFolder(folder);
        const std::shared_ptr<Roll> roll = store.rolls().front();
        QCOMPARE(names(roll->frames()), (QStringList{u"b.tif"_s, composedName}));
        QCOMPARE(roll->leftOut(),
                 std::optional(u"\u201C"_s + twin +
                               u"\u201D isn't shown in \u201CRoll\u201D: another file there has the same name, with "
                               u"its accented letters written in another Unicode form, and Orvane keeps one set of "
                               u"edits for each name. Rename it in your file manager, then open the roll again."_s));
        const std::shared_ptr<Frame> shown = roll->frames()[1];
        QVERIFY(shown->catalogID());
        store.setRating(5, *shown);
        store.flushEdits();
        QVERIFY2(failures_.isEmpty(), qPrintable(failures_.join(u'\n')));

        RollStore again(fixture_.services());
        again.openFolder(folder);
        QCOMPARE(names(again.rolls().front()->frames()), (QStringList{u"b.tif"_s, composedName}));
        QCOMPARE(again.rolls().front()->frames()[1]->rating(), 5);
        QCOMPARE(again.rolls().front()->frames()[1]->catalogID(), shown->catalogID());
        QCOMPARE(Library::catalog()->rollImages(roll->catalogID()->toStdString()).size(), 2u);

        // Without a composed name, the first in code order is shown.
        const QString other = u"twins/Other"_s;
        // "ệ" as e with both marks, and as "ẹ" with the circumflex.
        const QString mixedMarks = u"\u1EB9\u0302.tif"_s;
        const QString swappedMarks = u"e\u0323\u0302.tif"_s;
        const RollStore::FolderFrames read =
            RollStore::readFolder(fixture_.makeRoll(other, {swappedMarks, mixedMarks}), std::nullopt);
        QCOMPARE(names(read.frames), QStringList{std::min(mixedMarks, swappedMarks)});
        QVERIFY(read.leftOut && read.leftOut->contains(std::max(mixedMarks, swappedMarks)));
    }

    // The catalogue finds an image under its composed name; its frame
    // reaches the file by the name the folder lists, whatever its form.
    void aFoundImageIsReachedByItsListedName() {
        const QString folder = fixture_.makeRoll(u"found-forms"_s, {decomposedName, u"b.tif"_s});
        auto found = [&](const QString& name) {
            return CorvelCore::FoundImage{"", "", folder.toStdString(), name.toStdString(), std::nullopt, 0,
                                          std::nullopt, std::nullopt, false};
        };
        QCOMPARE(RollStore::frameFor(found(composedNaive), 1, std::nullopt)->file(), folder + u'/' + decomposedName);
        QCOMPARE(RollStore::frameFor(found(decomposedName), 1, std::nullopt)->file(), folder + u'/' + decomposedName);
        QCOMPARE(RollStore::frameFor(found(u"b.tif"_s), 1, std::nullopt)->file(), folder + u"/b.tif"_s);
        // A file that isn't there keeps the catalogue's name.
        QCOMPARE(RollStore::frameFor(found(composedName), 1, std::nullopt)->file(), folder + u'/' + composedName);
    }

    // A found image's frame: with settings they are confirmed; without, the
    // defaults, and the stored text kept unread.
    void framesOfFoundImages() {
        const CorvelCore::FoundImage image{"", "", "/scans/roll", "x.tif", std::string("{broken"), 9,
                                           std::string("purple"), std::nullopt, true};
        const std::shared_ptr<Frame> bare = RollStore::frameFor(image, 7, std::nullopt);
        QCOMPARE(bare->file(), u"/scans/roll/x.tif"_s);
        QCOMPARE(bare->number(), 7);
        QVERIFY(!bare->catalogID());
        QVERIFY(!bare->settingsConfirmed());
        QCOMPARE(bare->unreadSettingsJson(), std::optional<std::string>("{broken"));
        QCOMPARE(bare->rating(), 5);
        QCOMPARE(bare->label(), std::optional(ColorLabel::purple));
        QVERIFY(bare->userEdited());

        const std::shared_ptr<Frame> withSettings = RollStore::frameFor(image, 1, CorvelCore::defaultSettings());
        QVERIFY(withSettings->settingsConfirmed());
        QVERIFY(!withSettings->unreadSettingsJson());
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(RollLoadingTest)
#include "RollLoadingTest.moc"
