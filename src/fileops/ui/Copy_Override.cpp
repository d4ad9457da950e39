/*
 * Asks what to do when a target file already exists and returns the answer as one mode number. Ask
 * builds the dialog, ShowFiles fills in and compares the two files, and SetMode selects the mode
 * the question came with. Modes below OverwriteListCount are rows of the overwrite list, and those
 * from it upwards are rows of the keep list, so the methods convert between mode and row by adding
 * or subtracting that count. The dialog ends only through CloseWith, which Continue and Cancel
 * both use; other attempts to close it are refused.
 */
#include "Copy_Override.h"

#include "CopyBoxes.h"
#include "TitleBand.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "folders/core/helper_functions.h"
#include "folders/ui/CentredWindow.h"
#include "folders/ui/PlainText.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A text's place in this list is its mode number, and the combo box is filled in the same order,
// so entries cannot be moved without changing the meaning of the answer.
const TStr OverwriteTexts[] = {
    TStr::Trans_Overwrite_Overwrite_OnlyThisFile,    TStr::Trans_Overwrite_Overwrite_EveryFile,
    TStr::Trans_Overwrite_Overwrite_OlderFiles,      TStr::Trans_Overwrite_Overwrite_Smaller,
    TStr::Trans_Overwrite_Overwrite_SmallerAndOlder, TStr::Trans_Overwrite_Overwrite_OlderAndBigger,
    TStr::Trans_Overwrite_Overwrite_NewerFiles,      TStr::Trans_Overwrite_Overwrite_BiggerFiles,
    TStr::Trans_Overwrite_Overwrite_NewerAndBigger,  TStr::Trans_Overwrite_Overwrite_NewerAndSmaller,
    TStr::Trans_Overwrite_Overwrite_OlderOrSmaller,  TStr::Trans_Overwrite_Overwrite_NewerOrBigger,
};
// Continues the numbering: row 0 here is mode OverwriteListCount, and the rename in row 2 has to
// agree with omRenameExisting.
const TStr KeepTexts[] = {TStr::Trans_Overwrite_NoOverwrite_OnlyThisFile, TStr::Trans_Overwrite_NoOverwrite_EveryFile,
                          TStr::Trans_Overwrite_NoOverwrite_Rename};
// Stops the build if a text is added or removed without the count, which would shift the keep
// modes against their rows.
static_assert(std::size(OverwriteTexts) == OverwriteListCount);

QLabel *PlainLabel(const QString &Text, QWidget *Parent)
{
    auto *Label = new QLabel(Text, Parent);
    Label->setTextFormat(Qt::PlainText);
    return Label;
}

QFrame *Line(QFrame::Shape Shape, QWidget *Parent)
{
    auto *Frame = new QFrame(Parent);
    Frame->setFrameShape(Shape);
    Frame->setFrameShadow(QFrame::Sunken);
    return Frame;
}

