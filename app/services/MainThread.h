// A check for services that must be used from the application's main thread
// only (in debug builds; before the application object exists, any thread
// counts as the main one).
#pragma once

#include <QCoreApplication>
#include <QThread>

inline void assertMainThread() {
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}
