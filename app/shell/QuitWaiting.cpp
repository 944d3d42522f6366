#include "app/shell/QuitWaiting.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/services/Timing.h"
#include "app/shell/MessageBanner.h"

using namespace Qt::StringLiterals;

namespace {

// How often the banner's count is brought up to date while the quit waits.
constexpr int refreshMs = 500;

}  // namespace

QuitWaiting::QuitWaiting(QWidget& window, RollStore& store, QBoxLayout& stack)
    : QObject(&window), window_(window), store_(store) {
    setObjectName(u"quitWaiting"_s);
    banner_ = new MessageBanner(u"quitBanner"_s, stack.parentWidget());
    banner_->action()->setText(u"Quit Anyway"_s);
    banner_->hideButton()->setToolTip(u"Don't quit"_s);
    banner_->hideButton()->setAccessibleName(u"Don't quit"_s);
    banner_->setVisible(false);
    stack.addWidget(banner_);
    connect(banner_->action(), &QPushButton::clicked, this, &QuitWaiting::quitAnyway);
    connect(banner_->hideButton(), &QToolButton::clicked, this, &QuitWaiting::callOff);
    refresh_ = new QTimer(this);
    refresh_->setInterval(refreshMs);
    connect(refresh_, &QTimer::timeout, this, &QuitWaiting::update);
    window.installEventFilter(this);
}

void QuitWaiting::letGo(QWidget* window) {
    if (window == nullptr)
        return;
    if (auto* quit = window->findChild<QuitWaiting*>(u"quitWaiting"_s, Qt::FindDirectChildrenOnly))
        quit->anyway_ = true;
}

QString QuitWaiting::sentence(int count, const QString& holder, const std::optional<QString>& unkept) {
    const QString changes = count == 1 ? u"1 change waits"_s : QString::number(count) + u" changes wait"_s;
    // Who holds the catalogue may not be known: the sentence still says so.
    const QString who = holder.trimmed().isEmpty() ? u"another program is using the catalog"_s : holder;
    const QString advice = Library::waitingForRoom() ? u". Free some space on it"_s : u". Quit that program"_s;
    const QString start =
        u"Orvane quits as soon as your changes are saved: "_s + changes + u" for the catalog, and "_s + who + advice;
    if (unkept)
        return start + u". They couldn't be kept beside the catalog ("_s + *unkept +
               u"), so Quit Anyway would lose them."_s;
    return start + u", or choose Quit Anyway: Orvane then keeps them beside the catalog and saves them the next time "
                   u"it opens."_s;
}

bool QuitWaiting::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || event->type() != QEvent::Close || anyway_)
        return false;
    // The edits and notes still in their short waits join the saves first.
    store_.flushEdits();
    if (!Library::catalogHeld())
        return false;
    event->ignore();
    wait();
    return true;
}

void QuitWaiting::wait() {
    Timing::line(u"quitting waits for "_s + QString::number(Library::waitingCount()) + u" changes"_s);
    const bool started = !waiting_;
    waiting_ = true;
    update();
    banner_->setVisible(true);
    refresh_->start();
    if (!started)
        return;
    const int round = ++round_;
    Library::afterWaitingSaved([self = QPointer<QuitWaiting>(this), round] {
        QuitWaiting* quit = self.data();
        if (quit == nullptr || !quit->waiting_ || quit->round_ != round)
            return;
        // Closed once the saves' own round is over. The round is over with
        // it: a close refused again (a change made meanwhile that the lock,
        // taken again, keeps out) starts a round of its own.
        QTimer::singleShot(0, quit, [quit] {
            if (!quit->waiting_)
                return;
            Timing::line(u"quitting: the waiting changes are saved"_s);
            quit->waiting_ = false;
            quit->window_.close();
            if (!quit->waiting_)
                quit->callOff();
        });
    });
}

void QuitWaiting::update() {
    banner_->text()->setText(sentence(Library::waitingCount(), Library::holder(), Library::unkept()));
}

void QuitWaiting::quitAnyway() {
    anyway_ = true;
    refresh_->stop();
    window_.close();
}

void QuitWaiting::callOff() {
    waiting_ = false;
    ++round_;
    refresh_->stop();
    banner_->setVisible(false);
}