// Keeps the closing slash, so a name can be appended directly: "/a/b.txt" gives "/a/". A path
// without a slash gives an empty text.
QString FolderPart(const QString &Path)
{
    return Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// The window flags leave out the close button, in line with closeEvent and reject, so that the
// user answers with Continue or Cancel.
TOverrideForm::TOverrideForm(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("OverrideForm"));
    setWindowTitle(PlainWindowTitle(Tr(TStr::Trans_Overwrite_Caption)));
    auto *Title = new TTitleBand(style()->standardIcon(QStyle::SP_MessageBoxWarning), 32, false, this);
    Title->SetTitle(Tr(TStr::Trans_Overwrite_WarningCaption));
    auto *Warning = PlainLabel(Tr(TStr::Trans_Overwrite_GeneralWarning), this);
    QFont Bold = Warning->font();
    Bold.setBold(true);
    Warning->setFont(Bold);
    Warning->setWordWrap(true);

    // The two files side by side, a vertical line between them.
    auto *Files = new QGridLayout;
    auto *ExistingCaption = AddBoldLabel("AlreadyExistingFile_Label");
    ExistingCaption->setText(Tr(TStr::Trans_Overwrite_AlreadyExistingFile));
    auto *ReplaceCaption = AddBoldLabel("FileToReplace_Label");
    ReplaceCaption->setText(Tr(TStr::Trans_Overwrite_FileToReplaceExistingOne));
    FExistingList = AddFileList("ExistingFileProperties_ListView");
    FReplaceList = AddFileList("ReplaceFileProperties_ListView");
    FExistingSize = AddBoldLabel("ExistingFileSize_Label");
    FExistingTime = AddBoldLabel("ExistingFileTime_Label");
    FReplaceSize = AddBoldLabel("ReplaceFileSize_Label");
    FReplaceTime = AddBoldLabel("ReplaceFileTime_Label");
    Files->addWidget(ExistingCaption, 0, 0);
    Files->addWidget(FExistingList, 1, 0);
    Files->addWidget(FExistingSize, 2, 0);
    Files->addWidget(FExistingTime, 3, 0);
    Files->addWidget(Line(QFrame::VLine, this), 0, 1, 4, 1);
    Files->addWidget(ReplaceCaption, 0, 2);
    Files->addWidget(FReplaceList, 1, 2);
    Files->addWidget(FReplaceSize, 2, 2);
    Files->addWidget(FReplaceTime, 3, 2);

    // The choice: a radio button over each list, the hint beside them.
    FDoOverwrite = new QRadioButton(Tr(TStr::Trans_Overwrite_DoOverwrite), this);
    FDoOverwrite->setObjectName(QStringLiteral("DoOverwrite_RadioButton"));
    FDoNotOverwrite = new QRadioButton(Tr(TStr::Trans_Overwrite_DoNotOverwrite), this);
    FDoNotOverwrite->setObjectName(QStringLiteral("DoNotOverwrite_RadioButton"));
    FOverwriteOptions = new QComboBox(this);
    FOverwriteOptions->setObjectName(QStringLiteral("OverwriteOptions_ComboBox"));
    FOverwriteOptions->setMaxVisibleItems(12);
    // Both lists are filled before their signals are connected further down, so adding the first
    // item does not call ShowHint.
    for (TStr Text : OverwriteTexts)
        FOverwriteOptions->addItem(Tr(Text));
    FNoOverwriteOptions = new QComboBox(this);
    FNoOverwriteOptions->setObjectName(QStringLiteral("NoOverwriteOptions_ComboBox"));
    for (TStr Text : KeepTexts)
        FNoOverwriteOptions->addItem(Tr(Text));
    FHint = AddBoldLabel("DialogApperance_Label");
    FHint->setWordWrap(true);
    auto *Choice = new QGridLayout;
    Choice->addWidget(FDoOverwrite, 0, 0);
    Choice->addWidget(FOverwriteOptions, 1, 0);
    Choice->addWidget(FDoNotOverwrite, 2, 0);
    Choice->addWidget(FNoOverwriteOptions, 3, 0);
    Choice->addWidget(FHint, 0, 1, 4, 1);
    Choice->setColumnStretch(1, 1);
    Choice->setHorizontalSpacing(16);

    FCancel = new QPushButton(Tr(TStr::Trans_Overwrite_Cancel), this);
    FCancel->setObjectName(QStringLiteral("Cancel_Button"));
    FCancel->setAutoDefault(false);
    FContinue = new QPushButton(Tr(TStr::Trans_Overwrite_Continue), this);
    FContinue->setObjectName(QStringLiteral("Continue_Button"));
    FContinue->setDefault(true);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(FCancel);
    Buttons->addWidget(FContinue);

    auto *Body = new QVBoxLayout;
    Body->setContentsMargins(8, 8, 8, 8);
    Body->addWidget(Warning);
    Body->addLayout(Files);
    Body->addWidget(Line(QFrame::HLine, this));
    Body->addLayout(Choice);
    Body->addLayout(Buttons);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Title);
    Layout->addLayout(Body);
    // Fixed: no window manager offers to maximise it, also one that draws boxes for a title-only
    // window.
    setFixedSize(QSize(561, 405).expandedTo(minimumSizeHint()));

    connect(FDoOverwrite, &QRadioButton::clicked, this, [this] { RadioClick(false); });
    connect(FDoNotOverwrite, &QRadioButton::clicked, this, [this] { RadioClick(true); });
    // The hint tells whether the question will come again. In the overwrite list only row 0, this
    // file alone, brings it back; in the keep list only row 1, every file, silences it, since a
    // rename also settles just the one file.
    connect(FOverwriteOptions, &QComboBox::currentIndexChanged, this, [this](int Index) { ShowHint(Index == 0); });
    connect(FNoOverwriteOptions, &QComboBox::currentIndexChanged, this, [this](int Index) { ShowHint(Index != 1); });
    connect(FContinue, &QPushButton::clicked, this, &TOverrideForm::ContinueClick);
    connect(FCancel, &QPushButton::clicked, this, &TOverrideForm::CancelJob);
    // Gives the dialog a consistent state from the start; Ask then sets the mode of the question.
    SetMode(0);
}

