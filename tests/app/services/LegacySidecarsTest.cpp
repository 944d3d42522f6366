/*
 * Checks how Library::legacySidecar turns the JSON file beside a scan into ImportedEdits, or into
 * nothing. The tests share one temporary folder and one sidecar path in it: each puts a file, a
 * folder, a pipe or nothing there, then reads through scan(). The scan itself is never created, so
 * reading must depend on its path alone. Because the path is shared, cleanup() has to clear it
 * before the next test or data row.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include "app/services/LegacySidecars.h"

using namespace Qt::StringLiterals;

namespace {

using CorvelCore::ImportedEdits;

ImportedEdits edits(std::optional<std::string> settings, std::int32_t rating, std::optional<std::string> label) {
    return {"roll_01.NEF", std::move(settings), rating, std::move(label)};
}

}  // namespace

// Lets QTest carry the optional in a data column; it has to stand outside the unnamed namespace,
// at global scope.
Q_DECLARE_METATYPE(std::optional<CorvelCore::ImportedEdits>)

class LegacySidecarsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString scan() const { return dir_.path() + u"/roll_01.NEF"_s; }

    // Returns void because QVERIFY and QCOMPARE leave the function with a bare return when they
    // fail. Truncating lets one test write twice, as sizeIsBounded() does.
    void writeSidecar(const QByteArray& contents) const {
        QFile file(dir_.path() + u"/roll_01.NEF.corvel.json"_s);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(contents), contents.size());
    }

  private slots:
    // Runs after every test function and every data row. The first call removes a folder, the
    // second a file or a pipe; the one that doesn't apply does nothing.
    void cleanup() {
        QDir(dir_.path() + u"/roll_01.NEF.corvel.json"_s).removeRecursively();
        QFile::remove(dir_.path() + u"/roll_01.NEF.corvel.json"_s);
    }

    void pathIsTheWholeFileNameAndTheSuffix() {
        QCOMPARE(Library::legacySidecarPath(u"/film/roll_01.NEF"_s), u"/film/roll_01.NEF.corvel.json"_s);
    }

    void readsEdits_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<std::optional<ImportedEdits>>("expected");
        QTest::newRow("settings, rating, label")
            << R"({"settings":{"exposure":0.5},"rating":4,"label":"red"})"_ba
            << std::optional(edits(R"({"exposure":0.5})", 4, "red"));
        // Without a "settings" key the rating and label are read and also stay in the settings. An
        // object with just a rating or a label, as in rows below, gives no settings.
        QTest::newRow("flat: the whole object is the settings")
            << R"({"film_type":"slide","rating":3,"label":"blue"})"_ba
            << std::optional(edits(R"({"film_type":"slide","label":"blue","rating":3})", 3, "blue"));
        // Ratings are clamped to 0 to 5: 7 becomes 5 and -2 becomes 0. A string or a fraction
        // counts as 0, neither converted nor rounded.
        QTest::newRow("rating above 5") << R"({"rating":7})"_ba << std::optional(edits(std::nullopt, 5, std::nullopt));
        QTest::newRow("negative rating") << R"({"rating":-2})"_ba << std::optional(edits(std::nullopt, 0, std::nullopt));
        QTest::newRow("rating 0") << R"({"rating":0})"_ba << std::optional(edits(std::nullopt, 0, std::nullopt));
        QTest::newRow("rating as a string") << R"({"rating":"4"})"_ba << std::optional(edits(std::nullopt, 0, std::nullopt));
        QTest::newRow("fractional rating") << R"({"rating":2.5})"_ba << std::optional(edits(std::nullopt, 0, std::nullopt));
        QTest::newRow("label not a string") << R"({"label":3})"_ba << std::optional(edits(std::nullopt, 0, std::nullopt));
        QTest::newRow("settings as a string") << R"({"settings":"bright","rating":2})"_ba
                                              << std::optional(edits(std::nullopt, 2, std::nullopt));
        QTest::newRow("settings as an array") << R"({"settings":[1,2]})"_ba
                                              << std::optional(edits("[1,2]", 0, std::nullopt));
        // An empty object still yields edits, with defaults; the three rows after it yield none at
        // all.
        QTest::newRow("empty object") << "{}"_ba << std::optional(edits(std::nullopt, 0, std::nullopt));
        QTest::newRow("top level array") << "[1,2]"_ba << std::optional<ImportedEdits>();
        QTest::newRow("not JSON") << "{rating: 4"_ba << std::optional<ImportedEdits>();
        QTest::newRow("empty file") << ""_ba << std::optional<ImportedEdits>();
    }

    void readsEdits() {
        QFETCH(QByteArray, contents);
        QFETCH(std::optional<ImportedEdits>, expected);
        writeSidecar(contents);
        const std::optional<ImportedEdits> read = Library::legacySidecar(scan());
        QCOMPARE(read.has_value(), expected.has_value());
        // Rows that expect nothing end here, since neither optional may be dereferenced.
        if (!read)
            return;
        QCOMPARE(read->fileName, expected->fileName);
        QCOMPARE(read->rating, expected->rating);
        QCOMPARE(read->label, expected->label);
        // Key order and spacing are free: compared as JSON.
        QCOMPARE(read->settingsJson.has_value(), expected->settingsJson.has_value());
        if (read->settingsJson)
            QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(*read->settingsJson)),
                     QJsonDocument::fromJson(QByteArray::fromStdString(*expected->settingsJson)));
    }

    void noSidecarIsAbsent() {
        QVERIFY(!Library::legacySidecar(scan()));
    }

    void aFolderInItsPlaceIsAbsent() {
        QVERIFY(QDir().mkpath(dir_.path() + u"/roll_01.NEF.corvel.json"_s));
        QVERIFY(!Library::legacySidecar(scan()));
    }

    // A pipe of that name must not hold the roll loader up.
    void aPipeInItsPlaceIsAbsentAtOnce() {
        // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang
        // the test.
        QCOMPARE(::mkfifo(QFile::encodeName(dir_.path() + u"/roll_01.NEF.corvel.json"_s).constData(), 0644), 0);
        QVERIFY(!Library::legacySidecar(scan()));
    }

    // Sidecars are small; a huge file there is not loaded into memory.
    void sizeIsBounded() {
        // Trailing spaces are valid JSON, so only the size differs: the object takes 12 bytes and
        // size - 12 spaces follow.
        const auto padded = [](qsizetype size) {
            QByteArray bytes = R"({"rating":4})"_ba;
            bytes.append(size - bytes.size(), ' ');
            return bytes;
        };
        // The limit is inclusive: exactly that many bytes are read, one more is refused.
        writeSidecar(padded(Library::largestLegacySidecar));
        QVERIFY(Library::legacySidecar(scan()));
        writeSidecar(padded(Library::largestLegacySidecar + 1));
        QVERIFY(!Library::legacySidecar(scan()));
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(LegacySidecarsTest)
#include "LegacySidecarsTest.moc"
