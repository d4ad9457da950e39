/*
 * Turns console script commands into actions on a file list view and on the application itself.
 * Each component looks a command name up in its own table and runs the matching method, and names
 * the table lacks go on to the base class. The method takes the raw argument text apart, calls the
 * view, its list or something the host supplies, and usually writes a result line that a script
 * can read. Commands that wait for a folder to load may lose the view meanwhile, so after such a
 * wait the view may be used only if the wait succeeded. The file clipboard, the other list views
 * and the main window are reached through the host structure, whose members are tested before use
 * because they may be unset.
 */
#include "FileListBindings.h"

#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "browser/ui/FileListView_main.h"
#include "console/core/ConsoleValues.h"
#include "core/FileNameCodec.h"
#include "core/LocaleText.h"
#include "core/SafeSave.h"
#include "folders/core/ExecuteThread.h"
#include "platform/ProgramFolders.h"
#include "platform/Version.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLocale>
#include <QThread>

namespace {

// SortType hands these names to EnumProperty and casts the number it gets back to TFileSortType
// without a check, so this list and that enum have to be changed together.
const QString SortTypeList = QStringLiteral("(fsFileName, fsSubFolderCount, fsSubFileCount, fsFileSize, fsFileDate, "
                                            "fsFileTypeName, fsFileAttr, fsFileCreated, fsFileAccessed)");

// Where the version file points downloads to: the maker's web server.
const QString DownloadFolderUrl = QStringLiteral("http://www.orvanel.example/downloads/");

// The separator characters of a date or time format ("dd.MM.yyyy" gives ".").
QString Separators(const QString &Format)
{
    QString Result;
    // Quotes are left out because they only mark literal text in a Qt format. Each separator is
    // kept once, in order of first appearance, so "dd.MM.yyyyHH:mm:ss" gives ".:".
    for (const QChar C : Format)
        if (!C.isLetterOrNumber() && !C.isSpace() && C != QLatin1Char('\'') && !Result.contains(C))
            Result += C;
    return Result;
}

// The version file of a download, in the format the update check reads.
QByteArray VersionFileText(const QString &FileName, qint64 Size, const QString &Digest)
{
    // The date written is the day the command runs, not the date of the package.
    const QDate Today = QDate::currentDate();
    // Both values go into one arg call, which fills all markers in a single pass. With two chained
    // calls a file name containing "%2" would itself be taken for a marker.
    const auto Tag = [](const char *Name, const QString &Value) {
        return QStringLiteral("  <%1>%2</%1>\r\n").arg(QLatin1String(Name), Value);
    };
    QString Text = QStringLiteral("<Orvanel>\r\n");
    Text += Tag("Version:Major", QString::number(OvVersionMajor));
    Text += Tag("Version:Minor", QString::number(OvVersionMinor));
    Text += Tag("Version:Public", QString::number(OvVersionRelease));
    Text += Tag("Version:Compile", QString::number(OvVersionBuild));
    Text += Tag("Version:Year", QString::number(Today.year()));
    Text += Tag("Version:Month", QString::number(Today.month()));
    Text += Tag("Version:Day", QString::number(Today.day()));
    Text += Tag("Version:Comment", QStringLiteral("[no comment available]"));
    Text += Tag("Version:Size", QString::number(Size));
    Text += Tag("Download:MD5", Digest);
    Text += Tag("Download:URL", DownloadFolderUrl + FileName);
    Text += Tag("Download:FileName", FileName);
    Text += QStringLiteral("</Orvanel>\r\n");
    return Text.toUtf8();
}

// The MD5 digest of a file read in pieces, so a large package never sits in memory whole;
// empty when the file cannot be read.
QString FileDigest(const QString &Path, qint64 &Size)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash Hash(QCryptographicHash::Md5);
    // Size counts the bytes that were hashed. After a read error it holds only a part of the file,
    // so callers may use it only when the digest is not empty.
    Size = 0;
    // The block can stay uninitialized because only the bytes just read are hashed. A file of
    // 150000 bytes is normally taken as 65536, 65536 and 18928 bytes.
    QByteArray Block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 Read = File.read(Block.data(), Block.size());
        // A negative count is a read error and zero is the end of the file. Giving up here keeps
        // the digest of a half-read file from passing as that of the whole.
        if (Read < 0)
            return QString();
        if (Read == 0)
            break;
        Hash.addData(QByteArrayView(Block.constData(), Read));
        Size += Read;
    }
    // An empty file also ends here, with the digest of no data and a Size of 0, so an empty string
    // means failure and nothing else.
    return QString::fromLatin1(Hash.result().toHex());
}