QLabel *TOverrideForm::AddBoldLabel(const char *Name)
{
    auto *Label = PlainLabel(QString(), this);
    Label->setObjectName(QString::fromLatin1(Name));
    QFont Bold = Label->font();
    Bold.setBold(true);
    Label->setFont(Bold);
    return Label;
}

QTreeWidget *TOverrideForm::AddFileList(const char *Name)
{
    auto *List = new QTreeWidget(this);
    List->setObjectName(QString::fromLatin1(Name));
    List->setColumnCount(2);
    List->setHeaderHidden(true);
    List->setColumnWidth(0, 110);
    List->setRootIsDecorated(false);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setMinimumSize(265, 100);
    List->setFocusPolicy(Qt::ClickFocus); // the question starts at its buttons, not in a list
    return List;
}

// Fills both lists and the comparison labels, and decides whether a rename can be offered. It has
// to run before the user can press Continue, since RenameExisting works with the path and the flag
// stored here.
void TOverrideForm::ShowFiles(const TOverwriteQuestion &Question)
{
    FExistingPath = Question.ExistingPath;
    // A file on disk is looked up now; one that is gone leaves its list empty and counts as 0.
    // An archive entry is described by the job.
    auto Side = [](const QString &Path, qint64 EntrySize, const QDateTime &EntryDate, bool &Found) {
        TFacts Facts{Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1), FolderPart(Path), EntrySize, EntryDate};
        Found = true;
        // A size of -1 marks a file on disk, to be looked up below. Any other size, 0 included,
        // belongs to an archive entry and is used as given.
        if (EntrySize != -1)
            return Facts;
        struct stat St {
        };
        const QByteArray Raw = EncodeFileName(Path);
        // stat follows a symbolic link and describes its target. If that fails, lstat describes
        // the link itself, so a link whose target is gone still counts as found.
        Found = stat(Raw.constData(), &St) == 0 || lstat(Raw.constData(), &St) == 0;
        if (!Found)
            return TFacts();
        // Folders, devices and links without a target count as 0 bytes; only a regular file has a
        // size to compare.
        Facts.Size = S_ISREG(St.st_mode) ? qint64(St.st_size) : 0;
        // Seconds and nanoseconds are joined into milliseconds: 1 s and 500,000,000 ns give 1000 +
        // 500 = 1500. Two times within the same millisecond therefore compare as equal.
        Facts.Date = QDateTime::fromMSecsSinceEpoch(qint64(St.st_mtim.tv_sec) * 1000 + St.st_mtim.tv_nsec / 1000000);
        return Facts;
    };
    bool ExistingFound = false, ReplaceFound = false;
    const TFacts Existing = Side(Question.ExistingPath, Question.ExistingSize, Question.ExistingDate, ExistingFound);
    const TFacts Replace = Side(Question.SourcePath, Question.SourceSize, Question.SourceDate, ReplaceFound);
    // The dialog renames files on disk only.
    FMayRename = Question.ExistingSize == -1;
    // Subtracting OverwriteListCount turns the mode into its row in the keep list. The row is only
    // disabled, not removed, so the row numbers stay valid.
    if (auto *Items = qobject_cast<QStandardItemModel *>(FNoOverwriteOptions->model()))
        Items->item(omRenameExisting - OverwriteListCount)->setEnabled(FMayRename);
    FExistingList->clear();
    FReplaceList->clear();
    // Two sizes that differ but read the same in KB are told apart by their bytes.
    QString ExistingSize = FormatSize(0, false, Existing.Size), ReplaceSize = FormatSize(0, false, Replace.Size);
    if (ExistingSize == ReplaceSize && Existing.Size != Replace.Size) {
        const auto Bytes = [](qint64 Size) {
            return QStringLiteral(" (") + QLocale().toString(Size) + QLatin1Char(' ') + Tr(TStr::FileListView_B) +
                   QLatin1Char(')');
        };
        ExistingSize += Bytes(Existing.Size);
        ReplaceSize += Bytes(Replace.Size);
    }
    if (ExistingFound)
        ShowFacts(FExistingList, Existing, ExistingSize);
    if (ReplaceFound)
        ShowFacts(FReplaceList, Replace, ReplaceSize);

    // 1 means the existing file is bigger, -1 smaller, 0 equal. The exact byte counts are
    // compared, not the rounded texts shown in the lists.
    const int BySize = Existing.Size > Replace.Size ? 1 : Existing.Size < Replace.Size ? -1 : 0;
    // A missing or invalid date counts as 0, so it reads as older than any date after 1970.
    const qint64 ExistingTime = Existing.Date.isValid() ? Existing.Date.toMSecsSinceEpoch() : 0;
    const qint64 ReplaceTime = Replace.Date.isValid() ? Replace.Date.toMSecsSinceEpoch() : 0;
    const int ByDate = ExistingTime > ReplaceTime ? 1 : ExistingTime < ReplaceTime ? -1 : 0;
    const TStr SizeTexts[] = {TStr::Trans_Overwrite_FileIsSmaller, TStr::Trans_Overwrite_FileHasSameSize,
                              TStr::Trans_Overwrite_FileIsBigger};
    const TStr DateTexts[] = {TStr::Trans_Overwrite_FileIsOlder, TStr::Trans_Overwrite_FileHasTheSameDate,
                              TStr::Trans_Overwrite_FileIsYounger};
    // The texts run from less to more with equal in the middle, so one comparison serves both
    // sides by turning its sign. With 10 bytes existing and 20 new, BySize is -1: the existing
    // file takes entry 0, smaller, and the new one entry 2, bigger.
    FExistingSize->setText(Tr(SizeTexts[1 + BySize]));
    FReplaceSize->setText(Tr(SizeTexts[1 - BySize]));
    FExistingTime->setText(Tr(DateTexts[1 + ByDate]));
    FReplaceTime->setText(Tr(DateTexts[1 - ByDate]));
}

