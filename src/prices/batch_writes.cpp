#include "prices/batch_writes.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace prices {

QByteArray ServerFolded(const QString& s) {
    QByteArray b = s.toUtf8();
    for (char& c : b)
        if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    return b;
}

bool PlainWhole(const QString& s) {
    int i = s.startsWith('-') ? 1 : 0;
    if (i >= s.size() || s.size() - i > 18 || (s[i] == '0' && s.size() > i + 1)) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return s != QLatin1String("-0");
}

bool StoredWhole(const QVariant& v) { return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int; }

bool OwnCodeTriggers(form::TForm1& f) {
    form::Statement s(f.Query1, {QStringLiteral("SELECT COUNT(*) AS cnt FROM systrigger t, systable b"),
                                 QStringLiteral(" WHERE t.table_id = b.table_id"),
                                 QStringLiteral("   AND b.table_name IN ('selfcd', 'selfcd_danga')")});
    return s.open().str(QStringLiteral("cnt")) != QLatin1String("0");
}

}  // namespace prices
