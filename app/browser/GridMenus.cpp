/*
 * Builds the cell menus and turns each chosen item into calls on the store. Most items of the cell
 * menu are wrapped so that `takeIntoSelection` runs first and the command then works on the
 * store's selection. Which items appear is decided once, when the menu is built, while the
 * selection and the frames are read when an item is chosen. The menus refer to the store without
 * owning it, so it must outlive them.
 */
#include "app/browser/GridMenus.h"

#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include "app/browser/GridTexts.h"
#include "app/browser/LibraryGridView.h"
#include "app/document/SearchHit.h"
#include "app/services/Dialogs.h"
#include "app/widgets/MenuTitle.h"

using namespace Qt::StringLiterals;

namespace GridMenus {

// An index outside the roll, such as -1, changes nothing. Selected frames are recognised by their
// file, not by their index.
void takeIntoSelection(RollStore& store, int index) {
    const std::shared_ptr<Roll>& roll = store.roll();
    if (!roll || index < 0 || index >= static_cast<int>(roll->frames().size())) return;
    const std::shared_ptr<Frame>& frame = roll->frames()[static_cast<std::size_t>(index)];
    if (store.selection().contains(frame->file())) return;
    store.click(index, Qt::NoModifier);
}

// `clear` deletes the actions the menu owns, and their connections go with them, so refilling
// leaves no old item behind.
void fillAddToProject(QMenu& menu, RollStore& store, const std::function<FrameList()>& frames) {
    menu.clear();
    RollStore* target = &store;
    for (const CorvelCore::ProjectRecord& project : store.projects()) {
        QAction* item = menu.addAction(MenuTitle::literal(QString::fromStdString(project.name)));
        item->setData(QString::fromStdString(project.id));
        // The project and the `frames` function are captured by value: the item stays valid when
        // the store's list of projects changes while the menu exists.
        QObject::connect(item, &QAction::triggered, &menu,
                         [target, frames, project] { target->addToProject(project, frames()); });
    }
    if (!store.projects().empty()) menu.addSeparator();
    QAction* create = menu.addAction(u"New Project from Selection\u2026"_s);
    QObject::connect(create, &QAction::triggered, &menu, [target, frames] { NewProjectPrompt::ask(*target, frames()); });
}

QMenu* addToProjectMenu(RollStore& store, std::function<FrameList()> frames, QWidget* parent) {
    auto* menu = new QMenu(u"Add to Project"_s, parent);
    menu->setObjectName(u"addToProjectMenu"_s);
    const auto build = [menu, &store, frames] { fillAddToProject(*menu, store, frames); };
    build();
    // The menu is the context of the connection, so the rebuilding stops when the menu is deleted
    // and `build` never runs on a dead one.
    QObject::connect(&store, &RollStore::projectsChanged, menu, build);
    return menu;
}

QMenu* cellMenu(RollStore& store, int index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"cellMenu"_s);
    RollStore* target = &store;
    // Wraps an action so that the clicked frame is in the selection before it runs. A new item
    // that acts on the selection should go through this, or it would reach the frames selected
    // before the click.
    const auto acting = [target, index](std::function<void()> action) {
        return [target, index, action = std::move(action)] {
            takeIntoSelection(*target, index);
            action();
        };
    };
    const auto orient = [target](int turns, bool horizontal, bool vertical) {
        return [target, turns, horizontal, vertical] { target->orientSelected(turns, horizontal, vertical); };
    };
    menu->addAction(u"Rotate Left"_s, menu, acting(orient(-1, false, false)));
    menu->addAction(u"Rotate Right"_s, menu, acting(orient(1, false, false)));
    menu->addAction(u"Flip Horizontal"_s, menu, acting(orient(0, true, false)));
    menu->addAction(u"Flip Vertical"_s, menu, acting(orient(0, false, true)));
    menu->addSeparator();

    // These items aren't wrapped by `acting`, so the function that supplies the frames takes the
    // clicked one into the selection itself, before it asks for the targets.
    menu->addMenu(addToProjectMenu(
        store,
        [target, index] {
            takeIntoSelection(*target, index);
            return target->projectTargets();
        },
        menu));
    const std::shared_ptr<Roll> roll = store.roll();
    if (roll && roll->projectID())
        menu->addAction(u"Remove from Project"_s, menu,
                        acting([target] { target->removeFromProject(target->projectTargets()); }));

