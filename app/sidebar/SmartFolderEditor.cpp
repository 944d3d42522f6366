/*
 * Builds the sheet for creating or editing a smart folder and keeps a count of the photos its rule
 * matches. The form's values live in plain members that the widgets' signals update, and rule()
 * assembles them for both counting and saving. A changed rule goes from ruleEdited() through a
 * short wait to countNow(), whose answer comes back in a callback and is dropped if the generation
 * number has moved on. save() stores the folder, shows it and closes the sheet; done() stops the
 * counting however the sheet ends.
 */
#include "app/sidebar/SmartFolderEditor.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include "app/document/ColorLabel.h"
#include "app/document/RollStore.h"
#include "app/services/Delay.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

// Sets the order of the check boxes, of the types in a saved rule and of the positions typeBox()
// looks up. That lookup uses the enum value as an index, so the enumerators must count from 0 in
// this same order.
constexpr FilmType allTypes[] = {FilmType::colorNegative, FilmType::blackAndWhite, FilmType::slide,
                                 FilmType::positive};

QString typeText(FilmType type) {
    switch (type) {
    case FilmType::colorNegative:
        return u"Color"_s;
    case FilmType::blackAndWhite:
        return u"B&&W"_s;  // a single "&" would mark a mnemonic
    case FilmType::slide:
        return u"Slide"_s;
    case FilmType::positive:
        return u"Positive"_s;
    }
    return {};
}

QString typeKey(FilmType type) {
    switch (type) {
    case FilmType::colorNegative:
        return u"color"_s;
    case FilmType::blackAndWhite:
        return u"bw"_s;
    case FilmType::slide:
        return u"slide"_s;
    case FilmType::positive:
        return u"positive"_s;
    }
    return {};
}

QComboBox* picker(QWidget* parent, const QString& objectName, const QList<std::pair<QString, QVariant>>& entries) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setFont(Theme::font(13));
    for (const auto& [text, value] : entries)
        box->addItem(text, value);
    return box;
}

// The entry holding `value`; none (-1) when no entry does, so that a stored
// value the picker doesn't offer is kept rather than replaced.
int entryOf(const QComboBox& box, const QVariant& value) {
    for (int i = 0; i < box.count(); ++i)
        if (box.itemData(i) == value)
            return i;
    return -1;
}

}  // namespace

