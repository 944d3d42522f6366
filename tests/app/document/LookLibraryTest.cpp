// Imported Looks: duplicates of known Looks, changed copies of built-in and
// imported Looks, file names and their clashes, the extensions read, ids of
// files that share one, and a failed write that must not lose a Look.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "app/document/LookLibrary.h"
#include "app/editing/EditingSetup.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::Look;

namespace {

// Runs Looks through real files: a LookSetup writes a Look into its temporary folder and imports
// it, and the test then compares the store's Looks, the frame's Look, the alerts and the files in
// the Looks folder. That folder is shared on disk by all tests, so init empties it before each
// one. A store reads the folder when it is built, so files meant to be found at the start are
// written before the LookSetup is made. The last tests call LookLibrary directly, with a list of
// known Looks or a writer of their own.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Written with the library's own serializer, so a test file is as readable as an exported one, and
// a refusal comes from the Look, its size or its name.
QByteArray json(const Look& look) { return QByteArray::fromStdString(CorvelCore::lookToJson(look)); }

// A Look of its own: the first built-in Look with another id, name and
// saturation.
Look ownLook(const std::string& id, const std::string& name, float saturation) {
    // Another id and name wouldn't be enough: such a copy still counts as the built-in Look, as
    // aBuiltinLookIsAlreadyThere shows. The saturation makes it a different one.
    Look look = CorvelCore::builtinLooks().front();
    look.id = id;
    look.name = name;
    look.saturation = saturation;
    return look;
}

// Sorted by code point, so capitals come before small letters in the expected lists. A folder that
// doesn't exist gives an empty list.
QStringList lookFiles() {
    QStringList names = QDir(LookLibrary::folder()).entryList(QDir::Files);
    names.sort();
    return names;
}

// The order of the members matters: store refers into editing, so editing has to be built first.
struct LookSetup {
    QTemporaryDir dir;
    EditingSetup editing{1};
    RollStore& store = editing.store;

    // A name used twice overwrites the earlier file, as the loop over "in.orvlook" does.
    QString file(const QString& name, const Look& look) {
        const QString path = dir.filePath(name);
        writeFile(path, json(look));
        return path;
    }
    // Counts rather than finds, so that a Look replaced under its id can be told from one added
    // beside it.
    std::size_t count(const std::string& id) const {
        return static_cast<std::size_t>(
            std::ranges::count_if(store.looks(), [&](const Look& look) { return look.id == id; }));
    }
};

}  // namespace

class LookLibraryTest : public QObject {
    Q_OBJECT

  private slots:
    // Developer mode with the fixture's catalogue folder, set before the
    // catalogue opens: the Looks folder lies inside it.
    void initTestCase() {
        StoreFixture fixture;
        QVERIFY(Library::catalog() != nullptr);
    }
    // Removes the folder itself too; writeFile creates it again when a test puts files there
    // directly.
    void init() { QDir(LookLibrary::folder()).removeRecursively(); }

    void theFolderIsInTheDeveloperFolder() {
        QCOMPARE(LookLibrary::folder(), QDir::cleanPath(StoreFixture::catalogFolder()) + u"/Looks"_s);
    }

    void aBuiltinLookIsAlreadyThere() {
        LookSetup setup;
        const Look builtin = CorvelCore::builtinLooks().front();
        const std::size_t known = setup.store.looks().size();
        // Only id and name differ from the built-in Look. Both imports have to be recognised by
        // their values, and the notice gives the built-in name, not "My Copy".
        Look renamed = builtin;
        renamed.id = "someone.else";
        renamed.name = "My Copy";
        for (const Look& look : {builtin, renamed}) {
            setup.store.importLook(setup.file(u"in.orvlook"_s, look));
            QCOMPARE(setup.store.notice(), u"“"_s + QString::fromStdString(builtin.name) + u"” is already in Vane Looks"_s);
            QCOMPARE(setup.store.looks().size(), known);
            QVERIFY(lookFiles().isEmpty());
            // The frame gets the built-in Look with its own id even when the renamed copy was
            // imported. It is cleared afterwards so that the second round has to set it again.
            QCOMPARE(setup.store.frame()->settings().look, std::optional(builtin));
            setup.store.setLook(std::nullopt);
        }
    }

    void aChangedBuiltinBecomesALookOfItsOwn() {
        LookSetup setup;
        Look changed = CorvelCore::builtinLooks().front();
        // The id is still the built-in one but the values differ. The built-in Look stays as it
        // is, so the copy gets an id starting with "imported." and a " 2" after its name.
        changed.saturation += 12.0f;
        setup.store.importLook(setup.file(u"changed.corvellook"_s, changed));
        const Look added = setup.store.looks().back();
        QVERIFY(added.id.starts_with("imported."));
        QCOMPARE(added.name, changed.name + " 2");
        QCOMPARE(setup.store.frame()->settings().look, std::optional(added));
        QCOMPARE(lookFiles(), QStringList{QString::fromStdString(added.name) + u".orvlook"_s});
        // Reading the folder gives the same Look back, new id and name included, so the file holds
        // the changed values and not those of the imported file.
        QCOMPARE(LookLibrary::loadImported(), std::vector{added});
    }