void TOverrideForm::ShowFacts(QTreeWidget *List, const TFacts &Facts, const QString &SizeText)
{
    const std::pair<TStr, QString> Rows[] = {
        {TStr::Trans_Overwrite_FileProp_FileName, VisibleName(Facts.Name)},
        {TStr::Trans_Overwrite_FileProp_FolderName, VisibleName(Facts.Folder)},
        {TStr::Trans_Overwrite_FileProp_FileSize, SizeText},
        {TStr::Trans_Overwrite_FileProp_FileDate, DateTimeText(Facts.Date)},
    };
    for (const auto &[Caption, Value] : Rows) {
        // The item belongs to the list from its creation, and the clear in ShowFiles deletes it.
        // The tooltip repeats the value for paths too long for the column.
        auto *Item = new QTreeWidgetItem(List, {Tr(Caption), Value});
        Item->setToolTip(1, PlainToolTip(Value));
    }
}

// Brings radio buttons, lists and hint into line with one mode. With 12 overwrite modes, mode 13
// is not below 12, so the keep side is chosen and its row 13 - 12 = 1 selected; the hint then says
// that the question will not return.
void TOverrideForm::SetMode(int Mode)
{
    FMode = Mode;
    const bool Keep = Mode >= OverwriteListCount;
    FDoNotOverwrite->setChecked(Keep);
    FDoOverwrite->setChecked(!Keep);
    FNoOverwriteOptions->setEnabled(Keep);
    FOverwriteOptions->setEnabled(!Keep);
    if (Keep)
        FNoOverwriteOptions->setCurrentIndex(Mode - OverwriteListCount);
    else
        FOverwriteOptions->setCurrentIndex(Mode);
    // Called directly because setCurrentIndex sends no signal when the row is already the current
    // one, and switching sides alone must change the hint too.
    ShowHint(Keep ? FNoOverwriteOptions->currentIndex() != 1 : FOverwriteOptions->currentIndex() == 0);
}

