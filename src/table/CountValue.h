#pragma once

#include <QByteArrayView>

namespace zanthe {

// The number a count cell stands for when sorting: commas are removed,
// then the text is read as a signed 64-bit integer: leading blanks, an
// optional sign, decimal digits, or hexadecimal after "$", "x" or "0x".
// Anything that does not convert whole (empty, other characters, trailing
// blanks, out of range) counts as 0.
qint64 countValue(QByteArrayView text);

// +1, 0 or -1 as a's count is greater than, equal to or smaller than b's.
int compareNumbers(QByteArrayView a, QByteArrayView b);

} // namespace zanthe
