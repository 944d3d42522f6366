// Handing things to the desktop: opening a web or mail address, showing
// files in the file manager. Tests record what was asked instead. When
// nothing on the desktop takes the request, the opener says so in a sentence
// naming the path, through the callback set with `whenFailed`.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <QUrl>

class Opener {
  public:
    using Failed = std::function<void(const QString& sentence)>;

    virtual ~Opener() = default;
    virtual void open(const QUrl& url) = 0;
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

class DesktopOpener final : public Opener {
  public:
    // Hands one address to the desktop; false when nothing took it.
    using Launch = std::function<bool(const QUrl&)>;

    // `askFileManager` false skips the file manager's D-Bus call.
    explicit DesktopOpener(Launch launch = {}, bool askFileManager = true);
    void open(const QUrl& url) override;
    void reveal(const QStringList& paths) override;

  private:
    Launch launch_;
    bool askFileManager_;
};
