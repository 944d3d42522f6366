/*
 * Builds three slider rows over the sharpening values of one frame and keeps them in step with it.
 * Each row is given a small accessor that picks its field out of the settings, and
 * Inspector::setting joins that accessor to the store and the frame so the row can read and change
 * the value. When the frame reports changed settings, sync() passes the refresh on to the rows, so
 * a change made elsewhere shows here too.
 */
#include "app/inspector/DetailSection.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/inspector/SettingRow.h"
#include "app/widgets/NoteText.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;

// The parameter is moved into frame_ before the body runs and is null from then on, so everything
// below has to use frame_.
DetailSection::DetailSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, QWidget* parent)
    : PanelSection(u"Detail"_s, expanded, nullptr, new QWidget, parent), frame_(std::move(frame)) {
    QWidget* body = content();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The generic parameter lets one accessor serve both const settings, for reading, and mutable
    // ones, for writing. The trailing auto& matters: without it the lambda would return a copy,
    // and a write through it would be lost.
    auto amount = [](auto& s) -> auto& {
        return s.sharpening.amount;
    };
    auto radius = [](auto& s) -> auto& {
        return s.sharpening.radius;
    };
    auto masking = [](auto& s) -> auto& {
        return s.sharpening.masking;
    };
    rows_[0] = new SettingRow({.label = u"Sharpening"_s,
                               .lower = 0,
                               .upper = 150,
                               .step = 1,
                               .format = u"%.0f"_s,
                               .gradient = std::nullopt,
                               .defaultValue = 0},
                              Inspector::setting(store, frame_, amount),
                              u"How strongly edges are sharpened; 0 is off. Judge it at 100%: too much gives halos "
                              "and harsh grain."_s,
                              body);
    // The format's one decimal goes with the step of 0.1. Under a whole-number format,
    // neighbouring positions such as 1.1 and 1.2 would both read as 1.
    rows_[1] = new SettingRow({.label = u"Radius"_s,
                               .lower = 0.5F,
                               .upper = 3,
                               .step = 0.1F,
                               .format = u"%.1f px"_s,
                               .gradient = std::nullopt,
                               .defaultValue = 1},
                              Inspector::setting(store, frame_, radius),
                              u"How wide the sharpened edges are. Small suits fine detail and grain; large values "
                              "give halos."_s,
                              body);
    rows_[2] = new SettingRow({.label = u"Masking"_s,
                               .lower = 0,
                               .upper = 100,
                               .step = 1,
                               .format = u"%.0f"_s,
                               .gradient = std::nullopt,
                               .defaultValue = 0},
                              Inspector::setting(store, frame_, masking),
                              u"0 sharpens everything, grain included; higher keeps sharpening to edges and spares "
                              "smooth areas such as sky and skin."_s,
                              body);
    // Paired with rows_ by index, so adding or reordering rows above needs the same change here.
    // The loop runs over rows_, and a shorter list of names would be read past its end.
    const char* names[] = {"sharpening", "radius", "masking"};
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i]->setObjectName(QString::fromLatin1(names[i]));
        column->addWidget(rows_[i]);
    }

    auto* note = Inspector::noteText(
        u"Masking keeps sharpening to edges, sparing smooth areas and grain. Judge it at 100%."_s, body);
    note->setObjectName(u"detailNote"_s);
    column->addWidget(note);

    connect(frame_.get(), &Frame::settingsChanged, this, &DetailSection::sync);
}

void DetailSection::sync() {
    for (SettingRow* row : rows_) row->sync();
}
