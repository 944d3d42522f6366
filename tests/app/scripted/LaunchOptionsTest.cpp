// The developer-mode command line: one table of argument lists and the
// record each gives, run in the process's locale (the decimal-comma run sets
// a German one), then developer mode off, the "--screenshot" word, the
// number readers on their own, and the table of the options' forms against
// what is read and against the developer guide.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "LaunchOptionsChange.h"
#include "app/launch/LaunchSteps.h"
#include "app/launch/LaunchTask.h"
#include "app/scripted/CNumbers.h"
#include "app/scripted/CommandPath.h"
#include "app/scripted/LaunchOptions.h"
#include "app/services/FolderBrowser.h"
#include "app/shell/AppDelegate.h"
#include "app/widgets/LayoutStore.h"
#include "support/ManualClock.h"
#include "support/ScriptedDialogs.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

// Every field, in the record's order.
#define LAUNCH_FIELDS(F)                                                                                        \
    F(open) F(select) F(mode) F(modeGiven) F(showWelcome) F(showFeedback) F(screenshot) F(analyzeRoll)          \
    F(rollColorLock) F(tab) F(zoom) F(view) F(split) F(heal) F(healStroke) F(dustTool) F(cloneFrom)             \
    F(selectSpot) F(hover) F(showExport) F(exportTo) F(thenOpen) F(analyzeFirst) F(watch) F(waitCamera)         \
    F(liveZoom) F(waitFrames) F(waitFor) F(selfTest) F(dustSelfTest) F(autoTone) F(bench) F(sharpen) F(demoAdjust)         \
    F(lens) F(effects) F(search) F(searchScope) F(flatField) F(sections) F(contactSheet) F(straighten)          \
    F(savePreset) F(showRename) F(showContactSheet) F(showGroups) F(version) F(notes) F(addLocation)           \
    F(browse) F(rate) F(addRollsUnder) F(selectAll) F(newProject) F(openProject) F(tags) F(showTagger)          \
    F(collection) F(nameVersion) F(findDust) F(healDust) F(dustSensitivity) F(rollType) F(rollSort)           \
    F(visualizeDust) F(renameTo) F(panels) F(level) F(window) F(showSettings) F(showRollDetails)               \
    F(panelsTest) F(paneShots) F(training) F(trainingTest) F(trainingShots) F(filmTypeTest)

// The names of the fields in which the two records differ.
QStringList differences(const LaunchOptions& a, const LaunchOptions& b) {
    // The macro list expands to one comparison for each listed field, so a failing row can name
    // the fields at fault. A field missing from the list would not be named here.
    QStringList names;
// NaN is never equal to itself, so a record holding one would differ even from its own copy. That
// is why NaN has a test of its own and no row in the table.
#define COMPARE_FIELD(name)                                                                                     \
    if (!(a.name == b.name))                                                                                   \
        names << QStringLiteral(#name);
    LAUNCH_FIELDS(COMPARE_FIELD)
#undef COMPARE_FIELD
    return names;
}

// Adds one for each name in the list, at compile time.
constexpr int fieldCount() {
    int count = 0;
#define COUNT_FIELD(name) ++count;
    LAUNCH_FIELDS(COUNT_FIELD)
#undef COUNT_FIELD
    return count;
}
// Ties the list to a known length: a name added to or dropped from the list stops the build until
// this number is changed with it.
static_assert(fieldCount() == 77);

// Given to the parser as HOME and to CommandPath directly, so the tilde rows don't depend on who
// runs the tests.
const QString home = u"/home/tester"_s;

// Starts from an empty environment, so nothing set on the machine reaches the parser. Options are
// read only with CORVEL_DEV at exactly "1"; a later test tries other values.
QProcessEnvironment devEnvironment() {
    QProcessEnvironment env;
    env.insert(u"CORVEL_DEV"_s, u"1"_s);
    env.insert(u"HOME"_s, home);
    return env;
}

// Puts a program path in front, as a real argument list has, so the rows hold nothing but options.
LaunchOptions parsed(const QStringList& options) {
    return LaunchOptions::parse(QStringList{u"/usr/bin/orvane"_s} + options, devEnvironment());
}

// The path expected for a relative argument: joined to the current folder, then cleaned, so
// "rolls/./a" and "rolls/a" come out the same.
QString here(const QString& relative) { return QDir::cleanPath(QDir::currentPath() + u'/' + relative); }

using Expect = LaunchOptionsChange;

// The launch task's steps, only to see whether the folder index is
// refreshed; the waits end at once.
class IndexSteps final : public LaunchSteps {
  public:
    bool refreshed = false;
    // Shows that the task ran as far as its scripted part. Without it, an index left alone could
    // merely mean that the task stopped early.
    bool scripted = false;

    void reportCatalogFailures() override {}
    void setShowWelcome(bool) override {}
    void hookSelectAll() override {}
    void hookOpenFolder() override {}
    // Calls back at once rather than later, so the task can go on within the call to start.
    void restoreRolls(std::function<void()> done) override { done(); }
    void setUpCapture() override {}
    void fingerprintInBackground() override {}
    void refreshFolderIndex() override { refreshed = true; }
    void backUpIfDue() override {}
    void backUpWhileOpen() override {}
    std::optional<QString> openProblem() override { return std::nullopt; }
    std::optional<QString> copyProblem() override { return std::nullopt; }
    void setCatalogProblem(const QString&) override {}
    void runScripted(std::function<void()> done) override {
        scripted = true;
        done();
    }
};

}  // namespace

