/*
 * Builds a tool button whose menu edits the store's roll filter and sort order. The menu keeps no
 * state of its own: rebuild() reads rolls, filter and order from the store as the menu opens, and
 * a choice writes straight back. The store's rollFilterChanged then leads to refreshLabel(), which
 * redraws the button. choice() makes one exclusive entry, and picker() makes a submenu of them for
 * one optional field of the filter.
 */
#include "app/sidebar/RollFilterMenu.h"

#include <array>
#include <functional>

#include <QActionGroup>
#include <QMenu>

#include "app/document/RollStore.h"
#include "app/sidebar/SidebarHelpers.h"
#include "app/widgets/MenuTitle.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

// The sort orders in the order in which the menu lists them.
constexpr std::array sorts{RollSort::recent, RollSort::date, RollSort::name, RollSort::stock};

QString counted(const QString& text, int count) {
    return text + u" ("_s + QString::number(count) + u')';
}

// A checkable choice in an exclusive group that writes one field of the
// filter.
QAction* choice(QMenu* menu, QActionGroup* group, const QString& text, bool checked, std::function<void()> choose) {
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    group->addAction(action);
    // triggered comes from the user's activation and not from setChecked, so marking the current
    // choice while building the menu writes nothing to the store.
    QObject::connect(action, &QAction::triggered, menu, std::move(choose));
    return action;
}

// Field is a pointer to an optional member of RollFilter, and text turns a value into its label.
// The year 2024 with 3 rolls becomes "2024 (3)". With no items there is no submenu at all.
template <typename Value, typename Field, typename Text>
void picker(RollStore& store, QMenu* menu, const QString& title, const QString& any,
            const std::vector<std::pair<Value, int>>& items, Field field, Text text) {
    if (items.empty())
        return;
    QMenu* sub = menu->addMenu(title);
    sub->setObjectName(title);
    auto* group = new QActionGroup(sub);
    const RollFilter current = store.rollFilter();
    choice(sub, group, any, !(current.*field).has_value(), [&store, field] {
        // The filter is read again at the time of the click and one field is replaced, so the
        // other fields keep whatever they hold by then.
        RollFilter filter = store.rollFilter();
        filter.*field = std::nullopt;
        store.setRollFilter(filter);
    });
    // An empty optional equals no value, so without a filter on this field just the "any" entry is
    // checked.
    for (const auto& [value, count] : items)
        choice(sub, group, counted(text(value), count), current.*field == value, [&store, field, value] {
            RollFilter filter = store.rollFilter();
            filter.*field = value;
            store.setRollFilter(filter);
        });
}

}  // namespace

RollFilterMenu::RollFilterMenu(RollStore& store, QWidget* parent) : QToolButton(parent), store_(store) {
    setObjectName(u"rollFilterMenu"_s);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    setToolTip(u"Show only rolls of one film type, stock, year or camera, and choose how the list is sorted."_s);
    setAccessibleName(u"Filter and sort rolls"_s);
    menu_ = new QMenu(this);
    setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &RollFilterMenu::rebuild);
    connect(&store_, &RollStore::rollFilterChanged, this, &RollFilterMenu::refreshLabel);
    refreshLabel();
}

void RollFilterMenu::refreshLabel() {
    const RollFilter& filter = store_.rollFilter();
    // The filter's text isn't counted here: typing into the filter field alone leaves the symbol
    // unfilled.
    const bool set = filter.type || filter.stock || filter.year || filter.camera;
    symbol_ = set ? u"line.3.horizontal.decrease.circle.fill"_s : u"line.3.horizontal.decrease.circle"_s;
    setIcon(Symbols::icon(symbol_, set ? Theme::accent() : Theme::secondary()));
    setIconSize({13, 13});
}

void RollFilterMenu::rebuild() {
    menu_->clear();
    // clear() removes the actions but not the groups, which are children of the menu and would
    // pile up with each opening.
    for (QActionGroup* old : menu_->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        delete old;
    const RollList& rolls = store_.rolls();
    const RollFilter current = store_.rollFilter();
    // A local reference lets the handlers capture the store itself rather than this button; it
    // stays valid after the function returns because it names the store's own object.
    RollStore& store = store_;

    menu_->addSection(u"Film Type"_s);
    auto* types = new QActionGroup(menu_);
    choice(menu_, types, u"Any Film Type"_s, !current.type, [&store] {
        RollFilter filter = store.rollFilter();
        filter.type = std::nullopt;
        store.setRollFilter(filter);
    });
    for (const auto& [type, count] : SidebarHelpers::filmTypeItems(rolls))
        choice(menu_, types, counted(SidebarHelpers::filmTypeLabel(type), count), current.type == type,
               [&store, type] {
                   RollFilter filter = store.rollFilter();
                   filter.type = type;
                   store.setRollFilter(filter);
               });

    picker(store, menu_, u"Film Stock"_s, u"Any Stock"_s, SidebarHelpers::stockItems(rolls), &RollFilter::stock,
           MenuTitle::literal);
    picker(store, menu_, u"Year"_s, u"Any Year"_s, SidebarHelpers::yearItems(rolls), &RollFilter::year,
           [](int year) { return QString::number(year); });
    picker(store, menu_, u"Camera"_s, u"Any Camera"_s, SidebarHelpers::cameraItems(rolls), &RollFilter::camera,
           MenuTitle::literal);

    menu_->addSection(u"Sort By"_s);
    auto* order = new QActionGroup(menu_);
    for (const RollSort sort : sorts)
        choice(menu_, order, storedName(sort), store.rollSort() == sort, [&store, sort] { store.setRollSort(sort); });

    // Sets an empty filter in place of the current one, which drops the filter's text along with
    // the four choices. The sort order is kept apart and stays.
    if (current.isActive()) {
        menu_->addSeparator();
        menu_->addAction(u"Clear Filters"_s, menu_, [&store] { store.setRollFilter(RollFilter{}); });
    }
}
