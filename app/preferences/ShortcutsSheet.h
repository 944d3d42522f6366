// The "Keyboard Shortcuts" sheet that Help opens over the main window: the
// title, the shortcut list with an empty search, and a footer with a note
// pointing at Settings, the website's shortcut page when a website is
// configured, and Done (the default button). 540 × 620, dark.
#pragma once

#include <optional>

#include <QDialog>
#include <QUrl>
#include <QVariantMap>

#include "app/preferences/Shortcuts.h"

class Opener;
class RollStore;
class ShortcutsList;

class ShortcutsSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize sheetSize{540, 620};
    static constexpr int padding = 22;

    struct Parts {
        Opener& opener;  // opens the website's shortcut page
        // The information list the website comes from.
        QVariantMap info;
        // The table listed; the shipped one when null.
        const Shortcuts::Table* table = nullptr;
    };

    explicit ShortcutsSheet(Parts parts, QWidget* parent = nullptr);

    ShortcutsList* list() const { return list_; }
    // The website's "shortcuts" page; none without a website.
    static std::optional<QUrl> websitePage(const QVariantMap& info);

    // Presents a new sheet over `window` while the store's `showShortcuts`
    // is set, and clears the flag when the sheet closes in any way.
    static void follow(RollStore& store, QWidget* window);

private:
    ShortcutsList* list_ = nullptr;
};