SmartFolderEditor::SmartFolderEditor(RollStore& store, std::optional<CorvelCore::SmartFolder> editing,
                                     QWidget* parent)
    : QDialog(parent), store_(store), editing_(std::move(editing)) {
    setObjectName(u"smartFolderEditor"_s);
    setWindowTitle(editing_ ? u"Edit Smart Folder"_s : u"New Smart Folder"_s);
    setFixedWidth(480);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Theme::panel());
    setPalette(ground);
    setAutoFillBackground(true);

    // The edited folder's values, copied in as the sheet is shown.
    if (editing_) {
        // These copies must come before the widgets are built, which take their starting text,
        // ticks and entries from the members.
        const CorvelCore::SmartRule& rule = editing_->rule;
        nameText_ = QString::fromStdString(editing_->name);
        wordsText_ = QString::fromStdString(rule.query);
        types_ = std::set<FilmType>(rule.filmTypes.begin(), rule.filmTypes.end());
        minRating_ = rule.minRating;
        if (rule.label)
            labelName_ = QString::fromStdString(*rule.label);
        editedChoice_ = rule.edited;
        withinDays_ = rule.addedWithinDays;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    title_ = textLabel(editing_ ? u"Edit Smart Folder"_s : u"New Smart Folder"_s, 18, Theme::text(), this,
                       QFont::DemiBold);
    title_->setObjectName(u"smartTitle"_s);
    column->addWidget(title_);
    QLabel* note = textLabel(u"Fills itself with every photo that matches, now and later."_s, 10, Theme::secondary(),
                             this);
    note->setWordWrap(true);
    column->addWidget(note);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);

    name_ = new QLineEdit(nameText_, this);
    name_->setObjectName(u"smartName"_s);
    name_->setFont(Theme::font(13));
    name_->setPlaceholderText(u"e.g. B&W keepers"_s);
    // The name is no part of the rule, so typing it starts no new count.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) { nameText_ = text; });
    form->addRow(rowLabel(u"Name"_s, this), name_);

    words_ = new QLineEdit(wordsText_, this);
    words_->setObjectName(u"smartWords"_s);
    words_->setFont(Theme::font(13));
    words_->setPlaceholderText(u"tags, places, stock, notes… (optional)"_s);
    words_->setToolTip(u"Every word must match, as in Library search: tags, notes, file and roll names, film "
                       u"stock, year and roll details."_s);
    connect(words_, &QLineEdit::textChanged, this, [this](const QString& text) {
        wordsText_ = text;
        ruleEdited();
    });
    form->addRow(rowLabel(u"Words"_s, this), words_);

    auto* typesRow = new QWidget(this);
    typesRow->setObjectName(u"smartTypes"_s);
    typesRow->setToolTip(u"Tick the film types to include; with none ticked, any film type matches."_s);
    auto* boxes = new QHBoxLayout(typesRow);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(12);
    for (FilmType type : allTypes) {
        auto* box = new QCheckBox(typeText(type), typesRow);
        box->setObjectName(u"smartType."_s + typeKey(type));
        box->setFont(Theme::font(13));
        // Ticked before the signal is connected: toggled would otherwise reach ruleEdited() while
        // wait_ is still null.
        box->setChecked(types_.contains(type));
        connect(box, &QCheckBox::toggled, this, [this, type](bool on) {
            if (on)
                types_.insert(type);
            else
                types_.erase(type);
            ruleEdited();
        });
        boxes->addWidget(box);
        typeBoxes_.push_back(box);
    }
    boxes->addStretch(1);
    QLabel* typesLabel = rowLabel(u"Film type"_s, this);
    typesLabel->setToolTip(typesRow->toolTip());
    form->addRow(typesLabel, typesRow);

    QList<std::pair<QString, QVariant>> ratings{{u"Any"_s, 0}};
    // For n = 3 the entry reads three stars "and up" and carries 3; five stars is the top, so it
    // goes without the suffix.
    for (int n = 1; n <= 5; ++n)
        ratings.append({QString(n, QChar(0x2605)) + (n < 5 ? u" and up"_s : QString()), n});
    rating_ = picker(this, u"smartRating"_s, ratings);
    rating_->setCurrentIndex(entryOf(*rating_, minRating_));
    // activated fires for the user's choice only, not for setCurrentIndex(), so a stored rating
    // without an entry stays in minRating_ until the user picks another.
    connect(rating_, &QComboBox::activated, this, [this](int at) {
        minRating_ = rating_->itemData(at).toInt();
        ruleEdited();
    });
    form->addRow(rowLabel(u"Rating"_s, this), rating_);

    QList<std::pair<QString, QVariant>> labels{{u"Any"_s, QVariant()}};
    for (ColorLabel one : {ColorLabel::red, ColorLabel::yellow, ColorLabel::green, ColorLabel::blue, ColorLabel::purple}) {
        const QString name = colorLabelName(one);
        labels.append({name.left(1).toUpper() + name.mid(1), name});
    }
    label_ = picker(this, u"smartLabel"_s, labels);
    label_->setCurrentIndex(labelName_ ? entryOf(*label_, *labelName_) : 0);
    connect(label_, &QComboBox::activated, this, [this](int at) {
        const QVariant value = label_->itemData(at);
        // "Any" carries an invalid QVariant, which becomes no label rather than an empty one.
        labelName_ = value.isValid() ? std::optional(value.toString()) : std::nullopt;
        ruleEdited();
    });
    form->addRow(rowLabel(u"Label"_s, this), label_);

    edited_ = picker(this, u"smartEdited"_s,
                     {{u"Either"_s, QVariant()}, {u"Edited"_s, true}, {u"Not yet edited"_s, false}});
    edited_->setToolTip(u"Edited means you changed the photo yourself: an adjustment, crop, rotation, paste, sync, "
                        u"preset or Look. Analyze Roll doesn't count, nor does a look a frame took at capture, or "
                        u"a rating."_s);
    // Position stands for the value: 0 is no choice, 1 edited, 2 not yet edited. The handler below
    // reads it back the same way, so reordering the entries means changing both.
    edited_->setCurrentIndex(editedChoice_ ? (*editedChoice_ ? 1 : 2) : 0);
    connect(edited_, &QComboBox::activated, this, [this](int at) {
        editedChoice_ = at == 0 ? std::nullopt : std::optional(at == 1);
        ruleEdited();
    });
    form->addRow(rowLabel(u"Edited"_s, this), edited_);

    days_ = picker(this, u"smartDays"_s,
                   {{u"Any time"_s, QVariant()},
                    {u"In the last week"_s, 7u},
                    {u"In the last 30 days"_s, 30u},
                    {u"In the last 90 days"_s, 90u},
                    {u"In the last year"_s, 365u}});
    // A stored 14 days matches no entry, so nothing is selected and withinDays_ stays 14, also in
    // what save() writes, until the user picks.
    days_->setCurrentIndex(withinDays_ ? entryOf(*days_, *withinDays_) : 0);
    connect(days_, &QComboBox::activated, this, [this](int at) {
        const QVariant value = days_->itemData(at);
        withinDays_ = value.isValid() ? std::optional(value.toUInt()) : std::nullopt;
        ruleEdited();
    });
    form->addRow(rowLabel(u"Roll added"_s, this), days_);
    column->addLayout(form);

    auto* bar = new QHBoxLayout;
    countLine_ = textLabel(countText(std::nullopt), 12, Theme::secondary(), this);
    countLine_->setObjectName(u"smartCount"_s);
    countLine_->setMinimumHeight(countLine_->fontMetrics().height());
    bar->addWidget(countLine_);
    bar->addStretch(1);
    cancel_ = new QPushButton(u"Cancel"_s, this);
    cancel_->setObjectName(u"smartCancel"_s);
    // Otherwise Cancel would become the default button while it has the focus, and Enter would
    // press it instead of Save.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(cancel_);
    save_ = new QPushButton(editing_ ? u"Save"_s : u"Create"_s, this);
    save_->setObjectName(u"smartSave"_s);
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    bar->addWidget(save_);
    column->addLayout(bar);

    // The first count, shortly after the sheet shows.
    wait_ = std::make_unique<Delay>(store_.services().clock, Clock::Duration(countWaitMs), [this] { countNow(); });
    // Records the starting rule, so that a signal that leaves the rule as it is doesn't restart
    // the wait.
    key_ = countKey(rule());
    wait_->start();
}

