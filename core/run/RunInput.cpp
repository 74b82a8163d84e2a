#include "RunInput.h"

RunInput RunInput::Selection(const QStringList &files)
{
    if (const std::optional<CheckKind> kind = CheckFileKind(files))
        return CheckFile(files.first(), *kind);
    return {Kind::Files, files, CheckKind::AnyForm};
}

RunInput RunInput::Folders(const QStringList &paths)
{
    return {Kind::Folders, paths, CheckKind::AnyForm};
}

RunInput RunInput::CheckFile(const QString &path, CheckKind kind)
{
    return {Kind::CheckFile, QStringList(path), kind};
}
