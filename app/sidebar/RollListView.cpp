/*
 * Shows the filter field, a chip for each chosen filter and the list of rolls. Edits made here go
 * to the store as a whole changed filter and aren't shown directly: rollFilterChanged rebuilds the
 * chips and the field, and the model's reset rebuilds the rows. A change of the open roll or
 * collection just refreshes the existing rows. rows_ and groups_ hold the current widgets, while
 * the field, the summary and the "no match" label are made once and reused.
 */
#include "app/sidebar/RollListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/document/RollsModel.h"
#include "app/sidebar/SidebarHelpers.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// A rounded ground behind a widget's content.
class Rounded : public QWidget {
  public:
    Rounded(QColor fill, qreal radius, QWidget* parent) : QWidget(parent), fill_(fill), radius_(radius) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A negative radius stands for half the current height, which gives round ends at any
        // size: a chip 20 pixels high gets a radius of 10.
        const qreal r = radius_ < 0 ? height() / 2.0 : radius_;
        shape.addRoundedRect(QRectF(rect()), r, r);
        p.fillPath(shape, fill_);
    }

  private:
    QColor fill_;
    qreal radius_;
};

QToolButton* plainButton(const QString& symbol, int pixels, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(symbol, Theme::secondary()));
    button->setIconSize({pixels, pixels});
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setStyleSheet(u"QToolButton { border: none; padding: 0px; background: transparent; }"_s);
    return button;
}

}  // namespace

// Builds the fixed parts, connects them, and then fills chips and list by hand, because the
// store's present state sends no signal. The handlers use members created earlier in the
// constructor, so the connections to the store and the model come last.
RollListView::RollListView(RollStore& store, RollRow::Requests requests, QWidget* parent)
    : QWidget(parent), store_(store), requests_(std::move(requests)) {
    setObjectName(u"rollList"_s);
    model_ = new RollsModel(store_, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The filter field.
    auto* fieldBox = new Rounded(Theme::raised(), 7, this);
    fieldBox->setObjectName(u"filterField"_s);
    fieldBox->setToolTip(u"Shows only rolls whose name, folder, film stock, camera or “when / where” contains this text."_s);
    auto* fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(8, 5, 8, 5);
    fieldRow->setSpacing(6);
    fieldRow->addWidget(symbolLabel(u"line.3.horizontal.decrease", 10, Theme::secondary(), fieldBox));
    field_ = new QLineEdit(fieldBox);
    field_->setPlaceholderText(u"Filter rolls"_s);
    field_->setFrame(false);
    field_->setFont(Theme::font(12));
    field_->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
    fieldRow->addWidget(field_, 1);
    clear_ = plainButton(u"xmark.circle.fill"_s, 12, u"Clear the filter"_s, fieldBox);
    clear_->setObjectName(u"clearFilter"_s);
    fieldRow->addWidget(clear_);
    auto* fieldOuter = new QHBoxLayout;
    fieldOuter->setContentsMargins(10, 0, 10, 6);
    fieldOuter->addWidget(fieldBox);
    column->addLayout(fieldOuter);
    // textEdited is sent for the user's typing and not for setText, so when rebuildChips() puts
    // the store's text into the field, nothing is written back.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        RollFilter filter = store_.rollFilter();
        filter.text = text;
        store_.setRollFilter(filter);
    });
    connect(clear_, &QToolButton::clicked, this, [this] {
        // Clears the text alone; type, stock, year and camera stay set, and their chips with them.
        RollFilter filter = store_.rollFilter();
        filter.text.clear();
        store_.setRollFilter(filter);
    });

    // The chips.
    chips_ = new QWidget(this);
    chips_->setObjectName(u"chips"_s);
    chipsLayout_ = new FlowLayout(5, chips_);
    chipsLayout_->setContentsMargins(10, 0, 10, 6);
    column->addWidget(chips_);

    // The list.
    list_ = new QWidget(this);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 8);
    listLayout_->setSpacing(2);
    column->addWidget(list_);

    // The summary and the "no match" label belong to list_ and outlast the rows. rebuildList()
    // takes them out of the layout and adds them again.
    summary_ = new QWidget(list_);
    summary_->setObjectName(u"summary"_s);
    auto* summaryRow = new QHBoxLayout(summary_);
    summaryRow->setContentsMargins(14, 0, 14, 4);
    summaryText_ = textLabel({}, 10, Theme::secondary(), summary_);
    summaryRow->addWidget(summaryText_);
    summaryRow->addStretch(1);
    showAll_ = new QToolButton(summary_);
    showAll_->setObjectName(u"showAll"_s);
    showAll_->setText(u"Show All"_s);
    showAll_->setAutoRaise(true);
    showAll_->setFont(Theme::font(10));
    showAll_->setStyleSheet(u"QToolButton { border: none; padding: 0px; background: transparent; color: %1; }"_s.arg(
        Theme::accent().name()));
    summaryRow->addWidget(showAll_);
    // Unlike the field's clear button, this resets the whole filter, text and chips alike.
    connect(showAll_, &QToolButton::clicked, this, [this] { store_.setRollFilter(RollFilter{}); });

    noMatch_ = textLabel(u"No rolls match."_s, 11, Theme::secondary(), list_);
    noMatch_->setObjectName(u"noMatch"_s);
    noMatch_->setContentsMargins(14, 8, 14, 8);

    connect(&store_, &RollStore::rollFilterChanged, this, &RollListView::rebuildChips);
    // The list waits for the model rather than for the filter signal, so the rows are read after
    // the model has finished its reset.
    connect(model_, &QAbstractItemModel::modelReset, this, &RollListView::rebuildList);
    connect(&store_, &RollStore::rollChanged, this, &RollListView::refreshOpen);
    connect(&store_, &RollStore::collectionChanged, this, &RollListView::refreshOpen);
    rebuildChips();
    rebuildList();
}

