/*
 * Shows notices through one function, ShowMessageBox, which hands them to the hook when one is set
 * and otherwise opens a modal box. ShowError turns an exception into such a notice.
 */
#include "MessageBoxes.h"

#include <QMessageBox>

std::function<void(const QString &, const QString &, BoxIcon)> MessageBoxHook;

void ShowMessageBox(const QString &caption, const QString &text, BoxIcon icon)
{
    if (MessageBoxHook) {
        MessageBoxHook(caption, text, icon);
        return;
    }
    const QMessageBox::Icon shown = icon == BoxIcon::Critical  ? QMessageBox::Critical
                                    : icon == BoxIcon::Warning ? QMessageBox::Warning
                                                               : QMessageBox::Information;
    QMessageBox box(shown, caption, text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void ShowError(const std::exception &error)
{
    const auto *appError = dynamic_cast<const AppError *>(&error);
    // An AppError carries its text as a QString; what() of other exceptions is read in the local
    // 8-bit encoding.
    const QString text = appError ? appError->Text : QString::fromLocal8Bit(error.what());
    ShowMessageBox(QStringLiteral("Sumcrow"), text, BoxIcon::Critical);
}
