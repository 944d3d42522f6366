// Guarded writes and frame saving against a real catalogue in a folder of
// the test's own (developer mode with `CORVEL_CATALOG_DIR`).
#include <algorithm>
#include <memory>
#include <system_error>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "CatalogHolder.h"
#include "app/document/Frame.h"
#include "app/document/FrameSaver.h"
#include "app/services/KeptChangesFile.h"
#include "app/services/Library.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

const QString retryAdvice =
    u"Make the change again; if it keeps happening, quit and reopen Orvane, or use Help \u203A Send Feedback."_s;
const QString diskFullAdvice =
    u"The disk the catalog is on is full. Free some space on it, then make the change again."_s;

}  // namespace

class LibraryWriteTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QStringList failures_;
    int changes_ = 0;
    std::string rollID_;
    QString roll_;
    std::unique_ptr<CatalogHolder> holder_;
    // For the tests after the first that holds the lock: one lets go for good.
    std::unique_ptr<CatalogHolder> laterHolder_;
    std::unique_ptr<CatalogHolder> replayHolder_;
    // One for each row of the unreadable-file test.
    std::vector<std::unique_ptr<CatalogHolder>> asideHolders_;
    QStringList heldEnded_;

    const CorvelCore::Catalog& catalog() { return *Library::catalog(); }

    CorvelCore::ImageRecord stored(const QString& fileName) {
        for (const CorvelCore::ImageRecord& image : catalog().rollImages(rollID_))
            if (image.fileName == fileName.toStdString())
                return image;
        qFatal("no image %s", qPrintable(fileName));
    }

    // The save of a frame whose image is gone for good, left waiting by
    // `aFailedSaveStaysUnsaved`, is tried again after each change that goes
    // in: its sentences are left out.
    void dropGoneFrame() {
        failures_.removeIf([](const QString& sentence) { return sentence.contains(u"\u201Cgone.tif\u201D"_s); });
    }

    bool tagged(const std::string& id, const std::string& tag) {
        for (const CorvelCore::ImageTags& image : catalog().tagsForImages({id}))
            if (std::ranges::find(image.tags, tag) != image.tags.end())
                return true;
        return false;
    }

    static bool writeKept(const QJsonObject& whole) {
        QFile file(KeptChangesFile::path());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(QJsonDocument(whole).toJson()) > 0;
    }

    // The entries set aside so far (the file is then emptied).
    static QJsonArray setAside() {
        QFile file(KeptChangesFile::asidePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value(u"changes"_s).toArray();
        file.close();
        file.remove();
        return entries;
    }

    std::unique_ptr<Frame> frame(const QString& fileName, bool withID = true) {
        auto made = std::make_unique<Frame>(roll_ + u'/' + fileName, CorvelCore::defaultSettings());
        if (withID)
            made->setCatalogID(QString::fromStdString(stored(fileName).id));
        return made;
    }

  private slots:
    void initTestCase() {
        // Before the first read of developer mode.
        qputenv("CORVEL_DEV", "1");
        qputenv("CORVEL_CATALOG_DIR", QFile::encodeName(dir_.path() + u"/catalog"_s));
        // Made before the catalogue opens here.
        holder_ = std::make_unique<CatalogHolder>(QFile::encodeName(Library::catalogFile()));
        laterHolder_ = std::make_unique<CatalogHolder>(QFile::encodeName(Library::catalogFile()));
        replayHolder_ = std::make_unique<CatalogHolder>(QFile::encodeName(Library::catalogFile()));
        for (int row = 0; row < 3; ++row)
            asideHolders_.push_back(std::make_unique<CatalogHolder>(QFile::encodeName(Library::catalogFile())));
        QVERIFY(Library::catalog() != nullptr);
        QCOMPARE(Library::catalogFile(), dir_.path() + u"/catalog/Corvel Pro.catalog"_s);
        Library::setFailed([this](const QString& sentence) { failures_.append(sentence); });
        Library::setChanged([this] { ++changes_; });
        Library::setHeldEnded([this](const QString& sentence) { heldEnded_.append(sentence); });
        roll_ = dir_.path() + u"/roll"_s;
        QVERIFY(QDir().mkpath(roll_));
        rollID_ = catalog().openRoll(roll_.toStdString(), std::nullopt).id;
        (void)catalog().syncImages(rollID_, {"a.tif", "b.tif", "c.tif", "d.tif"}, {});
    }

    // A test that fails while its holder holds the lock would leave it
    // held for every test after it.
    void cleanup() {
        for (const std::unique_ptr<CatalogHolder>* holder : {&holder_, &laterHolder_, &replayHolder_})
            if (*holder && (*holder)->holding())
                (*holder)->letGo();
        for (const std::unique_ptr<CatalogHolder>& holder : asideHolders_)
            if (holder->holding())
                holder->letGo();
    }

    void init() {
        failures_.clear();
        changes_ = 0;
        Library::setAdopt({});
    }

    void writeReturnsTheBodysValue() {
        const auto project = Library::write(u"create the project \u201CSummer\u201D"_s,
                                            [](const CorvelCore::Catalog& c) { return c.createProject("Summer"); });
        QVERIFY(project);
        QCOMPARE(project->name, "Summer");
        const auto removed = Library::write(u"remove the project \u201CSummer\u201D"_s,
                                            [&](const CorvelCore::Catalog& c) { c.removeProject(project->id); });
        QVERIFY(removed);
        QCOMPARE(failures_, QStringList());
    }

    void aFailedWriteIsOneSentence_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("expected");
        QTest::newRow("engine error") << 0
                                      << u"Couldn't rename the tag \u201Cdust\u201D: The tag is locked. "_s + retryAdvice;
        QTest::newRow("disk full") << 1 << u"Couldn't save a self-test change: write: "_s +
                                              QString::fromStdString(std::generic_category().message(ENOSPC)) +
                                              u' ' + diskFullAdvice;
        QTest::newRow("engine disk full") << 2
                                          << u"Couldn't rename the tag \u201Cdust\u201D: Database or disk is full. "_s +
                                                 diskFullAdvice;
    }

    void aFailedWriteIsOneSentence() {
        QFETCH(int, error);
        QFETCH(QString, expected);
        const QString what = error == 1 ? u"save a self-test change"_s : u"rename the tag \u201Cdust\u201D"_s;
        const auto result = Library::write(what, [&](const CorvelCore::Catalog&) -> int {
            using CorvelCore::CorvelError;
            if (error == 0)
                throw CorvelError(CorvelError::Kind::Catalog, "catalog: the tag is locked.");
            if (error == 1)
                throw std::system_error(std::make_error_code(std::errc::no_space_on_device), "write");
            throw CorvelError(CorvelError::Kind::Catalog, "catalog: database or disk is full");
        });
        QVERIFY(!result);
        QCOMPARE(failures_, QStringList{expected});
    }

    // The banner keeps the first; the hook hears both.
    void everyFailureReachesTheHook() {
        for (int i = 0; i < 2; ++i)
            (void)Library::write(u"remove the flat field"_s, [](const CorvelCore::Catalog&) {
                throw CorvelCore::CorvelError(CorvelCore::CorvelError::Kind::Catalog, "catalog: busy.");
            });
        QCOMPARE(failures_.size(), 2);
    }

    void savesSettingsRatingLabelAndMark() {
        auto a = frame(u"a.tif"_s);
        CorvelCore::ConversionSettings settings = a->settings();
        settings.exposure = 0.75f;
        a->setSettings(settings);
        a->setSettingsConfirmed(true);
        a->setRating(3);
        a->setLabel(ColorLabel::purple);
        a->setUserEdited(true);
        a->setUnsaved(true);
        Library::save(*a, false);
        QCOMPARE(failures_, QStringList());
        QVERIFY(!a->unsaved());
        QCOMPARE(changes_, 1);
        const CorvelCore::ImageRecord image = stored(u"a.tif"_s);
        QCOMPARE(image.rating, 3);
        QCOMPARE(image.label, std::optional<std::string>("purple"));
        QVERIFY(image.edited);
        QCOMPARE(image.settingsJson, std::optional(CorvelCore::settingsToJson(settings)));
    }

    void editMark_data() {
        QTest::addColumn<bool>("userEdited");
        QTest::addColumn<bool>("writingMark");
        QTest::addColumn<bool>("editedAfter");
        QTest::newRow("edited wins over the mark") << true << true << true;
        QTest::newRow("no mark keeps it") << false << false << true;
        QTest::newRow("undo to unedited clears it") << false << true << false;
    }

    void editMark() {
        QFETCH(bool, userEdited);
        QFETCH(bool, writingMark);
        QFETCH(bool, editedAfter);
        auto b = frame(u"b.tif"_s);
        b->setUserEdited(true);
        Library::save(*b, false);
        QVERIFY(stored(u"b.tif"_s).edited);
        b->setUserEdited(userEdited);
        Library::save(*b, writingMark);
        QCOMPARE(stored(u"b.tif"_s).edited, editedAfter);
        QCOMPARE(stored(u"b.tif"_s).label, std::nullopt);
    }

    void unconfirmedSettingsGoBackAsTheyWereRead() {
        auto c = frame(u"c.tif"_s);
        CorvelCore::ConversionSettings read = CorvelCore::defaultSettings();
        read.contrast = 0.3f;
        const std::string json = CorvelCore::settingsToJson(read);
        c->setUnreadSettingsJson(json);
        c->setSettingsConfirmed(false);
        CorvelCore::ConversionSettings differs = c->settings();
        differs.exposure = 2.0f;
        c->setSettings(differs);
        Library::save(*c, false);
        QCOMPARE(stored(u"c.tif"_s).settingsJson, std::optional(json));
    }

    void aFrameWithoutIdIsAdoptedFirst() {
        auto d = frame(u"d.tif"_s, false);
        const QString id = QString::fromStdString(stored(u"d.tif"_s).id);
        int asked = 0;
        Library::setAdopt([&](Frame& adopted) {
            ++asked;
            adopted.setCatalogID(id);
        });
        d->setRating(5);
        Library::save(*d, false);
        QCOMPARE(asked, 1);
        QCOMPARE(failures_, QStringList());
        QCOMPARE(stored(u"d.tif"_s).rating, 5);
    }

    void aFrameNobodyAdoptsIsReported() {
        Frame browsed(u"/elsewhere/e.tif"_s, CorvelCore::defaultSettings());
        Library::save(browsed, false);
        QCOMPARE(failures_, QStringList{u"Changes to \u201Ce.tif\u201D can't be saved: its roll couldn't be read from "
                                        u"the catalog. Quit and reopen Orvane; if it keeps happening, use Help \u203A "
                                        u"Send Feedback."_s});
        QVERIFY(browsed.unsaved());
        QCOMPARE(changes_, 0);
    }

    // The engine refuses the save: reported, the frame stays unsaved, the
    // changed hook still runs, and the save is waiting to be tried again.
    void aFailedSaveStaysUnsaved() {
        Frame gone(roll_ + u"/gone.tif"_s, CorvelCore::defaultSettings());
        gone.setCatalogID(u"no-such-image"_s);
        Library::save(gone, false);
        QCOMPARE(failures_.size(), 1);
        QVERIFY(failures_.at(0).startsWith(u"Your change to \u201Cgone.tif\u201D couldn't be saved in the catalog: "_s));
        QVERIFY(failures_.at(0).endsWith(retryAdvice));
        QVERIFY(gone.unsaved());
        QCOMPARE(changes_, 1);
        QCOMPARE(Library::unsavedCount(), 1);

        // A later save that succeeds tries it again; it still fails and waits.
        auto a = frame(u"a.tif"_s);
        Library::save(*a, false);
        QCOMPARE(Library::unsavedCount(), 1);
        QVERIFY(gone.unsaved());
        QVERIFY(!a->unsaved());
    }

    // Another program holds the catalogue's write lock: the save gives the
    // window back within the catalogue's short wait and says who holds it;
    // the saves after it wait without trying the catalogue; once the program
    // lets go, the timer saves every one of them as it is by then, and the
    // sentence is taken back.
    void savesWaitForAnotherProgramsLock() {
        auto a = frame(u"a.tif"_s);
        auto b = frame(u"b.tif"_s);
        QVERIFY(holder_->take());
        const QString holder = u"another program (\u201Csqlite3\u201D, process "_s + QString::number(holder_->pid()) +
                               u") is using the catalog"_s;

        // The catalogue's short wait, not the 5 s a write of its own waits
        // for the lock: the bound leaves a busy machine's disk room.
        a->setRating(2);
        QElapsedTimer waited;
        waited.start();
        Library::save(*a, false);
        QVERIFY2(waited.elapsed() < 2500, qPrintable(QString::number(waited.elapsed())));
        const QString sentence = u"Your change to \u201Ca.tif\u201D isn't saved yet: "_s + holder +
                                 u". Quit that program: Orvane keeps your changes meanwhile and saves them as soon as "
                                 u"the catalog is free."_s;
        QCOMPARE(failures_, QStringList{sentence});
        QVERIFY(a->unsaved());
        QVERIFY(Library::catalogHeld());

        // Later changes wait at once, a newer one of a frame in place of its
        // older one, and nothing more is said. They don't try the catalogue:
        // the program has let go by then, and they still wait for the timer.
        holder_->letGo();
        b->setRating(5);
        a->setRating(3);
        Library::save(*b, false);
        Library::save(*a, false);
        QCOMPARE(failures_, QStringList{sentence});
        QVERIFY(b->unsaved());
        QCOMPARE(stored(u"b.tif"_s).rating, 0);
        QCOMPARE(stored(u"a.tif"_s).rating, 0);
        QCOMPARE(Library::waitingCount(), 2);
        QVERIFY(Library::catalogHeld());

        QTRY_VERIFY_WITH_TIMEOUT(!Library::catalogHeld(), 5000);
        QCOMPARE(stored(u"a.tif"_s).rating, 3);
        QCOMPARE(stored(u"b.tif"_s).rating, 5);
        QVERIFY(!a->unsaved());
        QVERIFY(!b->unsaved());
        QCOMPARE(heldEnded_, QStringList{sentence});
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
    }

    // Tags and notes take the saves' way under another program's lock: kept
    // (in memory and in the file beside the catalogue), the holder named, no
    // advice to make the change again, and written once the program lets go.
    void tagsAndNotesWaitForAnotherProgramsLock() {
        const std::string c = stored(u"c.tif"_s).id;
        const std::string d = stored(u"d.tif"_s).id;
        QVERIFY(laterHolder_->take());
        using Kind = Library::KeptChange::Kind;
        Library::KeptChange tag = Library::keptChange(Kind::addTags, u"add the tag \u201Cbeach\u201D"_s, {c, d});
        tag.names = {"beach"};
        const Library::KeptChange notes =
            Library::keptChange(Kind::notes, u"save the notes for \u201Cc.tif\u201D"_s, {c}, "scratched");
        QVERIFY(Library::change(tag));
        QVERIFY(Library::change(notes));
        const QString sentence = u"Orvane couldn't add the tag \u201Cbeach\u201D yet: another program "
                                 u"(\u201Csqlite3\u201D, process "_s +
                                 QString::number(laterHolder_->pid()) +
                                 u") is using the catalog. Quit that program: Orvane keeps your changes meanwhile and "
                                 u"saves them as soon as the catalog is free."_s;
        QCOMPARE(failures_, QStringList{sentence});
        QVERIFY(Library::catalogHeld());
        QCOMPARE(Library::waitingCount(), 2);
        QCOMPARE(Library::withWaitingTags(QString::fromStdString(c), {}, {}), QStringList{u"beach"_s});
        QCOMPARE(Library::waitingNotes(QString::fromStdString(c), {}), std::optional(u"scratched"_s));
        const auto listed = KeptChangesFile::read(KeptChangesFile::path());
        QVERIFY(listed);
        // Each with an id of its own, for the catalogue it was made to.
        const std::string identity = catalog().identity();
        QCOMPARE(listed->catalog, QString::fromStdString(identity));
        std::vector<Library::KeptChange> read = listed->changes;
        QCOMPARE(read.size(), std::size_t{2});
        QCOMPARE(read[0].id.size(), std::size_t{36});
        QVERIFY(read[1].id.size() == 36 && read[1].id != read[0].id);
        for (Library::KeptChange& change : read) {
            QCOMPARE(change.catalog, identity);
            change.id.clear();
            change.catalog.clear();
        }
        QCOMPARE(read, (std::vector<Library::KeptChange>{tag, notes}));

        laterHolder_->letGo();
        QTRY_VERIFY_WITH_TIMEOUT(!Library::catalogHeld(), 5000);
        QCOMPARE(stored(u"c.tif"_s).notes, std::optional<std::string>("scratched"));
        for (const CorvelCore::ImageTags& image : catalog().rollTags(rollID_))
            QCOMPARE(image.tags, std::vector<std::string>{"beach"});
        QCOMPARE(catalog().rollTags(rollID_).size(), std::size_t{2});
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
        dropGoneFrame();
        QCOMPARE(failures_, QStringList{sentence});
    }

    // A holder the table of locks doesn't list (it let go in between, it
    // runs in another namespace; here a connection of this same process)
    // still keeps a tag and a note waiting, not dropped after a sentence:
    // the catalogue's failure is of the held kind, whatever its words.
    void aTagAndANoteWhoseHolderIsNotListedStillWait() {
        const std::string c = stored(u"c.tif"_s).id;
        sqlite3* unlisted = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(Library::catalogFile()).constData(), &unlisted,
                                 SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(unlisted, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        using Kind = Library::KeptChange::Kind;
        Library::KeptChange tag = Library::keptChange(Kind::addTags, u"add the tag \u201Csea\u201D"_s, {c});
        tag.names = {"sea"};
        const Library::KeptChange notes =
            Library::keptChange(Kind::notes, u"save the notes for \u201Cc.tif\u201D"_s, {c}, "faded");
        QVERIFY(Library::change(tag));
        QVERIFY(Library::change(notes));
        QCOMPARE(failures_, QStringList{u"Orvane couldn't add the tag \u201Csea\u201D yet: another program is using "
                                        u"the catalog. Quit that program: Orvane keeps your changes meanwhile and "
                                        u"saves them as soon as the catalog is free."_s});
        QVERIFY(Library::catalogHeld());
        QCOMPARE(Library::waitingCount(), 2);

        QCOMPARE(sqlite3_exec(unlisted, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(unlisted);
        QTRY_VERIFY_WITH_TIMEOUT(!Library::catalogHeld(), 5000);
        QCOMPARE(stored(u"c.tif"_s).notes, std::optional<std::string>("faded"));
        bool tagged = false;
        for (const CorvelCore::ImageTags& image : catalog().rollTags(rollID_))
            if (image.imageId == c)
                tagged = std::ranges::find(image.tags, std::string("sea")) != image.tags.end();
        QVERIFY(tagged);
    }

    // What the file beside the catalogue lists (a run ended under the lock)
    // goes in at the next launch, and the file goes.
    void theNextLaunchSavesWhatTheFileKept() {
        const std::string b = stored(u"b.tif"_s).id;
        using Kind = Library::KeptChange::Kind;
        Library::KeptChange save = Library::keptChange(Kind::image, u"save your change to \u201Cb.tif\u201D"_s, {b});
        save.fileName = u"b.tif"_s;
        save.rating = 1;
        save.mark = CorvelCore::EditMark::edited;
        const std::vector<Library::KeptChange> kept{
            save, Library::keptChange(Kind::notes, u"save the notes for \u201Cb.tif\u201D"_s, {b}, "kept")};
        QVERIFY(KeptChangesFile::write(KeptChangesFile::path(), QString(), kept));
        QCOMPARE(Library::saveKeptFromLastTime(), 2);
        QCOMPARE(stored(u"b.tif"_s).rating, 1);
        QCOMPARE(stored(u"b.tif"_s).notes, std::optional<std::string>("kept"));
        QVERIFY(stored(u"b.tif"_s).edited);
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
        QCOMPARE(Library::waitingCount(), 0);
        dropGoneFrame();
        QCOMPARE(failures_, QStringList());
    }

    // A file of kept changes as an older or newer version wrote it: what
    // this version can read goes in; what it can't is kept beside the
    // catalogue with the reason, said once, and the file goes.
    void anEntryThisVersionCantReadIsKeptAside() {
        const std::string b = stored(u"b.tif"_s).id;
        const QJsonArray changes{
            QJsonObject{{u"kind"_s, u"notes"_s}, {u"what"_s, u"save the notes"_s},
                        {u"ids"_s, QJsonArray{QString::fromStdString(b)}}, {u"text"_s, u"readable"_s}},
            QJsonObject{{u"kind"_s, u"paintBucket"_s}, {u"what"_s, u"fill"_s},
                        {u"ids"_s, QJsonArray{QString::fromStdString(b)}}},
            QJsonObject{{u"kind"_s, u"image"_s}, {u"what"_s, u"save"_s}, {u"mark"_s, u"sparkly"_s},
                        {u"ids"_s, QJsonArray{QString::fromStdString(b)}}},
            QJsonObject{{u"kind"_s, u"guessedFilmTypes"_s}, {u"what"_s, u"record"_s},
                        {u"ids"_s, QJsonArray{QString::fromStdString(b)}}, {u"filmTypes"_s, QJsonArray{u"infrared"_s}}},
        };
        // The first format: no catalogue named, no numbers.
        QVERIFY(writeKept(QJsonObject{{u"version"_s, 1}, {u"changes"_s, changes}}));
        const int savedBefore = Library::keptSavedFromLastTime();
        QCOMPARE(Library::saveKeptFromLastTime(), 1);
        QCOMPARE(stored(u"b.tif"_s).notes, std::optional<std::string>("readable"));
        QCOMPARE(Library::keptSavedFromLastTime() - savedBefore, 1);
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
        dropGoneFrame();
        QCOMPARE(failures_.size(), 1);
        QVERIFY2(failures_.front().startsWith(u"3 changes that waited to be saved when Orvane last quit can't be read "
                                              u"by this version of Orvane, so they weren't saved. They're kept in"_s),
                 qPrintable(failures_.front()));
        const QJsonArray aside = setAside();
        QCOMPARE(aside.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QJsonObject entry = aside.at(i).toObject();
            QCOMPARE(entry.take(u"why"_s).toString(), u"this version of Orvane can't read it"_s);
            QCOMPARE(entry, changes.at(i + 1).toObject());
        }
    }

    // Kept changes read into a catalogue they weren't made to: another
    // catalogue's (this one replaced) are set aside whole; changes to photos
    // or rolls this one doesn't have (a catalogue restored from a backup)
    // are set aside and the rest go in. Each is said once, never as saved,
    // and no later save brings it back.
    void keptChangesThatCantGoInAreSetAside() {
        const std::string a = stored(u"a.tif"_s).id;
        const std::string c = stored(u"c.tif"_s).id;
        using Kind = Library::KeptChange::Kind;
        const Library::KeptChange elsewhere =
            Library::keptChange(Kind::notes, u"save the notes for \u201Ca.tif\u201D"_s, {a}, "elsewhere");
        QVERIFY(KeptChangesFile::write(KeptChangesFile::path(), u"another-catalog"_s, {elsewhere}));
        const int savedBefore = Library::keptSavedFromLastTime();
        QCOMPARE(Library::saveKeptFromLastTime(), 0);
        QCOMPARE(stored(u"a.tif"_s).notes, std::nullopt);
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
        dropGoneFrame();
        QCOMPARE(failures_.size(), 1);
        QVERIFY2(failures_.front().startsWith(u"One change that waited to be saved when Orvane last quit was made to "
                                              u"another catalog, so Orvane didn't save it in this one. It's kept in"_s),
                 qPrintable(failures_.front()));
        failures_.clear();

        Library::KeptChange goneSave = Library::keptChange(Kind::image, u"save your change to \u201Cx.tif\u201D"_s,
                                                           {"00000000-0000-4000-8000-000000000001"});
        goneSave.fileName = u"x.tif"_s;
        goneSave.rating = 2;
        const Library::KeptChange goneNotes = Library::keptChange(
            Kind::notes, u"save the notes for \u201Cx.tif\u201D"_s, {"00000000-0000-4000-8000-000000000001"}, "lost");
        const Library::KeptChange goneRoll = Library::keptChange(
            Kind::rollDetails, u"save the roll details"_s, {"00000000-0000-4000-8000-000000000002"}, "{}");
        const Library::KeptChange present =
            Library::keptChange(Kind::notes, u"save the notes for \u201Cc.tif\u201D"_s, {c}, "present");
        QVERIFY(KeptChangesFile::write(KeptChangesFile::path(), QString::fromStdString(catalog().identity()),
                                       {goneSave, goneNotes, goneRoll, present}));
        QCOMPARE(Library::saveKeptFromLastTime(), 4);
        QCOMPARE(stored(u"c.tif"_s).notes, std::optional<std::string>("present"));
        QCOMPARE(Library::keptSavedFromLastTime() - savedBefore, 1);
        QCOMPARE(Library::waitingCount(), 0);
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
        dropGoneFrame();
        QCOMPARE(failures_.size(), 1);
        QVERIFY2(failures_.front().startsWith(u"Orvane couldn't save 3 changes into this catalog. The first was to "
                                              u"save your change to \u201Cx.tif\u201D: the photo it was made to isn't "
                                              u"in this catalog. They're kept in"_s),
                 qPrintable(failures_.front()));
        QVERIFY(!failures_.front().contains(u"FOREIGN KEY"_s));
        QCOMPARE(setAside().size(), 4);

        // A later save brings none of it back.
        failures_.clear();
        auto d = frame(u"d.tif"_s);
        d->setRating(1);
        Library::save(*d, false);
        dropGoneFrame();
        QCOMPARE(failures_, QStringList());
    }

    // A file of the first format read while another program holds the
    // catalogue: listed again at once with the catalogue it belongs to and
    // an id for each change, so that none can go in twice; saved once the
    // program lets go, its id recorded with it.
    void aFileOfTheFirstFormatGetsIdsBeforeItsChangesGoIn() {
        const std::string a = stored(u"a.tif"_s).id;
        const QJsonArray changes{QJsonObject{{u"kind"_s, u"notes"_s},
                                             {u"what"_s, u"save the notes for \u201Ca.tif\u201D"_s},
                                             {u"ids"_s, QJsonArray{QString::fromStdString(a)}},
                                             {u"text"_s, u"first format"_s}}};
        QVERIFY(writeKept(QJsonObject{{u"version"_s, 1}, {u"changes"_s, changes}}));
        QVERIFY(replayHolder_->take());
        QCOMPARE(Library::saveKeptFromLastTime(), 1);
        QVERIFY(Library::catalogHeld());
        const auto listed = KeptChangesFile::read(KeptChangesFile::path());
        replayHolder_->letGo();
        QVERIFY(listed);
        QCOMPARE(listed->catalog, QString::fromStdString(catalog().identity()));
        // Listed with the save of the gone frame the lock caught too.
        const auto notes =
            std::ranges::find(listed->changes, Library::KeptChange::Kind::notes, &Library::KeptChange::kind);
        QVERIFY(notes != listed->changes.end());
        QCOMPARE(notes->id.size(), std::size_t{36});
        QCOMPARE(notes->catalog, catalog().identity());

        QTRY_VERIFY_WITH_TIMEOUT(!Library::catalogHeld(), 5000);
        QCOMPARE(stored(u"a.tif"_s).notes, std::optional<std::string>("first format"));
        // In, by its id: it is not begun again.
        QVERIFY(!catalog().beginKeptChange(notes->id, 0));
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
    }

    // A process ended between writing the new list beside the file and
    // putting it in place: a complete list there is the newest, read on
    // launch and put in place; an incomplete one is dropped, and the list in
    // the file is the one in force.
    void aListLeftBesideTheFileIsReadWhenComplete_data() {
        QTest::addColumn<bool>("complete");
        QTest::newRow("complete") << true;
        QTest::newRow("cut short") << false;
    }
    void aListLeftBesideTheFileIsReadWhenComplete() {
        QFETCH(bool, complete);
        const std::string b = stored(u"b.tif"_s).id;
        using Kind = Library::KeptChange::Kind;
        const QString identity = QString::fromStdString(catalog().identity());
        Library::KeptChange older = Library::keptChange(Kind::notes, u"save the notes for \u201Cb.tif\u201D"_s, {b},
                                                        "in the file");
        older.id = Library::newChangeID();
        Library::KeptChange newer = older;
        newer.id = Library::newChangeID();
        newer.text = "beside the file";
        QVERIFY(KeptChangesFile::write(KeptChangesFile::path(), identity, {older}));
        const QString beside = KeptChangesFile::path() + u".new"_s;
        QVERIFY(KeptChangesFile::write(beside, identity, {newer}));
        if (!complete) {
            QFile cut(beside);
            QVERIFY(cut.open(QIODevice::ReadWrite));
            QVERIFY(cut.resize(cut.size() / 2));
        }
        QCOMPARE(Library::saveKeptFromLastTime(), 1);
        QCOMPARE(stored(u"b.tif"_s).notes, std::optional<std::string>(complete ? "beside the file" : "in the file"));
        QVERIFY(!QFile::exists(beside));
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
        dropGoneFrame();
        QCOMPARE(failures_, QStringList());
    }

    // A file of kept changes that can't be read (cut short, or garbage) is
    // moved beside the catalogue under a name that says so, and said; what
    // is kept later is written in its place, never over it.
    void anUnreadableFileIsMovedAsideBeforeAnythingNewIsWritten_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("holder");
        QTest::newRow("cut short") << QByteArray("{\"version\": 3, \"changes\": [{\"kind\": \"notes\", \"wh") << 0;
        QTest::newRow("garbage") << QByteArray("\x00\x13not a list at all", 19) << 1;
        QTest::newRow("no list") << QByteArray("{\"version\": 3}") << 2;
    }
    void anUnreadableFileIsMovedAsideBeforeAnythingNewIsWritten() {
        QFETCH(QByteArray, contents);
        QFETCH(int, holder);
        const QString folder = QFileInfo(KeptChangesFile::path()).path();
        for (const QString& left : QDir(folder).entryList({u"Unsaved Changes (unreadable*"_s}))
            QFile::remove(folder + u'/' + left);
        {
            QFile file(KeptChangesFile::path());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(contents), contents.size());
        }
        QCOMPARE(Library::saveKeptFromLastTime(), 0);
        const QString moved = folder + u"/Unsaved Changes (unreadable).json"_s;
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
        QFile kept(moved);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), contents);
        dropGoneFrame();
        QCOMPARE(failures_.size(), 1);
        QVERIFY2(failures_.front().startsWith(u"The changes that waited to be saved when Orvane last quit couldn't be "
                                              u"read from \u201C"_s + KeptChangesFile::path() + u"\u201D: "_s),
                 qPrintable(failures_.front()));
        QVERIFY2(failures_.front().endsWith(u". It's kept as \u201C"_s + moved + u"\u201D, and nothing in it was saved."_s),
                 qPrintable(failures_.front()));

        // The next list kept is a file of its own.
        const std::string c = stored(u"c.tif"_s).id;
        CatalogHolder& other = *asideHolders_[static_cast<std::size_t>(holder)];
        QVERIFY(other.take());
        QVERIFY(Library::change(Library::keptChange(Library::KeptChange::Kind::notes,
                                                    u"save the notes for \u201Cc.tif\u201D"_s, {c}, "later")));
        QVERIFY(KeptChangesFile::read(KeptChangesFile::path()));
        other.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(!Library::catalogHeld(), 5000);
        QVERIFY(kept.seek(0));
        QCOMPARE(kept.readAll(), contents);
    }

    // A process ended after the kept changes went in but before the file
    // was rewritten: read again, they don't go in again (no second history
    // row; a tag rename doesn't rename the tag made since).
    void keptChangesReadTwiceGoInOnce() {
        const std::string b = stored(u"b.tif"_s).id;
        const std::string c = stored(u"c.tif"_s).id;
        const std::string d = stored(u"d.tif"_s).id;
        catalog().addTags({c}, {"old"});
        using Kind = Library::KeptChange::Kind;
        Library::KeptChange save = Library::keptChange(Kind::image, u"save your change to \u201Cb.tif\u201D"_s, {b});
        save.fileName = u"b.tif"_s;
        save.rating = 5;
        save.id = Library::newChangeID();
        Library::KeptChange rename = Library::keptChange(Kind::renameTag, u"rename the tag \u201Cold\u201D"_s, {});
        rename.names = {"old", "new"};
        rename.id = Library::newChangeID();
        const QString identity = QString::fromStdString(catalog().identity());
        const std::size_t historyBefore = catalog().history(b).size();

        QVERIFY(KeptChangesFile::write(KeptChangesFile::path(), identity, {save, rename}));
        QCOMPARE(Library::saveKeptFromLastTime(), 2);
        QCOMPARE(catalog().history(b).size(), historyBefore + 1);
        QVERIFY(tagged(c, "new") && !tagged(c, "old"));

        // The user makes a tag "old" again; the file comes back as it was.
        catalog().addTags({d}, {"old"});
        QVERIFY(KeptChangesFile::write(KeptChangesFile::path(), identity, {save, rename}));
        QCOMPARE(Library::saveKeptFromLastTime(), 2);
        QCOMPARE(catalog().history(b).size(), historyBefore + 1);
        QVERIFY(tagged(d, "old") && !tagged(d, "new"));
        QCOMPARE(stored(u"b.tif"_s).rating, 5);
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
        dropGoneFrame();
        QCOMPARE(failures_, QStringList());
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(LibraryWriteTest)
#include "LibraryWriteTest.moc"
