/*
 * Binds the filmstrip's callbacks to one document store. Each lambda captures the store by
 * reference and asks it anew on each call, so nothing is cached here and the store must outlive
 * the returned actions.
 */
#include "app/shell/StoreFilmstrip.h"

#include "app/document/Frame.h"
#include "app/document/RollStore.h"

FilmstripView::Actions storeFilmstripActions(RollStore& store) {
    FilmstripView::Actions actions;
    actions.click = [&store](int index, Qt::KeyboardModifiers modifiers) { store.click(index, modifiers); };
    // Keys other than Left and Right are ignored, and modifiers make no difference here.
    actions.key = [&store](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Left)
            store.step(-1);
        else if (key == Qt::Key_Right)
            store.step(+1);
    };
    actions.shownMode = [&store] { return store.shownViewMode(); };
    actions.locked = [&store] { return store.cropMode() || store.dustMode(); };
    actions.zoomed = [&store] { return store.zoom().has_value(); };
    actions.chooseViewMode = [&store](ViewMode mode) { store.chooseViewMode(mode); };
    actions.exporting = [&store] { return store.exporting(); };
    actions.cancelExport = [&store] { store.cancelExport(); };
    actions.rotate = [&store](int quarterTurns) { store.rotate(quarterTurns); };
    actions.setRating = [&store](int rating) { store.setRating(rating); };
    actions.toggleLabel = [&store](ColorLabel label) { store.toggleLabel(label); };
    actions.flipHorizontal = [&store] { store.flipHorizontal(); };
    // The current frame's marks.
    actions.rating = [&store] {
        // The local shared pointer keeps the frame alive while its mark is read; with no current
        // frame the rating is 0 and the label empty.
        const std::shared_ptr<Frame> frame = store.frame();
        return frame ? frame->rating() : 0;
    };
    actions.label = [&store] {
        const std::shared_ptr<Frame> frame = store.frame();
        return frame ? frame->label() : std::nullopt;
    };
    return actions;
}