// A script names a new entry of the shown folder only: "..", a "/" or a NUL would reach (or
// truncate to) a place the user never looked at. A refusal logs the failure text Error.
bool RefusedName(const QString &Folder, const QString &Name, TStr Error)
{
    // True means refused, so callers put this test before the call that creates something. Folder
    // plays no part in the decision and only completes the path in the message.
    if (IsPlainName(Name))
        return false;
    Log(ReplacePlaceholders(Tr(Error), {QStringLiteral("%FILENAME%")}, {VisibleName(Folder + Name)}), lkError, 1000);
    return true;
}

} // namespace

TFileListViewComponent::TFileListViewComponent(TConsole *Console, TFileListView *View, const TConsoleHost &Host)
    : TListViewComponent(Console, View)
    , FView(View)
    , FHost(Host)
{
}

// Handlers use FView without testing it because this method has done so. Anything that calls a
// handler by another way has to make the same check first.
bool TFileListViewComponent::Dispatch(const QString &Name, QString &Args)
{
    using C = TFileListViewComponent;
    // The table is searched before the base class gets the name, so "Color" here replaces the list
    // control's command of that name and sets the view's own background colour. Names in the table
    // must match the help in ListCommands, which is a separate list.
    static const TCommand<C> Commands[] = {
        {"SortList", &C::SortList},
        {"ReadTotalFolderSize", &C::ReadTotalFolderSize},
        {"LoadCurrentFolder", &C::LoadCurrentFolder},
        {"ChangeToParentFolder", &C::ChangeToParentFolder},
        {"CopyFileList", &C::CopyFileList},
        {"PasteFileList", &C::PasteFileList},
        {"DeleteFiles", &C::DeleteFiles},
        {"DeleteFilesForce", &C::DeleteFilesForce},
        {"EjectDrive", &C::EjectDrive},
        {"CreateFile", &C::CreateFile},
        {"CreateAndOpenZip", &C::CreateAndOpenZip},
        {"CreateFolder", &C::CreateFolder},
        {"ClearView", &C::ClearView},
        {"ApplyTranslatedCaptions", &C::ApplyTranslatedCaptions},
        {"Folder", &C::Folder},
        {"DisplayMask", &C::DisplayMask},
        {"SortType", &C::SortType},
        {"CalcSubFolderSize", &C::CalcSubFolderSize},
        {"EnableColoring", &C::EnableColoring},
        {"SystemFileColor", &C::SystemFileColor},
        {"FolderFileColor", &C::FolderFileColor},
        {"HiddenFileColor", &C::HiddenFileColor},
        {"DefaultFileColor", &C::DefaultFileColor},
        {"SortColumnColor", &C::SortColumnColor},
        {"WatchFolder", &C::WatchFolder},
        {"ShowHiddenFiles", &C::ShowHiddenFiles},
        {"SelectAll", &C::SelectAll},
        {"SelectNone", &C::SelectNone},
        {"InvertSelection", &C::InvertSelection},
        {"SelectWithMask", &C::SelectWithMask},
        {"UnSelectWithMask", &C::UnSelectWithMask},
        {"Color", &C::Color},
        {"ZipHandler", &C::ZipHandler},
        {"RarHandler", &C::RarHandler},
        {"FolderType", &C::FolderType},
        {"CompareWith", &C::CompareWith},
        {"SwapFolderWith", &C::SwapFolderWith},
        {"SameFolderAs", &C::SameFolderAs},
        {"CreateServerVersionFile", &C::CreateServerVersionFile},
    };
    // With the view gone, any name counts as handled, even an unknown one, so a script that is
    // still running goes on quietly.
    if (!FView)
        return true;
    return RunCommand(this, Commands, Name, Args) || TListViewComponent::Dispatch(Name, Args);
}