RollListView::~RollListView() = default;

// Returns null when no chip for the field is showing. The lookup goes by object name, which
// rebuildChips() therefore takes away from outgoing chips.
QWidget* RollListView::chip(const QString& field) const {
    return chips_->findChild<QWidget*>(u"chip."_s + field);
}

QStringList RollListView::groupTitles() const {
    QStringList titles;
    for (const QLabel* group : groups_)
        titles << group->text();
    return titles;
}

// The field's key serves twice: in the object name, "chip.stock" for instance, and in the remove
// handler to pick the value to reset. Any key other than type, stock or year resets the camera, so
// a new kind of chip needs a branch of its own there.
QWidget* RollListView::makeChip(const QString& field, const QString& text) {
    auto* chip = new Rounded(QColor::fromRgbF(Theme::accent().redF(), Theme::accent().greenF(),
                                              Theme::accent().blueF(), 0.22f),
                             -1, chips_);
    chip->setObjectName(u"chip."_s + field);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(7, 3, 7, 3);
    row->setSpacing(4);
    auto* label = textLabel(text, 11, Theme::text(), chip);
    label->setObjectName(u"text"_s);
    row->addWidget(label);
    QToolButton* remove = plainButton(u"xmark"_s, 8, u"Remove this filter"_s, chip);
    remove->setObjectName(u"remove"_s);
    row->addWidget(remove);
    connect(remove, &QToolButton::clicked, this, [this, field] {
        RollFilter filter = store_.rollFilter();
        if (field == u"type")
            filter.type.reset();
        else if (field == u"stock")
            filter.stock.reset();
        else if (field == u"year")
            filter.year.reset();
        else
            filter.camera.reset();
        store_.setRollFilter(filter);
    });
    return chip;
}

