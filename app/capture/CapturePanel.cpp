/*
 * Lays out the capture panel once, as three folding sections over a fixed footer, and afterwards
 * rewrites its values without rebuilding it. Clicks go straight to the roll store or the capture
 * manager. refresh() reads both back and sets the texts, check marks, visibility and enabled
 * states from them, so what is on screen follows the model and not the last click. For itself the
 * panel keeps which sections are open and the next file name it last asked for. The constructor
 * hooks refresh() up as its last step, once the widgets it touches exist.
 */
#include "app/capture/CapturePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/camera/WatchSetting.h"
#include "app/capture/ShutterButton.h"
#include "app/document/CaptureSignals.h"
#include "app/document/FolderPaths.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/services/Dialogs.h"
#include "app/services/Opener.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/FadesWhenDisabled.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/PaneButton.h"
#include "app/widgets/PanelSection.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using Kind = CaptureManager::CameraState::Kind;

namespace {

// palette() can't be changed in place, so a copy is altered and set back. A QLabel draws its text
// with WindowText; Text is given the same colour for widgets that use that role.
void ink(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// The label is owned by `parent`. Pass `wraps` for passages of several lines; without it the label
// asks for the full width of its text on one line.
QLabel* text(const QString& value, int size, const QColor& colour, QWidget* parent, bool wraps = false) {
    auto* label = new QLabel(value, parent);
    label->setFont(Theme::font(size));
    ink(label, colour);
    label->setWordWrap(wraps);
    return label;
}

// The fixed size policy holds the button at its size hint, so spare width in a row goes to the
// stretching label or spacer beside it. The button is owned by `parent`.
QPushButton* smallButton(const QString& title, const QString& help, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFont(Theme::font(11));
    button->setToolTip(help);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// A row's caption in its 70 px column.
QLabel* caption(const QString& value, QWidget* parent) {
    // The equal width makes the values of the Into, Next file and Save to rows start at the same x
    // position.
    QLabel* label = text(value, 12, Theme::secondary(), parent);
    label->setFixedWidth(70);
    return label;
}

// Passing the owner to the layout's constructor installs it there, so `owner` must not have a
// layout yet. The margins are cleared because the enclosing column already sets the distances.
QHBoxLayout* row(QWidget* owner, int spacing = 8) {
    auto* line = new QHBoxLayout(owner);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return line;
}

// The camera's status dot.
class Dot final : public QWidget {
  public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }
    // The colour is kept in a dynamic property, and changing one doesn't repaint a widget, hence
    // the update().
    void setColour(const QColor& colour) {
        setProperty("dotColour", colour);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(property("dotColour").value<QColor>());
        painter.drawEllipse(QRectF(rect()));
    }
};

// The big Capture Frame button of the footer: a symbol and a title on a
// rounded rectangle across the whole width, the accent while it can fire.
class CaptureFrameButton final : public QAbstractButton {
  public:
    // QAbstractButton brings the click, keyboard and disabled behaviour but no drawing, so
    // paintEvent() below draws the whole button.
    explicit CaptureFrameButton(QWidget* parent) : QAbstractButton(parent) {
        setFont(Theme::font(15, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::ArrowCursor);
    }

    // setText() does nothing when the title is the same, and the property brings no repaint of its
    // own. The update() covers the case where the symbol alone changes.
    void setLabel(const QString& symbol, const QString& title) {
        setProperty("symbol", symbol);
        setText(title);
        setAccessibleName(title);
        update();
    }

    // The 60 px beside the text must hold the symbol, the gap and the side margins. With a font
    // height of 20 the symbol takes 18 and the gap 8, which leaves 34, or 17 on each side; the
    // height comes to 44.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 60, metrics.height() + 24};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool enabled = isEnabled();
        painter.setPen(Qt::NoPen);
        painter.setBrush(enabled ? Theme::accent() : Theme::raised());
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
        const QColor fore = enabled ? Theme::accentText() : Theme::secondary();
        const QFontMetrics metrics(font());
        // The symbol is sized from the font, so a change of font scales both together.
        const int side = metrics.height() - 2;
        const int gap = 8;
        const int textWidth = metrics.horizontalAdvance(text());
        // Symbol, gap and title are centred as one group. With a width of 300, a symbol of 18 and
        // a title of 100, left is (300 - 18 - 8 - 100) / 2 = 87; the symbol then covers 87 to 105
        // and the title starts at 113.
        const int left = (width() - side - gap - textWidth) / 2;
        // The pixmap is asked for at the screen's pixel ratio so that it stays sharp on a scaled
        // display, while the target rectangle is in logical pixels.
        painter.drawPixmap(QRect(left, (height() - side) / 2, side, side),
                           Symbols::pixmap(property("symbol").toString(), side, fore, devicePixelRatioF()));
        painter.setPen(fore);
        painter.setFont(font());
        painter.drawText(QRect(left + side + gap, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }
};

// A panel with a hairline over its top edge.
class Footer final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // Paints just the top pixel row; the rest of the footer shows the panel's ground through it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), Theme::stroke());
    }
};

// The raised box of the scans that arrived while the application was closed.
class RaisedBox final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // Fills no background outside the rounded rectangle, so the panel shows at the corners. The
    // labels and buttons are child widgets and draw over it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::raised());
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
};

}  // namespace

