/*
 * Builds a run's input; only Selection looks at the paths to choose its kind.
 */
#include "RunInput.h"

RunInput RunInput::Selection(const QStringList &files)
{
    // The form converts to false when no checksum's kind fits.
    if (const CheckFileForm kind = CheckFileKind(files))
        return CheckFile(files.first(), *kind);
    return {Kind::Files, files, AnyForm};
}

RunInput RunInput::Folders(const QStringList &paths)
{
    return {Kind::Folders, paths, AnyForm};
}

RunInput RunInput::CheckFile(const QString &path, CheckFileForm kind)
{
    return {Kind::CheckFile, QStringList(path), kind};
}