void RollListView::rebuildChips() {
    const RollFilter& filter = store_.rollFilter();
    // While the user types, the two texts agree and the field is left alone; setText would move
    // the cursor to the end in the middle of an edit.
    if (field_->text() != filter.text)
        field_->setText(filter.text);
    clear_->setVisible(!filter.text.isEmpty());
    // A chip's remove button can lead here from inside its own click, so the chip is deleted
    // later, when that handler has returned. The layout item can go at once.
    while (QLayoutItem* item = chipsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Outgoing chips remain children of chips_ until the event loop deletes them. Without a name
    // they can't be found by chip() in place of the new ones. This has to come before the new
    // chips are made, or those would lose their names too.
    for (QWidget* old : chips_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        old->setObjectName({});
    if (filter.type)
        chipsLayout_->addWidget(makeChip(u"type"_s, SidebarHelpers::filmTypeLabel(*filter.type)));
    if (filter.stock)
        chipsLayout_->addWidget(makeChip(u"stock"_s, *filter.stock));
    if (filter.year)
        chipsLayout_->addWidget(makeChip(u"year"_s, QString::number(*filter.year)));
    if (filter.camera)
        chipsLayout_->addWidget(makeChip(u"camera"_s, *filter.camera));
    // With no chip the strip is hidden, so that its margins take up no room between the field and
    // the list.
    chips_->setVisible(filter.type || filter.stock || filter.year || filter.camera);
}

void RollListView::rebuildList() {
    // Rows and titles are rebuilt from nothing; deleting them later lets a handler of one of them
    // finish first.
    for (RollRow* row : rows_)
        row->deleteLater();
    for (QLabel* group : groups_)
        group->deleteLater();
    // Emptied along with the widgets, so that refreshOpen() can't reach a row that is about to be
    // deleted.
    rows_.clear();
    groups_.clear();
    // This deletes layout items and not widgets, so the summary and the "no match" label survive.
    while (QLayoutItem* item = listLayout_->takeAt(0))
        delete item;

    // The model decides which rolls are shown and in what order; the copy is what gets counted and
    // grouped below.
    std::vector<std::shared_ptr<Roll>> shown;
    shown.reserve(std::size_t(model_->rowCount()));
    for (int i = 0; i < model_->rowCount(); ++i)
        shown.push_back(model_->rollAt(i));
    // Worked out from all rolls in the store, not just the shown ones, so filtering doesn't change
    // the input from which the places are made.
    const QHash<QString, QString> places = SidebarHelpers::places(store_.rolls());
    const bool active = store_.rollFilter().isActive();

    // With 3 of 12 rolls left by the filter this reads "3 of 12 rolls". The text is set even while
    // the summary is hidden.
    summaryText_->setText(u"%1 of %2 rolls"_s.arg(shown.size()).arg(store_.rolls().size()));
    summary_->setVisible(active);
    listLayout_->addWidget(summary_);

    // Adds one row at the end of the list and of rows_, which keeps rows_ in display order. A roll
    // whose folder has no entry in places gets no place rather than an empty one.
    const auto addRow = [&](const std::shared_ptr<Roll>& roll) {
        const auto place = places.constFind(roll->folder());
        auto* row = new RollRow(store_, roll, place == places.cend() ? std::nullopt : std::optional<QString>(*place),
                                requests_, list_);
        auto* outer = new QHBoxLayout;
        outer->setContentsMargins(6, 0, 6, 0);
        outer->addWidget(row);
        listLayout_->addLayout(outer);
        rows_.push_back(row);
    };
    // Year titles appear just for the date order. In the other orders groups_ stays empty, and so
    // does groupTitles().
    if (store_.rollSort() == RollSort::date) {
        for (const SidebarHelpers::RollGroup& group : SidebarHelpers::groupedByYear(shown)) {
            QLabel* title = textLabel(group.first, 10, Theme::secondary(), list_, QFont::DemiBold);
            title->setObjectName(u"groupTitle"_s);
            title->setContentsMargins(14, 8, 14, 2);
            listLayout_->addWidget(title);
            groups_.push_back(title);
            for (const std::shared_ptr<Roll>& roll : group.second)
                addRow(roll);
        }
    } else {
        for (const std::shared_ptr<Roll>& roll : shown)
            addRow(roll);
    }
    // Shown only when a filter is to blame: an empty store without a filter gets no message here.
    noMatch_->setVisible(shown.empty() && active);
    listLayout_->addWidget(noMatch_);
}

// Opening a roll or a collection doesn't change which rows there are, so the rows are kept and
// update their own mark.
void RollListView::refreshOpen() {
    for (RollRow* row : rows_)
        row->refreshOpen();
}
