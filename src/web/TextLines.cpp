#include "TextLines.h"

namespace zanthe {

QByteArrayList splitTextLines(const QByteArray& bytes)
{
    QByteArrayList lines;
    forEachTextLine(bytes,
                    [&](qsizetype start, qsizetype size) { lines.append(bytes.mid(start, size)); });
    return lines;
}

QByteArray toPageText(const QByteArray& raw)
{
    const QByteArrayList lines = splitTextLines(raw);
    QByteArray page;
    qsizetype size = 0;
    for (const QByteArray& line : lines)
        size += line.size() + 2;
    page.reserve(size);
    for (const QByteArray& line : lines) {
        page += line;
        page += "\r\n";
    }
    return page;
}

} // namespace zanthe
