// Text in the Korean double-byte code page (CP949), in which the original wrote its text files.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The text in CP949. A character the code page lacks becomes '?'.
QByteArray toCp949(const QString& text);

}  // namespace platform