void TOverrideForm::ShowHint(bool AppearsAgain)
{
    FHint->setText(
        Tr(AppearsAgain ? TStr::Trans_Overwrite_DialogApperance_True : TStr::Trans_Overwrite_DialogApperance_False));
}

// Each list keeps its own row while disabled, so going back to a side restores what was chosen
// there.
void TOverrideForm::RadioClick(bool KeepChecked)
{
    SetMode(KeepChecked ? FNoOverwriteOptions->currentIndex() + OverwriteListCount : FOverwriteOptions->currentIndex());
}

// The mode is read from the controls again and not from FMode, which does not follow a new row
// picked in a list. For a rename the file is moved first; if the user cancels or it fails, the
// dialog stays open for another choice.
void TOverrideForm::ContinueClick()
{
    if (FDoOverwrite->isChecked()) {
        CloseWith(FOverwriteOptions->currentIndex());
        return;
    }
    const int Mode = FNoOverwriteOptions->currentIndex() + OverwriteListCount;
    if (Mode != omRenameExisting || RenameExisting())
        CloseWith(Mode);
}

// Moves the existing file to a name the user gives, in its own folder. The rename never
// replaces anything: a name taken at the last moment counts as taken.
bool TOverrideForm::RenameExisting()
{
    if (!FMayRename)
        return false;
    QString Name = FExistingPath.mid(FExistingPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (!AskCopyText(this, Tr(TStr::Trans_Overwrite_Rename_QueryCaption), Tr(TStr::Trans_Overwrite_Rename_QueryText),
                     Name))
        return false;
    const QString NewPath = FolderPart(FExistingPath) + Name;
    // Answers the usual case with a clear message, including a name left unchanged, whose path is
    // that of the existing file itself.
    if (PathExists(NewPath)) {
        ShowCopyError(this, Tr(TStr::Trans_Overwrite_Rename_FileAlreadyExist));
        return false;
    }
    const QByteArray From = EncodeFileName(FExistingPath), To = EncodeFileName(NewPath);
    // RENAME_NOREPLACE makes the kernel test and rename in one step, which covers a file created
    // after the check above. Such a file gives EEXIST and the same message as before; other errors
    // get the general one.
    if (renameat2(AT_FDCWD, From.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE) != 0) {
        ShowCopyError(this, Tr(errno == EEXIST ? TStr::Trans_Overwrite_Rename_FileAlreadyExist
                                               : TStr::Trans_Overwrite_Rename_CouldNotRename));
        return false;
    }
    return true;
}

// The way out for each answer. The mode and FMayClose are set before accept, so the result is
// complete and the close no longer refused when the event loop of Ask ends.
void TOverrideForm::CloseWith(int Mode)
{
    FMode = Mode;
    FMayClose = true;
    accept();
}

// Serves the Cancel button and the progress window's EndQuestions. It accepts the dialog like the
// other answers; what tells a cancel apart is the mode, omCancel.
void TOverrideForm::CancelJob()
{
    CloseWith(omCancel);
}

// Refuses a close request until CloseWith has stored an answer, so Ask does not return with a mode
// the user never confirmed.
void TOverrideForm::closeEvent(QCloseEvent *Event)
{
    if (FMayClose)
        Event->accept();
    else
        Event->ignore();
}

void TOverrideForm::reject()
{
    // Escape and the window manager's close end nothing: the answer comes from the buttons.
    if (FMayClose)
        QDialog::reject();
}

// Blocks in the dialog's own event loop and returns the mode, not the dialog's result code, which
// is the same for Continue and Cancel. The mode is set after ShowFiles, so the preselected row
// meets a list whose rename entry is already enabled or disabled.
int TOverrideForm::Ask(QWidget *Parent, const TOverwriteQuestion &Question)
{
    TOverrideForm Form(Parent);
    Form.ShowFiles(Question);
    Form.SetMode(Question.Mode);
    ExecCentred(Form);
    return Form.Mode();
}
