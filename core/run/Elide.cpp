/*
 * Shortens a long text by cutting out its middle.
 */
#include "Elide.h"

QString ElideMiddle(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    const qsizetype keep = qMax<qsizetype>(maxChars - 1, 0);
    // At 260, keep is 259: head 130, tail 129, plus the ellipsis.
    qsizetype head = (keep + 1) / 2;
    qsizetype tail = keep - head;
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}