// The two states without a usable camera return fixed texts from inside the switch. A connected
// camera leaves it and shows its own name, with the dot telling whether the computer can fire it.
CapturePanel::CameraRow CapturePanel::cameraRow(const CaptureManager::CameraState& state) {
    switch (state.kind) {
    case Kind::searching:
        return {Theme::secondary(), u"No camera connected"_s};
    case Kind::notAuthorized:
        return {QColor::fromRgbF(1.0f, 0.23f, 0.19f), u"Camera access not allowed"_s};
    case Kind::connected:
        break;
    }
    return {state.canTrigger ? Theme::good() : Theme::warn(), state.name};
}

QString CapturePanel::cameraDetail(const CaptureManager::CameraState& state, std::optional<int> readingCard) {
    // Tested before the state, so the progress text replaces the connected one while the card is
    // read. The test is for a value being there, not for its size: 0 still gives "(0%)".
    if (readingCard)
        return u"Reading the files already on the camera's card (%1%). Capture Frame works when that's done; those "
               u"files aren't imported."_s.arg(*readingCard);
    switch (state.kind) {
    case Kind::searching:
        return u"Connect your camera with a USB cable and turn it on. Or use a watched folder below."_s;
    case Kind::notAuthorized:
        return u"Orvane wasn't allowed to open the camera: this account has no access to USB cameras. Log in at "
               u"the computer itself or join the plugdev group, plug the camera in again, then press Try Again."_s;
    case Kind::connected:
        break;
    }
    return state.canTrigger
               ? u"Connected over USB. Press Capture Frame (or Space), or the camera's shutter button."_s
               : u"Connected, but it can't be fired from this computer. Shoot on the camera or use a watched folder."_s;
}

// One scan needs its own sentence because the verb changes too. A count of 0 would get the plural
// form, but refresh() hides the box then.
QString CapturePanel::arrivedText(int count) {
    return count == 1 ? u"1 new scan was saved here while Orvane was closed."_s
                      : u"%1 new scans were saved here while Orvane was closed."_s.arg(count);
}

// Symbol and title come as a pair so they can't disagree. ShutterButton::reading decides whether a
// percentage is shown: with 40 the button reads "Reading Card… 40%", with none it reads "Capture
// Frame".
std::pair<QString, QString> CapturePanel::captureLabel(const CaptureManager& capture) {
    if (const std::optional<int> percent = ShutterButton::reading(capture))
        return {u"sdcard"_s, u"Reading Card\u2026 %1%"_s.arg(*percent)};
    return {u"camera.fill"_s, u"Capture Frame"_s};
}

