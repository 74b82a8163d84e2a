// The size and date columns of the file dialogs' detail view in the program's
// words. Qt's file system model takes "bytes" and the date format from the
// system's locale data, whatever the language of its catalogue; this delegate
// draws those two columns with the program's texts instead.
//
// It changes only how the cells are drawn. The dialog keeps its own model:
// a proxy model between the dialog and its view would mix the two kinds of
// index, and the dialog then flips the selection of typed names at every
// keystroke and returns only some of the files typed.
#pragma once

#include <QStyledItemDelegate>

class QDateTime;
class QFileDialog;

class FileDialogColumns : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Puts the delegate on the size and date columns of the dialog's detail
    // view. A dialog drawn by the platform has no such view and is left alone.
    static void Install(QFileDialog &dialog);

    // The text a cell shows.
    QString CellText(const QModelIndex &index) const;

    // "%1 位元組" below 1 KiB, otherwise the locale's size ("4.88 KiB").
    static QString SizeText(qint64 bytes);
    // The locale's short date and time ("2026/12/17 下午9:04").
    static QString DateText(const QDateTime &time);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
