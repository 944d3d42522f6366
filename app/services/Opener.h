// Handing things to the desktop: opening a web or mail address, showing
// files in the file manager. Tests record what was asked instead. When
// nothing on the desktop takes the request, the opener says so in a sentence
// naming the path, through the callback set with `whenFailed`.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QUrl>

class Opener {
  public:
    using Failed = std::function<void(const QString& sentence)>;

    virtual ~Opener() = default;
    // False when nothing on the desktop can take the address: no program
    // to launch, or for a mail address no email app set up.
    virtual bool open(const QUrl& url) = 0;
    // Shows the files selected in the file manager (its D-Bus call), else
    // opens the folder of the first.
    virtual void reveal(const QStringList& paths) = 0;

    // Who hears of a request nothing answered; the last one set.
    void whenFailed(Failed failed) { failed_ = std::move(failed); }

    // The sentences for an address or file that couldn't be opened and for
    // files that couldn't be shown.
    static QString openFailure(const QUrl& url);
    static QString revealFailure(const QString& path);

  protected:
    void failed(const QString& sentence) const {
        if (failed_)
            failed_(sentence);
    }

  private:
    Failed failed_;
};

// Whether the desktop names an email app for mail addresses: what
// "xdg-mime query default x-scheme-handler/mailto" answers. Absent when the
// question can't be asked (no xdg-mime), so that opening is simply tried.
std::optional<bool> mailAppSetUp();

class DesktopOpener final : public Opener {
  public:
    // Hands one address to the desktop; false when nothing took it.
    using Launch = std::function<bool(const QUrl&)>;
    // Whether an email app is set up (`mailAppSetUp`).
    using MailApp = std::function<std::optional<bool>()>;

    // `askFileManager` false skips the file manager's D-Bus call.
    explicit DesktopOpener(Launch launch = {}, bool askFileManager = true, MailApp mailApp = mailAppSetUp);

    bool open(const QUrl& url) override;
    void reveal(const QStringList& paths) override;

  private:
    Launch launch_;
    bool askFileManager_;
    MailApp mailApp_;
};