// The connected lambdas use the store and the manager for as long as the panel lives, so both must
// outlive it. Texts that depend on state are left empty here and filled by refresh().
CapturePanel::CapturePanel(RollStore& store, LayoutStore& layout, CaptureManager& capture, QWidget* parent)
    : QWidget(parent), store_(store), layout_(layout), capture_(capture), nextName_(u"\u2014"_s) {
    setObjectName(u"capturePanel"_s);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Theme::panel());
    setPalette(ground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"captureScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget follow the width of the viewport. Since there is no horizontal scroll
    // bar, this is what makes the long texts wrap inside the panel instead of running out of sight
    // on the right.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* sections = new QWidget(scroll);
    // The widget inside the scroll area fills its own ground with the panel's colour, so the area
    // behind the sections matches the footer.
    sections->setAutoFillBackground(true);
    sections->setPalette(ground);
    auto* stack = new QVBoxLayout(sections);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    scroll->setWidget(sections);
    // The scroll area takes all the spare height, so the footer stays at the bottom and in view
    // however long the sections are.
    column->addWidget(scroll, 1);

    // Registers the section under `key`, the name by which section(), isOpen() and setOpen() find
    // it; a key used twice would replace the earlier entry. The sections stack in the order of the
    // calls.
    const auto addSection = [&](const QString& key, const QString& title, QWidget* accessory, QWidget* content) {
        auto* section = new PanelSection(title, true, accessory, content, sections);
        section->setObjectName(u"section:"_s + key);
        // The header's request goes through setOpen(), so a click and a call from code record and
        // apply the state the same way. `key` is captured by value because the connection outlives
        // this call.
        connect(section, &PanelSection::expandRequested, this, [this, key](bool open) { setOpen(key, open); });
        sections_.insert(key, section);
        stack->addWidget(section);
        return section;
    };

    // ---- Camera ----
    {
        auto* body = new QWidget;
        body->setProperty("trainingTarget", u"camera"_s);
        auto* lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(8);
        auto* status = new QWidget(body);
        QHBoxLayout* statusRow = row(status);
        auto* dot = new Dot(status);
        dot->setObjectName(u"cameraDot"_s);
        // Dot is local to this source file, so the member holds it as a base type and refresh()
        // casts it back. Nothing but a Dot may be stored here; the same goes for the elided labels
        // and the Capture Frame button.
        dot_ = dot;
        statusRow->addWidget(dot_);
        cameraLabel_ = text(QString(), 13, Theme::text(), status);
        cameraLabel_->setObjectName(u"cameraLabel"_s);
        cameraLabel_->setFont(Theme::font(13, QFont::Medium));
        statusRow->addWidget(cameraLabel_, 1);
        lines->addWidget(status);
        cameraDetail_ = text(QString(), 11, Theme::secondary(), body, true);
        cameraDetail_->setObjectName(u"cameraDetail"_s);
        lines->addWidget(cameraDetail_);
        privacyRow_ = new QWidget(body);
        QHBoxLayout* privacy = row(privacyRow_);
        QPushButton* again = smallButton(u"Try Again"_s, u"Opens the camera again, once this account may use it."_s,
                                         u"tryAgain"_s, privacyRow_);
        connect(again, &QPushButton::clicked, this, [this] {
            // Asked again at the click although the row is shown for refused access alone: the
            // camera may have left or the state moved on since the last refresh.
            if (capture_.camera() && capture_.state().kind == Kind::notAuthorized)
                capture_.tryAgain();
        });
        privacy->addWidget(again);
        privacy->addStretch(1);
        lines->addWidget(privacyRow_);
        // Has no title yet; refresh() sets text and symbol to match whether live view runs.
        liveView_ = smallButton(QString(),
                                u"See the negative as a positive while you frame and focus. Shown from the camera's "
                                u"preview, not the converted RAW."_s,
                                u"liveViewButton"_s, body);
        connect(liveView_, &QPushButton::clicked, this, [this] {
            // Decides from the manager's state at the moment of the click, not from the title on
            // the button.
            if (capture_.liveViewOn())
                capture_.stopLiveView();
            else
                capture_.startLiveView();
        });
        lines->addWidget(liveView_);
        auto* inspector = new PaneButton(layout_, PaneButton::Pane::inspector);
        inspector->setObjectName(u"captureInspectorPane"_s);
        addSection(u"camera"_s, u"Camera"_s, inspector, body);
    }

    // ---- Capture Settings ----
    {
        auto* body = new QWidget;
        auto* lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(10);

        auto* intoRow = new QWidget(body);
        QHBoxLayout* into = row(intoRow);
        into->addWidget(caption(u"Into"_s, intoRow));
        auto* intoName = new ElidedLabel(QString(), Qt::ElideRight, intoRow);
        intoName->setObjectName(u"intoName"_s);
        intoName->setFont(Theme::font(12));
        ink(intoName, Theme::text());
        into_ = intoName;
        into->addWidget(into_, 1);
        // The shortcut in the tooltip is read from the key table once, while the panel is built.
        newRoll_ = smallButton(u"New Roll\u2026"_s,
                               u"Makes a new, empty roll folder and captures into it ("_s + KeyTable::text(u"newRoll") +
                                   u")."_s,
                               u"newRoll"_s, intoRow);
        connect(newRoll_, &QPushButton::clicked, this,
                [this] { RollPicker::newRoll(store_, store_.services().dialogs); });
        into->addWidget(newRoll_);
        lines->addWidget(intoRow);

        // This row warns that captures go to another roll than the one on screen; refresh() shows
        // it in that case and hides it otherwise.
        otherRoll_ = new QWidget(body);
        otherRoll_->setObjectName(u"otherRoll"_s);
        QHBoxLayout* other = row(otherRoll_);
        otherRollText_ = text(QString(), 11, Theme::warn(), otherRoll_, true);
        otherRollText_->setObjectName(u"otherRollText"_s);
        // The text takes the spare width and wraps; both it and the button are aligned to the top,
        // so the button stays level with the first line when the text needs several.
        other->addWidget(otherRollText_, 1, Qt::AlignTop);
        captureHere_ = smallButton(u"Capture Here"_s, QString(), u"captureHere"_s, otherRoll_);
        connect(captureHere_, &QPushButton::clicked, this, [this] { store_.captureHere(); });
        other->addWidget(captureHere_, 0, Qt::AlignTop);
        lines->addWidget(otherRoll_);

        auto* nextRow = new QWidget(body);
        QHBoxLayout* next = row(nextRow);
        next->addWidget(caption(u"Next file"_s, nextRow));
        // Eliding in the middle keeps the end of the name readable in a narrow panel, and that is
        // where the number stands.
        auto* nextName = new ElidedLabel(nextName_, Qt::ElideMiddle, nextRow);
        nextName->setObjectName(u"nextFile"_s);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(11);
        nextName->setFont(mono);
        ink(nextName, Theme::text());
        nextFile_ = nextName;
        next->addWidget(nextFile_, 1);
        lines->addWidget(nextRow);

        auto* saveRow = new QWidget(body);
        saveRow->setObjectName(u"saveToRow"_s);
        saveRow->setProperty("trainingTarget", u"saveTo"_s);
        QHBoxLayout* save = row(saveRow);
        save->addWidget(caption(u"Save to"_s, saveRow));
        // Shares its row with the picker below. refresh() shows one of the two: this fixed text
        // for a camera that takes no commands, the picker for the others.
        saveToFixed_ = text(u"Camera Card"_s, 12, Theme::text(), saveRow);
        saveToFixed_->setObjectName(u"saveToFixed"_s);
        saveToFixed_->setToolTip(u"This camera saves each picture on its card, then it's copied into the roll. "
                                 u"Saving straight to the computer works with Nikon cameras."_s);
        save->addWidget(saveToFixed_);
        saveToPicker_ = new QComboBox(saveRow);
        saveToPicker_->setObjectName(u"saveToPicker"_s);
        saveToPicker_->setFont(Theme::font(11));
        // The enum value travels as item data, so choosing doesn't depend on the texts. The order
        // does matter: refresh() selects index 0 for the computer and 1 for the card.
        saveToPicker_->addItem(u"Computer"_s, int(CaptureManager::SaveTo::computer));
        saveToPicker_->addItem(u"Camera Card"_s, int(CaptureManager::SaveTo::card));
        saveToPicker_->setToolTip(u"Computer: the picture goes from the camera's memory straight into the roll, no "
                                  u"card needed. Camera Card: it's saved on the card, then copied into the roll."_s);
        // activated comes from the user's choice and not from setCurrentIndex(), so a refresh
        // never writes the setting back. currentIndexChanged would.
        connect(saveToPicker_, &QComboBox::activated, this, [this](int index) {
            capture_.setSaveTo(CaptureManager::SaveTo(saveToPicker_->itemData(index).toInt()));
        });
        save->addWidget(saveToPicker_);
        save->addStretch(1);
        lines->addWidget(saveRow);

        continueLook_ = new QCheckBox(u"New frames use this frame's look"_s, body);
        continueLook_->setObjectName(u"continueLook"_s);
        continueLook_->setFont(Theme::font(12));
        continueLook_->setToolTip(u"Each new frame starts with the look of the frame on screen (or the roll's "
                                  u"newest), film base included. Dust spots, crop and a picked gray start fresh. Off, "
                                  u"each gets the automatic conversion."_s);
        // clicked, not toggled: setChecked() in refresh() emits toggled as well, which would send
        // the value just read back to the store. The same holds for the other check boxes here.
        connect(continueLook_, &QCheckBox::clicked, this, [this](bool on) { store_.setContinueLook(on); });
        lines->addWidget(continueLook_);
        showNewest_ = new QCheckBox(u"Show each new frame"_s, body);
        showNewest_->setObjectName(u"showNewest"_s);
        showNewest_->setFont(Theme::font(12));
        showNewest_->setToolTip(u"Jumps to each new frame as it arrives. Turn it off to keep working on another "
                                u"frame while you shoot."_s);
        connect(showNewest_, &QCheckBox::clicked, this, [this](bool on) { store_.setShowNewest(on); });
        lines->addWidget(showNewest_);
        addSection(u"settings"_s, u"Capture Settings"_s, nullptr, body);
    }

    // ---- Watched Folder ----
    {
        auto* body = new QWidget;
        auto* lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(8);
        auto* watchHelp =
            text(u"For any camera or tethering app (e.g. Entangle, or gphoto2 --capture-tethered in a terminal): new "
                 u"RAW files saved there are copied into the roll and converted. With RAW+JPEG, the RAW is the "
                 u"frame."_s,
                 11, Theme::secondary(), body, true);
        watchHelp->setObjectName(u"watchHelp"_s);
        lines->addWidget(watchHelp);
        auto* folderRow = new QWidget(body);
        QHBoxLayout* folder = row(folderRow);
        auto* name = new ElidedLabel(QString(), Qt::ElideRight, folderRow);
        name->setObjectName(u"watchFolderName"_s);
        name->setFont(Theme::font(12));
        ink(name, Theme::text());
        watchName_ = name;
        folder->addWidget(watchName_, 1);
        QPushButton* choose = smallButton(
            u"Choose\u2026"_s, u"Choose the folder your tethering app saves to; watching starts at once."_s,
            u"chooseWatch"_s, folderRow);
        connect(choose, &QPushButton::clicked, this, &CapturePanel::chooseWatch);
        folder->addWidget(choose);
        lines->addWidget(folderRow);
        // Usable once a folder is known; until then refresh() keeps it disabled.
        watchBox_ = new QCheckBox(u"Watch for new scans"_s, body);
        watchBox_->setObjectName(u"watchForScans"_s);
        watchBox_->setFont(Theme::font(12));
        fadesWhenDisabled(watchBox_);
        watchBox_->setToolTip(u"While on, each new scan saved in the folder is copied into the roll and converted. "
                              u"Files already there are left alone."_s);
        connect(watchBox_, &QCheckBox::clicked, this, &CapturePanel::watchToggled);
        lines->addWidget(watchBox_);

        arrivedBox_ = new RaisedBox(body);
        arrivedBox_->setObjectName(u"arrivedBox"_s);
        auto* arrived = new QVBoxLayout(arrivedBox_);
        arrived->setContentsMargins(8, 8, 8, 8);
        arrived->setSpacing(6);
        arrivedText_ = text(QString(), 11, Theme::text(), arrivedBox_, true);
        arrivedText_->setObjectName(u"arrivedText"_s);
        arrived->addWidget(arrivedText_);
        auto* answers = new QWidget(arrivedBox_);
        QHBoxLayout* answerRow = row(answers);
        QPushButton* take = smallButton(u"Import"_s,
                                        u"Copies them into the roll and converts them, as if they had just arrived."_s,
                                        u"importArrived"_s, answers);
        // Neither answer hides the box itself. It goes at the refresh that finds no arrived files
        // left in the manager.
        connect(take, &QPushButton::clicked, this, [this] { capture_.takeArrived(true); });
        answerRow->addWidget(take);
        QPushButton* ignore = smallButton(
            u"Ignore"_s, u"Leaves them out of the roll; they stay in the watched folder."_s, u"ignoreArrived"_s, answers);
        connect(ignore, &QPushButton::clicked, this, [this] { capture_.takeArrived(false); });
        answerRow->addWidget(ignore);
        answerRow->addStretch(1);
        arrived->addWidget(answers);
        lines->addWidget(arrivedBox_);
        PanelSection* section = addSection(u"watch"_s, u"Watched Folder"_s, nullptr, body);
        section->setProperty("trainingTarget", u"watchedFolder"_s);
    }
    // Takes up the height left over, so that folded sections stay together at the top instead of
    // spreading out.
    stack->addStretch(1);

    // ---- Footer ----
    auto* footer = new Footer(this);
    footer->setObjectName(u"captureFooter"_s);
    auto* foot = new QVBoxLayout(footer);
    foot->setContentsMargins(14, 14, 14, 14);
    foot->setSpacing(8);
    status_ = text(QString(), 11, Theme::secondary(), footer, true);
    status_->setObjectName(u"captureStatus"_s);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Caps the status at six lines, for example 84 px with a line spacing of 14, so that a long
    // message can't push the sections out of the panel. Being aligned to the top, a longer text
    // loses its end and not its beginning.
    status_->setMaximumHeight(QFontMetrics(status_->font()).lineSpacing() * 6);
    foot->addWidget(status_);
    reveal_ = smallButton(u"Show in File Manager"_s, QString(), u"showInFileManager"_s, footer);
    connect(reveal_, &QPushButton::clicked, this, [this] {
        // A new status text clears the item, so it is looked up at the click and may be empty by
        // then.
        if (!capture_.statusItem().isEmpty())
            store_.services().opener.reveal({capture_.statusItem()});
    });
    foot->addWidget(reveal_, 0, Qt::AlignLeft);
    auto* fire = new CaptureFrameButton(footer);
    fire->setObjectName(u"captureFrame"_s);
    fire->setProperty("trainingTarget", u"captureFrame"_s);
    fire->setToolTip(u"Fires the camera (Space works too). The frame goes into the roll above and converts as it "
                     u"arrives."_s);
    // A disabled button emits no clicked, so the enabled state set in refresh() is what holds this
    // call back.
    connect(fire, &QAbstractButton::clicked, this, [this] { capture_.capture(); });
    captureFrame_ = fire;
    foot->addWidget(captureFrame_);
    column->addWidget(footer);

    // Must stay last: refresh() uses widgets of every section and of the footer, and they have to
    // exist before the first call can come.
    CaptureSignals::follow(store_, capture_, this, [this] { refresh(); });
}