void TFileListViewComponent::ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const
{
    // The base class adds its lines first, so the general commands come before those of the file
    // list.
    TListViewComponent::ListCommands(Lines, Prefix, Suffix);
    AddHelp(Lines, Prefix, Suffix,
            {"SortList",
             "ReadTotalFolderSize",
             "LoadCurrentFolder",
             "ChangeToParentFolder",
             "CopyFileList",
             "PasteFileList",
             "DeleteFiles",
             "DeleteFilesForce",
             "EjectDrive",
             "CreateFile(<FileName>)",
             "CreateAndOpenZip(<FileName>)",
             "CreateFolder(<FolderName>)",
             "ClearView",
             "ApplyTranslatedCaptions",
             "Folder(<FolderName>)",
             "DisplayMask(<Mask>)",
             "SortType(<sorttype: TSortType>)",
             "CalcSubFolderSize(<b>)",
             "EnableColoring(<b>)",
             "SystemFileColor(<c>)",
             "FolderFileColor(<c>)",
             "HiddenFileColor(<c>)",
             "DefaultFileColor(<c>)",
             "SortColumnColor(<c>)",
             "WatchFolder(<b>)",
             "ShowHiddenFiles(<b>)",
             "SelectAll",
             "SelectNone",
             "InvertSelection",
             "SelectWithMask(<Mask>)",
             "UnSelectWithMask(<Mask>)",
             "Color(<c>)",
             "ZipHandler",
             "RarHandler",
             "FolderType",
             "CompareWith(<Window>)",
             "SwapFolderWith(<Window>)",
             "SameFolderAs(<Window>)"});
}

// This and the next three overrides replace the base class's hooks, so that grid lines and view
// style are read from and set on the file list view itself.
bool TFileListViewComponent::GridLines() const
{
    return FView->GridLines();
}

void TFileListViewComponent::SetGridLines(bool Show)
{
    FView->SetGridLines(Show);
}

int TFileListViewComponent::ViewStyle() const
{
    return FView->ViewStyle();
}

void TFileListViewComponent::SetViewStyle(int Style)
{
    // The number is cast without a range check, so the caller has to pass a value that TViewStyle
    // knows.
    FView->SetViewStyle(TViewStyle(Style));
}

// Holds the script until the list has stopped loading. True means that the wait ran to its end and
// the view still exists; on false the caller must return without touching FView, and in this code
// it then prints no result.
bool TFileListViewComponent::WaitLoaded()
{
    // The condition works on its own guarded copy and not on the component, so it stays valid
    // whatever is closed during the wait. A view that has gone ends the wait at once, and the last
    // test then turns the result into false.
    const QPointer<TFileListView> View = FView;
    return Console()->Wait([View] { return !View || !View->List()->Loading(); }, 10) && View;
}

// Joins the arguments into one text and puts Underscore in place of each "_", which lets a script
// write characters that the argument syntax makes awkward. Line feeds are dropped.
QString TFileListViewComponent::TextForm(const QString &Args, const QString &Underscore, bool EscapedUnderscore) const
{
    QString Text = ArgumentsText(SplitArguments(Args));
    Text.replace(QLatin1Char('_'), Underscore).remove(QLatin1Char('\n'));
    // "%5F" is decoded after the underscores have been replaced, otherwise the decoded ones would
    // be replaced too. With ";" for Underscore, "my_file%5F1" becomes "my;file_1".
    if (EscapedUnderscore)
        Text.replace(QLatin1String("%5F"), QLatin1String("_"));
    return Text;
}

QList<int> TFileListViewComponent::SelectedRows() const
{
    QList<int> Rows;
    for (const QModelIndex &Index : FView->List()->Selection()->selectedRows())
        Rows << Index.row();
    // The selection model promises no row order. Sorting makes first() the topmost selected row,
    // which PasteFileList and CreateServerVersionFile rely on.
    std::sort(Rows.begin(), Rows.end());
    return Rows;
}

void TFileListViewComponent::SortList(QString &)
{
    FView->List()->SortList();
    Output(QStringLiteral("SortList:Done"));
}

void TFileListViewComponent::ReadTotalFolderSize(QString &)
{
    // Unlike the commands that load a folder, this one does not wait for the list, so "Done" says
    // only that the call has returned.
    FView->List()->ReadTotalFolderSize();
    Output(QStringLiteral("ReadTotalFolderSize:Done"));
}

void TFileListViewComponent::LoadCurrentFolder(QString &)
{
    FView->List()->LoadCurrentFolder();
    // The result line appears only after the load has ended, so a script that reads it can count
    // on the new contents. If the view went away, nothing is printed.
    if (WaitLoaded())
        Output(QStringLiteral("LoadCurrentFolder:Done"));
}

void TFileListViewComponent::ChangeToParentFolder(QString &)
{
    FView->List()->ChangeToParentFolder();
    if (WaitLoaded())
        Output(QStringLiteral("ChangeToParentFolder:Done"));
}

void TFileListViewComponent::CopyFileList(QString &)
{
    // The clipboard is a list held by the host, not the system clipboard. A copy replaces what it
    // held, and PasteFileList of any component with the same host list reads it.
    if (FHost.FileClipboard)
        *FHost.FileClipboard = FView->List()->CopyFileList();
    Output(QStringLiteral("CopyFileList:Done"));
}

