// Greys a control's text while it is disabled: `Theme::text()` while enabled,
// `Theme::secondary()` while disabled, nothing else changed (no opacity, no
// hit testing). It follows the control's enabled state however it comes,
// from the control itself or from a disabled parent.
#pragma once

class QWidget;

void fadesWhenDisabled(QWidget* widget);
