/*
 * Opens the program's modal boxes, language dialog, splash and log window, works them as a user
 * would, and checks answers, texts, placement and stacking. A modal box blocks the call that opens
 * it, so a test first hands WhenModal the lambda that will act on the dialog and then makes the
 * call. Buttons and edits are reached by object name. Tests that need the log create it first,
 * hold the log window in an inner scope, and shut the log down after that scope has ended.
 */
#include "../ModalDialog.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "base/TranslationStrings.h"
#include "app/ui/LogWindow_main.h"
#include "app/ui/MessageBoxes.h"
#include "app/ui/SelectLanguage_main.h"
#include "app/ui/SplashScreen_main.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// The name has to be that of an existing QPushButton in the dialog's child tree, because the
// pointer found is used at once.
void Click(QDialog *Dialog, const char *Button)
{
    Dialog->findChild<QPushButton *>(QString::fromLatin1(Button))->click();
}

} // namespace

// The program's own boxes and the log window.
class tst_Dialogs : public QObject
{
    Q_OBJECT
private slots:
    void confirmationAnswers_data();
    void confirmationAnswers();
    void captionsFollowDialogLanguage();
    void inputBox();
    void selectLanguage();
    void logWindowVerboseEdit_data();
    void logWindowVerboseEdit();
    void logWindowWrapsByColumn();
    void opensCentredOverTheMainWindow_data();
    void opensCentredOverTheMainWindow();
    void splashNeverCoversAnotherWindow();

private:
    // Holds the language file and the log file named at each shutdown; Qt removes it with its
    // contents when the test object goes.
    QTemporaryDir FDir;
};

void tst_Dialogs::confirmationAnswers_data()
{
    QTest::addColumn<QString>("Action");
    QTest::addColumn<int>("Answer");
    QTest::newRow("yes") << "Yes_Button" << idYes;
    QTest::newRow("no") << "No_Button" << idNo;
    // An empty Action stands for closing the box without pressing a button, which has to count as
    // No.
    QTest::newRow("closed") << "" << idNo;
}

void tst_Dialogs::confirmationAnswers()
{
    QFETCH(QString, Action);
    WhenModal([Action](QDialog *Dialog) {
        if (Action.isEmpty())
            Dialog->close();
        else
            Click(Dialog, Action.toLatin1().constData());
    });
    // QTEST compares with the "Answer" column of the current row, so that column is not fetched
    // above.
    QTEST(MessageBox(nullptr, "Continue?", mkConfirmation), "Answer");
}

void tst_Dialogs::captionsFollowDialogLanguage()
{
    const QString Name = FDir.filePath("de.lng");
    QFile File(Name);
    QVERIFY(File.open(QIODevice::WriteOnly));
    // The file sets the dialog language and holds no translated text, so the German title and
    // button texts checked below cannot come from strings in it.
    File.write("[General]\nDialogLanguage=German\n");
    // Closing writes out the buffered bytes before LoadLanguage opens the file by name.
    File.close();
    QVERIFY(LoadLanguage(Name));
    QString Title, Yes, No;
    WhenModal([&](QDialog *Dialog) {
        Title = Dialog->windowTitle();
        Yes = Dialog->findChild<QPushButton *>("Yes_Button")->text();
        No = Dialog->findChild<QPushButton *>("No_Button")->text();
        Click(Dialog, "Yes_Button");
    });
    QCOMPARE(MessageBox(nullptr, "Weiter?", mkConfirmation), idYes);
    QCOMPARE(Title, QString::fromUtf8("Bestätigung"));
    QCOMPARE(Yes, QString("Ja"));
    QCOMPARE(No, QString("Nein"));
    WhenModal([](QDialog *Dialog) { Click(Dialog, "Ok_Button"); });
    QCOMPARE(MessageBox(nullptr, "Fertig", mkInformation), idOk);
    // The loaded language would otherwise stay in force for the tests that run after this one.
    ResetLanguage();
}

