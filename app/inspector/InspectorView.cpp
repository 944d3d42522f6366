/*
 * Shows the histogram, the tab bar and the scrolling content of one tab for the store's current
 * frame. Signals from the store, the roll and the frame lead to refresh, which compares a small
 * snapshot with the last one and rebuilds the content only when they differ. Clicks travel the
 * other way: a tab goes to the RollStore and a section's open state to the LayoutStore, and the
 * view follows their change signals. A rebuild replaces the whole content widget, so whatever
 * should survive it is read from the old one first.
 */
#include "app/inspector/InspectorView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/ColorSection.h"
#include "app/inspector/ConversionSection.h"
#include "app/inspector/CropPanel.h"
#include "app/inspector/DetailSection.h"
#include "app/inspector/DustPanel.h"
#include "app/inspector/HistogramView.h"
#include "app/inspector/InfoPanel.h"
#include "app/inspector/LooksSection.h"
#include "app/inspector/RollAnalysisSection.h"
#include "app/inspector/SectionReset.h"
#include "app/inspector/ToneSection.h"
#include "app/inspector/ToolTab.h"
#include "app/library/PresetsPanel.h"
#include "app/panels/AdjustPanels.h"
#include "app/panels/CurvesPanel.h"
#include "app/panels/GradingPanel.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/HslPanel.h"
#include "app/panels/LevelsPanel.h"
#include "app/services/AppDefaults.h"
#include "app/viewer/LivePreference.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/PaneButton.h"
#include "app/widgets/PanelSection.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/Theme.h"
#include "app/widgets/TrainingTargets.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

// One key for the first read, the write and the live-change check, which must all name the same
// setting.
const QString showHistoryKey = u"showHistory"_s;

void paintGround(QWidget* widget, const QColor& colour) {
    // Without auto fill the Window colour set below would not be painted for a plain child widget.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// The tab whose content a stored value shows: Adjust, Crop, Heal and
// History as themselves, anything else Info.
int shownTab(int value) {
    return value == 0 || value == 2 || value == 3 || value == 4 ? value : 1;
}

bool isMono(const Frame& frame) {
    return frame.settings().filmType == FilmType::blackAndWhite;
}

// The lesson target of an Adjust section.
std::optional<TrainingTarget> lessonTarget(const QString& key) {
    if (key == u"conversion") return TrainingTarget::conversion;
    if (key == u"roll") return TrainingTarget::rollSection;
    if (key == u"looks") return TrainingTarget::vaneLooks;
    if (key == u"tone") return TrainingTarget::tone;
    if (key == u"color") return TrainingTarget::color;
    return std::nullopt;
}

}  // namespace

// The numbers are the store's tab values, not positions: Info is 1 but stands fourth. shownTab,
// buildContent and setShowHistory rely on the same numbers, so reordering the bar must not
// renumber it.
QList<InspectorView::Tab> InspectorView::tabs(bool showHistory) {
    QList<Tab> list{{0, u"Adjust"_s}, {2, u"Crop"_s}, {3, u"Heal"_s}, {1, u"Info"_s}};
    if (showHistory) list.append({4, u"History"_s});
    return list;
}

QString InspectorView::tabHelp(bool showHistory) {
    QString help =
        u"Adjust: the conversion and every edit. Crop: crop, straighten, rotate and flip. Heal: dust and "
        "scratches. Info: the file, roll and camera."_s;
    if (showHistory) help += u" History: every saved version."_s;
    return help;
}

// The list order is the order of the sections in the Adjust tab. Each key is also the section's
// object name and its name in the saved layout, so renaming one loses its stored open state.
const QStringList& InspectorView::sectionKeys() {
    static const QStringList keys{u"conversion"_s, u"roll"_s,   u"tone"_s,   u"color"_s, u"looks"_s,
                                  u"presets"_s,    u"levels"_s, u"curves"_s, u"hsl"_s,   u"grading"_s,
                                  u"detail"_s,     u"lens"_s,   u"effects"_s};
    return keys;
}

