/*
 * Keeps a single InfoPanel for its whole life and hands it the store's current frame when the roll
 * or the selection changes.
 */
#include "app/inspector/InfoPane.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/inspector/InfoPanel.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

InfoPane::InfoPane(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Theme::panel());
    setPalette(ground);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport covers the pane, so it needs the same ground colour.
    scroll_->viewport()->setPalette(ground);
    scroll_->viewport()->setAutoFillBackground(true);
    // Made without a parent because setWidget below takes ownership of it.
    panel_ = new InfoPanel(store_, store_.frame());
    scroll_->setWidget(panel_);
    column->addWidget(scroll_, 1);
    connect(&store_, &RollStore::rollChanged, this, &InfoPane::follow);
    connect(&store_, &RollStore::selectedChanged, this, &InfoPane::follow);
}

// A signal that leaves the frame unchanged does nothing here, which spares a rebuild; the panel
// listens to rollChanged itself.
void InfoPane::follow() {
    if (panel_->frame() != store_.frame())
        panel_->setFrame(store_.frame());
}
