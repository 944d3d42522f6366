// Handing things to the desktop: opening a web or mail address, showing
// files in the file manager. Tests record what was asked instead.
#pragma once

#include <QStringList>
#include <QUrl>

class Opener {
  public:
    virtual ~Opener() = default;
    virtual void open(const QUrl& url) = 0;
    // Shows the files selected in the file manager (its D-Bus call), else
    // opens the folder of the first.
    virtual void reveal(const QStringList& paths) = 0;
};

class DesktopOpener final : public Opener {
  public:
    void open(const QUrl& url) override;
    void reveal(const QStringList& paths) override;
};