void TFileListViewComponent::PasteFileList(QString &)
{
    // The pointer is tested before the list it points to, so a host without a clipboard is
    // answered like an empty one.
    if (!FHost.FileClipboard || FHost.FileClipboard->isEmpty())
        return Output(QStringLiteral("PasteFileList:Empty Clipboard"));
    const QList<int> Rows = SelectedRows();
    // The topmost selected row is passed as the place to paste to, and -1 stands for no selection.
    FView->List()->PasteFileList(Rows.isEmpty() ? -1 : Rows.first(), *FHost.FileClipboard);
    Output(QStringLiteral("PasteFileList:Done"));
}

void TFileListViewComponent::DeleteFiles(QString &)
{
    // The files come straight from the list, the same way CopyFileList gets them, so the host's
    // clipboard keeps its contents. DeleteFilesForce differs only in the flag passed last.
    FView->List()->DeleteFileList(FView->List()->CopyFileList(), false);
    Output(QStringLiteral("DeleteFiles:Done"));
}

void TFileListViewComponent::DeleteFilesForce(QString &)
{
    FView->List()->DeleteFileList(FView->List()->CopyFileList(), true);
    Output(QStringLiteral("DeleteFilesForce:Done"));
}

void TFileListViewComponent::EjectDrive(QString &)
{
    FView->List()->EjectDrive(FView->List()->CurrentFolder());
    Output(QStringLiteral("EjectDrive:Done"));
}

void TFileListViewComponent::CreateFile(QString &Args)
{
    if (SplitArguments(Args).isEmpty())
        return Output(QStringLiteral("CreateFile:Not enought params"));
    // Underscores stand for spaces here, so "new_file.txt" creates "new file.txt". Trimming comes
    // afterwards because an underscore at either end has become a space by then.
    const QString Name = TextForm(Args, QStringLiteral(" "), false).trimmed();
    const QString Folder = FView->List()->CurrentFolder();
    // The name check runs first and stops the expression, so a refused name never reaches
    // CreateFile. Folder and name are joined as they are, which needs a folder that ends with its
    // separator.
    const bool Created = !RefusedName(Folder, Name, TStr::FileListView_CreateFile_File_Error) &&
                         FView->List()->CreateFile(Folder + Name);
    Output(Created ? QStringLiteral("CreateFile:Done") : QStringLiteral("CreateFile:File NOT created"));
}

void TFileListViewComponent::CreateAndOpenZip(QString &Args)
{
    if (SplitArguments(Args).isEmpty())
        return Output(QStringLiteral("CreateFile:Not enought params"));
    const QLocale Locale;
    const QDateTime Now = QDateTime::currentDateTime();
    QString Name = TextForm(Args, QStringLiteral(" "), false).trimmed();
    Name.replace(QLatin1String("%NOW:DATE%"), Locale.toString(Now.date(), QLocale::ShortFormat));
    Name.replace(QLatin1String("%NOW:TIME%"), LongTimeText(Now.time())); // no time zone in a file name
    // Separators of the local date and time are replaced because some, such as the "/" in
    // "12/31/24", cannot stand in a file name. The whole name is affected, not just the inserted
    // date: where dates look like 31.12.24, "v1.2_%NOW:DATE%" becomes "v1-2 31-12-24".
    for (const QChar Separator :
         Separators(Locale.dateFormat(QLocale::ShortFormat) + Locale.timeFormat(QLocale::LongFormat)))
        Name.replace(Separator, QLatin1Char('-'));
    // The extension is added after the replacement, or its dot could turn into a "-" as well.
    Name += QStringLiteral(".zip");
    const QString NotCreated = QStringLiteral("CreateFile:File NOT created (") + VisibleName(Name) + QLatin1Char(')');
    // The check comes after the placeholders are filled in and the extension is added, so it
    // judges the name that will really be used.
    if (RefusedName(FView->List()->CurrentFolder(), Name, TStr::FileListView_CreateFile_File_Error))
        return Output(NotCreated); // nothing of the user's to open
    const QString Path = FView->List()->CurrentFolder() + Name;
    Output(FView->List()->CreateFile(Path) ? QStringLiteral("CreateFile:Done") : NotCreated);
    // The path is opened even when CreateFile reported a failure, so an archive that is already
    // there can still be shown.
    FView->List()->SetCurrentFolder(Path);
    // The result can be ignored because nothing after the wait uses the view.
    WaitLoaded();
}