// Gives null for a key no section was added under.
PanelSection* CapturePanel::section(const QString& key) const {
    return sections_.value(key);
}

// A section that was never opened or closed has no entry and counts as open.
bool CapturePanel::isOpen(const QString& key) const {
    return open_.value(key, true);
}

// The state is recorded first and also for an unknown key, where there is no section to move.
// After setOpen("watch", false), isOpen("watch") is false whether or not the section exists.
void CapturePanel::setOpen(const QString& key, bool open) {
    open_.insert(key, open);
    if (PanelSection* section = sections_.value(key))
        section->setExpanded(open);
}

// Makes the roll that captures go to at this moment the store's set capture roll. Without a target
// the setting is left alone.
void CapturePanel::pinCaptureRoll() {
    if (const std::shared_ptr<Roll> target = store_.captureTarget())
        store_.setCaptureRoll(target);
}

void CapturePanel::chooseWatch() {
    FolderPanel panel;
    panel.message = u"Choose the folder your tethering app saves to"_s;
    const std::optional<QString> folder = store_.services().dialogs.chooseFolder(panel);
    // A cancelled dialog or an empty path leaves the present watch and the capture roll as they
    // are.
    if (!folder || folder->isEmpty())
        return;
    // Before the watch starts, so the capture roll is settled by the time the first file can
    // arrive.
    pinCaptureRoll();
    // Asks for the folder to be remembered, and for a new watch rather than one that resumes an
    // earlier one.
    capture_.watch(*folder, true, false);
}

