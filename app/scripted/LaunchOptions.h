// The developer-mode options of the command line, read once while the
// application starts and kept for the whole process. The main window takes
// its starting mode from `mode` and `modeGiven`, the launch task reads
// `open`, `browse`, `showWelcome` and `showFeedback`, and the scripted run
// the rest.
//
// Outside developer mode every field keeps its default. An option's text is
// the argument right after the option's first occurrence; a flag is set when
// any argument follows it. A text the field's reader refuses leaves the
// default (absent, false, an empty list); a refused mode gives Edit. Every
// path is absolute, with a leading tilde expanded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include "app/document/StoreTypes.h"
#include "app/scripted/Harnesses.h"
#include "app/scripted/LaunchValues.h"
#include "app/scripted/RunTask.h"
#include "app/services/AppMode.h"
#include "app/widgets/Training.h"
#include "client/records/Basics.h"

class FolderBrowser;
class LayoutStore;
class QProcessEnvironment;
class RollStore;
class RunHost;

// One option of the developer command line as it is written: its name and
// the form of the one word after it ("<width>,<height>": the numbers joined
// by commas, not two words).
struct LaunchOptionForm {
    QStringView name;
    QStringView form;
};

struct LaunchOptions {
    using NumberPair = LaunchValues::NumberPair;

    // Every option the command line takes, with its form, in the order the
    // developer guide lists them; "<any word>" is the form of a flag.
    static std::span<const LaunchOptionForm> forms();
    // The names the options are read under, in the order they are read;
    // "--zoom-self-test" is not among them (the viewer looks for it).
    static QStringList namesRead();

