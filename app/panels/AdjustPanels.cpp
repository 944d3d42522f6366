/*
 * Turns a section key into a newly built panel by comparing the key with one literal after
 * another, handing the same store and frame to whichever panel it constructs.
 */
#include "app/panels/AdjustPanels.h"

#include "app/panels/CurvesPanel.h"
#include "app/panels/EffectsPanel.h"
#include "app/panels/GradingPanel.h"
#include "app/panels/HslPanel.h"
#include "app/panels/LevelsPanel.h"
#include "app/panels/LensPanel.h"

using namespace Qt::StringLiterals;

namespace Panels {

// Each matching call allocates another panel and passes it no parent, so the caller has to place
// or delete it.
QWidget* adjustPanel(RollStore& store, const std::shared_ptr<Frame>& frame, const QString& key) {
    if (key == u"levels")
        return new LevelsPanel(store, frame);
    if (key == u"curves")
        return new CurvesPanel(store, frame);
    if (key == u"hsl")
        return new HslPanel(store, frame);
    if (key == u"grading")
        return new GradingPanel(store, frame, GradingPanel::shadows);
    if (key == u"lens")
        return new LensPanel(store, frame);
    if (key == u"effects")
        return new EffectsPanel(store, frame);
    return nullptr;
}

}  // namespace Panels
