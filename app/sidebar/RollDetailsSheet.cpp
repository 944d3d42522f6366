/*
 * Edits a working copy of one roll's title, stock and details and hands it to the store on Save.
 * The constructor fills title_, stock_ and d_ from the roll, builds the fields from them and
 * connects the fields so that typing writes back into the copy; save() passes the copy on, while
 * rejecting the dialog drops it. follow() ties the sheet to the sidebar: a change of the roll
 * being renamed opens, keeps or rejects a sheet, and a finished sheet clears the request it was
 * opened for.
 */
#include "app/sidebar/RollDetailsSheet.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/document/FolderPaths.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/sidebar/SidebarView.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/Theme.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

QLineEdit* field(QWidget* parent, const QString& objectName, const QString& text, const QString& placeholder,
                 const QString& help = {}) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    edit->setFont(Theme::font(13));
    edit->setPlaceholderText(placeholder);
    if (!help.isEmpty())
        edit->setToolTip(help);
    return edit;
}

QLabel* header(const QString& text, QWidget* parent) {
    return textLabel(text, 11, Theme::secondary(), parent, QFont::DemiBold);
}

// The push/pull stepper. Its label says "Box speed" at 0, so the box shows
// no number there; an emptied box means 0 again.
class PushPullBox : public QSpinBox {
  public:
    using QSpinBox::QSpinBox;

  protected:
    QString textFromValue(int stops) const override {
        return stops == 0 ? QString() : QSpinBox::textFromValue(stops);
    }
    // The counterpart of textFromValue: 0 is shown as an empty text, so an empty text has to read
    // back as 0.
    int valueFromText(const QString& text) const override {
        return text.trimmed().isEmpty() ? 0 : QSpinBox::valueFromText(text);
    }
    // An empty text counts as a complete entry here, so the box can commit it as 0 instead of
    // treating it as half typed.
    QValidator::State validate(QString& text, int& position) const override {
        return text.trimmed().isEmpty() ? QValidator::Acceptable : QSpinBox::validate(text, position);
    }
};

}  // namespace

