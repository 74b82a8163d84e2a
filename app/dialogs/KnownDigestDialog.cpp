/*
 * Asks for one line of text and lets go of it only when it parses as a digest or the user cancels.
 * Execute takes one of two paths, the Answer callback or the modal window; both pass the text
 * through TakeDigest, so bad input brings the same warning and another try. On success Text and
 * Digest are set together, while a cancelled window leaves both as they were.
 */
#include "KnownDigestDialog.h"

#include "KnownDigest.h"
#include "MessageBoxes.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("比對已知值");

// Says that a text holds no digest; true when it holds one.
bool TakeDigest(const QString &text, QString &digest)
{
    if (const auto parsed = ParseKnownDigest(text)) {
        // Written only on success, so a refused text leaves the caller's earlier digest alone.
        digest = *parsed;
        return true;
    }
    ShowMessageBox(Caption, QStringLiteral("輸入的不是 CRC-32、MD5、SHA1、SHA256 或 SHA512 值"),
                   BoxIcon::Warning);
    return false;
}

class KnownDigestWindow : public QDialog {
public:
    KnownDigestWindow(QWidget *parent, const QString &text)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("KnownDigestDialog"));
        setWindowTitle(Caption);
        line = new QLineEdit(text, this);
        line->setObjectName(QStringLiteral("value"));
        // A SHA-512 digest is 128 digits: the line shows most of one.
        line->setMinimumWidth(line->fontMetrics().horizontalAdvance(QString(80, u'D')));
        line->selectAll();
        auto *label = new QLabel(QStringLiteral("已知值（CRC-32、MD5、SHA1、SHA256 或 SHA512）(&V)："), this);
        label->setBuddy(line);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        // QDialog::accept is virtual, so OK reaches the override below, which can keep the dialog
        // open.
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(line);
        layout->addWidget(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    QString Text() const { return line->text(); }
    QString Digest;

    void accept() override
    {
        if (TakeDigest(line->text(), Digest)) {
            QDialog::accept();
            return;
        }
        line->selectAll();
        line->setFocus();
    }

private:
    QLineEdit *line;
};

} // namespace

bool KnownDigestDialog::Execute(QWidget *parent)
{
    if (Answer) {
        // Ends only when Answer returns false or Text holds a digest, so a callback must change a
        // refused text or cancel.
        for (;;) {
            if (!Answer(*this))
                return false;
            if (TakeDigest(Text, Digest))
                return true;
        }
    }
    KnownDigestWindow window(parent, Text);
    if (window.exec() != QDialog::Accepted)
        return false;
    Text = window.Text();
    Digest = window.Digest;
    return true;
}
