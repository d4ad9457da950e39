#include "FileListDelegate.h"

#include "browser/core/FileList.h"
#include "folders/core/helper_functions.h"

#include <QFileIconProvider>
#include <QPainter>

TFileListDelegate::TFileListDelegate(const TFileList *List, QObject *Parent)
    : QStyledItemDelegate(Parent)
    , FList(List)
{
}

QIcon TFileListDelegate::IconOf(const QModelIndex &Index) const
{
    const bool Folder = Index.data(TFileListModel::AttributesRole).toUInt() & faDirectory;
    QString Name = Index.data(TFileListModel::IconNameRole).toString();
    const QString Generic = Index.data(TFileListModel::GenericIconNameRole).toString();
    if (Name.isEmpty())
        Name = Folder ? QStringLiteral("folder") : QStringLiteral("text-x-generic");
    const QString Key = Name + QLatin1Char('|') + Generic;
    auto Found = FIcons.constFind(Key);
    if (Found != FIcons.constEnd())
        return *Found;
    QIcon Icon = QIcon::fromTheme(Name);
    if (Icon.isNull() && !Generic.isEmpty())
        Icon = QIcon::fromTheme(Generic);
    if (Icon.isNull())
        Icon = QFileIconProvider().icon(Folder ? QFileIconProvider::Folder : QFileIconProvider::File);
    FIcons.insert(Key, Icon);
    return Icon;
}

void TFileListDelegate::initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    if (Index.column() == 0) {
        Option->icon = IconOf(Index);
        Option->features |= QStyleOptionViewItem::HasDecoration;
    }
    QColor Text = DefaultFileColor;
    if (FList->EnableColoring()) {
        const quint32 Attributes = Index.data(TFileListModel::AttributesRole).toUInt();
        if (Attributes & faHidden)
            Text = HiddenFileColor;
        else if (Attributes & faDirectory)
            Text = FolderFileColor;
        else if (Attributes & faSysFile)
            Text = SystemFileColor;
    }
    Option->palette.setColor(QPalette::Text, Text);
    const bool Highlighted = FList->EnableColoring() && ReportStyle && Index.column() == int(FList->SortType());
    Option->backgroundBrush = Highlighted ? SortHightlightColor : RowColor;
}

void TFileListDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    QStyledItemDelegate::paint(Painter, Option, Index);
    if (!GridLines || !ReportStyle)
        return;
    Painter->save();
    Painter->setPen(QColor(192, 192, 192));
    Painter->drawLine(Option.rect.topRight(), Option.rect.bottomRight());
    Painter->drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
    Painter->restore();
}
