/*
 * Turns the developer command line into one LaunchOptions value. Both parse overloads check
 * developer mode first and return untouched defaults when it is off; otherwise they wrap the
 * arguments and the environment in a Reader and pass it to read, which fills the fields one by
 * one. Every lookup in read goes through Reader::text, so the same function run over an empty list
 * also yields the option names for namesRead. The table of forms is separate from the reading, so
 * a new option needs both an entry there and a line in read.
 */
#include "app/scripted/LaunchOptions.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QProcessEnvironment>

#include "app/scripted/CNumbers.h"
#include "app/scripted/CommandPath.h"
#include "app/services/Dev.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView anyWord = u"<any word>";

// The parser does not consult this table, so the two have to be kept in step by hand. A form that
// shows several numbers must match the count asked for in read: "--panels" shows five and is read
// with 5, "--level" shows four and is read with 4. "--analyze-first" shows "yes" instead of the
// flag form because any other word leaves it false.
constexpr LaunchOptionForm optionForms[] = {
    {u"--open", u"<folder>"},
    {u"--select", u"<n>"},
    {u"--mode", u"<library|edit|capture>"},
    {u"--browse", u"<folder>"},
    {u"--welcome", anyWord},
    {u"--show-feedback", anyWord},
    {u"--screenshot", u"<file>"},
    {u"--window", u"<width>,<height>"},
    {u"--panels", u"<sidebar width>,<inspector width>,<sidebar 0|1>,<inspector 0|1>,<filmstrip 0|1>"},
    {u"--sections", u"<key>,<key>,\u2026"},
    {u"--version", u"<n>"},
    {u"--tab", u"<adjust|info|crop|heal|history>"},
    {u"--zoom", u"<factor>"},
    {u"--view", u"<split|after|before>"},
    {u"--split", u"<0-1>"},
    {u"--level", u"<x1>,<y1>,<x2>,<y2>"},
    {u"--straighten", u"<degrees>"},
    {u"--analyze-roll", anyWord},
    {u"--analyze-first", u"yes"},
    {u"--roll-color-lock", u"<on|off>"},
    {u"--auto-tone", anyWord},
    {u"--demo-adjust", anyWord},
    {u"--lens", u"<vignetting>,<distortion>,<red/cyan>,<blue/yellow>"},
    {u"--effects", u"<vignette>,<grain>"},
    {u"--sharpen", u"<amount>"},
    {u"--flat-field", u"<file>"},
    {u"--save-preset", u"<name>"},
    {u"--name-version", u"<name>"},
    {u"--notes", u"<text>"},
    {u"--rate", u"<n>"},
    {u"--select-all", anyWord},
    {u"--tags", u"<tag>,<tag>,\u2026"},
    {u"--show-tagger", anyWord},
    {u"--find-dust", anyWord},
    {u"--heal-dust", anyWord},
    {u"--dust-sensitivity", u"<0-1>"},
    {u"--visualize-dust", anyWord},
    {u"--dust-tool", u"<heal|clone>"},
    {u"--clone-from", u"<x>,<y>"},
    {u"--heal", u"<x>,<y>;<x>,<y>;\u2026"},
    {u"--heal-stroke", u"<x>,<y>;<x>,<y>;\u2026"},
    {u"--select-spot", u"<n>"},
    {u"--hover", u"<x>,<y>"},
    {u"--search", u"<text>"},
    {u"--search-scope", u"<library|folder>"},
    {u"--collection", u"<id>"},
    {u"--new-project", u"<name>"},
    {u"--open-project", u"<name>"},
    {u"--add-location", u"<folder>"},
    {u"--add-rolls-under", u"<folder>"},
    {u"--roll-type", u"<color|bw|slide>"},
    {u"--roll-sort", u"<recent|date|name|stock>"},
    {u"--show-export", anyWord},
    {u"--export-to", u"<folder>"},
    {u"--contact-sheet", u"<file>"},
    {u"--show-contact-sheet", anyWord},
    {u"--show-rename", anyWord},
    {u"--rename-to", u"<name>"},
    {u"--show-groups", u"<paste|sync>"},
    {u"--show-settings", anyWord},
    {u"--show-roll-details", anyWord},
    {u"--then-open", u"<folder>,<folder>,\u2026"},
    {u"--wait-frames", u"<n>"},
    {u"--wait-for", u"<file>"},
    {u"--watch", u"<folder>"},
    {u"--wait-camera", u"<seconds>"},
    {u"--live-zoom", u"<n>"},
    {u"--training", u"<lesson>[,<step>]"},
    {u"--bench", anyWord},
    {u"--self-test", anyWord},
    {u"--dust-self-test", anyWord},
    {u"--panels-test", anyWord},
    {u"--training-test", anyWord},
    {u"--training-shots", u"<folder>"},
    {u"--pane-shots", u"<folder>"},
    {u"--film-type-test", u"<c|b|s|p>,<c|b|s|p>,\u2026"},
    {u"--zoom-self-test", u"<folder>"},
};