void TFileListViewComponent::CreateFolder(QString &Args)
{
    if (SplitArguments(Args).isEmpty())
        return Output(QStringLiteral("CreateFolder:Not enought params"));
    // Here "_" becomes ";" and "%5F" gives a real underscore, so "one_two%5Fthree" becomes
    // "one;two_three". The text is not trimmed, unlike in CreateFile.
    const QString Name = TextForm(Args, QStringLiteral(";"), true);
    const QString Folder = FView->List()->CurrentFolder();
    const bool Created = !RefusedName(Folder, Name, TStr::FileListView_CreateFile_Folder_Error) &&
                         FView->List()->CreateFolder(Folder + Name);
    Output(Created ? QStringLiteral("CreateFolder:Done") : QStringLiteral("CreateFolder:Folder NOT created"));
}

void TFileListViewComponent::ClearView(QString &)
{
    FView->List()->ClearView();
    Output(QStringLiteral("ClearView:Done"));
}

void TFileListViewComponent::ApplyTranslatedCaptions(QString &)
{
    FView->ApplyTranslation();
    Output(QStringLiteral("ApplyTranslatedCaptions:Done"));
}

void TFileListViewComponent::Folder(QString &Args)
{
    if (SplitArguments(Args).isEmpty())
        return Reply(QStringLiteral("Folder"), false, FView->List()->CurrentFolder());
    FView->List()->SetCurrentFolder(TextForm(Args, QString(), false));
    // The folder is read back from the list after the load, so the reply shows where the list
    // ended up and not what the script asked for.
    if (WaitLoaded())
        Reply(QStringLiteral("Folder"), true, FView->List()->CurrentFolder());
}

void TFileListViewComponent::DisplayMask(QString &Args)
{
    if (SplitArguments(Args).isEmpty())
        return Reply(QStringLiteral("DisplayMask"), false, FView->List()->DisplayMask());
    // Underscores separate the masks: "*.jpg_*.png" is set as "*.jpg;*.png".
    FView->List()->SetDisplayMask(TextForm(Args, QStringLiteral(";"), false));
    // The folder is loaded again under the new mask, and the reply waits for that load.
    FView->List()->LoadCurrentFolder();
    if (WaitLoaded())
        Reply(QStringLiteral("DisplayMask"), true, FView->List()->DisplayMask());
}

void TFileListViewComponent::SortType(QString &Args)
{
    EnumProperty(
        QStringLiteral("SortType"), Args, acOne, SortTypeList, [this] { return int(FView->List()->SortType()); },
        [this](int Type) { FView->List()->SetSortType(TFileSortType(Type)); });
}

// Joins a getter and a setter of TFileList to a console boolean. A new flag then needs just a
// one-line method, an entry in the command table and a line of help. The list is fetched from the
// view each time a value is read or set.
void TFileListViewComponent::ListBoolean(const char *Name, QString &Args, bool (TFileList::*Get)() const,
                                         void (TFileList::*Set)(bool))
{
    BooleanProperty(
        QLatin1String(Name), Args, acAny, [this, Get] { return (FView->List()->*Get)(); },
        [this, Set](bool On) { (FView->List()->*Set)(On); });
}

void TFileListViewComponent::CalcSubFolderSize(QString &Args)
{
    ListBoolean("CalcSubFolderSize", Args, &TFileList::CalcSubFolderSize, &TFileList::SetCalcSubFolderSize);
}

void TFileListViewComponent::EnableColoring(QString &Args)
{
    ListBoolean("EnableColoring", Args, &TFileList::EnableColoring, &TFileList::SetEnableColoring);
}

void TFileListViewComponent::WatchFolder(QString &Args)
{
    ListBoolean("WatchFolder", Args, &TFileList::WatchFolder, &TFileList::SetWatchFolder);
}

void TFileListViewComponent::ShowHiddenFiles(QString &Args)
{
    ListBoolean("ShowHiddenFiles", Args, &TFileList::ShowHiddenFiles, &TFileList::SetShowHiddenFiles);
}

// Does for colours what ListBoolean does for flags, but with methods of the view and not of its
// list. Values change form on the way in and out: Qt's red 255, green 128, blue 0 is 0x000080FF in
// the console.
void TFileListViewComponent::FileColor(const char *Name, QString &Args, QColor (TFileListView::*Get)() const,
                                       void (TFileListView::*Set)(const QColor &))
{
    ColorProperty(
        QLatin1String(Name), Args, [this, Get] { return ConsoleColor((FView->*Get)()); },
        [this, Set](std::uint32_t Color) { (FView->*Set)(QtColor(Color)); });
}