void CapturePanel::watchToggled(bool on) {
    const std::optional<QString> folder = capture_.watchFolder();
    // Ticking without a folder takes the other branch too, so there is no attempt to watch an
    // empty path.
    if (on && folder) {
        pinCaptureRoll();
        capture_.watch(*folder, true, false);
    } else {
        // Switching off ends the watch and also clears the launch switch; otherwise the watch
        // would start again the next time the application opens.
        capture_.stopWatching();
        if (WatchSetting* setting = capture_.watchSetting())
            setting->setOnLaunch(false);
    }
    // The check box has already flipped itself on the click. This sets it back to what the manager
    // reports, also when the watch didn't start.
    refresh();
}

// Writes all values from the present state at each call, so it doesn't matter which signal led
// here or how many were missed. The setters used don't emit the signals the constructor connected,
// so a refresh causes no writes to the store or the manager.
void CapturePanel::refresh() {
    const CaptureManager::CameraState& state = capture_.state();

    // Camera.
    const CameraRow camera = cameraRow(state);
    static_cast<Dot*>(dot_)->setColour(camera.dot);
    cameraLabel_->setText(camera.label);
    cameraDetail_->setText(cameraDetail(state, capture_.readingCard()));
    privacyRow_->setVisible(state.kind == Kind::notAuthorized);
    // Live view is offered when both hold: a link to send commands over, and a camera name ending
    // in "Z9". A linked camera of another name gets no button.
    const bool live = capture_.hasLink() && capture_.isZ9();
    liveView_->setVisible(live);
    if (live) {
        const bool on = capture_.liveViewOn();
        liveView_->setText(on ? u"Stop Live View"_s : u"Live View (Beta)"_s);
        const QString symbol = on ? u"video.slash"_s : u"video"_s;
        liveView_->setProperty("symbol", symbol);
        liveView_->setIcon(Symbols::icon(symbol, Theme::text()));
    }

    // Capture settings.
    const std::shared_ptr<Roll> target = store_.captureTarget();
    auto* into = static_cast<ElidedLabel*>(into_);
    into->setFullText(target ? target->name() : u"No roll"_s);
    into->setToolTip(target ? target->folder() : QString());
    const std::shared_ptr<Roll> shown = store_.roll();
    // The row appears when an ordinary roll is on screen, neither of a project nor a results roll,
    // and captures go elsewhere. With B on screen and A as the target, the text names A and the
    // button's tooltip offers B. The rolls are compared as objects, not by folder.
    const bool other = shown && !shown->projectID() && !shown->isResults() && target && target != shown;
    otherRoll_->setVisible(other);
    if (other) {
        otherRollText_->setText(u"New frames go into \u201C%1\u201D, not the roll on screen."_s.arg(target->name()));
        captureHere_->setToolTip(u"Put new frames in \u201C%1\u201D instead"_s.arg(shown->name()));
    }
    // The next name is worked out again only when the target or its number
    // of frames changed.
    const QString key = target ? target->folder() + u'|' + QString::number(target->frames().size()) : u"|0"_s;
    if (nextKey_ != key) {
        nextKey_ = key;
        nextName_ = target ? store_.nextCaptureName(*target) : u"\u2014"_s;
    }
    auto* next = static_cast<ElidedLabel*>(nextFile_);
    next->setFullText(nextName_);
    next->setToolTip(u"The name the next frame gets: the roll folder's name and the next free number."_s);
    const bool cardOnly = capture_.cardOnly();
    saveToFixed_->setVisible(cardOnly);
    saveToPicker_->setVisible(!cardOnly);
    // The indexes rely on the order in which the constructor added the items.
    saveToPicker_->setCurrentIndex(capture_.saveTo() == CaptureManager::SaveTo::card ? 1 : 0);
    continueLook_->setChecked(store_.continueLook());
    showNewest_->setChecked(store_.showNewest());

    // Watched folder.
    const std::optional<QString> folder = capture_.watchFolder();
    static_cast<ElidedLabel*>(watchName_)->setFullText(folder ? FolderPaths::lastComponent(*folder) : u"No folder"_s);
    watchBox_->setEnabled(folder.has_value());
    // Shows whether a watch is running, not whether a folder is chosen: after switching off, the
    // folder's name stays and the box is empty.
    watchBox_->setChecked(capture_.watching());
    const QStringList arrived = capture_.arrivedWhileClosed();
    arrivedBox_->setVisible(!arrived.isEmpty());
    arrivedText_->setText(arrivedText(int(arrived.size())));

    // Footer.
    const QString& status = capture_.status();
    status_->setVisible(!status.isEmpty());
    status_->setText(status);
    // Needs a status text as well as an item, so the button never stands alone without the message
    // it belongs to.
    reveal_->setVisible(!status.isEmpty() && !capture_.statusItem().isEmpty());
    const auto [symbol, title] = captureLabel(capture_);
    static_cast<CaptureFrameButton*>(captureFrame_)->setLabel(symbol, title);
    // Needs a camera that can fire and a roll to receive the frame. With a connected camera but no
    // target the button stays disabled.
    captureFrame_->setEnabled(capture_.canCapture() && target != nullptr);
}
