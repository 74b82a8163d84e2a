// The program's message boxes, behind a seam so that tests can answer them
// without a modal window.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

enum class BoxIcon { Information, Warning, Critical };

// Shows a message box with no owner and an OK button, and waits for it.
void ShowMessageBox(const QString &caption, const QString &text, BoxIcon icon);

// When set, ShowMessageBox calls this instead of showing a window.
extern std::function<void(const QString &caption, const QString &text, BoxIcon icon)>
    MessageBoxHook;

// An error raised by a handler: its text is what the error box shows.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &text)
        : std::runtime_error(text.toStdString()), Text(text) {}
    QString Text;
};

// Shows an error that escaped a handler in the box titled "Sumcrow"; the
// program then goes on.
void ShowError(const std::exception &error);

// Runs a handler and shows any error it raises, so that no exception crosses
// Qt's event dispatch.
template <class F>
void GuardHandler(F &&handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        ShowError(error);
    }
}
