/*
 * Builds the application's look from fixed colour values and installs it. The colour functions are
 * the single source: palette() flattens the translucent ones over an opaque ground and hands them
 * to the palette roles, and apply() sets style, palette, font and icon theme on the application
 * object. The one thing remembered between calls is the result of loading the font.
 */
#include "app/widgets/Theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QStyleFactory>

#include "app/widgets/Symbols.h"

using namespace Qt::StringLiterals;

namespace Theme {

namespace {

QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0F);
}

QColor white(double opacity) {
    return QColor::fromRgbF(1.0F, 1.0F, 1.0F, float(opacity));
}

// A colour drawn over a ground, made opaque: the palette's roles that Fusion
// fills with must not show what lies below.
QColor over(const QColor& top, const QColor& ground) {
    // Source-over blending per channel: white at 0.55 over the panel's red of 0.14 gives 0.55 +
    // 0.14 × 0.45 = 0.613. The ground's own alpha is ignored, so the ground passed in must be
    // opaque.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                            float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)), 1.0F);
}

}  // namespace

QColor window() { return rgb(0.11, 0.11, 0.12); }
QColor panel() { return rgb(0.14, 0.14, 0.15); }
QColor raised() { return rgb(0.19, 0.19, 0.20); }
// This colour and the next two carry alpha, so painted directly they take on the ground below; as
// palette roles they go through over() first.
QColor stroke() { return white(0.08); }
QColor text() { return white(0.92); }
QColor secondary() { return white(0.55); }
QColor accent() { return rgb(0.91, 0.64, 0.38); }
QColor accentText() { return rgb(0.12, 0.09, 0.06); }
QColor good() { return rgb(0.36, 0.78, 0.47); }
QColor warn() { return rgb(0.95, 0.72, 0.30); }

QPalette palette() {
    QPalette p;
    const QColor textOnPanel = over(text(), panel());
    const QColor dim = over(secondary(), panel());
    // The loop gives all three groups the full set of roles. The disabled exceptions must come
    // after it, or the loop would overwrite them.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window());
        p.setColor(group, QPalette::WindowText, textOnPanel);
        p.setColor(group, QPalette::Base, raised());
        p.setColor(group, QPalette::AlternateBase, panel());
        p.setColor(group, QPalette::ToolTipBase, raised());
        p.setColor(group, QPalette::ToolTipText, textOnPanel);
        p.setColor(group, QPalette::PlaceholderText, dim);
        p.setColor(group, QPalette::Text, textOnPanel);
        p.setColor(group, QPalette::Button, raised());
        p.setColor(group, QPalette::ButtonText, textOnPanel);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Light, over(white(0.16), raised()));
        p.setColor(group, QPalette::Midlight, over(white(0.08), raised()));
        p.setColor(group, QPalette::Mid, over(stroke(), panel()));
        p.setColor(group, QPalette::Dark, window());
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::Highlight, accent());
        p.setColor(group, QPalette::HighlightedText, accentText());
        p.setColor(group, QPalette::Link, accent());
        p.setColor(group, QPalette::LinkVisited, accent());
    }
    // Disabled: text at 0.4, no raised fields.
    const QColor disabled = over(white(0.92 * 0.4), panel());
    // The disabled text above has alpha 0.92 × 0.4 = 0.368, which over the panel's 0.14 comes to
    // about 0.46. Fields and buttons take the panel colour here, so they no longer stand out from
    // a panel.
    p.setColor(QPalette::Disabled, QPalette::Base, panel());
    p.setColor(QPalette::Disabled, QPalette::Button, panel());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, over(white(0.2), panel()));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabled);
    return p;
}

QString fontFamily() { return u"DejaVu Sans"_s; }

QFont font(int pixelSize, QFont::Weight weight) {
    QFont f(fontFamily());
    // A size in pixels, unlike one in points, does not vary with the screen's logical DPI.
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

bool loadFont() {
    // The initialiser of a static runs once, so later calls return the first result; a failed load
    // is not tried again.
    static const bool loaded = [] {
        // The faces of Debian's fonts-dejavu-core.
        static const char* const faces[] = {
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        };
        bool any = false;
        // addApplicationFont() returns -1 on failure. The call stands left of `|| any` so that it
        // runs for each face found; the other way round, a loaded regular face would short-circuit
        // the bold one.
        for (const char* face : faces)
            if (QFile::exists(QString::fromUtf8(face)))
                any = QFontDatabase::addApplicationFont(QString::fromUtf8(face)) >= 0 || any;
        return any;
    }();
    return loaded;
}

void apply(QApplication& app) {
    // The faces are registered before the application font is set, so that the family name can
    // resolve to them. The result is ignored because font() carries a sans-serif hint for the
    // fallback.
    loadFont();
    app.setStyle(QStyleFactory::create(u"Fusion"_s));
    app.setPalette(palette());
    app.setFont(font(13));
    Symbols::useIconTheme();
}

}  // namespace Theme
