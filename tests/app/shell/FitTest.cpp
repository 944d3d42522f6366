// Every sentence and label of the main window and its sheets fits at the
// window's minimum size and the default font: a walk over the widgets on
// screen compares what each label and button needs with what it was given.
// Only labels made to shorten themselves (file names, titles) may show less.
// The program runs this twice: at scale 1 and with QT_SCALE_FACTOR=2.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include "app/document/Frame.h"
#include "app/document/FramesModel.h"
#include "app/document/Roll.h"
#include "app/services/AppMode.h"
#include "app/shell/MainWindow.h"
#include "app/shell/StoreFilmstrip.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/SliderRow.h"
#include "app/widgets/Theme.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Where a widget sits, by the object names of it and its parents.
QString placeOf(const QWidget* widget) {
    // Climbs from the widget to its window and prepends, so the outermost name comes first.
    // Unnamed widgets and Qt's own qt_ names are left out: an unnamed QLabel in "sheet" within
    // "main" reads "main/sheet (QLabel)".
    QStringList names;
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget())
        if (!at->objectName().isEmpty() && !at->objectName().startsWith(u"qt_"_s))
            names.prepend(at->objectName());
    return names.join(u'/') + u" ("_s + QString::fromLatin1(widget->metaObject()->className()) + u')';
}

// Starts at the widget itself, so a widget of the class counts as inside it. inherits() accepts
// subclasses too.
bool inside(const QWidget* widget, const char* className) {
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget())
        if (at->inherits(className))
            return true;
    return false;
}

// The text a button shows, without its mnemonic marks.
QString shownText(const QAbstractButton& button) {
    QString text = button.text();
    // A doubled ampersand stands for a real one, so it is parked as \x01 while the single marks
    // are removed: "&Save && Close" becomes "Save & Close". Removing the marks first would lose
    // both kinds.
    text.replace(u"&&"_s, u"\x01"_s);
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// A push button's text and icon against the room its style draws them in.
std::optional<QString> pushButtonCut(const QPushButton& button) {
    // Rebuilds by hand the option the button would paint with, because
    // QPushButton::initStyleOption is protected. Whatever is left out here can make the style
    // report a different room.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    option.features = button.isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    // A style may reserve a frame around such buttons, which shrinks the room for the text, so the
    // flag must be set before the style is asked.
    if (button.isDefault() || button.autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    const QFontMetrics metrics(button.font());
    int needed = metrics.horizontalAdvance(shownText(button));
    // The icon takes its width and a gap of 4 from the same room. Text of 60 with an icon of 16
    // needs 80, so a room of 78 counts as cut and one of 80 fits.
    if (!button.icon().isNull())
        needed += button.iconSize().width() + 4;
    if (needed > room.width() || metrics.height() > room.height())
        return u"needs %1 × %2, has %3 × %4"_s.arg(needed).arg(metrics.height()).arg(room.width()).arg(room.height());
    return std::nullopt;
}

std::optional<QString> labelCut(const QLabel& label) {
    if (label.text().isEmpty() || qobject_cast<const ElidedLabel*>(&label) != nullptr)
        return std::nullopt;
    const QRect room = label.contentsRect();
    // A wrapped label adapts to the width it got, so the question is whether the lines at that
    // width fit its height. Its size hint would answer for a width of the label's own choosing.
    if (label.wordWrap()) {
        const int height = label.heightForWidth(label.width());
        if (height > label.height())
            return u"needs height %1 at width %2, has %3"_s.arg(height).arg(label.width()).arg(label.height());
        return std::nullopt;
    }
    // The size hint includes the label's margins, so it is compared with the whole label; the
    // contents rectangle only adds detail to the report.
    const QSize needed = label.sizeHint();
    if (needed.width() > label.width() || needed.height() > label.height())
        return u"needs %1 × %2, has %3 × %4 (room %5)"_s.arg(needed.width())
            .arg(needed.height())
            .arg(label.width())
            .arg(label.height())
            .arg(room.width());
    return std::nullopt;
}

// The part of `widget` its parents cut off, up to `top` or the content of a
// scrolled area (which shows the rest when scrolled).
std::optional<QString> parentCut(const QWidget& widget, const QWidget& top) {
    // Held in the coordinates of `at` and moved into the parent's at each step. A label 100 wide
    // at x 50 in a parent 120 wide keeps 70, reported as "70 of 100 px".
    QRect shown = widget.rect();
    const QWidget* at = &widget;
    while (at != &top && at->parentWidget() != nullptr) {
        const QWidget* parent = at->parentWidget();
        // Matches both the viewport, whose parent is the scroll area, and the content, whose
        // grandparent is. The walk ends there, so parents above the scroll area aren't checked
        // either.
        if (qobject_cast<const QAbstractScrollArea*>(parent) != nullptr ||
            (parent->parentWidget() != nullptr && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget())))
            return std::nullopt;
        shown.translate(at->pos());
        const QRect kept = shown.intersected(parent->rect());
        if (kept != shown)
            return u"cut by %1 to %2 of %3 px"_s.arg(placeOf(parent)).arg(kept.width()).arg(shown.width());
        at = parent;
    }
    return std::nullopt;
}

// Every label and button on screen in `top` that shows less than its text.
QStringList cutTexts(QWidget& top) {
    QStringList cuts;
    for (QWidget* widget : top.findChildren<QWidget*>()) {
        // isVisibleTo() skips what is hidden within `top`, such as the pages of a stack that
        // aren't showing. Those may never have been laid out, so their sizes would mean nothing.
        if (!widget->isVisibleTo(&top) || widget->width() <= 0)
            continue;
        // The slider rows' labels shrink before they are cut.
        if (inside(widget, "SliderRow"))
            continue;
        std::optional<QString> cut;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            cut = labelCut(*label);
            text = label->text();
        } else if (const auto* push = qobject_cast<const QPushButton*>(widget)) {
            if (!push->text().isEmpty())
                cut = pushButtonCut(*push);
            text = push->text();
        } else if (const auto* tool = qobject_cast<const QToolButton*>(widget)) {
            // An icon-only button paints no text, so its width isn't judged by it. The text is
            // still kept for the check against the parents and for the report.
            if (!tool->text().isEmpty() && tool->toolButtonStyle() != Qt::ToolButtonIconOnly &&
                tool->sizeHint().width() > tool->width())
                cut = u"needs width %1, has %2"_s.arg(tool->sizeHint().width()).arg(tool->width());
            text = tool->text();
        } else if (const auto* box = qobject_cast<const QAbstractButton*>(widget)) {
            // QPushButton and QToolButton are QAbstractButtons as well, so this general branch has
            // to come after theirs. Buttons of other kinds get no width check here, just the one
            // against their parents.
            if ((qobject_cast<const QCheckBox*>(box) || qobject_cast<const QRadioButton*>(box)) &&
                !box->text().isEmpty() && box->sizeHint().width() > box->width())
                cut = u"needs width %1, has %2"_s.arg(box->sizeHint().width()).arg(box->width());
            text = box->text();
        }
        // Runs only when the widget itself is large enough, so one widget yields at most one entry
        // per walk. Widgets that are neither labels nor buttons have no text here and pass.
        if (!cut && !text.isEmpty())
            cut = parentCut(*widget, top);
        if (cut)
            cuts << placeOf(widget) + u" \u201C"_s + text.left(60) + u"\u201D: "_s + *cut;
    }
    return cuts;
}

