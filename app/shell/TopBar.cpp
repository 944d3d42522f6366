/*
 * Builds the bar as three groups in a centered layout, wires each button to the stores, the
 * window's callbacks or a signal, and repaints their state from one place. Changes flow one way: a
 * click changes a store or asks the window, and the resulting store signal or setMode call leads
 * to refresh, which recomputes what is lit, enabled and visible. The roll needs an extra step,
 * because its frame signal belongs to the roll object and has to be reconnected whenever the store
 * opens another one.
 */
#include "app/shell/TopBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "app/document/RollStore.h"
#include "app/shell/ZoomControl.h"
#include "app/widgets/CenteredBarLayout.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/PaneButton.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/ToolButton.h"
#include "app/widgets/ToolbarLogo.h"
#include "app/widgets/TrainingTargets.h"

using namespace Qt::StringLiterals;

namespace {

// The order matters: the constructor makes one button per entry, and refresh matches button i with
// entry i. Print is left out, so no button can choose it.
constexpr AppMode switchable[] = {AppMode::Library, AppMode::Capture, AppMode::Edit};

// The mode buttons' well: the window's ground at 0.6 under rounded corners.
class ModeWell : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ground = Theme::window();
        ground.setAlphaF(0.6F);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(path, ground);
    }
};

// "Feedback" with its symbol on a raised rounded ground.
class FeedbackButton : public QAbstractButton {
public:
    // Tab can reach the button but a click leaves the keyboard focus where it was, so the window's
    // plain keys go on working after a click.
    explicit FeedbackButton(QWidget* parent) : QAbstractButton(parent) {
        setText(u"Feedback"_s);
        setFont(Theme::font(11, QFont::Medium));
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(text());
        setToolTip(u"Report a bug, ask a question or request a feature. Your photos are never attached."_s);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Left padding, symbol, gap, text and right padding. With a text 50 px wide and a font 14 px
    // high this gives 9 + 11 + 5 + 50 + 9 = 84 by 6 + 14 + 6 = 26. The same 9 and 5 appear in
    // paintEvent, so change them together.
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        return {9 + symbol + 5 + m.horizontalAdvance(text()) + 9, 6 + std::max(symbol, m.height()) + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), 7, 7);
        p.fillPath(ground, Theme::raised());
        const QRect mark(9, (height() - symbol) / 2, symbol, symbol);
        p.drawPixmap(mark, Symbols::pixmap(u"exclamationmark.bubble", symbol, Theme::secondary(), devicePixelRatioF()));
        p.setPen(Theme::secondary());
        p.setFont(font());
        // QRect::right() is the last pixel inside the rectangle, here 9 + 11 - 1 = 19, so adding 1
        // and the 5 px gap starts the text at 25. The rectangle runs past the button's edge, which
        // does no harm to left-aligned text.
        p.drawText(QRect(mark.right() + 1 + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int symbol = 11;
};

// The layout installs itself on the owner, which then owns it. Margins start at zero, because a
// layout would otherwise take them from the style; callers that need some set them afterwards.
QHBoxLayout* row(QWidget* owner, int spacing) {
    auto* line = new QHBoxLayout(owner);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    line->setAlignment(Qt::AlignVCenter);
    return line;
}

// The adjacent literals join into one string before arg runs, and the three shortcuts are filled
// in by a single call, so a percent sign inside a shortcut's text can't be taken for a
// placeholder.
QString syncHelp() {
    return u"Copies this frame's look to the selected frames, or to the whole roll after asking (%1). Alt-click to "
           u"copy only some parts, such as Tone (%2). Each keeps its own film type, film base, crop, dust spots and "
           u"eyedropper gray (its own white balance); %3 undoes it."_s.arg(KeyTable::text(u"syncSettings"),
                                                                          KeyTable::text(u"syncSettingsGroups"),
                                                                          KeyTable::text(u"undo"));
}

}  // namespace

QString TopBar::modeHelp(AppMode mode) {
    switch (mode) {
    case AppMode::Library:
        return u"Browse your rolls and folders, then rate, label, tag and organize the photos."_s;
    case AppMode::Capture:
        return u"Shoot frames with a camera connected over USB, or take them from a watched folder. Each converts as "
               u"it arrives."_s;
    case AppMode::Edit:
        return u"Convert and edit the open frame: conversion, tone, color, crop and dust healing."_s;
    case AppMode::Print:
        return u"Printing is coming in a later update"_s;
    }
    // Reached only by a value outside the enumerators above; without a default case the compiler
    // can warn when a new mode lacks a text.
    return {};
}

QString TopBar::modeSymbol(AppMode mode) {
    switch (mode) {
    case AppMode::Library:
        return u"square.grid.2x2"_s;
    case AppMode::Capture:
        return u"camera"_s;
    case AppMode::Edit:
        return u"slider.horizontal.3"_s;
    case AppMode::Print:
        return u"printer"_s;
    }
    return {};
}

// The children are created first and the stores connected last, because refresh uses the logo, the
// buttons and the zoom control without checking them for null.
TopBar::TopBar(RollStore& store, LayoutStore& layout, AppMode mode, Actions actions, QWidget* parent)
    : QWidget(parent), store_(store), layout_(layout), mode_(mode), actions_(std::move(actions)) {
    setObjectName(u"topBar"_s);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* bar = new CenteredBarLayout(gap, this);

    // The logo, 9 px from the leading edge and 30 px below the top.
    auto* logoGroup = new QWidget(this);
    logoGroup->setObjectName(u"logoGroup"_s);
    logo_ = new ToolbarLogo(false, logoGroup);
    // The logo widget is larger than its visible mark by a halo on each side, so it is moved back
    // by that much. With a halo of 4, for instance, the widget would go to (5, 26) for the mark to
    // sit at (9, 30).
    logo_->move(9 - ToolbarLogo::halo, 30 - ToolbarLogo::halo);
    logoGroup->setFixedSize(9 + logo_->markRect().width() + ToolbarLogo::halo, barHeight);
    connect(logo_, &QAbstractButton::clicked, this, [this] {
        // Works on a copy with one field changed, so the other panel settings stay as they are.
        // Clicking while the sidebar is already shown leaves it shown.
        PanelLayout shown = layout_.current();
        shown.showSidebar = true;
        layout_.setCurrent(shown);
    });
    bar->addWidget(logoGroup);

    // The modes and the file actions.
    auto* middle = new QWidget(this);
    middle->setObjectName(u"middleGroup"_s);
    auto* middleRow = row(middle, 30);
    auto* well = new ModeWell(middle);
    well->setObjectName(u"modeSwitcher"_s);
    auto* modes = row(well, 4);
    modes->setContentsMargins(3, 3, 3, 3);
    for (AppMode each : switchable) {
        auto* button = new ToolButton(appModeName(each), modeSymbol(each), each == mode_, well);
        button->setObjectName(u"mode:"_s + appModeName(each));
        button->setToolTip(modeHelp(each));
        // The loop variable is captured by value, so each button keeps its own mode. The click
        // leaves mode_ alone: if the window declines, the bar still shows the old mode.
        connect(button, &QAbstractButton::clicked, this, [this, each] { emit modeChosen(each); });
        modes->addWidget(button);
        modeButtons_ << button;
    }
    middleRow->addWidget(well);
    auto* rule = new QWidget(middle);
    rule->setFixedSize(1, 28);
    // A plain QWidget paints no background by itself; with this set it fills itself with the
    // palette's Window color, which is set just below.
    rule->setAutoFillBackground(true);
    {
        QPalette palette = rule->palette();
        QColor stroke = Theme::stroke();
        const QColor panel = Theme::panel();
        // Mixes the panel color toward white by the stroke's alpha, giving an opaque color. A
        // channel of 0.2 with an alpha of 0.1 becomes 0.2 + 0.8 * 0.1 = 0.28. Only the alpha of
        // the stroke is used, not its hue.
        palette.setColor(QPalette::Window,
                         QColor::fromRgbF(float(panel.redF() + (1 - panel.redF()) * stroke.alphaF()),
                                          float(panel.greenF() + (1 - panel.greenF()) * stroke.alphaF()),
                                          float(panel.blueF() + (1 - panel.blueF()) * stroke.alphaF())));
        rule->setPalette(palette);
    }
    middleRow->addWidget(rule);
    auto* files = new QWidget(middle);
    files->setObjectName(u"fileActions"_s);
    auto* filesRow = row(files, 4);
    open_ = new ToolButton(u"Open Folder"_s, u"folder"_s, false, files);
    open_->setObjectName(u"openFolder"_s);
    open_->setToolTip(u"Open a folder of scans as a roll (%1). The scans stay where they are; nothing is copied or "
                      u"changed."_s.arg(KeyTable::text(u"openFolder")));
    connect(open_, &QAbstractButton::clicked, this, [this] {
        // The window may leave a callback unset, and calling an empty std::function would throw.
        if (actions_.onImport)
            actions_.onImport();
    });
    sync_ = new ToolButton(u"Sync"_s, u"rectangle.stack"_s, false, files);
    sync_->setObjectName(u"sync"_s);
    trainingTarget(sync_, TrainingTarget::sync);
    sync_->setToolTip(syncHelp());
    connect(sync_, &QAbstractButton::clicked, this, &TopBar::syncClicked);
    // With this policy Qt builds the context menu from the widget's own actions, so adding the two
    // below is all the menu needs.
    sync_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* syncNow = new QAction(u"Sync"_s, sync_);
    connect(syncNow, &QAction::triggered, this, [this] { store_.syncSettingsAsking(); });
    auto* syncSome = new QAction(u"Sync Settings…"_s, sync_);
    connect(syncSome, &QAction::triggered, this, [this] { store_.setGroupsSheet(GroupsAction::sync); });
    sync_->addActions({syncNow, syncSome});
    export_ = new ToolButton(u"Export"_s, u"square.and.arrow.up"_s, false, files);
    export_->setObjectName(u"export"_s);
    export_->setToolTip(u"Make files from this frame, the selected frames, the ones the Library filter shows, or "
                        u"the whole roll (%1)"_s.arg(KeyTable::text(u"export")));
    connect(export_, &QAbstractButton::clicked, this, [this] {
        if (actions_.onExport)
            actions_.onExport();
    });
    for (ToolButton* button : {open_, sync_, export_})
        filesRow->addWidget(button);
    middleRow->addWidget(files);
    bar->addWidget(middle);

    // Feedback, zoom and the inspector's button.
    auto* right = new QWidget(this);
    right->setObjectName(u"rightGroup"_s);
    auto* rightRow = row(right, 10);
    rightRow->setContentsMargins(0, 0, 14, 0);
    feedback_ = new FeedbackButton(right);
    feedback_->setObjectName(u"feedback"_s);
    connect(feedback_, &QAbstractButton::clicked, this, [this] { store_.setShowFeedback(true); });
    rightRow->addWidget(feedback_);
    zoom_ = new ZoomControl(store_, right);
    rightRow->addWidget(zoom_);
    inspectorButton_ = new PaneButton(layout_, PaneButton::Pane::inspector, right);
    inspectorButton_->setObjectName(u"barInspectorPane"_s);
    rightRow->addWidget(inspectorButton_);
    bar->addWidget(right);

    // Frame selection, the panel layout and the roll can each change what the bar shows. The roll
    // goes through followRoll, which also moves the frame connection and ends in the first full
    // refresh here.
    connect(&layout_, &LayoutStore::currentChanged, this, &TopBar::refresh);
    connect(&store_, &RollStore::selectedChanged, this, &TopBar::refresh);
    connect(&store_, &RollStore::rollChanged, this, &TopBar::followRoll);
    followRoll();
}

TopBar::~TopBar() {
    // Harmless when no roll was ever followed: disconnecting an empty or already cut connection
    // just returns false.
    disconnect(rollFrames_);
}

// Emits nothing, so the window can call it while answering modeChosen without starting a loop.
void TopBar::setMode(AppMode mode) {
    mode_ = mode;
    refresh();
}

void TopBar::followRoll() {
    // Cuts the previous roll first. Otherwise an old roll that is still alive would go on
    // refreshing the bar, and a repeated signal for the same roll would connect it twice.
    disconnect(rollFrames_);
    if (const auto& roll = store_.roll())
        rollFrames_ = connect(roll.get(), &Roll::framesChanged, this, &TopBar::refresh);
    // Runs without a roll too, so that closing one greys out Export.
    refresh();
}

void TopBar::syncClicked() {
    // The modifiers come from the button's own record of the click, not from the keyboard's state
    // at this moment.
    if (sync_->clickModifiers() & Qt::AltModifier)
        store_.setGroupsSheet(GroupsAction::sync);
    else
        store_.syncSettingsAsking();
}

void TopBar::refresh() {
    const PanelLayout& layout = layout_.current();
    logo_->setOpensSidebar(!layout.showSidebar);
    for (qsizetype i = 0; i < modeButtons_.size(); ++i)
        modeButtons_[i]->setActive(switchable[i] == mode_);
    // Sync needs a current frame, Export only a roll with frames in it. A roll of 12 frames with
    // none current would leave Export at full strength and Sync disabled at 0.4.
    const bool hasFrame = store_.frame() != nullptr;
    const bool canExport = store_.roll() && !store_.roll()->frames().empty();
    sync_->setEnabled(hasFrame);
    sync_->setOpacity(hasFrame ? 1.0 : 0.4);
    export_->setEnabled(canExport);
    export_->setOpacity(canExport ? 1.0 : 0.4);
    zoom_->setVisible(mode_ == AppMode::Edit);
    inspectorButton_->setVisible(!layout.showInspector);
}

void TopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
    // The last pixel row, drawn after the panel color so that a translucent stroke blends over it.
    p.fillRect(QRect(0, height() - 1, width(), 1), Theme::stroke());
}
