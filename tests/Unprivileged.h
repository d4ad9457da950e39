#pragma once

// Root ignores permissions, so a test of missing rights runs itself again as an unprivileged
// user: RerunAsUnprivileged(Test) starts this executable for the one test function (and data
// tag) under setpriv and checks that it passed there.

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

inline constexpr char AsUnprivilegedVariable[] = "OV_TEST_AS_UNPRIVILEGED";

// True when the caller must run the test body itself (not root, or already the rerun).
inline bool RunsUnprivileged()
{
    return geteuid() != 0 || qEnvironmentVariableIsSet(AsUnprivilegedVariable);
}

// Reruns "Class::Function(Tag)"; call from the test function, then return.
#define OV_RERUN_UNPRIVILEGED(Class, Function)                                                                         \
    do {                                                                                                               \
        const QString Setpriv = QStandardPaths::findExecutable("setpriv");                                             \
        if (Setpriv.isEmpty())                                                                                         \
            QSKIP("setpriv is needed to drop root's permissions");                                                     \
        const QString Tag = QString::fromUtf8(QTest::currentDataTag());                                                \
        QProcess Child;                                                                                                \
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();                                    \
        Environment.insert(AsUnprivilegedVariable, "1");                                                               \
        Child.setProcessEnvironment(Environment);                                                                      \
        Child.setProcessChannelMode(QProcess::MergedChannels);                                                         \
        Child.start(Setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups",                                      \
                                 QCoreApplication::applicationFilePath(),                                              \
                                 Tag.isEmpty() ? QString(#Function) : QString(#Function) + ':' + Tag});                \
        QVERIFY(Child.waitForFinished(60000));                                                                         \
        const QByteArray Output = Child.readAll();                                                                     \
        QVERIFY2(Child.exitStatus() == QProcess::NormalExit && Child.exitCode() == 0, Output.constData());             \
        const QString Passed = "PASS   : " #Class "::" #Function "(" + Tag + ")";                                      \
        QVERIFY2(Output.contains(Passed.toUtf8()), Output.constData());                                                \
    } while (false)