// A window over the fixture's store at its minimum size.
struct SmallWindow {
    // The order of the members matters: `defaults` needs `dir`, `layout` needs `defaults`, and the
    // window is built from all of them. Being last, the window is destroyed first, while what it
    // was given still exists.
    StoreFixture& fixture;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};
    FramesModel frames{fixture.store()};
    std::unique_ptr<MainWindow> window;

    SmallWindow(StoreFixture& f, AppMode mode) : fixture(f) {
        window = std::make_unique<MainWindow>(
            MainWindow::Parts{
                .store = fixture.store(),
                .layout = layout,
                .defaults = defaults,
                .clock = fixture.clock,
                .catalogOpen = [] { return true; },
                .catalogFolder = [] { return u"/catalogue/folder"_s; },
                .frames = &frames,
                .filmstrip = storeFilmstripActions(fixture.store()),
            },
            mode, false);
        window->show();
        window->resize(window->minimumSize());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    // Laying out posts further events, so one pass may stop halfway. Five rounds with a 10 ms wait
    // each let the follow-ups run before anything is measured.
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }
    // What is cut in the window and in every sheet open over it.
    QStringList cuts() const {
        // Tests change the store after the window is built, and the sheets and labels that follow
        // from it need to be laid out before the walk.
        settle();
        QStringList all = cutTexts(*window);
        // Sheets are windows of their own, so each is walked with itself as `top`. The cast to
        // QDialog leaves out other top-level widgets such as menus and tooltips.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get() && top->isVisible() && qobject_cast<QDialog*>(top) != nullptr)
                all << cutTexts(*top);
        // A sheet that has the window as its parent can be reached by both walks.
        all.removeDuplicates();
        return all;
    }
};