// Defined here, where Delay is a complete type: the header only declares it, and unique_ptr needs
// the full type to delete it.
SmartFolderEditor::~SmartFolderEditor() = default;

// open() returns at once, so the caller gets the editor while it is still showing and may use the
// pointer only until the sheet closes.
SmartFolderEditor* SmartFolderEditor::present(RollStore& store, std::optional<CorvelCore::SmartFolder> editing,
                                              QWidget* window) {
    auto* editor = new SmartFolderEditor(store, std::move(editing), window);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    editor->open();
    return editor;
}

QCheckBox* SmartFolderEditor::typeBox(FilmType type) const {
    const auto at = static_cast<std::size_t>(type);
    return at < typeBoxes_.size() ? typeBoxes_[at] : nullptr;
}

// Reads the members and not the widgets, so a stored value that a picker can't show survives an
// edit of the other fields.
CorvelCore::SmartRule SmartFolderEditor::rule() const {
    CorvelCore::SmartRule rule{};
    rule.query = wordsText_.toStdString();
    rule.filmTypes = orderedTypes(types_);
    rule.minRating = static_cast<std::int32_t>(minRating_);
    if (labelName_)
        rule.label = labelName_->toStdString();
    rule.edited = editedChoice_;
    rule.addedWithinDays = withinDays_;
    return rule;
}

