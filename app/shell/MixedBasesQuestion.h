// The question the main window asks after a roll analysis whose film bases
// don't match: "Lock" gives the roll's base to the frames without a clear
// border, "Don't Lock" leaves every frame as it was. Closing or escaping the
// question answers "Don't Lock", once, so the roll's analysis always ends.
#pragma once

#include <QObject>
#include <QString>

#include "app/services/Dialogs.h"

struct MixedBases;
class RollStore;

class MixedBasesQuestion : public QObject {
  public:
    // Asks through `dialogs` whenever the store holds a question; both must
    // outlive this object.
    MixedBasesQuestion(RollStore& store, Dialogs& dialogs, QObject* parent = nullptr);

    // The question as it is shown for these frame numbers.
    static Question question(const MixedBases& pending);

  private:
    void askSoon();
    void ask();

    RollStore& store_;
    Dialogs& dialogs_;
    bool asking_ = false;
    bool queued_ = false;
};