// Builds the roll in memory: paths are joined from folder and name without creating files, and
// frames are numbered from 1 in the order of `names`. The roll is marked loaded once its frames
// are in.
std::shared_ptr<Roll> rollOf(const QString& folder, const QStringList& names) {
    auto roll = std::make_shared<Roll>(folder);
    FrameList frames;
    int number = 0;
    for (const QString& name : names)
        frames.push_back(std::make_shared<Frame>(folder + u'/' + name, ++number, Frame::defaultSettings(), true));
    roll->setFrames(std::move(frames));
    roll->setLoaded(true);
    return roll;
}

// Pads the number to three digits: a count of 12 gives filmE_001.tif to filmE_012.tif. An empty
// count gives an empty list.
QStringList numbered(const QString& stem, int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << stem + u"_%1.tif"_s.arg(i, 3, 10, QChar(u'0'));
    return names;
}

void selectAll(RollStore& store) {
    store.setSelected(0);
    store.selectAll();
}

}  // namespace

class FitTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the first window is built, so that all measuring happens with the theme in
    // place.
    void initTestCase() { Theme::apply(*qApp); }

    // The store gets no roll here, so the window shows what it has to say before anything is
    // opened.
    void theStartMessageFits() {
        StoreFixture fixture;
        SmallWindow w(fixture, AppMode::Edit);
        const QStringList cuts = w.cuts();
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
    }

    void theUnreadableMessageFits() {
        StoreFixture fixture;
        const std::shared_ptr<Roll> roll = rollOf(u"/scans/Roll 1"_s, numbered(u"filmE"_s, 3));
        // A long sentence that has to wrap at the minimum width. It belongs to frame 0, which is
        // selected below before the window is built.
        roll->frames()[0]->setUnreadable(
            u"\u201CfilmE_001.tif\u201D isn't a camera raw file the decoder knows: unsupported file format "
            u"(the camera's raw format isn't supported yet, or the file is damaged)"_s);
        fixture.store().setRoll(roll);
        fixture.store().setSelected(0);
        SmallWindow w(fixture, AppMode::Edit);
        const QStringList cuts = w.cuts();
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
    }

    void anEmptyProjectFits() {
        StoreFixture fixture;
        // The folder is derived from the same id the roll is given on the next line; keep the two
        // equal.
        auto project = std::make_shared<Roll>(Roll::projectFolder(u"p1"_s));
        project->setProjectID(u"p1"_s);
        project->setLoaded(true);
        fixture.store().setRoll(project);
        SmallWindow w(fixture, AppMode::Library);
        const QStringList cuts = w.cuts();
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
    }

    void aRollBeingEditedFits() {
        StoreFixture fixture;
        fixture.store().setRoll(rollOf(u"/scans/Roll 1"_s, numbered(u"filmE"_s, 12)));
        selectAll(fixture.store());
        SmallWindow w(fixture, AppMode::Edit);
        const QStringList cuts = w.cuts();
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
    }

    void aRunningExportFits() {
        StoreFixture fixture;
        fixture.store().setRoll(rollOf(u"/scans/Roll 1"_s, numbered(u"filmE"_s, 13)));
        fixture.store().setSelected(0);
        SmallWindow w(fixture, AppMode::Edit);
        // Set with the window already showing, so the progress has to find room in a finished
        // layout. Both numbers have two digits, which makes the text longer than a count such as 1
        // of 3 would.
        fixture.store().setExporting(Progress{12, 13});
        const QStringList cuts = w.cuts();
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
    }

    void theSyncSheetFits() {
        StoreFixture fixture;
        fixture.store().setRoll(rollOf(u"/scans/Roll 1"_s, numbered(u"filmE"_s, 13)));
        selectAll(fixture.store());
        SmallWindow w(fixture, AppMode::Edit);
        // Opened after the window is up; cuts() then finds the sheet among the top-level dialogs
        // and checks it together with the window behind it.
        fixture.store().setGroupsSheet(GroupsAction::sync);
        const QStringList cuts = w.cuts();
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
    }

    void theRenameSheetFits() {
        StoreFixture fixture;
        // This roll gets a folder from the fixture instead of a made-up path, and the frames are
        // built from the same names so that both agree.
        const QString folder = fixture.makeRoll(u"Roll 1"_s, numbered(u"filmE"_s, 4));
        fixture.store().setRoll(rollOf(folder, numbered(u"filmE"_s, 4)));
        selectAll(fixture.store());
        SmallWindow w(fixture, AppMode::Edit);
        fixture.store().setShowRename(true);
        const QStringList cuts = w.cuts();
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
    }
};

#include "support/TestMain.h"
TEST_MAIN(FitTest)
#include "FitTest.moc"