    QMenu* rating = menu->addMenu(u"Rating"_s);
    rating->setObjectName(u"cellRatingMenu"_s);
    // For `stars` = 3 the item reads "★★★" and shows the key 3, as the digit keys follow one
    // another from `Key_0`. Zero has the text "None", since no stars would give an empty one.
    for (int stars = 0; stars <= 5; ++stars) {
        QAction* item = rating->addAction(stars == 0 ? u"None"_s : QString(stars, QChar(0x2605)), menu,
                                          acting([target, stars] { target->rateSelection(stars); }));
        // Shown beside the item; only the open menu takes the key, so the
        // window's own rating keys stay unambiguous.
        item->setShortcut(QKeySequence(Qt::Key_0 + stars));
        item->setShortcutContext(Qt::WidgetShortcut);
    }

    QMenu* label = menu->addMenu(u"Label"_s);
    label->setObjectName(u"cellLabelMenu"_s);
    for (ColorLabel one :
         {ColorLabel::red, ColorLabel::yellow, ColorLabel::green, ColorLabel::blue, ColorLabel::purple})
        label->addAction(GridTexts::labelTitle(colorLabelName(one)), menu,
                         acting([target, one] { target->labelSelection(one); }));
    label->addSeparator();
    // An empty optional, not a colour, takes the label away.
    label->addAction(u"None"_s, menu,
                     acting([target] { target->labelSelection(std::optional<ColorLabel>()); }));

    menu->addAction(u"Tags\u2026"_s, menu, acting([target] { target->setShowTagger(true); }));

    if (roll && roll->isResults()) {
        const HitList& hits = store.resultHits();
        // The index counts the roll's frames, so it is checked against the list of hits as well
        // before it is used there.
        if (index >= 0 && index < static_cast<int>(hits.size())) {
            const std::shared_ptr<SearchHit> hit = hits[static_cast<std::size_t>(index)];
            menu->addSeparator();
            const QString title = hit->found().imageId.empty() ? u"Show in Its Folder"_s : u"Show in Its Roll"_s;
            // The menu doesn't keep the hit alive. If the results are replaced while it is open,
            // the item does nothing. It isn't wrapped by `acting` either: going to the hit's roll
            // needs no change of selection.
            std::weak_ptr<SearchHit> weak = hit;
            menu->addAction(title, menu, [target, weak] {
                if (const std::shared_ptr<SearchHit> shown = weak.lock()) target->open(*shown);
            });
        }
    } else if (!roll || !roll->projectID()) {
        menu->addSeparator();
        menu->addAction(u"Rename\u2026"_s, menu, acting([target] { target->setShowRename(true); }));
    }
    return menu;
}

// Each request builds a new menu for the cell's current state. `popup` returns at once, so the
// menu must live on the heap, and it deletes itself on closing; otherwise menus would pile up
// under the grid.
void attach(LibraryGridView& grid, RollStore& store) {
    QObject::connect(&grid, &LibraryGridView::contextMenuRequested, &grid,
                     [&grid, &store](int index, const QPoint& at) {
                         QMenu* menu = cellMenu(store, index, &grid);
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         menu->popup(at);
                     });
}

}  // namespace GridMenus

namespace NewProjectPrompt {

QString message(int frames) {
    return frames == 1 ? u"With this photo."_s : u"With these %1 photos."_s.arg(frames);
}

void ask(RollStore& store, const FrameList& frames) {
    // No name means the prompt was cancelled, and nothing is created. An empty name is still
    // passed on to the store.
    const std::optional<QString> name = store.services().dialogs.prompt(TextPrompt{
        .title = u"New Project"_s,
        .message = message(static_cast<int>(frames.size())),
        .text = QString(),
        .button = u"Create"_s,
        .placeholder = u"e.g. Portfolio"_s,
    });
    if (name) store.createProject(*name, frames);
}

}  // namespace NewProjectPrompt
