/*
 * Carries a function to the receiver's thread inside a posted Qt event. PostHandOver wraps it in
 * an event type registered for this purpose, and RunHandOver recognises that type and calls the
 * function. Both mark the event's address for ThreadSanitizer.
 */
#include "HandOverEvent.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

class THandOverEvent : public QEvent
{
public:
    explicit THandOverEvent(std::function<void()> Fn)
        : QEvent(Type())
        , Fn(std::move(Fn))
    {
    }
    static QEvent::Type Type()
    {
        // Registered on first use; the static's initialization is thread-safe, so every thread
        // sees one type.
        static const auto Registered = QEvent::Type(QEvent::registerEventType());
        return Registered;
    }
    std::function<void()> Fn;
};

} // namespace

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *Address);
extern "C" void __tsan_release(void *Address);
#endif

void SanitizerRelease([[maybe_unused]] void *Address)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(Address);
#endif
}

void SanitizerAcquire([[maybe_unused]] void *Address)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(Address);
#endif
}

void PostHandOver(QObject *Receiver, std::function<void()> Fn)
{
    auto *Event = new THandOverEvent(std::move(Fn));
    // Must precede the post: once queued, the event may be run and deleted at any moment.
    SanitizerRelease(Event);
    QCoreApplication::postEvent(Receiver, Event);
}

bool RunHandOver(QEvent *Event)
{
    SanitizerAcquire(Event); // before anything reads the event
    if (Event->type() != THandOverEvent::Type())
        return false;
    static_cast<THandOverEvent *>(Event)->Fn();
    return true;
}