// Grading is kept out of the map because its title depends on `mono`. An unknown key gives an
// empty title.
QString InspectorView::sectionTitle(const QString& key, bool mono) {
    static const QMap<QString, QString> titles{
        {u"conversion"_s, u"Conversion"_s}, {u"roll"_s, u"Roll Analysis"_s},    {u"tone"_s, u"Tone"_s},
        {u"color"_s, u"Color"_s},           {u"looks"_s, u"Vane Looks"_s},      {u"presets"_s, u"Presets"_s},
        {u"levels"_s, u"Levels"_s},         {u"curves"_s, u"Curves"_s},         {u"hsl"_s, u"HSL"_s},
        {u"detail"_s, u"Detail"_s},         {u"lens"_s, u"Lens Corrections"_s}, {u"effects"_s, u"Effects"_s},
    };
    if (key == u"grading") return mono ? u"Toning"_s : u"Color Grading"_s;
    return titles.value(key);
}

// The order of construction matters: buildTabBar needs the row and the pane button, and the
// closing followRoll runs a refresh that uses the histogram box and the scroll area.
InspectorView::InspectorView(RollStore& store, LayoutStore& layout, QSettings& defaults, QWidget* parent)
    : QWidget(parent),
      store_(store),
      layout_(layout),
      defaults_(defaults),
      showHistory_(AppDefaults::boolValue(defaults, showHistoryKey, false)) {
    paintGround(this, Theme::panel());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The histogram, while a frame is shown.
    histogramBox_ = new QWidget(this);
    auto* histogramRow = new QVBoxLayout(histogramBox_);
    histogramRow->setContentsMargins(12, 12, 12, 0);
    histogram_ = new HistogramView(histogramBox_);
    histogram_->setObjectName(u"histogram"_s);
    histogramRow->addWidget(histogram_);
    column->addWidget(histogramBox_);

    // The tab bar and the pane button, over a divider.
    auto* bar = new QWidget(this);
    tabRow_ = new QHBoxLayout(bar);
    tabRow_->setContentsMargins(12, 12, 12, 12);
    tabRow_->setSpacing(6);
    paneButton_ = new PaneButton(layout_, PaneButton::Pane::inspector, bar);
    paneButton_->setObjectName(u"inspectorPane"_s);
    tabRow_->addWidget(paneButton_, 0, Qt::AlignVCenter);
    column->addWidget(bar);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    paintGround(divider, Theme::stroke());
    column->addWidget(divider);
    buildTabBar();

    // The selected tab, scrolling.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"inspectorScroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which fits with the horizontal scroll bar being off.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paintGround(scroll_->viewport(), Theme::panel());
    column->addWidget(scroll_, 1);

    connect(&store_, &RollStore::rollChanged, this, &InspectorView::followRoll);
    connect(&store_, &RollStore::selectedChanged, this, &InspectorView::refresh);
    connect(&store_, &RollStore::inspectorTabChanged, this, [this] {
        // The bar is synced on its own because refresh returns early when the shown content stays
        // the same.
        syncTabBar();
        refresh();
    });
    connect(&store_, &RollStore::histogramChanged, this, [this] { histogram_->setCounts(store_.histogram()); });
    connect(&layout_, &LayoutStore::currentChanged, this, &InspectorView::syncSections);
    // Settings › Editing turns History on and off while the window is open.
    connect(&LivePreference::shared(), &LivePreference::changed, this, [this](const QString& key) {
        if (key == showHistoryKey) setShowHistory(AppDefaults::boolValue(defaults_, showHistoryKey, false));
    });
    // The store may already hold counts from before the connection above, so they are fetched once
    // by hand.
    histogram_->setCounts(store_.histogram());
    followRoll();
}

// Cuts the roll and frame links while the members still exist; QObject's own destructor would do
// it only after they are gone.
InspectorView::~InspectorView() {
    disconnect(rollFrames_);
    for (const QMetaObject::Connection& link : frameLinks_) disconnect(link);
}

// Stores the choice and brings the bar in line. It also serves the live-preference handler, where
// a call with the value already shown ends at the comparison and does not build the bar again.
void InspectorView::setShowHistory(bool show) {
    defaults_.setValue(showHistoryKey, show);
    if (show == showHistory_) return;
    showHistory_ = show;
    buildTabBar();
    // With its tab gone from the bar, History can't stay selected, so the view falls back to
    // Adjust.
    if (!show && store_.inspectorTab() == 4) store_.setInspectorTab(0);
}

