// Observed fields of the document model's objects, generated from one field
// list per class.
//
// A class lists its fields once, in declaration order, as an X-macro that
// takes four generators:
//   FIELD(Type, name, setter, initial)   notifies when the new value differs
//   ALWAYS(Type, name, setter, initial)  notifies on every write (lists of
//                                        objects, progress pairs)
//   OWN(Type, name, setter, initial)     the setter is written by hand (it
//                                        clamps, or runs a change handler)
//   PLAIN(Type, name, setter, initial)   not observed: bookkeeping and task
//                                        handles; writing never notifies
// Each generator makes the getter `name()`, the setter and the member
// `name_`. The setters of FIELD and ALWAYS emit `nameChanged()`, which the
// class declares by hand among its signals (moc reads no macros). `initial`
// is an expression, parenthesised when it holds a comma; a type holding a
// comma goes through an alias.
//
// Setters belong to the GUI thread; debug builds check it.
#pragma once

#include <utility>

#include <QCoreApplication>
#include <QThread>

namespace Observed {

inline void assertGuiThread() {
    Q_ASSERT(QCoreApplication::instance() == nullptr ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
}

// Stores `value` in `field`; true when it differed.
template <class T>
bool assign(T& field, T value) {
    assertGuiThread();
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

}  // namespace Observed

#define ORVANE_OBSERVED_FIELD(Type, name, setter, initial)  \
  public:                                                    \
    const Type& name() const { return name##_; }             \
    void setter(Type value) {                                \
        if (Observed::assign(name##_, std::move(value)))     \
            emit name##Changed();                            \
    }                                                        \
                                                             \
  private:                                                   \
    Type name##_ = initial;

#define ORVANE_OBSERVED_ALWAYS(Type, name, setter, initial) \
  public:                                                    \
    const Type& name() const { return name##_; }             \
    void setter(Type value) {                                \
        Observed::assertGuiThread();                         \
        name##_ = std::move(value);                          \
        emit name##Changed();                                \
    }                                                        \
                                                             \
  private:                                                   \
    Type name##_ = initial;

#define ORVANE_OBSERVED_OWN(Type, name, setter, initial) \
  public:                                                 \
    const Type& name() const { return name##_; }          \
    void setter(Type value);                              \
                                                          \
  private:                                                \
    Type name##_ = initial;

#define ORVANE_OBSERVED_PLAIN(Type, name, setter, initial) \
  public:                                                   \
    const Type& name() const { return name##_; }            \
    Type& name() { return name##_; }                        \
    void setter(Type value) {                               \
        Observed::assertGuiThread();                        \
        name##_ = std::move(value);                         \
    }                                                       \
                                                            \
  private:                                                  \
    Type name##_ = initial;

// Expands a field list inside its class.
#define ORVANE_OBSERVED_FIELDS(LIST) \
    LIST(ORVANE_OBSERVED_FIELD, ORVANE_OBSERVED_ALWAYS, ORVANE_OBSERVED_OWN, ORVANE_OBSERVED_PLAIN)
