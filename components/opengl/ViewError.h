// The error that the 3D view's picture, texture and snapshot helpers raise.
//
// It carries the text to show the user as a QString (what() holds the same
// text in UTF-8), so a host can put it straight into a message box.
#pragma once

#include <QString>
#include <stdexcept>

class ViewError : public std::runtime_error {
public:
    explicit ViewError(const QString &text)
        : std::runtime_error(text.toStdString()), Text(text) {}

    const QString &text() const { return Text; }

private:
    QString Text;
};