bool InspectorView::sectionOpen(const QString& key) const {
    // A section without a saved state counts as open.
    return layout_.current().sections.value(key, true);
}

void InspectorView::setSectionOpen(const QString& key, bool open) {
    // Only the layout is changed here; the panel on screen follows in syncSections when the layout
    // reports a change.
    layout_.setSection(key, open);
}

// Returns null for a section that isn't on screen, such as "color" on a black-and-white frame, or
// any key while another tab is shown. The QPointers turn null when a section is deleted, hence the
// check.
PanelSection* InspectorView::section(const QString& key) const {
    for (const QPointer<PanelSection>& shown : sections_)
        if (shown && shown->objectName() == key) return shown;
    return nullptr;
}

QList<PanelSection*> InspectorView::sections() const {
    QList<PanelSection*> list;
    for (const QPointer<PanelSection>& shown : sections_)
        if (shown) list.append(shown);
    return list;
}

void InspectorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The sections asked for at launch are read on showing, so they may be set in the store after
    // this view is made.
    applyLaunchSections();
}

void InspectorView::followRoll() {
    // The previous roll may outlive its time on screen; without this its frame changes would go on
    // refreshing the view.
    disconnect(rollFrames_);
    if (const auto& roll = store_.roll())
        rollFrames_ = connect(roll.get(), &Roll::framesChanged, this, &InspectorView::refresh);
    refresh();
}

// Moves the links from the previous frame to the one in `shown_`, which must therefore be set
// before the call. An unreadable frame is followed as well, so the tab is rebuilt once the file
// can be opened.
void InspectorView::followFrame() {
    for (const QMetaObject::Connection& link : frameLinks_) disconnect(link);
    frameLinks_.clear();
    if (!shown_ || !shown_->frame) return;
    Frame* frame = shown_->frame.get();
    frameLinks_ << connect(frame, &Frame::settingsChanged, this, &InspectorView::refresh)
                << connect(frame, &Frame::unreadableChanged, this, &InspectorView::refresh);
}

// Takes a snapshot of what decides the content and rebuilds on a difference. Settings count only
// through `mono`: moving a tone slider leaves the snapshot equal, while switching from colour
// negative to black and white rebuilds the tab.
void InspectorView::refresh() {
    Shown now;
    now.frame = store_.frame();
    now.roll = store_.roll() != nullptr;
    now.tab = shownTab(store_.inspectorTab());
    now.unreadable = now.frame && now.frame->unreadable().has_value();
    now.mono = now.frame && isMono(*now.frame);
    histogramBox_->setVisible(now.frame != nullptr);
    // settingsChanged can arrive in the middle of an edit; without this return the control in use
    // would be torn down under the pointer.
    if (shown_ == now) return;
    const bool otherFrame = !shown_ || shown_->frame != now.frame;
    // Another frame in the same tab keeps the place in it and the panels'
    // own choices (channel, mode, range).
    const bool sameTab = shown_ && shown_->tab == now.tab && shown_->frame && now.frame;
    // Stored before the next two calls, since followFrame and buildContent both read `shown_`.
    shown_ = now;
    if (otherFrame) followFrame();
    rebuild(sameTab);
}