// Reads options from one argument list; each asks for its option once.
// Given a list of names, it writes there every name it is asked for.
class Reader {
  public:
    // The list and the environment are held by reference, so both must outlive the Reader. A null
    // `asked` turns the recording of names off.
    Reader(const QStringList& arguments, const QProcessEnvironment& env, QStringList* asked = nullptr)
        : arguments_(arguments), env_(env), asked_(asked) {}

    // The other readers all go through this one, which is what keeps the recorded names complete.
    // The name is noted before the search, so an absent option is recorded too.
    std::optional<QString> text(QStringView name) const {
        if (asked_)
            asked_->append(name.toString());
        return LaunchValues::value(arguments_, name);
    }

    // The word after the flag is not looked at. "--welcome no" sets it, and "--welcome" as the
    // last argument does not. Nothing is consumed either: in "--welcome --bench x" the word
    // "--bench" is the text of the first flag and still counts as an option itself, so both are
    // set.
    bool flag(QStringView name) const { return text(name).has_value(); }

    std::optional<QString> path(QStringView name) const {
        const std::optional<QString> given = text(name);
        if (!given)
            return std::nullopt;
        return CommandPath::absolute(*given, env_);
    }

    // An absent option and a text that is no integer both give nothing, so a caller cannot tell
    // the two apart. The same holds for the other number readers below.
    std::optional<std::int64_t> integer(QStringView name) const {
        const std::optional<QString> given = text(name);
        return given ? CNumbers::readInteger(*given) : std::nullopt;
    }

    std::optional<double> number(QStringView name) const {
        const std::optional<QString> given = text(name);
        return given ? CNumbers::readDouble(*given) : std::nullopt;
    }

    std::optional<float> singleNumber(QStringView name) const {
        const std::optional<QString> given = text(name);
        return given ? CNumbers::readFloat(*given) : std::nullopt;
    }

    // All or nothing: "--effects 0.3,0.1" read with a count of 2 gives both numbers, while
    // "--effects 0.3" gives nothing. A present vector therefore has exactly `count` elements and
    // can be indexed up to that without a check.
    std::optional<std::vector<float>> floats(QStringView name, std::size_t count) const {
        const std::optional<QString> given = text(name);
        return given ? LaunchValues::floatsOfCount(*given, count) : std::nullopt;
    }

    std::optional<std::vector<double>> doubles(QStringView name, std::size_t count) const {
        const std::optional<QString> given = text(name);
        return given ? LaunchValues::doublesOfCount(*given, count) : std::nullopt;
    }

    // `convert` may return a T or an optional T. A plain T is wrapped and so counts as present
    // whatever it holds: "--sections ," gives an empty set, not an absent one. An optional T
    // passes through, so a converter that refuses the text leaves the field absent.
    template <class T, class Convert>
    auto converted(QStringView name, Convert convert) const -> std::optional<T> {
        const std::optional<QString> given = text(name);
        if (!given)
            return std::nullopt;
        return convert(*given);
    }

    const QProcessEnvironment& env() const { return env_; }

  private:
    const QStringList& arguments_;
    const QProcessEnvironment& env_;
    QStringList* asked_;
};

QPointF pointOf(const LaunchValues::NumberPair& pair) { return {pair.first, pair.second}; }

// Clamped into 0...1; a split that is no finite number is dropped.
std::optional<double> splitOf(std::optional<double> given) {
    // The finite test has to come before the clamp: comparisons with NaN are false, so std::clamp
    // would hand NaN back unchanged. A NaN here would also make the defaulted operator== call a
    // LaunchOptions unequal to its own copy. An infinite value is dropped, whereas 1.7 becomes 1.
    if (!given || !std::isfinite(*given))
        return std::nullopt;
    return std::clamp(*given, 0.0, 1.0);
}

