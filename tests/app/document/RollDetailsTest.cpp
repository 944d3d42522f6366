// Roll details and their JSON, roll dates from names, written text, the
// folders above and the creation date, under en_US.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "app/document/RollDate.h"
#include "app/document/RollDetails.h"
#include "OptionalMetaTypes.h"

using namespace Qt::StringLiterals;

// Runs RollDetails and RollDate through tables of input and expected output. Details go to JSON
// and back and into a one-line summary; dates are read from a single text first, then chosen by
// RollDate::of from a path, the shot text and a function that gives a creation date. Passing that
// function in keeps most date cases off the disk; only the creation date test makes folders of its
// own. Expected dates are compared as text built by shown().
Q_DECLARE_METATYPE(std::optional<RollDetails>)

namespace {

// A date with its `named` flag, for comparing all three fields.
QString shown(const std::optional<RollDate>& date) {
    if (!date)
        return u"none"_s;
    QString text = QString::number(date->year);
    if (date->month)
        text += u'-' + QString::number(*date->month);
    // RollDate's equality ignores `named`, so comparing two dates directly would miss a wrong
    // flag; the text carries it. The month has no leading zero: July 2021 from a name gives
    // "2021-7 named".
    return text + (date->named ? u" named"_s : u" created"_s);
}

RollDetails withShot(const QString& shot) {
    RollDetails details;
    details.shot = shot;
    return details;
}

}  // namespace

class RollDetailsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Takes the place of the creation date lookup, so RollDate::of has nothing to fall back on and
    // a date can come only from names or the shot text.
    static std::optional<QDateTime> noCreationDate(const QString&) { return std::nullopt; }

  private slots:
    void initTestCase() {
        // Labels such as "Jul 2025" are expected with English month names, so the locale is set
        // here, before the first test function runs.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(dir_.isValid());
    }

    void reading_data() {
        QTest::addColumn<std::optional<QString>>("json");
        QTest::addColumn<std::optional<RollDetails>>("details");
        RollDetails camera;
        camera.camera = u"F3"_s;
        // Filled by position, and most fields are text: reordering the members of RollDetails
        // would still compile but put values in the wrong fields.
        RollDetails full{u"F3"_s, u"50mm"_s, u"400"_s, RollDetails::Development::home, -1, u"HC-110"_s,
                         u"July 2025"_s, u"windy"_s};
        // Typed as the column's own type, because a bare std::nullopt in a row would not match the
        // column.
        const std::optional<RollDetails> none;
        QTest::newRow("nothing") << std::optional<QString>() << none;
        QTest::newRow("not JSON") << std::optional(u"camera: F3"_s) << none;
        QTest::newRow("not an object") << std::optional(u"[1]"_s) << none;
        // One value that can't be read rejects the whole object instead of leaving that field at
        // its default. The accepted spelling is "Lab", as writing() checks.
        QTest::newRow("lower-case development") << std::optional(u"{\"developedAt\":\"lab\"}"_s) << none;
        QTest::newRow("a number for text") << std::optional(u"{\"camera\":3}"_s) << none;
        QTest::newRow("text for the stops") << std::optional(u"{\"pushPull\":\"1\"}"_s) << none;
        QTest::newRow("a fraction of a stop") << std::optional(u"{\"pushPull\":1.5}"_s) << none;
        QTest::newRow("only the camera") << std::optional(u"{\"camera\":\"F3\"}"_s) << std::optional(camera);
        // A null counts as a missing key and an unknown key is passed over, so the result equals
        // the row with the camera alone.
        QTest::newRow("nulls and other keys")
            << std::optional(u"{\"camera\":\"F3\",\"lens\":null,\"film\":\"HP5\"}"_s) << std::optional(camera);
        // The input comes from json() itself, so this row checks the round trip; the keys and
        // their spelling are checked in writing().
        QTest::newRow("all eight") << full.json() << std::optional(full);
    }
    void reading() {
        QFETCH(std::optional<QString>, json);
        QFETCH(std::optional<RollDetails>, details);
        QVERIFY(RollDetails::fromJson(json) == details);
    }

    void writing() {
        // Details left at their defaults give no JSON at all, not an object of empty values.
        QCOMPARE(RollDetails{}.json(), std::nullopt);
        RollDetails pushed;
        pushed.pushPull = 2;
        const std::optional<QString> json = pushed.json();
        QVERIFY(json);
        const QJsonObject object = QJsonDocument::fromJson(json->toUtf8()).object();
        // A single changed field is enough for all eight keys to be written, the unset ones
        // included.
        QCOMPARE(object.keys().size(), 8);
        QCOMPARE(object.value("developedAt"_L1).toString(), u"Lab"_s);
        QCOMPARE(object.value("pushPull"_L1).toInteger(), 2);
        // toString() gives an empty string for a value that isn't text, so this holds for an empty
        // text and for a null alike.
        QCOMPARE(object.value("camera"_L1).toString(), QString());
        QVERIFY(!json->contains(u'\n'));
    }

    void summary_data() {
        QTest::addColumn<RollDetails>("details");
        QTest::addColumn<QString>("summary");
        RollDetails notes;
        notes.notes = u"windy"_s;
        RollDetails pushed{u"A"_s, {}, u"400"_s, RollDetails::Development::lab, 1, u"X"_s, {}, {}};
        RollDetails pulled;
        pulled.pushPull = -1;
        pulled.shot = u"Cayman"_s;
        QTest::newRow("empty") << RollDetails{} << QString();
        // The notes don't appear in the summary, but they make the details non-empty, so the
        // default development "Lab" is shown where the row above gives nothing.
        QTest::newRow("notes only") << notes << u"Lab"_s;
        // The empty lens leaves no doubled separator, and a positive push is written with its plus
        // sign.
        QTest::newRow("push") << pushed << u"A \u00B7 ISO 400 \u00B7 Lab, push +1 (X)"_s;
        QTest::newRow("pull") << pulled << u"Lab, pull -1 \u00B7 Cayman"_s;
    }
    void summary() {
        QFETCH(RollDetails, details);
        QTEST(details.summary(), "summary");
    }

    void dates_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::newRow("name with month") << u"name"_s << u"2021-07 Trip"_s << u"2021-7 named"_s;
        QTest::newRow("name without separators") << u"name"_s << u"20210712"_s << u"2021 named"_s;
        QTest::newRow("month 13") << u"name"_s << u"2021-13"_s << u"2021 named"_s;
        // Three digits after the year are no month: "123" is dropped whole, not cut to "12", and
        // the year stays.
        QTest::newRow("three month digits") << u"name"_s << u"2021_123"_s << u"2021 named"_s;
        QTest::newRow("year later in a name") << u"name"_s << u"Trip 2021"_s << u"none"_s;
        QTest::newRow("roll number") << u"name"_s << u"25-030_detroit_mp_hp5"_s << u"2025 named"_s;
        // Two leading digits are a year of this century unless that lies ahead of the year passed
        // in: with 2026, 25 gives 2025, while 99 would be 2099 and so becomes 1999. The 12 after
        // it is not taken as a month.
        QTest::newRow("roll number ahead") << u"name"_s << u"99-12"_s << u"1999 named"_s;
        QTest::newRow("year later in text") << u"written"_s << u"Trip 2021"_s << u"2021 named"_s;
        QTest::newRow("Mar") << u"written"_s << u"Mar 2019"_s << u"2019-3 named"_s;
        QTest::newRow("March") << u"written"_s << u"March 2019"_s << u"2019-3 named"_s;
        // "Mar" and "March" are both read as a month, "Sept" is not, so only the year is left.
        QTest::newRow("Sept") << u"written"_s << u"Sept 2019"_s << u"2019 named"_s;
        QTest::newRow("July, Cayman") << u"written"_s << u"July 2025, Cayman"_s << u"2025-7 named"_s;
        QTest::newRow("slash month") << u"written"_s << u"2019/05"_s << u"2019-5 named"_s;
        QTest::newRow("underscore") << u"written"_s << u"2019_05"_s << u"2019 named"_s;
        QTest::newRow("summer") << u"written"_s << u"summer 1998"_s << u"1998 named"_s;
        QTest::newRow("no year") << u"written"_s << u"Cayman"_s << u"none"_s;
        // The year has to stand alone as four digits; the "2021" inside "12021" is not picked out.
        QTest::newRow("five digits") << u"written"_s << u"12021"_s << u"none"_s;
    }
    void dates() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // The current year is fixed at 2026 so that the roll number rows give the same result
        // whenever the test runs.
        const std::optional<RollDate> date =
            kind == u"name" ? RollDate::fromName(text, 2026) : RollDate::written(text);
        QTEST(shown(date), "date");
    }

    // The folder's name, then the shot text, then the folders above, then
    // the creation date.
    void rollDates_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("shot");
        QTest::addColumn<QString>("date");
        QTest::addColumn<std::optional<QString>>("xmp");
        QTest::addColumn<QString>("label");
        QTest::newRow("year folder above") << u"2023/Café Zürich – trix400"_s << QString() << u"2023 named"_s
                                           << std::optional(u"2023"_s) << u"2023"_s;
        QTest::newRow("roll number above") << u"2025/25-030_detroit_mp_hp5/outtakes"_s << QString()
                                           << u"2025 named"_s << std::optional(u"2025"_s) << u"2025"_s;
        QTest::newRow("shot text") << u"scans/Cayman"_s << u"July 2025, Cayman"_s << u"2025-7 named"_s
                                   << std::optional(u"2025-07"_s) << u"Jul 2025"_s;
        // All three sources hold a date here: the folder's own 2019-05 wins over the shot text's
        // July 2025 and the 2023 above.
        QTest::newRow("own name first") << u"2023/2019-05 Rome"_s << u"July 2025"_s << u"2019-5 named"_s
                                        << std::optional(u"2019-05"_s) << u"May 2019"_s;
        // A date that comes only from the creation date still has a label but gives no XMP value.
        QTest::newRow("creation date") << u"scans/misc"_s << QString() << u"2020-3 created"_s
                                       << std::optional<QString>() << u"Mar 2020"_s;
    }
    void rollDates() {
        QFETCH(QString, folder);
        QFETCH(QString, shot);
        // Ignores the path and gives 4 March 2020, which none of the other rows expect, so a wrong
        // fall back shows up at once.
        const auto created = [](const QString&) -> std::optional<QDateTime> {
            return QDateTime(QDate(2020, 3, 4), QTime(12, 0));
        };
        // These folders are never made under dir_; the path serves only as text to read names
        // from.
        const std::optional<RollDate> date = RollDate::of(dir_.filePath(folder), withShot(shot), created);
        QTEST(shown(date), "date");
        // Comes after the first comparison, which copes with a missing date and prints "none", and
        // before the lines that dereference it.
        QVERIFY(date);
        QTEST(date->xmp(), "xmp");
        QTEST(date->label(), "label");
    }

    // Only folders deep enough count; without a creation date there is no
    // date.
    void noDate() {
        QCOMPARE(RollDate::of(dir_.filePath(u"scans/misc"_s), {}, noCreationDate), std::nullopt);
        // "/Volumes/2021" has three components, "/Volumes/Film/2021" four.
        QCOMPARE(RollDate::of(u"/Volumes/2021/x"_s, {}, noCreationDate), std::nullopt);
        // The root counts as a component: "/", "Volumes", "Film" and "2021" make four, just deep
        // enough.
        QCOMPARE(shown(RollDate::of(u"/Volumes/Film/2021/x"_s, {}, noCreationDate)), u"2021 named"_s);
    }

    // A folder that is there always has a date to fall back on, also on a
    // file system that keeps no creation date (tmpfs, when there is one to
    // try); one that isn't there has none.
    void theCreationDateOfAFolder_data() {
        QTest::addColumn<QString>("parent");
        QTest::newRow("the temporary folder") << QDir::tempPath();
        QTest::newRow("shared memory") << u"/dev/shm"_s;
    }
    void theCreationDateOfAFolder() {
        QFETCH(QString, parent);
        QTemporaryDir folder(parent + u"/rolldate-XXXXXX"_s);
        // Skips this row only, for instance where the system has no /dev/shm.
        if (!folder.isValid())
            QSKIP("no folder can be made there");
        const std::optional<QDateTime> made = RollDate::folderCreationDate(folder.path());
        QVERIFY(made && made->isValid());
        QVERIFY(made->date().year() > 0);
        // Called without a creation date function, and the folder's own name starts with
        // "rolldate-", not a year, so this covers the built-in fall back.
        QVERIFY(RollDate::of(folder.path(), {}).has_value());
        QCOMPARE(RollDate::folderCreationDate(folder.filePath(u"not there"_s)), std::nullopt);
    }

    void comparing() {
        const RollDate named{2020, 3, true};
        const RollDate created{2020, 3, false};
        QVERIFY(named == created);
        // Equal dates must hash alike, so the hash has to leave out `named` just as the comparison
        // does.
        QCOMPARE(qHash(named), qHash(created));
        const RollDate year{2020, std::nullopt, true};
        const RollDate january{2020, 1, true};
        const RollDate december{2019, 12, true};
        const RollDate zero{0, std::nullopt, true};
        QVERIFY(!(year == january));
        // A year without a month sorts before its January and after the December before it, yet
        // equals neither.
        QVERIFY(year < january);
        QVERIFY(december < year);
        // Year 0 gives no XMP value even though the date is marked as named.
        QCOMPARE(zero.xmp(), std::nullopt);
    }
};

#include "support/TestMain.h"
// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
TEST_MAIN(RollDetailsTest)
#include "RollDetailsTest.moc"
