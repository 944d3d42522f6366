// The batch-rename plan and its checks, over frames and folder facts made
// here: which frames take part, their numbers and names, the companions
// that travel with them, and the first problem of a plan.
#include <QTest>
#include <array>
#include <memory>

#include "app/document/rename/RenameChecks.h"
#include "app/document/rename/RenamePlan.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// rollOf and selectionOf both build full paths from this folder. A selection made with another one
// would match no frame of the roll.
const QString folderPath = u"/rolls/trip"_s;

// A roll of frames with these file names, numbered from 1 in this order.
std::shared_ptr<Roll> rollOf(const QStringList& names) {
    auto roll = std::make_shared<Roll>(folderPath);
    FrameList frames;
    int number = 0;
    for (const QString& name : names)
        frames.push_back(
            std::make_shared<Frame>(folderPath + u'/' + name, ++number, CorvelCore::defaultSettings(), true));
    roll->setFrames(std::move(frames));
    return roll;
}

// The set holds full paths, not bare names, and keeps no order, so the order of a plan has to come
// from the roll.
QSet<QString> selectionOf(const Roll& roll, const QStringList& names) {
    QSet<QString> selection;
    for (const QString& name : names) selection.insert(roll.folder() + u'/' + name);
    return selection;
}

// Keeps the plan's order, so comparing the list checks the sequence as well as the names.
QStringList newNames(const RenamePlan& plan) {
    QStringList names;
    for (const RenamePlanItem& item : plan) names << item.name;
    return names;
}

QStringList currentNames(const RenamePlan& plan) {
    QStringList names;
    for (const RenamePlanItem& item : plan) names << item.frame->fileName();
    return names;
}

// Writes a move in the same "from > to" form that companions() reads from its rows, so a failed
// comparison shows readable lines.
QStringList described(const FileMoves& moves) {
    QStringList lines;
    for (const FileMove& move : moves) lines << move.from + u" > "_s + move.to;
    return lines;
}

}  // namespace

class RenamePlanTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row must stream its values in the order and type of these columns. QTest checks the
    // type of every value, which is why the numbers are wrapped in qint64: a plain int would be
    // refused.
    void plans_data() {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("base");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("digits");
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("to");
        const QStringList twins{u"IMG_7.CR3"_s, u"IMG_7.JPG"_s, u"IMG_8.CR3"_s};
        // Both IMG_7 files have the stem IMG_7 and get 001; IMG_8 then gets 002, not 003. Each
        // file keeps its own extension.
        QTest::newRow("twins share a number, blanks trimmed")
            << twins << QStringList{} << u"  trip\t"_s << qint64(1) << qint64(3) << twins
            << QStringList{u"trip_001.CR3"_s, u"trip_001.JPG"_s, u"trip_002.CR3"_s};
        // The digits are a least width, not a limit: from 98 with two digits the frames get 98, 99
        // and then 100, with nothing cut off.
        QTest::newRow("a number longer than the digits")
            << QStringList{u"a.tif"_s, u"b.tif"_s, u"c.tif"_s} << QStringList{} << u"x"_s << qint64(98) << qint64(2)
            << QStringList{u"a.tif"_s, u"b.tif"_s, u"c.tif"_s}
            << QStringList{u"x_98.tif"_s, u"x_99.tif"_s, u"x_100.tif"_s};
        // Selecting b alone still renames a.tif too. As b has no extension, its new name ends at
        // the number, without a dot. Zero is a valid start.
        QTest::newRow("one selected frame plans the roll")
            << QStringList{u"a.tif"_s, u"b"_s} << QStringList{u"b"_s} << u"x"_s << qint64(0) << qint64(4)
            << QStringList{u"a.tif"_s, u"b"_s} << QStringList{u"x_0000.tif"_s, u"x_0001"_s};
        // B.jpg joins because its stem equals that of b.nef when case is ignored. The frame c.tif
        // is left out and uses up no number, so d.tif gets 02. The selection names d.tif first,
        // yet the plan follows the roll.
        QTest::newRow("the selection and a twin it did not pick, in roll order")
            << QStringList{u"a.tif"_s, u"b.nef"_s, u"B.jpg"_s, u"c.tif"_s, u"d.tif"_s}
            << QStringList{u"d.tif"_s, u"b.nef"_s} << u"x"_s << qint64(1) << qint64(2)
            << QStringList{u"b.nef"_s, u"B.jpg"_s, u"d.tif"_s}
            << QStringList{u"x_01.nef"_s, u"x_01.jpg"_s, u"x_02.tif"_s};
        // Only the leading space goes: " x\n" becomes "x\n", so trimming covers blanks and tabs
        // but not line breaks.
        QTest::newRow("line breaks stay") << QStringList{u"a.tif"_s} << QStringList{} << u" x\n"_s << qint64(1)
                                          << qint64(3) << QStringList{u"a.tif"_s} << QStringList{u"x\n_001.tif"_s};
    }
    void plans() {
        QFETCH(QStringList, frames);
        QFETCH(QStringList, selected);
        QFETCH(QString, base);
        QFETCH(qint64, start);
        QFETCH(qint64, digits);
        QFETCH(QStringList, from);
        QFETCH(QStringList, to);
        const std::shared_ptr<Roll> roll = rollOf(frames);
        // targets() picks the frames and plan() numbers them; the two lists below check these
        // steps apart, first who takes part and in what order, then the names.
        const RenamePlan plan =
            Rename::plan(roll.get(), Rename::targets(roll.get(), selectionOf(*roll, selected)), base, start, digits);
        QCOMPARE(currentNames(plan), from);
        QCOMPARE(newNames(plan), to);
    }

    // A project, the results and no roll at all plan nothing.
    void noTargets() {
        const std::shared_ptr<Roll> project = rollOf({u"a.tif"_s});
        project->setProjectID(u"p1"_s);
        const std::shared_ptr<Roll> results = rollOf({u"a.tif"_s});
        results->setIsResults(true);
        // The null roll goes through targets() and plan() as well, so both have to accept it and
        // give an empty result.
        for (const Roll* roll : std::array<const Roll*, 3>{project.get(), results.get(), nullptr}) {
            const RenamePlan plan = Rename::plan(roll, Rename::targets(roll, {}), u"x"_s, 1, 3);
            QVERIFY(plan.empty());
            // The second argument says whether there is a roll; with or without one, an empty plan
            // gives the same sentence.
            QCOMPARE(Rename::problem(plan, roll != nullptr, {}, std::nullopt),
                     std::optional(u"No frames to rename."_s));
        }
    }

    void companions_data() {
        QTest::addColumn<QStringList>("moves");  // "from > to"
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("expanded");
        // Companions follow in a fixed order: stem.xmp, full name.xmp, then the json. IMG_7.XMP
        // and IMG_7.Xmp stay behind because their new names would equal t_001.xmp, already given
        // to IMG_7.xmp, when case is ignored.
        QTest::newRow("every kind, in order; a name taken in another case stays")
            << QStringList{u"IMG_7.CR3 > t_001.CR3"_s} << QStringList{u"IMG_7.CR3"_s, u"IMG_7.CR3.corvel.json"_s,
                                                                      u"IMG_7.XMP"_s, u"IMG_7.CR3.xmp"_s,
                                                                      u"IMG_7.xmp"_s, u"IMG_7.Xmp"_s}
            << QStringList{u"IMG_7.CR3 > t_001.CR3"_s, u"IMG_7.xmp > t_001.xmp"_s, u"IMG_7.CR3.xmp > t_001.CR3.xmp"_s,
                           u"IMG_7.CR3.corvel.json > t_001.CR3.corvel.json"_s};
        // The suffix keeps the case it has on disk, so a.XMP becomes t_1.XMP and not t_1.xmp.
        QTest::newRow("upper-case sidecars")
            << QStringList{u"a.tif > t_1.tif"_s} << QStringList{u"a.XMP"_s, u"a.tif.XMP"_s}
            << QStringList{u"a.tif > t_1.tif"_s, u"a.XMP > t_1.XMP"_s, u"a.tif.XMP > t_1.tif.XMP"_s};
        // Both frames have the stem a and so lay claim to a.xmp. The companion is listed after all
        // the moves passed in, not directly behind its frame.
        QTest::newRow("a sidecar shared by twins moves once, with the first")
            << QStringList{u"a.CR3 > t_1.CR3"_s, u"a.JPG > t_1.JPG"_s}
            << QStringList{u"a.CR3"_s, u"a.JPG"_s, u"a.xmp"_s}
            << QStringList{u"a.CR3 > t_1.CR3"_s, u"a.JPG > t_1.JPG"_s, u"a.xmp > t_1.xmp"_s};
        QTest::newRow("a source named twice, case ignored, moves once")
            << QStringList{u"a.tif > b.tif"_s, u"A.TIF > c.tif"_s} << QStringList{} << QStringList{u"a.tif > b.tif"_s};
        // The move given for a.xmp wins: it goes to y.xmp and is not moved a second time to x.xmp
        // on account of a.tif.
        QTest::newRow("a companion that is itself moved")
            << QStringList{u"a.tif > x.tif"_s, u"a.xmp > y.xmp"_s} << QStringList{u"a.xmp"_s}
            << QStringList{u"a.tif > x.tif"_s, u"a.xmp > y.xmp"_s};
    }
    void companions() {
        QFETCH(QStringList, moves);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, expanded);
        FileMoves input;
        // Splits the row at " > ", so a file name in these rows must not contain that text itself.
        for (const QString& line : moves) input.push_back({line.section(u" > "_s, 0, 0), line.section(u" > "_s, 1, 1)});
        // The existing names go in as an unordered set, so the order expected in the rows has to
        // be made by withCompanions.
        QCOMPARE(described(Rename::withCompanions(input, QSet<QString>(existing.begin(), existing.end()))), expanded);
    }

    void checks_data() {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("entries");  // the folder besides the frames
        QTest::addColumn<QString>("problem");      // empty: none
        const QStringList three{u"a.tif"_s, u"b.tif"_s, u"c.tif"_s};
        QTest::newRow("fine") << three << u"trip"_s << QStringList{u"notes.txt"_s} << QString();
        QTest::newRow("blank base") << three << u" \t "_s << QStringList{} << u"Type a name."_s;
        // A base that starts with an underscore is answered like a blank one, though it does
        // contain letters.
        QTest::newRow("base begins with _") << three << u"_trip"_s << QStringList{} << u"Type a name."_s;
        QTest::newRow("slash") << three << u"a/b"_s << QStringList{}
                               << u"\u201Ca/b_001.tif\u201D can't be a file name (no / or : and no leading dot)."_s;
        QTest::newRow("colon") << three << u"a:b"_s << QStringList{}
                               << u"\u201Ca:b_001.tif\u201D can't be a file name (no / or : and no leading dot)."_s;
        QTest::newRow("leading dot")
            << three << u".trip"_s << QStringList{}
            << u"\u201C.trip_001.tif\u201D can't be a file name (no / or : and no leading dot)."_s;
        // Both frames would get exactly the name they have, a.k.a. nothing to do, which is
        // reported as a problem and not passed as fine.
        QTest::newRow("already so") << QStringList{u"t_001.tif"_s, u"t_002.tif"_s} << u"t"_s << QStringList{}
                                    << u"The names are already like this."_s;
        // T_001.tif to t_001.tif is a real change. The old spelling is in the folder list, but it
        // belongs to the frame being renamed and so does not count as taken.
        QTest::newRow("only letter case changes")
            << QStringList{u"T_001.tif"_s} << u"t"_s << QStringList{} << QString();
        // Same stem, same number: the new names are t_001.jpg and t_001.JPG, which clash when case
        // is ignored. The sentence quotes the second.
        QTest::newRow("twins differing in case only") << QStringList{u"a.jpg"_s, u"a.JPG"_s} << u"t"_s << QStringList{}
                                                      << u"Two frames would both be named \u201Ct_001.JPG\u201D."_s;
        // The second frame, b.tif, would become trip_002.tif. The sentence quotes the entry as the
        // folder spells it, not the planned name.
        QTest::newRow("a file that stays, in another case")
            << three << u"trip"_s << QStringList{u"notes.txt"_s, u"TRIP_002.TIF"_s}
            << u"\u201CTRIP_002.TIF\u201D is already in the folder."_s;
        // The base has one composed letter, the entry an e followed by a combining accent. They
        // must count as the same name, so comparing the raw strings would not be enough.
        QTest::newRow("a file that stays, in another Unicode form")
            << three << u"caf\u00e9"_s << QStringList{u"cafe\u0301_002.tif"_s}
            << u"\u201Ccafe\u0301_002.tif\u201D is already in the folder."_s;
        // The frame's own new name, t_001.tif, is free; the clash comes from a.xmp, which travels
        // with it. Companions must therefore be added before the folder is checked.
        QTest::newRow("a companion's new name taken")
            << QStringList{u"a.tif"_s} << u"t"_s << QStringList{u"a.xmp"_s, u"t_001.xmp"_s}
            << u"\u201Ct_001.xmp\u201D is already in the folder."_s;
        // Each new name is held by the other frame, and both files move away, so neither counts as
        // staying in the folder.
        QTest::newRow("names exchanged") << QStringList{u"t_002.tif"_s, u"t_001.tif"_s} << u"t"_s << QStringList{}
                                         << QString();
    }
    void checks() {
        QFETCH(QStringList, frames);
        QFETCH(QString, base);
        QFETCH(QStringList, entries);
        QFETCH(QString, problem);
        const std::shared_ptr<Roll> roll = rollOf(frames);
        const RenamePlan plan = Rename::plan(roll.get(), Rename::targets(roll.get(), {}), base, 1, 3);
        // The folder list includes the frames' own files, as a real listing would. Without them
        // the rows on exchanged names and on letter case would prove nothing.
        const RenameFolderFacts facts{frames + entries, false, std::nullopt};
        QCOMPARE(Rename::problem(plan, true, facts, std::nullopt),
                 problem.isEmpty() ? std::nullopt : std::optional(problem));
    }

    // A companion would take the name another item gets (a plan made by
    // hand: the sheet's plans never do this).
    void twoFilesOfOneName() {
        const std::shared_ptr<Roll> roll = rollOf({u"a.tif"_s, u"c.xmp"_s});
        // a.xmp follows a.tif to x.xmp, while the second item takes X.XMP. They differ only in
        // case, so they clash although no two items of the plan do.
        const RenamePlan plan{{roll->frames()[0], u"x.tif"_s}, {roll->frames()[1], u"X.XMP"_s}};
        const RenameFolderFacts facts{{u"a.tif"_s, u"c.xmp"_s, u"a.xmp"_s}, false, std::nullopt};
        QCOMPARE(Rename::problem(plan, true, facts, std::nullopt),
                 std::optional(u"Two files would both be named \u201Cx.xmp\u201D."_s));
    }

    // The folder's own problems come before the plan's, in order: card,
    // read-only, a closed catalogue.
    void folderProblems() {
        const std::shared_ptr<Roll> roll = rollOf({u"a.tif"_s});
        // The base "_" gives the plan a problem of its own, so each step below shows that a folder
        // problem hides it until none is left.
        const RenamePlan plan = Rename::plan(roll.get(), Rename::targets(roll.get(), {}), u"_"_s, 1, 3);
        const QString readOnly = u"read-only"_s;
        const QString closed = u"closed"_s;
        // All the problems are present at once here; each following call takes away the one just
        // reported and so uncovers the next.
        QCOMPARE(Rename::problem(plan, true, {{}, true, readOnly}, closed),
                 std::optional(u"These scans are on a camera card or removable drive. Copy them to this computer "
                               u"first, then rename the copies."_s));
        QCOMPARE(Rename::problem(plan, true, {{}, false, readOnly}, closed), std::optional(readOnly));
        QCOMPARE(Rename::problem(plan, true, {{}, false, std::nullopt}, closed), std::optional(closed));
        QCOMPARE(Rename::problem(plan, true, {{}, false, std::nullopt}, std::nullopt),
                 std::optional(u"Type a name."_s));
    }

    void numbers() {
        QCOMPARE(Rename::numbered(7, 3), u"007"_s);
        QCOMPARE(Rename::numbered(12345, 3), u"12345"_s);
        // The minus sign counts towards the width: three places hold the sign and two digits.
        QCOMPARE(Rename::numbered(-1, 3), u"-01"_s);
        // The stem ends at the last dot, so earlier dots stay part of it.
        QCOMPARE(Rename::stem(u"a.b.c"), u"a.b");
        QCOMPARE(Rename::stem(u"plain"), u"plain");
        QVERIFY(!Rename::extension(u"plain"));
        QCOMPARE(*Rename::extension(u"a.Tif"), u"Tif");
    }
};

#include "support/TestMain.h"
// QTest finds the slots through moc's meta-object. As the class is defined in a .cpp file, the
// generated code has to be included below it.
TEST_GUILESS_MAIN(RenamePlanTest)
#include "RenamePlanTest.moc"
