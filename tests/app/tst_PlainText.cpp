/*
 * Sends awkward strings through a generated language file, two message boxes and a status box,
 * then checks that labels, titles and a menu hint still hold exactly those strings. The
 * data-driven tests read them from a column called Name. In the window tests a TRichTextGuard is
 * created before the first window, and its Offenders list must still be empty at the end. The
 * loaded language is shared by the whole process: LoadLanguageOf replaces it and cleanup resets
 * it. initTestCase runs first and points the program's folders at the temporary directory.
 */
#include "../ModalDialog.h"
#include "../PlainTextCheck.h"
#include "app/ui/LogWindow_main.h"
#include "app/ui/MainForm_main.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MessageBoxes.h"
#include "app/ui/SelectLanguage_main.h"
#include "app/ui/SplashScreen_main.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "platform/ProgramFolders.h"

#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QMenu>
#include <QTimer>
#include <QtTest>

namespace {

} // namespace

// Names, paths, log lines and the strings of language files (written by anyone) reach the
// program's own windows as plain text, whatever they look like.
class tst_PlainText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs this after each data row, so a language loaded by one row does not reach the
    // next.
    void cleanup() { ResetLanguage(); }
    void languageStrings_data() { AddHostileNames(); }
    void languageStrings();
    void messageBoxes_data() { AddHostileNames(); }
    void messageBoxes();
    void fixedTextWindows();

private:
    // A language file that sets every string to Text.
    void LoadLanguageOf(const QString &Text);
    QTemporaryDir FHome;
};

void tst_PlainText::initTestCase()
{
    qputenv("ORVANEL_HOME", FHome.path().toUtf8());
    qputenv("HOME", FHome.path().toUtf8());
    SetProgramFolders(ResolveProgramFolders(FHome.path(), FHome.path()));
}

// A failed check returns from this helper only, so the caller has to ask currentTestFailed()
// before it goes on.
void tst_PlainText::LoadLanguageOf(const QString &Text)
{
    QString Content = QStringLiteral("[General]\nDialogLanguage=English\n[Translation]\n");
    for (int Key = 0; Key < TranslationStringCount; ++Key)
        Content += TranslationKeyName(TStr(Key)) + QLatin1Char('=') + Text + QLatin1Char('\n');
    QFile File(FHome.filePath("hostile.lng"));
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Content.toUtf8());
    // The buffered bytes must be on disk before LoadLanguage opens the file by name.
    File.close();
    QVERIFY(LoadLanguage(File.fileName()));
    QCOMPARE(Tr(TStr::Trans_LoggingForm_TitleCaption), Text);
}

void tst_PlainText::languageStrings()
{
    QFETCH(QString, Name);
    TRichTextGuard Guard;
    TLog::Create(false);
    auto *LogWindow = new TLogWindow_Form;
    auto *Form = new TMainForm(LogWindow);
    LoadLanguageOf(Name);
    if (!QTest::currentTestFailed()) {
        Form->ApplyTranslation();
        LogWindow->ApplyTranslation();
    }
    LogWindow->winId(); // gives it the title it would show
    // Results are gathered before the first check, because a failed QCOMPARE returns at once and
    // would leave the windows and the log behind.
    const QStringList FormLabels = RichLabels(Form), LogLabels = RichLabels(LogWindow);
    const bool FormLiteral = FormLabels.isEmpty() && ShowsLiterally(Form->findChild<QLabel *>("Bookmarks_Title"), Name);
    const bool LogLiteral = LogLabels.isEmpty() && ShowsLiterally(LogWindow->findChild<QLabel *>("Title_Label"), Name);
    // windowHandle() is null until the winId() call above has created the native window.
    const QString Title = LogWindow->windowHandle()->title();
    delete Form;
    TLog::Shutdown(FHome.filePath("log.txt"));
    delete LogWindow;
    QCOMPARE(FormLabels, QStringList());
    QCOMPARE(LogLabels, QStringList());
    QVERIFY(FormLiteral);
    QVERIFY(LogLiteral);
    QCOMPARE(Title, Name);
    QCOMPARE(Guard.Offenders, QStringList());

    // A menu item's hint is its second line, drawn as plain text, with no tool tip to take it
    // for HTML.
    QMenuBar Bar;
    // Built while the test language is still loaded, so the item gets its hint without a call to
    // ApplyTranslation.
    TMainMenu Menu(&Bar);
    const QAction *Refresh = Menu.Item("View_Refresh");
    QVERIFY(Refresh);
    QCOMPARE(Refresh->statusTip(), Name);
    QVERIFY(!Menu.Menu("MainMenu_View")->toolTipsVisible());
}

void tst_PlainText::messageBoxes()
{
    QFETCH(QString, Name);
    TRichTextGuard Guard;
    QString Shown;
    // Set up before the call, because MessageBox returns only when the handler has closed the
    // dialog.
    WhenModal([&](QDialog *Dialog) {
        if (const auto *Label = Dialog->findChild<QLabel *>("Message_Label"); ShowsLiterally(Label, Name))
            Shown = Label->text();
        Dialog->accept();
    });
    MessageBox(nullptr, Name, mkError);
    QCOMPARE(Shown, Name);

    Shown.clear();
    QString Title;
    WhenModal([&](QDialog *Dialog) {
        const QList<QLabel *> Labels = Dialog->findChildren<QLabel *>();
        // With a second label Shown stays empty, and the comparison below fails.
        if (Labels.size() == 1 && ShowsLiterally(Labels.first(), Name))
            Shown = Labels.first()->text();
        Title = Dialog->windowHandle()->title();
        Dialog->reject();
    });
    QString Value;
    InputBox(nullptr, Name, Name, Value);
    QCOMPARE(Shown, Name);
    QCOMPARE(Title, Name);

    TStatusBox Status;
    Status.SetText(Name);
    QCOMPARE(RichLabels(&Status), QStringList());
    QVERIFY(ShowsLiterally(Status.findChild<QLabel *>(), Name));
    QCOMPARE(Guard.Offenders, QStringList());
}

void tst_PlainText::fixedTextWindows()
{
    TRichTextGuard Guard;
    {
        TSelectLanguage_Form Language(QList<TLanguageFile>{{"<b>Deutsch</b>", "/l/deutsch.lng"}});
        TSplashScreen_Form Splash;
        QCOMPARE(RichLabels(&Language), QStringList());
        QCOMPARE(RichLabels(&Splash), QStringList());
    }
    // Both forms are destroyed by now, so the list covers their whole life.
    QCOMPARE(Guard.Offenders, QStringList());
}

QTEST_MAIN(tst_PlainText)
#include "tst_PlainText.moc"
