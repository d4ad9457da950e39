#include "PropertiesDialog.h"

#include "CentredWindow.h"
#include "PlainText.h"
#include "ShellIcons.h"
#include "base/DialogCaptions.h"
#include "base/TranslationStrings.h"
#include "browser/core/CalcListViewFolderSize.h"
#include "folders/core/PathProperties.h"
#include "folders/core/helper_functions.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Caption(TStr Key)
{
    return Tr(Key) + QLatin1Char(':');
}

QString SizeText(qint64 Size)
{
    return FormatSize(2, true, Size) + QStringLiteral(" (") + QLocale().toString(Size) + QLatin1Char(' ') +
           Tr(TStr::FileListView_B) + QLatin1Char(')');
}

} // namespace

TPropertiesDialog::TPropertiesDialog(const TPathProperties &Properties, QWidget *Parent)
    : QDialog(Parent)
    , FRows(new QFormLayout)
{
    const QString Path = Properties.Folder + (Properties.Name == QLatin1String("/") ? QString() : Properties.Name);
    setWindowTitle(
        PlainWindowTitle(Properties.IsDrive ? Tr(TStr::Trans_DriveList_Popup_DriveProperties) : Properties.Name));
    setWindowIcon(GetShellIconAndType(Path, false, Properties.IsFolder).Icon);
    AddRow(Caption(TStr::FileListView_Column_FileName), Properties.Name);
    AddRow(Caption(TStr::FileListView_Column_FileFolder), Properties.Folder);
    AddRow(Caption(TStr::FileListView_Column_FileType), Properties.TypeName);
    if (Properties.Size >= 0)
        AddRow(Caption(TStr::FileListView_Column_FileSize), SizeText(Properties.Size));
    AddRow(Caption(TStr::FileListView_Column_FileChangedOn), DateTimeText(Properties.Modified));
    AddRow(Caption(TStr::FileListView_Column_FileCreatedOn), DateTimeText(Properties.Created));
    AddRow(Caption(TStr::FileListView_Column_FileAccessedOn), DateTimeText(Properties.Accessed));
    AddRow(Caption(TStr::FileListView_Column_FileAttr), AttributeLetters(Properties.Attributes, true));
    AddRow(Caption(TStr::Trans_Properties_Permissions), Properties.Permissions);
    AddRow(Caption(TStr::Trans_Properties_Owner), Properties.Owner);
    if (Properties.IsDrive)
        AddDriveRows(Properties);
    else if (Properties.IsFolder)
        StartCount(Properties);

    auto *Buttons = new QDialogButtonBox(this);
    Buttons->addButton(DialogCaptions(DialogLanguage()).Ok, QDialogButtonBox::AcceptRole);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(FRows);
    Layout->addWidget(Buttons);
}

TPropertiesDialog::~TPropertiesDialog()
{
    if (FCount) {
        FCount->Detach();
        FCount->Terminate();
    }
}

void TPropertiesDialog::StartCount(const TPathProperties &Properties)
{
    FSize = AddRow(Caption(TStr::FileListView_Column_FileSize), QString());
    FContains = AddRow(Caption(TStr::Trans_Properties_Contains), QString());
    ShowCount(0, 0, 0, false);
    FCount = new TCalcListViewFolderSize(Properties.Folder, {{0, Properties.Name}}, this);
    FCount->OnShow = [this](const TFolderSizeRecord &Record) {
        ShowCount(Record.Size, Record.Files, Record.Folders, Record.State == TFolderSizeRecord::fsDone);
    };
    FCount->Start();
}

void TPropertiesDialog::ShowCount(qint64 Size, qint64 Files, qint64 Folders, bool Done)
{
    const QString Contains = ReplacePlaceholders(Tr(TStr::Trans_Properties_ContainsText),
                                                 {QStringLiteral("%FILES%"), QStringLiteral("%FOLDERS%")},
                                                 {QLocale().toString(Files), QLocale().toString(Folders)});
    const auto Counting = [Done](const QString &Text) {
        return Done ? Text
                    : ReplacePlaceholders(Tr(TStr::Trans_Properties_Counting), {QStringLiteral("%TEXT%")}, {Text});
    };
    FSize->setText(Counting(SizeText(Size)));
    FContains->setText(Counting(Contains));
}

QLabel *TPropertiesDialog::AddRow(const QString &Caption, const QString &Value)
{
    // The form would make the caption a label in the automatic format.
    auto *CaptionLabel = new QLabel(Caption, this);
    CaptionLabel->setTextFormat(Qt::PlainText);
    auto *Text = new QLabel(Value, this);
    Text->setTextFormat(Qt::PlainText);
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FRows->addRow(CaptionLabel, Text);
    return Text;
}

void TPropertiesDialog::AddDriveRows(const TPathProperties &Properties)
{
    AddRow(Caption(TStr::Trans_DriveList_List_VolumeName), Properties.VolumeName);
    AddRow(Caption(TStr::Trans_DriveList_List_FileSystem), Properties.FileSystem);
    // Without a total the used space would be worked out from a placeholder, so all three size
    // rows are dropped together.
    if (Properties.DriveTotal < 0)
        return;
    AddRow(Caption(TStr::Trans_DriveList_List_TotalSpace), SizeText(Properties.DriveTotal));
    AddRow(Caption(TStr::Trans_DriveList_List_FreeSpace), SizeText(Properties.DriveFree));
    AddRow(Caption(TStr::Trans_DriveList_List_UsedSpace), SizeText(Properties.DriveTotal - Properties.DriveFree));
}

TPropertiesDialog *ShowPropertiesDialog(const QString &Path, QWidget *Parent)
{
    const TPathProperties Properties = ReadPathProperties(Path);
    if (!Properties.Exists)
        return nullptr;
    auto *Dialog = new TPropertiesDialog(Properties, Parent);
    Dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Centred over the main window, and above the always-on-top console while it shows.
    PrepareModalDialog(Dialog);
    Dialog->show();
    return Dialog;
}