void tst_Dialogs::inputBox()
{
    WhenModal([](QDialog *Dialog) {
        auto *Edit = Dialog->findChild<QLineEdit *>("Input_Edit");
        // 300 characters go in and 255 have to come back, so a longer text is cut and the box
        // still returns true.
        Edit->setText(QString(300, 'x'));
        Dialog->accept();
    });
    QString Value = "start";
    QVERIFY(InputBox(nullptr, "Caption", "Name:", Value));
    QCOMPARE(Value.size(), 255);
    WhenModal([](QDialog *Dialog) {
        Dialog->findChild<QLineEdit *>("Input_Edit")->setText("changed");
        Dialog->reject();
    });
    // A value different from both "start" and "changed" shows that a rejected box leaves the
    // caller's string alone.
    Value = "kept";
    QVERIFY(!InputBox(nullptr, "Caption", "Name:", Value));
    QCOMPARE(Value, QString("kept"));
}

// English has to be preselected although it is second in the list, and the file name comes back
// without its folder.
void tst_Dialogs::selectLanguage()
{
    const QList<TLanguageFile> Files = {{"Deutsch", "/l/deutsch.lng"}, {"English", "/l/english.LNG"}, {"Zulu", "/l/Zulu.lng"}};
    TSelectLanguage_Form Form(Files);
    QCOMPARE(Form.LanguageComboBox()->currentText(), QString("English"));
    QCOMPARE(Form.LanguageFileName(), QString("english.LNG")); // the real name, on a case-sensitive disk
    Form.LanguageComboBox()->setCurrentIndex(0);
    QCOMPARE(Form.LanguageFileName(), QString("deutsch.lng"));
}

void tst_Dialogs::logWindowVerboseEdit_data()
{
    // Numbers outside 0 to 100 are pulled to the nearer end, so 250 gives 100 and -5 gives 0. Text
    // that is no number has to leave a newly created log at level 10.
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<int>("Level");
    QTest::newRow("number") << "40" << 40;
    QTest::newRow("above range") << "250" << 100;
    QTest::newRow("below range") << "-5" << 0;
    QTest::newRow("not a number") << "abc" << 10;
}

void tst_Dialogs::logWindowVerboseEdit()
{
    QFETCH(QString, Typed);
    TLog::Create(false);
    {
        TLogWindow_Form Window;
        Window.VerboseEdit()->setText(Typed);
        QTest::keyClick(Window.VerboseEdit(), Qt::Key_Return);
        QTEST(TLog::Instance()->VerboseLevel(), "Level");
        // The edit has to show the level really taken: after typing 250 it reads 100.
        QCOMPARE(Window.VerboseEdit()->text(), QString::number(TLog::Instance()->VerboseLevel()));
        TLogRows *Rows = TLog::Instance()->Rows();
        // The change of level is itself logged, as the last row; column 1 holds the text.
        QVERIFY(Rows->index(Rows->rowCount() - 1, 1).data().toString().startsWith("MainForm:LogWindow:Verbose "));
        QVERIFY(Window.isVisible()); // importance 100000 opens the window
    }
    TLog::Shutdown(FDir.filePath("log.txt"));
}

