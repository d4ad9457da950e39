#include "FileView_main.h"

#include "FileListView_main.h"
#include "browser/core/FileList.h"
#include "browser/core/FolderInformationText.h"

#include <QLabel>
#include <QVBoxLayout>

TFileView::TFileView(int WindowNumber, QWidget *Parent)
    : QWidget(Parent)
    , FFileList(new TFileListView(WindowNumber, this))
    , FFolderLabel(new QLabel(this))
    , FInformationLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("FileView%1").arg(WindowNumber));
    FFolderLabel->setObjectName(QStringLiteral("Folder_Label"));
    FFolderLabel->setTextFormat(Qt::PlainText);
    FFolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FFolderLabel->setMargin(3);
    FFolderLabel->setAutoFillBackground(true);
    FInformationLabel->setObjectName(QStringLiteral("FolderInformationBar"));
    FInformationLabel->setTextFormat(Qt::PlainText);
    FInformationLabel->setMargin(2);
    FInformationLabel->setFixedHeight(19);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(1);
    Layout->addWidget(FFolderLabel);
    Layout->addWidget(FFileList, 1);
    Layout->addWidget(FInformationLabel);

    TFileList *List = FFileList->List();
    connect(List, &TFileList::FolderChanged, this, &TFileView::ShowFolder);
    connect(List, &TFileList::InformationChanged, this, &TFileView::ShowInformation);
    connect(List, &TFileList::InformationMessage, this, &TFileView::ShowMessage);
    SetSelected(false);
}

void TFileView::SetSelected(bool Selected)
{
    FSelected = Selected;
    QPalette Palette = FFolderLabel->palette();
    Palette.setColor(QPalette::Window, palette().color(Selected ? QPalette::Highlight : QPalette::Button));
    Palette.setColor(QPalette::WindowText, palette().color(Selected ? QPalette::HighlightedText : QPalette::ButtonText));
    FFolderLabel->setPalette(Palette);
}

void TFileView::ApplyTranslation()
{
    FFileList->ApplyTranslation();
    UpdateDisplay();
}

void TFileView::ShowFolder()
{
    FFolderLabel->setText(FFileList->List()->CurrentFolder());
}

void TFileView::ShowInformation(qint64 TotalCount, qint64 SelectedCount, qint64 TotalSize, qint64 SelectedSize)
{
    FTotalCount = TotalCount;
    FSelectedCount = SelectedCount;
    FTotalSize = TotalSize;
    FSelectedSize = SelectedSize;
    UpdateDisplay();
}

void TFileView::ShowMessage(const QString &Text)
{
    FMessage = Text;
    UpdateDisplay();
}

void TFileView::UpdateDisplay()
{
    FInformationLabel->setStyleSheet(FMessage.isEmpty() ? QString() : QStringLiteral("color: red; font-weight: bold;"));
    FInformationLabel->setText(FMessage.isEmpty()
                                   ? FolderInformationText(FTotalCount, FSelectedCount, FTotalSize, FSelectedSize)
                                   : FMessage);
}
