// Handing things to the desktop: opening a web or mail address, showing
// files in the file manager. Tests record what was asked instead.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QUrl>

class Opener {
  public:
    virtual ~Opener() = default;
    // False when nothing on the desktop can take the address: no program
    // to launch, or for a mail address no email app set up.
    virtual bool open(const QUrl& url) = 0;
    // Shows the files selected in the file manager (its D-Bus call), else
    // opens the folder of the first.
    virtual void reveal(const QStringList& paths) = 0;
};

// Whether the desktop names an email app for mail addresses: what
// "xdg-mime query default x-scheme-handler/mailto" answers. Absent when the
// question can't be asked (no xdg-mime), so that opening is simply tried.
std::optional<bool> mailAppSetUp();

class DesktopOpener final : public Opener {
  public:
    // `mailApp` tells whether an email app is set up (`mailAppSetUp`).
    explicit DesktopOpener(std::function<std::optional<bool>()> mailApp = mailAppSetUp);

    bool open(const QUrl& url) override;
    void reveal(const QStringList& paths) override;

  private:
    std::function<std::optional<bool>()> mailApp_;
};