void tst_Dialogs::logWindowWrapsByColumn()
{
    TLog::Create(false);
    {
        TLogWindow_Form Window;
        // 200 times five characters make 1000, far more than one row can show, so at least six
        // rows are expected.
        const QString Long = QString("word ").repeated(200);
        Log(Long, lkError, 1000);
        TLogRows *Rows = TLog::Instance()->Rows();
        QVERIFY(Rows->rowCount() > 5);
        // Widths are measured with the list's own font, and each row has to stay under 390 pixels.
        const QFontMetrics Metrics = Window.LogListView()->fontMetrics();
        for (int R = 0; R < Rows->rowCount(); ++R)
            QVERIFY(Metrics.horizontalAdvance(Rows->index(R, 1).data().toString()) < 410 - 20);
        // Row 1 continues the message begun in row 0: it has no image and no text in column 0, but
        // keeps the kind, so it is red as well.
        QCOMPARE(Rows->index(1, 0).data(TLogRows::ImageIndexRole).toInt(), -1);
        QCOMPARE(Rows->index(1, 0).data().toString(), QString());
        QCOMPARE(Rows->index(1, 0).data(TLogRows::KindRole).toInt(), int(lkError));
        QCOMPARE(Window.LogListView()->model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // Saving joins the wrapped rows into one line again. simplified() drops the last space of
        // the 1000 characters, and the expected text adds one back at the end.
        QCOMPARE(Rows->SaveText(), "<1>:" + Long.simplified() + " ");
    }
    TLog::Shutdown(FDir.filePath("log.txt"));
}

void tst_Dialogs::opensCentredOverTheMainWindow_data()
{
    QTest::addColumn<QString>("Window");
    QTest::addColumn<QRect>("MainBounds");
    QTest::addColumn<bool>("OnTopShows"); // an always-on-top window of the program is visible
    for (const char *Window : {"message box", "input box", "log window"}) {
        QTest::newRow(Window) << Window << QRect(150, 90, 500, 420) << false;
        // Centred over a main window near the corner, it would leave the screen: it is kept on it.
        QTest::newRow(qPrintable(QString(Window) + " near the corner")) << Window << QRect(560, 420, 200, 150) << false;
    }
    // The one row in which an always-on-top window is visible, so the box has to carry the same
    // flag.
    QTest::newRow("message box over the console") << "message box" << QRect(150, 90, 500, 420) << true;
}

// Boxes and windows open centred over the main window, whole on the screen; a modal box stays
// above the program's always-on-top windows.
void tst_Dialogs::opensCentredOverTheMainWindow()
{
    QFETCH(QString, Window);
    QFETCH(QRect, MainBounds);
    QFETCH(bool, OnTopShows);
    TLog::Create(false);
    QMainWindow Main;
    Main.setGeometry(MainBounds);
    Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    // Built in each run but shown just when the row asks for it: a hidden always-on-top window
    // must not raise the box.
    QWidget OnTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    if (OnTopShows)
        OnTop.show();
    QRect Placed;
    // Stays false for the log window, whose rows all expect false.
    bool Above = false;
    if (Window == "log window") {
        TLogWindow_Form Log;
        Log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Log));
        Placed = Log.frameGeometry();
    } else {
        WhenModal([&](QDialog *Dialog) {
            // Placement and flags are read while the box is open; rejecting it then lets the
            // blocked call return.
            Placed = Dialog->frameGeometry();
            Above = Dialog->windowFlags() & Qt::WindowStaysOnTopHint;
            Dialog->reject();
        });
        QString Text;
        if (Window == "message box")
            MessageBox(&Main, "Placed?", mkInformation);
        else
            InputBox(nullptr, "Caption", "Prompt", Text); // no parent: still over the main window
    }
    TLog::Shutdown(FDir.filePath("log.txt"));
    const QRect Area = Main.screen()->availableGeometry();
    QVERIFY2(
        Area.contains(Placed),
        qPrintable(QString("%1,%2 %3x%4").arg(Placed.x()).arg(Placed.y()).arg(Placed.width()).arg(Placed.height())));
    // Works out where a rectangle of the box's size would lie if centred on the main window, and
    // asks for centring just when that place is wholly on the screen. Without a frame, a main
    // window at 150,90 sized 500x420 has its centre at 399,299, so a 300x100 box would start at
    // 250,250. Near the corner such a place may stick out, and then the containment check above is
    // what counts.
    if (Area.contains(QRect(QPoint(), Placed.size())
                          .translated(Main.frameGeometry().center() - QRect(QPoint(), Placed.size()).center()))) {
        // Two pixels of slack, x and y added, allow for the rounding of centres with odd and even
        // sizes.
        QVERIFY2((Placed.center() - Main.frameGeometry().center()).manhattanLength() <= 2,
                 qPrintable(QString("%1,%2").arg(Placed.center().x()).arg(Placed.center().y())));
    }
    QCOMPARE(Above, OnTopShows);
}

// The splash gives way to any other window of the program, but not to the main window it covers.
void tst_Dialogs::splashNeverCoversAnotherWindow()
{
    // With WA_DeleteOnClose set, the QPointer turns null once the closed splash is deleted, so a
    // null pointer proves that it closed.
    QPointer<TSplashScreen_Form> Splash = new TSplashScreen_Form;
    Splash->setAttribute(Qt::WA_DeleteOnClose);
    Splash->show();
    QMainWindow Main;
    Main.show();
    // Showing the main window alone must leave the splash open; the message box below is what ends
    // it.
    QVERIFY(Splash && Splash->isVisible());
    WhenModal([](QDialog *Dialog) { Dialog->accept(); });
    MessageBox(&Main, "A question", mkInformation);
    // Qt deletes a closed widget later, from the event loop, so the check has to wait.
    QTRY_VERIFY(!Splash);
}

QTEST_MAIN(tst_Dialogs)
#include "tst_Dialogs.moc"
