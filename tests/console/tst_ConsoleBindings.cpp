/*
 * Runs console scripts against four real file list views, a menu and a clipboard and compares the
 * replies, the state of the views and the files on disk. The init function builds the fixture and
 * a host whose callbacks lead back into the test object; Run then executes a script and returns
 * what the console answered. Replies and errors are collected apart, so a test can demand both an
 * exact answer and no error. Work that goes on after a reply, such as sorting or copying, is
 * awaited with retrying checks.
 */
#include "../SmallDisk.h"
#include "../browser/FileListTests.h"
#include "../folders/LogText.h"
#include "app/core/Configuration.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "browser/ui/FileListView_main.h"
#include "console/ui/ConsoleWindow_main.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

// The console's objects on real file lists, a memo and a menu, on the offscreen platform.
class TestConsoleBindings : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> Dir;
    // Both end with "/", so file names are appended directly.
    QString Folder, Target;
    // The scripts count the views from 1 and this array from 0: FileListView1 is Views[0].
    std::unique_ptr<TFileListView> Views[4];
    std::unique_ptr<QMenu> FileMenu;
    // The host gets the address of this list, so what a script copies can be inspected here.
    QStringList Clipboard;
    // What the host returns when a script asks for a language file; an empty string stands for a
    // cancelled question.
    QString LanguageAnswer;
    int Closes = 0, Terminates = 0;
    // Deleted by hand in cleanup. A test may replace it, as log does, but must leave a window or
    // null behind.
    TConsoleWindow_Form *Window = nullptr;
    QStringList Replies, Errors;

    // Empties both lists first, so the result holds the answers of this script alone. Errors stays
    // filled after the return for tests that look at it.
    QStringList Run(const QString &Script)
    {
        Replies.clear();
        Errors.clear();
        Window->RunConsoleScript(Script);
        return Replies;
    }

  private slots:
    void init()
    {
        // The settings are shared by the whole process, so each test starts again from the
        // defaults.
        ProgramSettings() = TConfiguration();
        // "_" in a folder name cannot be written to Folder(), so the fixture has none.
        Dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/consoleXXXXXX"));
        // An underscore in an argument reaches the command as a blank, so a temporary path with
        // one would make each Folder command point elsewhere. Checking here gives a clear failure.
        QVERIFY(!Dir->path().contains(QLatin1Char('_')));
        Folder = Dir->path() + QStringLiteral("/from/");
        Target = Dir->path() + QStringLiteral("/to/");
        QVERIFY(QDir().mkpath(Folder + QStringLiteral("sub")));
        QVERIFY(QDir().mkpath(Target));
        // The sizes 5, 3000 and 100 all differ, which makes the order by size definite, and it is
        // not the order by name.
        MakeFile(Folder + QStringLiteral("a.txt"), 5);
        MakeFile(Folder + QStringLiteral("b.txt"), 3000);
        MakeFile(Folder + QStringLiteral("c.log"), 100);
        for (int N = 1; N <= 4; ++N)
            Views[N - 1] = std::make_unique<TFileListView>(N);
        // Index 0 of this menu is First and index 1 is Sub, so the path 1,0 leads to Inner. The
        // menu commands in the replies depend on this layout.
        FileMenu = std::make_unique<QMenu>(QStringLiteral("File"));
        FileMenu->addAction(QStringLiteral("First"));
        QMenu *Sub = FileMenu->addMenu(QStringLiteral("Sub"));
        Sub->addAction(QStringLiteral("Inner"));
        TConsoleHost Host;
        Host.FileListView = [this](int N) { return Views[N - 1].get(); };
        Host.FileClipboard = &Clipboard;
        Host.Close = [this] { ++Closes; };
        Host.Terminate = [this] { ++Terminates; };
        Host.AskLanguageFile = [this](const QString &) { return LanguageAnswer; };
        Window = new TConsoleWindow_Form(Host, {FileMenu->menuAction()});
        // Replaces the window's own handlers, so replies and errors land in the two lists and not
        // in its log. The log test builds a window without this step to check those handlers.
        Window->Console()->OnOutput = [this](TConsoleObject *, const QString &Msg) { Replies << Msg; };
        Window->Console()->OnError = [this](TConsole *, int, const QString &Msg) { Errors << Msg; };
    }
    void cleanup()
    {
        // The window goes first, because its host refers to the views, the menu and the clipboard
        // that are taken down after it.
        delete Window;
        for (auto &View : Views)
            View.reset();
        FileMenu.reset();
        Clipboard.clear();
        Closes = Terminates = 0;
        Dir.reset();
    }

    void folderLoadsBeforeTheReply()
    {
        QCOMPARE(Run(QStringLiteral("FileListView1.Folder(") + Folder + QLatin1Char(')')),
                 QStringList{QStringLiteral("Folder := ") + Folder});
        // The four rows are sub and the three files. They are counted without waiting, so the
        // folder must be fully loaded when the reply arrives.
        QCOMPARE(Views[0]->List()->Model()->rowCount(), 4);
        // Commands are found whatever their case. A query answers with "  = " where setting a
        // value answers with " := ".
        QCOMPARE(Run(QStringLiteral("filelistview1.folder")), QStringList{QStringLiteral("Folder  = ") + Folder});
    }

    void selection_data()
    {
        QTest::addColumn<QString>("Command");
        QTest::addColumn<QString>("Reply");
        QTest::addColumn<int>("Selected");
        QTest::newRow("mask") << "SelectWithMask(*.txt)"
                              << "SelectWithMask:Done (*.txt) (2 selected)" << 2;
        QTest::newRow("masks with ;") << "SelectWithMask(*.txt;*.log)"
                                      << "SelectWithMask:Done (*.txt;*.log) (3 selected)" << 3;
        // A blank separates masks just as ";" does, and the reply shows the form with ";".
        QTest::newRow("masks with a blank") << "SelectWithMask(*.txt *.log)"
                                            << "SelectWithMask:Done (*.txt;*.log) (3 selected)" << 3;
        // The list has no selection before this command, as the row without a mask shows, and two
        // of its four rows are selected after it.
        QTest::newRow("unselect") << "UnSelectWithMask(*.txt)"
                                  << "UnSelectWithMask:Done (*.txt) (2 selected)" << 2;
        QTest::newRow("no mask") << "SelectWithMask"
                                 << "SelectWithMask:Not enought params" << 0;
        // The sub-folder counts too: one folder and three files make 4.
        QTest::newRow("all") << "SelectAll"
                             << "SelectAll:Done" << 4;
        QTest::newRow("none") << "SelectNone"
                              << "SelectNone:Done" << 0;
    }
    void selection()
    {
        QFETCH(QString, Command);
        QFETCH(QString, Reply);
        QFETCH(int, Selected);
        // Loaded in a run of its own, so that its reply is not among those compared next.
        Run(QStringLiteral("FileListView1.Folder(") + Folder + QLatin1Char(')'));
        QCOMPARE(Run(QStringLiteral("FileListView1.") + Command), QStringList{Reply});
        QCOMPARE(int(Views[0]->List()->Selection()->selectedRows().size()), Selected);
    }

    void sorting_data()
    {
        QTest::addColumn<QString>("Argument");
        // The three arguments name the same sort type by its full name, its ordinal and a
        // shortened name in capitals, so one set of expected replies serves them all.
        QTest::newRow("name") << "fsFileSize";
        QTest::newRow("ordinal") << "3";
        QTest::newRow("prefix, any case") << "FSFILES";
    }
    void sorting()
    {
        QFETCH(QString, Argument);
        Run(QStringLiteral("FileListView1.Folder(") + Folder + QLatin1Char(')'));
        QCOMPARE(Run(QStringLiteral("FileListView1.SortType(%1)\nFileListView1.SortType").arg(Argument)),
                 (QStringList{"SortType := fsFileSize", "SortType  = fsFileSize"}));
        QCOMPARE(Views[0]->List()->SortType(), fsFileSize);
        // The folder stays on top and the files follow from large to small: 3000, 100 and 5 bytes.
        // The check retries because the new order may show up after the reply.
        QTRY_COMPARE(Captions(*Views[0]->List()), (QStringList{"sub", "b.txt", "c.log", "a.txt"}));
    }

    void copyAndPaste()
    {
        // Run before anything was copied, so the clipboard of the fixture is still empty.
        QCOMPARE(Run(QStringLiteral("FileListView2.PasteFileList")), QStringList{"PasteFileList:Empty Clipboard"});
        // Each line gives one reply, so an index in the result is the index of the line: 2 is the
        // copy and 4 the paste.
        const QStringList Script{QStringLiteral("FileListView1.Folder(") + Folder + QLatin1Char(')'),
                                 QStringLiteral("FileListView1.SelectWithMask(*.txt)"),
                                 QStringLiteral("FileListView1.CopyFileList"),
                                 QStringLiteral("FileListView2.Folder(") + Target + QLatin1Char(')'),
                                 QStringLiteral("FileListView2.PasteFileList")};
        const QStringList Result = Run(Script.join(QLatin1Char('\n')));
        QCOMPARE(Result.value(2), QStringLiteral("CopyFileList:Done"));
        QCOMPARE(Result.value(4), QStringLiteral("PasteFileList:Done"));
        QCOMPARE(Clipboard.size(), 2);
        // The reply to the paste says that the copying was started, not that it is finished, so
        // the files are awaited for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(Target + QStringLiteral("a.txt")) && QFile::exists(Target + QStringLiteral("b.txt")), 10000);
        // A file can exist before its content is complete. The size of 3000 bytes shows that the
        // copy of b.txt reached its end.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(Target + QStringLiteral("b.txt")).size(), qint64(3000), 10000);
        QVERIFY(!QFile::exists(Target + QStringLiteral("c.log")));
    }

    void saveLanguage_data()
    {
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<QString>("Written");
        QTest::addColumn<QStringList>("Expected");
        QTest::newRow("extension added") << "mine"
                                         << "mine.lng" << QStringList{"SaveLanguage - Saved", "SaveLanguage - Done"};
        QTest::newRow("extension any case") << "MINE.LNG"
                                            << "MINE.LNG" << QStringList{"SaveLanguage - Saved", "SaveLanguage - Done"};
        // A cancelled question gives no "Saved" line, but the closing "Done" still comes, so
        // "Done" alone is no sign of success.
        QTest::newRow("cancelled") << ""
                                   << "" << QStringList{"SaveLanguage - Done"};
    }
    void saveLanguage()
    {
        QFETCH(QString, Answer);
        QFETCH(QString, Written);
        // The host answers with a full path inside the temporary directory; for a cancelled
        // question it returns an empty string without the directory before it.
        LanguageAnswer = Answer.isEmpty() ? QString() : Dir->path() + QLatin1Char('/') + Answer;
        QFETCH(QStringList, Expected);
        QCOMPARE(Run(QStringLiteral("SaveLanguage")), Expected);
        if (Written.isEmpty()) {
            // Both spellings are listed because the command accepts the extension in either case.
            QVERIFY(QDir(Dir->path()).entryList({QStringLiteral("*.lng"), QStringLiteral("*.LNG")}).isEmpty());
            return;
        }
        QFile File(Dir->path() + QLatin1Char('/') + Written);
        QVERIFY(File.open(QIODevice::ReadOnly));
        QVERIFY(File.readAll().contains("Trans_ConsoleForm_Caption=Console"));
    }

    void serverVersionFile()
    {
        Run(QStringLiteral("FileListView1.Folder(") + Folder + QLatin1Char(')'));
        // A folder is selected here, for which no version file is made: the command answers "Done"
        // without the line that reports success. Dropping the first reply removes the answer to
        // SelectWithMask.
        QCOMPARE(Run(QStringLiteral("FileListView1.SelectWithMask(sub)\nFileListView1.CreateServerVersionFile")).mid(1),
                 QStringList{"CreateServerVersionFile - Done"});
        QVERIFY(!QFile::exists(Folder + QStringLiteral("version.html")));
        QCOMPARE(
            Run(QStringLiteral("FileListView1.SelectWithMask(a.txt)\nFileListView1.CreateServerVersionFile")).mid(1),
            (QStringList{"CreateServerVersionFile - Successfull", "CreateServerVersionFile - Done"}));
        QFile Version(Folder + QStringLiteral("version.html"));
        QVERIFY(Version.open(QIODevice::ReadOnly));
        const QByteArray Text = Version.readAll();
        // a.txt holds five times the letter x, so the digest is computed from that text. The file
        // must contain it in lower-case hexadecimal.
        const QByteArray Digest = QCryptographicHash::hash("xxxxx", QCryptographicHash::Md5).toHex();
        QVERIFY(Text.startsWith("<Orvanel>\r\n"));
        QVERIFY(Text.contains("  <Download:MD5>" + Digest + "</Download:MD5>\r\n"));
        QVERIFY(Text.contains("  <Version:Size>5</Version:Size>\r\n"));
        QVERIFY(Text.contains("<Download:FileName>a.txt</Download:FileName>"));
        QVERIFY(Text.endsWith("</Orvanel>\r\n"));
    }

    // The version file on a full disk: no success reply, the old file stays, the log says why.
    void serverVersionFileOnFullDisk()
    {
        OV_MOUNT_SMALL_DISK(Disk, Dir->path() + QStringLiteral("/disk"));
        MakeFile(Disk.FilePath(QStringLiteral("a.bin")), 5);
        const QString Version = Disk.FilePath(QStringLiteral("version.html"));
        // An older version file of 40 bytes, so the test can tell a kept file from one that was
        // cut short or replaced.
        MakeFile(Version, 40);
        QVERIFY(Disk.Fill());
        // Taken after the disk is full, so the comparison at the end covers the old version file
        // and also any leftover of the failed write.
        const auto Before = Disk.Digests();
        TLog::Create(false);
        // Runs on each way out, also when a comparison fails and returns early, so the log does
        // not stay open for the next test.
        const auto Shutdown = qScopeGuard([this] { TLog::Shutdown(Dir->filePath(QStringLiteral("log.txt"))); });
        Run(QStringLiteral("FileListView1.Folder(") + Disk.Path() + QStringLiteral("/)"));
        QCOMPARE(
            Run(QStringLiteral("FileListView1.SelectWithMask(a.bin)\nFileListView1.CreateServerVersionFile")).mid(1),
            QStringList{"CreateServerVersionFile - Done"});
        // The replies lack the success line, and the disk must hold exactly the same content as
        // before the attempt.
        QCOMPARE(Disk.Digests(), Before);
        QVERIFY2(LogText().contains(Version + ": " + qt_error_string(ENOSPC)), qPrintable(LogText()));
        Run(QStringLiteral("FileListView1.Folder(") + Folder + QLatin1Char(')')); // lets the disk go
    }

    void replies_data()
    {
        QTest::addColumn<QString>("Script");
        QTest::addColumn<QStringList>("Expected");
        const QStringList None;
        // The blank before 230 spoils that number, and blue comes out as 255. Without blanks, as
        // in the next row, it is 230.
        QTest::newRow("blanks in a colour")
            << "Console.Color(255, 255, 230)" << QStringList{"Color := R:255 G:255 B:255"};
        QTest::newRow("RGB colour") << "Console.Color(255,255,230)" << QStringList{"Color := R:255 G:255 B:230"};
        QTest::newRow("charset name") << "Console.Font.Charset(RUSSIAN_CHARSET)"
                                      << QStringList{"Charset := RUSSIAN_CHARSET"};
        // The number is accepted in place of the name, and both the setting and the query answer
        // with the name.
        QTest::newRow("charset number") << "Console.Font.Charset(204)\nConsole.Font.Charset"
                                        << QStringList{"Charset := RUSSIAN_CHARSET", "Charset  = RUSSIAN_CHARSET"};
        QTest::newRow("charset names are case-sensitive, unknown keeps it")
            << "Console.Font.Charset(russian_charset)" << QStringList{"Charset := DEFAULT_CHARSET"};
        // A number without a name is kept: setting it answers with an empty name, while the query
        // gives the number itself.
        QTest::newRow("charset not in the table")
            << "Console.Font.Charset(5)\nConsole.Font.Charset" << QStringList{"Charset := ", "Charset  = 5"};
        QTest::newRow("styles") << "Console.Font.Style(fsBold,fsItalic)" << QStringList{"Style := [fsBold,fsItalic]"};
        // The fsNone in the middle wins over the styles on both sides of it, so fsItalic after it
        // has no effect either.
        QTest::newRow("fsNone clears") << "Console.Font.Style(fsBold,fsNone,fsItalic)" << QStringList{"Style := []"};
        // With two arguments the command gives no reply at all, so the expected list is empty.
        QTest::newRow("size one argument only") << "Console.Font.Size(10,12)" << None;
        QTest::newRow("font name blanks") << "Console.Font.Name(Courier New)" << QStringList{"Name := Courier New"};
        // True is written as -1 in the reply, whatever number was passed to switch it on.
        QTest::newRow("Visible(1)") << "Console.Visible(1)" << QStringList{"Visible := -1"};
        // Text that is no number leaves the width at 300, and the reply repeats the value that
        // still applies.
        QTest::newRow("width not a number")
            << "Console.Width(300)\nConsole.Width(abc)" << QStringList{"Width := 300", "Width := 300"};
        // The underscore arrives as a blank, which is how a script can write a blank in an
        // argument. After Clear the query answers with an empty text.
        QTest::newRow("memo text") << "Console.Text(a_b)\nConsole.Clear\nConsole.Text"
                                   << QStringList{"Text := a b", "Memo cleared", "Text  = "};
        QTest::newRow("border style") << "Console.BorderStyle(1)" << QStringList{"-- NOT IMPLEMENTATED YET --"};
        // The number in the reply is not the index that was passed. It is -1 for the menu itself,
        // 1 after one step into it and 2 after two.
        QTest::newRow("menu query") << "FileMenu.Caption\nFileMenu.Caption(0)\nFileMenu.Caption(1,0)"
                                    << QStringList{"Caption(-1)  = File", "Caption(1)  = First", "Caption(2)  = Inner"};
        // The leading number chooses the entry and the rest is its new text, so First at index 0
        // becomes "New name".
        QTest::newRow("menu rename") << "FileMenu.Caption(0,New_name)" << QStringList{"Caption(1) := New name"};
        // The menu has no entry 99, so the argument is not used as a step but becomes the new
        // caption of the menu itself, with 0 steps in the reply.
        QTest::newRow("out-of-range index renames the menu")
            << "FileMenu.Caption(99)" << QStringList{"Caption(0) := 99"};
        QTest::newRow("negative index stops the walk") << "FileMenu.Caption(-1)" << QStringList{"Caption(0) := -1"};
        QTest::newRow("file list colour hides the list's")
            << "FileListView1.Color(clBlack)" << QStringList{"Color := R:0 G:0 B:0"};
        // The window number is checked against the four views. A wrong one gives its own message,
        // and the closing "done" follows all the same.
        QTest::newRow("compare with an unknown window")
            << "FileListView2.CompareWith(7)"
            << QStringList{"CompareWith - unkown window number", "CompareWith - done"};
        QTest::newRow("window number not a number")
            << "FileListView2.SwapFolderWith(x)" << QStringList{"SwapFolderWith - enter a number between 1 and 4"};
        QTest::newRow("window number missing")
            << "FileListView2.SameFolderAs" << QStringList{"SameFolderAs - not enough params"};
        // A wrong argument is answered at once, without waiting. The row below passes a number and
        // gets the normal reply.
        QTest::newRow("wait not a number")
            << "Application.Wait(abc)" << QStringList{"Wait - you have to enter a integer value"};
        QTest::newRow("wait") << "Application.Wait(5)" << QStringList{"Wait - Done"};
        QTest::newRow("create file without name")
            << "FileListView1.CreateFile" << QStringList{"CreateFile:Not enought params"};
        QTest::newRow("folder type") << "FileListView1.FolderType\nFileListView1.ZipHandler"
                                     << QStringList{"FolderType = ftFolder", "ZIPHandler = nil"};
    }
    void replies()
    {
        QFETCH(QString, Script);
        QFETCH(QStringList, Expected);
        QCOMPARE(Run(Script), Expected);
        // Wrong arguments are answered as replies. The error channel has to stay empty for all
        // these rows.
        QVERIFY(Errors.isEmpty());
    }

    void menuPress()
    {
        // Watches the first entry itself, so the test sees that the action was triggered and not
        // just that the reply says so.
        QSignalSpy Triggered(FileMenu->actions().at(0), &QAction::triggered);
        QCOMPARE(Run(QStringLiteral("FileMenu.Press(0)")), QStringList{"Menu(1)  = Clicked"});
        QCOMPARE(Triggered.size(), 1);
    }

    void createFolderAndFile()
    {
        Run(QStringLiteral("FileListView1.Folder(") + Folder + QLatin1Char(')'));
        // Three spellings with three results. The underscore of New_Folder ends up as ";" in a
        // folder name, but that of my_file.txt as a blank in a file name. "%5F" is the code of an
        // underscore and is decoded late enough to stay one, which gives New_One.
        QCOMPARE(Run(QStringLiteral("FileListView1.CreateFolder(New_Folder)\nFileListView1.CreateFolder(New%5FOne)\n"
                                    "FileListView1.CreateFile(my_file.txt)")),
                 (QStringList{"CreateFolder:Done", "CreateFolder:Done", "CreateFile:Done"}));
        QVERIFY(QFileInfo(Folder + QStringLiteral("New;Folder")).isDir());
        QVERIFY(QFileInfo(Folder + QStringLiteral("New_One")).isDir());
        QVERIFY(QFileInfo(Folder + QStringLiteral("my file.txt")).isFile());
    }

    // A script creates entries of the shown folder only; a name that climbs out of it, or into
    // a sub-folder, is refused with an error reply and a log entry.
    void createRefusesAnythingButAPlainName_data()
    {
        // The third column is the end of the path as the log must show it, joined but not
        // shortened, so "from/../escaped" keeps its dots.
        QTest::addColumn<QString>("Command");
        QTest::addColumn<QString>("Reply");
        QTest::addColumn<QString>("Logged");
        QTest::newRow("folder above") << "CreateFolder(../escaped)"
                                      << "CreateFolder:Folder NOT created"
                                      << "from/../escaped";
        QTest::newRow("folder dot-dot") << "CreateFolder(..)"
                                        << "CreateFolder:Folder NOT created"
                                        << "from/..";
        QTest::newRow("folder path") << "CreateFolder(sub/deeper)"
                                     << "CreateFolder:Folder NOT created"
                                     << "from/sub/deeper";
        QTest::newRow("file above") << "CreateFile(../escaped.txt)"
                                    << "CreateFile:File NOT created"
                                    << "from/../escaped.txt";
        QTest::newRow("file dot") << "CreateFile(.)"
                                  << "CreateFile:File NOT created"
                                  << "from/.";
        // The command adds ".zip" itself and answers under the name CreateFile, so the reply and
        // the log both show the name with the extension.
        QTest::newRow("archive above") << "CreateAndOpenZip(../escaped)"
                                       << "CreateFile:File NOT created (../escaped.zip)"
                                       << "from/../escaped.zip";
    }
    void createRefusesAnythingButAPlainName()
    {
        QFETCH(QString, Command);
        QFETCH(QString, Reply);
        QFETCH(QString, Logged);
        // Date separators such as "/" and "." would change an archive's name; C's have none.
        const QLocale Before;
        QLocale::setDefault(QLocale::c());
        TLog::Create(false);
        // Set up before the first check, so the log is closed and the locale restored even when a
        // comparison returns early.
        const auto Restore = qScopeGuard([&] {
            TLog::Shutdown(Dir->filePath("to/Log.txt"));
            QLocale::setDefault(Before);
        });
        Run(QStringLiteral("FileListView1.Folder(") + Folder + QLatin1Char(')'));
        QCOMPARE(Run(QStringLiteral("FileListView1.") + Command), QStringList{Reply});
        // The folder above still holds just the two fixture folders, so nothing was created
        // outside the shown one.
        QCOMPARE(QDir(Dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"from", "to"}));
        QCOMPARE(QDir(Folder + "sub").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // The archive command would also open what it makes. The list staying in its folder shows
        // that the refusal stops that step too.
        QCOMPARE(Views[0]->List()->CurrentFolder(), Folder);
        QVERIFY2(LogText().contains(" " + Dir->path() + "/" + Logged), qPrintable(LogText()));
        // The refusal has to be the last entry in the log and of the error kind, not a note among
        // others.
        const TLogRows *Rows = TLog::Instance()->Rows();
        QCOMPARE(Rows->EntryKind(Rows->rowCount() - 1), int(lkError));
    }

    // Terminate ends the program without the question the user's close may ask; Close is the
    // user's close.
    void terminateClosesNormally()
    {
        Run(QStringLiteral("Application.Terminate"));
        QCOMPARE(Terminates, 1);
        // The two callbacks are counted apart, so a Terminate that took the way of Close would
        // show up here.
        QCOMPARE(Closes, 0);
        Run(QStringLiteral("Application.Close"));
        QCOMPARE(Closes, 1);
    }

    void themes()
    {
        // Runs a theme as a console script would, so a command in it that fails would appear in
        // Errors.
        Window->RunTheme(QStringLiteral("Black"));
        QVERIFY(Errors.isEmpty());
        for (const auto &View : Views) {
            QCOMPARE(View->BackgroundColor(), QColor(Qt::black));
            QCOMPARE(View->DefaultFileColor(), QColor(Qt::white));
            // Updates must be on again when the theme has run; a view left with them off would no
            // longer repaint.
            QVERIFY(View->updatesEnabled());
        }
        QCOMPARE(Window->Memo()->palette().color(QPalette::Base), QColor(Qt::black));
        Window->RunTheme(QStringLiteral("Default"));
        for (const auto &View : Views) {
            QCOMPARE(View->BackgroundColor(), QColor(Qt::white));
            QCOMPARE(View->DefaultFileColor(), QColor(Qt::black));
        }
        // The memo has a pale yellow background of its own in the default theme, unlike the white
        // of the file lists.
        QCOMPARE(Window->Memo()->palette().color(QPalette::Base), QColor(255, 255, 230));
        // Classic's Fixedsys, where it is missing, is a monospace font in which the column
        // headers fit as they do in the default theme's font.
        const QFontMetrics Default(Views[0]->CurrentView()->font());
        Window->RunTheme(QStringLiteral("Classic"));
        // A QFont reports the family that was asked for even when it is not installed, so this
        // holds on any machine. What is really drawn is read through QFontInfo below.
        QCOMPARE(Views[0]->CurrentView()->font().family(), QStringLiteral("Fixedsys"));
        if (QFontDatabase::hasFamily(QStringLiteral("Fixedsys")))
            return;
        QVERIFY(QFontInfo(Views[0]->CurrentView()->font()).fixedPitch());
        const QString Header = Tr(TStr::FileListView_Column_SubFolders);
        const int Classic = QFontMetrics(Views[0]->CurrentView()->font()).horizontalAdvance(Header);
        // A monospace font tends to be wider, so the substitute has to be small enough that the
        // header needs at most two pixels more than before.
        QVERIFY2(Classic <= Default.horizontalAdvance(Header) + 2,
                 qPrintable(QString("%1 against %2").arg(Classic).arg(Default.horizontalAdvance(Header))));
    }

    // The window's own handlers: a hidden window logs errors only; long replies wrap.
    void log()
    {
        // The window from init has the test's handlers, so it is replaced by one with an empty
        // host and no menus, which keeps its own.
        delete Window;
        TConsoleHost Host;
        Window = new TConsoleWindow_Form(Host, {});
        // The window is still hidden, so the good reply to Version leaves no row and the unknown
        // command leaves one. A command without an object name is looked up in Application, as the
        // message shows.
        Window->RunConsoleScript(QStringLiteral("Version\nBogus"));
        QCOMPARE(Window->LogView()->topLevelItemCount(), 1);
        QCOMPARE(Window->LogView()->topLevelItem(0)->text(1).trimmed(),
                 QStringLiteral("Unknown command Application.Bogus"));
        Window->show();
        Window->Memo()->setPlainText(QStringLiteral("Version\n\nBogus\n")); // blank lines are not echoed
        Window->Execute();
        QVERIFY(Window->Memo()->toPlainText().isEmpty());
        QStringList Logged;
        // Starts at 1 because row 0 is the error from the hidden run above.
        for (int I = 1; I < Window->LogView()->topLevelItemCount(); ++I)
            Logged << Window->LogView()->topLevelItem(I)->text(1).trimmed();
        // The whole script is echoed first and the replies follow, so the two lines with ">" stand
        // together.
        QCOMPARE(Logged, (QStringList{"> Version", "> Bogus", "Version 1.0", "Unknown command Application.Bogus"}));
        QCOMPARE(Window->LogView()->topLevelItem(4)->foreground(1).color(), QColor(Qt::red));
        // A local time of day, without the zone's name.
        const QString Zone = QTimeZone::systemTimeZone().abbreviation(QDateTime::currentDateTime());
        QVERIFY(!Window->LogView()->topLevelItem(1)->text(0).isEmpty());
        QVERIFY2(!Window->LogView()->topLevelItem(1)->text(0).contains(Zone), qPrintable(Zone));
        const int Before = Window->LogView()->topLevelItemCount();
        // 200 characters, too long for one row. The text is split over several, of which only the
        // first shows the time.
        Window->AddLog(QStringLiteral("word ").repeated(40), 2);
        const int Rows = Window->LogView()->topLevelItemCount();
        // More than one new row is the proof that the text was wrapped.
        QVERIFY(Rows > Before + 1);
        QVERIFY(!Window->LogView()->topLevelItem(Before)->text(0).isEmpty());
        QVERIFY(Window->LogView()->topLevelItem(Rows - 1)->text(0).isEmpty()); // a continuation row
        // Forty more lines go past the log's limit. The oldest rows have to make room, so the
        // count stays at 31 or less and the newest line is the last one.
        for (int I = 0; I < 40; ++I)
            Window->AddLog(QStringLiteral("line %1").arg(I), 2);
        QVERIFY(Window->LogView()->topLevelItemCount() <= 31);
        QCOMPARE(Window->LogView()->topLevelItem(Window->LogView()->topLevelItemCount() - 1)->text(1).trimmed(),
                 QStringLiteral("line 39"));
        // Taken when the log is already trimmed, so an unchanged count means that no row was
        // added.
        const int Kept = Window->LogView()->topLevelItemCount();
        Window->Execute(); // an empty memo runs and logs nothing
        QCOMPARE(Window->LogView()->topLevelItemCount(), Kept);
    }

    // The archive's name holds the local date and time, never the zone's name.
    void createAndOpenZipNamesWithoutZone()
    {
        Run(QStringLiteral("FileListView1.Folder(") + Folder + QLatin1Char(')'));
        // "%20" becomes a blank and "%NOW:TIME%" the present time, so the name starts with "backup
        // " and has to be looked up on disk instead of being predicted.
        QCOMPARE(Run(QStringLiteral("FileListView1.CreateAndOpenZIP(backup%20%NOW:TIME%)")).value(0),
                 QStringLiteral("CreateFile:Done"));
        const QStringList Made = QDir(Folder).entryList({QStringLiteral("backup*.zip")}, QDir::Files);
        QCOMPARE(Made.size(), 1);
        const QString Zone = QTimeZone::systemTimeZone().abbreviation(QDateTime::currentDateTime());
        QVERIFY2(!Made.first().contains(Zone), qPrintable(Made.first()));
        // Accepts names such as "backup 14-05-09.zip", or one with AM or PM before the extension,
        // depending on the locale. The parts of the time are joined by "-".
        QVERIFY2(
            QRegularExpression(QStringLiteral("^backup \\d+-\\d+-\\d+( [AP]M)?\\.zip$")).match(Made.first()).hasMatch(),
            qPrintable(Made.first()));
    }

    void addMenuFromSortedHelp()
    {
        QMenu *Menu = Window->AddMenu();
        QMenu *Lists = nullptr;
        // The menu has a sub-menu for each object, found here by its caption.
        for (QAction *Item : Menu->actions())
            if (Item->text() == QLatin1String("FileListView1"))
                Lists = Item->menu();
        QVERIFY(Lists);
        QStringList Captions;
        for (QAction *Item : Lists->actions())
            Captions << Item->text();
        // Commands of a nested object, such as the font, are listed in the same sub-menu with
        // their path and a hint for the argument.
        QVERIFY(Captions.contains(QStringLiteral("Folder(<FolderName>)")));
        QVERIFY(Captions.contains(QStringLiteral("Font.Size(<y>)")));
        QStringList Sorted = Captions;
        Sorted.sort();
        QCOMPARE(Captions, Sorted);
        // Choosing an entry writes the command into the memo with the object's name before it and
        // does not run it, so the user can still edit it.
        for (QAction *Item : Lists->actions())
            if (Item->text() == QLatin1String("SelectAll"))
                Item->trigger();
        QCOMPARE(Window->Memo()->toPlainText(), QStringLiteral("FileListView1.SelectAll"));
    }
};

QTEST_MAIN(TestConsoleBindings)
#include "tst_ConsoleBindings.moc"
