#include "form/components.h"

#include "form/form1.h"
#include "platform/cp949.h"
#include "platform/replace_file.h"

namespace form {

QString csvField(const QString& field) {
    const bool needs = field.contains(',') || field.contains('"') || field.contains('\r') ||
                       field.contains('\n') || field.startsWith(' ') || field.endsWith(' ');
    if (!needs) return field;
    QString q = field;
    q.replace('"', QStringLiteral("\"\""));
    return '"' + q + '"';
}

QString csvLine(const QStringList& fields) {
    QStringList quoted;
    for (const QString& f : fields) quoted << csvField(f);
    return quoted.join(',');
}

QString Grid::toCsv() const {
    QString out;
    for (int row = 0; row < rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < colCount(); ++col) cells << cell(col, row);
        out += csvLine(cells) + QStringLiteral("\r\n");
    }
    return out;
}

void Grid::saveToCsv(const QString& path) const {
    // An earlier file keeps no wider access than a new one gets, and stays whole when the new
    // one cannot be written; a link is never written through.
    try {
        platform::replaceFile(path, platform::toCp949(toCsv()), platform::OldMode::OwnerOnly);
    } catch (const platform::FileWriteError& e) {
        throw RunError(QStringLiteral("%1: %2").arg(path, e.cause));
    }
}

}  // namespace form