void TFileListViewComponent::SystemFileColor(QString &Args)
{
    FileColor("SystemFileColor", Args, &TFileListView::SystemFileColor, &TFileListView::SetSystemFileColor);
}

void TFileListViewComponent::FolderFileColor(QString &Args)
{
    FileColor("FolderFileColor", Args, &TFileListView::FolderFileColor, &TFileListView::SetFolderFileColor);
}

void TFileListViewComponent::HiddenFileColor(QString &Args)
{
    FileColor("HiddenFileColor", Args, &TFileListView::HiddenFileColor, &TFileListView::SetHiddenFileColor);
}

void TFileListViewComponent::DefaultFileColor(QString &Args)
{
    FileColor("DefaultFileColor", Args, &TFileListView::DefaultFileColor, &TFileListView::SetDefaultFileColor);
}

void TFileListViewComponent::SortColumnColor(QString &Args)
{
    FileColor("SortColumnColor", Args, &TFileListView::SortHightlightColor, &TFileListView::SetSortHightlightColor);
}

void TFileListViewComponent::Color(QString &Args)
{
    FileColor("Color", Args, &TFileListView::BackgroundColor, &TFileListView::SetBackgroundColor);
}

void TFileListViewComponent::SelectAll(QString &)
{
    FView->List()->SelectAll();
    Output(QStringLiteral("SelectAll:Done"));
}

void TFileListViewComponent::SelectNone(QString &)
{
    FView->List()->SelectNone();
    Output(QStringLiteral("SelectNone:Done"));
}

void TFileListViewComponent::InvertSelection(QString &)
{
    FView->List()->InvertSelection();
    Output(QStringLiteral("InvertSelection:Done"));
}

void TFileListViewComponent::Mask(const char *Name, QString &Args, bool Select)
{
    if (SplitArguments(Args).isEmpty())
        return Output(QLatin1String(Name) + QStringLiteral(":Not enought params"));
    const QString Masks = TextForm(Args, QStringLiteral(";"), true);
    FView->List()->SelectWithMask(Masks);
    // Unselecting has no call of its own: the matches are selected and the selection is then
    // inverted. With a.txt and b.jpg listed and nothing selected, "*.txt" first selects a.txt, and
    // the inversion leaves b.jpg.
    if (!Select)
        FView->List()->InvertSelection();
    // The count is taken at the end, so it is the number of rows now selected; for the unselecting
    // form that is not the number of matches.
    Output(QStringLiteral("%1:Done (%2) (%3 selected)").arg(QLatin1String(Name), Masks).arg(SelectedRows().size()));
}

void TFileListViewComponent::SelectWithMask(QString &Args)
{
    Mask("SelectWithMask", Args, true);
}

void TFileListViewComponent::UnSelectWithMask(QString &Args)
{
    Mask("UnSelectWithMask", Args, false);
}

void TFileListViewComponent::ZipHandler(QString &)
{
    // The answer is derived from the type of the shown folder, so it changes as the list moves
    // into or out of an archive.
    Output(QStringLiteral("ZIPHandler = ") +
           (FView->List()->FolderType() == ftZIP ? QStringLiteral("assigned") : QStringLiteral("nil")));
}

void TFileListViewComponent::RarHandler(QString &)
{
    Output(QStringLiteral("RARHandler = ") +
           (FView->List()->FolderType() == ftRAR ? QStringLiteral("assigned") : QStringLiteral("nil")));
}

void TFileListViewComponent::FolderType(QString &)
{
    // The folder type is used as an index, so the names must stay in the order of its values. A
    // new type needs its name here and a higher limit below; until then it is reported as
    // "unknown".
    static const char *const Names[] = {"ftFolder", "ftNetwork", "ftZIP", "ftRAR", "ft7zip"};
    const int Type = FView->List()->FolderType();
    Output(QStringLiteral("FolderType = ") + QLatin1String(Type >= 0 && Type < 5 ? Names[Type] : "unknown"));
}

