// The questions the main window asks for the document store: the report of
// an export that didn't finish, and the confirmations before one frame's
// look or crop goes to the whole roll. Each is asked while its property of
// the store says so ("exportReport", "confirmSyncRoll", "confirmCropRoll"),
// in that order when several wait; closing the question writes the property
// back, whichever button closed it, and only then runs the button's action.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "app/services/Dialogs.h"

class RollStore;

class WindowQuestions : public QObject {
  public:
    // A question with what each of its buttons does, in button order.
    struct Asked {
        Question question;
        std::vector<std::function<void()>> actions;
    };

    // Asks through `dialogs` whenever the store holds a question; both must
    // outlive this object.
    WindowQuestions(RollStore& store, Dialogs& dialogs, QObject* parent = nullptr);

    // The questions as they read now. Building one changes nothing.
    static Asked exportReport(RollStore& store, Dialogs& dialogs);
    static Asked syncRoll(RollStore& store);
    static Asked cropRoll(RollStore& store);

  private:
    void askSoon();
    void ask();
    // Clears a confirmation's flag; whether it was still set.
    bool closeFlag(const bool& (RollStore::*flag)() const, void (RollStore::*setFlag)(bool));

    RollStore& store_;
    Dialogs& dialogs_;
    bool asking_ = false;
    bool queued_ = false;
};