RollDetailsSheet::RollDetailsSheet(RollStore& store, std::shared_ptr<Roll> roll, QWidget* parent)
    : QDialog(parent), store_(store), roll_(std::move(roll)) {
    setObjectName(u"rollDetailsSheet"_s);
    setWindowTitle(u"Roll Details"_s);
    setFixedWidth(480);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Theme::panel());
    setPalette(ground);
    setAutoFillBackground(true);

    // The fill step: the roll's own values, each time the sheet is made.
    const QString folderName = roll_ ? FolderPaths::lastComponent(roll_->folder()) : QString();
    // Without a roll the texts stay empty and the details keep their defaults; the sheet still
    // works, but save() then stores nothing.
    if (roll_) {
        stock_ = roll_->customStock().value_or(QString());
        title_ = roll_->customTitle().value_or(QString());
        d_ = roll_->details();
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    QLabel* heading = textLabel(u"Roll Details"_s, 18, Theme::text(), this, QFont::DemiBold);
    heading->setObjectName(u"rollDetailsTitle"_s);
    column->addWidget(heading);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);

    // The folder's name is only the placeholder: it shows while no title of the roll's own is set
    // and never gets into title_ by itself.
    titleField_ = field(this, u"rollName"_s, title_, folderName,
                        u"Shown in the roll list, the headers and Info instead of the folder's name. The folder isn't "
                        u"renamed; leave it empty to use the folder's name."_s);
    connect(titleField_, &QLineEdit::textChanged, this, [this](const QString& text) { title_ = text; });
    form->addRow(rowLabel(u"Roll name"_s, this), titleField_);
    // A stock recognised in the folder's name is offered as the placeholder. It isn't copied into
    // stock_, so saving an untouched field doesn't turn the guess into the user's entry.
    const std::optional<std::string> recognised = CorvelCore::filmStockName(folderName.toStdString());
    stockField_ = field(this, u"rollStock"_s, stock_,
                        recognised ? QString::fromStdString(*recognised) : u"e.g. Kodak Portra 400"_s,
                        u"Shown, searched and written into export captions. For color negatives it also guides the "
                        u"color of frames Analyze Roll hasn't balanced."_s);
    connect(stockField_, &QLineEdit::textChanged, this, [this](const QString& text) { stock_ = text; });
    form->addRow(rowLabel(u"Film stock"_s, this), stockField_);

    form->addRow(header(u"Shot with"_s, this));
    camera_ = field(this, u"rollCamera"_s, d_.camera, u"e.g. Leica M6"_s,
                    u"The film camera. The camera that scanned the film shows in Info."_s);
    connect(camera_, &QLineEdit::textChanged, this, [this](const QString& text) { d_.camera = text; });
    form->addRow(rowLabel(u"Camera"_s, this), camera_);
    lens_ = field(this, u"rollLens"_s, d_.lens, u"e.g. 50mm Summicron"_s);
    connect(lens_, &QLineEdit::textChanged, this, [this](const QString& text) { d_.lens = text; });
    form->addRow(rowLabel(u"Lens"_s, this), lens_);
    iso_ = field(this, u"rollIso"_s, d_.iso, u"e.g. 400"_s,
                 u"The speed you exposed the film at, which may differ from the box speed."_s);
    connect(iso_, &QLineEdit::textChanged, this, [this](const QString& text) { d_.iso = text; });
    form->addRow(rowLabel(u"Rated ISO"_s, this), iso_);
    shot_ = field(this, u"rollShot"_s, d_.shot, u"e.g. July 2025, Cayman"_s,
                  u"When and where you shot the roll. A year here (July 2025) dates a roll whose folder name has no "
                  u"date."_s);
    connect(shot_, &QLineEdit::textChanged, this, [this](const QString& text) { d_.shot = text; });
    form->addRow(rowLabel(u"When / where"_s, this), shot_);

    form->addRow(header(u"Developed"_s, this));
    developed_ = new Segmented({{int(RollDetails::Development::lab), u"Lab"_s},
                                {int(RollDetails::Development::home), u"Home"_s}},
                               int(d_.developedAt), this);
    developed_->setObjectName(u"rollDevelopedBy"_s);
    // The choice goes into d_ first, because developedChanged() reads it from there to name the
    // developer field.
    connect(developed_, &Segmented::chosen, this, [this](const QVariant& value) {
        d_.developedAt = static_cast<RollDetails::Development>(value.toInt());
        developed_->setSelection(value);
        developedChanged();
    });
    form->addRow(rowLabel(u"Developed by"_s, this), developed_);

    pushPull_ = new PushPullBox(this);
    pushPull_->setObjectName(u"rollPushPull"_s);
    pushPull_->setFont(Theme::font(13));
    // The range has to be set before the value: a new spin box runs from 0 to 99 and would turn a
    // stored pull of -1 into 0.
    pushPull_->setRange(leastPush, mostPush);
    pushPull_->setSingleStep(1);
    // Clamped while still 64 bits wide, so that the cast to int gets a number between -2 and 3.
    pushPull_->setValue(static_cast<int>(std::clamp<std::int64_t>(d_.pushPull, leastPush, mostPush)));
    pushPull_->setToolTip(u"Stops the film was pushed (+) or pulled (\u2212) in development."_s);
    // A stored value outside the stepper's range stays until the stepper moves.
    pushPullLabel_ = rowLabel(pushPullText(static_cast<int>(d_.pushPull)), this);
    pushPullLabel_->setObjectName(u"rollPushPullLabel"_s);
    // Connected after setValue, so filling the box doesn't write the clamped number into d_. With
    // a stored 5 the box holds 3, the label says "Push +5", and Save passes on 5 unless the
    // stepper was moved.
    connect(pushPull_, &QSpinBox::valueChanged, this, [this](int stops) {
        d_.pushPull = stops;
        pushPullLabel_->setText(pushPullText(stops));
    });
    form->addRow(pushPullLabel_, pushPull_);

    // The label starts empty; developedChanged() below fills it in and sets the placeholder, and
    // can run only once both the label and the field exist.
    developerLabel_ = rowLabel(QString(), this);
    developerLabel_->setObjectName(u"rollDeveloperLabel"_s);
    developer_ = field(this, u"rollDeveloper"_s, d_.developer, QString());
    connect(developer_, &QLineEdit::textChanged, this, [this](const QString& text) { d_.developer = text; });
    form->addRow(developerLabel_, developer_);
    developedChanged();

    form->addRow(header(u"Notes"_s, this));
    notes_ = new QPlainTextEdit(d_.notes, this);
    notes_->setObjectName(u"rollNotes"_s);
    notes_->setFont(Theme::font(13));
    notes_->setPlaceholderText(u"Anything to remember about this roll"_s);
    // Tab moves on to the next control, as in the single-line fields, instead of typing a tab into
    // the notes.
    notes_->setTabChangesFocus(true);
    notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        d_.notes = notes_->toPlainText();
        fitNotes();
    });
    form->addRow(rowLabel(u"Notes"_s, this), notes_);
    // The text given to the constructor came before the connection, so the first height has to be
    // set by hand.
    fitNotes();
    column->addLayout(form);

    QLabel* caption = textLabel(
        u"Changes how the roll is shown, searched and captioned on export. The folder keeps its name."_s, 11,
        Theme::secondary(), this);
    caption->setWordWrap(true);
    column->addWidget(caption);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    cancel_ = new QPushButton(u"Cancel"_s, this);
    cancel_->setObjectName(u"rollDetailsCancel"_s);
    // Push buttons in a dialog are auto-default and take over Return when focused. Turning that
    // off here leaves Save as the default button.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(cancel_);
    save_ = new QPushButton(u"Save"_s, this);
    save_->setObjectName(u"rollDetailsSave"_s);
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, &RollDetailsSheet::save);
    bar->addWidget(save_);
    column->addLayout(bar);
}