// Swaps the scroll area's content. With `keepPlace` the panels' choices and the scroll position
// are carried from the old content to the new; without it the new tab starts afresh.
void InspectorView::rebuild(bool keepPlace) {
    // The old sections live on until their deferred deletion, so their pointers would not be null
    // yet and section() could still find them.
    sections_.clear();
    // Read before the content is taken out, as the bar's range shrinks with it.
    const int scrolled = scroll_->verticalScrollBar()->value();
    PanelChoices choices;
    if (QWidget* old = scroll_->takeWidget()) {
        if (keepPlace) choices = PanelChoices::of(*old);
        old->hide();
        // takeWidget passes ownership here. Deletion is deferred because the rebuild may have been
        // started from inside the old content, as when the crop panel's callback switches to
        // Adjust.
        old->deleteLater();
    }
    QWidget* content = buildContent();
    scroll_->setWidget(content);
    if (!keepPlace) return;
    choices.applyTo(*content);
    // setValue clamps to the bar's present range, so the new content is laid out first; otherwise
    // the old position could be cut short.
    if (QLayout* layout = content->layout()) layout->activate();
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// A panel that isn't in the content leaves its choice empty, and applyTo then leaves the new panel
// as it was made. Choices last for one rebuild only: going from a colour frame to a
// black-and-white one and back loses the HSL mode, as the frame between has no such panel.
InspectorView::PanelChoices InspectorView::PanelChoices::of(const QWidget& content) {
    PanelChoices choices;
    if (const auto* levels = content.findChild<LevelsPanel*>()) choices.levels = levels->channel();
    if (const auto* curves = content.findChild<CurvesPanel*>()) choices.curves = curves->channel();
    if (const auto* hsl = content.findChild<HslPanel*>()) choices.hsl = hsl->mode();
    if (const auto* grading = content.findChild<GradingPanel*>()) choices.grading = grading->range();
    return choices;
}

void InspectorView::PanelChoices::applyTo(QWidget& content) const {
    if (auto* panel = content.findChild<LevelsPanel*>(); panel && levels) panel->setChannel(*levels);
    if (auto* panel = content.findChild<CurvesPanel*>(); panel && curves) panel->setChannel(*curves);
    if (auto* panel = content.findChild<HslPanel*>(); panel && hsl) panel->setMode(*hsl);
    if (auto* panel = content.findChild<GradingPanel*>(); panel && grading) panel->setRange(*grading);
}

// Picks the content in order: a message without a frame, a note for an unreadable file, then the
// tab. Most widgets are made without a parent, as the scroll area takes ownership of the result in
// rebuild.
QWidget* InspectorView::buildContent() {
    const std::shared_ptr<Frame>& frame = shown_->frame;
    if (!frame) {
        auto* message = new QLabel(QString::fromUtf8(shown_->roll ? noFrame : noRoll));
        message->setObjectName(u"inspectorMessage"_s);
        message->setFont(Theme::font(12));
        QPalette palette = message->palette();
        palette.setColor(QPalette::WindowText, Theme::secondary());
        message->setPalette(palette);
        message->setContentsMargins(30, 30, 30, 30);
        message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return message;
    }
    // Info stays available for a file that can't be opened; the other tabs give way to the note.
    if (shown_->unreadable && shown_->tab != 1) {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(20, 20, 20, 20);
        QLabel* note = Inspector::noteText(QString::fromUtf8(unreadableNote), box);
        note->setObjectName(u"unreadableNote"_s);
        column->addWidget(note);
        column->addStretch(1);
        return box;
    }
    QWidget* tab = nullptr;
    switch (shown_->tab) {
        case 0:
            return buildAdjust(frame);
        case 2:
            // The callback leads back to Adjust through the store, so the tab bar follows too.
            tab = Inspector::toolTab(new CropPanel(store_, frame, [this] { store_.setInspectorTab(0); }));
            tab->setObjectName(u"cropTab"_s);
            break;
        case 3:
            tab = Inspector::toolTab(new DustPanel(store_, frame));
            tab->setObjectName(u"healTab"_s);
            break;
        case 4:
            tab = new HistoryPanel(store_, frame);
            tab->setObjectName(u"historyTab"_s);
            break;
        // shownTab has already reduced the value to a known tab, so this case stands for Info (1).
        default: {
            auto* info = new InfoPanel(store_, frame);
            connect(info, &InfoPanel::rollDetailsRequested, this, &InspectorView::rollDetailsRequested);
            tab = info;
            tab->setObjectName(u"infoTab"_s);
            break;
        }
    }
    return tab;
}

// Makes the sections in key order and wires each to its saved open state. A key skipped with
// `continue` gets no object name, connection or place in `sections_`, so section() returns null
// for it.
QWidget* InspectorView::buildAdjust(const std::shared_ptr<Frame>& frame) {
    auto* adjust = new QWidget;
    adjust->setObjectName(u"adjustTab"_s);
    auto* column = new QVBoxLayout(adjust);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool mono = shown_->mono;
    for (const QString& key : sectionKeys()) {
        const bool open = sectionOpen(key);
        PanelSection* section = nullptr;
        if (key == u"tone") {
            section = new ToneSection(store_, frame, open, adjust);
        } else if (key == u"conversion") {
            section = new ConversionSection(store_, layout_, frame, open, adjust);
        } else if (key == u"roll") {
            section = new RollAnalysisSection(store_, open, adjust);
        } else if (key == u"color") {
            // Black and white has neither Color nor HSL, while grading stays under its other
            // title.
            if (mono) continue;
            section = new ColorSection(store_, frame, open, adjust);
        } else if (key == u"detail") {
            section = new DetailSection(store_, frame, open, adjust);
        } else if (key == u"hsl" && mono) {
            continue;
        } else if (key == u"levels" || key == u"curves" || key == u"hsl" || key == u"grading" || key == u"lens" ||
                   key == u"effects") {
            section = new PanelSection(sectionTitle(key, mono), open, resetButton(key),
                                       Panels::adjustPanel(store_, frame, key), adjust);
        } else if (key == u"presets") {
            section = new PresetsPanel(store_, open, adjust);
        } else if (key == u"looks") {
            section = new LooksSection(store_, frame, open, adjust);
        } else {
            continue;
        }
        // section() and syncSections find the key again through this name.
        section->setObjectName(key);
        if (const std::optional<TrainingTarget> target = lessonTarget(key))
            trainingTarget(section, *target);
        // The section only asks to open or close. The answer goes into the layout, and
        // syncSections then expands the panel, so the saved state and the screen stay in step.
        connect(section, &PanelSection::expandRequested, this,
                [this, key](bool expanded) { setSectionOpen(key, expanded); });
        sections_.append(section);
        column->addWidget(section);
    }
    // Takes up the spare height, so that closed sections gather at the top.
    column->addStretch(1);
    return adjust;
}

QWidget* InspectorView::resetButton(const QString& key) {
    auto* button = new QPushButton(u"Reset"_s);
    button->setObjectName(u"reset"_s);
    button->setFlat(true);
    button->setFont(Theme::font(11));
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(u"QPushButton{border:none;padding:0;}"_s);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Theme::secondary());
    button->setPalette(palette);
    button->setToolTip(Inspector::sectionResetHelp(key));
    // The reset is looked up when clicked and goes through the store like any other edit; a key
    // without a reset does nothing.
    connect(button, &QAbstractButton::clicked, this, [this, key] {
        if (const auto change = Inspector::sectionReset(key)) store_.update(*change);
    });
    return button;
}