// Walks the fixed list and picks what the set holds: {positive, blackAndWhite} comes out as black
// and white, then positive. An empty set gives an empty list.
std::vector<FilmType> SmartFolderEditor::orderedTypes(const std::set<FilmType>& types) {
    std::vector<FilmType> ordered;
    for (FilmType type : allTypes)
        if (types.contains(type))
            ordered.push_back(type);
    return ordered;
}

// The words "beach" with color and slide ticked, three stars, no label, either and 30 days give
// "beach|2|0|1|0|3||either|30". Color negative has no flag of its own: the number of types less
// the three flags tells, here 2 - 1 = 1, so it is ticked. This needs a list without duplicates,
// which orderedTypes() gives.
QString SmartFolderEditor::countKey(const CorvelCore::SmartRule& rule) {
    const auto has = [&](FilmType type) {
        return std::ranges::find(rule.filmTypes, type) != rule.filmTypes.end() ? u"1"_s : u"0"_s;
    };
    const QString edited = rule.edited ? (*rule.edited ? u"yes"_s : u"no"_s) : u"either"_s;
    const QString days = rule.addedWithinDays ? QString::number(*rule.addedWithinDays) : u"any"_s;
    return QStringList{QString::fromStdString(rule.query),
                       QString::number(rule.filmTypes.size()),
                       has(FilmType::blackAndWhite),
                       has(FilmType::slide),
                       has(FilmType::positive),
                       QString::number(rule.minRating),
                       rule.label ? QString::fromStdString(*rule.label) : QString(),
                       edited,
                       days}
        .join(u'|');
}

// Comparing keys skips signals that change nothing, such as picking the same rating again. Raising
// the generation already here discards a count still under way for the previous rule; the old
// number stays on the line until a new answer arrives.
void SmartFolderEditor::ruleEdited() {
    const QString key = countKey(rule());
    if (key == key_)
        return;
    key_ = key;
    ++generation_;
    wait_->start();
}

// If count 4 is still running when an edit raises generation_ to 5, its answer finds 4 != 5 and is
// ignored, so a slow early answer can't overwrite a later one. An answer of none for the current
// generation blanks the line.
void SmartFolderEditor::countNow() {
    const int generation = ++generation_;
    // Without a catalogue the count keeps its value.
    store_.countPhotos(rule(), this, [this, generation](std::optional<std::uint32_t> count) {
        if (generation == generation_)
            setCount(count);
    });
}

void SmartFolderEditor::setCount(std::optional<std::uint32_t> count) {
    count_ = count;
    countLine_->setText(countText(count_));
}

QString SmartFolderEditor::countText(const std::optional<std::uint32_t>& count) {
    if (!count)
        return u" "_s;
    return QString::number(*count) + (*count == 1 ? u" photo matches"_s : u" photos match"_s);
}

// all_of is true for empty text too, so an untouched name field also saves as "Smart Folder".
// Other text isn't trimmed: " Trip " keeps both spaces.
QString SmartFolderEditor::savedName(const QString& typed) {
    const bool blank = std::ranges::all_of(typed, [](QChar c) { return c == u' ' || c == u'\t'; });
    return blank ? u"Smart Folder"_s : typed;
}

QString SmartFolderEditor::newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// An edited folder keeps its id, while a new one gets a fresh id on each attempt. The rule is read
// at this moment, so saving doesn't wait for a pending count.
bool SmartFolderEditor::save() {
    const CorvelCore::SmartFolder folder{
        editing_ ? editing_->id : newId().toStdString(),
        savedName(nameText_).toStdString(),
        rule(),
        false,
    };
    // A refused folder exists nowhere: the grid keeps what it shows and the
    // sheet keeps the user's rule.
    if (!store_.saveSmartFolder(folder))
        return false;
    store_.showSmartFolder(folder);
    accept();
    return true;
}

// accept() and reject() both come through here. Cancelling the wait stops a count that hasn't
// begun, and the raised generation drops the answer to one already asked for.
void SmartFolderEditor::done(int result) {
    wait_->cancel();
    ++generation_;
    QDialog::done(result);
}
