// "Send Feedback": the sheet that composes a report (kind, area, message,
// reply address, the computer's details, the current frame's settings, a
// crash report shown as it will leave) and sends it: posted to the
// configured endpoint, else handed to the mail program addressed to the
// support address, else copied to the clipboard. What the user typed
// survives closing the sheet until a send succeeds.
#pragma once

#include <optional>

#include <QDialog>
#include <QUrl>
#include <QVariantMap>

#include "app/preferences/FeedbackReport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSettings;
class RollStore;
class Segmented;

class FeedbackSheet : public QDialog {
    Q_OBJECT

  public:
    enum class HandOff { mailApp, noMailApp, clipboardOnly };

    FeedbackSheet(RollStore& store, QVariantMap info, QWidget* parent = nullptr);

    // Presents the sheet over `window` while the store's "showFeedback" is
    // set.
    static void follow(RollStore& store, QWidget* window);

    // The endpoint reports are posted to: an https address, or http to this
    // computer only; none otherwise.
    static std::optional<QUrl> endpoint(const QVariantMap& info);
    // The mail link to `address` with the subject and the report; when it
    // would be longer than the largest link a mail program is handed
    // (100,000 bytes), the crash report is left out of the body.
    static QUrl mailLink(const QString& address, const Feedback::Form& form, const QString& diagnostics,
                         const std::optional<QString>& frame);
    static QString handOffText(HandOff handOff, const QString& address);

    const Feedback::Form& form() const { return form_; }
    // The plain-text report of the form as it stands.
    QString report() const;
    const std::optional<QString>& status() const { return status_; }
    const std::optional<HandOff>& handedOff() const { return handedOff_; }
    bool sent() const { return sent_; }

    // The send button's action; "Copy Report Again"; "Copy Address".
    void send();
    void copyReport();
    void copyAddress();
    void attachCrashReport();

    QPlainTextEdit* messageEditor() const { return message_; }
    QPushButton* sendButton() const { return send_; }
    QCheckBox* settingsBox() const { return settings_; }
    QCheckBox* diagnosticsBox() const { return diagnostics_; }
    QComboBox* areaBox() const { return area_; }
    QLineEdit* emailField() const { return email_; }
    Segmented* kindControl() const { return kind_; }

  protected:
    void done(int result) override;

  private:
    QString diagnosticsText() const;
    std::optional<QString> frameText() const;
    void sync();
    void setStatus(std::optional<QString> status);

    RollStore& store_;
    QVariantMap info_;
    Feedback::Form form_;
    std::optional<QString> status_;
    std::optional<HandOff> handedOff_;
    bool sent_ = false;

    Segmented* kind_ = nullptr;
    QComboBox* area_ = nullptr;
    QLineEdit* email_ = nullptr;
    QCheckBox* diagnostics_ = nullptr;
    QCheckBox* settings_ = nullptr;
    QWidget* crashRow_ = nullptr;
    QLabel* crashName_ = nullptr;
    QPushButton* removeCrash_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QWidget* crashPreview_ = nullptr;
    QPlainTextEdit* crashText_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QWidget* handOffNote_ = nullptr;
    QLabel* handOffLabel_ = nullptr;
    QPushButton* copyAgain_ = nullptr;
    QPushButton* copyAddress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* done_ = nullptr;
};