// Makes a new bar when the set of tabs changes; the first call, from the constructor, has no old
// bar to remove.
void InspectorView::buildTabBar() {
    if (tabBar_) {
        tabRow_->removeWidget(tabBar_);
        // Hidden at once, since the deferred deletion would leave it visible beside the new bar
        // for a moment.
        tabBar_->hide();
        tabBar_->deleteLater();
    }
    QList<Segmented::Option> options;
    for (const Tab& tab : tabs(showHistory_)) options.append({tab.value, tab.label});
    tabBar_ = new Segmented(options, store_.inspectorTab(), paneButton_->parentWidget());
    tabBar_->setObjectName(u"inspectorTabs"_s);
    tabBar_->setToolTip(tabHelp(showHistory_));
    connect(tabBar_, &Segmented::chosen, this,
            [this](const QVariant& value) { store_.setInspectorTab(value.toInt()); });
    // Index 0 puts the bar left of the pane button, which is already in the row when a bar is
    // added.
    tabRow_->insertWidget(0, tabBar_, 1);
}

void InspectorView::syncTabBar() {
    tabBar_->setSelection(store_.inspectorTab());
}

// Runs on every reported layout change, so a section opened or closed elsewhere is matched here as
// well.
void InspectorView::syncSections() {
    for (const QPointer<PanelSection>& shown : sections_)
        if (shown) shown->setExpanded(sectionOpen(shown->objectName()));
}

// Opens the sections named for launch and closes the rest: with only "tone" wanted and "tone" and
// "color" in the layout, color is closed. No wish at all leaves the layout alone, whereas an empty
// set closes every listed section.
void InspectorView::applyLaunchSections() {
    const std::optional<TextSet>& wanted = store_.launchSections();
    if (!wanted) return;
    // keys() returns a list of its own, so changing the layout inside the loop does not disturb
    // the iteration.
    const QStringList keys = layout_.current().sections.keys();
    for (const QString& key : keys) layout_.setSection(key, wanted->contains(key));
}
