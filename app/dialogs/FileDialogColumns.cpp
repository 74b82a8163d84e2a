#include "FileDialogColumns.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QTreeView>

namespace {

enum Column { SizeColumn = 1, DateColumn = 3 };

// The locale's short date-and-time pattern in the letters Qt knows. The
// Traditional Chinese pattern writes the time of day as "Bh:mm", and Qt has
// no "B" (the period of the day): it would show the letter itself. Qt's "AP"
// gives the same words (上午, 下午).
QString ShortDateTimePattern(const QLocale &locale)
{
    const QString pattern = locale.dateTimeFormat(QLocale::ShortFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        if (c == u'B' && !quoted)
            result += QStringLiteral("AP");
        else
            result += c;
    }
    return result;
}

} // namespace

void FileDialogColumns::Install(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    auto *columns = new FileDialogColumns(view);
    view->setItemDelegateForColumn(SizeColumn, columns);
    view->setItemDelegateForColumn(DateColumn, columns);
}

QString FileDialogColumns::SizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QCoreApplication::translate("FileDialogColumns", "%1 bytes").arg(bytes);
    return QLocale().formattedDataSize(bytes);
}

QString FileDialogColumns::DateText(const QDateTime &time)
{
    const QLocale locale;
    return locale.toString(time, ShortDateTimePattern(locale));
}

QString FileDialogColumns::CellText(const QModelIndex &index) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(index.model());
    if (files) {
        if (index.column() == SizeColumn && !files->isDir(index))
            return SizeText(files->size(index));
        if (index.column() == DateColumn)
            return DateText(files->lastModified(index));
    }
    return index.data(Qt::DisplayRole).toString();
}

void FileDialogColumns::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = CellText(index);
}