    void aChangedImportedLookReplacesItsFile() {
        LookSetup setup;
        setup.store.importLook(setup.file(u"a.orvlook"_s, ownLook("mine", "Mine", 5.0f)));
        setup.store.importLook(setup.file(u"b.orvlook"_s, ownLook("other", "Other", 7.0f)));
        QCOMPARE(lookFiles(), (QStringList{u"Mine.orvlook"_s, u"Other.orvlook"_s}));
        // Same id and name as the first import, other saturation. Unlike a changed built-in Look,
        // this one takes the place of the old: one Look with the id, and no "Mine 2" file.
        const Look changed = ownLook("mine", "Mine", 9.0f);
        setup.store.importLook(setup.file(u"c.orvlook"_s, changed));
        QCOMPARE(setup.count("mine"), 1u);
        // In the store the replaced Look moves to the end, behind "Other"; loaded from the folder
        // it comes first, from Mine.orvlook.
        QCOMPARE(setup.store.looks().back(), changed);
        QCOMPARE(lookFiles(), (QStringList{u"Mine.orvlook"_s, u"Other.orvlook"_s}));
        const std::vector<Look> loaded = LookLibrary::loadImported();
        QCOMPARE(loaded.size(), 2u);
        QCOMPARE(loaded.front(), changed);
    }

    void namesBecomeSafeFileNames() {
        LookSetup setup;
        // The slash and the colon each become a hyphen in the file name: "Night/Day: 2" gives
        // "Night-Day- 2". The Look's own name keeps them.
        setup.store.importLook(setup.file(u"1.orvlook"_s, ownLook("night", "Night/Day: 2", 3.0f)));
        QCOMPARE(lookFiles(), QStringList{u"Night-Day- 2.orvlook"_s});
        // Differs from the first name by case alone and still counts as taken, so it gets a " 2".
        // On a disk that ignores case the two files would otherwise be one.
        setup.store.importLook(setup.file(u"2.orvlook"_s, ownLook("other", "night/day: 2", 4.0f)));
        QCOMPARE(setup.store.looks().back().name, std::string("night/day: 2 2"));
        QCOMPARE(lookFiles(), (QStringList{u"Night-Day- 2.orvlook"_s, u"night-day- 2 2.orvlook"_s}));

        QCOMPARE(LookLibrary::fileBaseName(QString()), u"Look"_s);
        // Leading dots and control characters are dropped, which leaves nothing here, and an empty
        // result falls back to "Look".
        QCOMPARE(LookLibrary::fileBaseName(u"..\n"_s), u"Look"_s);
        QCOMPARE(LookLibrary::fileBaseName(u"Roll"_s), u"Roll"_s);
        QCOMPARE(LookLibrary::fileBaseName(u".hidden\tname"_s), u"hidden\tname"_s.remove(u'\t'));
        const QString longName = QString(150, QChar(0x00e9));  // two UTF-8 bytes each
        // The limit counts UTF-8 bytes, not characters: 150 letters make 300 bytes, and the 200
        // allowed hold 100 whole letters.
        const QString capped = LookLibrary::fileBaseName(longName);
        QVERIFY(capped.toUtf8().size() <= 200);
        QCOMPARE(capped.size(), 100);
    }

    // A Look file without a name is no Look: importing it is refused as
    // any unreadable file is, and nothing is kept.
    void aLookWithoutANameIsRefused() {
        LookSetup setup;
        const Look unnamed = ownLook("unnamed", "", 2.0f);
        // Shows that the parser itself refuses the file, before the import is tried.
        QVERIFY(!CorvelCore::lookFromJson(json(unnamed).toStdString()));
        const std::size_t before = setup.store.looks().size();
        setup.store.importLook(setup.file(u"u.orvlook"_s, unnamed));
        const auto alerts = setup.editing.fixture.dialogs.askedOf<AlertText>();
        QCOMPARE(alerts.size(), 1u);
        QCOMPARE(alerts.front().message, u"“u.orvlook” isn't a Look Orvane can read"_s);
        QCOMPARE(lookFiles(), QStringList{});
        QCOMPARE(setup.store.looks().size(), before);
        QCOMPARE(setup.count("unnamed"), 0u);
    }

    void onlyLookExtensionsAreRead() {
        // The extension is matched without regard to case, and the older-looking .corvellook is
        // read too. The .txt file holds a valid Look and is still skipped.
        writeFile(LookLibrary::folder() + u"/a.ORVLOOK"_s, json(ownLook("a", "A", 1.0f)));
        writeFile(LookLibrary::folder() + u"/b.txt"_s, json(ownLook("b", "B", 2.0f)));
        writeFile(LookLibrary::folder() + u"/c.corvellook"_s, json(ownLook("c", "C", 3.0f)));
        // The right extension with unreadable content is passed over, and the other files still
        // load.
        writeFile(LookLibrary::folder() + u"/d.orvlook"_s, "not a Look");
        std::vector<std::string> ids;
        for (const Look& look : LookLibrary::loadImported())
            ids.push_back(look.id);
        QCOMPARE(ids, (std::vector<std::string>{"a", "c"}));
        // The store lists them after the built-in Looks.
        LookSetup setup;
        // The two are a and c, read from the folder while this setup's store was built.
        QCOMPARE(setup.store.looks().size(), CorvelCore::builtinLooks().size() + 2);
    }