// Each option must be asked for whatever the other options hold. namesRead runs this over an empty
// argument list, so a name asked for only when some other option is present would be missing from
// its result.
LaunchOptions read(const Reader& r) {
    LaunchOptions o;
    o.open = r.path(u"--open");
    o.select = r.integer(u"--select");
    o.mode = r.converted<AppMode>(u"--mode", LaunchValues::modeNamed).value_or(AppMode::Edit);
    // This looks at the raw texts, not at the converted mode: "--mode" with an unknown word still
    // counts as given, with Edit as the mode. The right side is skipped when "--mode" has a text,
    // which costs no recorded name because "--open" was already asked for above.
    o.modeGiven = r.text(u"--mode").has_value() || r.text(u"--open").has_value();
    o.showWelcome = r.flag(u"--welcome");
    o.showFeedback = r.flag(u"--show-feedback");
    o.screenshot = r.path(u"--screenshot");
    o.analyzeRoll = r.flag(u"--analyze-roll");
    // Present with any text, and true only for the exact word "on". "off" and an unknown word both
    // give false, which differs from the absent value of a command line without the option.
    o.rollColorLock = r.converted<bool>(u"--roll-color-lock", [](const QString& t) { return t == u"on"; });
    o.tab = r.converted<std::int64_t>(u"--tab", LaunchValues::tabIndex);
    o.zoom = r.number(u"--zoom");
    o.view = r.converted<ViewMode>(u"--view", fromStoredName<ViewMode>);
    o.split = splitOf(r.number(u"--split"));
    // The list is no optional, so a missing option and a text without one readable pair both leave
    // it empty.
    if (const std::optional<QString> heal = r.text(u"--heal"))
        o.heal = LaunchValues::pairList(*heal);
    if (const std::optional<QString> stroke = r.text(u"--heal-stroke"))
        for (const LaunchValues::NumberPair& pair : LaunchValues::pairList(*stroke))
            o.healStroke.push_back(pointOf(pair));
    o.dustTool = r.text(u"--dust-tool");
    o.cloneFrom = r.converted<LaunchValues::NumberPair>(u"--clone-from", LaunchValues::numberPair);
    o.selectSpot = r.integer(u"--select-spot");
    // transform turns the pair into a point and passes an empty optional on, so a text that is not
    // exactly two numbers leaves the field absent.
    if (const std::optional<QString> hover = r.text(u"--hover"))
        o.hover = LaunchValues::numberPair(*hover).transform(pointOf);
    o.showExport = r.flag(u"--show-export");
    o.exportTo = r.path(u"--export-to");
    if (const std::optional<QString> then = r.text(u"--then-open"))
        o.thenOpen = LaunchValues::pathList(*then, r.env());
    // An absent optional compares unequal to any string, so a missing option gives false without a
    // separate test.
    o.analyzeFirst = r.text(u"--analyze-first") == u"yes"_s;
    o.watch = r.path(u"--watch");
    o.waitCamera = r.number(u"--wait-camera");
    o.liveZoom = r.integer(u"--live-zoom");
    o.waitFrames = r.integer(u"--wait-frames");
    o.waitFor = r.path(u"--wait-for");
    o.selfTest = r.flag(u"--self-test");
    o.dustSelfTest = r.flag(u"--dust-self-test");
    o.autoTone = r.flag(u"--auto-tone");
    o.bench = r.flag(u"--bench");
    o.sharpen = r.singleNumber(u"--sharpen");
    o.demoAdjust = r.flag(u"--demo-adjust");
    o.lens = r.floats(u"--lens", 4);
    o.effects = r.floats(u"--effects", 2);
    o.search = r.text(u"--search");
    o.searchScope = r.text(u"--search-scope");
    o.flatField = r.path(u"--flat-field");
    o.sections = r.converted<QSet<QString>>(u"--sections", LaunchValues::sectionSet);
    o.contactSheet = r.path(u"--contact-sheet");
    o.straighten = r.singleNumber(u"--straighten");
    o.savePreset = r.text(u"--save-preset");
    o.showRename = r.flag(u"--show-rename");
    o.showContactSheet = r.flag(u"--show-contact-sheet");
    o.showGroups = r.converted<GroupsAction>(u"--show-groups", fromStoredName<GroupsAction>);
    o.version = r.integer(u"--version");
    o.notes = r.text(u"--notes");
    o.addLocation = r.path(u"--add-location");
    o.browse = r.path(u"--browse");
    o.rate = r.integer(u"--rate");
    o.addRollsUnder = r.path(u"--add-rolls-under");
    o.selectAll = r.flag(u"--select-all");
    o.newProject = r.text(u"--new-project");
    o.openProject = r.text(u"--open-project");
    o.tags = r.text(u"--tags");
    o.showTagger = r.flag(u"--show-tagger");
    o.collection = r.text(u"--collection");
    o.nameVersion = r.text(u"--name-version");
    o.findDust = r.flag(u"--find-dust");
    o.healDust = r.flag(u"--heal-dust");
    o.dustSensitivity = r.singleNumber(u"--dust-sensitivity");
    o.rollType = r.text(u"--roll-type");
    o.rollSort = r.text(u"--roll-sort");
    o.visualizeDust = r.flag(u"--visualize-dust");
    o.renameTo = r.text(u"--rename-to");
    o.panels = r.doubles(u"--panels", 5);
    o.level = r.doubles(u"--level", 4);
    o.window = r.doubles(u"--window", 2);
    o.showSettings = r.flag(u"--show-settings");
    o.showRollDetails = r.flag(u"--show-roll-details");
    o.panelsTest = r.flag(u"--panels-test");
    o.paneShots = r.path(u"--pane-shots");
    o.training = r.converted<TrainingStart>(u"--training", LaunchValues::trainingLesson);
    o.trainingTest = r.flag(u"--training-test");
    o.trainingShots = r.path(u"--training-shots");
    o.filmTypeTest = r.converted<std::vector<CorvelCore::FilmType>>(u"--film-type-test", LaunchValues::filmTypeList);
    return o;
}

}  // namespace