// Shared body of the commands that name another window. A missing or non-numeric argument ends the
// command at once, while a number without a window is reported and still followed by the closing
// line.
void TFileListViewComponent::WithWindow(const char *Name, QString &Args,
                                        const std::function<void(TFileListView &Other)> &Run, bool Wait)
{
    const QStringList List = SplitArguments(Args);
    const QString Command = QLatin1String(Name);
    if (List.isEmpty())
        return Output(Command + QStringLiteral(" - not enough params"));
    if (!IsInteger(List.first()))
        return Output(Command + QStringLiteral(" - enter a number between 1 and 4"));
    // The fallback 0 lies outside 1 to 4, so a number that cannot be converted ends up as an
    // unknown window. The host is asked only for numbers in that range.
    const int Window = StrToIntDef(List.first(), 0);
    TFileListView *Other = Window >= 1 && Window <= 4 && FHost.FileListView ? FHost.FileListView(Window) : nullptr;
    if (!Other)
        Output(Command + QStringLiteral(" - unkown window number"));
    else
        Run(*Other);
    // This waits for the component's own list only. After SwapFolderWith the other window may
    // still be loading when "done" is printed.
    if (Wait && !WaitLoaded())
        return;
    Output(Command + QStringLiteral(" - done"));
}

void TFileListViewComponent::CompareWith(QString &Args)
{
    WithWindow(
        "CompareWith", Args, [this](TFileListView &Other) { FView->List()->CompareWith(*Other.List()); }, false);
}

void TFileListViewComponent::SwapFolderWith(QString &Args)
{
    WithWindow(
        "SwapFolderWith", Args, [this](TFileListView &Other) { FView->List()->SwapFolderWith(*Other.List()); }, true);
}

void TFileListViewComponent::SameFolderAs(QString &Args)
{
    WithWindow(
        "SameFolderAs", Args,
        [this](TFileListView &Other) { FView->List()->SetCurrentFolder(Other.List()->CurrentFolder()); }, true);
}

void TFileListViewComponent::CreateServerVersionFile(QString &)
{
    const QList<int> Rows = SelectedRows();
    TFileList *List = FView->List();
    // Only the topmost selected row counts, and a folder is passed over because there is no single
    // file to hash. The test for an empty selection has to come first, since first() needs an
    // element.
    if (!Rows.isEmpty() && !TFileListModel::IsFolderItem(List->Model()->Item(Rows.first()))) {
        const QString Name = List->Model()->Item(Rows.first()).Data.Name;
        qint64 Size = 0;
        const QString Digest = FileDigest(List->CurrentFolder() + Name, Size);
        if (!Digest.isEmpty()) {
            // The result goes into the shown folder, next to the file it describes.
            if (SaveFileWhole(List->CurrentFolder() + QStringLiteral("version.html"),
                              VersionFileText(Name, Size, Digest)))
                Output(QStringLiteral("CreateServerVersionFile - Successfull"));
        }
    }
    // This line is printed in every case. A script that needs to know whether the file was written
    // has to look for the "Successfull" line before it.
    Output(QStringLiteral("CreateServerVersionFile - Done"));
}

// ---- TApplicationComponent

TApplicationComponent::TApplicationComponent(TConsole *Console, const TConsoleHost &Host)
    : TMainComponent(Console)
    , FHost(Host)
{
}

bool TApplicationComponent::Dispatch(const QString &Name, QString &Args)
{
    using C = TApplicationComponent;
    static const TCommand<C> Commands[] = {
        {"ExecuteFile", &C::ExecuteFile},
        {"BringToFront", &C::BringToFront},
        {"SendToBack", &C::SendToBack},
        {"Minimize", &C::Minimize},
        {"Restore", &C::Restore},
        {"Terminate", &C::Terminate},
        {"Wait", &C::Wait},
        {"Sleep", &C::Sleep},
        {"Close", &C::Close},
        {"SaveLanguage", &C::SaveLanguage},
    };
    // There is no check up front as in the file list component, because each command here tests
    // the host member it needs.
    return RunCommand(this, Commands, Name, Args) || TMainComponent::Dispatch(Name, Args);
}

void TApplicationComponent::ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const
{
    TMainComponent::ListCommands(Lines, Prefix, Suffix);
    AddHelp(Lines, Prefix, Suffix,
            {"ExecuteFile(<FileName>,<DefaultFolder>,<Params>)", "BringToFront", "SendToBack", "Minimize", "Restore",
             "Terminate", "Wait(<Milliseconds>)", "Sleep(<Milliseconds>)", "SaveLanguage"});
}