// Most of the tests here are tables: a _data function gives the rows and the function of the same
// name runs once for each. They hand made-up arguments and environments to the parser and compare
// whole records, so an option that touches a field it should not is caught as well as one that is
// not read.
class LaunchOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The decimal-comma run: numbers must still be read the C way.
        if (qEnvironmentVariableIsSet("ORVANE_EXPECT_DECIMAL_COMMA")) {
            // A machine without the German locale would still use a point, and the run would then
            // prove nothing about commas. Skipping here skips every test of the class.
            const char* point = std::localeconv()->decimal_point;
            if (QByteArray(point) != ",")
                QSKIP("the de_DE.UTF-8 locale could not be generated on this machine");
        }
    }

    // Each row holds an argument list and a function that changes a default record into the
    // expected one, so a row states only what differs from the defaults.
    void optionsGiveTheirFields_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Expect>("expect");
        const auto row = [](const char* name, QStringList arguments, Expect expect) {
            QTest::newRow(name) << arguments << expect;
        };
        // For rows whose arguments must leave the record untouched.
        const Expect nothing = [](LaunchOptions&) {};
        // Where an option's text is found.
        row("no options", {}, nothing);
        // Neither a single dash nor the "--select=2" form is an option, and words that are not
        // known are passed over without an error.
        row("unknown arguments", {u"--nope"_s, u"x"_s, u"-select"_s, u"2"_s, u"--select=2"_s}, nothing);
        // A flag counts only when some argument follows it. What follows doesn't matter, as the
        // next rows show: "0", "no" and even an empty text all turn it on.
        row("flag last stays false", {u"--self-test"_s}, nothing);
        row("flag followed by 0", {u"--self-test"_s, u"0"_s}, [](auto& o) { o.selfTest = true; });
        row("flag followed by no", {u"--self-test"_s, u"no"_s}, [](auto& o) { o.selfTest = true; });
        row("flag followed by empty", {u"--bench"_s, u""_s}, [](auto& o) { o.bench = true; });
        // A repeated option is read at its first place only, so 2 wins over 5.
        row("first occurrence wins", {u"--select"_s, u"2"_s, u"--select"_s, u"5"_s}, [](auto& o) { o.select = 2; });
        // Each option looks for its own first occurrence. The first "--tab" is the text of
        // "--notes", but it is also where the tab is looked for, and the word after it is "--tab",
        // which names no tab. So the tab stays unset although "info" follows later.
        row("option's text is another option", {u"--notes"_s, u"--tab"_s, u"--tab"_s, u"info"_s},
            [](auto& o) { o.notes = u"--tab"_s; });
        // "--tags" makes "--select-all" count, and is still read as an option itself.
        row("flag does not consume", {u"--select-all"_s, u"--tags"_s, u"film"_s}, [](auto& o) {
            o.selectAll = true;
            o.tags = u"film"_s;
        });
        // The same word serves twice: as the text of "--notes", and as a flag that counts because
        // "more" follows it.
        row("text that is a flag", {u"--notes"_s, u"--bench"_s, u"more"_s}, [](auto& o) {
            o.notes = u"--bench"_s;
            o.bench = true;
        });
        // Paths and the mode.
        row("open relative", {u"--open"_s, u"rolls/./a"_s}, [](auto& o) {
            o.open = here(u"rolls/a"_s);
            o.modeGiven = true;
        });
        // The tilde becomes HOME from the given environment, and the slash at the end is dropped.
        row("open tilde", {u"--open"_s, u"~/rolls/"_s}, [](auto& o) {
            o.open = home + u"/rolls"_s;
            o.modeGiven = true;
        });
        row("open twice", {u"--open"_s, u"a"_s, u"--open"_s, u"b"_s}, [](auto& o) {
            o.open = here(u"a"_s);
            o.modeGiven = true;
        });
        // Without a text, "--open" doesn't mark the mode as given either.
        row("open alone is last", {u"--open"_s}, nothing);
        row("mode print", {u"--mode"_s, u"print"_s}, [](auto& o) { o.mode = AppMode::Print, o.modeGiven = true; });
        row("mode Print", {u"--mode"_s, u"Print"_s}, [](auto& o) { o.mode = AppMode::Print, o.modeGiven = true; });
        row("mode PRINT", {u"--mode"_s, u"PRINT"_s}, [](auto& o) { o.mode = AppMode::Print, o.modeGiven = true; });
        // Mode words are matched whatever their case, unlike the words for tabs, views, groups and
        // lessons further down.
        row("mode lIBRARY", {u"--mode"_s, u"lIBRARY"_s},
            [](auto& o) { o.mode = AppMode::Library, o.modeGiven = true; });
        // A word that names no mode still marks the mode as given, while the mode itself keeps its
        // default.
        row("mode no mode", {u"--mode"_s, u"darkroom"_s}, [](auto& o) { o.modeGiven = true; });
        // The blank is not trimmed, so "print " names no mode.
        row("mode with blank", {u"--mode"_s, u"print "_s}, [](auto& o) { o.modeGiven = true; });
        row("screenshot last", {u"--screenshot"_s}, nothing);
        row("screenshot path", {u"--screenshot"_s, u"~/shot.png"_s},
            [](auto& o) { o.screenshot = home + u"/shot.png"_s; });
        // Empty pieces are dropped, so "a,,b," gives two folders and not four.
        row("then-open pieces", {u"--then-open"_s, u"a,,b,"_s},
            [](auto& o) { o.thenOpen = QStringList{here(u"a"_s), here(u"b"_s)}; });
        // The tilde is replaced in each piece, not only at the start of the whole text.
        row("then-open tilde", {u"--then-open"_s, u"~/a,,~/b"_s},
            [](auto& o) { o.thenOpen = QStringList{home + u"/a"_s, home + u"/b"_s}; });
        // Integers.
        row("select +4", {u"--select"_s, u"+4"_s}, [](auto& o) { o.select = 4; });
        row("select -1", {u"--select"_s, u"-1"_s}, [](auto& o) { o.select = -1; });
        // The whole text must be a number; the 3 at the front is not taken on its own.
        row("select 3x", {u"--select"_s, u"3x"_s}, nothing);
        row("select empty", {u"--select"_s, u""_s}, nothing);
        row("select lone plus", {u"--select"_s, u"+"_s}, nothing);
        // One more than the largest 64-bit value. It is refused, neither wrapped round nor cut
        // down to the limit.
        row("select beyond 64 bits", {u"--select"_s, u"9223372036854775808"_s}, nothing);
        row("select largest", {u"--select"_s, u"9223372036854775807"_s},
            [](auto& o) { o.select = std::numeric_limits<std::int64_t>::max(); });
        row("select smallest", {u"--select"_s, u"-9223372036854775808"_s},
            [](auto& o) { o.select = std::numeric_limits<std::int64_t>::min(); });
        // Integers take no decimal point, even where the value is whole.
        row("rate 4.0", {u"--rate"_s, u"4.0"_s}, nothing);
        row("rate leading blank", {u"--rate"_s, u" 4"_s}, nothing);
        // Integers take no "0x" either, although the decimal options do: "--zoom 0x10" below gives
        // 16.
        row("rate radix prefix", {u"--rate"_s, u"0x4"_s}, nothing);
        // Leading zeros don't make a number octal, and minus zero is plain 0.
        row("version and spot", {u"--version"_s, u"007"_s, u"--select-spot"_s, u"-0"_s}, [](auto& o) {
            o.version = 7;
            o.selectSpot = 0;
        });
        // Numbers.
        row("split above 1", {u"--split"_s, u"1.7"_s}, [](auto& o) { o.split = 1.0; });
        // The split is held between 0 and 1, so -0.2 becomes 0 just as 1.7 becomes 1.
        row("split below 0", {u"--split"_s, u"-0.2"_s}, [](auto& o) { o.split = 0.0; });
        row("split inside", {u"--split"_s, u"0.35"_s}, [](auto& o) { o.split = 0.35; });
        row("split abc", {u"--split"_s, u"abc"_s}, nothing);
        // NaN has no place between 0 and 1, so the option counts as not given.
        row("split nan is dropped", {u"--split"_s, u"nan"_s}, nothing);
        // Infinity is dropped as well, not brought to the nearer end as a finite number is.
        row("split infinity is dropped", {u"--split"_s, u"-inf"_s}, nothing);
        // Only the split is held to a range here; a zoom of 7 is kept as it stands.
        row("zoom unclamped", {u"--zoom"_s, u"7"_s}, [](auto& o) { o.zoom = 7.0; });
        row("zoom hexadecimal", {u"--zoom"_s, u"0x10"_s}, [](auto& o) { o.zoom = 16.0; });
        row("zoom exponent", {u"--zoom"_s, u"2.5e1"_s}, [](auto& o) { o.zoom = 25.0; });
        // Blanks are refused at either end, so a quoted " 2" is not a number.
        row("zoom leading blank", {u"--zoom"_s, u" 2"_s}, nothing);
        row("zoom trailing blank", {u"--zoom"_s, u"2 "_s}, nothing);
        row("zoom 2x", {u"--zoom"_s, u"2x"_s}, nothing);
        // A comma is not a decimal sign, whatever the process's locale says.
        row("zoom comma", {u"--zoom"_s, u"2,5"_s}, nothing);
        // Infinity is kept for the zoom, and its letters may be capitals.
        row("zoom infinity", {u"--zoom"_s, u"INF"_s},
            [](auto& o) { o.zoom = std::numeric_limits<double>::infinity(); });
        row("wait camera", {u"--wait-camera"_s, u"2.5"_s}, [](auto& o) { o.waitCamera = 2.5; });
        row("single precision", {u"--sharpen"_s, u"0.1"_s, u"--dust-sensitivity"_s, u"0.7"_s,
                                 u"--straighten"_s, u"-1.25"_s},
            [](auto& o) {
                // The comparison is exact, so the expected values are written as float literals:
                // 0.1 as a double is a different number from 0.1f.
                o.sharpen = 0.1f;
                o.dustSensitivity = 0.7f;
                o.straighten = -1.25f;
            });
        // Number lists and pairs.
        row("lens three", {u"--lens"_s, u"1,2,3"_s}, nothing);
        // The lens takes exactly four numbers; a fifth makes the whole list void instead of being
        // cut off.
        row("lens five", {u"--lens"_s, u"1,2,3,4,5"_s}, nothing);
        // Pieces that are empty or not numbers are dropped first and the rest are counted after.
        // Here 1, 2, 3 and 4 remain, which is the right count.
        row("lens with gaps", {u"--lens"_s, u"1,,2,x,3,4"_s},
            [](auto& o) { o.lens = std::vector<float>{1, 2, 3, 4}; });
        // Dropping the x leaves three numbers, one too few.
        row("lens 1,2,x,3", {u"--lens"_s, u"1,2,x,3"_s}, nothing);
        // A blank after the comma belongs to the piece, so " 2" is not a number. Only the 1 is
        // left and the list is void.
        row("lens blanks after commas", {u"--lens"_s, u"1, 2, 3, 4"_s}, nothing);
        row("effects", {u"--effects"_s, u"0.3,-0.5"_s}, [](auto& o) { o.effects = std::vector<float>{0.3f, -0.5f}; });
        // The piece " 800" is dropped for its blank, which leaves one number where two are needed.
        row("window blank", {u"--window"_s, u"1200, 800"_s}, nothing);
        row("window", {u"--window"_s, u"1200,800"_s}, [](auto& o) { o.window = std::vector<double>{1200, 800}; });
        // The panels take five numbers and the level four; the three switches of the panels are
        // kept as numbers.
        row("panels and level", {u"--panels"_s, u"200,300,1,0,1"_s, u"--level"_s, u"0,0.1,0.9,1"_s}, [](auto& o) {
            o.panels = std::vector<double>{200, 300, 1, 0, 1};
            o.level = std::vector<double>{0, 0.1, 0.9, 1};
        });
        // Entries are parted by semicolons and each is judged on its own: "word" has no numbers
        // and the third entry has three, so both are passed over and the two good pairs stay.
        row("heal four entries", {u"--heal"_s, u"0.5,0.5;word;0.2,0.3,0.9;0.1,0.1"_s},
            [](auto& o) { o.heal = {{0.5, 0.5}, {0.1, 0.1}}; });
        row("heal two pairs", {u"--heal"_s, u"0.2,0.3;0.5;0.6,0.7,0.8;0.4,0.4"_s},
            [](auto& o) { o.heal = {{0.2, 0.3}, {0.4, 0.4}}; });
        row("heal-stroke last", {u"--heal-stroke"_s}, nothing);
        // Empty entries at the front, in the middle and at the end are passed over, and the points
        // keep their order.
        row("heal-stroke points", {u"--heal-stroke"_s, u";0.1,0.2;;0.3,0.4;"_s},
            [](auto& o) { o.healStroke = {QPointF(0.1, 0.2), QPointF(0.3, 0.4)}; });
        // A gap inside a pair is dropped too, so "0.5,,0.125" still makes a point.
        row("clone-from and hover", {u"--clone-from"_s, u"0.25,0.75"_s, u"--hover"_s, u"0.5,,0.125"_s},
            [](auto& o) {
                o.cloneFrom = std::pair{0.25, 0.75};
                o.hover = QPointF(0.5, 0.125);
            });
        // Three numbers are no pair and one is no point, so neither field is set.
        row("clone-from three numbers", {u"--clone-from"_s, u"1,2,3"_s, u"--hover"_s, u"1"_s}, nothing);
        // Words.
        row("tab heal", {u"--tab"_s, u"heal"_s}, [](auto& o) { o.tab = 3; });
        // "dust" and "heal" are two words for the same tab.
        row("tab dust", {u"--tab"_s, u"dust"_s}, [](auto& o) { o.tab = 3; });
        row("tab history", {u"--tab"_s, u"history"_s}, [](auto& o) { o.tab = 4; });
        row("tab Adjust", {u"--tab"_s, u"Adjust"_s}, nothing);
        row("view before", {u"--view"_s, u"before"_s}, [](auto& o) { o.view = ViewMode::before; });
        row("view Split", {u"--view"_s, u"Split"_s}, nothing);
        row("groups sync", {u"--show-groups"_s, u"sync"_s}, [](auto& o) { o.showGroups = GroupsAction::sync; });
        row("groups Paste", {u"--show-groups"_s, u"Paste"_s}, nothing);
        row("colour lock on", {u"--roll-color-lock"_s, u"on"_s}, [](auto& o) { o.rollColorLock = true; });
        row("colour lock off", {u"--roll-color-lock"_s, u"off"_s}, [](auto& o) { o.rollColorLock = false; });
        // Any word given here sets the field, and only an exact "on" means true. So "ON" gives
        // false, which is not the same as leaving the option out.
        row("colour lock ON", {u"--roll-color-lock"_s, u"ON"_s}, [](auto& o) { o.rollColorLock = false; });
        row("analyze-first yes", {u"--analyze-first"_s, u"yes"_s}, [](auto& o) { o.analyzeFirst = true; });
        // Here a word other than "yes" changes nothing, unlike a flag, which counts with any text
        // after it.
        row("analyze-first 1", {u"--analyze-first"_s, u"1"_s}, nothing);
        // An empty text is still a text: the field is set and holds an empty string.
        row("empty name-version", {u"--name-version"_s, u""_s}, [](auto& o) { o.nameVersion = u""_s; });
        // Texts are kept letter for letter, with the blanks at both ends.
        row("texts unchanged", {u"--search"_s, u" Portra  "_s, u"--search-scope"_s, u"folder"_s,
                                u"--rename-to"_s, u"Roll {n}"_s},
            [](auto& o) {
                o.search = u" Portra  "_s;
                o.searchScope = u"folder"_s;
                o.renameTo = u"Roll {n}"_s;
            });
        // Lessons.
        row("training heal", {u"--training"_s, u"heal"_s},
            [](auto& o) { o.training = TrainingStart{TrainingFlow::heal, 0}; });
        // Steps are counted from 1 on the command line and from 0 in the record, so 3 is kept as
        // 2. "roll" is a short word for "roll_analysis".
        row("training roll,3", {u"--training"_s, u"roll,3"_s},
            [](auto& o) { o.training = TrainingStart{TrainingFlow::rollAnalysis, 2}; });
        // Empty pieces are dropped before the places are counted, so 2 is the step, kept as 1, and
        // the 9 after it is ignored.
        row("training roll_analysis,,2,9", {u"--training"_s, u"roll_analysis,,2,9"_s},
            [](auto& o) { o.training = TrainingStart{TrainingFlow::rollAnalysis, 1}; });
        // A step below 1 gives the first step, 0, and never a negative one.
        row("training heal,0", {u"--training"_s, u"heal,0"_s},
            [](auto& o) { o.training = TrainingStart{TrainingFlow::heal, 0}; });
        row("training heal,-5", {u"--training"_s, u"heal,-5"_s},
            [](auto& o) { o.training = TrainingStart{TrainingFlow::heal, 0}; });
        // A step that is not a number doesn't void the lesson; it starts at the beginning.
        row("training heal,x", {u"--training"_s, u"heal,x"_s},
            [](auto& o) { o.training = TrainingStart{TrainingFlow::heal, 0}; });
        // Taking 1 from the smallest value would overflow, so the limit has to be applied before
        // the subtraction.
        row("training smallest step", {u"--training"_s, u"capture,-9223372036854775808"_s},
            [](auto& o) { o.training = TrainingStart{TrainingFlow::capture, 0}; });
        // There is no upper limit at this point: the record keeps the step less one, however large
        // it is.
        row("training largest step", {u"--training"_s, u"positives,9223372036854775807"_s},
            [](auto& o) { o.training = TrainingStart{TrainingFlow::positives, 9223372036854775806}; });
        row("training Heal", {u"--training"_s, u"Heal"_s}, nothing);
        row("training no lesson", {u"--training"_s, u"darkroom,2"_s}, nothing);
        // No piece is left to name a lesson, so the field stays unset.
        row("training only commas", {u"--training"_s, u",,"_s}, nothing);
        // Lists of names and letters.
        row("film types", {u"--film-type-test"_s, u"c, b ,x,p,c"_s}, [](auto& o) {
            // Blanks round a letter are trimmed, the unknown x is dropped, and both the order and
            // the repeated c are kept.
            o.filmTypeTest = std::vector{FilmType::colorNegative, FilmType::blackAndWhite, FilmType::positive,
                                         FilmType::colorNegative};
        });
        // A capital P is not a known letter and is dropped, leaving c and b.
        row("film types capital P", {u"--film-type-test"_s, u"c, b,x,P"_s},
            [](auto& o) { o.filmTypeTest = std::vector{FilmType::colorNegative, FilmType::blackAndWhite}; });
        // Trimming covers a tab and a no-break space as well as plain blanks.
        row("film types trimmed of tabs", {u"--film-type-test"_s, u"\ts\u00a0"_s},
            [](auto& o) { o.filmTypeTest = std::vector{FilmType::slide}; });
        // The option was given but named no known type, so the list is set and empty. An unset
        // field would mean that it was never asked for.
        row("film types none", {u"--film-type-test"_s, u"x,y"_s},
            [](auto& o) { o.filmTypeTest = std::vector<FilmType>{}; });
        // A set keeps "hsl" once. The pieces are not trimmed, so " tone" with its blank is a key
        // apart from "tone".
        row("sections repeated", {u"--sections"_s, u"hsl,tone,hsl, tone"_s},
            [](auto& o) { o.sections = QSet<QString>{u"hsl"_s, u"tone"_s, u" tone"_s}; });
        // Given without a single key, the set is empty but present.
        row("sections only commas", {u"--sections"_s, u",,"_s}, [](auto& o) { o.sections = QSet<QString>{}; });
        // Every other flag and path, to catch a field read from a wrong word.
        row("all flags", QStringList{u"--welcome"_s,        u"--show-feedback"_s,   u"--analyze-roll"_s,
                                     u"--show-export"_s,    u"--self-test"_s,       u"--dust-self-test"_s,
                                     u"--auto-tone"_s,      u"--bench"_s,           u"--demo-adjust"_s,
                                     u"--show-rename"_s,    u"--show-contact-sheet"_s, u"--select-all"_s,
                                     u"--show-tagger"_s,    u"--find-dust"_s,       u"--heal-dust"_s,
                                     u"--visualize-dust"_s, u"--show-settings"_s,   u"--show-roll-details"_s,
                                     u"--panels-test"_s,    u"--training-test"_s,   u"end"_s},
            [](auto& o) {
                // Every flag here is followed by another word. The "end" closing the list is there
                // for the last flag, which would not count without it.
                o.showWelcome = o.showFeedback = o.analyzeRoll = o.showExport = o.selfTest = o.dustSelfTest = true;
                o.autoTone = o.bench = o.demoAdjust = o.showRename = o.showContactSheet = o.selectAll = true;
                o.showTagger = o.findDust = o.healDust = o.visualizeDust = o.showSettings = true;
                o.showRollDetails = o.panelsTest = o.trainingTest = true;
            });
        row("all paths", {u"--export-to"_s, u"e"_s, u"--watch"_s, u"w"_s, u"--flat-field"_s, u"f"_s,
                          u"--contact-sheet"_s, u"c"_s, u"--add-location"_s, u"l"_s, u"--browse"_s, u"b"_s,
                          u"--add-rolls-under"_s, u"u"_s, u"--pane-shots"_s, u"p"_s, u"--training-shots"_s, u"t"_s,
                          u"--wait-for"_s, u"q"_s},
            [](auto& o) {
                // Each path has a letter of its own, so a field filled from another option's word
                // would show a wrong path.
                o.exportTo = here(u"e"_s);
                o.watch = here(u"w"_s);
                o.flatField = here(u"f"_s);
                o.contactSheet = here(u"c"_s);
                o.addLocation = here(u"l"_s);
                o.browse = here(u"b"_s);
                o.addRollsUnder = here(u"u"_s);
                o.paneShots = here(u"p"_s);
                o.trainingShots = here(u"t"_s);
                o.waitFor = here(u"q"_s);
            });
        row("all texts", {u"--dust-tool"_s, u"clone"_s, u"--save-preset"_s, u"P"_s, u"--new-project"_s, u"N"_s,
                          u"--open-project"_s, u"O"_s, u"--collection"_s, u"library.all"_s, u"--roll-type"_s,
                          u"bw"_s, u"--roll-sort"_s, u"date"_s, u"--live-zoom"_s, u"4"_s, u"--wait-frames"_s,
                          u"3"_s},
            [](auto& o) {
                // The texts differ from each other for the same reason; the two numbers in the row
                // are 4 and 3.
                o.dustTool = u"clone"_s;
                o.savePreset = u"P"_s;
                o.newProject = u"N"_s;
                o.openProject = u"O"_s;
                o.collection = u"library.all"_s;
                o.rollType = u"bw"_s;
                o.rollSort = u"date"_s;
                o.liveZoom = 4;
                o.waitFrames = 3;
            });
    }
    void optionsGiveTheirFields() {
        QFETCH(QStringList, arguments);
        QFETCH(Expect, expect);
        LaunchOptions expected;
        // Turns the default record into the one the row expects.
        expect(expected);
        const LaunchOptions options = parsed(arguments);
        // Comes before the comparison of whole records because its message names the fields, which
        // a plain comparison can't do.
        const QStringList differing = differences(options, expected);
        QVERIFY2(differing.isEmpty(), qPrintable(u"fields that differ: "_s + differing.join(u", "_s)));
        // Compares the records themselves too, so the verdict doesn't rest on the macro list
        // alone.
        QVERIFY(options == expected);
    }

    // NaN is a number to the reader, with or without a sign and in any case of letters. In the
    // lens it counts as one of the four needed. The fields are asked with isnan because a
    // comparison with NaN is never true.
    void notANumberStaysInTheRecord() {
        const LaunchOptions options = parsed({u"--zoom"_s, u"nan"_s, u"--sharpen"_s, u"-NaN"_s, u"--lens"_s,
                                              u"nan,1,2,3"_s});
        QVERIFY(options.zoom && std::isnan(*options.zoom));
        QVERIFY(options.sharpen && std::isnan(*options.sharpen));
        QVERIFY(options.lens && options.lens->size() == 4 && std::isnan(options.lens->front()));
    }

    // The option counts frames from 1 and the index from 0, so 1 gives 0. No option gives no
    // index, and the smallest value, which has nothing below it, gives none either instead of
    // overflowing.
    void theSelectedIndexHasAPredecessor() {
        LaunchOptions options;
        QCOMPARE(options.selectIndex(), std::nullopt);
        options.select = 1;
        QCOMPARE(options.selectIndex(), std::optional<std::int64_t>(0));
        options.select = std::numeric_limits<std::int64_t>::min();
        QCOMPARE(options.selectIndex(), std::nullopt);
    }

    // Only the exact text "1" turns developer mode on; "true", "01" and an empty value leave it
    // off.
    void outsideDeveloperModeEveryFieldIsDefault_data() {
        QTest::addColumn<QString>("dev");  // a null string: not set
        QTest::newRow("unset") << QString();
        QTest::newRow("true") << u"true"_s;
        QTest::newRow("01") << u"01"_s;
        QTest::newRow("empty") << u""_s;
    }
    void outsideDeveloperModeEveryFieldIsDefault() {
        QFETCH(QString, dev);
        QProcessEnvironment env;
        env.insert(u"HOME"_s, home);
        // Null and empty are told apart: the empty row does set the variable, to nothing.
        if (!dev.isNull())
            env.insert(u"CORVEL_DEV"_s, dev);
        // In developer mode these arguments would change the folder, the self test and the mode,
        // so a default record shows that none of them was read.
        const LaunchOptions options = LaunchOptions::parse(
            {u"orvane"_s, u"--open"_s, u"X"_s, u"--self-test"_s, u"1"_s, u"--mode"_s, u"print"_s}, env);
        QVERIFY(options == LaunchOptions{});
        QCOMPARE(options.mode, AppMode::Edit);
        QVERIFY(!options.modeGiven);
    }

    // A folder named as an option's text ("--browse FOLDER") is browsed, not
    // also opened as a folder of the command line; outside developer mode no
    // argument is an option's text.
    void optionTextsAreNoFoldersToOpen_data() {
        QTest::addColumn<bool>("developer");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("browse and self check")
            << true << QStringList{u"--browse"_s, u"/rolls/dev"_s, u"--self-test"_s, u"1"_s, u"/rolls/one"_s}
            << QStringList{u"/rolls/one"_s};
        // Without the rule the three texts would come out as folders, "s.png" as one under /work.
        QTest::newRow("open, export and screenshot")
            << true
            << QStringList{u"--open"_s, u"/rolls/a"_s, u"--export-to"_s, u"/out"_s, u"--screenshot"_s, u"s.png"_s}
            << QStringList{};
        // After "--" nothing is an option any more. "--browse" itself becomes a relative path
        // under /work, and the word after it is a folder in its own right.
        QTest::newRow("after a lone --") << true << QStringList{u"--"_s, u"--browse"_s, u"/rolls/b"_s}
                                         << QStringList{u"/work/--browse"_s, u"/rolls/b"_s};
        // This option takes no text, so the word after it stays a folder to open.
        QTest::newRow("a word without text") << true << QStringList{u"--zoom-self-test"_s, u"/rolls/z"_s}
                                             << QStringList{u"/rolls/z"_s};
        QTest::newRow("outside developer mode")
            << false << QStringList{u"--browse"_s, u"/rolls/dev"_s} << QStringList{u"/rolls/dev"_s};
    }
    void optionTextsAreNoFoldersToOpen() {
        QFETCH(bool, developer);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, folders);
        // The other case gets an empty environment, where "--browse" is still left out as an
        // option but the word after it is kept.
        const QProcessEnvironment env = developer ? devEnvironment() : QProcessEnvironment();
        // The environment decides whether an option takes a text at all, so the question is asked
        // with the same one the row is about.
        const auto takesText = [&env](QStringView argument) { return LaunchOptions::takesText(argument, env); };
        QCOMPARE(AppDelegate::folderArguments(arguments, u"/work"_s, takesText), folders);
    }

    // The word counts for the layout, the folder locations and the folder
    // index wherever it stands, while the record leaves a last "--screenshot"
    // without a path.
    void aLastScreenshotWordStillKeepsTheSettingsFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(u"defaults.ini"_s);
        const QString pictures = dir.filePath(u"Pictures"_s);
        const QString roll = dir.filePath(u"roll"_s);
        QVERIFY(QDir().mkpath(pictures) && QDir().mkpath(roll));
        // "--screenshot" stands last, so the record holds no path for it. The word can only be
        // seen in the raw arguments, which is why they are passed on beside the record below.
        const QStringList arguments{u"/usr/bin/orvane"_s, u"--select-all"_s, u"--screenshot"_s};
        {
            // The block ends before the file is read, since the settings are written out when the
            // object is destroyed.
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue(u"layout"_s, u"{\"showFilmstrip\":false}"_s);
            settings.setValue(u"marker"_s, 1);
        }
        QFile before(file);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // The bytes are compared later rather than the values, so even a rewrite with the same
        // contents in another order would be noticed.
        const QByteArray bytes = before.readAll();
        before.close();

        const LaunchOptions options = LaunchOptions::parse(arguments, devEnvironment());
        QVERIFY(!options.screenshot);
        QVERIFY(options.selectAll);
        IndexSteps steps;
        ManualClock clock;
        LaunchTask task(steps, clock, LaunchTask::Launch{options, true, arguments});
        // The steps and their waits end at once, so the flags can be checked straight after this
        // call.
        task.start();
        QVERIFY(steps.scripted);
        QVERIFY(!steps.refreshed);
        {
            QSettings settings(file, QSettings::IniFormat);
            ScriptedDialogs dialogs;
            LayoutStore layout(settings, arguments, dialogs);
            FolderBrowser browser(settings, arguments, pictures);
            // Both objects got the raw arguments and must have found the word there; the changes
            // that follow would otherwise reach the file.
            QVERIFY(!layout.persist());
            QVERIFY(!browser.persist());
            PanelLayout shown = layout.current();
            // Each of these changes would normally be stored: the panels, a named workspace and a
            // folder location.
            shown.showFilmstrip = true;
            shown.sidebarWidth = 310;
            layout.setCurrent(shown);
            layout.saveWorkspace(u"Mine"_s);
            browser.add(roll);
            // The location is there for this run even though it is not kept.
            QVERIFY(browser.locations().contains(roll));
            // Forces out any write still waiting, so a change made by mistake can't stay hidden in
            // memory.
            settings.sync();
        }
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
    }

    void numbersAreReadTheCWay_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal") << u"0.35"_s << true << 0.35;
        QTest::newRow("signed exponent") << u"-1.5E-2"_s << true << -0.015;
        // A hexadecimal number with a binary exponent: 1 times 2 to the power of -2, which is
        // 0.25.
        QTest::newRow("hexadecimal") << u"0x1p-2"_s << true << 0.25;
        QTest::newRow("infinity") << u"-Infinity"_s << true << -std::numeric_limits<double>::infinity();
        // A number too large for a double is read as infinity, not refused.
        QTest::newRow("overflow is infinite") << u"1e999"_s << true << std::numeric_limits<double>::infinity();
        QTest::newRow("plus sign") << u"+2"_s << true << 2.0;
        QTest::newRow("comma") << u"0,35"_s << false << 0.0;
        QTest::newRow("empty") << u""_s << false << 0.0;
        QTest::newRow("blank") << u" "_s << false << 0.0;
        // The C library's strtod skips blanks at the front; here they make the text no number.
        QTest::newRow("leading tab") << u"\t1"_s << false << 0.0;
        QTest::newRow("leading line feed") << u"\n1"_s << false << 0.0;
        QTest::newRow("trailing letter") << u"1f"_s << false << 0.0;
        // The length is given because the text has a NUL inside. Without it the string would end
        // after the 1 and be read as a good number.
        QTest::newRow("nul inside") << QString::fromUtf16(u"1\u0000" "2", 3) << false << 0.0;
        // A digit in Unicode but not in ASCII, so it is not accepted.
        QTest::newRow("full-width digit") << u"\uff11"_s << false << 0.0;
    }
    void numbersAreReadTheCWay() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        const std::optional<double> read = CNumbers::readDouble(text);
        QCOMPARE(read.has_value(), number);
        // The float reader must accept and refuse the same texts as the double reader.
        QCOMPARE(CNumbers::readFloat(text).has_value(), number);
        // The 0.0 in the rows that are no number only fills the column and is not compared.
        if (number)
            QCOMPARE(*read, value);
    }

    void tildesAndRelativePaths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::newRow("tilde alone") << u"~"_s << u"/home/tester"_s;
        QTest::newRow("tilde slash") << u"~/a/../b"_s << u"/home/tester/b"_s;
        // Another user's home comes from the system's user list, not from HOME; the row expects
        // root's to be /root.
        QTest::newRow("root's home") << u"~root/x"_s << u"/root/x"_s;
        // With no such user the text is taken as a relative path, tilde and all.
        QTest::newRow("unknown user") << u"~no-such-user-here/x"_s << u"/work/~no-such-user-here/x"_s;
        QTest::newRow("relative") << u"./a//b/"_s << u"/work/a/b"_s;
        QTest::newRow("parent") << u"../x"_s << u"/x"_s;
        // An empty text is the working folder itself.
        QTest::newRow("empty") << u""_s << u"/work"_s;
        QTest::newRow("absolute") << u"/a/./b/.."_s << u"/a"_s;
        // A tilde has a meaning only as the first character.
        QTest::newRow("tilde inside") << u"a/~"_s << u"/work/a/~"_s;
    }
    void tildesAndRelativePaths() {
        QFETCH(QString, text);
        QFETCH(QString, path);
        // The home and the working folder are passed in, so the results don't depend on where the
        // test is run.
        QCOMPARE(CommandPath::absolute(text, home, u"/work"_s), path);
    }

    // The table of forms names every option that is read, once, and no
    // other; "--zoom-self-test" is the viewer's.
    void theFormsNameEveryOptionRead() {
        QStringList listed;
        for (const LaunchOptionForm& one : LaunchOptions::forms())
            listed << one.name.toString();
        // A set drops repeats, so equal sizes mean that no name is listed twice.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
        QStringList read = LaunchOptions::namesRead();
        // Added by hand because it is in the table of forms but not among the names this record
        // reads.
        read << u"--zoom-self-test"_s;
        read.sort();
        // Both lists are sorted because only the names matter here; the order is checked against
        // the guide.
        listed.sort();
        QCOMPARE(listed, read);
    }

    // Every form, written as its word, is read: a word of each form gives
    // its option a value, each choice of a form of choices a value of its
    // own, and a form of several parts is one word, not several.
    void everyFormIsRead() {
        // One word for each form that is not a plain choice. The keys must match the forms letter
        // for letter, so a new or reworded form needs an entry here before the test can pass.
        const QHash<QString, QString> examples{
            {u"<any word>"_s, u"1"_s},
            {u"<folder>"_s, u"/rolls/a"_s},
            {u"<file>"_s, u"/rolls/a.png"_s},
            {u"<n>"_s, u"2"_s},
            {u"<factor>"_s, u"2"_s},
            {u"<0-1>"_s, u"0.5"_s},
            {u"<degrees>"_s, u"5"_s},
            {u"<amount>"_s, u"40"_s},
            {u"<seconds>"_s, u"3"_s},
            {u"<name>"_s, u"Trip"_s},
            {u"<text>"_s, u"rome"_s},
            {u"<id>"_s, u"library.all"_s},
            {u"yes"_s, u"yes"_s},
            {u"<width>,<height>"_s, u"1200,760"_s},
            {u"<sidebar width>,<inspector width>,<sidebar 0|1>,<inspector 0|1>,<filmstrip 0|1>"_s,
             u"230,320,1,1,0"_s},
            {u"<key>,<key>,\u2026"_s, u"tone,color"_s},
            {u"<x1>,<y1>,<x2>,<y2>"_s, u"0.1,0.2,0.8,0.3"_s},
            {u"<vignetting>,<distortion>,<red/cyan>,<blue/yellow>"_s, u"10,20,30,40"_s},
            {u"<vignette>,<grain>"_s, u"10,20"_s},
            {u"<tag>,<tag>,\u2026"_s, u"sea,sand"_s},
            {u"<x>,<y>"_s, u"0.5,0.25"_s},
            {u"<x>,<y>;<x>,<y>;\u2026"_s, u"0.1,0.2;0.3,0.4"_s},
            {u"<folder>,<folder>,\u2026"_s, u"/rolls/a,/rolls/b"_s},
            {u"<lesson>[,<step>]"_s, u"heal,2"_s},
            {u"<c|b|s|p>,<c|b|s|p>,\u2026"_s, u"c,b"_s},
        };
        // Matches a form that is nothing but a choice of two or more lower-case words, such as
        // "<a|b>". The film type form goes on after its first bracket, so it doesn't match and
        // takes its word from the examples.
        static const QRegularExpression choices(u"^<([a-z]+(?:\\|[a-z]+)+)>$"_s);
        // The record without options; an option whose word leaves it unchanged was not read.
        const LaunchOptions none = parsed({});
        const QStringList read = LaunchOptions::namesRead();
        for (const LaunchOptionForm& one : LaunchOptions::forms()) {
            const QString name = one.name.toString();
            const QString form = one.form.toString();
            // Passes over a listed name that this record doesn't read, since its word would change
            // nothing.
            if (!read.contains(name))
                continue;
            const QRegularExpressionMatch choice = choices.match(form);
            if (choice.hasMatch()) {
                // Holds the records of the choices tried so far. Two words with one meaning in the
                // same form would fail: "heal" and "dust", for example, both give tab 3.
                std::vector<LaunchOptions> seen;
                for (const QString& word : choice.captured(1).split(u'|')) {
                    const LaunchOptions given = parsed({name, word});
                    QVERIFY2(!(given == none), qPrintable(name + u' ' + word));
                    for (const LaunchOptions& other : seen)
                        QVERIFY2(!(given == other), qPrintable(name + u' ' + word + u" reads as another choice"_s));
                    seen.push_back(given);
                }
                continue;
            }
            // Fails by name when the table has a form without an example, so a new form can't go
            // untested.
            QVERIFY2(examples.contains(form), qPrintable(u"no example of "_s + form + u" ("_s + name + u')'));
            const QString word = examples.value(form);
            const LaunchOptions given = parsed({name, word});
            QVERIFY2(!(given == none), qPrintable(name + u' ' + word));
            if (word.contains(u',')) {
                // The parts are now passed as separate arguments. "1200,760" becomes "1200" and
                // "760", of which the option sees only the first, so the record must differ from
                // the one for the single word.
                const QStringList apart = word.split(QRegularExpression(u"[,;]"_s));
                QVERIFY2(!(parsed(QStringList{name} + apart) == given), qPrintable(name + u" as several words"_s));
            }
        }
        // What the window size takes, and what it does not.
        QVERIFY(parsed({u"--window"_s, u"1200,760"_s}).window == std::optional(std::vector<double>{1200, 760}));
        QVERIFY(!parsed({u"--window"_s, u"1200"_s, u"760"_s}).window);
    }

    // The developer guide lists the options as they are read: the same
    // names with the same forms, in the table's order.
    void theGuideListsTheForms() {
        QFile guide(QStringLiteral(ORVANE_DEVELOPER_GUIDE));
        QVERIFY2(guide.open(QIODevice::ReadOnly | QIODevice::Text), ORVANE_DEVELOPER_GUIDE);
        // Takes a guide line such as "- `--select <n>`: ", with the name in the first group and
        // the form, when there is one, in the second. Other lines of the guide don't match and are
        // passed over.
        static const QRegularExpression item(u"^- `(--[a-z-]+)(?: ([^`]+))?`: "_s);
        QStringList written;
        for (const QString& line : QString::fromUtf8(guide.readAll()).split(u'\n')) {
            const QRegularExpressionMatch match = item.match(line);
            if (match.hasMatch())
                written << match.captured(1) + u' ' + match.captured(2);
        }
        // Built in the same way as the guide's list. An option without a form ends in a single
        // blank on both sides, because the missing group gives an empty text.
        QStringList table;
        for (const LaunchOptionForm& one : LaunchOptions::forms())
            table << one.name.toString() + u' ' + one.form.toString();
        // Compares the lists in order, so an entry that is missing, added, moved or reworded on
        // either side fails.
        QCOMPARE(written, table);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(LaunchOptionsTest)
#include "LaunchOptionsTest.moc"
