// Shared set-up for the main window's tests: a clean settings store, message
// boxes recorded instead of shown, and small files in a temporary folder.
#pragma once

#include "Main.h"
#include "MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

struct Box {
    QString caption;
    QString text;
    BoxIcon icon;
};

class AppFixture {
public:
    QTemporaryDir dir;
    QList<Box> boxes;

    AppFixture()
    {
        ClearSettings();
        MessageBoxHook = [this](const QString &caption, const QString &text, BoxIcon icon) {
            boxes.append({caption, text, icon});
        };
    }
    ~AppFixture() { MessageBoxHook = nullptr; }

    static void ClearSettings()
    {
        QSettings settings(QStringLiteral("Marrowfieldlabs"), QStringLiteral("Sumcrow"));
        settings.clear();
        settings.sync();
    }

    static QString SettingsPath()
    {
        return QSettings(QStringLiteral("Marrowfieldlabs"), QStringLiteral("Sumcrow")).fileName();
    }

    static QVariant Stored(const QString &name)
    {
        return QSettings(QStringLiteral("Marrowfieldlabs"), QStringLiteral("Sumcrow")).value(name);
    }

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write a fixture");
        file.write(bytes);
        return path;
    }

    // A window with the given run hooks.
    static std::unique_ptr<TForm1> NewForm(const RunHooks &hooks = RunHooks())
    {
        return std::make_unique<TForm1>(nullptr, hooks);
    }

    static QStringList Lines(const TForm1 &form)
    {
        const QString text = form.Result->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }

    // Runs the drop entry on the given files.
    static void Drop(TForm1 &form, const QStringList &files) { form.RunDroppedFiles(files); }
};

// A list of texts written as plain string literals.
inline QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromUtf8(name);
    return list;
}

inline QString Md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

inline QString Sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper());
}
