// An opener for tests: records what would have been handed to the desktop.
#pragma once

#include <vector>

#include <QList>
#include <QStringList>
#include <QUrl>

#include "app/services/Opener.h"

class RecordingOpener final : public Opener {
  public:
    bool open(const QUrl& url) override;
    void reveal(const QStringList& paths) override;
    // As the desktop opener does when nothing answered.
    void fail(const QString& sentence) const { failed(sentence); }

    QList<QUrl> opened;
    bool opens = true;  // what `open` answers: false as if nothing took the address
    std::vector<QStringList> revealed;
};