void TApplicationComponent::ExecuteFile(QString &Args)
{
    const QStringList List = SplitArguments(Args);
    if (List.isEmpty())
        return Output(QStringLiteral("ExecuteFile - not enough params"));
    QString Program = List.at(0);
    // Without a second argument the program starts in its own folder: "C:/Tools/a.exe" gives
    // "C:/Tools".
    QString Folder = List.size() >= 2 ? List.at(1) : ExcludeBackslash(QFileInfo(Program).path());
    // value() gives an empty string when the third argument is missing, where at() would require
    // it to exist.
    const QString Parameters = List.value(2);
    // The placeholder is filled in only when all three arguments are given, and only in the
    // program path; folder and parameters are passed on as written.
    if (List.size() >= 3)
        Program.replace(QLatin1String("%OVFOLDER%"), ExcludeBackslash(QCoreApplication::applicationDirPath()));
    StartShellExecute(Program, Parameters, Folder, 5);
    Output(QStringLiteral("ExecuteFile - Done"));
}

// Runs a QWidget method on the main window, if there is one, and prints Reply, which has to be the
// complete line. The line is printed without a window too.
void TApplicationComponent::MainWindowDone(const char *Reply, void (QWidget::*Action)())
{
    if (FHost.MainWindow)
        (FHost.MainWindow->*Action)();
    Output(QLatin1String(Reply));
}

void TApplicationComponent::BringToFront(QString &)
{
    // Activating asks for the keyboard focus and raise() puts the window on top of the others;
    // neither is sure to do the other's work.
    if (FHost.MainWindow)
        FHost.MainWindow->activateWindow();
    MainWindowDone("BringToFront - Done", &QWidget::raise);
}

void TApplicationComponent::SendToBack(QString &)
{
    MainWindowDone("SendToBack - Done", &QWidget::lower);
}

void TApplicationComponent::Minimize(QString &)
{
    MainWindowDone("Minimize - Done", &QWidget::showMinimized);
}

void TApplicationComponent::Restore(QString &)
{
    // showNormal() also undoes a maximized or full-screen state, not just a minimized one.
    MainWindowDone("Restore - Done", &QWidget::showNormal);
}

// Both end the program through its normal close: settings saved, workers ended. Only Close
// asks, as the user's close does, whether to stop running jobs.
void TApplicationComponent::Terminate(QString &)
{
    if (FHost.Terminate)
        FHost.Terminate();
}

void TApplicationComponent::Close(QString &)
{
    if (FHost.Close)
        FHost.Close();
}

// Checks the argument for Wait and Sleep and leaves the pause itself to Pause. If Pause returns
// false, the wait was broken off and no "Done" is printed.
void TApplicationComponent::Delay(const char *Name, QString &Args, const std::function<bool(int Ms)> &Pause)
{
    const QStringList List = SplitArguments(Args);
    const QString Command = QLatin1String(Name);
    if (List.isEmpty())
        return Output(Command + QStringLiteral(" - not enough params"));
    if (!IsInteger(List.first()))
        return Output(Command + QStringLiteral(" - you have to enter a integer value"));
    if (Pause(StrToIntDef(List.first(), 0)))
        Output(Command + QStringLiteral(" - Done"));
}

void TApplicationComponent::Wait(QString &Args)
{
    Delay("Wait", Args, [this](int Ms) {
        QElapsedTimer Elapsed;
        Elapsed.start();
        // The timer may be captured by reference because Wait returns before it goes out of scope.
        // With zero or a negative number the condition holds at the first test.
        return Console()->Wait([&Elapsed, Ms] { return Elapsed.elapsed() >= Ms; }, 1);
    });
}

void TApplicationComponent::Sleep(QString &Args)
{
    Delay("Sleep", Args, [](int Ms) {
        // This blocks the thread, so the program handles no events until it is over, whereas Wait
        // goes through the console. The limit at 0 matters because msleep takes an unsigned
        // number: -1 would become a pause of about 49 days or far longer, depending on the
        // platform.
        QThread::msleep(std::max(Ms, 0));
        return true;
    });
}

void TApplicationComponent::SaveLanguage(QString &)
{
    QString Name = FHost.AskLanguageFile
                       ? FHost.AskLanguageFile(ProgramFolders().LanguagesFolder + QStringLiteral(".lng"))
                       : QString();
    // The name is empty when the host has no way to ask or the question brought no name. Nothing
    // is saved then, and only the closing line appears.
    if (!Name.isEmpty()) {
        // Case is ignored, so "German.LNG" stays as it is while "German" becomes "German.lng".
        if (!Name.endsWith(QLatin1String(".lng"), Qt::CaseInsensitive))
            Name += QStringLiteral(".lng");
        // The leading :: is needed to reach the free function, because inside the class the plain
        // name finds this method. "Saved" is printed only on success, while the "Done" below
        // always follows.
        if (::SaveLanguage(Name))
            Output(QStringLiteral("SaveLanguage - Saved"));
    }
    Output(QStringLiteral("SaveLanguage - Done"));
}