    std::optional<QString> open;             // "--open": a roll folder to open
    std::optional<std::int64_t> select;      // "--select": the frame, counted from 1
    AppMode mode = AppMode::Edit;            // "--mode": the window's starting mode
    bool modeGiven = false;                  // "--mode" or "--open" has a text
    bool showWelcome = false;                // "--welcome"
    bool showFeedback = false;               // "--show-feedback"
    std::optional<QString> screenshot;       // "--screenshot"
    bool analyzeRoll = false;                // "--analyze-roll"
    std::optional<bool> rollColorLock;       // "--roll-color-lock": "on" or not
    std::optional<std::int64_t> tab;         // "--tab": 0 to 4
    std::optional<double> zoom;              // "--zoom"
    std::optional<ViewMode> view;            // "--view"
    std::optional<double> split;             // "--split": 0 to 1, never NaN
    std::vector<NumberPair> heal;            // "--heal"
    std::vector<QPointF> healStroke;         // "--heal-stroke"
    std::optional<QString> dustTool;         // "--dust-tool"
    std::optional<NumberPair> cloneFrom;     // "--clone-from"
    std::optional<std::int64_t> selectSpot;  // "--select-spot"
    std::optional<QPointF> hover;            // "--hover"
    bool showExport = false;                 // "--show-export"
    std::optional<QString> exportTo;         // "--export-to"
    QStringList thenOpen;                    // "--then-open"
    bool analyzeFirst = false;               // "--analyze-first": "yes" or not
    std::optional<QString> watch;            // "--watch"
    std::optional<double> waitCamera;        // "--wait-camera"
    std::optional<std::int64_t> liveZoom;    // "--live-zoom"
    std::optional<std::int64_t> waitFrames;  // "--wait-frames"
    std::optional<QString> waitFor;          // "--wait-for"
    bool selfTest = false;                   // "--self-test"
    bool dustSelfTest = false;               // "--dust-self-test"
    bool autoTone = false;                   // "--auto-tone"
    bool bench = false;                      // "--bench"
    std::optional<float> sharpen;            // "--sharpen"
    bool demoAdjust = false;                 // "--demo-adjust"
    std::optional<std::vector<float>> lens;     // "--lens": 4 numbers
    std::optional<std::vector<float>> effects;  // "--effects": 2 numbers
    std::optional<QString> search;           // "--search"
    std::optional<QString> searchScope;      // "--search-scope"
    std::optional<QString> flatField;        // "--flat-field"
    std::optional<QSet<QString>> sections;   // "--sections"
    std::optional<QString> contactSheet;     // "--contact-sheet"
    std::optional<float> straighten;         // "--straighten"
    std::optional<QString> savePreset;       // "--save-preset"
    bool showRename = false;                 // "--show-rename"
    bool showContactSheet = false;           // "--show-contact-sheet"
    std::optional<GroupsAction> showGroups;  // "--show-groups"
    std::optional<std::int64_t> version;     // "--version"
    std::optional<QString> notes;            // "--notes"
    std::optional<QString> addLocation;      // "--add-location"
    std::optional<QString> browse;           // "--browse": a folder to browse in the library
    std::optional<std::int64_t> rate;        // "--rate"
    std::optional<QString> addRollsUnder;    // "--add-rolls-under"
    bool selectAll = false;                  // "--select-all"
    std::optional<QString> newProject;       // "--new-project"
    std::optional<QString> openProject;      // "--open-project"
    std::optional<QString> tags;             // "--tags"
    bool showTagger = false;                 // "--show-tagger"
    std::optional<QString> collection;       // "--collection"
    std::optional<QString> nameVersion;      // "--name-version"
    bool findDust = false;                   // "--find-dust"
    bool healDust = false;                   // "--heal-dust"
    std::optional<float> dustSensitivity;    // "--dust-sensitivity"
    std::optional<QString> rollType;         // "--roll-type"
    std::optional<QString> rollSort;         // "--roll-sort"
    bool visualizeDust = false;              // "--visualize-dust"
    std::optional<QString> renameTo;         // "--rename-to"
    std::optional<std::vector<double>> panels;  // "--panels": 5 numbers
    std::optional<std::vector<double>> level;   // "--level": 4 numbers
    std::optional<std::vector<double>> window;  // "--window": 2 numbers
    bool showSettings = false;               // "--show-settings"
    bool showRollDetails = false;            // "--show-roll-details"
    bool panelsTest = false;                 // "--panels-test"
    std::optional<QString> paneShots;        // "--pane-shots"
    std::optional<TrainingStart> training;   // "--training"
    bool trainingTest = false;               // "--training-test"
    std::optional<QString> trainingShots;    // "--training-shots"
    std::optional<std::vector<CorvelCore::FilmType>> filmTypeTest;  // "--film-type-test"

    // The process's options: all defaults outside developer mode.
    static LaunchOptions parse();
    // The options of `arguments` (the program's path first) when `env` turns
    // developer mode on; the defaults otherwise. Paths expand "~" with
    // $HOME of `env` and are taken against the current folder.
    static LaunchOptions parse(const QStringList& arguments, const QProcessEnvironment& env);

    // Whether the argument after `argument` is its text: in developer mode
    // every option ("--" and a name) reads the argument after it, so that
    // text is never a folder for the application to open. Outside developer
    // mode no option is read and no argument is an option's text.
    static bool takesText(QStringView argument);
    static bool takesText(QStringView argument, const QProcessEnvironment& env);

    // The index "--select" names (its value minus 1); absent without the
    // option and for the one value that has no predecessor.
    std::optional<std::int64_t> selectIndex() const;

    // The scripted run of these options over the application's stores and
    // windows (the order is RunDriver's, the steps StoreRunSteps'). Awaited
    // last by the launch; does nothing visible when no option is given.
    // Everything handed in must outlive the task; the harnesses are the
    // run's own copy.
    RunTask<> run(RunContext& context, RunHost& host, RollStore& store, LayoutStore& layout, FolderBrowser& browser,
                  Harnesses harnesses = {}) const;

    friend bool operator==(const LaunchOptions&, const LaunchOptions&) = default;
};