// The plus sign is written out, while the minus comes with the number itself: 2 gives "Push +2"
// and -1 gives "Pull -1".
QString RollDetailsSheet::pushPullText(int stops) {
    if (stops == 0)
        return u"Box speed"_s;
    return stops > 0 ? u"Push +%1"_s.arg(stops) : u"Pull %1"_s.arg(stops);
}

// Changes just the label and the placeholder. A name already typed stays in the field and in d_
// when the choice moves between lab and home.
void RollDetailsSheet::developedChanged() {
    const bool lab = d_.developedAt == RollDetails::Development::lab;
    developerLabel_->setText(lab ? u"Lab"_s : u"Developer"_s);
    developer_->setPlaceholderText(lab ? u"e.g. The Darkroom"_s : u"e.g. HC-110 dil. B"_s);
}

// Sets the height from the number of lines the text takes up, wrapped ones included, and counts at
// least one for each paragraph. Three paragraphs of which one wraps into two lines make 4; an
// empty text makes 1 and is raised to 2; ten lines are cut to 4, and the rest is reached by
// scrolling.
void RollDetailsSheet::fitNotes() {
    int lines = 0;
    for (QTextBlock block = notes_->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.lineCount());
    lines = std::clamp(lines, fewestNoteLines, mostNoteLines);
    const QMargins margins = notes_->contentsMargins();
    const int frame = 2 * notes_->frameWidth();
    // The document's margin lies above and below the text, hence twice; without it and the frame
    // the last line would be cut off.
    const int document = static_cast<int>(2 * notes_->document()->documentMargin());
    notes_->setFixedHeight(lines * notes_->fontMetrics().lineSpacing() + frame + document + margins.top() +
                           margins.bottom());
}

// The store is updated before accept(), since accept() sends finished and thereby ends the
// sidebar's request for this roll.
void RollDetailsSheet::save() {
    if (roll_)
        store_.updateRoll(roll_, title_, stock_, d_);
    accept();
}

void RollDetailsSheet::follow(SidebarView& sidebar, RollStore& store, QWidget* window) {
    // The slot outlives this call, so the pointer to the current sheet is held in shared storage.
    // Being a QPointer, it turns null when the sheet deletes itself on closing.
    auto shown = std::make_shared<QPointer<RollDetailsSheet>>();
    QObject::connect(&sidebar, &SidebarView::renamingChanged, window, [&sidebar, &store, window, shown] {
        RollDetailsSheet* open = *shown;
        const std::shared_ptr<Roll>& wanted = sidebar.renaming();
        // A dialog is hidden before it sends finished. If clearing the request below signals
        // another change, this test finds a hidden sheet and doesn't reject it again.
        if (open != nullptr && open->isVisible()) {
            // The same roll asked for twice keeps its sheet, with what has been typed so far.
            if (wanted == open->roll())
                return;
            // Another roll, or none: the sheet of the old one goes unsaved.
            *shown = nullptr;
            // Rejecting sends finished while the sidebar already names the new roll. If A's sheet
            // gives way to B, its handler compares B with A and leaves the request for B standing.
            open->reject();
        }
        if (!wanted)
            return;
        auto* sheet = new RollDetailsSheet(store, wanted, window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        // The handler keeps its own pointer to the roll, as it runs long after this slot has
        // returned.
        QObject::connect(sheet, &QDialog::finished, &sidebar, [&sidebar, roll = wanted] {
            // Only the sheet of the roll still asked for clears the request.
            if (sidebar.renaming() == roll)
                sidebar.setRenaming(nullptr);
        });
        *shown = sheet;
        // open() returns at once, so the sidebar's signal isn't held up while the sheet is
        // showing.
        sheet->open();
    });
}
