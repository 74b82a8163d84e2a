/*
 * Asks where to save a check file and in which format, and hands the answers back in the object's
 * own fields. The format is found by position: the filter text, the vector of formats in Execute
 * and the selected index all put the plain formats first, then the checksum list, then hashdeep's
 * list, so a change of order in one must be made in the others too. Kind goes in as the format to
 * preselect and comes out as the one chosen; picking either list sets that list's flag and leaves
 * Kind as it was.
 */
#include "CheckFileSaveDialog.h"

#include "CheckFileWriter.h"
#include "Dialogs.h"
#include "SaveTargetDialog.h"

#include <QDir>
#include <QFileDialog>

QString CheckFileSaveDialog::FilterText(bool offerList, bool offerHashdeep)
{
    QStringList parts;
    for (const CheckFileFormat &format : CheckFileFormats()) {
        const QString pattern = u'*' + format.extension.toString();
        parts << format.name.toString() + QStringLiteral(" 檢查檔 (") + pattern + u')' << pattern;
    }
    if (offerList) {
        const QString pattern = u'*' + ChecksumListFormat().extension.toString();
        parts << ChecksumListFormat().name.toString() + QStringLiteral(" (") + pattern + u')' << pattern;
    }
    if (offerHashdeep) {
        // hashdeep's lists are as often named .txt.
        const QString pattern = u'*' + HashdeepListFormat().extension.toString() + QStringLiteral(";*.txt");
        parts << HashdeepListFormat().name.toString() + QStringLiteral(" (") + QString(pattern).replace(u';', u' ')
                + u')'
              << pattern;
    }
    return parts.join(u'|');
}

static int FilterIndexOf(DigestKind kind)
{
    const QVector<CheckFileFormat> &formats = CheckFileFormats();
    for (qsizetype i = 0; i < formats.size(); ++i) {
        if (formats.at(i).kind == kind)
            return int(i);
    }
    // A kind that has no format of its own falls back to the first filter.
    return 0;
}

bool CheckFileSaveDialog::Execute(QWidget *parent)
{
    ListChosen = false;
    HashdeepChosen = false;
    if (Answer)
        return Answer(*this);
    SaveTargetDialog dialog(parent);
    QVector<CheckFileFormat> formats = CheckFileFormats();
    if (OfferList)
        formats.append(ChecksumListFormat());
    if (OfferHashdeep)
        formats.append(HashdeepListFormat());
    // With several checksums the list is what holds them all.
    const int selected = OfferList ? int(CheckFileFormats().size()) : FilterIndexOf(Kind);
    SetUpFileDialog(dialog, Title, InitialDir, FilterText(OfferList, OfferHashdeep), selected + 1);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension takes the selected filter's: without
    // one, the file would not be taken for a check file when opened again.
    auto chosenIndex = [&dialog] { return dialog.nameFilters().indexOf(dialog.selectedNameFilter()); };
    auto suffixFor = [&formats](qsizetype index) {
        // The extension starts with its dot, which mid(1) drops: ".md5" gives "md5".
        return index >= 0 && index < formats.size() ? formats.at(index).extension.mid(1).toString() : QString();
    };
    // The signal below tells only of later changes, so the preselected filter's suffix is set here
    // first.
    dialog.setDefaultSuffix(suffixFor(selected));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &chosenIndex, &suffixFor] { dialog.setDefaultSuffix(suffixFor(chosenIndex())); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const qsizetype chosen = chosenIndex();
    // Hashdeep's list is tested first because it is last when offered: with 5 plain formats it has
    // index 6 after the checksum list, but 5 without it.
    if (OfferHashdeep && chosen == formats.size() - 1)
        HashdeepChosen = true;
    else if (OfferList && chosen == CheckFileFormats().size())
        ListChosen = true;
    else if (chosen >= 0 && chosen < formats.size())
        Kind = formats.at(chosen).kind;
    FileName = QDir::toNativeSeparators(dialog.selectedFiles().first());
    return true;
}
