// Linked into every test program of a ThreadSanitizer build (OV_TSAN).
//
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child runs in the parent's
// memory until it calls exec. ThreadSanitizer's clone interceptor takes that child for a forked
// one and sets its fork state in the shared memory, on the calling thread's own state: from
// then on the parent no longer checks that thread, and the next thread it starts ends the
// program ("starting new threads after multi-threaded fork"). Such a child is started with
// fork() instead, as the sanitizer does for vfork() itself; every other clone goes on to the
// sanitizer. The program defines clone, so it comes before the sanitizer's in symbol lookup.

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" int clone(int (*Fn)(void *), void *Stack, int Flags, void *Arg, ...)
{
    va_list More;
    va_start(More, Arg);
    int *ParentTid = va_arg(More, int *);
    void *Tls = va_arg(More, void *);
    int *ChildTid = va_arg(More, int *);
    va_end(More);
    constexpr int VforkChild = CLONE_VM | CLONE_VFORK;
    if ((Flags & (VforkChild | CLONE_THREAD)) != VforkChild) {
        using TClone = int (*)(int (*)(void *), void *, int, void *, ...);
        static const auto Next = reinterpret_cast<TClone>(dlsym(RTLD_NEXT, "clone"));
        return Next(Fn, Stack, Flags, Arg, ParentTid, Tls, ChildTid);
    }
    const pid_t Child = fork();
    if (Child == 0)
        _exit(Fn(Arg));
    if (Child > 0 && (Flags & CLONE_PIDFD)) {
        // clone hands back a descriptor of the child (close-on-exec, as pidfd_open's is).
        const int PidFd = int(syscall(SYS_pidfd_open, Child, 0));
        if (PidFd < 0) {
            const int Error = errno;
            kill(Child, SIGKILL);
            waitpid(Child, nullptr, 0);
            errno = Error;
            return -1;
        }
        *ParentTid = PidFd;
    }
    return Child;
}