// The span points at a constant table with static storage, so it stays valid for the whole
// process.
std::span<const LaunchOptionForm> LaunchOptions::forms() { return optionForms; }

// Does not depend on developer mode. With an empty list no option has a text, so no converter runs
// and the empty environment is never used to expand a path.
QStringList LaunchOptions::namesRead() {
    QStringList asked;
    const QStringList none;
    const QProcessEnvironment env;
    read(Reader(none, env, &asked));
    // "--open" and "--mode" are each asked for twice in read. Removing duplicates keeps the first
    // occurrence, so the order of reading is preserved.
    asked.removeDuplicates();
    return asked;
}

LaunchOptions LaunchOptions::parse() {
    if (!Dev::enabled())
        return {};
    // Both temporaries live until the end of this full expression, which covers the whole call of
    // read. Storing the Reader in a variable first would leave its references dangling.
    return read(Reader(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment()));
}

// Developer mode is decided by the `env` passed in, not by the process's own environment, so the
// result follows from the arguments given, apart from the current folder used for relative paths.
LaunchOptions LaunchOptions::parse(const QStringList& arguments, const QProcessEnvironment& env) {
    if (!Dev::enabledIn(env))
        return {};
    return read(Reader(arguments, env));
}

namespace {

// "--zoom-self-test" is a word of its own: the viewer looks for it among the
// arguments, and the folder after it is opened.
bool launchOptionName(QStringView argument) {
    // The size test keeps a bare "--" from counting as an option. The name is not checked against
    // the known ones, so a misspelt "--zom" also claims the word after it, and that word is not
    // taken for a folder.
    return argument.size() > 2 && argument.startsWith(u"--") && argument != u"--zoom-self-test";
}

}  // namespace

bool LaunchOptions::takesText(QStringView argument) { return Dev::enabled() && launchOptionName(argument); }

bool LaunchOptions::takesText(QStringView argument, const QProcessEnvironment& env) {
    return Dev::enabledIn(env) && launchOptionName(argument);
}

// "--select 1" gives 0 and "--select 3" gives 2. There is no lower or upper bound here: 0 gives
// -1, so the index must be checked against the frames before it is used.
std::optional<std::int64_t> LaunchOptions::selectIndex() const {
    return select ? CNumbers::predecessor(*select) : std::nullopt;
}