    void filesSharingAnIdBothLoad() {
        writeFile(LookLibrary::folder() + u"/1.orvlook"_s, json(ownLook("same", "First", 1.0f)));
        writeFile(LookLibrary::folder() + u"/2.orvlook"_s, json(ownLook("same", "Second", 2.0f)));
        const std::vector<Look> loaded = LookLibrary::loadImported();
        QCOMPARE(loaded.size(), 2u);
        QCOMPARE(loaded[0].id, std::string("same"));
        // The first file keeps the id, the second gets "imported." before it, so the two Looks can
        // be told apart after loading.
        QCOMPARE(loaded[1].id, std::string("imported.same"));
        // The file was written with the id "same", yet removal by the loaded Look has to hit
        // 2.orvlook and leave the first file alone.
        LookLibrary::removeFile(loaded[1]);
        QCOMPARE(lookFiles(), QStringList{u"1.orvlook"_s});
    }

    void aFileThatIsNoLookIsTold() {
        LookSetup setup;
        const QString path = setup.dir.filePath(u"notes.orvlook"_s);
        writeFile(path, "hello");
        const std::size_t known = setup.store.looks().size();
        setup.store.importLook(path);
        const auto alerts = setup.editing.fixture.dialogs.askedOf<AlertText>();
        QCOMPARE(alerts.size(), 1u);
        QCOMPARE(alerts.front().message, u"“notes.orvlook” isn't a Look Orvane can read"_s);
        QCOMPARE(alerts.front().informative, u"Choose a .orvlook file exported from Orvane."_s);
        QCOMPARE(setup.store.looks().size(), known);
        // A file far larger than a Look is refused unread.
        QByteArray big = json(ownLook("big", "Big", 1.0f));
        // Trailing spaces are allowed in JSON, so the content stays a valid Look and the size of
        // over 5 MiB is the one reason to refuse it.
        big.append(QByteArray(5 * 1024 * 1024, ' '));
        const QString large = setup.dir.filePath(u"big.orvlook"_s);
        writeFile(large, big);
        QVERIFY(!LookLibrary::importLook(large, setup.store.looks(), setup.editing.fixture.dialogs));
    }

    void aFailedWriteKeepsTheOldLook() {
        LookSetup setup;
        ScriptedDialogs& dialogs = setup.editing.fixture.dialogs;
        const Look first = ownLook("kept", "Kept", 4.0f);
        std::optional<LookLibrary::Imported> imported =
            LookLibrary::importLook(setup.file(u"1.orvlook"_s, first), CorvelCore::builtinLooks(), dialogs);
        QVERIFY(imported && imported->kind == LookLibrary::Imported::Kind::added);
        // importLook judges by the list it is handed, so the first Look is added here by hand for
        // the second import to meet its id.
        std::vector<Look> known = CorvelCore::builtinLooks();
        known.push_back(imported->look);

        const Look changed = ownLook("kept", "Kept", 8.0f);
        // A writer returns an error text when it fails; this one fails without touching the disk.
        const LookLibrary::Writer failing = [](const QString&, const QByteArray&) {
            return std::optional<QString>(u"No space left on device"_s);
        };
        imported = LookLibrary::importLook(setup.file(u"2.orvlook"_s, changed), known, dialogs, failing);
        // A failed write doesn't fail the import: the changed Look is returned for use now, and an
        // alert says it won't be kept.
        QVERIFY(imported && imported->kind == LookLibrary::Imported::Kind::added);
        QCOMPARE(imported->look, changed);
        const auto alerts = dialogs.askedOf<AlertText>();
        QCOMPARE(alerts.size(), 1u);
        QCOMPARE(alerts.front().message, u"“Kept” can be used now, but couldn't be kept for next time"_s);
        // The folder still holds the first version, so the old file must not be removed before the
        // new one is written.
        QCOMPARE(LookLibrary::loadImported(), std::vector{first});
    }

    void exportingWritesTheLook() {
        LookSetup setup;
        const Look look = ownLook("shared", "Shared", 6.0f);
        const QString path = setup.dir.filePath(u"Shared.orvlook"_s);
        LookLibrary::exportLook(look, path, setup.editing.fixture.dialogs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(CorvelCore::lookFromJson(file.readAll().toStdString()), std::optional(look));
        // Missing folders aren't created, so this export fails. The single alert belongs to it,
        // which also shows that the first export raised none.
        LookLibrary::exportLook(look, setup.dir.filePath(u"no/such/folder/x.orvlook"_s), setup.editing.fixture.dialogs);
        const auto alerts = setup.editing.fixture.dialogs.askedOf<AlertText>();
        QCOMPARE(alerts.size(), 1u);
        QCOMPARE(alerts.front().message, u"The Look “Shared” couldn't be saved"_s);
    }
};

#include "support/TestMain.h"
TEST_MAIN(LookLibraryTest)
#include "LookLibraryTest.moc"
