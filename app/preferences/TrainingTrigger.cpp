/*
 * Condenses the store, the layout, the mode and the window's dialogs into one Training::Context
 * and hands it to the controller when it differs from the last one. Signals, setMode() and the
 * event filter all lead to report(), which builds the state afresh instead of patching it. The
 * links to the current roll and frame are kept in two lists and remade by followRoll() and
 * followFrame() when those objects change, so signals of a former roll or frame no longer reach
 * report().
 */
#include "app/preferences/TrainingTrigger.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/widgets/LayoutStore.h"

using CorvelCore::FilmType;

TrainingTrigger::TrainingTrigger(RollStore& store, LayoutStore& layout, Training& training, AppMode mode,
                                 QObject* parent)
    : QObject(parent), store_(store), layout_(layout), training_(training), mode_(mode) {
    setObjectName(QStringLiteral("trainingTrigger"));
    connect(&store_, &RollStore::rollChanged, this, [this] {
        followRoll();
        report();
    });
    connect(&store_, &RollStore::selectedChanged, this, [this] {
        followFrame();
        report();
    });
    for (auto changed :
         {&RollStore::inspectorTabChanged, &RollStore::showWelcomeChanged, &RollStore::showFeedbackChanged,
          &RollStore::showShortcutsChanged, &RollStore::showExportChanged, &RollStore::showContactSheetChanged,
          &RollStore::showRenameChanged, &RollStore::exportReportChanged, &RollStore::confirmSyncRollChanged,
          &RollStore::confirmCropRollChanged, &RollStore::mixedBasesChanged, &RollStore::groupsSheetChanged})
        connect(&store_, changed, this, &TrainingTrigger::report);
    connect(&layout_, &LayoutStore::currentChanged, this, &TrainingTrigger::report);
    if (auto* widget = qobject_cast<QWidget*>(parent)) {
        // The filter sits on the application because dialogs come and go as objects of their own;
        // without a widget as parent, window_ stays null and dialogs aren't watched.
        window_ = widget->window();
        qApp->installEventFilter(this);
    }
    followRoll();
    report();
}

bool TrainingTrigger::eventFilter(QObject* watched, QEvent* event) {
    const bool shown = event->type() == QEvent::Show;
    if (!shown && event->type() != QEvent::Hide)
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || window_ == nullptr || dialog == window_ || dialog->parentWidget() == nullptr ||
        dialog->parentWidget()->window() != window_)
        return false;
    // The event's type decides for this dialog, its isVisible() isn't asked; the others are asked,
    // so hiding one of two open dialogs keeps the state up.
    bool up = shown;
    for (const QDialog* other : window_->findChildren<QDialog*>())
        if (other != dialog && other->isVisible())
            up = true;
    if (up != dialogUp_) {
        dialogUp_ = up;
        report();
    }
    return false;
}

void TrainingTrigger::setMode(AppMode mode) {
    mode_ = mode;
    report();
}

Training::Context TrainingTrigger::context(const RollStore& store, const LayoutStore& layout, AppMode mode) {
    Training::Context context;
    context.mode = mode;
    context.tab = store.inspectorTab();
    const std::shared_ptr<Frame> frame = store.frame();
    context.frame = frame.get();
    context.readable = frame && !frame->unreadable().has_value();
    // Film type counts once the frame is measured; before that, negative and positive both keep
    // their defaults.
    if (context.readable && frame->analysis().has_value()) {
        const FilmType type = frame->settings().filmType;
        context.negative = type == FilmType::colorNegative || type == FilmType::blackAndWhite;
        context.positive = type == FilmType::slide || type == FilmType::positive;
    }
    if (const std::shared_ptr<Roll>& roll = store.roll()) {
        context.roll = roll->folder();
        // Frames of a project or a results roll aren't counted; rollFrames keeps its default for
        // them.
        if (!roll->projectID() && !roll->isResults())
            context.rollFrames = int(roll->frames().size());
    }
    context.panel = mode != AppMode::Library && layout.current().showInspector;
    context.sheet = store.showWelcome() || store.showFeedback() || store.showShortcuts() || store.showExport() ||
                    store.showContactSheet() || store.showRename() || store.exportReport().has_value() ||
                    store.confirmSyncRoll() || store.confirmCropRoll() || store.mixedBases().has_value() ||
                    store.groupsSheet().has_value();
    return context;
}

void TrainingTrigger::report() {
    // A change of the roll's frames may change the current frame without a
    // change of the selection.
    const std::shared_ptr<Frame> frame = store_.frame();
    if (frame.get() != last_.frame)
        followFrame();
    Training::Context now = context(store_, layout_, mode_);
    // context() sees just the store's flags, so dialogs without one are added here.
    now.sheet = now.sheet || dialogUp_;
    // reported_ lets the first report through even if the state equals a default Context.
    if (reported_ && now == last_)
        return;
    reported_ = true;
    // Stored before evaluate(), so a report() set off from inside it compares with the new state
    // and doesn't repeat it.
    last_ = now;
    training_.evaluate(now);
}

void TrainingTrigger::followRoll() {
    for (const QMetaObject::Connection& link : rollLinks_)
        disconnect(link);
    rollLinks_.clear();
    if (const std::shared_ptr<Roll>& roll = store_.roll()) {
        for (auto changed : {&Roll::framesChanged, &Roll::projectIDChanged, &Roll::isResultsChanged})
            rollLinks_ << connect(roll.get(), changed, this, &TrainingTrigger::report);
    }
    // Runs without a roll too, so links to the old frame are dropped.
    followFrame();
}

void TrainingTrigger::followFrame() {
    for (const QMetaObject::Connection& link : frameLinks_)
        disconnect(link);
    frameLinks_.clear();
    if (const std::shared_ptr<Frame> frame = store_.frame()) {
        for (auto changed : {&Frame::analysisChanged, &Frame::settingsChanged, &Frame::unreadableChanged})
            frameLinks_ << connect(frame.get(), changed, this, &TrainingTrigger::report);
    }
}
